/*
 * Backs the Python wrappers of managed objects: str, hash, equality and type queries on a wrapper
 * are forwarded through its handle to ObjectHost, and values are converted in both directions.
 * Class and value wrappers keep the handle in their own record, interface instances in an
 * attribute read through AttrHandle; after that step both use the same managed_* helpers. A
 * managed result arrives as a VariantArg holding either a ready Python object or a handle, and a
 * handle gets a newly created wrapper that takes it over. Types looked up by name are checked to
 * be a module's bound type before use. fn_fill_foreign_type_names has to run before
 * fn_gettpextrabind_of, because the path arrays are empty until then.
 */
#include "objects.h"

#include <datetime.h>

#include <cstring>

#include "../convert/bridge.h"
#include "../convert/identifiers.h"
#include "../convert/imports.h"
#include "../convert/scalar.h"
#include "../convert/tolmu.h"
#include "foreign.h"
#include "identifiers.h"

namespace {

// Keeps the exception pending on entry aside while a text is made, and
// reports a new failure as unraisable instead of losing the old one.
class HeldError {
public:
    // PyErr_Fetch also clears the error indicator, so the PyErr_Occurred checks in managed_text
    // see only what the managed call itself raised.
    HeldError() { PyErr_Fetch(&type_, &value_, &traceback_); }
    // A copy would restore the same three fetched references a second time.
    HeldError(const HeldError&) = delete;
    HeldError& operator=(const HeldError&) = delete;
    ~HeldError() {
        // With nothing pending on entry, an error raised meanwhile stays set and reaches the
        // caller in the normal way.
        if (type_ == nullptr) return;
        // This has to come before the restore, because PyErr_Restore drops whatever error is set
        // at that moment. The restore then takes back the three references, so they are not
        // released here.
        if (PyErr_Occurred()) PyErr_WriteUnraisable(PyWrpIdTraceBack_FormatExceptionWarning);
        PyErr_Restore(type_, value_, traceback_);
    }

private:
    PyObject *type_, *value_, *traceback_;
};

PyObject* default_text(PyObject* self) {
    return PyUnicode_FromFormat("<%s object at %p>", Py_TYPE(self)->tp_name, self);
}

using ToString = int32_t (ObjectHost::*)(void*, PyObject**) const;
using HashCode = int32_t (ObjectHost::*)(void*) const;
using Equals = bool (ObjectHost::*)(void*, VariantArg*) const;
using GetType = int32_t (ObjectHost::*)(void*, void**) const;

// Three outcomes: an exception gives null, an answer of 1 together with a text gives that text,
// and anything else falls back to the default text.
PyObject* managed_text(PyObject* self, void* handle, ToString to_string) {
    if (handle == nullptr) return default_text(self);  // nothing made yet
    PyObject* text = nullptr;
    int32_t made = (ObjectHost::get_instance().*to_string)(handle, &text);
    // The exception is tested before the result, as a call may leave both; the text is then
    // released so that it does not leak.
    if (PyErr_Occurred()) {
        Py_XDECREF(text);
        return nullptr;
    }
    if (made == 1 && text != nullptr) return text;
    Py_XDECREF(text);
    return default_text(self);
}

Py_hash_t managed_hash(void* handle, HashCode hash_code) {
    int32_t hash = (ObjectHost::get_instance().*hash_code)(handle);
    if (PyErr_Occurred()) return -1;
    // A hash slot returns -1 only to report an error, so a managed hash of -1 becomes -2. Sharing
    // -2 with another object is harmless, since equal hashes do not imply equal objects.
    return hash == -1 ? -2 : hash;
}

PyObject* managed_compare(PyObject* self, void* handle, PyObject* other, int op, Equals equals) {
    // Ordering operators are handed back to Python, which tries the other operand and then raises
    // TypeError.
    if (op != Py_EQ && op != Py_NE) Py_RETURN_NOTIMPLEMENTED;
    // An object compared with itself is answered without a managed call: True for ==, False for
    // !=.
    if (other == self) return PyBool_FromLong(op == Py_EQ);
    VariantArg converted{0, nullptr};
    // Declared after converted, so it is destroyed first, while the record it points to still
    // exists.
    HoldingScope scope(fn_variant_lends, &converted);  // converting other may run Python code that constructs self again
    scope.lend(handle);
    if (!fn_conv_py_obj_to_clr_gen_handle(other, &converted)) Py_RETURN_NOTIMPLEMENTED;
    bool answer = (ObjectHost::get_instance().*equals)(handle, &converted);
    if (PyErr_Occurred()) return nullptr;
    // The inequality flips the answer for !=. Equal objects under Py_NE give true != true, so
    // False; unequal ones give false != true, so True. Under Py_EQ the answer passes unchanged.
    return PyBool_FromLong(answer != (op == Py_NE));
}

PyObject* managed_type(void* handle, GetType get_type) {
    void* type = nullptr;
    int32_t ok = (ObjectHost::get_instance().*get_type)(handle, &type);
    if (ok == 0 && PyErr_Occurred()) return nullptr;
    // Here the call reported success but left an exception, so it may have handed over a type
    // handle, which is freed before the error is passed on.
    if (PyErr_Occurred()) {
        PyShWrp_FreeGcHandlePtr(type);
        return nullptr;
    }
    return wrpPye_tran_clr_to_py_FFFFFFF_Type(type);
}

// The release call is a template argument, so class and value wrappers share one body and differ
// only in which ExchangeHost function frees the handle.
template <void (ExchangeHost::*release)(void*) const>
void release_sealed(PyObject* self) {
    auto* sealed = reinterpret_cast<PySealTpObject*>(self);
    // An instance that was created but never given a handle has nothing to release.
    if (sealed->handle != nullptr) {
        (ExchangeHost::get_instance().*release)(sealed->handle);
        sealed->handle = nullptr;
    }
    Py_TYPE(self)->tp_free(self);
}

// The handle of an interface instance, held for the call; NotImplementedError
// when unbound.
bool bound_handle(PyObject* self, AttrHandle& handle) {
    if (handle.read(self)) return true;
    PyErr_SetString(PyExc_NotImplementedError,
                    "the method cannot be invoked on an object that is not bound to the clr object");
    return false;
}

}  // namespace

