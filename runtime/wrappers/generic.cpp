/*
 * Holds the parts of the bound generic collections that do not depend on the element type. Name
 * tables fix the slot of each managed entry, builders fill in the Python type objects, and
 * converters turn arguments into tagged records whose kind tells the managed side how to read
 * them. Python containers are passed as they are, and their elements are then fetched one at a
 * time through the item functions near the end, which report by status code and leave any Python
 * error pending.
 */
#include "generic.h"

#include "../convert/bridge.h"

namespace tzg {

// A name's position is the slot number given to host.entry, so reordering a table would call
// another managed function through the wrong signature. fn_iterable_iter uses slot 0, which is
// GetEnumerator in each table it can serve.
const char* const kIterableEntries[1] = {"GetEnumerator"};
const char* const kIterEntries[5] = {"MoveNext", "btp_TypeOf", "btp_CastTo", "btp_CastAs", "btp_IsAssignable"};
const char* const kAssignableEntries[1] = {"btp_IsAssignable"};
const char* const kArrayEntries[16] = {
    "SqLength", "SqContains", "SqGetItem", "SqGetItemNoCheck", "SqSetItem", "SqSetItemNoChek", "MpSetItems", "Reverse",
    "Sort", "IndexBy", "CountOf", "btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable",
};
// Slots differ between tables: SqGetItem is 0 here, 2 in kArrayEntries and 5 in kListEntries.
// btp_IsAssignable is 18 here, 15 for arrays and 25 for lists, which is why the argument
// converters take its slot as a parameter.
const char* const kIListEntries[19] = {
    "SqGetItem", "SqGetItemNoCheck", "SqSetItem", "SqSetItemNoChek", "Insert", "RemoveAt", "Pop",
    "SqInplaceConcat", "SqInplaceRepeat", "MpSetItems", "MpRemoveItems", "Reverse", "Sort", "IndexBy", "CountOf",
    "btp_TypeOf", "btp_CastTo", "btp_CastAs", "btp_IsAssignable",
};
const char* const kIColEntries[8] = {"SqLength",        "Add",             "Remove",     "Clear",
                                     "SqInplaceConcat", "SqInplaceRepeat", "SqContains", "CountOf"};
const char* const kIterableTypeEntries[5] = {"GetEnumerator", "btp_TypeOf", "btp_CastTo", "btp_CastAs",
                                             "btp_IsAssignable"};
const char* const kIterableParamEntries[2] = {"GetEnumerator", "btp_IsAssignable"};
const char* const kListEntries[26] = {
    "SqLength", "Add", "Remove", "Clear", "SqContains", "SqGetItem", "SqGetItemNoCheck", "SqSetItem",
    "SqSetItemNoChek", "Insert", "RemoveAt", "Pop", "SqInplaceConcat", "SqInplaceRepeat", "MpSetItems",
    "MpRemoveItems", "Reverse", "Sort", "IndexBy", "CountOf", "EnsureCapacity", "btp_TypeOf", "btp_CastTo",
    "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable",
};

PyObject* fn_iterable_iter(const HostBase& host, PyObject* self, PyTypeObject* iter_type) {
    // Starts as a null handle, so the cleanup below reads a defined record even when the entry
    // wrote nothing.
    VariantArg enumerator{kVariantHandle, nullptr};
    int32_t result = host.entry<int32_t (*)(void*, VariantArg*)>(0)(fn_handle_of(self), &enumerator);
    if (result < 0 || PyErr_Occurred()) {
        // The entry may have stored an enumerator before failing, so it is released. A negative
        // result without a Python error gets a SystemError, because returning null needs an
        // exception set.
        PyShWrp_FreeTwinOriginObj(&enumerator);
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_SystemError, "the enumerable gave no enumerator");
        return nullptr;
    }
    return fn_conv_clr_icnpt_to_py_icnpt(enumerator, iter_type);
}

PyObject* fn_iter_self(PyObject* self) { return Py_NewRef(self); }

// Accepts None, an instance of the class or a subclass, a bound object the helper approves, a
// list, or a sequence with a length. The record borrows the value without adding a reference, so
// the value must stay alive during the call.
int fn_array_argument(PyTypeObject* type, const PyHostState& state, const HostBase& host, int is_assignable,
                      PyObject* value, VariantArg* out, const char* collection) {
    if (value == Py_None) {
        *out = {kVariantHandle, nullptr};
        return 1;
    }
    if (type != nullptr && PyObject_TypeCheck(value, type)) {
        *out = {kVariantHandle, fn_handle_of(value)};
        return 1;
    }
    void* handle = nullptr;
    // A bound object that the helper refuses goes straight to the TypeError; the list and sequence
    // branches are not tried for it.
    if (fn_conv_py_obj_to_clr_refobj_not_null_handle(value, &handle)) {
        if (fn_raise_if_invalid(state)) return 0;
        int32_t assignable = host.entry<int32_t (*)(void*)>(static_cast<size_t>(is_assignable))(handle);
        if (PyErr_Occurred()) return 0;
        if (assignable) {
            *out = {kVariantHandle, handle};
            return 1;
        }
    } else if (PyList_Check(value)) {
        *out = {kVariantPyObject, value};
        return 1;
    } else if (PySequence_Check(value) && Py_TYPE(value)->tp_as_sequence != nullptr &&
               Py_TYPE(value)->tp_as_sequence->sq_length != nullptr) {
        // its length is the managed side's to read, during the call
        *out = {kVariantPySequence, value};
        // A tuple or a range gets here. A set or a generator has no access by index and ends in
        // the TypeError, as does an object with items but no length.
        return 1;
    }
    PyErr_Format(PyExc_TypeError, "can't build %s value from '%s'", collection, Py_TYPE(value)->tp_name);
    return 0;
}

