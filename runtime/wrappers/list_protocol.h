// The Python list protocol over a managed list, array or collection: the
// slots and methods of every list-like wrapper, told once.
//
// A ListSpec names the host that serves the entries and the slot of each
// entry (-1: the wrapper has no such operation); an Item type says how a
// Python item becomes the managed argument of the entries (the System.Object
// conversion for the untyped wrappers, an element converter for the typed
// ones). Slices, concatenation, repetition and copy() give new Python
// lists; everything else acts on the managed object.
#pragma once

#include <Python.h>

#include <cstdint>
#include <type_traits>
#include <utility>

#include "../convert/module_support.h"
#include "../convert/records.h"
#include "../convert/scalar.h"
#include "host.h"
#include "kinds.h"
#include "objects.h"

struct ListSpec {
    const HostBase& (*host)();         // serves the entries
    const HostBase& (*length_host)();  // serves SqLength (a list reads it from its collection host)
    int length;                        // slot in length_host
    int contains, count_of, get_item, get_item_nocheck, set_item, set_item_nocheck, add, insert, remove, remove_at, pop, clear,
        inplace_concat, inplace_repeat, set_items, remove_items, reverse, sort, index_by, ensure_capacity;
    bool contiguous_removal_from_lowest;  // array lists pass a step -1 range by its lowest index
    bool fixed_length;                    // arrays: nothing is removed
    bool deletion_is_type_error = false;  // the typed arrays refuse deletion with TypeError
    bool members_from_length_host = false;  // add, remove, clear and contains from length_host
    bool repeat_reads_items = false;        // a repetition by 0 or less still reads every item once
};

// Items of the untyped wrappers: any Python value as a System.Object in,
// a finished Python object out.
//   Arg, initial, convert, pass, release: a Python value as the entry's argument;
//   Result, wrap (consumes), discard: an item the entry hands back.
struct VariantItem {
    static constexpr bool lends = true;  // a bound object's handle (see LendScope)
    using Arg = VariantArg;
    static Arg initial() { return {0, nullptr}; }
    static int convert(PyObject* value, Arg* out) { return fn_conv_py_variant_to_clr_variant(value, out); }
    static Arg* pass(Arg& arg) { return &arg; }
    static void release(Arg&) {}
    static bool lent(const Arg& arg, void* handle) { return arg.value == handle; }
    using Result = PyObject*;
    static PyObject* wrap(Result item) {
        if (item == nullptr && !PyErr_Occurred()) PyErr_SetString(PyExc_SystemError, "the managed list gave no item");
        return item;
    }
    static void discard(Result item) { Py_XDECREF(item); }
};

// Slice unpacking, by interpreter version.
#if PY_VERSION_HEX < 0x03070000
int PyShlSlice_Unpack35(PyObject* slice, Py_ssize_t* start, Py_ssize_t* stop, Py_ssize_t* step);
Py_ssize_t PyShlSlice_AdjustIndices35(Py_ssize_t length, Py_ssize_t* start, Py_ssize_t* stop, Py_ssize_t step);
#define TZ_SLICE_UNPACK PyShlSlice_Unpack35
#define TZ_SLICE_ADJUST PyShlSlice_AdjustIndices35
#else
#define TZ_SLICE_UNPACK PySlice_Unpack
#define TZ_SLICE_ADJUST PySlice_AdjustIndices
#endif

