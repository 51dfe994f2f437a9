// Generic collections of one element type (named by its element id): the
// enumerable host behind the iteration slot of bound collections, the
// enumerator host with its Python iterator type _IterWrapper_<id>, and the
// array hosts with their wrapper types. Per element id the generated code
// names the managed classes and the element kind; the rest is here.
#pragma once

#include <Python.h>

#include <string>

#include "bound.h"
#include "collections.h"
#include "list_protocol.h"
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
    int32_t code = tzb::entry_of<P, 0, Fn>()(fn_handle_of(self), &item);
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
struct IterMethods {
    static inline PyMethodDef table[] = {
        TZ_RECORD_CAST_HELPER_METHODS(P),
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


// ----------------------------------------------- elements and list specs

// String and object elements come back as finished Python objects; an
// object element goes in through the System.Object conversion.
using ObjectElement = tzk::ObjectValue;

// An element kind as the item of the list protocol (list_protocol.h).
template <class K>
struct KindItem {
    static constexpr bool lends = tzk::lends<K>();
    using Arg = typename K::Local;
    static Arg initial() { return K::initial(); }
    static int convert(PyObject* value, Arg* out) { return K::convert(value, out); }
    static bool in_place(PyObject* value)
        requires requires { K::in_place(value); }
    {
        return K::in_place(value);
    }
    static auto pass(Arg& arg) { return K::pass(arg); }
    static void release(Arg& arg) { K::release(arg); }
    static bool lent(const Arg& arg, void* handle) { return tzk::lent<K>(arg, handle); }
    using Result = typename K::Result;
    static PyObject* wrap(Result item) { return K::wrap(item); }
    static void discard(const Result& item) { tzk::discard<K>(item); }
};

extern const char* const kIListEntries[19];  // the IList host
extern const char* const kIColEntries[8];    // its collection host

template <const char* Class>
const HostBase& ilist_host() {
    return host_of<Class, 19, kIListEntries>();
}

template <const char* Class>
const HostBase& icol_host() {
    return host_of<Class, 8, kIColEntries>();
}

// Entry slots of the array, list and IList hosts; repeat_reads: a
// repetition by 0 or less reads every item (the module's choice).
constexpr ListSpec array_list_spec(const HostBase& (*host)(), bool repeat_reads) {
    //       host  length len cont count get nock set snck add ins rem rmat pop clr icat irep sets rems rev sort idx ens
    return {host, host, 0, 1, 10, 2, 3, 4, 5, -1, -1, -1, -1, -1, -1, -1, -1, 6, -1, 7, 8, 9, -1,
            false, true, true, false, repeat_reads};
}
constexpr ListSpec list_list_spec(const HostBase& (*host)(), bool repeat_reads) {
    return {host, host, 0, 4, 19, 5, 6, 7, 8, 1, 9, 2, 10, 11, 3, 12, 13, 14, 15, 16, 17, 18, 20,
            true, false, false, false, repeat_reads};
}
// Length, add, remove, clear and contains come from the collection host.
constexpr ListSpec ilist_list_spec(const HostBase& (*ilist)(), const HostBase& (*icol)(), bool repeat_reads) {
    return {ilist, icol, 0, 6, 14, 0, 1, 2, 3, 1, 4, 2, 5, 6, 3, 7, 8, 9, 10, 11, 12, 13, -1,
            false, false, false, true, repeat_reads};
}

// Type operations of the IList host: IsAssignable, TypeOf, CastTo, CastAs.
constexpr ProtocolSpec ilist_spec(PyTypeObject* type, const HostBase& (*host)(), const PyHostState& (*state)()) {
    return ProtocolSpec{type, host, state, 18, 15, 16, 17, "IList"};
}

// ------------------------------------------------------------ type tables

#define TZ_GENERIC_LIST_METHOD(name, fn, flags) {name, reinterpret_cast<PyCFunction>(fn), flags, nullptr}

// The sequence, mapping and attribute tables of a list-like wrapper.
template <const ListSpec& L, class Item, bool Growing>
struct ListTables {
    static PySequenceMethods make_sequence() {
        PySequenceMethods methods{};
        methods.sq_length = tzlist::sq_length<L>;
        methods.sq_concat = tzlist::sq_concat<L, Item>;
        methods.sq_repeat = tzlist::sq_repeat<L, Item>;
        methods.sq_item = tzlist::sq_item<L, Item>;
        methods.sq_ass_item = tzlist::sq_ass_item<L, Item>;
        methods.sq_contains = tzlist::sq_contains<L, Item>;
        if constexpr (Growing) {
            methods.sq_inplace_concat = tzlist::sq_inplace_concat<L, Item>;
            methods.sq_inplace_repeat = tzlist::sq_inplace_repeat<L>;
        }
        return methods;
    }
    static inline PySequenceMethods sequence = make_sequence();
    static inline PyMappingMethods mapping = {tzlist::sq_length<L>, tzlist::mp_subscript<L, Item>,
                                              tzlist::mp_ass_subscript<L, Item>};
    static inline PyGetSetDef getset[] = {
        {"length", tzlist::length_property<L>, nullptr, nullptr, nullptr},
        {nullptr, nullptr, nullptr, nullptr, nullptr},
    };
};

// The search, ordering and copy methods that end the method tables of
// arrays and lists, in their order.
#define TZ_GENERIC_SEARCH_METHODS(L, Item)                                                                    \
    TZ_GENERIC_LIST_METHOD("index", (tzlist::index<L, Item>), METH_VARARGS),                                  \
        TZ_GENERIC_LIST_METHOD("count", (tzlist::count<L, Item>), METH_O),                                    \
        TZ_GENERIC_LIST_METHOD("sort", tzlist::sort<L>, METH_VARARGS | METH_KEYWORDS),                        \
        TZ_GENERIC_LIST_METHOD("reverse", (tzlist::call_plain<L, &ListSpec::reverse>), METH_NOARGS),          \
        TZ_GENERIC_LIST_METHOD("copy", (tzlist::copy<L, Item>), METH_NOARGS),                                 \
        TZ_GENERIC_LIST_METHOD("contains", (tzlist::contains<L, Item>), METH_O)

template <const ProtocolSpec& P, const ListSpec& L, class Item>
struct ArrayMethods {
    static inline PyMethodDef table[] = {
        TZ_BOUND_CLASS_HELPER_METHODS(P),
        TZ_GENERIC_SEARCH_METHODS(L, Item),
        {nullptr, nullptr, 0, nullptr},
    };
};

template <const ProtocolSpec& P, const ListSpec& L, class Item>
struct ListMethods {
    static inline PyMethodDef table[] = {
        TZ_BOUND_CLASS_HELPER_METHODS(P),
        TZ_GENERIC_LIST_METHOD("extend", (tzlist::extend<L, Item>), METH_O),
        TZ_GENERIC_LIST_METHOD("append", (tzlist::append<L, Item>), METH_O),
        TZ_GENERIC_LIST_METHOD("insert", (tzlist::insert<L, Item>), METH_VARARGS),
        TZ_GENERIC_LIST_METHOD("remove", (tzlist::remove<L, Item>), METH_O),
        TZ_GENERIC_LIST_METHOD("pop", (tzlist::pop<L, Item>), METH_VARARGS),
        TZ_GENERIC_LIST_METHOD("clear", (tzlist::call_plain<L, &ListSpec::clear>), METH_NOARGS),
        TZ_GENERIC_SEARCH_METHODS(L, Item),
        {nullptr, nullptr, 0, nullptr},
    };
};

template <const ProtocolSpec& P, const ListSpec& L, class Item>
struct IListMethods {
    static inline PyMethodDef table[] = {
        TZ_RECORD_CAST_HELPER_METHODS(P),
        TZ_GENERIC_LIST_METHOD("extend", (tzlist::extend<L, Item>), METH_O),
        TZ_GENERIC_LIST_METHOD("insert", (tzlist::insert<L, Item>), METH_VARARGS),
        TZ_GENERIC_LIST_METHOD("pop", (tzlist::pop<L, Item>), METH_VARARGS),
        TZ_GENERIC_LIST_METHOD("index", (tzlist::index<L, Item>), METH_VARARGS),
        TZ_GENERIC_LIST_METHOD("count", (tzlist::count<L, Item>), METH_O),
        TZ_GENERIC_LIST_METHOD("sort", tzlist::sort<L>, METH_VARARGS | METH_KEYWORDS),
        TZ_GENERIC_LIST_METHOD("reverse", (tzlist::call_plain<L, &ListSpec::reverse>), METH_NOARGS),
        TZ_GENERIC_LIST_METHOD("copy", (tzlist::copy<L, Item>), METH_NOARGS),
        TZ_GENERIC_LIST_METHOD("append", (tzlist::append<L, Item>), METH_O),
        TZ_GENERIC_LIST_METHOD("remove", (tzlist::remove<L, Item>), METH_O),
        TZ_GENERIC_LIST_METHOD("clear", (tzlist::call_plain<L, &ListSpec::clear>), METH_NOARGS),
        TZ_GENERIC_LIST_METHOD("contains", (tzlist::contains<L, Item>), METH_O),
        {nullptr, nullptr, 0, nullptr},
    };
};

// The static type object of a list-like generic wrapper.
PyTypeObject fn_generic_collection_type(const char* name, PyTypeObject* base, newfunc creation, PyMethodDef* methods,
                                        getiterfunc iteration, PySequenceMethods* sequence, PyMappingMethods* mapping,
                                        PyGetSetDef* getset);

template <const ProtocolSpec& P, const ListSpec& L, class Element>
PyTypeObject array_type(const char* name, getiterfunc iteration) {
    using T = ListTables<L, KindItem<Element>, false>;
    return fn_generic_collection_type(name, &wrpPye_tyds_ArrayWrapper, protocol_tp_new<P>,
                                      ArrayMethods<P, L, KindItem<Element>>::table, iteration, &T::sequence,
                                      &T::mapping, T::getset);
}

template <const ProtocolSpec& P, const ListSpec& L, class Element>
PyTypeObject list_type(const char* name, getiterfunc iteration) {
    using T = ListTables<L, KindItem<Element>, true>;
    return fn_generic_collection_type(name, nullptr, protocol_tp_new<P>, ListMethods<P, L, KindItem<Element>>::table,
                                      iteration, &T::sequence, &T::mapping, T::getset);
}

template <const ProtocolSpec& P, const ListSpec& L, class Element>
PyTypeObject ilist_type(const char* name, getiterfunc iteration) {
    using T = ListTables<L, KindItem<Element>, true>;
    return fn_generic_collection_type(name, nullptr, protocol_tp_new<P>, IListMethods<P, L, KindItem<Element>>::table,
                                      iteration, &T::sequence, &T::mapping, T::getset);
}

// ------------------------------------------------ the enumerable of strings

// Its host binds the type operations after GetEnumerator; the enumerable
// of Person binds btp_IsAssignable.
extern const char* const kIterableTypeEntries[5];
extern const char* const kIterableParamEntries[2];

template <const char* Class>
const HostBase& iterable_type_host() {
    return host_of<Class, 5, kIterableTypeEntries>();
}

template <const char* Class>
const HostBase& iterable_param_host() {
    return host_of<Class, 2, kIterableParamEntries>();
}

constexpr ProtocolSpec iterable_spec(PyTypeObject* type, const HostBase& (*host)(), const PyHostState& (*state)()) {
    return ProtocolSpec{type, host, state, 4, 1, 2, 3, "IEnumerable"};
}

template <const ProtocolSpec& P>
struct IterableMethods {
    static inline PyMethodDef table[] = {
        TZ_RECORD_CAST_HELPER_METHODS(P),
        {nullptr, nullptr, 0, nullptr},
    };
};

PyTypeObject fn_generic_iterable_type(const char* name, newfunc creation, PyMethodDef* methods, getiterfunc iteration);

template <const ProtocolSpec& P>
PyTypeObject iterable_type(const char* name, getiterfunc iteration) {
    return fn_generic_iterable_type(name, protocol_tp_new<P>, IterableMethods<P>::table, iteration);
}

// The enumerable parameter: None, the enumerable type (type may be null),
// a managed enumerable the host accepts (slot is_assignable), or any Python
// iterable as itself (kind 2).
int fn_iterable_argument(PyTypeObject* type, const PyHostState& state, const HostBase& host, int is_assignable,
                         PyObject* value, VariantArg* out);

template <PyTypeObject* Type, const PyHostState& (*State)(), const HostBase& (*H)(), int IsAssignable>
int iterable_argument(PyObject* value, VariantArg* out) {
    return fn_iterable_argument(Type, State(), H(), IsAssignable, value, out);
}

// A managed result the entry gives in an out record: a Python object the
// managed side hands back is itself, null None, a handle a new wrapper of
// Type (released when Type has none or its creation fails).
PyObject* fn_collection_record_result(const VariantArg& value, PyTypeObject* type);

// An enumerable of one element id: parameters take None, a managed
// enumerable the host accepts or any Python iterable (read by the managed
// side through the id's iterator callback); results come in an out record.
template <PyTypeObject* Type, const PyHostState& (*State)(), const HostBase& (*H)(), int IsAssignable>
struct IterableKind : tzk::VariantArgument<iterable_argument<Type, State, H, IsAssignable>> {
    using Result = VariantArg;
    static constexpr bool out_result = true;
    static PyObject* wrap(const Result& value) { return fn_collection_record_result(value, Type); }
};

// An indexed collection result (IList of one element id), in an out record.
template <PyTypeObject* Type>
struct IListKind {
    using Result = VariantArg;
    static constexpr bool out_result = true;
    static PyObject* wrap(const Result& value) { return fn_collection_record_result(value, Type); }
};

// ------------------------------------- Python collections the managed side reads

// What a callback writes for an element: the parameter converter's record,
// except for byte arrays, whose PyBytesArg the managed side gives with the
// storage of its buffer view.
template <class K>
struct CallbackElement {
    static constexpr tzk::Converter convert = K::convert;
};

template <>
struct CallbackElement<tzk::Bytes> {
    static constexpr tzk::Converter convert = tzk::converter<PyBytesArg, fn_conv_py_bytes_to_clr_bytes>();
};

// One element of a Python list, sequence or iterator converted for the
// managed side by the element's parameter converter.
//   list:     0 converted (the item stays the list's), -1 error, -2 past the end
//   sequence: as list; on 0 the item is handed over in *item
//   iterator: 0 converted (item handed over), 1 exhausted, 2 error
int32_t fn_pylist_item(PyObject* list, int32_t index, tzk::Converter convert, void* out);
int32_t fn_pyseq_item(PyObject* sequence, int32_t index, PyObject** item, tzk::Converter convert, void* out);
int32_t fn_pyiter_next(PyObject* iterator, PyObject** item, tzk::Converter convert, void* out);

}  // namespace tzg
