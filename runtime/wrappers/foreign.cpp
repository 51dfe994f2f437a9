/*
 * Moves values across the Python and managed boundary for types whose Python classes live in other
 * modules. The class is looked up by name for each conversion; an argument is then compared with
 * it, and a result handle is wrapped in a new instance of it. Where more than the exact class is
 * accepted, a bound object is turned into a handle and the managed helper is asked through
 * btp_IsAssignable whether it fits. Argument converters return 1, or 0 with a Python error set.
 */
#include "foreign.h"

#include "../convert/bridge.h"
#include "../convert/identifiers.h"
#include "../convert/scalar.h"
#include "host.h"
#include "identifiers.h"
#include "objects.h"

namespace {

// A foreign type's assignability host: one entry on its managed helper.
constexpr const char* kAssignableEntry[] = {"btp_IsAssignable"};

// Both members are function pointers, not results, so naming a host here calls nothing; users
// write host() and state(). The entry table has one name, so its slot is always 0.
template <const char* ManagedClass>
struct AssignabilityHost {
    static constexpr auto host = host_of<ManagedClass, 1, kAssignableEntry>;
    static constexpr auto state = host_state<host>;
};

// The bound type module.name, looked up at each conversion: the
// conversion reads or writes the wrapper layout of its instances, so
// whatever Python code has put under the name instead is refused.
PyObject* bound_type(PyObject* module, PyObject* name) {
    PyObject* const names[] = {module, name, nullptr};
    return fn_import_bound_type(names, kBoundStatic);
}

PyObject* selvane_type(PyObject* name) { return bound_type(PyWrpIdUcsO_ModSelvane, name); }

// Wraps a consumed handle in a new instance of module.name.
PyObject* wrap_foreign(void* handle, PyObject* module, PyObject* name) {
    PyObject* type = bound_type(module, name);
    if (type == nullptr) {
        // The handle belongs to this function from the start, so a failed lookup must release it
        // or the managed object would stay pinned by a handle nobody holds.
        PyShWrp_FreeGcHandlePtr(handle);
        return nullptr;
    }
    PyObject* result = fn_conv_clr_sealtp_to_py_sealtp(handle, reinterpret_cast<PyTypeObject*>(type));
    Py_DECREF(type);
    return result;
}

// Compares the class by identity, so an instance of a subclass is refused. None gives a null
// handle, but only after the lookup, so a failed lookup fails None too. The handle is lent by the
// value, which must outlive its use.
int exact_selvane_handle(PyObject* value, void** out, PyObject* name, const char* what) {
    PyObject* type = selvane_type(name);
    if (type == nullptr) return 0;
    int result = 1;
    if (value == Py_None)
        *out = nullptr;
    else if (reinterpret_cast<PyObject*>(Py_TYPE(value)) == type)
        *out = fn_handle_of(value);
    else {
        PyErr_Format(PyExc_TypeError, "can't build %s value from '%s'", what, Py_TYPE(value)->tp_name);
        result = 0;
    }
    Py_DECREF(type);
    return result;
}

constexpr char kTypeHostClass[] = "Tazvel.Braxil.Generic.WrpQr_Type_1DFEF1EF";
using TypeHost = AssignabilityHost<kTypeHostClass>;

// Whether a class stands for its managed type (see the Type converter).
bool selects_class(PyObject* cls) {
    if (PyObject_HasAttr(cls, PyWrpIdCastMeth_AssertTp)) {
        PyObject* answer = PyObject_CallMethodNoArgs(cls, PyWrpIdCastMeth_AssertTp);
        if (answer == nullptr) {
            // A check that raises counts as a no, and the error is cleared so that the caller can
            // go on to its other attempts.
            PyErr_Clear();
            return false;
        }
        // Compared by identity with False rather than tested for truth: Ellipsis, None or 0 would
        // all select the class.
        bool selected = answer != Py_False;
        Py_DECREF(answer);
        return selected;
    }
    return PyObject_HasAttr(cls, PyWrpIdMarkattr_TazvelClrCastableObj);
}

}  // namespace

// ------------------------------------------------------------ System.Type