// ------------------------------------------------ classes and value types

void wrapClrObject_tp_dealloc(PyObject* self) { release_sealed<&ExchangeHost::free_instance>(self); }

void wrapClrStruct_tp_dealloc(PyObject* self) { release_sealed<&ExchangeHost::free_struct>(self); }

PyObject* wrapClrObject_tp_str(PyObject* self) {
    HeldError held;
    return managed_text(self, fn_handle_of(self), &ObjectHost::to_string_of_obj);
}

PyObject* wrapClrStruct_tp_str(PyObject* self) {
    HeldError held;
    return managed_text(self, fn_handle_of(self), &ObjectHost::to_string_of_stc);
}

Py_hash_t wrapClrObject_tp_hash(PyObject* self) {
    return managed_hash(fn_handle_of(self), &ObjectHost::get_hash_code_of_obj);
}

Py_hash_t wrapClrStruct_tp_hash(PyObject* self) {
    return managed_hash(fn_handle_of(self), &ObjectHost::get_hash_code_of_stc);
}

PyObject* wrapClrObject_tp_richcompare(PyObject* self, PyObject* other, int op) {
    return managed_compare(self, fn_handle_of(self), other, op, &ObjectHost::equals_of_obj);
}

PyObject* wrapClrStruct_tp_richcompare(PyObject* self, PyObject* other, int op) {
    return managed_compare(self, fn_handle_of(self), other, op, &ObjectHost::equals_of_stc);
}

// Refuses every call from Python. Instances for managed results can still be made, because
// create_instance calls tp_new directly and does not run tp_init.
int wrapClrObject_tp_init_fault(PyObject*, PyObject*, PyObject*) {
    PyErr_SetString(PyExc_TypeError, "type has no available constructor");
    return -1;
}

PyObject* wrapClrObject_get_type(PyObject* self, PyObject*) {
    return managed_type(fn_handle_of(self), &ObjectHost::get_obj_type);
}

PyObject* wrapClrStruct_get_type(PyObject* self, PyObject*) {
    return managed_type(fn_handle_of(self), &ObjectHost::get_stc_type);
}

PyObject* wrapPySealTp_velqoru_asserttp(PyObject*, PyObject*) { Py_RETURN_TRUE; }

// ---------------------------------------------------------------- interfaces

PyMemberDef wrapPyDerivlTp_tp_members[] = {
    {"__dictoffset__", T_PYSSIZET, offsetof(PyDerivlTpObject, dict), READONLY, nullptr},
    {"__weaklistoffset__", T_PYSSIZET, offsetof(PyDerivlTpObject, weakreflist), READONLY, nullptr},
    {nullptr, 0, 0, 0, nullptr},
};

void wrapPyDerivlTp_tp_dealloc(PyObject* self) {
    // Read first because the type is still needed for the last decrement, when tp_free has already
    // released self.
    PyTypeObject* type = Py_TYPE(self);
    auto* object = reinterpret_cast<PyDerivlTpObject*>(self);
    // Untracking comes before any teardown: clearing the dictionary can run Python code and start
    // a collection, which must not traverse a half-destroyed object.
    PyObject_GC_UnTrack(self);
    Py_CLEAR(object->dict);
    if (object->weakreflist != nullptr) PyObject_ClearWeakRefs(self);
    type->tp_free(self);
    Py_DECREF(type);  // heap types: every instance holds its type
}

