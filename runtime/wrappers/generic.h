// Generic collections of one element type (named by its element id): the
// enumerable host behind the iteration slot of bound collections, the
// enumerator host with its Python iterator type _IterWrapper_<id>, and the
// array hosts with their wrapper types. Per element id the generated code
// names the managed classes and the element kind; the rest is here.
#pragma once

#include <Python.h>

#include <string>

#include "bound.h"
#include "protocols.h"

namespace tzg {

extern const char* const kIterableEntries[1];  // GetEnumerator
extern const char* const kIterEntries[5];      // MoveNext, btp_TypeOf, btp_CastTo, btp_CastAs, btp_IsAssignable
extern const char* const kAssignableEntries[1];  // btp_IsAssignable (input-only hosts)
extern const char* const kArrayEntries[16];      // the full array host
extern const char* const kListEntries[26];       // the list host

template <const char* Class>
const HostBase& iterable_host() {
    return host_of<Class, 1, kIterableEntries>();
}

template <const char* Class>
const HostBase& iter_host() {
    return host_of<Class, 5, kIterEntries>();
}

template <const char* Class>
const HostBase& assignable_host() {
    return host_of<Class, 1, kAssignableEntries>();
}

template <const char* Class>
const HostBase& array_host() {
    return host_of<Class, 16, kArrayEntries>();
}

template <const char* Class>
const HostBase& list_host() {
    return host_of<Class, 26, kListEntries>();
}

// An enumerator type's state: its host, then the IDisposable protocol host.
template <const HostBase& (*H)()>
const PyHostState& iter_state() {
    return host_state<H, wrpPye_bltp_idisposable_is_not_valid>();
}

// A ProtocolSpec of an enumerator type: slots of its host.
constexpr ProtocolSpec iter_spec(PyTypeObject* type, const HostBase& (*host)(), const PyHostState& (*state)()) {
    return ProtocolSpec{type, host, state, 4, 1, 2, 3, "IEnumerator"};
}

// The iteration slot of a collection enumerating elements of one id: a new
// enumerator from the enumerable host, wrapped in the id's iterator type.
PyObject* fn_iterable_iter(const HostBase& host, PyObject* self, PyTypeObject* iter_type);

template <const HostBase& (*H)(), PyTypeObject* IterType>
PyObject* iterable_tp_iter(PyObject* self) {
    return fn_iterable_iter(H(), self, IterType);
}

// next() of an enumerator: MoveNext with the element's native out-value.
template <const ProtocolSpec& P, class Element>
PyObject* iter_next(PyObject* self) {
    typename Element::Result item{};
    using Fn = int32_t (*)(void*, typename Element::Result*);
    int32_t code = P.host().template entry<Fn>(0)(fn_handle_of(self), &item);
    if (code == 0 && !PyErr_Occurred()) return Element::wrap(item);
    tzk::discard<Element>(item);
    if (PyErr_Occurred()) return nullptr;
    if (code == 1)
        PyErr_SetNone(PyExc_StopIteration);
    else
        PyErr_Format(PyExc_SystemError, "the enumerator failed (%d)", static_cast<int>(code));
    return nullptr;
}

PyObject* fn_iter_self(PyObject* self);

// ----------------------------------------------------------------- arrays

// Slots of the type operations in the full array and list hosts.
inline constexpr int kArrayTypeOf = 11;
inline constexpr int kListTypeOf = 21;

// A ProtocolSpec of an array or list type (type operations from first).
constexpr ProtocolSpec collection_spec(PyTypeObject* type, const HostBase& (*host)(),
                                       const PyHostState& (*state)(), int first) {
    return ProtocolSpec{type, host, state, first + 4, first, first + 1, first + 3, "Array", first + 2};
}

// The array parameter: None, the array type (type may be null for arrays
// without one), a managed array the host accepts, a list as itself (kind 2)
// or another sized sequence (kind 3). A refusal names the collection kind
// ("Array" or "List").
int fn_array_argument(PyTypeObject* type, const PyHostState& state, const HostBase& host, int is_assignable,
                      PyObject* value, VariantArg* out, const char* collection = "Array");

template <PyTypeObject* Type, const PyHostState& (*State)(), const HostBase& (*H)(), int IsAssignable,
          bool IsList = false>
int array_argument(PyObject* value, VariantArg* out) {
    return fn_array_argument(Type, State(), H(), IsAssignable, value, out, IsList ? "List" : "Array");
}

template <PyTypeObject* Type, const PyHostState& (*State)(), const HostBase& (*H)(), int IsAssignable,
          bool IsList = false>
struct ArrayKind : tzk::VariantArgument<array_argument<Type, State, H, IsAssignable, IsList>> {
    using Result = void*;
    static PyObject* wrap(Result handle) {
        if (Type == nullptr) {
            PyShWrp_FreeGcHandlePtr(handle);
            PyErr_SetString(PyExc_TypeError, "the collection type has no Python type");
            return nullptr;
        }
        return fn_conv_clr_sealtp_to_py_sealtp(handle, Type);
    }
};

template <const ProtocolSpec& P>
struct CollectionMethods {
    static inline PyMethodDef table[] = {
        {"_type_of", protocol_type_of<P>, METH_NOARGS | METH_STATIC, nullptr},
        {"_cast_to", protocol_cast_to<P>, METH_O | METH_STATIC, nullptr},
        {"_cast_from", protocol_cast_from, METH_O, nullptr},
        {"_reinterpret_obj", class_reinterpret_obj<P>, METH_O | METH_STATIC, nullptr},
        {"_cast_as", class_cast_as<P>, METH_O | METH_STATIC, nullptr},
        {"_is_assignable", class_is_assignable<P>, METH_O | METH_STATIC, nullptr},
        {"get_type", wrapClrObject_get_type, METH_NOARGS, nullptr},
        {"_velqoru_asserttp", wrapPySealTp_velqoru_asserttp, METH_NOARGS | METH_CLASS, nullptr},
        {nullptr, nullptr, 0, nullptr},
    };
};

// Length and typed items of an array or list: the host's SqLength and
// SqGetItem with the element's out-value.
Py_ssize_t fn_collection_length(const HostBase& host, int slot, PyObject* self);

template <const ProtocolSpec& P, int Length>
Py_ssize_t collection_length(PyObject* self) {
    return fn_collection_length(P.host(), Length, self);
}

template <const ProtocolSpec& P, int Length, int Item, class Element>
struct CollectionSequence {
    static PyObject* item(PyObject* self, Py_ssize_t index) {
        if (index < 0) {
            Py_ssize_t length = collection_length<P, Length>(self);
            if (length < 0) return nullptr;
            index += length;
        }
        return tzb::sq_item<P, Item, Element>(self, index);
    }
    static inline PySequenceMethods table = {collection_length<P, Length>, nullptr, nullptr, item};
};

// The static type object of _ArrayWrapper_<id> (base: the runtime's
// _ArrayWrapper) or _ListWrapper_<id>.
PyTypeObject fn_generic_collection_type(const char* name, PyTypeObject* base, newfunc creation,
                                        PyMethodDef* methods, getiterfunc iteration, PySequenceMethods* sequence);

// Length at slot 0 of both hosts; the item entry at Item.
template <const ProtocolSpec& P, int Item, class Element>
PyTypeObject collection_type(const char* name, PyTypeObject* base, getiterfunc iteration) {
    return fn_generic_collection_type(name, base, protocol_tp_new<P>, CollectionMethods<P>::table, iteration,
                                      &CollectionSequence<P, 0, Item, Element>::table);
}

// The helper methods of every generic wrapper type.
#define TZ_GENERIC_HELPER_METHODS(spec)                                                                   \
    {"_type_of", protocol_type_of<spec>, METH_NOARGS | METH_STATIC, nullptr},                            \
        {"_cast_to", protocol_cast_to<spec>, METH_O | METH_STATIC, nullptr},                             \
        {"_cast_from", protocol_cast_from, METH_O, nullptr},                                             \
        {"_reinterpret_obj", protocol_reinterpret_obj<spec>, METH_O | METH_STATIC, nullptr},             \
        {"_cast_as", protocol_cast_as<spec>, METH_O | METH_STATIC, nullptr},                             \
        {"_is_assignable", protocol_is_assignable<spec>, METH_O | METH_STATIC, nullptr},                 \
        {"get_type", wrapClrObject_get_type, METH_NOARGS, nullptr},                                      \
        {"_velqoru_asserttp", wrapPySealTp_velqoru_asserttp, METH_NOARGS | METH_CLASS, nullptr}

template <const ProtocolSpec& P>
struct IterMethods {
    static inline PyMethodDef table[] = {
        TZ_GENERIC_HELPER_METHODS(P),
        TZ_DISPOSABLE_METHODS,
        {nullptr, nullptr, 0, nullptr},
    };
};

// The static type object of _IterWrapper_<id>.
PyTypeObject fn_generic_iter_type(const char* name, newfunc creation, PyMethodDef* methods, iternextfunc next);

template <const ProtocolSpec& P, class Element>
PyTypeObject iter_type(const char* name) {
    return fn_generic_iter_type(name, protocol_tp_new<P>, IterMethods<P>::table, iter_next<P, Element>);
}

}  // namespace tzg
