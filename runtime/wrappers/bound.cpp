#include "bound.h"

#include "../convert/errors.h"
#include "descriptors.h"

namespace tzb {

int fn_refuse_deletion(PyObject* self, const char* property) {
    PyErr_Format(PyExc_AttributeError, "'%.100s' object does not support deletion of '%s' property",
                 Py_TYPE(self)->tp_name, property);
    return -1;
}

int fn_install_static_fields(PyTypeObject* type, PyGetSetDef* fields) {
    for (PyGetSetDef* field = fields; field->name != nullptr; ++field) {
        PyObject* descriptor = PyShDescr_NewStaticField(type, field);
        int stored = descriptor != nullptr ? PyDict_SetItemString(type->tp_dict, field->name, descriptor) : -1;
        Py_XDECREF(descriptor);
        if (stored < 0) {
            PyShlErr_TypeInitializationInternalError(kInitStaticMember, type->tp_name, field->name);
            return -1;
        }
    }
    PyType_Modified(type);
    return 0;
}

void fn_release_overload_errors(PyObject** errors, size_t count) {
    for (size_t i = 0; i < count; ++i) Py_CLEAR(errors[i]);
}

bool fn_arguments_fit(PyObject* args, PyObject* kwargs, const char* const* keywords, size_t arity) {
    const Py_ssize_t positional = args != nullptr ? PyTuple_GET_SIZE(args) : 0;
    const Py_ssize_t named = kwargs != nullptr ? PyDict_GET_SIZE(kwargs) : 0;
    if (positional + named != static_cast<Py_ssize_t>(arity)) return false;
    Py_ssize_t position = 0;
    PyObject *key, *value;
    while (named > 0 && PyDict_Next(kwargs, &position, &key, &value)) {
        if (!PyUnicode_Check(key)) return false;
        bool known = false;
        for (size_t i = static_cast<size_t>(positional); i < arity && !known; ++i)
            known = PyUnicode_CompareWithASCIIString(key, keywords[i]) == 0;
        if (!known) return false;
    }
    return true;
}

void fn_keep_overload_error(PyObject** slot) {
    PyObject *type = nullptr, *value = nullptr, *traceback = nullptr;
    PyErr_Fetch(&type, &value, &traceback);
    // A message set as text is kept as it is: its str() is the message.
    if (value == nullptr || !PyUnicode_CheckExact(value)) PyErr_NormalizeException(&type, &value, &traceback);
    Py_XDECREF(type);
    Py_XDECREF(traceback);
    Py_XSETREF(*slot, value);
}

PyObject* fn_raise_overload_errors(PyObject* const* errors, size_t count) {
    PyObject* texts = PyList_New(static_cast<Py_ssize_t>(count));
    if (texts == nullptr) return nullptr;
    for (size_t i = 0; i < count; ++i) {
        PyObject* text = errors[i] != nullptr ? PyObject_Str(errors[i]) : PyUnicode_FromString("");
        if (text == nullptr) {
            Py_DECREF(texts);
            return nullptr;
        }
        PyList_SET_ITEM(texts, static_cast<Py_ssize_t>(i), text);
    }
    PyErr_SetObject(PyExc_TypeError, texts);
    Py_DECREF(texts);
    return nullptr;
}

PyObject* fn_alloc_sealed(PyTypeObject* type, void* handle) {
    PyObject* object = type->tp_alloc(type, 0);
    if (object == nullptr) {
        PyShWrp_FreeGcHandlePtr(handle);
        return nullptr;
    }
    auto* sealed = reinterpret_cast<PySealTpObject*>(object);
    sealed->handle = handle;
    sealed->kind = 0;
    return object;
}

void fn_store_constructed_handle(PyObject* self, void* handle) {
    auto* sealed = reinterpret_cast<PySealTpObject*>(self);
    if (sealed->handle != nullptr && sealed->handle != handle) PyShWrp_FreeGcHandlePtr(sealed->handle);
    sealed->handle = handle;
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
    type.tp_flags = Py_TPFLAGS_DEFAULT;
    type.tp_richcompare = wrapClrObject_tp_richcompare;
    type.tp_iter = iteration;
    type.tp_as_sequence = sequence;
    type.tp_methods = methods;
    type.tp_getset = properties;
    type.tp_base = base;
    type.tp_init = construction != nullptr ? construction : wrapClrObject_tp_init_fault;
    type.tp_new = creation;
    return type;
}

PyObject* fn_static_class_no_cast(PyObject*, PyObject*) { return fn_no_cast(); }

PyObject* fn_static_class_not_assignable(PyObject*, PyObject*) { Py_RETURN_FALSE; }

}  // namespace tzb
