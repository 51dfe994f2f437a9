/*
 * Holds the parts of the bound-class templates that do not depend on a class's type, so they are
 * compiled once. For overloaded calls, the keyword table first narrows the candidates to a bit
 * mask; the error of each attempt that fails to parse is then taken from the interpreter and kept,
 * and if none succeeds the kept errors become one TypeError. The mask convention is shared
 * throughout: bit i stands for overload i. The rest builds type objects, installs static fields
 * and swaps constructed handles.
 */
#include "bound.h"

#include <cstring>

#include "../convert/errors.h"
#include "descriptors.h"

namespace tzb {

int fn_refuse_deletion(PyObject* self, const char* property) {
    PyErr_Format(PyExc_AttributeError, "'%.100s' object does not support deletion of '%s' property",
                 Py_TYPE(self)->tp_name, property);
    return -1;
}

// The fields end at an entry with a null name. The type must already have its dictionary, since
// descriptors are stored there directly.
int fn_install_static_fields(PyTypeObject* type, PyGetSetDef* fields) {
    for (PyGetSetDef* field = fields; field->name != nullptr; ++field) {
        PyObject* descriptor = PyShDescr_NewStaticField(type, field);
        int stored = descriptor != nullptr ? PyDict_SetItemString(type->tp_dict, field->name, descriptor) : -1;
        // The dictionary took its own reference, so this one is dropped whether or not storing
        // worked.
        Py_XDECREF(descriptor);
        if (stored < 0) {
            PyShlErr_TypeInitializationInternalError(kInitStaticMember, type->tp_name, field->name);
            return -1;
        }
    }
    // Writing to tp_dict directly bypasses the interpreter's attribute cache, which has to be told
    // or it may serve stale lookups.
    PyType_Modified(type);
    return 0;
}

void fn_release_overload_errors(PyObject* const* errors, size_t count, uint64_t kept) {
    // Slots without a kept bit may be uninitialised and must not be read; a kept slot may still be
    // null.
    for (size_t i = 0; i < count; ++i)
        if ((kept >> i) & 1) Py_XDECREF(errors[i]);
}

// For an overload f(a, b), "a" gets the overload's bit only at after[0], and "b" at after[0] and
// after[1]. A call f(1, a=2) therefore finds no bit for "a" at one positional argument, since that
// parameter is already filled. The keyword texts are not copied and must outlive the table.
KeywordFit::KeywordFit(const size_t* arities, const char* const* const* keywords, size_t count) {
    size_t longest = 0;
    for (size_t i = 0; i < count; ++i) longest = arities[i] > longest ? arities[i] : longest;
    for (size_t overload = 0; overload < count; ++overload) {
        for (size_t index = 0; index < arities[overload]; ++index) {
            const char* text = keywords[overload][index];
            Name* name = nullptr;
            for (Name& known : names_)
                if (std::strcmp(known.text, text) == 0) name = &known;
            if (name == nullptr) {
                names_.push_back(Name{text, static_cast<Py_ssize_t>(std::strlen(text)),
                                      std::vector<uint64_t>(longest + 1, 0)});
                // Taken after push_back, which may move the entries and invalidate earlier
                // pointers.
                name = &names_.back();
            }
            // Given by keyword after up to index positional arguments.
            for (size_t positional = 0; positional <= index; ++positional)
                name->after[positional] |= uint64_t{1} << overload;
        }
    }
}

const KeywordFit::Name* KeywordFit::find(PyObject* key) const {
    if (!PyUnicode_Check(key)) return nullptr;
    const Py_ssize_t length = PyUnicode_GET_LENGTH(key);
    for (const Name& name : names_)
        if (name.length == length && PyUnicode_CompareWithASCIIString(key, name.text) == 0) return &name;
    return nullptr;
}

// The count and the names together are enough: dictionary keys are distinct, so when the total
// equals the arity and each name lies after the positional arguments, every parameter is given
// exactly once.
uint64_t KeywordFit::fitting(Py_ssize_t positional, PyObject* kwargs, const uint64_t* by_count, size_t size) const {
    const size_t total = static_cast<size_t>(positional + PyDict_GET_SIZE(kwargs));
    uint64_t fitting = total < size ? by_count[total] : 0;
    Py_ssize_t position = 0;
    PyObject *key, *value;
    // A fitting overload takes total arguments, so positional < total is
    // within every name's table.
    while (fitting != 0 && PyDict_Next(kwargs, &position, &key, &value)) {
        const Name* name = find(key);
        // An unknown keyword clears the mask, which also ends the loop.
        fitting &= name != nullptr ? name->after[static_cast<size_t>(positional)] : 0;
    }
    return fitting;
}

PyObject* fn_take_overload_error() {
    PyObject *type = nullptr, *value = nullptr, *traceback = nullptr;
    // Fetching clears the pending error, so the next overload can be tried; the caller owns the
    // returned value.
    PyErr_Fetch(&type, &value, &traceback);
    // A message set as text is kept as it is: its str() is the message.
    if (value == nullptr || !PyUnicode_CheckExact(value)) PyErr_NormalizeException(&type, &value, &traceback);
    Py_XDECREF(type);
    Py_XDECREF(traceback);
    return value;
}

PyObject* fn_raise_overload_errors(PyObject* const* errors, size_t count, uint64_t kept) {
    PyObject* texts = PyList_New(static_cast<Py_ssize_t>(count));
    if (texts == nullptr) return nullptr;
    for (size_t i = 0; i < count; ++i) {
        PyObject* error = (kept >> i) & 1 ? errors[i] : nullptr;
        // An overload without a kept error still gets an empty text, so list positions match
        // overload positions.
        PyObject* text = error != nullptr ? PyObject_Str(error) : PyUnicode_FromString("");
        if (text == nullptr) {
            Py_DECREF(texts);
            return nullptr;
        }
        // Hands the reference to the list, so text is not released here.
        PyList_SET_ITEM(texts, static_cast<Py_ssize_t>(i), text);
    }
    PyErr_SetObject(PyExc_TypeError, texts);
    Py_DECREF(texts);
    return nullptr;
}

void fn_store_constructed_handle(PyObject* self, void* handle) {
    auto* sealed = reinterpret_cast<PySealTpObject*>(self);
    void* replaced = sealed->handle;
    // The new handle is in place before the old one is released, so the object never refers to a
    // released handle. Getting the same handle back releases nothing.
    sealed->handle = handle;
    if (replaced != nullptr && replaced != handle) fn_release_replaced(replaced);
}

PyTypeObject fn_bound_class_type(const char* name, PyTypeObject* base, newfunc creation, initproc construction,
                                 PyMethodDef* methods, PyGetSetDef* properties, getiterfunc iteration,
                                 PySequenceMethods* sequence) {
    PyTypeObject type{PyVarObject_HEAD_INIT(nullptr, 0)};
    type.tp_name = name;
    type.tp_basicsize = sizeof(PySealTpObject);
    type.tp_dealloc = wrapClrObject_tp_dealloc;
    type.tp_repr = wrapClrObject_tp_str;
    type.tp_hash = wrapClrObject_tp_hash;
    // Without Py_TPFLAGS_BASETYPE, Python code cannot derive from the class.
    type.tp_flags = Py_TPFLAGS_DEFAULT;
    type.tp_richcompare = wrapClrObject_tp_richcompare;
    type.tp_iter = iteration;
    type.tp_as_sequence = sequence;
    type.tp_methods = methods;
    type.tp_getset = properties;
    type.tp_base = base;
    // A class without a constructor gets an initialiser of its own, because an empty slot would be
    // inherited from the base.
    type.tp_init = construction != nullptr ? construction : wrapClrObject_tp_init_fault;
    type.tp_new = creation;
    return type;
}

PyObject* fn_static_class_no_cast(PyObject*, PyObject*) { return fn_no_cast(); }

PyObject* fn_static_class_not_assignable(PyObject*, PyObject*) { Py_RETURN_FALSE; }

}  // namespace tzb