namespace tzlist {

using ::fn_out_of_int32;
inline bool out_of_int32(Py_ssize_t value, const char* format = kIndexOutOfInt32) {
    return fn_out_of_int32(value, format);
}

// An item of Item, unconverted; what it lends is held until the entry
// call is done (a bound object of exactly the element type lends its handle
// in place).
template <class Item>
using LentItem = tzk::LentValue<Item, typename Item::Arg, Item::lent>;

// An item that has been converted for one entry call.
template <class Item>
struct Converted : LentItem<Item> {
    bool ok;
    explicit Converted(PyObject* value) : ok(this->convert(value)) {}
    auto native() { return Item::pass(this->local); }
};

template <class Item>
using Native = decltype(Item::pass(std::declval<typename Item::Arg&>()));

// ------------------------------------------------ walks over Python lists
//
// Converting an item can run Python code (an __index__ or __float__, a
// __class__ property, a handle attribute) that shrinks or clears the list
// being walked: a walk holds each item while it converts and stores it, and
// asks the length again before every step.

// Item k of a fast sequence view, a new reference; null once the view holds
// k items or fewer.
inline PyObject* held_item(PyObject* view, Py_ssize_t k) {
    if (k >= PySequence_Fast_GET_SIZE(view)) return nullptr;
    return Py_NewRef(PySequence_Fast_GET_ITEM(view, k));
}

inline int32_t index_error_code() { return PyErr_ExceptionMatches(PyExc_IndexError) ? -2 : -1; }

// Item index of a list converted for the managed side by convert(item):
// 0 converted, -2 past the end (the IndexError set), -1 failed. The value
// may borrow the item, which stays alive only while the list holds it: a
// conversion that took it out of the list fails.
template <class Convert>
int32_t convert_list_item(PyObject* list, int32_t index, Convert convert) {
    PyObject* item = PyList_GetItem(list, index);
    if (item == nullptr) return index_error_code();
    Py_INCREF(item);
    int32_t code = convert(item) == 1 ? 0 : -1;
    if (code == 0 && (index >= PyList_GET_SIZE(list) || PyList_GET_ITEM(list, index) != item)) {
        PyErr_Format(PyExc_RuntimeError, "the list changed while its item %d was converted", static_cast<int>(index));
        code = -1;
    }
    Py_DECREF(item);
    return code;
}

template <const ListSpec& L, class F>
F entry(int slot) {
    return L.host().template entry<F>(static_cast<size_t>(slot));
}

// The entry of one slot of the spec (from its length host: Length), looked
// up once and kept, as a host binds its entries once and keeps them: the
// reads and writes of single items and the length take it in place.
template <const ListSpec& L, int ListSpec::*Slot, class F>
[[gnu::always_inline]] inline F kept_entry() {
    static void* const entry =
        (Slot == &ListSpec::length ? L.length_host() : L.host()).template entry<void*>(static_cast<size_t>(L.*Slot));
    return reinterpret_cast<F>(entry);
}

// add, remove, clear and contains: from the collection host where the
// list host has none.
template <const ListSpec& L, class F>
F member_entry(int slot) {
    const HostBase& host = L.members_from_length_host ? L.length_host() : L.host();
    return host.template entry<F>(static_cast<size_t>(slot));
}

// Bytes-free sizing: a new list of n slots, MemoryError on overflow.
inline PyObject* new_list(Py_ssize_t size) {
    if (size < 0) return PyErr_NoMemory();
    return PyList_New(size);
}

inline bool multiply_overflows(Py_ssize_t a, Py_ssize_t b) { return b != 0 && a > PY_SSIZE_T_MAX / b; }

// ---------------------------------------------------------------- length

// The length, -1 with the error pending; in place in the subscripts.
template <const ListSpec& L>
[[gnu::always_inline]] inline Py_ssize_t read_length(PyObject* self) {
    int32_t length = kept_entry<L, &ListSpec::length, int32_t (*)(void*)>()(fn_handle_of(self));
    if (PyErr_Occurred()) return -1;
    return length;
}

template <const ListSpec& L>
Py_ssize_t sq_length(PyObject* self) {
    return read_length<L>(self);
}

template <const ListSpec& L>
PyObject* length_property(PyObject* self, void*) {
    Py_ssize_t length = sq_length<L>(self);
    return length < 0 ? nullptr : PyLong_FromSsize_t(length);
}

// ------------------------------------------------------- membership, count

template <const ListSpec& L, class Item>
int sq_contains(PyObject* self, PyObject* value) {
    Converted<Item> item(value);
    if (!item.ok) return -1;
    using Fn = int32_t (*)(void*, Native<Item>);
    int32_t found = member_entry<L, Fn>(L.contains)(fn_handle_of(self), item.native());
    return PyErr_Occurred() ? -1 : (found != 0);
}

template <const ListSpec& L, class Item>
PyObject* contains(PyObject* self, PyObject* value) {
    int found = sq_contains<L, Item>(self, value);
    return found < 0 ? nullptr : PyBool_FromLong(found);
}

template <const ListSpec& L, class Item>
PyObject* count(PyObject* self, PyObject* value) {
    Converted<Item> item(value);
    if (!item.ok) return nullptr;
    using Fn = int32_t (*)(void*, Native<Item>);
    int32_t number = entry<L, Fn>(L.count_of)(fn_handle_of(self), item.native());
    return PyErr_Occurred() ? nullptr : PyLong_FromLong(number);
}

// ------------------------------------------------------------- item reads

// The item at index without the range test: the entry's result (a stream
// record comes back through an out record).
template <const ListSpec& L, class Item>
PyObject* item_nocheck(PyObject* self, Py_ssize_t index) {
    using R = typename Item::Result;
    R item{};
    if constexpr (std::is_same_v<R, VariantArg>)
        entry<L, int32_t (*)(void*, int32_t, R*)>(L.get_item_nocheck)(fn_handle_of(self), static_cast<int32_t>(index), &item);
    else
        item = entry<L, R (*)(void*, int32_t)>(L.get_item_nocheck)(fn_handle_of(self), static_cast<int32_t>(index));
    if (PyErr_Occurred()) {
        Item::discard(item);
        return nullptr;
    }
    return Item::wrap(item);
}

// Fills slots [offset, offset + n) of result with the list's items 0..n-1.
template <const ListSpec& L, class Item>
bool fill_from_list(PyObject* self, PyObject* result, Py_ssize_t offset, Py_ssize_t n) {
    for (Py_ssize_t i = 0; i < n; ++i) {
        PyObject* item = item_nocheck<L, Item>(self, i);
        if (item == nullptr) return false;
        PyList_SET_ITEM(result, offset + i, item);
    }
    return true;
}

// A read that answered code with item: the Python item, or the error of code.
template <class Item>
PyObject* read_result(int32_t code, typename Item::Result& item, const char* empty = nullptr) {
    if (PyErr_Occurred()) {
        Item::discard(item);
        return nullptr;
    }
    if (code == 0) return Item::wrap(item);
    Item::discard(item);
    if (code == 1 && empty != nullptr)
        PyErr_SetString(PyExc_IndexError, empty);
    else if (code == 2)
        PyErr_SetString(PyExc_IndexError, empty != nullptr ? "pop index out of range" : "list index out of range");
    else
        PyErr_Format(PyExc_SystemError, "the managed list failed (%d)", static_cast<int>(code));
    return nullptr;
}

template <const ListSpec& L, class Item>
PyObject* sq_item(PyObject* self, Py_ssize_t index) {
    if (out_of_int32(index)) return nullptr;
    typename Item::Result item{};
    using Fn = int32_t (*)(void*, int32_t, typename Item::Result*);
    int32_t code = kept_entry<L, &ListSpec::get_item, Fn>()(fn_handle_of(self), static_cast<int32_t>(index), &item);
    if (code == 0 && !PyErr_Occurred()) return Item::wrap(item);
    return read_result<Item>(code, item);
}

// Whether the key converts to an index (its type has the number protocol's
// index slot), tested in place.
inline bool is_index_key(PyObject* key) {
    PyNumberMethods* number = Py_TYPE(key)->tp_as_number;
    return number != nullptr && number->nb_index != nullptr;
}

// An index key with the length added once to a negative value.
inline bool index_key(PyObject* key, Py_ssize_t length, Py_ssize_t* index) {
    Py_ssize_t value = PyNumber_AsSsize_t(key, PyExc_IndexError);
    if (value == -1 && PyErr_Occurred()) return false;
    if (value < 0) value += length;
    *index = value;
    return true;
}

inline void not_a_key(PyObject* key) {
    PyErr_Format(PyExc_TypeError, "list indices must be integers or slices, not %.200s", Py_TYPE(key)->tp_name);
}

// start, step and the slice length of a slice over length items.
inline bool unpack_slice(PyObject* slice, Py_ssize_t length, Py_ssize_t* start, Py_ssize_t* step, Py_ssize_t* n) {
    Py_ssize_t stop;
    if (TZ_SLICE_UNPACK(slice, start, &stop, step) < 0) return false;
    *n = TZ_SLICE_ADJUST(length, start, &stop, *step);
    return true;
}

template <const ListSpec& L, class Item>
PyObject* mp_subscript(PyObject* self, PyObject* key) {
    Py_ssize_t length = read_length<L>(self);
    if (length < 0) return nullptr;
    if (is_index_key(key)) {
        Py_ssize_t index;
        if (!index_key(key, length, &index)) return nullptr;
        return sq_item<L, Item>(self, index);
    }
    if (!PySlice_Check(key)) {
        not_a_key(key);
        return nullptr;
    }
    Py_ssize_t start, step, n;
    if (!unpack_slice(key, length, &start, &step, &n)) return nullptr;
    if (n <= 0) return PyList_New(0);
    PyObject* result = PyList_New(n);
    if (result == nullptr) return nullptr;
    for (Py_ssize_t k = 0; k < n; ++k) {
        PyObject* item = item_nocheck<L, Item>(self, start + k * step);
        if (item == nullptr) {
            Py_DECREF(result);
            return nullptr;
        }
        PyList_SET_ITEM(result, k, item);
    }
    return result;
}

// ---------------------------------------------------- item writes, removal

inline int status_result(int32_t code) {
    if (PyErr_Occurred()) return -1;
    if (code == 0) return 0;
    if (code == 2)
        PyErr_SetString(PyExc_IndexError, "list index out of range");
    else
        PyErr_Format(PyExc_SystemError, "the managed list failed (%d)", static_cast<int>(code));
    return -1;
}

template <const ListSpec& L>
int refuse_deletion() {
    if (L.deletion_is_type_error)
        PyErr_SetString(PyExc_TypeError, "the object does not support item deletion");
    else
        PyErr_SetString(PyExc_ValueError, "elements removing not supported");
    return -1;
}

template <const ListSpec& L, class Item>
int sq_ass_item(PyObject* self, Py_ssize_t index, PyObject* value) {
    if (value == nullptr && L.fixed_length) return refuse_deletion<L>();
    if (out_of_int32(index)) return -1;
    void* handle = fn_handle_of(self);
    auto position = static_cast<int32_t>(index);
    if (value == nullptr) return status_result(entry<L, int32_t (*)(void*, int32_t)>(L.remove_at)(handle, position));
    Converted<Item> item(value);
    if (!item.ok) return -1;
    using Fn = int32_t (*)(void*, int32_t, Native<Item>);
    return status_result(kept_entry<L, &ListSpec::set_item, Fn>()(handle, position, item.native()));
}

// Stores item k of source at start + k * step with the unchecked entry.
template <const ListSpec& L, class Item>
bool store_item(PyObject* self, Py_ssize_t position, PyObject* value) {
    Converted<Item> item(value);
    if (!item.ok) return false;
    using Fn = int32_t (*)(void*, int32_t, Native<Item>);
    entry<L, Fn>(L.set_item_nocheck)(fn_handle_of(self), static_cast<int32_t>(position), item.native());
    return !PyErr_Occurred();
}

inline bool size_matches(Py_ssize_t size, Py_ssize_t n) {
    if (size == n) return true;
    PyErr_Format(PyExc_ValueError, "attempt to assign sequence of size %zd to extended slice of size %zd", size, n);
    return false;
}

template <const ListSpec& L>
int remove_slice(PyObject* self, Py_ssize_t start, Py_ssize_t step, Py_ssize_t n) {
    if (step > 0) {  // removal always walks down from the highest index
        start = start + (n - 1) * step;
        step = -step;
    }
    if (L.contiguous_removal_from_lowest && step == -1) start = start - n + 1;
    if (start < 0) start = 0;
    entry<L, int32_t (*)(void*, int32_t, int32_t, int32_t)>(L.remove_items)(
        fn_handle_of(self), static_cast<int32_t>(start), static_cast<int32_t>(n), static_cast<int32_t>(step));
    return PyErr_Occurred() ? -1 : 0;
}

template <const ListSpec& L, class Item>
int assign_slice(PyObject* self, Py_ssize_t start, Py_ssize_t step, Py_ssize_t n, PyObject* value) {
    if (PyList_CheckExact(value) || PyTuple_CheckExact(value)) {
        PyObject* items = PySequence_Fast(value, "must assign iterable to extended slice");
        if (items == nullptr) return -1;
        bool ok = size_matches(PySequence_Fast_GET_SIZE(items), n);
        for (Py_ssize_t k = 0; ok && k < n; ++k) {
            PyObject* item = held_item(items, k);
            if (item == nullptr) {  // shrunk by a conversion: its new size
                ok = size_matches(PySequence_Fast_GET_SIZE(items), n);
                break;
            }
            ok = store_item<L, Item>(self, start + k * step, item);
            Py_DECREF(item);
        }
        Py_DECREF(items);
        return ok ? 0 : -1;
    }
    if (PySequence_Check(value) && Py_TYPE(value)->tp_as_sequence->sq_length != nullptr) {
        Py_ssize_t size = PySequence_Size(value);
        if (size < 0 || !size_matches(size, n)) return -1;
        VariantArg source{0, nullptr};
        if (L.set_items >= 0 && fn_conv_py_obj_to_clr_gen_not_null_handle(value, &source)) {
            using Fn = int32_t (*)(void*, VariantArg*, int32_t, int32_t, int32_t);
            int32_t done = entry<L, Fn>(L.set_items)(fn_handle_of(self), &source, static_cast<int32_t>(start),
                                                     static_cast<int32_t>(n), static_cast<int32_t>(step));
            if (PyErr_Occurred()) return -1;
            if (done == 1) return 0;
        }
        for (Py_ssize_t k = 0; k < n; ++k) {
            PyObject* item = PySequence_GetItem(value, k);
            if (item == nullptr) return -1;
            bool ok = store_item<L, Item>(self, start + k * step, item);
            Py_DECREF(item);
            if (!ok) return -1;
        }
        return 0;
    }
    PyErr_SetString(PyExc_TypeError, "must assign iterable to extended slice");
    return -1;
}

// A key that is no index: a slice, out of line so that an item write
// saves no more registers than it needs.
template <const ListSpec& L, class Item>
[[gnu::noinline]] int ass_subscript_slice(PyObject* self, Py_ssize_t length, PyObject* key, PyObject* value) {
    if (!PySlice_Check(key)) {
        not_a_key(key);
        return -1;
    }
    Py_ssize_t start, step, n;
    if (!unpack_slice(key, length, &start, &step, &n)) return -1;
    if (value == nullptr) {
        if (L.fixed_length) return refuse_deletion<L>();
        return remove_slice<L>(self, start, step, n);
    }
    return assign_slice<L, Item>(self, start, step, n, value);
}

template <const ListSpec& L, class Item>
int mp_ass_subscript(PyObject* self, PyObject* key, PyObject* value) {
    Py_ssize_t length = read_length<L>(self);
    if (length < 0) return -1;
    if (!is_index_key(key)) return ass_subscript_slice<L, Item>(self, length, key, value);
    Py_ssize_t index;
    if (!index_key(key, length, &index)) return -1;
    return sq_ass_item<L, Item>(self, index, value);
}

// ------------------------------------------------------- building new lists

// The items of another operand, classified before any item is read.
struct Operand {
    PyObject* fast = nullptr;      // an exact list or tuple
    PyObject* sequence = nullptr;  // a sized sequence (borrowed)
    PyObject* iterable = nullptr;  // anything else iterable (borrowed)
    Py_ssize_t size = 0;           // items known in advance
    ~Operand() { Py_XDECREF(fast); }
};

inline bool classify(PyObject* value, Operand* operand) {
    if (PyList_CheckExact(value) || PyTuple_CheckExact(value)) {
        operand->fast = PySequence_Fast(value, "argument must be iterable");
        if (operand->fast == nullptr) return false;
        operand->size = PySequence_Fast_GET_SIZE(operand->fast);
        return true;
    }
    if (PySequence_Check(value) && Py_TYPE(value)->tp_as_sequence->sq_length != nullptr) {
        operand->size = PySequence_Size(value);
        if (operand->size < 0) return false;
        operand->sequence = value;
        return true;
    }
    if (!PyShlObject_HasIter(value)) {
        PyErr_SetString(PyExc_ValueError, "argument must be iterable or sequence");
        return false;
    }
    operand->iterable = value;
    return true;
}

inline PyObject* iterator_of(PyObject* value) {
    PyObject* iterator = PyObject_GetIter(value);
    if (iterator == nullptr && !PyErr_Occurred()) PyErr_SetString(PyExc_ValueError, "argument must be iterable");
    return iterator;
}

// Puts the operand's items after the first `offset` slots of result.
inline bool append_operand(PyObject* result, Py_ssize_t offset, const Operand& operand) {
    if (operand.fast != nullptr) {
        // its size was taken before the wrapper's items were read, which can
        // run Python code that shrinks it: the slots of items gone are dropped
        for (Py_ssize_t i = 0; i < operand.size; ++i) {
            PyObject* item = held_item(operand.fast, i);
            if (item == nullptr) return PyList_SetSlice(result, offset + i, offset + operand.size, nullptr) == 0;
            PyList_SET_ITEM(result, offset + i, item);
        }
        return true;
    }
    if (operand.sequence != nullptr) {
        for (Py_ssize_t i = 0; i < operand.size; ++i) {
            PyObject* item = PySequence_GetItem(operand.sequence, i);
            if (item == nullptr) return false;
            PyList_SET_ITEM(result, offset + i, item);
        }
        return true;
    }
    PyObject* iterator = iterator_of(operand.iterable);
    if (iterator == nullptr) return false;
    while (PyObject* item = PyIter_Next(iterator)) {
        int status = PyList_Append(result, item);
        Py_DECREF(item);
        if (status < 0) {
            Py_DECREF(iterator);
            return false;
        }
    }
    Py_DECREF(iterator);
    return !PyErr_Occurred();
}

// The list's n items into slots [0, n) of a new list of n + extra slots.
using FillFirst = bool (*)(PyObject* self, PyObject* result, Py_ssize_t n);

inline PyObject* concat_with(PyObject* self, Py_ssize_t n, PyObject* other, FillFirst fill) {
    Operand operand;
    if (!classify(other, &operand)) return nullptr;
    if (operand.size > PY_SSIZE_T_MAX - n) return PyErr_NoMemory();
    PyObject* result = new_list(n + (operand.iterable ? 0 : operand.size));
    if (result == nullptr) return nullptr;
    if (!fill(self, result, n) || !append_operand(result, n, operand)) {
        Py_DECREF(result);
        return nullptr;
    }
    return result;
}

// A list of n * count slots holding the first n slots' items count times.
// With read_all a count of 0 or less still reads every item once (and
// fails with a failing read); the list stays empty.
inline PyObject* repeat_of(PyObject* self, Py_ssize_t n, Py_ssize_t count, FillFirst fill, bool read_all = false) {
    if (n == 0 || (count <= 0 && !read_all)) return PyList_New(0);
    if (count <= 0) {
        PyObject* items = PyList_New(n);
        if (items == nullptr) return nullptr;
        bool read = fill(self, items, n);
        Py_DECREF(items);
        return read ? PyList_New(0) : nullptr;
    }
    if (multiply_overflows(n, count)) return PyErr_NoMemory();
    PyObject* result = new_list(n * count);
    if (result == nullptr) return nullptr;
    if (!fill(self, result, n)) {
        Py_DECREF(result);
        return nullptr;
    }
    for (Py_ssize_t i = 0; i < n; ++i) {
        PyObject* item = PyList_GET_ITEM(result, i);
        for (Py_ssize_t copy = 1; copy < count; ++copy) PyList_SET_ITEM(result, i + copy * n, Py_NewRef(item));
    }
    return result;
}

template <const ListSpec& L, class Item>
bool fill_list(PyObject* self, PyObject* result, Py_ssize_t n) {
    return fill_from_list<L, Item>(self, result, 0, n);
}

template <const ListSpec& L, class Item>
PyObject* sq_concat(PyObject* self, PyObject* other) {
    Py_ssize_t n = sq_length<L>(self);
    if (n < 0) return nullptr;
    return concat_with(self, n, other, fill_list<L, Item>);
}

template <const ListSpec& L, class Item>
PyObject* sq_repeat(PyObject* self, Py_ssize_t count) {
    Py_ssize_t n = sq_length<L>(self);
    if (n < 0) return nullptr;
    return repeat_of(self, n, count, fill_list<L, Item>, L.repeat_reads_items);
}

template <const ListSpec& L, class Item>
PyObject* copy(PyObject* self, PyObject*) {
    return sq_repeat<L, Item>(self, 1);
}

// A collection has no indexed access: its items come from its iterator,
// checked against the length read first.
template <const ListSpec& L>
bool fill_by_walking(PyObject* self, PyObject* result, Py_ssize_t n) {
    static const char kModified[] = "the collection was modified during the operation";
    PyObject* iterator = PyObject_GetIter(self);
    if (iterator == nullptr) {
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_ValueError, kModified);
        return false;
    }
    Py_ssize_t taken = 0;
    bool ok = true;
    while (PyObject* item = PyIter_Next(iterator)) {
        if (taken == n) {
            Py_DECREF(item);
            ok = false;
            break;
        }
        PyList_SET_ITEM(result, taken++, item);
    }
    Py_DECREF(iterator);
    if (PyErr_Occurred()) return false;
    if (!ok || taken != n) {
        PyErr_SetString(PyExc_ValueError, kModified);
        return false;
    }
    return true;
}