int wrpPy_iconvqref_py_to_clr_1DFEF1EF_Type(PyObject* type_type, PyObject* value, PyEphObjArg* out) {
    // Cleared first, so None succeeds with a null handle and a refusal leaves no stale one behind.
    out->handle = nullptr;
    if (value == Py_None) return 1;
    int is_type = PyObject_IsInstance(value, type_type);
    if (is_type < 0) return 0;
    if (!is_type && PyType_Check(value) && selects_class(value)) {
        PyObject* managed = PyObject_CallMethodNoArgs(value, PyWrpIdCastMeth_TypeOf);
        if (managed == nullptr) {
            // The value is still the class itself here, so it goes on to the assignability check
            // and, failing that, to the TypeError.
            PyErr_Clear();
        } else {
            // A temp left by an earlier conversion is dropped before it is overwritten, so the
            // caller must start the record with temp null or owned. The new temp has to live as
            // long as the handle, which is borrowed from it.
            Py_XDECREF(out->temp);
            out->temp = managed;  // kept alive for the call
            value = managed;
            is_type = PyObject_IsInstance(value, type_type);
            if (is_type < 0) return 0;
        }
    }
    if (is_type) {
        out->handle = fn_handle_of(value);
        return 1;
    }
    void* handle = nullptr;
    if (fn_conv_py_obj_to_clr_refobj_not_null_handle(value, &handle)) {
        if (fn_raise_if_invalid(TypeHost::state())) return 0;
        int32_t assignable = TypeHost::host().entry<int32_t (*)(void*)>(0)(handle);
        // A managed failure arrives as a pending Python error, so it is tested before the returned
        // number is believed.
        if (PyErr_Occurred()) return 0;
        if (assignable) {
            out->handle = handle;
            return 1;
        }
    }
    PyErr_Format(PyExc_TypeError, "can't build Type value from '%s'", Py_TYPE(value)->tp_name);
    return 0;
}

// The lookup is split from the conversion so that a caller already holding the Type class can pass
// it in directly.
int wrpPye_conv_py_to_clr_FFFFFFF_Type(PyObject* value, PyEphObjArg* out) {
    PyObject* type = selvane_type(PyWrpIdUcsO_Type);
    if (type == nullptr) return 0;
    int result = wrpPy_iconvqref_py_to_clr_1DFEF1EF_Type(type, value, out);
    Py_DECREF(type);
    return result;
}

int wrpPye_tran_py_to_clr_FFFFFFF_Type(PyObject* value, void** out) {
    return exact_selvane_handle(value, out, PyWrpIdUcsO_Type, "Type");
}

int wrpPye_tran_py_to_clr_FFFFFFF_Object(PyObject* value, void** out) {
    return exact_selvane_handle(value, out, PyWrpIdUcsO_Object, "Object");
}

PyObject* wrpPye_tran_clr_to_py_FFFFFFF_Type(void* handle) {
    return wrap_foreign(handle, PyWrpIdUcsO_ModSelvane, PyWrpIdUcsO_Type);
}

PyObject* wrpPye_conv_clr_to_py_FFFFFFF_Type(void* handle) { return wrpPye_tran_clr_to_py_FFFFFFF_Type(handle); }

PyObject* wrpPye_tran_clr_to_py_FFFFFFF_Object(void* handle) {
    return wrap_foreign(handle, PyWrpIdUcsO_ModSelvane, PyWrpIdUcsO_Object);
}

PyObject* wrpPye_tran_clr_to_py_FFFFFFF_Enum(void* handle) {
    return wrap_foreign(handle, PyWrpIdUcsO_ModSelvane, PyWrpIdUcsO_Enum);
}

PyObject* fn_write_py_sysobj(void* handle) { return wrpPye_tran_clr_to_py_FFFFFFF_Object(handle); }

// ---------------------------------------------------- graphics value types

int fn_foreign_value_argument(PyObject* module, PyObject* name, const HostBase& (*helper)(),
                              const PyHostState& (*state)(), PyObject* value, VariantArg* out) {
    PyObject* type = bound_type(module, name);
    if (type == nullptr) return 0;
    // The comparison is made before the reference to the class is released; afterwards just the
    // outcome is needed.
    bool exact = reinterpret_cast<PyObject*>(Py_TYPE(value)) == type;
    Py_DECREF(type);
    if (exact) {
        void* handle = fn_handle_of(value);
        if (handle != nullptr) {  // a value not made yet carries nothing to pass
            out->kind = kVariantValueHandle;
            out->value = handle;
            return 1;
        }
    } else if (fn_conv_py_obj_to_clr_gen_not_null_handle(value, out)) {
        // The conversion has already filled the record, so acceptance writes nothing more. After a
        // refusal the record may still be filled, and the caller must ignore it when the result is
        // 0.
        if (fn_raise_if_invalid(state())) return 0;
        int32_t assignable = helper().entry<int32_t (*)(VariantArg*)>(0)(out);
        if (PyErr_Occurred()) return 0;
        if (assignable) return 1;
    }
    PyErr_Format(PyExc_TypeError, "can't build %U value from '%s'", name, Py_TYPE(value)->tp_name);
    return 0;
}

PyObject* fn_foreign_value_result(PyObject* module, PyObject* name, void* handle) {
    return wrap_foreign(handle, module, name);
}

bool fn_reinterpret_source(PyObject* source, void** handle) {
    if (wrpPye_tran_py_to_clr_FFFFFFF_Object(source, handle)) return true;
    // Whatever went wrong, a failed lookup of the Object class included, is replaced by the one
    // TypeError below.
    PyErr_Clear();
    PyErr_Format(PyExc_TypeError, "_reinterpret_obj() expects a .Net Object argument, got a %.100s object",
                 Py_TYPE(source)->tp_name);
    return false;
}