int wrapPyDerivlTp_tp_traverse(PyObject* self, visitproc visit, void* arg) {
    Py_VISIT(reinterpret_cast<PyDerivlTpObject*>(self)->dict);
    // An instance owns a reference to its heap type, so the collector has to see it; otherwise
    // cycles running through the class could not be found.
    Py_VISIT(Py_TYPE(self));
    return 0;
}

// Only the dictionary is dropped to break cycles. The type reference stays, because deallocation
// still needs the type.
int wrapPyDerivlTp_tp_clear(PyObject* self) {
    Py_CLEAR(reinterpret_cast<PyDerivlTpObject*>(self)->dict);
    return 0;
}

PyObject* wrapPyDerivlTp_tp_str(PyObject* self) {
    HeldError held;
    AttrHandle handle;
    // An unbound interface instance fails here with NotImplementedError and does not get the
    // default text that a class wrapper without a handle gets. If an older exception was held,
    // that one is restored and this one is reported as unraisable.
    if (!bound_handle(self, handle)) return nullptr;
    return managed_text(self, handle.handle, &ObjectHost::to_string_of_obj);
}

Py_hash_t wrapPyDerivlTp_tp_hash(PyObject* self) {
    AttrHandle handle;
    if (!bound_handle(self, handle)) return -1;
    return managed_hash(handle.handle, &ObjectHost::get_hash_code_of_obj);
}

PyObject* wrapPyDerivlTp_tp_richcompare(PyObject* self, PyObject* other, int op) {
    AttrHandle handle;
    // The binding is checked before the operator, so even an unsupported operator such as < raises
    // NotImplementedError on an unbound instance.
    if (!bound_handle(self, handle)) return nullptr;
    return managed_compare(self, handle.handle, other, op, &ObjectHost::equals_of_obj);
}

// --------------------------------------------------------- rightmost super

PyObject* super_rightmost_of(PyTypeObject* type, PyObject* object) {
    // Builds super(start, object), where start is the last class of type's own chain that follows
    // type without a gap in the instance's MRO. With type's MRO (T, A, B, object) and the
    // instance's (C, T, A, X, B, object), A matches and moves start to A, then X differs from B
    // and ends the walk. Lookup on super(A, object) therefore begins at X.
    PyObject* super = PyShImport_ImportFunction(PyWrpIdModuleName_Builtins, PyWrpIdFuncName_Super);
    if (super == nullptr) return nullptr;
    PyObject* mro = Py_TYPE(object)->tp_mro;
    PyObject* base_mro = type->tp_mro;
    PyObject* start = reinterpret_cast<PyObject*>(type);
    if (mro != nullptr && base_mro != nullptr) {
        const Py_ssize_t n = PyTuple_GET_SIZE(mro), m = PyTuple_GET_SIZE(base_mro);
        Py_ssize_t p = -1;
        // Index 0 is the instance's own class and the last entry is object, so both are left out.
        // If type is itself the instance's class, p stays -1 and the plain super(type, object) is
        // used.
        for (Py_ssize_t i = 1; i <= n - 2; ++i)
            if (PyTuple_GET_ITEM(mro, i) == start) {
                p = i;
                break;
            }
        // Fewer than three entries means type has no base between itself and object, so there is
        // no chain to skip.
        if (p >= 0 && m >= 3) {
            // Skip T's own chain where it follows T in the instance's MRO.
            for (Py_ssize_t i = p + 1, j = 1; i <= n - 2 && j <= m - 2; ++i, ++j) {
                if (PyTuple_GET_ITEM(mro, i) != PyTuple_GET_ITEM(base_mro, j)) break;
                start = PyTuple_GET_ITEM(base_mro, j);
            }
        }
    }
    PyObject* result = PyObject_CallFunctionObjArgs(super, start, object, nullptr);
    Py_DECREF(super);
    return result;
}

PyObject* PyShRightmostSuper_Repr(PyTypeObject* type, PyObject* object) {
    PyObject* super = super_rightmost_of(type, object);
    if (super == nullptr) return nullptr;
    PyObject* result = PyObject_CallMethodNoArgs(super, PyWrpIdObject_Repr);
    Py_DECREF(super);
    return result;
}