template <const ListSpec& L>
PyObject* collection_concat(PyObject* self, PyObject* other) {
    Py_ssize_t n = sq_length<L>(self);
    if (n < 0) return nullptr;
    return concat_with(self, n, other, fill_by_walking<L>);
}

template <const ListSpec& L>
PyObject* collection_repeat(PyObject* self, Py_ssize_t count) {
    Py_ssize_t n = sq_length<L>(self);
    if (n < 0) return nullptr;
    if (count <= 0) return PyList_New(0);
    return repeat_of(self, n, count, fill_by_walking<L>);
}

template <const ListSpec& L>
PyObject* collection_copy(PyObject* self, PyObject*) {
    return collection_repeat<L>(self, 1);
}

// ------------------------------------------------------------- list methods

template <const ListSpec& L, class Item>
bool add_item(PyObject* self, PyObject* value) {
    Converted<Item> item(value);
    if (!item.ok) return false;
    using Fn = int32_t (*)(void*, Native<Item>);
    member_entry<L, Fn>(L.add)(fn_handle_of(self), item.native());
    return !PyErr_Occurred();
}

template <const ListSpec& L, class Item>
PyObject* append(PyObject* self, PyObject* value) {
    if (!add_item<L, Item>(self, value)) return nullptr;
    Py_RETURN_NONE;
}

