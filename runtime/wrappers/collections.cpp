/*
 * Exposes managed lists, arrays and collections to Python as wrapper types, and lets managed code
 * work on Python lists and sequences through callbacks. A wrapper type is put together from a
 * ProtocolSpec, which drives creation, conversion and validity checks, and a ListSpec, which maps
 * list operations to positions in a host's table of entry names. Python calls travel from the slot
 * and method tables into shared templates instantiated with those specs. The converters turn
 * Python arguments into VariantArg values and managed results into wrappers. In the other
 * direction the callbacks report failure through negative codes or null, and some take over the
 * item reference they are given.
 */
#include "collections.h"

#include "../convert/identifiers.h"
#include "list_protocol.h"
#include "protocol_support.h"
#include "protocols.h"

namespace {

// ------------------------------------------------------------------ hosts

constexpr const char* kIColEntries[] = {"SqLength",   "SqContains", "CountOf",   "btp_IsAssignable",
                                        "btp_TypeOf", "btp_CastTo", "btp_CastAs"};
// Has no SqLength, which is why list code built on this host takes its length from the collection
// host instead.
constexpr const char* kIListEntries[] = {
    "SqGetItem",      "SqGetItemNoCheck", "SqSetItem",   "SqSetItemNoCheck", "Add",        "Insert",
    "Remove",         "RemoveAt",         "Pop",         "Clear",            "SqInplaceConcat",
    "SqInplaceRepeat", "MpSetItems",      "MpRemoveItems", "Reverse",        "Sort",       "IndexBy",
    "SqContains",     "CountOf",          "btp_IsAssignable", "btp_TypeOf",  "btp_CastTo", "btp_CastAs"};
constexpr const char* kArrayEntries[] = {
    "SqLength", "SqContains", "SqGetItem", "SqGetItemNoCheck", "SqSetItem",        "SqSetItemNoChek",
    "MpSetItems", "Reverse",  "Sort",      "IndexBy",          "CountOf",          "btp_IsAssignable",
    "btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs"};
// The order differs from the managed list table: Add is 1 here but 4 there, so indices can't be
// copied from one spec to another.
constexpr const char* kArrListEntries[] = {
    "SqLength",  "Add",        "Remove",      "Clear",           "SqContains",      "SqGetItem",
    "SqGetItemNoCheck", "SqSetItem", "SqSetItemNoChek", "Insert", "RemoveAt",      "Pop",
    "SqInplaceConcat", "SqInplaceRepeat", "MpSetItems", "MpRemoveItems", "Reverse", "Sort",
    "IndexBy",   "CountOf",    "EnsureCapacity", "btp_IsAssignable", "btp_TypeOf", "btp_CastTo",
    "btp_ReInterpretObj", "btp_CastAs"};
constexpr const char* kColBaseEntries[] = {"btp_IsAssignable", "btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj",
                                           "btp_CastAs"};

// The function-local static builds the host on the first call and returns the same object
// afterwards. Specs store the function rather than the object, so they can be constexpr while
// construction waits until the host is needed. The template argument matches the number of names
// in the table, 7 here.
const HostBase& PyHost_ph_ICol() {
    static Host<7> host("Tazvel.Braxil.Interop.SiApiCntCollection", kIColEntries);
    return host;
}
const HostBase& PyHost_ph_IList() {
    static Host<23> host("Tazvel.Braxil.Interop.SiApiCntList", kIListEntries);
    return host;
}
const HostBase& PyHost_ph_Array() {
    static Host<16> host("Tazvel.Braxil.Interop.SiApiArray", kArrayEntries);
    return host;
}
const HostBase& PyHost_ph_ArrList() {
    static Host<26> host("Tazvel.Braxil.Interop.SiApiArrayList", kArrListEntries);
    return host;
}
const HostBase& PyHost_ph_ColBase() {
    static Host<5> host("Tazvel.Braxil.Interop.SiApiCollectionBase", kColBaseEntries);
    return host;
}
const HostBase& PyHost_ph_RoColBase() {
    static Host<5> host("Tazvel.Braxil.Interop.SiApiReadOnlyCollectionBase", kColBaseEntries);
    return host;
}

// ------------------------------------------------------------- states

constexpr auto icol_host_invalid = host_is_not_valid<PyHost_ph_ICol>;
constexpr auto ilist_host_invalid = host_is_not_valid<PyHost_ph_IList>;
constexpr auto icol_state = host_state<PyHost_ph_ICol, wrpPye_bltp_iterable_is_not_valid>;
// Includes the collection host because the list wrapper's length comes from there, and the
// iterable check because its tp_iter is the shared iterable one.
constexpr auto ilist_state = host_state<PyHost_ph_IList, icol_host_invalid, wrpPye_bltp_iterable_is_not_valid>;
constexpr auto array_state = host_state<PyHost_ph_Array, wrpPye_bltp_iterable_is_not_valid>;
constexpr auto arrlist_state = host_state<PyHost_ph_ArrList, wrpPye_bltp_iterable_is_not_valid>;
// The wrapper borrows its list operations from kIList and its length from kICol, so both of those
// hosts must be valid besides its own.
constexpr auto colbase_state =
    host_state<PyHost_ph_ColBase, ilist_host_invalid, icol_host_invalid, wrpPye_bltp_iterable_is_not_valid>;
constexpr auto rocolbase_state = host_state<PyHost_ph_RoColBase, icol_host_invalid, wrpPye_bltp_iterable_is_not_valid>;
#undef TZ_STATE

// ---------------------------------------------------------- list specs

//                      host             length host      len  cont count get  nock set  snck add  ins  rem  rmat pop  clr  icat irep sets rems rev  sort idx  ens
constexpr ListSpec kICol{PyHost_ph_ICol, PyHost_ph_ICol, 0, 1, 2, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, false, false};
// The second host is the collection host, so length index 0 refers to its SqLength, not to this
// host's entry 0, which is SqGetItem. The remaining indices count into kIListEntries, for example
// 17 for SqContains and 18 for CountOf. A -1 marks an operation the host has no entry for.
constexpr ListSpec kIList{PyHost_ph_IList, PyHost_ph_ICol, 0, 17, 18, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, -1, false, false};
// Operations that would change the number of elements are -1, so the array tables below must not
// register methods or slots that need them. Setting several items (6), reversing (7) and sorting
// (8) work in place and stay available.
constexpr ListSpec kArray{PyHost_ph_Array, PyHost_ph_Array, 0, 1, 10, 2, 3, 4, 5, -1, -1, -1, -1, -1, -1, -1, -1, 6, -1, 7, 8, 9, -1, false, true};
constexpr ListSpec kArrList{PyHost_ph_ArrList, PyHost_ph_ArrList, 0, 4, 19, 5, 6, 7, 8, 1, 9, 2, 10, 11, 3, 12, 13, 14, 15, 16, 17, 18, 20, true, false};

// ----------------------------------------------------- protocol specs

constexpr ProtocolSpec kIColProtocol{&wrpPye_tyds_IColWrapper, PyHost_ph_ICol, icol_state, 3, 4, 5, 6, "List"};
constexpr ProtocolSpec kIListProtocol{&wrpPye_tyds_IListWrapper, PyHost_ph_IList, ilist_state, 19, 20, 21, 22, "List"};
// The four numbers are the positions of btp_IsAssignable, btp_TypeOf, btp_CastTo and btp_CastAs.
// The trailing 14 is btp_ReInterpretObj, which sits between the last two in the entry table and is
// left out of the interface specs, whose hosts lack it.
constexpr ProtocolSpec kArrayProtocol{&wrpPye_tyds_ArrayWrapper, PyHost_ph_Array, array_state, 11, 12, 13, 15,
                                      "Array", 14};
constexpr ProtocolSpec kArrListProtocol{&wrpPye_tyds_ArrListWrapper, PyHost_ph_ArrList, arrlist_state, 21, 22, 23, 25,
                                        "ArrayList", 24};
constexpr ProtocolSpec kColBaseProtocol{&wrpPye_tyds_ColBaseWrapper, PyHost_ph_ColBase, colbase_state, 0, 1, 2, 4,
                                        "CollectionBase", 3};
constexpr ProtocolSpec kRoColBaseProtocol{&wrpPye_tyds_RoColBaseWrapper, PyHost_ph_RoColBase, rocolbase_state, 0, 1, 2,
                                          4, "ReadOnlyCollectionBase", 3};

// ----------------------------------------------------------- converters

bool is_sized_sequence(PyObject* value) {
    // PySequence_Check passes when the type has sq_item, so tp_as_sequence is known to be non-null
    // when it is read. A dict fails the check, while tuple and str pass. The length slot is tested
    // separately because a type may support indexing without having a size.
    return PySequence_Check(value) && Py_TYPE(value)->tp_as_sequence->sq_length != nullptr;
}

// The list and collection converters: None, the wrapper itself, a bound
// object the protocol accepts, then a Python container passed as itself.
template <const ProtocolSpec& P, bool List>
int interface_argument(PyObject* value, VariantArg* out) {
    // An exact type test, so a subtype of the wrapper goes on to the bound-object branch. None
    // becomes a null handle and counts as a successful conversion.
    if (value == Py_None || Py_TYPE(value) == P.type) {
        out->kind = kVariantHandle;
        out->value = value == Py_None ? nullptr : fn_handle_of(value);
        return 1;
    }
    // Bound objects must be settled before the container tests: one that also has a length and an
    // iterator would otherwise be passed on as a plain Python container. A bound object of an
    // unsuitable type is refused here and doesn't fall through.
    if (fn_conv_py_obj_to_clr_gen_not_null_handle(value, out)) {
        if (protocol_invalidate<P>()) return 0;
        int32_t assignable = P.host().template entry<ProtocolIsAssignableFn>(P.is_assignable)(out);
        // The entry returns a plain integer, so an exception raised during the call shows up only
        // as a pending Python error and has to be checked before the answer is used.
        if (PyErr_Occurred()) return 0;
        return assignable ? 1 : fn_refuse_value(P.interface_name, value);
    }
    // With List set, a list goes out as kVariantPyObject and a tuple reaches the next test and
    // goes out as kVariantPySequence. Without it, a tuple goes out as kVariantPyObject, since a
    // length and an iterator are enough for a collection.
    if (List ? PyList_Check(value) : (PyShlObject_HasLength(value) && PyShlObject_HasIter(value))) {
        out->kind = kVariantPyObject;
        out->value = value;
        return 1;
    }
    if (List && is_sized_sequence(value)) {
        out->kind = kVariantPySequence;
        out->value = value;
        return 1;
    }
    return fn_refuse_value(P.interface_name, value);
}

// The class converters: subtypes of the wrapper pass as they are; bound
// reference objects are asked about with their bare handle.
template <const ProtocolSpec& P>
int class_argument(PyObject* value, VariantArg* out) {
    void* handle = nullptr;
    int found = fn_class_handle(P, value, &handle);
    // A negative result leaves the value undecided and lets the container tests run. Zero or more
    // is already the converter's answer and is returned unchanged, so 0 still means failure even
    // though out has been filled.
    if (found >= 0) {
        out->kind = kVariantHandle;
        out->value = handle;
        return found;
    }
    if (PyList_Check(value)) {
        out->kind = kVariantPyObject;
        out->value = value;
        return 1;
    }
    if (is_sized_sequence(value)) {
        out->kind = kVariantPySequence;
        out->value = value;
        return 1;
    }
    return fn_refuse_value(P.interface_name, value);
}

// ------------------------------------------------------------ type tables

using namespace tzlist;

// Also serves the managed list and both collection base wrappers, since their length comes from
// the collection host too. The all-null row ends the table for CPython.
PyGetSetDef icol_getset[] = {
    {"length", length_property<kICol>, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
PyGetSetDef array_getset[] = {
    {"length", length_property<kArray>, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
PyGetSetDef arrlist_getset[] = {
    {"length", length_property<kArrList>, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// Zero-initialized, so slots not assigned here stay null. Without sq_item the wrapper can't be
// indexed, and PySequence_Check is false for it.
PySequenceMethods icol_sequence = [] {
    PySequenceMethods methods{};
    methods.sq_length = sq_length<kICol>;
    methods.sq_concat = collection_concat<kICol>;
    methods.sq_repeat = collection_repeat<kICol>;
    methods.sq_contains = sq_contains<kICol, VariantItem>;
    return methods;
}();

// Length is the LengthSpec's (a managed list's comes from its collection host).
template <const ListSpec& L, const ListSpec& LengthSpec, bool InPlace>
PySequenceMethods list_sequence() {
    PySequenceMethods methods{};
    methods.sq_length = sq_length<LengthSpec>;
    methods.sq_concat = sq_concat<L, VariantItem>;
    methods.sq_repeat = sq_repeat<L, VariantItem>;
    methods.sq_item = sq_item<L, VariantItem>;
    methods.sq_ass_item = sq_ass_item<L, VariantItem>;
    methods.sq_contains = sq_contains<L, VariantItem>;
    // Arrays leave these slots null because kArray has no entries behind them. Python then falls
    // back to sq_concat and sq_repeat, so += on an array rebinds the name to the result of a
    // concatenation instead of growing the array.
    if constexpr (InPlace) {
        methods.sq_inplace_concat = sq_inplace_concat<L, VariantItem>;
        methods.sq_inplace_repeat = sq_inplace_repeat<L>;
    }
    return methods;
}

// Python's obj[key] tries mp_subscript before sq_item, so subscripts from Python code arrive here,
// while PySequence_GetItem uses the sequence slot. Both tables must therefore be built from the
// same ListSpec to agree.
template <const ListSpec& L, const ListSpec& LengthSpec>
PyMappingMethods list_mapping() {
    PyMappingMethods methods{};
    methods.mp_length = sq_length<LengthSpec>;
    methods.mp_subscript = mp_subscript<L, VariantItem>;
    methods.mp_ass_subscript = mp_ass_subscript<L, VariantItem>;
    return methods;
}

PySequenceMethods ilist_sequence = list_sequence<kIList, kICol, true>();
PyMappingMethods ilist_mapping = list_mapping<kIList, kICol>();
PySequenceMethods array_sequence = list_sequence<kArray, kArray, false>();
PyMappingMethods array_mapping = list_mapping<kArray, kArray>();
PySequenceMethods arrlist_sequence = list_sequence<kArrList, kArrList, true>();
PyMappingMethods arrlist_mapping = list_mapping<kArrList, kArrList>();

// Shared by the collection wrapper and the read-only collection base. Both run on kICol, whatever
// host the wrapper's own protocol uses.
#define TZ_ICOL_METHODS                                                               \
    {"count", count<kICol, VariantItem>, METH_O, nullptr},                            \
        {"copy", collection_copy<kICol>, METH_NOARGS, nullptr},                       \
        {"contains", contains<kICol, VariantItem>, METH_O, nullptr}

// L must have an index for each operation named here, so the macro fits kIList but not kArray.
// sort takes keywords and thus has a third parameter; the cast makes it fit the table, and
// METH_KEYWORDS makes CPython call it with the right signature.
#define TZ_ILIST_METHODS(L)                                                                           \
    {"append", append<L, VariantItem>, METH_O, nullptr},                                              \
        {"insert", insert<L, VariantItem>, METH_VARARGS, nullptr},                                    \
        {"extend", extend<L, VariantItem>, METH_O, nullptr},                                          \
        {"remove", remove<L, VariantItem>, METH_O, nullptr}, {"pop", pop<L, VariantItem>, METH_VARARGS, nullptr},   \
        {"clear", call_plain<L, &ListSpec::clear>, METH_NOARGS, nullptr},                             \
        {"index", index<L, VariantItem>, METH_VARARGS, nullptr},                                      \
        {"count", count<L, VariantItem>, METH_O, nullptr},                                            \
        {"contains", contains<L, VariantItem>, METH_O, nullptr},                                      \
        {"sort", reinterpret_cast<PyCFunction>(sort<L>), METH_VARARGS | METH_KEYWORDS, nullptr},      \
        {"reverse", call_plain<L, &ListSpec::reverse>, METH_NOARGS, nullptr},                         \
        {"copy", copy<L, VariantItem>, METH_NOARGS, nullptr}

PyMethodDef icol_methods[] = {TZ_ICOL_METHODS, TZ_PROTOCOL_HELPER_METHODS(kIColProtocol), {nullptr, nullptr, 0, nullptr}};
PyMethodDef ilist_methods[] = {TZ_ILIST_METHODS(kIList), TZ_PROTOCOL_HELPER_METHODS(kIListProtocol),
                               {nullptr, nullptr, 0, nullptr}};
// Written out because the array lacks append, insert, extend, remove, pop and clear, whose indices
// in kArray are -1.
PyMethodDef array_methods[] = {
    {"index", index<kArray, VariantItem>, METH_VARARGS, nullptr},
    {"count", count<kArray, VariantItem>, METH_O, nullptr},
    {"sort", reinterpret_cast<PyCFunction>(sort<kArray>), METH_VARARGS | METH_KEYWORDS, nullptr},
    {"reverse", call_plain<kArray, &ListSpec::reverse>, METH_NOARGS, nullptr},
    {"copy", copy<kArray, VariantItem>, METH_NOARGS, nullptr},
    {"contains", contains<kArray, VariantItem>, METH_O, nullptr},
    TZ_CLASS_PROTOCOL_HELPER_METHODS(kArrayProtocol),
    {nullptr, nullptr, 0, nullptr},
};
PyMethodDef arrlist_methods[] = {
    {"extend", extend<kArrList, VariantItem>, METH_O, nullptr},
    {"append", append<kArrList, VariantItem>, METH_O, nullptr},
    {"insert", insert<kArrList, VariantItem>, METH_VARARGS, nullptr},
    {"remove", remove<kArrList, VariantItem>, METH_O, nullptr},
    {"pop", pop<kArrList, VariantItem>, METH_VARARGS, nullptr},
    {"clear", call_plain<kArrList, &ListSpec::clear>, METH_NOARGS, nullptr},
    {"index", index<kArrList, VariantItem>, METH_VARARGS, nullptr},
    {"count", count<kArrList, VariantItem>, METH_O, nullptr},
    {"sort", reinterpret_cast<PyCFunction>(sort<kArrList>), METH_VARARGS | METH_KEYWORDS, nullptr},
    {"reverse", call_plain<kArrList, &ListSpec::reverse>, METH_NOARGS, nullptr},
    {"copy", copy<kArrList, VariantItem>, METH_NOARGS, nullptr},
    {"contains", contains<kArrList, VariantItem>, METH_O, nullptr},
    TZ_CLASS_PROTOCOL_HELPER_METHODS(kArrListProtocol),
    {nullptr, nullptr, 0, nullptr},
};
// The list methods run through kIList, while the helper methods use this wrapper's own protocol,
// so the two groups reach different hosts.
PyMethodDef colbase_methods[] = {TZ_ILIST_METHODS(kIList), TZ_CLASS_PROTOCOL_HELPER_METHODS(kColBaseProtocol),
                                 {nullptr, nullptr, 0, nullptr}};
PyMethodDef rocolbase_methods[] = {TZ_ICOL_METHODS, TZ_CLASS_PROTOCOL_HELPER_METHODS(kRoColBaseProtocol),
                                   {nullptr, nullptr, 0, nullptr}};

// Stores the table pointers without copying the tables, so they must live as long as the type; the
// callers pass namespace-scope arrays and structs. A null mapping leaves the type without
// subscripting. The shared tp_iter is the reason the protocol states include the iterable check.
PyTypeObject collection_type(newfunc creation, PyMethodDef* methods, PySequenceMethods* sequence,
                             PyMappingMethods* mapping, PyGetSetDef* getset) {
    PyTypeObject type = fn_protocol_type(sizeof(PySealTpObject), creation, methods);
    type.tp_as_sequence = sequence;
    type.tp_as_mapping = mapping;
    type.tp_getset = getset;
    type.tp_iter = wrpPye_bltp_iterable_iter;
    return type;
}

}  // namespace

PyTypeObject wrpPye_tyds_IColWrapper =
    collection_type(protocol_tp_new<kIColProtocol>, icol_methods, &icol_sequence, nullptr, icol_getset);
PyTypeObject wrpPye_tyds_IListWrapper =
    collection_type(protocol_tp_new<kIListProtocol>, ilist_methods, &ilist_sequence, &ilist_mapping, icol_getset);
PyTypeObject wrpPye_tyds_ArrayWrapper = [] {
    PyTypeObject type =
        collection_type(protocol_tp_new<kArrayProtocol>, array_methods, &array_sequence, &array_mapping, array_getset);
    type.tp_flags |= Py_TPFLAGS_BASETYPE;  // the typed arrays derive from it (statically)
    return type;
}();
PyTypeObject wrpPye_tyds_ArrListWrapper = collection_type(protocol_tp_new<kArrListProtocol>, arrlist_methods,
                                                          &arrlist_sequence, &arrlist_mapping, arrlist_getset);
// Reuses the managed list's slot tables, so indexing and in-place operators go through the list
// host and length through the collection host.
PyTypeObject wrpPye_tyds_ColBaseWrapper = collection_type(protocol_tp_new<kColBaseProtocol>, colbase_methods,
                                                          &ilist_sequence, &ilist_mapping, icol_getset);
// Takes the collection's slots and no mapping, which leaves it with length, containment,
// concatenation, repetition and iteration but no indexing.
PyTypeObject wrpPye_tyds_RoColBaseWrapper =
    collection_type(protocol_tp_new<kRoColBaseProtocol>, rocolbase_methods, &icol_sequence, nullptr, icol_getset);

// With List false, a Python object with a length and an iterator is enough; it needs no indexing.
int wrpPye_conv_py_to_clr_icollection(PyObject* value, VariantArg* out) {
    return interface_argument<kIColProtocol, false>(value, out);
}
int wrpPye_conv_py_to_clr_ilist(PyObject* value, VariantArg* out) {
    return interface_argument<kIListProtocol, true>(value, out);
}
// Unlike the two interface converters, the class converters leave wrappers and bound objects to
// fn_class_handle and accept lists and sized sequences, but not containers that merely have a
// length and an iterator.
int wrpPye_conv_py_to_clr_array(PyObject* value, VariantArg* out) { return class_argument<kArrayProtocol>(value, out); }
int wrpPye_conv_py_to_clr_arrlist(PyObject* value, VariantArg* out) {
    return class_argument<kArrListProtocol>(value, out);
}
int wrpPye_conv_py_to_clr_colbase(PyObject* value, VariantArg* out) {
    return class_argument<kColBaseProtocol>(value, out);
}
int wrpPye_conv_py_to_clr_rocolbase(PyObject* value, VariantArg* out) {
    return class_argument<kRoColBaseProtocol>(value, out);
}

PyObject* wrpPye_conv_clr_to_py_icollection(const VariantArg& value) { return protocol_result<kIColProtocol>(value); }
PyObject* wrpPye_conv_clr_to_py_ilist(const VariantArg& value) { return protocol_result<kIListProtocol>(value); }
PyObject* wrpPye_conv_clr_to_py_array(const VariantArg& value) { return protocol_result<kArrayProtocol>(value); }
PyObject* wrpPye_conv_clr_to_py_arrlist(const VariantArg& value) { return protocol_result<kArrListProtocol>(value); }
PyObject* wrpPye_conv_clr_to_py_colbase(const VariantArg& value) { return protocol_result<kColBaseProtocol>(value); }
PyObject* wrpPye_conv_clr_to_py_rocolbase(const VariantArg& value) {
    return protocol_result<kRoColBaseProtocol>(value);
}

// This check and the next ask about a single host. The four after them evaluate the wrapper's
// whole state, including the iterable check and any hosts it depends on.
bool wrpPye_bltp_icollection_is_not_valid(std::string& message) { return icol_host_invalid(message); }
bool wrpPye_bltp_ilist_is_not_valid(std::string& message) { return ilist_host_invalid(message); }
bool wrpPye_bltp_array_is_not_valid(std::string& message) { return fn_state_is_not_valid(array_state(), message); }
bool wrpPye_bltp_arrlist_is_not_valid(std::string& message) { return fn_state_is_not_valid(arrlist_state(), message); }
bool wrpPye_bltp_colbase_is_not_valid(std::string& message) { return fn_state_is_not_valid(colbase_state(), message); }
bool wrpPye_bltp_rocolbase_is_not_valid(std::string& message) {
    return fn_state_is_not_valid(rocolbase_state(), message);
}

// These forwarders give the kICol template instances external linkage and plain CPython
// signatures, so type tables outside this file can use them as slots and methods.
Py_ssize_t wrpPye_bltp_icol_sq_length(PyObject* self) { return sq_length<kICol>(self); }
PyObject* wrpPye_bltp_icol_length(PyObject* self, void* closure) { return length_property<kICol>(self, closure); }
PyObject* wrpPye_bltp_icol_sq_concat(PyObject* self, PyObject* other) { return collection_concat<kICol>(self, other); }
PyObject* wrpPye_bltp_icol_sq_repeat(PyObject* self, Py_ssize_t count) { return collection_repeat<kICol>(self, count); }
int wrpPye_bltp_icol_sq_contains(PyObject* self, PyObject* value) { return sq_contains<kICol, VariantItem>(self, value); }
PyObject* wrpPye_bltp_icol_count(PyObject* self, PyObject* value) { return count<kICol, VariantItem>(self, value); }
PyObject* wrpPye_bltp_icol_copy(PyObject* self, PyObject* unused) { return collection_copy<kICol>(self, unused); }
PyObject* wrpPye_bltp_icol_contains(PyObject* self, PyObject* value) {
    return contains<kICol, VariantItem>(self, value);
}

// -------------------------------------------------- list and sequence callbacks

namespace {

// Narrows a length for managed code. A negative length means the Python call has already set an
// error, so it passes through as -1 without replacing that error. 2147483647 is returned as it is;
// 2147483648 raises OverflowError and gives -1.
int32_t length_result(Py_ssize_t length) {
    if (length < 0) return -1;
    if (length > INT32_MAX) {
        PyErr_Format(PyExc_OverflowError, "the value of 'length' (%zi) is out of the INT32 range", length);
        return -1;
    }
    return static_cast<int32_t>(length);
}

// Items fetched from a Python sequence for the managed side stay alive for
// the next kLentItems fetches: the value handed out may borrow the item.
constexpr Py_ssize_t kLentItems = 256;
// One ring shared by all sequences, so fetches from one sequence also push out items lent from
// another. Slots start out null.
PyObject* g_lent_items[kLentItems];
Py_ssize_t g_next_lent = 0;

// Takes over the caller's reference and drops the one held in the slot being reused. The first
// item lent goes into slot 0 and is released by the 257th call, when the index has wrapped around.
// Py_XDECREF copes with slots not yet filled.
void lend(PyObject* item) {
    Py_XDECREF(g_lent_items[g_next_lent]);
    g_lent_items[g_next_lent] = item;
    g_next_lent = (g_next_lent + 1) % kLentItems;
}

// The first index whose element compares equal to item, -1 when none,
// -2 when an element can't be fetched or a comparison raised.
Py_ssize_t find_in_sequence(PyObject* sequence, PyObject* item, bool size_once) {
    // A failed size call gives -1, which skips the loop and is reported as -2 at the end. An empty
    // sequence also skips the loop but gives -1, not found.
    Py_ssize_t size = PySequence_Size(sequence);
    for (Py_ssize_t i = 0; size >= 0 && i < size; ++i) {
        PyObject* element = PySequence_GetItem(sequence, i);
        if (element == nullptr) {
            // Makes sure a failure comes with an exception, as callers report -2 without setting
            // one themselves.
            if (!PyErr_Occurred()) PyErr_SetString(PyExc_IndexError, "item is null");
            return -2;
        }
        // Identical objects count as equal without calling __eq__, so a NaN is found when the very
        // same object is in the sequence.
        int equal = PyObject_RichCompareBool(element, item, Py_EQ);
        Py_DECREF(element);
        if (equal < 0) return -2;
        if (equal) return i;
        // A comparison can run Python code that resizes the sequence. Reading the size again ends
        // the search cleanly when it shrinks; with size_once set, a sequence that shrinks makes
        // the next fetch fail and the result is -2.
        if (!size_once) size = PySequence_Size(sequence);
    }
    return size < 0 ? -2 : -1;
}

// Looks the method up by name, so a list subclass that overrides it is respected, unlike with the
// PyList_ functions used by some callbacks below. Returns a new reference, or null with an
// exception set.
PyObject* call_list_method(PyObject* list, PyObject* name, PyObject* argument) {
    return PyObject_CallMethodOneArg(list, name, argument);
}

}  // namespace

int32_t fn_clbk_ucol_list_length(PyObject* list) { return length_result(PyList_Size(list)); }
int32_t fn_clbk_ucol_sequence_length(PyObject* sequence) { return length_result(PySequence_Size(sequence)); }
int32_t fn_clbk_ucol_object_length(PyObject* object) { return length_result(PyObject_Size(object)); }

// Works by calling pop and dropping the item it returns. Negative positions follow Python's rule,
// so -1 removes the last item. On failure index_error_code runs while the exception is still
// pending.
int32_t fn_clbk_ucol_remove_at(PyObject* list, int32_t index) {
    PyObject* position = PyLong_FromLong(index);
    if (position == nullptr) return -1;
    PyObject* removed = call_list_method(list, PyWrpIdList_Pop, position);
    Py_DECREF(position);
    if (removed == nullptr) return index_error_code();
    Py_DECREF(removed);
    return 0;
}

int32_t fn_clbk_ucol_clear(PyObject* list) {
    PyObject* result = PyObject_CallMethodNoArgs(list, PyWrpIdList_Clear);
    if (result == nullptr) return -1;
    Py_DECREF(result);
    return 0;
}

// Returns a new reference that the caller must release, or null with an exception set.
PyObject* fn_clbk_ucol_get_enumerator(PyObject* object) {
    PyObject* iterator = PyObject_GetIter(object);
    if (iterator == nullptr && PyErr_Occurred()) return nullptr;
    // An exception from PyObject_GetIter has already been passed on above. What remains is a
    // result that isn't an iterator, which is released and reported as a TypeError naming the
    // original object's type.
    if (iterator == nullptr || !PyIter_Check(iterator)) {
        Py_XDECREF(iterator);
        PyErr_Format(PyExc_TypeError, "No iterator in '%s'", Py_TYPE(object)->tp_name);
        return nullptr;
    }
    return iterator;
}

// The list keeps its own reference to the item, so nothing is lent here, in contrast to
// fn_clbk_oseq_get_item.
int32_t fn_clbk_olist_get_item(PyObject* list, int32_t index, VariantArg* out) {
    auto convert = [out](PyObject* item) { return fn_conv_py_variant_to_clr_variant(item, out); };
    return convert_list_item(list, index, convert);
}

// PyList_SetItem doesn't count negative indices from the end, so -1 is an index error here
// although fn_clbk_ucol_remove_at accepts it.
int32_t fn_clbk_olist_set_item(PyObject* list, int32_t index, PyObject* item) {
    return PyList_SetItem(list, index, item) == 0 ? 0 : index_error_code();  // takes the item either way
}

// Takes over the caller's reference: PyList_Append adds its own, so the one passed in is released
// whether or not the append worked. The result is the new length, so appending to a list of three
// items returns 4.
int32_t fn_clbk_olist_add(PyObject* list, PyObject* item) {
    int status = PyList_Append(list, item);
    Py_XDECREF(item);
    return status == 0 ? length_result(PyList_GET_SIZE(list)) : -1;
}

// PyList_Insert clamps the position instead of failing: index 10 in a list of three items appends.
// The item's reference is released in either case because the list holds its own.
int32_t fn_clbk_olist_insert(PyObject* list, int32_t index, PyObject* item) {
    int status = PyList_Insert(list, index, item);
    Py_XDECREF(item);
    return status == 0 ? 0 : index_error_code();
}

// An absent item is a failure here: list.remove raises ValueError, which stays pending behind the
// -1. The passed item reference is used up in both outcomes.
int32_t fn_clbk_olist_remove(PyObject* list, PyObject* item) {
    PyObject* result = call_list_method(list, PyWrpIdList_Remove, item);
    Py_XDECREF(item);
    if (result == nullptr) return -1;
    Py_DECREF(result);
    return 0;
}

// Uses list.index as the test, since it raises ValueError for an absent item. Returns 1 when
// found, 0 when absent and -1 on another error, and releases the caller's item reference.
int32_t fn_clbk_olist_contains(PyObject* list, PyObject* item) {
    PyObject* result = call_list_method(list, PyWrpIdList_Index, item);
    Py_XDECREF(item);
    if (result != nullptr) {
        Py_DECREF(result);
        return 1;
    }
    if (!PyErr_ExceptionMatches(PyExc_ValueError)) return -1;
    // Absence is a normal answer, so the exception must go; left pending, it would surface in some
    // later, unrelated Python call.
    PyErr_Clear();
    return 0;
}

// Needs two negative codes: -1 says the item is absent with no exception pending, and -2 says the
// search or the conversion of its result failed, or the index doesn't fit in 32 bits.
int32_t fn_clbk_olist_index_of(PyObject* list, PyObject* item) {
    PyObject* result = call_list_method(list, PyWrpIdList_Index, item);
    Py_XDECREF(item);
    if (result == nullptr) {
        if (!PyErr_ExceptionMatches(PyExc_ValueError)) return -2;
        PyErr_Clear();
        return -1;
    }
    Py_ssize_t index = -1;
    int converted = fn_conv_py_obj_to_ssize_t(result, &index);
    Py_DECREF(result);
    if (!converted) return -2;
    if (out_of_int32(index)) return -2;
    return static_cast<int32_t>(index);
}

// PySequence_GetItem returns a new reference that may be the only one, for instance when the
// sequence creates items on demand. After a successful conversion it goes to lend instead of being
// released, because out may still point into the item.
int32_t fn_clbk_oseq_get_item(PyObject* sequence, int32_t index, VariantArg* out) {
    PyObject* item = PySequence_GetItem(sequence, index);
    if (item == nullptr) return index_error_code();
    if (!fn_conv_py_variant_to_clr_variant(item, out)) {
        // A failed conversion leaves nothing to keep alive, so the reference is dropped at once
        // and takes no slot in the ring.
        Py_DECREF(item);
        return -1;
    }
    lend(item);
    return 0;
}

// Reads the size again after each comparison, so the search follows a sequence that changes
// length. The item's reference is released once the search is over.
int32_t fn_clbk_oseq_contains(PyObject* sequence, PyObject* item) {
    Py_ssize_t found = find_in_sequence(sequence, item, false);
    Py_XDECREF(item);
    if (found == -2) return -1;  // a comparison that raised is a failure, not a match
    return found >= 0 ? 1 : 0;
}

// Fixes the size at the start, unlike fn_clbk_oseq_contains. The negative codes of
// find_in_sequence already match this callback's own, -1 for absent and -2 for failure, so they
// pass straight through.
int32_t fn_clbk_oseq_index_of(PyObject* sequence, PyObject* item) {
    Py_ssize_t found = find_in_sequence(sequence, item, true);
    Py_XDECREF(item);
    if (found < 0) return static_cast<int32_t>(found);
    if (out_of_int32(found)) return -2;
    return static_cast<int32_t>(found);
}