Py_hash_t PyShRightmostSuper_Hash(PyTypeObject* type, PyObject* object) {
    PyObject* super = super_rightmost_of(type, object);
    if (super == nullptr) return -1;
    PyObject* hash = PyObject_GetAttr(super, PyWrpIdObject_Hash);
    Py_DECREF(super);
    if (hash == nullptr) return -1;
    // A class marks itself unhashable by setting its hash method to None. Calling None would raise
    // a misleading error, so the usual "unhashable type" TypeError is raised instead.
    if (hash == Py_None) {
        Py_DECREF(hash);
        return PyObject_HashNotImplemented(object);
    }
    PyObject* value = PyObject_CallNoArgs(hash);
    Py_DECREF(hash);
    if (value == nullptr) return -1;
    Py_ssize_t result = PyLong_AsSsize_t(value);
    Py_DECREF(value);
    if (result == -1 && !PyErr_Occurred()) return -2;  // -1 is reserved for errors
    return result;
}

PyObject* PyShRightmostSuper_RichCompare(PyTypeObject* type, PyObject* object, PyObject* other, int op) {
    PyObject* super = super_rightmost_of(type, object);
    if (super == nullptr) return nullptr;
    // Indexed by op, so the order must follow Python's constants from Py_LT (0) to Py_GE (5);
    // Py_EQ is 2 and picks the third name.
    PyObject* const names[] = {PyWrpIdObject_Lt, PyWrpIdObject_Le, PyWrpIdObject_Eq,
                               PyWrpIdObject_Ne, PyWrpIdObject_Gt, PyWrpIdObject_Ge};
    // Any other op would read outside the six names.
    if (op < 0 || op > 5) {
        Py_DECREF(super);
        Py_RETURN_NOTIMPLEMENTED;
    }
    PyObject* result = PyObject_CallMethodOneArg(super, names[op], other);
    Py_DECREF(super);
    return result;
}

int PyShRightmostSuper_Init(PyTypeObject* type, PyObject* object, PyObject* args, PyObject* kwargs) {
    PyObject* super = super_rightmost_of(type, object);
    if (super == nullptr) return -1;
    PyObject* init = PyObject_GetAttr(super, PyWrpIdObject_Init);
    Py_DECREF(super);
    if (init == nullptr) return -1;
    // Arguments are passed on unchanged. The object result is then turned into the slot convention
    // of 0 for success and -1 with an exception set.
    PyObject* result = PyObject_Call(init, args, kwargs);
    Py_DECREF(init);
    if (result == nullptr) return -1;
    Py_DECREF(result);
    return 0;
}

// --------------------------------------------------------------- conversions

namespace {

// 1 the value is an instance of module.type_name, 0 not, -1 error.
int is_instance_of(PyObject* value, PyObject* module, PyObject* type_name) {
    PyObject* type = PyShImport_ImportType(module, type_name);
    if (type == nullptr) return -1;
    // An instance check can run Python code and fail; its -1 is passed on with the exception set.
    int result = PyObject_IsInstance(value, type);
    Py_DECREF(type);
    return result;
}

bool is_buffer_variant(PyObject* object) {
    PyTypeObject* type = Py_TYPE(object);
    bool bytes_like = PyType_FastSubclass(type, Py_TPFLAGS_BYTES_SUBCLASS) || PyByteArray_Check(object) ||
                      type == &PyMemoryView_Type;
    // Subclasses of bytes and bytearray count, while memoryview cannot be subclassed, so its exact
    // test is enough. Other buffer exporters, such as array.array, are not accepted here and go on
    // to the handle conversion.
    return bytes_like && PyObject_CheckBuffer(object);
}

}  // namespace