template <const ListSpec& L, class Item>
PyObject* insert(PyObject* self, PyObject* args) {
    Py_ssize_t index;
    PyObject* value;
    if (!PyArg_ParseTuple(args, "nO:insert", &index, &value)) return nullptr;
    if (out_of_int32(index)) return nullptr;
    Converted<Item> item(value);
    if (!item.ok) return nullptr;
    using Fn = int32_t (*)(void*, int32_t, Native<Item>);
    entry<L, Fn>(L.insert)(fn_handle_of(self), static_cast<int32_t>(index), item.native());
    if (PyErr_Occurred()) return nullptr;
    Py_RETURN_NONE;
}

template <const ListSpec& L>
bool reserve(PyObject* self, Py_ssize_t count) {
    if (L.ensure_capacity < 0) return true;
    if (out_of_int32(count, "the value of 'count' (%zi) is out of the INT32 range")) return false;
    entry<L, int32_t (*)(void*, int32_t)>(L.ensure_capacity)(fn_handle_of(self), static_cast<int32_t>(count));
    return !PyErr_Occurred();
}

template <const ListSpec& L, class Item>
bool extend_list(PyObject* self, PyObject* value) {
    VariantArg source{0, nullptr};
    if (fn_conv_py_obj_to_clr_gen_not_null_handle(value, &source)) {
        int32_t done = entry<L, int32_t (*)(void*, VariantArg*)>(L.inplace_concat)(fn_handle_of(self), &source);
        if (PyErr_Occurred()) return false;
        if (done == 1) return true;
    }
    if (PyList_CheckExact(value) || PyTuple_CheckExact(value)) {
        PyObject* items = PySequence_Fast(value, "argument must be iterable");
        if (items == nullptr) return false;
        Py_ssize_t size = PySequence_Fast_GET_SIZE(items);
        bool ok = reserve<L>(self, size);
        for (Py_ssize_t i = 0; ok && i < size; ++i) {
            PyObject* item = held_item(items, i);
            if (item == nullptr) break;  // shrunk by a conversion: the items it still had
            ok = add_item<L, Item>(self, item);
            Py_DECREF(item);
        }
        Py_DECREF(items);
        return ok;
    }
    if (PySequence_Check(value) && Py_TYPE(value)->tp_as_sequence->sq_length != nullptr) {
        Py_ssize_t size = PySequence_Size(value);
        if (size < 0 || !reserve<L>(self, size)) return false;
        for (Py_ssize_t i = 0; i < size; ++i) {
            PyObject* item = PySequence_GetItem(value, i);
            if (item == nullptr) return false;
            bool ok = add_item<L, Item>(self, item);
            Py_DECREF(item);
            if (!ok) return false;
        }
        return true;
    }
    if (!PyShlObject_HasIter(value)) {
        PyErr_SetString(PyExc_ValueError, "argument must be iterable or sequence");
        return false;
    }
    PyObject* iterator = iterator_of(value);
    if (iterator == nullptr) return false;
    while (PyObject* item = PyIter_Next(iterator)) {
        bool ok = add_item<L, Item>(self, item);
        Py_DECREF(item);
        if (!ok) {
            Py_DECREF(iterator);
            return false;
        }
    }
    Py_DECREF(iterator);
    return !PyErr_Occurred();
}