// Returns the type by value and not yet readied. The name and the slot tables are stored as
// pointers, so they must outlive the type, and the base has to be set before readying for its
// slots to be inherited.
PyTypeObject fn_generic_collection_type(const char* name, PyTypeObject* base, newfunc creation, PyMethodDef* methods,
                                        getiterfunc iteration, PySequenceMethods* sequence, PyMappingMethods* mapping,
                                        PyGetSetDef* getset) {
    PyTypeObject type = fn_protocol_type(sizeof(PySealTpObject), creation, methods);
    type.tp_name = name;
    type.tp_repr = wrapClrObject_tp_str;
    type.tp_base = base;
    type.tp_iter = iteration;
    type.tp_as_sequence = sequence;
    type.tp_as_mapping = mapping;
    type.tp_getset = getset;
    return type;
}

PyTypeObject fn_generic_iterable_type(const char* name, newfunc creation, PyMethodDef* methods, getiterfunc iteration) {
    PyTypeObject type = fn_protocol_type(sizeof(PySealTpObject), creation, methods);
    type.tp_name = name;
    type.tp_repr = wrapClrObject_tp_str;
    type.tp_iter = iteration;
    return type;
}

int fn_iterable_argument(PyTypeObject* type, const PyHostState& state, const HostBase& host, int is_assignable,
                         PyObject* value, VariantArg* out) {
    if (value == Py_None) {
        *out = {kVariantHandle, nullptr};
        return 1;
    }
    // Exact class only, unlike fn_array_argument; an instance of a subclass goes through the
    // managed check instead.
    if (type != nullptr && Py_TYPE(value) == type) {
        *out = {kVariantHandle, fn_handle_of(value)};
        return 1;
    }
    if (fn_conv_py_obj_to_clr_gen_not_null_handle(value, out)) {
        if (fn_raise_if_invalid(state)) return 0;
        int32_t assignable = host.entry<int32_t (*)(VariantArg*)>(static_cast<size_t>(is_assignable))(out);
        if (PyErr_Occurred()) return 0;
        if (assignable) return 1;
    } else if (PyShlObject_HasIter(value)) {
        *out = {kVariantPyObject, value};
        // The object itself goes into the record, not an iterator made from it. Strings and dicts
        // are iterable too, so they pass here and their elements are judged later.
        return 1;
    }
    PyErr_Format(PyExc_TypeError, "can't build IEnumerable value from '%s'", Py_TYPE(value)->tp_name);
    return 0;
}

PyObject* fn_collection_record_result(const VariantArg& value, PyTypeObject* type) {
    bool handle = value.kind == kVariantHandle || value.kind == kVariantValueHandle;
    // A live handle cannot be wrapped without a class, so it is released and refused. A null
    // handle or a record of another kind still goes on to the converter.
    if (type == nullptr && handle && value.value != nullptr) {
        PyShWrp_FreeTwinOriginObj(&value);
        PyErr_SetString(PyExc_TypeError, "the collection type has no Python type");
        return nullptr;
    }
    return fn_conv_clr_icnpt_to_py_icnpt(value, type);
}

// Binds the converter and its output cell into the one-argument callback that convert_list_item
// expects.
int32_t fn_pylist_item(PyObject* list, int32_t index, tzk::Converter convert, void* out) {
    return tzlist::convert_list_item(list, index, [convert, out](PyObject* item) { return convert(item, out); });
}

int32_t fn_pyseq_item(PyObject* sequence, int32_t index, PyObject** item, tzk::Converter convert, void* out) {
    // Gives a new reference: released if the conversion fails, handed over through item on
    // success. On failure item is left unwritten.
    PyObject* element = PySequence_GetItem(sequence, index);
    if (element == nullptr) return tzlist::index_error_code();
    if (convert(element, out) != 1) {
        Py_DECREF(element);
        return -1;
    }
    *item = element;  // the managed side keeps it while it uses the element
    return 0;
}

int32_t fn_pyiter_next(PyObject* iterator, PyObject** item, tzk::Converter convert, void* out) {
    PyObject* element = PyIter_Next(iterator);
    // Null means either the end or an error, and the pending error tells them apart. Over an
    // iterator of [5], the first call returns 0 with the element and the second returns 1; a
    // failed step or conversion returns 2.
    if (element == nullptr) return PyErr_Occurred() ? 2 : 1;
    if (convert(element, out) == 0) {
        Py_DECREF(element);
        return 2;
    }
    *item = element;
    return 0;
}

PyTypeObject fn_generic_iter_type(const char* name, newfunc creation, PyMethodDef* methods, iternextfunc next) {
    PyTypeObject type = fn_protocol_type(sizeof(PySealTpObject), creation, methods);
    type.tp_name = name;
    type.tp_repr = wrapClrObject_tp_str;
    // An iterator is its own iterable, so a for loop can run over it directly; next signals the
    // end by returning null.
    type.tp_iter = fn_iter_self;
    type.tp_iternext = next;
    return type;
}

}  // namespace tzg
