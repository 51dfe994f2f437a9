// What every protocol wrapper type shares (IDisposable, IEnumerator,
// IEnumerable, the collections, lists, arrays and streams): its host's
// type operations, its validity check, creation, the helper methods, and
// the converters both ways. Each wrapper type describes itself once in a
// ProtocolSpec; the templates below take it.
#pragma once

#include <Python.h>

#include "../convert/bridge.h"
#include "../convert/records.h"
#include "../convert/scalar.h"
#include "../convert/tolmu.h"
#include "foreign.h"
#include "host.h"
#include "objects.h"

struct ProtocolSpec {
    PyTypeObject* type;
    const HostBase& (*host)();
    const PyHostState& (*state)();
    // Slots of the type operations in the host.
    int is_assignable, type_of, cast_to, cast_as;
    // The managed interface, as the argument converter's message names it.
    const char* interface_name;
    // Protocols of managed classes also reinterpret objects (-1: none).
    int reinterpret = -1;
    // Value types: the managed _cast_from and the two extra-binding entries.
    int cast_from = -1, extra_bind = -1, extra_tie = -1;
};

using ProtocolIsAssignableFn = int32_t (*)(VariantArg*);
using ProtocolTypeOfFn = int32_t (*)(void**);
using ProtocolCastFn = int32_t (*)(const VariantArg*, void**);

// A type found usable stays usable (its state is built once), so the state
// is read until it passed once.
template <const ProtocolSpec& P>
inline bool protocol_usable = false;

template <const ProtocolSpec& P>
bool protocol_invalidate() {
    if (protocol_usable<P>) return false;
    if (fn_raise_if_invalid(P.state())) return true;
    protocol_usable<P> = true;
    return false;
}

template <const ProtocolSpec& P>
bool protocol_is_not_valid(std::string& message) {
    return fn_state_is_not_valid(P.state(), message);
}

// Creation: only after the type's check; the handle starts null.
template <const ProtocolSpec& P>
PyObject* protocol_tp_new(PyTypeObject* type, PyObject*, PyObject*) {
    if (protocol_invalidate<P>()) return nullptr;
    PyObject* self = type->tp_alloc(type, 0);
    if (self == nullptr) return nullptr;
    reinterpret_cast<PySealTpObject*>(self)->handle = nullptr;
    reinterpret_cast<PySealTpObject*>(self)->kind = 0;
    return self;
}

// A new wrapper that owns handle; the handle is released when none can be made.
template <const ProtocolSpec& P>
PyObject* protocol_wrap(void* handle) {
    return fn_conv_clr_sealtp_to_py_sealtp(handle, P.type);
}

// A cast result for a managed cast's status and out handle.
template <const ProtocolSpec& P>
PyObject* protocol_cast_result(int32_t status, void* out) {
    if (status == 0) {
        PyShWrp_FreeGcHandlePtr(out);  // a handle with a failed cast is still the receiver's
        return fn_no_cast();
    }
    if (PyErr_Occurred()) {
        PyShWrp_FreeGcHandlePtr(out);
        return nullptr;
    }
    PyObject* value = protocol_wrap<P>(out);  // None for a null handle
    if (value == nullptr) return nullptr;
    PyObject* result = fn_cast_result(status, value);
    Py_DECREF(value);
    return result;
}

template <const ProtocolSpec& P>
PyObject* protocol_type_of(PyObject*, PyObject*) {
    if (protocol_invalidate<P>()) return nullptr;
    void* type = nullptr;
    int32_t status = P.host().template entry<ProtocolTypeOfFn>(P.type_of)(&type);
    if (status == 0 && PyErr_Occurred()) return nullptr;
    if (PyErr_Occurred()) {
        PyShWrp_FreeGcHandlePtr(type);
        return nullptr;
    }
    return wrpPye_tran_clr_to_py_FFFFFFF_Type(type);
}

template <const ProtocolSpec& P, int32_t (*Probe)(PyObject*, VariantArg*), int ProtocolSpec::*Slot>
PyObject* protocol_cast(PyObject* source) {
    if (protocol_invalidate<P>()) return nullptr;
    HoldingScope scope;
    VariantArg record{0, nullptr};
    if (!Probe(source, &record)) return fn_no_cast();
    void* out = nullptr;
    int32_t status = P.host().template entry<ProtocolCastFn>(P.*Slot)(&record, &out);
    if (PyErr_Occurred()) {  // a managed failure, whatever the status says
        PyShWrp_FreeGcHandlePtr(out);
        return nullptr;
    }
    return protocol_cast_result<P>(status, out);
}