// Returns 1 with the kind filled in, or 0 with an exception set. For the kinds chosen directly
// here, out->value is the object itself without a new reference, so the caller must keep the
// object alive while the record is in use.
int fn_conv_py_variant_to_clr_variant(PyObject* object, VariantArg* out) {
    out->value = object;
    if (object == Py_None) {
        out->kind = 0;
        out->value = nullptr;
        return 1;
    }
    // An exact str, int, float or bool is none of the types tested before
    // its own (decimal, UUID, date and time values), so it takes its kind at
    // once; every other value goes through the tests in order.
    PyTypeObject* type = Py_TYPE(object);
    if (type == &PyUnicode_Type) {
        out->kind = 2;
        return 1;
    }
    if (type == &PyLong_Type) {
        out->kind = 5;
        return 1;
    }
    if (type == &PyFloat_Type) {
        out->kind = 6;
        return 1;
    }
    // Must come before the general integer test: bool is a subclass of int, so True could
    // otherwise take kind 5 instead of 4.
    if (PyBool_Check(object)) {
        out->kind = 4;
        return 1;
    }
    // A negative answer means the check itself failed, which is different from "not an integer".
    int integer = PyShLong_Check(object);
    if (integer < 0) return 0;
    if (integer) {
        out->kind = 5;
        return 1;
    }
    if (PyFloat_Check(object)) {
        out->kind = 6;
        return 1;
    }
    struct Lookup {
        PyObject* module;
        PyObject* type;
        int32_t kind;
    } const lookups[] = {
        {PyWrpIdModuleName_Decimal, PyWrpIdTypeName_DecimalTuple, 8},
        {PyWrpIdModuleName_Decimal, PyWrpIdTypeName_Decimal, 7},
        {PyWrpIdModuleName_Uuid, PyWrpIdTypeName_Uuid, 13},
    };
    for (const Lookup& lookup : lookups) {
        int found = is_instance_of(object, lookup.module, lookup.type);
        if (found < 0) return 0;
        if (found) {
            out->kind = lookup.kind;
            return 1;
        }
    }
    // Fetched into a local pointer, so this code does not depend on the PyDateTimeAPI variable
    // that the macros of datetime.h need to have set up.
    auto* api = static_cast<PyDateTime_CAPI*>(PyCapsule_Import(PyDateTime_CAPSULE_NAME, 0));
    if (api == nullptr) return 0;
    struct DateKind {
        PyTypeObject* type;
        int32_t kind;
    } const dates[] = {{api->DeltaType, 12}, {api->DateTimeType, 9}, {api->DateType, 10}, {api->TimeType, 11}};
    // The order matters because datetime is a subclass of date: a datetime value must meet
    // DateTimeType first and take kind 9, or it would be passed on as a plain date with kind 10.
    for (const DateKind& date : dates) {
        if (PyObject_TypeCheck(object, date.type)) {
            out->kind = date.kind;
            return 1;
        }
    }
    // Only str subclasses get this far; an exact str was answered at the top.
    if (PyUnicode_Check(object)) {
        out->kind = 2;
        return 1;
    }
    if (is_buffer_variant(object)) {
        out->kind = 3;
        return 1;
    }
    // Lists and tuples must be exact. A subclass, such as a named tuple, goes on to the handle
    // conversion and is refused if that fails.
    if (PyList_CheckExact(object)) {
        out->kind = 14;
        return 1;
    }
    if (PyTuple_CheckExact(object)) {
        out->kind = 15;
        return 1;
    }
    if (fn_conv_py_obj_to_clr_gen_not_null_handle(object, out)) return 1;
    // The record does not keep pointing at an object it could not classify, and the TypeError set
    // next replaces any error the failed conversion left.
    out->value = nullptr;
    PyErr_SetString(PyExc_TypeError, "unknown variant type");
    return 0;
}

namespace {

// A new instance from the type's creation slot, with no arguments. An
// empty tuple stands for them: a creation slot inherited from object reads
// its argument tuple.
PyObject* create_instance(PyTypeObject* type) {
    // A type without a creation slot cannot be instantiated, and calling the null slot would
    // crash.
    if (type->tp_new == nullptr) {
        PyErr_Format(PyExc_TypeError, "cannot create '%.100s' instances", type->tp_name);
        return nullptr;
    }
    PyObject* no_arguments = PyTuple_New(0);
    if (no_arguments == nullptr) return nullptr;
    PyObject* object = type->tp_new(type, no_arguments, nullptr);
    Py_DECREF(no_arguments);
    return object;
}

}  // namespace

// Takes over the handle on every path: stored in the new instance on success, freed on failure.
// The type's instances must have the PySealTpObject layout, because the cast that stores the
// handle is unchecked.
PyObject* fn_conv_clr_sealtp_to_py_sealtp(void* handle, PyTypeObject* type) {
    if (handle == nullptr) Py_RETURN_NONE;
    PyObject* object = create_instance(type);
    if (object == nullptr) {
        PyShWrp_FreeGcHandlePtr(handle);
        return nullptr;
    }
    reinterpret_cast<PySealTpObject*>(object)->handle = handle;
    return object;
}

PyObject* fn_conv_clr_derivltp_to_py_derivltp(void* handle, PyTypeObject* type) {
    if (handle == nullptr) Py_RETURN_NONE;
    // Until the safe handle exists, the raw handle has to be freed by hand. From then on the safe
    // handle owns it, and freeing it directly as well would release it twice.
    PyObject* safe = PyShSafeTargetHandle_New(handle);
    if (safe == nullptr) {
        PyShWrp_FreeGcHandlePtr(handle);
        return nullptr;
    }
    PyObject* object = create_instance(type);
    if (object == nullptr || PyObject_SetAttr(object, PyWrpIdMarkattr_Handle, safe) < 0) {
        Py_XDECREF(object);
        Py_DECREF(safe);  // releases the handle it owns
        return nullptr;
    }
    // The instance's attribute holds its own reference by now, so the managed handle lives as long
    // as that attribute does.
    Py_DECREF(safe);
    return object;
}