template <const ListSpec& L, class Item>
PyObject* extend(PyObject* self, PyObject* value) {
    if (!extend_list<L, Item>(self, value)) return nullptr;
    Py_RETURN_NONE;
}

template <const ListSpec& L, class Item>
PyObject* sq_inplace_concat(PyObject* self, PyObject* value) {
    if (!extend_list<L, Item>(self, value)) return nullptr;
    return Py_NewRef(self);
}

template <const ListSpec& L>
PyObject* sq_inplace_repeat(PyObject* self, Py_ssize_t count) {
    if (out_of_int32(count, "the value of 'count' (%zi) is out of the INT32 range")) return nullptr;
    entry<L, int32_t (*)(void*, int32_t)>(L.inplace_repeat)(fn_handle_of(self), static_cast<int32_t>(count));
    if (PyErr_Occurred()) return nullptr;
    return Py_NewRef(self);
}

template <const ListSpec& L, class Item>
PyObject* remove(PyObject* self, PyObject* value) {
    Converted<Item> item(value);
    if (!item.ok) return nullptr;
    using Fn = int32_t (*)(void*, Native<Item>);
    int32_t removed = member_entry<L, Fn>(L.remove)(fn_handle_of(self), item.native());
    if (PyErr_Occurred()) return nullptr;
    if (removed == 0) {
        PyErr_SetString(PyExc_ValueError, "list.remove(x): x not in list");
        return nullptr;
    }
    Py_RETURN_NONE;
}

