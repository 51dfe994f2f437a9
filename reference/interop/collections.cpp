// The managed side of the collection wrappers: collections, lists, arrays,
// array lists and collection bases over an object's items.
#include <algorithm>

#include "interop.h"
#include "model.h"

namespace tzref::interop {

namespace {

// A read callback that failed: the managed side's exception keeps the
// Python error the callback set as its cause.
[[noreturn]] void throw_unreadable(const char* what) {
    // The reader's own reason goes in front and the caught Python error after it, as in "not an
    // integer (caused by ...)", so both reach the caller in one message.
    throw_managed("System.InvalidCastException", std::string(what) + " (caused by " + catch_error() + ")");
}

}  // namespace

// A System.Object argument as the managed side stores it: the kinds of the
// object conversion, 0 to 15.
Value value_from_variant(const VariantArg* value) {
    // Slots used below: 0 reads a string, 1 a truth value, 2 an integer, 3 a floating-point
    // number. Each slot has its own signature, so the cast at a call must match the slot it
    // indexes.
    void** read = static_cast<void**>(callback_table(0));
    // The same pointer is a managed handle for kinds 0 and 1 and a Python object for the others,
    // so this view of it means nothing until the kind is known. The record itself must not be
    // null; a null object is a record whose value is null.
    auto* python = static_cast<PyObj*>(value->value);
    switch (value->kind) {
        case 0:
        case 1: {
            if (value->value == nullptr) return std::monostate{};
            // A null handle was stored as null above, but a handle that no longer leads to an
            // object is an error, so a stale reference never turns quietly into a null item.
            ObjectRef object = object_of(value->value);
            if (!object) throw_null_reference();
            return object;
        }
        case 4:
            // The comparison makes the stored alternative a bool. Bool::out looks for exactly that
            // alternative and would give 0 for a number.
            return reinterpret_cast<int32_t (*)(PyObj*)>(read[1])(python) != 0;
        case 5: {
            // the reader's width code: 1 and 2 signed, 3 the unsigned 64 bits
            int64_t number = 0;
            int32_t width = reinterpret_cast<int32_t (*)(PyObj*, int64_t*)>(read[2])(python, &number);
            if (width == 0) throw_unreadable("not an integer");
            // The callback delivers its 64 bits through a signed variable, and the cast reads them
            // back as unsigned: with width 3, a number of -1 stands for 18446744073709551615.
            if (width == 3) return static_cast<uint64_t>(number);
            return number;
        }
        case 6: {
            double number = 0;
            // Failure comes back as the return code because every double, 0 included, is a
            // possible result. The string reader below follows the same rule.
            if (reinterpret_cast<int32_t (*)(PyObj*, double*)>(read[3])(python, &number) == 0)
                throw_unreadable("not a number");
            return number;
        }
        case 2: {
            StringArg view{};
            if (reinterpret_cast<int32_t (*)(PyObj*, StringArg*)>(read[0])(python, &view) == 0)
                throw_unreadable("not a string");
            return read_string(view);
        }
        case 3:
        case 7:
        case 8:
        case 9:
        case 10:
        case 11:
        case 12:
        case 13:
        case 14:
        case 15: {  // kept as the Python object itself
            // The record only lends its object, so a reference is taken before the value is kept,
            // and the release callback goes along to give it back. Copies of the Value share one
            // PythonRef through the shared_ptr, so copying items takes no further Python
            // references.
            xinc_ref(python);
            auto release = reinterpret_cast<void (*)(void*)>(g_callbacks.obj_api[2]);
            return std::make_shared<PythonRef>(python, release);
        }
        default:
            // Any other number, negative ones included, is refused here instead of being read with
            // the wrong callback.
            throw_record_kind(value->kind, "0 to 15");
    }
}

namespace items {

// The result refers to the object's own items, so changes through it are changes to the
// collection. It does not keep the object alive; the handle has to do that while the reference is
// in use.
Items& of(void* handle) { return tzrk::items_of(*require_object(handle)); }  // through its view

namespace {

// The index is 64 bits wide so that positions computed as start + k * step arrive without
// wrapping. Negative indexes are simply out of range here; callers that count from the end convert
// first.
bool in_range(const Items& items, int64_t index) { return index >= 0 && static_cast<size_t>(index) < items.size(); }

// A Python-like position: negative counts from the end, clamped to [0, size].
size_t clamp_position(const Items& items, int64_t index) {
    int64_t size = static_cast<int64_t>(items.size());
    // With 5 items, -2 becomes 3, -9 becomes -4 and is clamped to 0, and 12 is clamped to 5. The
    // result may equal the size, so it is an insertion point or a loop bound, not always the index
    // of an item.
    if (index < 0) index += size;
    return static_cast<size_t>(std::clamp<int64_t>(index, 0, size));
}

// The predicate holds a reference to the wanted value, not a copy, so it must not outlive the call
// that was given the value.
auto equal_to(const Value& wanted) {
    return [&wanted](const Value& v) { return same_value(v, wanted); };
}

// A managed source: the items of another managed collection (copied, as
// the source may be the collection itself).
bool managed_source(const VariantArg* source, Items* copy) {
    // False means that there is no managed collection to copy from. Callers pass that on as result
    // 0 and leave their own items untouched.
    if (source == nullptr || (source->kind != 0 && source->kind != 1) || source->value == nullptr) return false;
    ObjectRef object = object_of(source->value);
    // A stale handle also counts as no managed source here, where value_from_variant throws for
    // one.
    if (!object) return false;
    *copy = tzrk::items_of(*object);
    return true;
}

// The order a managed sort gives: numbers and strings compare, other
// elements do not.
bool value_less(const Value& a, const Value& b) {
    // Yields a double for any of the four numeric alternatives, so mixed kinds can be compared:
    // true counts as 1.0, which equals the integer 1 and is less than 1.5. The comma expressions
    // assign the number and then return true.
    auto number = [](const Value& v, double* out) {
        if (const auto* n = std::get_if<int64_t>(&v)) return *out = static_cast<double>(*n), true;
        if (const auto* u = std::get_if<uint64_t>(&v)) return *out = static_cast<double>(*u), true;
        if (const auto* d = std::get_if<double>(&v)) return *out = *d, true;
        if (const auto* f = std::get_if<bool>(&v)) return *out = *f ? 1.0 : 0.0, true;
        return false;
    };
    double x = 0, y = 0;
    if (number(a, &x) && number(b, &y)) return x < y;
    const auto* s = std::get_if<std::u16string>(&a);
    const auto* t = std::get_if<std::u16string>(&b);
    // Strings compare by their UTF-16 code units, with no regard to language or case: "Z" comes
    // before "a".
    if (s != nullptr && t != nullptr) return *s < *t;
    // Null sorts before everything else, and two nulls are equal. Answering false for two nulls
    // keeps this the strict ordering that std::stable_sort requires.
    if (std::holds_alternative<std::monostate>(a) || std::holds_alternative<std::monostate>(b))
        return std::holds_alternative<std::monostate>(a) && !std::holds_alternative<std::monostate>(b);
    // Reached for pairs with no order, such as a number and a string. The exception leaves through
    // the sort, which is why sort() works on a copy.
    throw_managed("System.InvalidOperationException", "Failed to compare two elements in the array.");
}

}  // namespace

int32_t length(void* handle) { return static_cast<int32_t>(of(handle).size()); }

bool contains(void* handle, const Value& wanted) {
    const Items& items = of(handle);
    return std::any_of(items.begin(), items.end(), equal_to(wanted));
}

int32_t count(void* handle, const Value& wanted) {
    const Items& items = of(handle);
    return static_cast<int32_t>(std::count_if(items.begin(), items.end(), equal_to(wanted)));
}

// Gives null instead of throwing, so that each caller picks its own failure: get_item returns code
// 2, at_checked throws. The pointer leads into the collection and is no longer good once items are
// added or removed.
const Value* at(void* handle, int32_t index) {
    const Items& items = of(handle);
    return in_range(items, index) ? &items[static_cast<size_t>(index)] : nullptr;
}

const Value& at_checked(void* handle, int32_t index) {
    const Value* item = at(handle, index);
    if (item == nullptr) throw_managed("System.IndexOutOfRangeException", "Index was outside the bounds of the array.");
    return *item;
}

int32_t set(void* handle, int32_t index, Value value) {
    Items& items = of(handle);
    // Code 2 means an index out of range, as it does in remove_at, pop and get_item. Negative
    // indexes are not counted from the end.
    if (!in_range(items, index)) return 2;
    items[static_cast<size_t>(index)] = std::move(value);
    return 0;
}

void set_checked(void* handle, int32_t index, Value value) {
    if (set(handle, index, std::move(value)) != 0)
        throw_managed("System.IndexOutOfRangeException", "Index was outside the bounds of the array.");
}

void add(void* handle, Value value) { of(handle).push_back(std::move(value)); }

void insert(void* handle, int32_t index, Value value) {
    Items& items = of(handle);
    // No index fails here, because the position is clamped: with 3 items, -1 inserts before the
    // last one and 10 appends.
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(clamp_position(items, index)), std::move(value));
}

int32_t remove(void* handle, const Value& wanted) {
    Items& items = of(handle);
    // Only the first equal item is removed; later duplicates stay. The result tells whether one
    // was found.
    auto found = std::find_if(items.begin(), items.end(), equal_to(wanted));
    if (found == items.end()) return 0;
    items.erase(found);
    return 1;
}

int32_t remove_at(void* handle, int32_t index) {
    Items& items = of(handle);
    if (!in_range(items, index)) return 2;
    items.erase(items.begin() + index);
    return 0;
}

int32_t pop(void* handle, int32_t given, int32_t index, Value* out) {
    Items& items = of(handle);
    // The empty case is tested first, so popping from an empty collection gives 1 whatever the
    // index, and 2 is left for a bad index into a collection that has items.
    if (items.empty()) return 1;
    // Without a given index the last item is taken. With 4 items, -1 becomes 3, while -5 becomes
    // -1 and gives code 2, since one wrap is added and nothing is clamped.
    int64_t position = given ? index : -1;
    if (position < 0) position += static_cast<int64_t>(items.size());
    if (!in_range(items, position)) return 2;
    *out = std::move(items[static_cast<size_t>(position)]);
    // The value has already been moved to the caller, so this only closes the gap left by the
    // emptied slot.
    items.erase(items.begin() + position);
    return 0;
}

void clear(void* handle) { of(handle).clear(); }

int32_t inplace_concat(void* handle, const VariantArg* source) {
    Items copy;
    // Copying the source first lets a collection be appended to itself: [1, 2] becomes [1, 2, 1,
    // 2]. A container may not be given its own range to insert.
    if (!managed_source(source, &copy)) return 0;
    Items& items = of(handle);
    items.insert(items.end(), copy.begin(), copy.end());
    return 1;
}

void out_of_memory() {
    throw_managed("System.OutOfMemoryException", "Insufficient memory to continue the execution of the program.");
}

void inplace_repeat(void* handle, int32_t count) {
    Items& items = of(handle);
    // The check comes before any change, so a refused repeat leaves the items as they were. The
    // product is taken in 64 bits, as an int32_t one could wrap and slip under the limit.
    if (count > 0 && static_cast<int64_t>(items.size()) * count > kMaxItems) out_of_memory();
    Items original = items;
    items.clear();
    // A count of zero or less never enters the loop, which leaves the collection empty.
    for (int32_t i = 0; i < count; ++i) items.insert(items.end(), original.begin(), original.end());
}

int32_t set_items(void* handle, const VariantArg* source, int32_t start, int32_t count, int32_t step) {
    Items copy;
    // A source of a different length gives the same 0 as an unmanaged one, before the target
    // handle is even looked at.
    if (!managed_source(source, &copy) || static_cast<int64_t>(copy.size()) != count) return 0;
    Items& items = of(handle);
    for (int32_t k = 0; k < count; ++k) {
        // A start of 1, step of 2 and count of 3 write positions 1, 3 and 5. Each position is
        // checked just before its write, so the ones before a bad position have been replaced by
        // the time this throws.
        int64_t position = static_cast<int64_t>(start) + static_cast<int64_t>(k) * step;
        if (!in_range(items, position)) throw_managed("System.ArgumentOutOfRangeException", "slice");
        items[static_cast<size_t>(position)] = copy[static_cast<size_t>(k)];
    }
    return 1;
}

void remove_items(void* handle, int32_t start, int32_t count, int32_t step, bool lowest_first) {
    // Logged before the handle and the range are checked, so the arguments of a failing call are
    // passed to the log too.
    log_args(std::to_string(start) + ", " + std::to_string(count) + ", " + std::to_string(step));
    Items& items = of(handle);
    // In this mode start is the lowest index of the range: start 2 and count 3 remove items 2, 3
    // and 4. Without it the same step of -1 walks down from start, so those items need start 4.
    if (lowest_first && step == -1) {
        // The whole range is checked before anything is erased, with the sum in 64 bits so that a
        // large start and count cannot wrap.
        if (start < 0 || static_cast<int64_t>(start) + count > static_cast<int64_t>(items.size()))
            throw_managed("System.ArgumentOutOfRangeException", "range");
        items.erase(items.begin() + start, items.begin() + start + count);
        return;
    }
    for (int32_t k = 0; k < count; ++k) {
        // Each position applies to the collection as already shortened by the earlier erasures.
        // With a negative step the remaining positions lie below the erased ones and do not shift:
        // from [a, b, c, d, e], start 4, step -2 and count 3 remove e, c and a.
        int64_t position = static_cast<int64_t>(start) + static_cast<int64_t>(k) * step;
        if (!in_range(items, position)) throw_managed("System.ArgumentOutOfRangeException", "slice");
        items.erase(items.begin() + position);
    }
}

void reverse(void* handle) {
    Items& items = of(handle);
    std::reverse(items.begin(), items.end());
}

void sort(void* handle, int32_t reversed) {
    Items& items = of(handle);
    Items sorted = items;  // a failed comparison leaves the items as they were
    std::stable_sort(sorted.begin(), sorted.end(), value_less);
    // Reversing after a stable ascending sort also reverses equal items: [1, true, 2] becomes [2,
    // true, 1], as 1 and true compare equal.
    if (reversed) std::reverse(sorted.begin(), sorted.end());
    items = std::move(sorted);
}

int32_t index_by(void* handle, int32_t has_start, int32_t start, int32_t has_stop, int32_t stop, const Value& wanted) {
    const Items& items = of(handle);
    // Both bounds follow the rules of clamp_position: with 5 items, a start of -2 and no stop
    // search positions 3 and 4. A start at or past the stop searches nothing and gives -1. The
    // index returned counts from the beginning of the collection, not from start.
    size_t from = has_start ? clamp_position(items, start) : 0;
    size_t to = has_stop ? clamp_position(items, stop) : items.size();
    for (size_t i = from; i < to; ++i)
        if (same_value(items[i], wanted)) return static_cast<int32_t>(i);
    return -1;
}

void ensure_capacity(void* handle, int32_t count) {
    Items& items = of(handle);
    // The count is room for further items on top of the present ones, and a negative count adds
    // none: 10 items and a count of 5 reserve 15. The number of items does not change.
    const int64_t wanted = static_cast<int64_t>(items.size()) + std::max(count, 0);
    if (wanted > kMaxItems) out_of_memory();
    items.reserve(static_cast<size_t>(wanted));
    log_args(std::to_string(count));
}

}  // namespace items