// True means the conversion is finished and *out is the answer, where null stands for a failure
// with an exception set. False means the record holds a handle that the caller still has to wrap,
// and *out is left unset.
bool fn_record_object_result(const VariantArg& value, PyObject** out) {
    switch (value.kind) {
        case kVariantHandle:
        case kVariantValueHandle:
            return false;
        case kVariantPyObject:
            *out = Py_XNewRef(static_cast<PyObject*>(value.value));
            break;
        // The record already owns this reference, so it moves to the caller, whereas a
        // kVariantPyObject is only borrowed and gets a new one.
        case kVariantOwnedPyObject:
            *out = static_cast<PyObject*>(value.value);
            break;
        default:
            // Nothing says what such a value is or how to release it: it is left alone.
            PyErr_Format(PyExc_SystemError, "a managed result came in a record of unknown kind %d", value.kind);
            *out = nullptr;
            return true;
    }
    // A known Python-object record with a null pointer stands for None. The unknown-kind case
    // returned earlier, so its null still signals the error.
    if (*out == nullptr) *out = Py_NewRef(Py_None);
    return true;
}

PyObject* fn_conv_clr_twinorgntp_to_py_twinorgntp(const VariantArg& value, PyTypeObject* type) {
    if (PyObject* object; fn_record_object_result(value, &object)) return object;
    return fn_conv_clr_derivltp_to_py_derivltp(value.value, type);
}

PyObject* fn_conv_clr_twinorgntp_to_py_twinorgntp_of_externtp(const VariantArg& value, PyTypeObject* type) {
    if (PyObject* object; fn_record_object_result(value, &object)) return object;
    if (value.value == nullptr) Py_RETURN_NONE;
    // The two wrapper layouts are told apart by the type: heap types keep the handle in an
    // attribute, static types in the instance record.
    if (type->tp_flags & Py_TPFLAGS_HEAPTYPE) return fn_conv_clr_derivltp_to_py_derivltp(value.value, type);
    return fn_conv_clr_sealtp_to_py_sealtp(value.value, type);
}

PyObject* fn_conv_clr_icnpt_to_py_icnpt(const VariantArg& value, PyTypeObject* type) {
    if (PyObject* object; fn_record_object_result(value, &object)) return object;
    return fn_conv_clr_sealtp_to_py_sealtp(value.value, type);
}

PyObject* fn_py_return_none() { Py_RETURN_NONE; }

int wrapClrObject_conv_py_to_clr_capsifc(PyObject*, VariantArg*) {
    PyErr_SetString(PyExc_NotImplementedError,
                    "The type object convert function is deprecated. The Python extension you use is not "
                    "compatible with the satellite module.");
    return 0;
}

PyObject* wrapClrObject_conv_clr_to_py_capsifc(const void*) {
    PyErr_SetString(PyExc_NotImplementedError,
                    "The type factory function is deprecated. The Python extension you use is not compatible "
                    "with the satellite module.");
    return nullptr;
}

// ------------------------------------------------------------ type functions