template <const ProtocolSpec& P>
PyObject* protocol_cast_to(PyObject*, PyObject* source) {
    return protocol_cast<P, fn_conv_py_obj_to_clr_gen_handle, &ProtocolSpec::cast_to>(source);
}

template <const ProtocolSpec& P>
PyObject* protocol_cast_as(PyObject*, PyObject* source) {
    return protocol_cast<P, fn_conv_py_obj_to_clr_gen_not_null_handle, &ProtocolSpec::cast_as>(source);
}

inline PyObject* protocol_cast_from(PyObject*, PyObject*) { return fn_no_cast(); }

template <const ProtocolSpec& P>
PyObject* protocol_is_assignable(PyObject*, PyObject* source) {
    if (protocol_invalidate<P>()) return nullptr;
    HoldingScope scope;
    VariantArg record{0, nullptr};
    if (!fn_conv_py_obj_to_clr_gen_not_null_handle(source, &record)) Py_RETURN_FALSE;
    int32_t assignable = P.host().template entry<ProtocolIsAssignableFn>(P.is_assignable)(&record);
    if (PyErr_Occurred()) return nullptr;
    return PyBool_FromLong(assignable != 0);
}

template <const ProtocolSpec& P>
PyObject* protocol_reinterpret_obj(PyObject*, PyObject* source) {
    PyErr_Format(PyExc_TypeError, "cannot convert from  '%.100s' to '%.100s'", Py_TYPE(source)->tp_name,
                 P.type->tp_name);
    return nullptr;
}

// Wrappers of managed classes (and bound classes) hand the type operations
// bare reference handles and reinterpret objects.
using ClassIsAssignableFn = int32_t (*)(void*);
using ClassCastAsFn = int32_t (*)(void*, void**);
using ClassReinterpretFn = int32_t (*)(void*, void**);

template <const ProtocolSpec& P>
PyObject* class_is_assignable(PyObject*, PyObject* source) {
    if (protocol_invalidate<P>()) return nullptr;
    HoldingScope scope;
    void* handle = nullptr;
    if (!fn_conv_py_obj_to_clr_refobj_not_null_handle(source, &handle)) Py_RETURN_FALSE;
    int32_t assignable = P.host().template entry<ClassIsAssignableFn>(P.is_assignable)(handle);
    if (PyErr_Occurred()) return nullptr;
    return PyBool_FromLong(assignable != 0);
}

template <const ProtocolSpec& P>
PyObject* class_cast_as(PyObject*, PyObject* source) {
    if (protocol_invalidate<P>()) return nullptr;
    HoldingScope scope;
    void* handle = nullptr;
    if (!fn_conv_py_obj_to_clr_refobj_not_null_handle(source, &handle)) return fn_no_cast();
    void* out = nullptr;
    int32_t status = P.host().template entry<ClassCastAsFn>(P.cast_as)(handle, &out);
    if (PyErr_Occurred()) {
        PyShWrp_FreeGcHandlePtr(out);
        return nullptr;
    }
    return protocol_cast_result<P>(status, out);
}

template <const ProtocolSpec& P>
PyObject* class_reinterpret_obj(PyObject*, PyObject* source) {
    if (protocol_invalidate<P>()) return nullptr;
    void* handle = nullptr;
    if (!fn_reinterpret_source(source, &handle)) return nullptr;
    void* out = nullptr;
    P.host().template entry<ClassReinterpretFn>(P.reinterpret)(handle, &out);
    if (PyErr_Occurred()) {
        PyShWrp_FreeGcHandlePtr(out);
        return nullptr;
    }
    return protocol_wrap<P>(out);
}

// The helper methods of a protocol wrapper's method table, after its own.
#define TZ_PROTOCOL_HELPER_METHODS(spec)                                                                  \
    {"get_type", wrapClrObject_get_type, METH_NOARGS, nullptr},                                          \
        {"_type_of", protocol_type_of<spec>, METH_NOARGS | METH_STATIC, nullptr},                        \
        {"_cast_to", protocol_cast_to<spec>, METH_O | METH_STATIC, nullptr},                             \
        {"_cast_from", protocol_cast_from, METH_O, nullptr},                                             \
        {"_is_assignable", protocol_is_assignable<spec>, METH_O | METH_STATIC, nullptr},                 \
        {"_reinterpret_obj", protocol_reinterpret_obj<spec>, METH_O | METH_STATIC, nullptr},             \
        {"_cast_as", protocol_cast_as<spec>, METH_O | METH_STATIC, nullptr},                             \
        {"_velqoru_asserttp", wrapPySealTp_velqoru_asserttp, METH_NOARGS | METH_CLASS, nullptr}

