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
#include "list_protocol.h"

struct InterfaceSpec {
    PyTypeObject** type;  // the created type (owns a reference, as does the submodule)
    const char* name;     // simple name, for the converter's message
    const HostBase& (*host)();
    const PyHostState& (*state)();
    // Slots of the type operations in the host.
    int type_of, cast_to, cast_as, is_assignable, get_type, gettpextrabind;
    PyType_Spec* spec;  // what registration creates the type from
};

namespace tzi {

bool invalid(const InterfaceSpec& spec);
PyObject* tp_new(const InterfaceSpec& spec, PyTypeObject* type);
int tp_init(const InterfaceSpec& spec, PyObject* self, PyObject* args, PyObject* kwargs);
PyObject* tp_repr(const InterfaceSpec& spec, PyObject* self);
Py_hash_t tp_hash(const InterfaceSpec& spec, PyObject* self);
PyObject* tp_richcompare(const InterfaceSpec& spec, PyObject* self, PyObject* other, int op);
int set_dict(const InterfaceSpec& spec, PyObject* self, PyObject* value, void* closure);

// The handle of a bound instance, held for the call; without one the stub's
// NotImplementedError.
bool stub_handle(const InterfaceSpec& spec, PyObject* self, const char* method, AttrHandle& handle);
// The NotImplementedError of a call on an unbound instance (unless an error
// is pending); null.
PyObject* unbound_call();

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
    AttrHandle handle;
    if (!stub_handle(I, self, Name, handle)) return nullptr;
    tzb::Arguments<A...> arguments;
    if (!arguments.parse(args, kwargs, Keywords)) return nullptr;
    void* entry = I.host().template entry<void*>(Slot);
    return tzb::finish_call<R>(arguments, [&] {
        return arguments.call([&](auto... natives) { return tzb::invoke<R>(entry, handle.handle, natives...); });
    });
}

template <const InterfaceSpec& I, const char* Name, int Slot, class R>
PyObject* method_noargs(PyObject* self, PyObject*) {
    AttrHandle handle;
    if (!stub_handle(I, self, Name, handle)) return nullptr;
    void* entry = I.host().template entry<void*>(Slot);
    return tzb::finish<R>([&] { return tzb::invoke<R>(entry, handle.handle); });
}

// One signature of an overloaded method; the stub has checked the handle,
// which is read again (and held) once the arguments, which may run Python
// code, are converted.
template <const InterfaceSpec& I, int Slot, class R, const char* const* Keywords, class... A>
struct Overload {
    static constexpr size_t arity = sizeof...(A);
    static constexpr const char* const* keywords = Keywords;
    static bool attempt(PyObject* self, PyObject* args, PyObject* kwargs, PyObject** result) {
        tzb::Arguments<A...> arguments;
        if (!arguments.parse(args, kwargs, Keywords)) return false;
        AttrHandle handle;
        if (!handle.read(self)) {
            *result = unbound_call();
            return true;
        }
        void* entry = I.host().template entry<void*>(Slot);
        *result = tzb::finish_call<R>(arguments, [&] {
            return arguments.call([&](auto... natives) { return tzb::invoke<R>(entry, handle.handle, natives...); });
        });
        return true;
    }
};

template <const InterfaceSpec& I, const char* Name, class... O>
PyObject* overloaded(PyObject* self, PyObject* args, PyObject* kwargs) {
    {
        AttrHandle handle;
        if (!stub_handle(I, self, Name, handle)) return nullptr;
    }
    return tzb::dispatch<O...>(self, args, kwargs);
}