namespace {

// Each path has room for a module name, a type name and the closing null that ends the walk over
// the names.
PyObject* color_path[3];
PyObject* rectanglef_path[3];
PyObject* size_path[3];
PyObject* rectangle_path[3];
PyObject* sizef_path[3];
PyObject* pointf_path[3];
PyObject* point_path[3];

// The safe handle a type's binding method answers; see fn_gettpextrabind_of.
void* type_binding_handle(PyObject* type, PyObject* method, int32_t flag, PyObject** out) {
    // Consumes the caller's reference to type, whether or not the call succeeds.
    PyObject* result = PyObject_CallMethodObjArgs(type, method, nullptr);
    Py_DECREF(type);
    if (result == nullptr) {
        // With flag set, a failed call becomes a plain null and the exception is dropped.
        if (flag) PyErr_Clear();
        return nullptr;
    }
    if (!fn_is_safe_handle(result)) {
        if (!flag)
            PyErr_Format(PyExc_TypeError, "The %U method is expected to return a target object safe handle, not '%.200s'",
                         method, Py_TYPE(result)->tp_name);
        Py_DECREF(result);
        return nullptr;
    }
    void* handle = reinterpret_cast<PyShSafeTargetHandleObject*>(result)->handle;
    if (handle == nullptr && flag) {
        PyErr_Format(PyExc_ValueError, "The method '%U' returned a handle that is not set to an object instance (NULL)",
                     method);
        Py_DECREF(result);
        return nullptr;
    }
    *out = result;  // owned by the caller, which keeps the handle alive through it
    return handle;
}

// Whether full is names[0] "." names[1], then "+" and each nested name:
// the name the module gives a bound type (a nested class keeps its outer
// classes in it).
bool is_full_name(const char* full, PyObject* const* names) {
    size_t rest = std::strlen(full);
    // rest counts the characters still unmatched. For the names m, Outer, Inner and the text
    // "m.Outer+Inner", it goes from 13 to 12 after m, 11 after the dot, 6 after Outer, 5 after the
    // plus sign and 0 after Inner.
    for (PyObject* const* name = names; *name != nullptr; ++name) {
        if (name != names) {
            if (rest == 0 || *full != (name == names + 1 ? '.' : '+')) return false;
            ++full;
            --rest;
        }
        Py_ssize_t length = 0;
        const char* part = PyUnicode_AsUTF8AndSize(*name, &length);
        // A name that cannot be encoded counts as a mismatch; its error is cleared so that the
        // caller can raise its own TypeError.
        if (part == nullptr) {
            PyErr_Clear();
            return false;
        }
        // The length is compared first, which keeps memcmp within the text.
        if (static_cast<size_t>(length) > rest || std::memcmp(full, part, static_cast<size_t>(length)) != 0)
            return false;
        full += length;
        rest -= static_cast<size_t>(length);
    }
    // Leftover characters mean a longer name: "m.Sized" against m and Size leaves 1 and is
    // refused.
    return rest == 0;
}

// Whether a heap type is an interface a binding module made from its spec
// under that full name: Python code makes its classes (subclasses of an
// interface too) without a module.
bool is_bound_interface(PyTypeObject* type, PyObject* const* names) {
    // The cast holds only for heap types, so the caller tests that flag first.
    return reinterpret_cast<PyHeapTypeObject*>(type)->ht_module != nullptr && is_full_name(type->tp_name, names);
}

// An entry of a class's own dictionary, held.
PyObject* own_entry(PyTypeObject* type, PyObject* name) {
    // Reading tp_dict directly leaves out the base classes, so a subclass does not pass with an
    // entry it merely inherits.
    PyObject* entry = PyDict_GetItemWithError(type->tp_dict, name);
    if (entry == nullptr) PyErr_Clear();
    return Py_XNewRef(entry);
}

// Whether a heap type is an enumeration class a binding module built under
// that name: only the module's start-up puts a helper made for the class
// itself into the class's own dictionary (Python code can copy the helper
// into a class of its own, but it stays made for the bound class), and
// the class keeps its module's name and its simple name.
bool is_bound_enum(PyTypeObject* type, PyObject* const* names) {
    // Only top-level enumerations can match: with a nested path, simple stays null and the answer
    // is false. The comparison uses the simple name because a class built in Python carries no
    // module prefix in tp_name.
    const char* simple = names[2] == nullptr ? PyUnicode_AsUTF8(names[1]) : nullptr;
    if (simple == nullptr || std::strcmp(type->tp_name, simple) != 0 || !PyType_IsSubtype(type, &PyLong_Type)) {
        PyErr_Clear();
        return false;
    }
    PyObject* helper = own_entry(type, PyWrpIdCastMeth_AssertTp);
    PyObject* module = own_entry(type, PyWrpIdObject_Module);
    // The exact str test comes before the comparison, since PyUnicode_Compare raises an error for
    // anything that is not a str.
    bool bound = helper != nullptr && Py_IS_TYPE(helper, &PyClassMethodDescr_Type) && PyDescr_TYPE(helper) == type &&
                 module != nullptr && PyUnicode_CheckExact(module) && PyUnicode_Compare(module, names[0]) == 0;
    Py_XDECREF(helper);
    Py_XDECREF(module);
    return bound;
}

// The TypeError of a lookup that found something else than the bound type.
[[gnu::cold, gnu::noinline]] void refuse_bound_type(PyObject* const* names, PyObject* found) {
    PyObject* path = Py_NewRef(names[0]);
    for (PyObject* const* name = names + 1; path != nullptr && *name != nullptr; ++name)
        Py_SETREF(path, PyUnicode_FromFormat("%U.%U", path, *name));
    // Building the path failed and already left its own exception, which then stands as the error
    // of the lookup.
    if (path == nullptr) return;
    PyErr_Format(PyExc_TypeError, "%U must be the module's bound type, not %R", path, found);
    Py_DECREF(path);
}

}  // namespace