#define TZ_CLASS_PROTOCOL_HELPER_METHODS(spec)                                                            \
    {"get_type", wrapClrObject_get_type, METH_NOARGS, nullptr},                                          \
        {"_type_of", protocol_type_of<spec>, METH_NOARGS | METH_STATIC, nullptr},                        \
        {"_cast_to", protocol_cast_to<spec>, METH_O | METH_STATIC, nullptr},                             \
        {"_cast_from", protocol_cast_from, METH_O, nullptr},                                             \
        {"_is_assignable", class_is_assignable<spec>, METH_O | METH_STATIC, nullptr},                    \
        {"_reinterpret_obj", class_reinterpret_obj<spec>, METH_O | METH_STATIC, nullptr},                \
        {"_cast_as", class_cast_as<spec>, METH_O | METH_STATIC, nullptr},                                \
        {"_velqoru_asserttp", wrapPySealTp_velqoru_asserttp, METH_NOARGS | METH_CLASS, nullptr}

// The helper methods of a sealed wrapper whose casts take records of handle
// and kind, in the order of a bound class's (the generic wrappers, a managed
// interface bound as a class).
#define TZ_RECORD_CAST_HELPER_METHODS(spec)                                                               \
    {"_type_of", protocol_type_of<spec>, METH_NOARGS | METH_STATIC, nullptr},                            \
        {"_cast_to", protocol_cast_to<spec>, METH_O | METH_STATIC, nullptr},                             \
        {"_cast_from", protocol_cast_from, METH_O, nullptr},                                             \
        {"_reinterpret_obj", protocol_reinterpret_obj<spec>, METH_O | METH_STATIC, nullptr},             \
        {"_cast_as", protocol_cast_as<spec>, METH_O | METH_STATIC, nullptr},                             \
        {"_is_assignable", protocol_is_assignable<spec>, METH_O | METH_STATIC, nullptr},                 \
        {"get_type", wrapClrObject_get_type, METH_NOARGS, nullptr},                                      \
        {"_velqoru_asserttp", wrapPySealTp_velqoru_asserttp, METH_NOARGS | METH_CLASS, nullptr}

// The handle a value stands for where a class is expected: None, an
// instance of the class (or of a type derived from it), or a bound reference
// object the class's host accepts. 1: out set; 0: refused or failed, with
// the error raised; -1: the value holds no managed handle (nothing raised).
int fn_class_handle(const ProtocolSpec& spec, PyObject* value, void** out);

// TypeError "can't build <what> value from '<type>'"; returns 0.
int fn_refuse_value(const char* what, PyObject* value);

// Python to managed: None, the wrapper itself, a bound object the managed
// side accepts for the interface, or (Carries) a Python object that offers
// the protocol, passed as itself.
template <const ProtocolSpec& P, bool (*Carries)(PyObject*)>
int protocol_argument(PyObject* value, VariantArg* out) {
    if (value == Py_None) {
        out->kind = kVariantHandle;
        out->value = nullptr;
        return 1;
    }
    if (Py_TYPE(value) == P.type) {
        out->kind = kVariantHandle;
        out->value = fn_handle_of(value);
        return 1;
    }
    if (fn_conv_py_obj_to_clr_gen_not_null_handle(value, out)) {
        if (protocol_invalidate<P>()) return 0;
        int32_t assignable = P.host().template entry<ProtocolIsAssignableFn>(P.is_assignable)(out);
        if (PyErr_Occurred()) return 0;
        if (assignable) return 1;
    } else if (Carries != nullptr && Carries(value)) {
        out->kind = kVariantPyObject;
        out->value = value;
        return 1;
    }
    PyErr_Format(PyExc_TypeError, "can't build %s value from '%s'", P.interface_name, Py_TYPE(value)->tp_name);
    return 0;
}

// Managed to Python: a handed-over Python object, a Python object passed
// back, or a managed handle (consumed) in a new wrapper.
template <const ProtocolSpec& P>
PyObject* protocol_result(const VariantArg& value) {
    if (PyObject* object; fn_record_object_result(value, &object)) return object;
    return protocol_wrap<P>(value.value);
}

// The static type object of a protocol wrapper: a sealed record of kind 0
// with the class slots, named by the module at registration.
PyTypeObject fn_protocol_type(Py_ssize_t basicsize, newfunc creation, PyMethodDef* methods);