// The flags of an interface's type: garbage-collected and subclassable;
// with the schema's immutable word, from Python 3.10 on also an immutable
// type, whose attributes Python code cannot set or delete.
#define TZ_INTERFACE_FLAGS (Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC | Py_TPFLAGS_BASETYPE)
#if PY_VERSION_HEX >= 0x030A0000
#define TZ_INTERFACE_FLAGS_IMMUTABLE (TZ_INTERFACE_FLAGS | Py_TPFLAGS_IMMUTABLETYPE)
#else
#define TZ_INTERFACE_FLAGS_IMMUTABLE TZ_INTERFACE_FLAGS
#endif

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
    static PyType_Slot* slots(PyMethodDef* methods, PyGetSetDef* getset = nullptr) {
        static PyType_Slot table[] = {
            {Py_tp_dealloc, reinterpret_cast<void*>(wrapPyDerivlTp_tp_dealloc)},
            {Py_tp_repr, reinterpret_cast<void*>(Slots<I>::repr)},
            {Py_tp_hash, reinterpret_cast<void*>(Slots<I>::hash)},
            {Py_tp_traverse, reinterpret_cast<void*>(wrapPyDerivlTp_tp_traverse)},
            {Py_tp_clear, reinterpret_cast<void*>(wrapPyDerivlTp_tp_clear)},
            {Py_tp_richcompare, reinterpret_cast<void*>(Slots<I>::richcompare)},
            {Py_tp_methods, methods},
            {Py_tp_getset, getset != nullptr ? getset : properties},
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

namespace tzi {

// ------------------------------------------------- interface properties

// A property of a bound instance: the host's get_/set_ entry with the
// instance's handle; on a Python implementation that does not define it,
// the stub's NotImplementedError.
bool property_handle(const InterfaceSpec& spec, PyObject* self, const char* property, AttrHandle& handle);

template <const InterfaceSpec& I, const char* Name, int Slot, class R>
PyObject* getter(PyObject* self, void*) {
    AttrHandle handle;
    if (!property_handle(I, self, Name, handle)) return nullptr;
    void* entry = I.host().template entry<void*>(Slot);
    return tzb::finish<R>([&] { return tzb::invoke<R>(entry, handle.handle); });
}

template <const InterfaceSpec& I, const char* Name, int Slot, class A>
int setter(PyObject* self, PyObject* value, void*) {
    if (value == nullptr) return tzb::fn_refuse_deletion(self, Name);
    AttrHandle handle;
    if (!property_handle(I, self, Name, handle)) return -1;
    tzb::SetterValue<A> converted;
    if (!converted.convert(value)) return -1;
    I.host().template entry<void (*)(void*, typename A::Native)>(Slot)(handle.handle, A::pass(converted.local));
    return PyErr_Occurred() ? -1 : 0;
}

// The property table of an interface with properties: its own, then the
// __dict__ entry every interface has.
template <const InterfaceSpec& I>
PyGetSetDef dict_property() {
    return {"__dict__", PyObject_GenericGetDict, Slots<I>::dict_set, nullptr, nullptr};
}

// ---------------------------------------------------------- reverse calls
//
// The managed side calls a member of a Python implementation through the
// module's reverse-call table: the arguments arrive in their managed form
// (K::Result of their kind: a handle owned by the call, a stream record, a
// ready str object, a number), the result goes into an out cell (K::Local
// of its kind, filled by the kind's argument converter), and the last
// argument is the caller's keep record: every Python object the call makes
// or receives goes into its next cell, where the caller releases it after
// it has used the out cells. A reverse call returns 1, or 0 with the Python
// error pending, and never loses a handle: what it did not convert yet is
// released before it returns 0.

template <class K>
using In = typename K::Result;
template <class K>
using Out = typename K::Local;

// A by-reference parameter: the Python method receives a one-element list
// holding None and leaves the value in it.
template <class K>
struct Ref {
    using Kind = K;
};

template <class... K>
struct Ins {};
template <class... K>
struct Refs {};

// The keep record of one call.
struct Keep {
    PyObject** cells;
    int next = 0;
    PyObject* put(PyObject* object) {
        cells[next++] = object;
        return object;
    }
};

// One argument into its Python object (consuming it); a ready object that
// arrives as null without an error stands for a null reference.
template <class K>
PyObject* take_argument(In<K> value) {
    PyObject* object = K::wrap(value);
    if (object == nullptr && !PyErr_Occurred()) object = Py_NewRef(Py_None);
    return object;
}

// Converts the arguments in order into objects[]; after a failure the
// arguments not reached yet are released.
template <class... K>
bool take_arguments(Keep& keep, PyObject** objects, In<K>... values) {
    bool ok = true;
    size_t index = 0;
    [[maybe_unused]] auto step = [&](auto kind, auto value) {
        using Kind = typename decltype(kind)::type;
        if (!ok) {
            tzk::discard<Kind>(value);
            return;
        }
        PyObject* object = take_argument<Kind>(value);
        if (object == nullptr) {
            ok = false;
            return;
        }
        objects[index++] = keep.put(object);
    };
    (step(std::type_identity<K>{}, values), ...);
    return ok;
}

// The items the out values of M by-reference parameters were converted
// from. An out value may borrow its item (a str's storage, the safe handle
// it keeps), and converting a later value or the result may take an
// earlier item out of its list: each item is held until the call's last
// conversion, when every list must still hold its own. The keep record
// holds the lists until the caller has used the out cells.
template <size_t M>
struct RefItems {
    PyObject* items[M + 1] = {};
    RefItems() = default;
    RefItems(const RefItems&) = delete;
    ~RefItems() {
        for (size_t i = 0; i < M; ++i) Py_XDECREF(items[i]);
    }
    bool still_held(PyObject* const* lists) const {
        for (size_t i = 0; i < M; ++i) {
            if (PyList_GET_SIZE(lists[i]) == 0 || PyList_GET_ITEM(lists[i], 0) != items[i]) {
                PyErr_SetString(PyExc_RuntimeError, "the list changed after its item 0 was converted");
                return false;
            }
        }
        return true;
    }
};

// The out values of by-reference parameters, read back from their lists.
template <class... R>
bool read_refs(RefItems<sizeof...(R)>& held, PyObject* const* lists, typename R::Kind::Local*... outs) {
    size_t index = 0;
    bool ok = true;
    [[maybe_unused]] auto step = [&](auto ref, auto* out) {
        using Kind = typename decltype(ref)::type::Kind;
        if (!ok) return;
        auto convert = [out](PyObject* item) { return Kind::convert(item, out); };
        PyObject* list = lists[index];
        ok = tzlist::convert_list_item(list, 0, convert) == 0;
        if (ok) held.items[index] = Py_NewRef(PyList_GET_ITEM(list, 0));  // the item just converted
        ++index;
    };
    (step(std::type_identity<R>{}, outs), ...);
    return ok;
}

// Calls the Python member: the arguments, then the lists of the
// by-reference parameters; the result is kept.
template <size_t N, size_t M>
PyObject* call_member(Keep& keep, PyObject* self, PyObject* name, PyObject** objects, PyObject** lists) {
    PyObject* args[1 + N + M + 1];
    args[0] = self;
    for (size_t i = 0; i < N; ++i) args[1 + i] = objects[i];
    for (size_t i = 0; i < M; ++i) {
        lists[i] = PyList_New(1);
        if (lists[i] == nullptr) return nullptr;
        PyList_SET_ITEM(lists[i], 0, Py_NewRef(Py_None));
        args[1 + N + i] = keep.put(lists[i]);
    }
    PyObject* result = PyObject_VectorcallMethod(name, args, (1 + N + M) | PY_VECTORCALL_ARGUMENTS_OFFSET, nullptr);
    return result == nullptr ? nullptr : keep.put(result);
}

template <PyObject*& Name, class R, class InList, class RefList>
struct Reverse;

// A method without result.
template <PyObject*& Name, class... K, class... R>
struct Reverse<Name, tzk::Void, Ins<K...>, Refs<R...>> {
    static int32_t call(PyObject* self, In<K>... values, typename R::Kind::Local*... outs, PyObject** cells) {
        Keep keep{cells};
        PyObject* objects[sizeof...(K) + 1];
        PyObject* lists[sizeof...(R) + 1];
        if (!take_arguments<K...>(keep, objects, values...)) return 0;
        if (call_member<sizeof...(K), sizeof...(R)>(keep, self, Name, objects, lists) == nullptr) return 0;
        RefItems<sizeof...(R)> held;
        return read_refs<R...>(held, lists, outs...) && held.still_held(lists) ? 1 : 0;
    }
};

// A method with a result converted into the last out cell.
template <PyObject*& Name, class Result, class... K, class... R>
struct Reverse<Name, Result, Ins<K...>, Refs<R...>> {
    static int32_t call(PyObject* self, In<K>... values, typename R::Kind::Local*... outs, Out<Result>* out,
                        PyObject** cells) {
        Keep keep{cells};
        PyObject* objects[sizeof...(K) + 1];
        PyObject* lists[sizeof...(R) + 1];
        if (!take_arguments<K...>(keep, objects, values...)) return 0;
        PyObject* result = call_member<sizeof...(K), sizeof...(R)>(keep, self, Name, objects, lists);
        RefItems<sizeof...(R)> held;
        if (result == nullptr || !read_refs<R...>(held, lists, outs...)) return 0;
        return Result::convert(result, out) == 1 && held.still_held(lists) ? 1 : 0;
    }
};

// A property read: the attribute, kept, converted into the out cell.
template <PyObject*& Name, class K>
struct ReverseGet {
    static int32_t call(PyObject* self, Out<K>* out, PyObject** cells) {
        PyObject* value = PyObject_GetAttr(self, Name);
        if (value == nullptr) return 0;
        cells[0] = value;
        return K::convert(value, out) == 1 ? 1 : 0;
    }
};

// A property write: the value made a Python object, kept, then set.
template <PyObject*& Name, class K>
struct ReverseSet {
    static int32_t call(PyObject* self, In<K> value, PyObject** cells) {
        PyObject* object = take_argument<K>(value);
        if (object == nullptr) return 0;
        cells[0] = object;
        return PyObject_SetAttr(self, Name, object) == 0 ? 1 : 0;
    }
};

}  // namespace tzi