namespace {

// The interop wrappers: System.Object items, finished Python objects out.
int32_t sq_length(void* handle) { return items::length(handle); }
// The argument is converted before the collection is searched, so a value that cannot be read
// throws even when the collection is empty.
int32_t sq_contains(void* handle, VariantArg* value) { return items::contains(handle, value_from_variant(value)) ? 1 : 0; }
int32_t count_of(void* handle, VariantArg* value) { return items::count(handle, value_from_variant(value)); }

int32_t get_item(void* handle, int32_t index, PyObj** out) {
    const Value* item = items::at(handle, index);
    if (item == nullptr) return 2;
    *out = value_to_python(*item);
    // A failed conversion to Python gives -1, which callers can tell from the 2 of a bad index.
    return *out != nullptr ? 0 : -1;
}

// Despite the name the index is checked. The entry returns the object itself and has no room for a
// code, so a bad index becomes an exception.
PyObj* get_item_nocheck(void* handle, int32_t index) { return value_to_python(items::at_checked(handle, index)); }
int32_t set_item(void* handle, int32_t index, VariantArg* value) { return items::set(handle, index, value_from_variant(value)); }

int32_t set_item_nocheck(void* handle, int32_t index, VariantArg* value) {
    // Failure leaves as an exception, so 0 is the one code this entry returns.
    items::set_checked(handle, index, value_from_variant(value));
    return 0;
}

int32_t add_item(void* handle, VariantArg* value) {
    items::add(handle, value_from_variant(value));
    return 0;
}

int32_t insert(void* handle, int32_t index, VariantArg* value) {
    items::insert(handle, index, value_from_variant(value));
    return 0;
}

int32_t remove(void* handle, VariantArg* value) { return items::remove(handle, value_from_variant(value)); }
int32_t remove_at(void* handle, int32_t index) { return items::remove_at(handle, index); }

int32_t pop(void* handle, int32_t given, int32_t index, PyObj** out) {
    // The item is moved into a local first, because its slot is gone by the time it is converted.
    Value item;
    int32_t code = items::pop(handle, given, index, &item);
    if (code != 0) return code;
    *out = value_to_python(item);
    return *out != nullptr ? 0 : -1;
}

int32_t clear(void* handle) {
    items::clear(handle);
    return 0;
}

int32_t inplace_concat(void* handle, VariantArg* source) { return items::inplace_concat(handle, source); }

int32_t inplace_repeat(void* handle, int32_t count) {
    items::inplace_repeat(handle, count);
    return 0;
}

int32_t set_items(void* handle, VariantArg* source, int32_t start, int32_t count, int32_t step) {
    return items::set_items(handle, source, start, count, step);
}

int32_t remove_items(void* handle, int32_t start, int32_t count, int32_t step) {
    items::remove_items(handle, start, count, step, false);
    return 0;
}

// An array list takes a contiguous range (step -1) by its lowest index.
int32_t remove_range(void* handle, int32_t start, int32_t count, int32_t step) {
    items::remove_items(handle, start, count, step, true);
    return 0;
}

int32_t reverse(void* handle) {
    items::reverse(handle);
    return 0;
}

int32_t sort(void* handle, int32_t reversed) {
    items::sort(handle, reversed);
    return 0;
}

int32_t index_by(void* handle, int32_t has_start, int32_t start, int32_t has_stop, int32_t stop, VariantArg* value) {
    return items::index_by(handle, has_start, start, has_stop, stop, value_from_variant(value));
}

int32_t ensure_capacity(void* handle, int32_t count) {
    items::ensure_capacity(handle, count);
    return 0;
}

// --------------------------------------------------------- type operations

ObjectRef variant_object(const VariantArg* value) {
    // Python objects and plain values give an empty reference, which accepts() answers with false,
    // so a type test on them says no instead of throwing.
    if (value == nullptr || (value->kind != 0 && value->kind != 1)) return nullptr;
    return object_of(value->value);
}

const TypeInfo* named_type(const char* name) {
    const TypeInfo* type = find_type(name);
    // An unregistered name is an error in the type hierarchy, not a failed cast, so it throws
    // where the casts below would return 0.
    if (type == nullptr) throw_managed("System.TypeLoadException", name);
    return type;
}

// The type operations of an interface protocol (VariantArg sources) or of
// a class protocol (bare handles), for one managed type.
template <const char* TypeName>
struct Operations {
    static bool accepts(const ObjectRef& object) {
        // The object is tested before its type is read, so an empty reference is never assignable.
        return object && object->type->is_assignable_to(named_type(TypeName));
    }
    static int32_t is_assignable_variant(VariantArg* value) { return accepts(variant_object(value)) ? 1 : 0; }
    static int32_t is_assignable_handle(void* handle) { return accepts(object_of(handle)) ? 1 : 0; }
    static int32_t type_of(void** out) {
        *out = new_handle(make_type_object(named_type(TypeName)));
        return 1;
    }
    static int32_t cast_variant(const VariantArg* value, void** out) {
        // Casting null succeeds, as in managed code. The out cell is not written on this path, so
        // it keeps what the caller put there.
        if (value->kind == 0 && value->value == nullptr) return 1;
        ObjectRef object = variant_object(value);
        // A mismatch is reported by 0 with the out cell untouched. That lets one function serve
        // both CastTo and CastAs for interfaces.
        if (!accepts(object)) return 0;
        *out = new_handle(object);
        return 1;
    }
    static int32_t cast_handle(void* handle, void** out) {
        ObjectRef object = object_of(handle);
        if (!accepts(object)) return 0;
        *out = new_handle(object);
        return 1;
    }
    static int32_t reinterpret(void* handle, void** out) {
        ObjectRef object = require_object(handle);
        // Unlike the two casts, a mismatch here throws, and the exception carries the name of the
        // wanted type.
        if (!accepts(object)) throw_managed("System.InvalidCastException", TypeName);
        *out = new_handle(object);
        return 1;
    }
};

// Named arrays are needed because a string literal cannot be a template argument, whereas an array
// with static storage can. These are the managed types that the operations test against; the
// wrapper classes below are the names entries are registered under.
constexpr char kICollection[] = "System.Collections.ICollection";
constexpr char kIList[] = "System.Collections.IList";
constexpr char kArray[] = "System.Array";
constexpr char kArrayList[] = "System.Collections.ArrayList";
constexpr char kCollectionBase[] = "System.Collections.CollectionBase";
constexpr char kReadOnlyCollectionBase[] = "System.Collections.ReadOnlyCollectionBase";

constexpr char kCollectionClass[] = "Tazvel.Braxil.Interop.SiApiCntCollection";
constexpr char kListClass[] = "Tazvel.Braxil.Interop.SiApiCntList";
constexpr char kArrayClass[] = "Tazvel.Braxil.Interop.SiApiArray";
constexpr char kArrayListClass[] = "Tazvel.Braxil.Interop.SiApiArrayList";
constexpr char kCollectionBaseClass[] = "Tazvel.Braxil.Interop.SiApiCollectionBase";
constexpr char kReadOnlyCollectionBaseClass[] = "Tazvel.Braxil.Interop.SiApiReadOnlyCollectionBase";

// Registers an entry of class Class under Method.
template <const char* Class, const char* Method, auto Impl>
void add(AssemblyRegistry* registry) {
    // Being constexpr lets the name be a template argument, so each combination of class, method
    // and function gets its own add_entry instance with its name built in.
    static constexpr EntryName name{Class, Method};
    add_entry<name, Impl>(registry);
}

// The constant's text is the macro argument itself: SqLength makes kSqLength holding "SqLength". A
// change of spelling in the list therefore renames the registered entry.
#define TZREF_METHOD_NAME(name) constexpr char k##name[] = #name;
TZREF_METHOD_NAME(SqLength)
TZREF_METHOD_NAME(SqContains)
TZREF_METHOD_NAME(CountOf)
TZREF_METHOD_NAME(SqGetItem)
TZREF_METHOD_NAME(SqGetItemNoCheck)
TZREF_METHOD_NAME(SqSetItem)
TZREF_METHOD_NAME(SqSetItemNoCheck)
TZREF_METHOD_NAME(SqSetItemNoChek)
TZREF_METHOD_NAME(Add)
TZREF_METHOD_NAME(Insert)
TZREF_METHOD_NAME(Remove)
TZREF_METHOD_NAME(RemoveAt)
TZREF_METHOD_NAME(Pop)
TZREF_METHOD_NAME(Clear)
TZREF_METHOD_NAME(SqInplaceConcat)
TZREF_METHOD_NAME(SqInplaceRepeat)
TZREF_METHOD_NAME(MpSetItems)
TZREF_METHOD_NAME(MpRemoveItems)
TZREF_METHOD_NAME(Reverse)
TZREF_METHOD_NAME(Sort)
TZREF_METHOD_NAME(IndexBy)
TZREF_METHOD_NAME(EnsureCapacity)
TZREF_METHOD_NAME(btp_IsAssignable)
TZREF_METHOD_NAME(btp_TypeOf)
TZREF_METHOD_NAME(btp_CastTo)
TZREF_METHOD_NAME(btp_CastAs)
TZREF_METHOD_NAME(btp_ReInterpretObj)
#undef TZREF_METHOD_NAME

template <const char* Class, const char* TypeName>
void add_interface_operations(AssemblyRegistry* r) {
    using Ops = Operations<TypeName>;
    add<Class, kbtp_IsAssignable, Ops::is_assignable_variant>(r);
    add<Class, kbtp_TypeOf, Ops::type_of>(r);
    add<Class, kbtp_CastTo, Ops::cast_variant>(r);
    add<Class, kbtp_CastAs, Ops::cast_variant>(r);
}

template <const char* Class, const char* TypeName>
void add_class_operations(AssemblyRegistry* r) {
    using Ops = Operations<TypeName>;
    add<Class, kbtp_IsAssignable, Ops::is_assignable_handle>(r);
    add<Class, kbtp_TypeOf, Ops::type_of>(r);
    add<Class, kbtp_CastTo, Ops::cast_variant>(r);
    add<Class, kbtp_ReInterpretObj, Ops::reinterpret>(r);
    // This one takes a bare handle where CastTo above takes a record, so the two functions cannot
    // stand in for each other.
    add<Class, kbtp_CastAs, Ops::cast_handle>(r);
}

// The item entries that lists, arrays and array lists share.
template <const char* Class, const char* SetNoCheck>
void add_item_entries(AssemblyRegistry* r) {
    // SqLength is not part of the shared set: arrays and array lists add it themselves, and the
    // list class is registered without it.
    add<Class, kSqContains, sq_contains>(r);
    add<Class, kCountOf, count_of>(r);
    add<Class, kSqGetItem, get_item>(r);
    add<Class, kSqGetItemNoCheck, get_item_nocheck>(r);
    add<Class, kSqSetItem, set_item>(r);
    // The method name is a parameter because the classes spell it differently: SqSetItemNoCheck
    // for lists, SqSetItemNoChek for arrays and array lists.
    add<Class, SetNoCheck, set_item_nocheck>(r);
    add<Class, kMpSetItems, set_items>(r);
    add<Class, kReverse, reverse>(r);
    add<Class, kSort, sort>(r);
    add<Class, kIndexBy, index_by>(r);
}

template <const char* Class>
void add_growing_entries(AssemblyRegistry* r) {
    // These entries change the number of items, so arrays, whose length is fixed, are registered
    // without them.
    add<Class, kAdd, add_item>(r);
    add<Class, kInsert, insert>(r);
    add<Class, kRemove, remove>(r);
    add<Class, kRemoveAt, remove_at>(r);
    add<Class, kPop, pop>(r);
    add<Class, kClear, clear>(r);
    add<Class, kSqInplaceConcat, inplace_concat>(r);
    add<Class, kSqInplaceRepeat, inplace_repeat>(r);
}

}  // namespace

