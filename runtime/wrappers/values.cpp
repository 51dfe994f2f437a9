/*
 * Moves bound value types between Python objects and managed handles, and builds the type objects
 * and methods they need. The converters and casts take a spec that names the host and its entry
 * slots, call the entry through it, and look for a pending exception before using what came back.
 * A handle that arrives together with an exception is freed on the spot, because no Python object
 * owns it yet. A handle that arrives alone goes into a wrapper.
 */
#include "values.h"

#include "../convert/errors.h"
#include "../convert/imports.h"
#include "descriptors.h"
#include "identifiers.h"

namespace tzb {

int fn_value_argument(const ClassSpec& spec, PyObject* value, VariantArg* out) {
    // An exact match lends the handle directly. When that handle is null, control drops to the
    // refusal below and the host is not asked.
    if (Py_TYPE(value) == spec.type) {
        void* handle = fn_handle_of(value);
        if (handle != nullptr) {  // an object not constructed yet holds no value to lend
            out->kind = kVariantValueHandle;
            out->value = handle;
            return 1;
        }
    } else if (fn_conv_py_obj_to_clr_gen_not_null_handle(value, out)) {
        // An invalid host returns 0 with its own exception pending, so the type refusal is not
        // raised over it.
        if (fn_raise_if_invalid(spec.state())) return 0;
        int32_t assignable = spec.host().entry<ProtocolIsAssignableFn>(spec.is_assignable)(out);
        if (PyErr_Occurred()) return 0;
        if (assignable) return 1;
    }
    return fn_refuse_value(spec.interface_name, value);
}

PyTypeObject fn_value_type(const char* name, newfunc creation, initproc construction, PyMethodDef* methods,
                           PyGetSetDef* properties) {
    PyTypeObject type = fn_bound_class_type(name, nullptr, creation, construction, methods, properties, nullptr, nullptr);
    type.tp_dealloc = wrapClrStruct_tp_dealloc;
    type.tp_repr = wrapClrStruct_tp_str;
    type.tp_hash = wrapClrStruct_tp_hash;
    type.tp_richcompare = wrapClrStruct_tp_richcompare;
    return type;
}

PyObject* fn_value_cast_from(const ClassSpec& spec, PyObject* self, PyObject* target) {
    PyObject* type = PyShImport_ImportType(PyWrpIdUcsO_ModSelvane, PyWrpIdUcsO_Type);
    bool accepted = type != nullptr && (target == Py_None || reinterpret_cast<PyObject*>(Py_TYPE(target)) == type);
    // The type was needed only for the identity comparison, so its reference is dropped before
    // either path continues.
    Py_XDECREF(type);
    if (!accepted) {
        // A failed import also lands here. Its exception is cleared so that the TypeError is what
        // the caller sees.
        PyErr_Clear();
        PyErr_Format(PyExc_TypeError, "_cast_from() expects a .Net Type argument, got a %.100s object",
                     Py_TYPE(target)->tp_name);
        return nullptr;
    }
    void* out = nullptr;
    using CastFromFn = int32_t (*)(void*, void*, void**);
    int32_t status = spec.host().entry<CastFromFn>(spec.cast_from)(fn_handle_of(self),
                                                                   target == Py_None ? nullptr : fn_handle_of(target),
                                                                   &out);
    if (PyErr_Occurred()) {
        PyShWrp_FreeGcHandlePtr(out);
        return nullptr;
    }
    // Status 0 means the cast did not succeed: the handle is released and the result carries no
    // value.
    if (status == 0) {
        PyShWrp_FreeGcHandlePtr(out);
        return PyShCastOpResult_New(0, nullptr);
    }
    PyObject* value = wrpPye_tran_clr_to_py_FFFFFFF_Object(out);
    if (value == nullptr) return nullptr;
    PyObject* result = PyShCastOpResult_New(status, value);
    Py_DECREF(value);
    return result;
}

PyObject* fn_value_extra(const ClassSpec& spec, int slot) {
    if (fn_raise_if_invalid(spec.state())) return nullptr;
    void* handle = spec.host().entry<void* (*)()>(static_cast<size_t>(slot))();
    if (PyErr_Occurred()) {
        PyShWrp_FreeGcHandlePtr(handle);
        return nullptr;
    }
    PyObject* safe = PyShSafeTargetHandle_New(handle);
    // Without a wrapper nobody would own the handle, so it is freed here.
    if (safe == nullptr) PyShWrp_FreeGcHandlePtr(handle);
    return safe;
}

int fn_install_mixed_methods(PyTypeObject* type, MixedMethod* methods) {
    for (MixedMethod* method = methods; method->class_form.ml_name != nullptr; ++method) {
        PyObject* descriptor = PyShDescr_NewMixedMethod(type, &method->class_form, &method->instance_form);
        int stored = descriptor != nullptr ? PyDict_SetItemString(type->tp_dict, method->class_form.ml_name, descriptor)
                                           : -1;
        // The type's dictionary holds its own reference, so the creation reference goes on success
        // and failure alike.
        Py_XDECREF(descriptor);
        if (stored < 0) {
            PyShlErr_TypeInitializationInternalError(kInitStaticMember, type->tp_name, method->class_form.ml_name);
            return -1;
        }
    }
    // The dictionary was edited directly, so cached attribute lookups for the type must be
    // dropped.
    PyType_Modified(type);
    return 0;
}

// ---------------------------------------------------- by-value converters

int fn_by_value_to(const ByValueSpec& spec, PyObject* value, void* record) {
    HoldingScope scope;
    VariantArg source{0, nullptr};
    if (fn_conv_py_obj_to_clr_gen_not_null_handle(value, &source)) {
        if (fn_raise_if_invalid(spec.state())) return 0;
        using ToFn = int32_t (*)(const VariantArg*, void*);
        // Success needs both a nonzero answer and no pending exception. Otherwise control falls
        // through to the refusal.
        if (spec.host().entry<ToFn>(static_cast<size_t>(spec.to))(&source, record) != 0 && !PyErr_Occurred())
            return 1;
    }
    PyErr_Clear();  // the refusal replaces what the managed side may have left
    // The spec's message serves as the format string and takes one argument, the type name.
    PyErr_Format(PyExc_TypeError, spec.message, Py_TYPE(value)->tp_name);
    return 0;
}

PyObject* fn_by_value_from(const ByValueSpec& spec, const void* record) {
    if (fn_raise_if_invalid(spec.state())) return nullptr;
    using FromFn = void* (*)(const void*);
    void* handle = spec.host().entry<FromFn>(static_cast<size_t>(spec.from))(record);
    if (PyErr_Occurred()) {
        PyShWrp_FreeGcHandlePtr(handle);
        return nullptr;
    }
    return fn_conv_clr_sealtp_to_py_sealtp(handle, spec.type);
}

}  // namespace tzb
