// Value types: bound types whose instances (kind 1) own the handle of one
// boxed managed value. What differs from a bound class is told here once:
// creation, the value argument kind, the type object, the helper methods,
// static fields read through a twin method (EMPTY and empty()), mixed
// methods, and the by-value converters of the module's helper host.
#pragma once

#include <Python.h>

#include "bound.h"

namespace tzb {

// Creation: the type's check, then an object of kind 1 without a handle.
template <const ClassSpec& P>
PyObject* value_tp_new(PyTypeObject* type, PyObject*, PyObject*) {
    if (protocol_invalidate<P>()) return nullptr;
    PyObject* self = type->tp_alloc(type, 0);
    if (self == nullptr) return nullptr;
    reinterpret_cast<PySealTpObject*>(self)->handle = nullptr;
    reinterpret_cast<PySealTpObject*>(self)->kind = 1;
    return self;
}

// A value argument: an object of exactly the type lends its handle as kind
// 1; another bound object passes when the type's host accepts it. None, an
// object not constructed yet and everything else are refused.
int fn_value_argument(const ClassSpec& spec, PyObject* value, VariantArg* out);

template <const ClassSpec& P>
int value_argument(PyObject* value, VariantArg* out) {
    return fn_value_argument(P, value, out);
}

template <const ClassSpec& P>
struct Value : tzk::VariantArgument<value_argument<P>> {
    static bool in_place(PyObject* value) { return Py_IS_TYPE(value, P.type); }
    using Result = void*;
    static PyObject* wrap(Result handle) { return fn_conv_clr_sealtp_to_py_sealtp(handle, P.type); }
};

// A class result for the capsules: (handle) -> new object, None for null.
template <const ClassSpec& P>
PyObject* class_result(void* handle) {
    return fn_conv_clr_sealtp_to_py_sealtp(handle, P.type);
}

// The static type object of a value type: not subclassable, the value slots.
PyTypeObject fn_value_type(const char* name, newfunc creation, initproc construction, PyMethodDef* methods,
                           PyGetSetDef* properties);

// _cast_from of the value types with a managed cast: the target is None or
// a reflection Type; the result holds a reflection Object.
PyObject* fn_value_cast_from(const ClassSpec& spec, PyObject* self, PyObject* target);

template <const ClassSpec& P>
PyObject* value_cast_from(PyObject* self, PyObject* target) {
    return fn_value_cast_from(P, self, target);
}

// _velqoru_gettpextrabind / _velqoru_gettpextratie: a safe handle owning
// what the entry returns.
PyObject* fn_value_extra(const ClassSpec& spec, int slot);

template <const ClassSpec& P>
PyObject* value_extra_bind(PyObject*, PyObject*) {
    return fn_value_extra(P, P.extra_bind);
}

template <const ClassSpec& P>
PyObject* value_extra_tie(PyObject*, PyObject*) {
    return fn_value_extra(P, P.extra_tie);
}

// A static field read as a static method with no arguments (empty()).
template <const ClassSpec& P, int Slot, class R>
PyObject* static_field_method(PyObject*, PyObject*) {
    return static_getter<P, Slot, R>(nullptr, nullptr);
}

// A mixed method: one name, the static form on the class, the instance
// form on instances.
struct MixedMethod {
    PyMethodDef class_form;
    PyMethodDef instance_form;
};

// Installs the mixed methods (ending with a null name) after the static
// fields; -1 (ImportError -1020 naming the type and the method) on failure.
int fn_install_mixed_methods(PyTypeObject* type, MixedMethod* methods);

// The helper methods of a managed interface bound as a sealed class: the
// protocol forms of the casts (records of handle and kind), a
// reinterpretation that always fails, and the extra-binding handle.
#define TZ_INTERFACE_CLASS_HELPER_METHODS(spec) \
    TZ_RECORD_CAST_HELPER_METHODS(spec),        \
        {"_velqoru_gettpextrabind", tzb::value_extra_bind<spec>, METH_NOARGS | METH_STATIC, nullptr}

// The helper methods of a value type, after its own methods and empty().
#define TZ_VALUE_TYPE_HELPER_METHODS(spec, cast_from)                                                      \
    {"_type_of", protocol_type_of<spec>, METH_NOARGS | METH_STATIC, nullptr},                             \
        {"_cast_to", protocol_cast_to<spec>, METH_O | METH_STATIC, nullptr},                              \
        {"_cast_from", cast_from, METH_O, nullptr},                                                       \
        {"_reinterpret_obj", class_reinterpret_obj<spec>, METH_O | METH_STATIC, nullptr},                 \
        {"_cast_as", protocol_cast_as<spec>, METH_O | METH_STATIC, nullptr},                              \
        {"_is_assignable", protocol_is_assignable<spec>, METH_O | METH_STATIC, nullptr},                  \
        {"get_type", wrapClrStruct_get_type, METH_NOARGS, nullptr},                                       \
        {"_velqoru_asserttp", wrapPySealTp_velqoru_asserttp, METH_NOARGS | METH_CLASS, nullptr},          \
        {"_velqoru_gettpextrabind", tzb::value_extra_bind<spec>, METH_NOARGS | METH_STATIC, nullptr},     \
        {"_velqoru_gettpextratie", tzb::value_extra_tie<spec>, METH_NOARGS | METH_STATIC, nullptr}

// ---------------------------------------------------- by-value converters

// The module's helper host turns values into plain records and back: per
// value type a To entry (VariantArg*, record*) -> int32 and a From entry
// (const record*) -> handle. H is the host, its state the helper's validity.
struct ByValueSpec {
    const HostBase& (*host)();
    const PyHostState& (*state)();
    PyTypeObject* type;  // the value type results are wrapped in
    int to, from;        // the entries' slots
    const char* message; // "can't build <Type> value from '%s'"
};

// The module exports each type's pair under its own name
// (fxcaps_fn_conv_py_<type>_to_clr_<type>, fxcaps_fn_conv_clr_<type>_to_py_<type>),
// which its capsules hold too.
int fn_by_value_to(const ByValueSpec& spec, PyObject* value, void* record);
PyObject* fn_by_value_from(const ByValueSpec& spec, const void* record);

}  // namespace tzb