void register_collection_classes(AssemblyRegistry* r) {
    add<kCollectionClass, kSqLength, sq_length>(r);
    add<kCollectionClass, kSqContains, sq_contains>(r);
    add<kCollectionClass, kCountOf, count_of>(r);
    add_interface_operations<kCollectionClass, kICollection>(r);

    add_item_entries<kListClass, kSqSetItemNoCheck>(r);
    add_growing_entries<kListClass>(r);
    add<kListClass, kMpRemoveItems, remove_items>(r);
    add_interface_operations<kListClass, kIList>(r);

    add<kArrayClass, kSqLength, sq_length>(r);
    add_item_entries<kArrayClass, kSqSetItemNoChek>(r);
    add_class_operations<kArrayClass, kArray>(r);

    add<kArrayListClass, kSqLength, sq_length>(r);
    add_item_entries<kArrayListClass, kSqSetItemNoChek>(r);
    add_growing_entries<kArrayListClass>(r);
    // Array lists need remove_range here, as they give a step of -1 together with the lowest
    // index. The remove_items entry used for lists would walk down from that index and remove
    // other items.
    add<kArrayListClass, kMpRemoveItems, remove_range>(r);
    add<kArrayListClass, kEnsureCapacity, ensure_capacity>(r);
    add_class_operations<kArrayListClass, kArrayList>(r);

    // The two base classes get type operations alone; no item entries are registered under their
    // names here.
    add_class_operations<kCollectionBaseClass, kCollectionBase>(r);
    add_class_operations<kReadOnlyCollectionBaseClass, kReadOnlyCollectionBase>(r);
}

}  // namespace tzref::interop
