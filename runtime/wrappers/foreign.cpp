#include "foreign.h"

#include "../convert/identifiers.h"
#include "../convert/imports.h"
#include "../convert/scalar.h"
#include "../host/bridge.h"
#include "host.h"
#include "identifiers.h"
#include "objects.h"

namespace {

// A foreign type's assignability host: one entry on its managed helper.
constexpr const char* kAssignableEntry[] = {"btp_IsAssignable"};

template <const char* ManagedClass>
struct AssignabilityHost {
    static constexpr auto host = host_of<ManagedClass, 1, kAssignableEntry>;
    static constexpr auto state = host_state<host>;
};

PyObject* selvane_type(PyObject* name) { return PyShImport_ImportType(PyWrpIdUcsO_ModSelvane, name); }

// Wraps a consumed handle in a new instance of module.name.
PyObject* wrap_foreign(void* handle, PyObject* module, PyObject* name) {
    PyObject* type = PyShImport_ImportType(module, name);
    if (type == nullptr) {
        PyShWrp_FreeGcHandlePtr(handle);
        return nullptr;
    }
    PyObject* result = fn_conv_clr_sealtp_to_py_sealtp(handle, reinterpret_cast<PyTypeObject*>(type));
    Py_DECREF(type);
    return result;
}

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
            PyErr_Clear();
            return false;
        }
        bool selected = answer != Py_False;
        Py_DECREF(answer);
        return selected;
    }
    return PyObject_HasAttr(cls, PyWrpIdMarkattr_TazvelClrCastableObj);
}

}  // namespace

// ------------------------------------------------------------ System.Type

int wrpPy_iconvqref_py_to_clr_1DFEF1EF_Type(PyObject* type_type, PyObject* value, PyEphObjArg* out) {
    out->handle = nullptr;
    if (value == Py_None) return 1;
    int is_type = PyObject_IsInstance(value, type_type);
    if (is_type < 0) return 0;
    if (!is_type && PyType_Check(value) && selects_class(value)) {
        PyObject* managed = PyObject_CallMethodNoArgs(value, PyWrpIdCastMeth_TypeOf);
        if (managed == nullptr) {
            PyErr_Clear();
        } else {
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
        if (PyErr_Occurred()) return 0;
        if (assignable) {
            out->handle = handle;
            return 1;
        }
    }
    PyErr_Format(PyExc_TypeError, "can't build Type value from '%s'", Py_TYPE(value)->tp_name);
    return 0;
}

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

namespace {

template <const char* ManagedClass, PyObject** Name, const char* Message>
int value_type_argument(PyObject* type, PyObject* value, VariantArg* out) {
    if (reinterpret_cast<PyObject*>(Py_TYPE(value)) == type) {
        void* handle = fn_handle_of(value);
        if (handle != nullptr) {  // a value not made yet carries nothing to pass
            out->kind = kVariantValueHandle;
            out->value = handle;
            return 1;
        }
    } else if (fn_conv_py_obj_to_clr_gen_not_null_handle(value, out)) {
        using Assignability = AssignabilityHost<ManagedClass>;
        if (fn_raise_if_invalid(Assignability::state())) return 0;
        int32_t assignable = Assignability::host().template entry<int32_t (*)(VariantArg*)>(0)(out);
        if (PyErr_Occurred()) return 0;
        if (assignable) return 1;
    }
    PyErr_Format(PyExc_TypeError, Message, Py_TYPE(value)->tp_name);
    return 0;
}

template <const char* ManagedClass, PyObject** Name, const char* Message>
int value_type_argument_imported(PyObject* value, VariantArg* out) {
    PyObject* type = PyShImport_ImportType(PyWrpIdUcsO_ModVistrel, *Name);
    if (type == nullptr) return 0;
    int result = value_type_argument<ManagedClass, Name, Message>(type, value, out);
    Py_DECREF(type);
    return result;
}

}  // namespace

#define TZ_DEFINE_FOREIGN_VALUE_ARGUMENT(id, name, short_name)                                          \
    namespace {                                                                                         \
    constexpr char k##name##Class[] = "Tazvel.Braxil.Generic.WrpQr_" short_name "_" #id;                 \
    constexpr char k##name##Message[] = "can't build " #name " value from '%s'";                       \
    }                                                                                                   \
    int wrpPy_iconvqref_py_to_clr_##id##_##name(PyObject* type, PyObject* value, VariantArg* out) {      \
        return value_type_argument<k##name##Class, &PyWrpIdUcsO_##name, k##name##Message>(type, value, out); \
    }                                                                                                   \
    int wrpPy_convqref_py_to_clr_##id##_##name(PyObject* value, VariantArg* out) {                       \
        return value_type_argument_imported<k##name##Class, &PyWrpIdUcsO_##name, k##name##Message>(value, out); \
    }

#define TZ_DEFINE_FOREIGN_VALUE_RESULT(id, name)                        \
    PyObject* wrpPy_convqref_clr_to_py_##id##_##name(void* handle) {    \
        return wrap_foreign(handle, PyWrpIdUcsO_ModVistrel, PyWrpIdUcsO_##name); \
    }

TZ_DEFINE_FOREIGN_VALUE_ARGUMENT(18668428, Color, "Color")
TZ_DEFINE_FOREIGN_VALUE_ARGUMENT(7A8BAB0F, RectangleF, "Rectangl")
TZ_DEFINE_FOREIGN_VALUE_ARGUMENT(20104D6C, Size, "Size")
TZ_DEFINE_FOREIGN_VALUE_ARGUMENT(27BDE7CF, PointF, "PointF")
TZ_DEFINE_FOREIGN_VALUE_ARGUMENT(49E9716C, Point, "Point")
TZ_DEFINE_FOREIGN_VALUE_RESULT(18668428, Color)
TZ_DEFINE_FOREIGN_VALUE_RESULT(7A8BAB0F, RectangleF)
TZ_DEFINE_FOREIGN_VALUE_RESULT(20104D6C, Size)
TZ_DEFINE_FOREIGN_VALUE_RESULT(2C7C4A35, Rectangle)
TZ_DEFINE_FOREIGN_VALUE_RESULT(D655386A, SizeF)
TZ_DEFINE_FOREIGN_VALUE_RESULT(27BDE7CF, PointF)
TZ_DEFINE_FOREIGN_VALUE_RESULT(49E9716C, Point)

bool fn_reinterpret_source(PyObject* source, void** handle) {
    if (wrpPye_tran_py_to_clr_FFFFFFF_Object(source, handle)) return true;
    PyErr_Clear();
    PyErr_Format(PyExc_TypeError, "_reinterpret_obj() expects a .Net Object argument, got a %.100s object",
                 Py_TYPE(source)->tp_name);
    return false;
}
