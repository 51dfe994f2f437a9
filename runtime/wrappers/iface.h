// Interfaces that Python classes implement: heap types created from a
// type spec at registration, subclassable, with the derived-instance
// layout. An instance of a Python subclass crosses as itself; an instance of
// exactly the interface type stands for a managed implementation and keeps
// its handle in a safe-handle object under _velqoru_handle. Each interface
// is described once by an InterfaceSpec; the slots, method stubs, helper
// methods and converters are templates over it.
#pragma once

#include <Python.h>

#include "bound.h"

struct InterfaceSpec {
    PyTypeObject** type;  // the created type (borrowed; the submodule owns it)
    const char* name;     // simple name, for the converter's message
    const HostBase& (*host)();
    const PyHostState& (*state)();
    // Slots of the type operations in the host.
    int type_of, cast_to, cast_as, is_assignable, get_type, gettpextrabind;
};

namespace tzi {

bool invalid(const InterfaceSpec& spec);
PyObject* tp_new(const InterfaceSpec& spec, PyTypeObject* type);
int tp_init(const InterfaceSpec& spec, PyObject* self, PyObject* args, PyObject* kwargs);
PyObject* tp_repr(const InterfaceSpec& spec, PyObject* self);
Py_hash_t tp_hash(const InterfaceSpec& spec, PyObject* self);
PyObject* tp_richcompare(const InterfaceSpec& spec, PyObject* self, PyObject* other, int op);
int set_dict(const InterfaceSpec& spec, PyObject* self, PyObject* value, void* closure);

// The handle of a bound instance; without one the stub's NotImplementedError.
bool stub_handle(const InterfaceSpec& spec, PyObject* self, const char* method, void** handle);

PyObject* type_of(const InterfaceSpec& spec);
PyObject* cast(const InterfaceSpec& spec, PyObject* source, bool as);
PyObject* reinterpret_obj(const InterfaceSpec& spec, PyObject* source);
PyObject* is_assignable(const InterfaceSpec& spec, PyObject* source);
PyObject* get_type(const InterfaceSpec& spec, PyObject* self);
PyObject* velqoru_asserttp(const InterfaceSpec& spec, PyObject* cls);
PyObject* velqoru_gettpextrabind(const InterfaceSpec& spec);

int argument(const InterfaceSpec& spec, PyObject* value, VariantArg* out);
PyObject* result(const InterfaceSpec& spec, const VariantArg& value);

template <const InterfaceSpec& I>
PyObject* m_type_of(PyObject*, PyObject*) {
    return type_of(I);
}
template <const InterfaceSpec& I>
PyObject* m_cast_to(PyObject*, PyObject* source) {
    return cast(I, source, false);
}
template <const InterfaceSpec& I>
PyObject* m_reinterpret_obj(PyObject*, PyObject* source) {
    return reinterpret_obj(I, source);
}
template <const InterfaceSpec& I>
PyObject* m_cast_as(PyObject*, PyObject* source) {
    return cast(I, source, true);
}
template <const InterfaceSpec& I>
PyObject* m_is_assignable(PyObject*, PyObject* source) {
    return is_assignable(I, source);
}
template <const InterfaceSpec& I>
PyObject* m_get_type(PyObject* self, PyObject*) {
    return get_type(I, self);
}
template <const InterfaceSpec& I>
PyObject* m_velqoru_asserttp(PyObject* cls, PyObject*) {
    return velqoru_asserttp(I, cls);
}
template <const InterfaceSpec& I>
PyObject* m_velqoru_gettpextrabind(PyObject*, PyObject*) {
    return velqoru_gettpextrabind(I);
}

// One method of the interface: the bound instance's entry.
template <const InterfaceSpec& I, const char* Name, int Slot, class R, const char* const* Keywords, class... A>
PyObject* method(PyObject* self, PyObject* args, PyObject* kwargs) {
    void* handle = nullptr;
    if (!stub_handle(I, self, Name, &handle)) return nullptr;
    tzb::Arguments<A...> arguments;
    if (!arguments.parse(args, kwargs, Keywords)) return nullptr;
    void* entry = I.host().template entry<void*>(Slot);
    return tzb::finish<R>(
        [&] { return arguments.call([&](auto... natives) { return tzb::invoke<R>(entry, handle, natives...); }); });
}

template <const InterfaceSpec& I, const char* Name, int Slot, class R>
PyObject* method_noargs(PyObject* self, PyObject*) {
    void* handle = nullptr;
    if (!stub_handle(I, self, Name, &handle)) return nullptr;
    void* entry = I.host().template entry<void*>(Slot);
    return tzb::finish<R>([&] { return tzb::invoke<R>(entry, handle); });
}

#define TZ_INTERFACE_HELPER_METHODS(spec)                                                                    \
    {"_type_of", tzi::m_type_of<spec>, METH_NOARGS | METH_STATIC, nullptr},                                 \
        {"_cast_to", tzi::m_cast_to<spec>, METH_O | METH_STATIC, nullptr},                                  \
        {"_cast_from", protocol_cast_from, METH_O, nullptr},                                                \
        {"_reinterpret_obj", tzi::m_reinterpret_obj<spec>, METH_O | METH_STATIC, nullptr},                  \
        {"_cast_as", tzi::m_cast_as<spec>, METH_O | METH_STATIC, nullptr},                                  \
        {"_is_assignable", tzi::m_is_assignable<spec>, METH_O | METH_STATIC, nullptr},                      \
        {"get_type", tzi::m_get_type<spec>, METH_NOARGS, nullptr},                                          \
        {"_velqoru_asserttp", tzi::m_velqoru_asserttp<spec>, METH_NOARGS | METH_CLASS, nullptr},            \
        {"_velqoru_gettpextrabind", tzi::m_velqoru_gettpextrabind<spec>, METH_NOARGS | METH_STATIC, nullptr}

template <const InterfaceSpec& I>
struct Slots {
    static PyObject* new_(PyTypeObject* type, PyObject*, PyObject*) { return tp_new(I, type); }
    static int init(PyObject* self, PyObject* args, PyObject* kwargs) { return tp_init(I, self, args, kwargs); }
    static PyObject* repr(PyObject* self) { return tp_repr(I, self); }
    static Py_hash_t hash(PyObject* self) { return tp_hash(I, self); }
    static PyObject* richcompare(PyObject* self, PyObject* other, int op) {
        return tp_richcompare(I, self, other, op);
    }
    static int dict_set(PyObject* self, PyObject* value, void* closure) { return set_dict(I, self, value, closure); }
};

// The slot table of an interface's type spec, in the order of its
// slots: deallocation, repr, hash, traverse, clear, rich comparison,
// methods, properties, init, new, members.
template <const InterfaceSpec& I>
struct TypeSlots {
    static inline PyGetSetDef properties[] = {
        {"__dict__", PyObject_GenericGetDict, Slots<I>::dict_set, nullptr, nullptr},
        {nullptr, nullptr, nullptr, nullptr, nullptr},
    };
    static PyType_Slot* slots(PyMethodDef* methods) {
        static PyType_Slot table[] = {
            {Py_tp_dealloc, reinterpret_cast<void*>(wrapPyDerivlTp_tp_dealloc)},
            {Py_tp_repr, reinterpret_cast<void*>(Slots<I>::repr)},
            {Py_tp_hash, reinterpret_cast<void*>(Slots<I>::hash)},
            {Py_tp_traverse, reinterpret_cast<void*>(wrapPyDerivlTp_tp_traverse)},
            {Py_tp_clear, reinterpret_cast<void*>(wrapPyDerivlTp_tp_clear)},
            {Py_tp_richcompare, reinterpret_cast<void*>(Slots<I>::richcompare)},
            {Py_tp_methods, methods},
            {Py_tp_getset, properties},
            {Py_tp_init, reinterpret_cast<void*>(Slots<I>::init)},
            {Py_tp_new, reinterpret_cast<void*>(Slots<I>::new_)},
            {Py_tp_members, wrapPyDerivlTp_tp_members},
            {0, nullptr},
        };
        return table;
    }
};

// A value kind for interface parameters and results (results arrive in an
// out record the entry fills).
template <const InterfaceSpec& I>
int interface_argument(PyObject* value, VariantArg* out) {
    return argument(I, value, out);
}

template <const InterfaceSpec& I>
struct Interface : tzk::VariantArgument<interface_argument<I>> {
    using Result = VariantArg;
    static constexpr bool out_result = true;
    static PyObject* wrap(const Result& value) { return result(I, value); }
};

}  // namespace tzi