// names is a null-terminated path of module, type and any nested names, and kinds is a mask of the
// accepted kinds. Returns a new reference, or null with an exception set.
PyObject* fn_import_bound_type(PyObject* const* names, unsigned kinds) {
    PyObject* found = PyShImport_ImportTypeEx(names);
    if (found == nullptr) return nullptr;
    auto* type = reinterpret_cast<PyTypeObject*>(found);
    // Python code makes heap types only and cannot rename a static type: a
    // static type of that full name is the one the module made.
    bool bound = type->tp_flags & Py_TPFLAGS_HEAPTYPE
                     ? ((kinds & kBoundInterface) && is_bound_interface(type, names)) ||
                           ((kinds & kBoundEnum) && is_bound_enum(type, names))
                     : (kinds & kBoundStatic) && is_full_name(type->tp_name, names);
    if (bound) return found;
    refuse_bound_type(names, found);
    Py_DECREF(found);
    return nullptr;
}

// The order here must match the names array in fn_fill_foreign_type_names, because both are read
// with the same index: index 1 pairs rectanglef_path with PyWrpIdUcsO_RectangleF.
PyObject** PyWrpIdUcsbTpNamesGlobAreaFrm[kForeignTypeNameCount] = {
    color_path, rectanglef_path, size_path, rectangle_path, sizef_path, pointf_path, point_path,
};
PyObject*** PyWrpIdUcsbTpNamesGlobAreaSign = nullptr;

void fn_fill_foreign_type_names() {
    PyObject* const names[kForeignTypeNameCount] = {PyWrpIdUcsO_Color, PyWrpIdUcsO_RectangleF, PyWrpIdUcsO_Size,
                                                   PyWrpIdUcsO_Rectangle, PyWrpIdUcsO_SizeF,  PyWrpIdUcsO_PointF,
                                                   PyWrpIdUcsO_Point};
    for (int i = 0; i < kForeignTypeNameCount; ++i) {
        PyObject** path = PyWrpIdUcsbTpNamesGlobAreaFrm[i];
        // A path that is already filled is kept, so a second call changes nothing.
        if (path[0] != nullptr) continue;
        // The name objects are stored without new references, so they have to outlive the table.
        path[0] = PyWrpIdUcsO_ModVistrel;
        path[1] = names[i];
        path[2] = nullptr;
    }
    PyWrpIdUcsbTpNamesGlobAreaSign = PyWrpIdUcsbTpNamesGlobAreaFrm;
}

void* fn_gettpextrabind_of(int32_t index, int32_t flag, PyObject** out) {
    // With flag set, an index out of range or a failed import gives null with no exception;
    // otherwise the exception stays set.
    if (index < 0 || index >= tz_foreign_type_count) {
        if (!flag) PyErr_Format(PyExc_IndexError, "foreign type index %d is out of range", index);
        return nullptr;
    }
    PyObject* type = fn_import_bound_type(PyWrpIdUcsbTpNamesGlobAreaFrm[index], kBoundStatic);
    if (type == nullptr) {
        if (flag) PyErr_Clear();
        return nullptr;
    }
    // The type reference is handed over and released by the callee.
    return type_binding_handle(type, PyWrpIdCastMeth_GetTpExtraBind, flag, out);
}

void* fn_gettpextratie(PyObject** names, int32_t flag, PyObject** out) {
    PyObject* type = fn_import_bound_type(names, kBoundStatic);
    if (type == nullptr) {
        if (flag) PyErr_Clear();
        return nullptr;
    }
    return type_binding_handle(type, PyWrpIdCastMeth_GetTpExtraTie, flag, out);
}

PyObject* fn_from_obj_and_pytype(PyObject** names, const VariantArg* value) {
    // A Python object is the answer as it stands.
    if (PyObject* object; fn_record_object_result(*value, &object)) return object;
    // A class or value type gets the handle in its wrapper record, an
    // interface in the handle attribute of a new instance.
    PyObject* type = fn_import_bound_type(names, kBoundStatic | kBoundInterface);
    if (type == nullptr) {
        // The record's handle belongs to this function and no wrapper will take it, so it is freed
        // here. Once the conversion below is called, that call owns the handle, even if it fails.
        PyShWrp_FreeGcHandlePtr(value->value);
        return nullptr;
    }
    PyObject* result =
        fn_conv_clr_twinorgntp_to_py_twinorgntp_of_externtp(*value, reinterpret_cast<PyTypeObject*>(type));
    Py_DECREF(type);
    return result;
}

PyObject* fn_from_enum_and_pytype(PyObject** names, PyObject* value) {
    // The value's reference is consumed on every path.
    if (value == nullptr) {
        PyErr_SetString(PyExc_SystemError, "no enumeration value given");
        return nullptr;
    }
    PyObject* type = fn_import_bound_type(names, kBoundEnum);
    if (type == nullptr) {
        Py_DECREF(value);
        return nullptr;
    }
    // Calling the class with the value gives the enumeration object. If the call fails, its null
    // and exception are passed on after both references are dropped.
    PyObject* result = PyObject_CallOneArg(type, value);
    Py_DECREF(type);
    Py_DECREF(value);
    return result;
}
