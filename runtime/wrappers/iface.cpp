/*
 * Implements the type slots, helper methods and argument conversion shared by the Python wrappers
 * of managed interfaces, with an InterfaceSpec supplying the type, host, validity state and entry
 * slots. Slots taking self mostly split on whether it is exactly the spec's type or a subclass:
 * the first is served by the wrapper helpers, the second by the next base's slot or a "should be
 * implemented" error. The static type operations check the validity state, call the host entry,
 * then test the Python error indicator before using what came back.
 */
#include "iface.h"

#include "../convert/bridge.h"
#include "../convert/identifiers.h"
#include "../convert/scalar.h"
#include "../convert/tolmu.h"
#include "foreign.h"

namespace tzi {

namespace {

// The spec points at a type pointer that is read on each call, so the type can be filled in after
// the spec is built.
PyTypeObject* type_of_spec(const InterfaceSpec& spec) { return *spec.type; }

// An identity test, not isinstance: an instance of a Python subclass gives false.
bool exact(const InterfaceSpec& spec, PyObject* self) { return Py_TYPE(self) == type_of_spec(spec); }

using CastFn = int32_t (*)(const VariantArg*, void**);
using AssignableFn = int32_t (*)(const VariantArg*);
using GetTypeFn = int32_t (*)(void*, void**);
using TypeOfFn = int32_t (*)(void**);
using ExtraBindFn = void* (*)();

}  // namespace

bool invalid(const InterfaceSpec& spec) { return fn_raise_if_invalid(spec.state()); }

// Only creation of the exact type checks the state; a subclass is allocated even when the host is
// invalid.
PyObject* tp_new(const InterfaceSpec& spec, PyTypeObject* type) {
    if (type == type_of_spec(spec) && invalid(spec)) return nullptr;
    return type->tp_alloc(type, 0);
}

int tp_init(const InterfaceSpec& spec, PyObject* self, PyObject* args, PyObject* kwargs) {
    PyTypeObject* type = type_of_spec(spec);
    if (!exact(spec, self)) return PyShRightmostSuper_Init(type, self, args, kwargs);
    PyErr_Format(PyExc_TypeError, "Can't directly instantiate the '%.100s' abstract class. '%.100s' must be subclassed.",
                 type->tp_name, type->tp_name);
    return -1;
}

PyObject* tp_repr(const InterfaceSpec& spec, PyObject* self) {
    return exact(spec, self) ? wrapPyDerivlTp_tp_str(self) : PyShRightmostSuper_Repr(type_of_spec(spec), self);
}

Py_hash_t tp_hash(const InterfaceSpec& spec, PyObject* self) {
    return exact(spec, self) ? wrapPyDerivlTp_tp_hash(self) : PyShRightmostSuper_Hash(type_of_spec(spec), self);
}

PyObject* tp_richcompare(const InterfaceSpec& spec, PyObject* self, PyObject* other, int op) {
    return exact(spec, self) ? wrapPyDerivlTp_tp_richcompare(self, other, op)
                             : PyShRightmostSuper_RichCompare(type_of_spec(spec), self, other, op);
}

// Only exact instances are refused. For subclasses a null value, meaning deletion, is passed on to
// PyObject_GenericSetDict, which rejects it.
int set_dict(const InterfaceSpec& spec, PyObject* self, PyObject* value, void* closure) {
    if (exact(spec, self)) {
        PyErr_SetString(PyExc_AttributeError, "the __dict__ attribute is read-only");
        return -1;
    }
    return PyObject_GenericSetDict(self, value, closure);
}

// Keeps an error that is already pending, such as one left by a failed handle read, and returns
// null for the caller to pass on.
PyObject* unbound_call() {
    if (!PyErr_Occurred())
        PyErr_SetString(PyExc_NotImplementedError,
                        "the method cannot be invoked on an object that is not bound to clr object");
    return nullptr;
}

// False comes with an exception set: a pending read error is kept, otherwise the text depends on
// whether self is exact or a subclass that did not override the method.
bool stub_handle(const InterfaceSpec& spec, PyObject* self, const char* method, AttrHandle& handle) {
    if (handle.read(self)) return true;
    if (PyErr_Occurred()) return false;
    if (exact(spec, self))
        PyErr_SetString(PyExc_NotImplementedError,
                        "the method cannot be invoked on an object that is not bound to clr object");
    else
        PyErr_Format(PyExc_NotImplementedError, "'%s' abstract method should be implemented in subclasses", method);
    return false;
}

PyObject* type_of(const InterfaceSpec& spec) {
    if (invalid(spec)) return nullptr;
    void* handle = nullptr;
    // The status is ignored; the error indicator decides. The entry may have written a handle
    // before failing, so it is released on that path.
    spec.host().entry<TypeOfFn>(spec.type_of)(&handle);
    if (PyErr_Occurred()) {
        PyShWrp_FreeGcHandlePtr(handle);
        return nullptr;
    }
    return wrpPye_tran_clr_to_py_FFFFFFF_Type(handle);
}

// A source that yields no handle ends in fn_no_cast, as does status 0 from the entry. The "as"
// form uses the not-null conversion and the cast_as slot, the other form the general conversion
// and cast_to.
PyObject* cast(const InterfaceSpec& spec, PyObject* source, bool as) {
    if (invalid(spec)) return nullptr;
    HoldingScope scope;
    VariantArg record{0, nullptr};
    bool found = as ? fn_conv_py_obj_to_clr_gen_not_null_handle(source, &record)
                    : fn_conv_py_obj_to_clr_gen_handle(source, &record);
    if (!found) return fn_no_cast();
    void* out = nullptr;
    int32_t status = spec.host().entry<CastFn>(as ? spec.cast_as : spec.cast_to)(&record, &out);
    if (PyErr_Occurred()) {
        PyShWrp_FreeGcHandlePtr(out);
        return nullptr;
    }
    if (status == 0) {
        PyShWrp_FreeGcHandlePtr(out);
        return fn_no_cast();
    }
    PyObject* value = fn_conv_clr_derivltp_to_py_derivltp(out, type_of_spec(spec));  // None for a null handle
    if (value == nullptr) return nullptr;
    // Any nonzero status is passed on with the wrapped value; the local reference is then dropped
    // whether or not this call succeeded.
    PyObject* cast_result = fn_cast_result(status, value);
    Py_DECREF(value);
    return cast_result;
}

PyObject* reinterpret_obj(const InterfaceSpec& spec, PyObject* source) {
    PyErr_Format(PyExc_TypeError, "cannot convert from  '%.100s' to '%.100s'", Py_TYPE(source)->tp_name,
                 type_of_spec(spec)->tp_name);
    return nullptr;
}

PyObject* is_assignable(const InterfaceSpec& spec, PyObject* source) {
    if (invalid(spec)) return nullptr;
    HoldingScope scope;
    VariantArg record{0, nullptr};
    // A source without a managed handle is answered with False and never reaches the host.
    if (!fn_conv_py_obj_to_clr_gen_not_null_handle(source, &record)) Py_RETURN_FALSE;
    int32_t assignable = spec.host().entry<AssignableFn>(spec.is_assignable)(&record);
    if (PyErr_Occurred()) return nullptr;
    return PyBool_FromLong(assignable != 0);
}

PyObject* get_type(const InterfaceSpec& spec, PyObject* self) {
    // Subclasses are refused before any handle is read, so even one bound to a managed object must
    // override get_type.
    if (!exact(spec, self)) {
        PyErr_SetString(PyExc_NotImplementedError, "get_type method should be implemented in subclasses");
        return nullptr;
    }
    AttrHandle handle;
    if (!handle.read(self)) return unbound_call();
    void* type = nullptr;
    spec.host().entry<GetTypeFn>(spec.get_type)(handle.handle, &type);
    if (PyErr_Occurred()) {
        PyShWrp_FreeGcHandlePtr(type);
        return nullptr;
    }
    return wrpPye_tran_clr_to_py_FFFFFFF_Type(type);
}

// Compares identity, so a subclass of the interface type gives False.
PyObject* velqoru_asserttp(const InterfaceSpec& spec, PyObject* cls) {
    return PyBool_FromLong(cls == reinterpret_cast<PyObject*>(type_of_spec(spec)));
}

PyObject* velqoru_gettpextrabind(const InterfaceSpec& spec) {
    if (invalid(spec)) return nullptr;
    // This entry returns its handle directly instead of through an out parameter; on error it is
    // freed here, otherwise it goes to the new target handle object.
    void* handle = spec.host().entry<ExtraBindFn>(spec.gettpextrabind)();
    if (PyErr_Occurred()) {
        PyShWrp_FreeGcHandlePtr(handle);
        return nullptr;
    }
    return PyShSafeTargetHandle_New(handle);
}

// Returns 1 with the record filled, or 0 with an exception set. The tests run in order: None, an
// instance of the type, then a managed object the host finds assignable. For example, a Python
// subclass instance with no kept handle gives {kVariantPyObject, value}, where value is borrowed,
// so the caller must keep it alive while the record is used.
int argument(const InterfaceSpec& spec, PyObject* value, VariantArg* out) {
    if (value == Py_None) {
        *out = {kVariantHandle, nullptr};
        return 1;
    }
    PyTypeObject* type = type_of_spec(spec);
    int instance = type != nullptr ? PyObject_IsInstance(value, reinterpret_cast<PyObject*>(type)) : 0;
    // A failing instance check counts as "no" and its error is cleared, so the value can still
    // qualify through the host.
    if (instance < 0) {
        PyErr_Clear();
        instance = 0;
    }
    if (instance) {
        // A record outlives this conversion: only a handle the instance keeps
        // is taken; without one the instance crosses as itself.
        void* handle = fn_get_clr_obj_kept_handle(value);
        *out = handle != nullptr ? VariantArg{kVariantHandle, handle} : VariantArg{kVariantPyObject, value};
        return 1;
    }
    // The record is written before the host accepts it, so after a 0 return it may hold a refused
    // handle and must not be used.
    if (fn_conv_py_obj_to_clr_gen_not_null_handle(value, out)) {
        if (invalid(spec)) return 0;
        int32_t assignable = spec.host().entry<AssignableFn>(spec.is_assignable)(out);
        if (PyErr_Occurred()) return 0;
        if (assignable) return 1;
    }
    // Reached both when the value has no managed handle and when the host finds its object not
    // assignable.
    PyErr_Format(PyExc_TypeError, "can't build %s value from '%s'", spec.name, Py_TYPE(value)->tp_name);
    return 0;
}

PyObject* result(const InterfaceSpec& spec, const VariantArg& value) {
    return fn_conv_clr_twinorgntp_to_py_twinorgntp(value, type_of_spec(spec));
}

}  // namespace tzi

namespace tzi {

// Follows the same order as stub_handle with property wording: a pending read error wins, and
// false means an exception is set.
bool property_handle(const InterfaceSpec& spec, PyObject* self, const char* property, AttrHandle& handle) {
    if (handle.read(self)) return true;
    if (PyErr_Occurred()) return false;
    if (exact(spec, self))
        PyErr_SetString(PyExc_NotImplementedError,
                        "the property cannot be get/set on an object that is not bound to clr object");
    else
        PyErr_Format(PyExc_NotImplementedError, "'%s' abstract property should be implemented in subclasses",
                     property);
    return false;
}

}  // namespace tzi