template <const ListSpec& L, class Item>
PyObject* pop(PyObject* self, PyObject* args) {
    Py_ssize_t given = PyTuple_GET_SIZE(args);
    if (fn_check_args_count_out_of_range(given, "pop", 0, 1)) return nullptr;
    Py_ssize_t index = 0;
    if (given == 1 && !fn_conv_py_optional_to_ssize_t(args, &index)) return nullptr;
    if (out_of_int32(index)) return nullptr;
    typename Item::Result item{};
    using Fn = int32_t (*)(void*, int32_t, int32_t, typename Item::Result*);
    int32_t code = entry<L, Fn>(L.pop)(fn_handle_of(self), static_cast<int32_t>(given), static_cast<int32_t>(index), &item);
    return read_result<Item>(code, item, "pop from empty list");
}

template <const ListSpec& L, int ListSpec::*Slot>
PyObject* call_plain(PyObject* self, PyObject*) {
    auto fn = Slot == &ListSpec::clear ? member_entry<L, int32_t (*)(void*)>(L.*Slot) : entry<L, int32_t (*)(void*)>(L.*Slot);
    fn(fn_handle_of(self));
    if (PyErr_Occurred()) return nullptr;
    Py_RETURN_NONE;
}

template <const ListSpec& L, class Item>
PyObject* index(PyObject* self, PyObject* args) {
    Py_ssize_t given = PyTuple_GET_SIZE(args);
    // the bounds' __index__ runs after the item is converted (released also
    // when a later argument fails to parse)
    LentItem<Item> item;
    item.scope.hold();
    Py_ssize_t start = 0, stop = 0;
    if (!PyArg_ParseTuple(args, "O&|nn:index", Item::convert, &item.local, &start, &stop)) return nullptr;
    if (out_of_int32(start) || out_of_int32(stop)) return nullptr;
    using Fn = int32_t (*)(void*, int32_t, int32_t, int32_t, int32_t, Native<Item>);
    int32_t found = entry<L, Fn>(L.index_by)(fn_handle_of(self), given >= 2 ? 1 : 0, static_cast<int32_t>(start),
                                             given >= 3 ? 1 : 0, static_cast<int32_t>(stop), Item::pass(item.local));
    if (PyErr_Occurred()) return nullptr;
    if (found < 0) {
        PyErr_SetString(PyExc_ValueError, "value is not in list");
        return nullptr;
    }
    return PyLong_FromLong(found);
}

template <const ListSpec& L>
PyObject* sort(PyObject* self, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"key", "reverse", nullptr};
    PyObject* key = Py_None;
    int reverse = 0;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "|Op:sort", const_cast<char**>(keywords), &key, &reverse))
        return nullptr;
    if (key != Py_None) {
        PyErr_SetString(PyExc_ValueError, "custom sorting key is not supported");
        return nullptr;
    }
    entry<L, int32_t (*)(void*, int32_t)>(L.sort)(fn_handle_of(self), reverse ? 1 : 0);
    if (PyErr_Occurred()) return nullptr;
    Py_RETURN_NONE;
}

}  // namespace tzlist
