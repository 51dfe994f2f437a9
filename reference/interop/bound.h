// The managed side of bound types, as the generator describes them: every
// entry a module binds is one instantiation of a template here. Objects
// keep their property values in their field map (a property never set
// reads as its kind's fresh value, which is then kept), methods log their
// arguments and answer a fresh value of their result kind, and the type
// operations answer from the registered type hierarchy.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "interop.h"
#include "model.h"

namespace tzrk {

using namespace tzref;
using namespace tzref::interop;

// A string literal as a template argument.
template <size_t N>
struct Lit {
    char text[N]{};
    constexpr Lit(const char (&s)[N]) { std::copy_n(s, N, text); }
};

const TypeInfo* require_type(const char* name);
ObjectRef self_of(void* handle);  // NullReferenceException for null or stale handles
// The same for the length of an entry that does not release the handle.
tzref::Object& self_ref(void* handle);
std::map<std::string, Value, std::less<>>& static_fields();
PyObj* none();
std::string show(const Value& value);

// ------------------------------------------------------------------ kinds
// Arg: what an entry receives; in(): the stored value. Ret: what it
// returns; out(): from a stored value. fresh(): a value never set.
// check(), where in() would copy or allocate: an argument read without
// keeping its value (the call log off), failing where in() fails.
// store(): in() into a value kept before, in place, never failing.

struct Void {
    using Ret = void;
};

template <class T, class Stored>
struct Number {
    using Arg = T;
    using Ret = T;
    static Value in(Arg value) { return static_cast<Stored>(value); }
    static Ret out(const Value& value) {
        if (const auto* n = std::get_if<int64_t>(&value)) return static_cast<T>(*n);
        if (const auto* u = std::get_if<uint64_t>(&value)) return static_cast<T>(*u);
        if (const auto* d = std::get_if<double>(&value)) return static_cast<T>(*d);
        if (const auto* b = std::get_if<bool>(&value)) return static_cast<T>(*b);
        return T{};
    }
    static Value fresh() { return static_cast<Stored>(0); }
};

using Int32 = Number<int32_t, int64_t>;
using UInt32 = Number<uint32_t, uint64_t>;
using Int16 = Number<int16_t, int64_t>;
using UInt16 = Number<uint16_t, uint64_t>;
using Int8 = Number<int8_t, int64_t>;
using UInt8 = Number<uint8_t, uint64_t>;
using Int64 = Number<int64_t, int64_t>;
using UInt64 = Number<uint64_t, uint64_t>;
using Double = Number<double, double>;
using Single = Number<float, double>;
using Char = Number<uint16_t, int64_t>;

struct Bool {
    using Arg = int32_t;
    using Ret = int32_t;
    static Value in(Arg value) { return value != 0; }
    static Ret out(const Value& value) {
        const auto* b = std::get_if<bool>(&value);
        return b != nullptr && *b ? 1 : 0;
    }
    static Value fresh() { return false; }
};

// An enumeration's value in its managed width (a signed 32-bit integer, or
// one unsigned byte).
template <int32_t Default, class T = int32_t>
struct Enum : Number<T, int64_t> {
    static Value fresh() { return int64_t{Default}; }
};

struct Str {
    using Arg = const StringArg*;
    using Ret = PyObj*;
    static Value in(Arg value) {
        Value stored;
        store(stored, value);
        return stored;
    }
    static void check(Arg) {}
    // A text the kept one has room for is read without an allocation.
    static void store(Value& kept, Arg value) {
        if (value == nullptr || value->length < 0) {
            kept = std::monostate{};
            return;
        }
        auto* text = std::get_if<std::u16string>(&kept);
        read_string(*value, text != nullptr ? *text : kept.emplace<std::u16string>());
    }
    static Ret out(const Value& value) {
        if (const auto* text = std::get_if<std::u16string>(&value)) return make_str(*text);
        return none();
    }
    static Value fresh() { return std::u16string(); }
};

struct BytesArg {
    int32_t held;
    void* view;
    const void* data;
    int32_t length;
};

struct Bytes {
    using Arg = const BytesArg*;
    using Ret = PyObj*;
    static Value in(Arg value) {
        if (value == nullptr || value->data == nullptr) return std::monostate{};
        const auto* data = static_cast<const uint8_t*>(value->data);
        return std::vector<uint8_t>(data, data + value->length);
    }
    static void check(Arg value) {
        if (value != nullptr && value->data != nullptr && value->length < 0) in(value);  // fails as reading it does
    }
    static Ret out(const Value& value) {
        const auto* bytes = std::get_if<std::vector<uint8_t>>(&value);
        if (bytes == nullptr) return none();
        return g_callbacks.bytes_builder(reinterpret_cast<const char*>(bytes->data()),
                                         static_cast<int32_t>(bytes->size()));
    }
    static Value fresh() { return std::vector<uint8_t>(); }
};

// Date-times and durations come back as finished Python objects.
PyObj* write_date_time(int64_t value);
PyObj* write_time_span(int64_t ticks);

struct DateTime : Number<int64_t, int64_t> {
    using Ret = PyObj*;
    static Ret out(const Value& value) { return write_date_time(Number::out(value)); }
    static Value fresh() { return int64_t{630822816000000000}; }  // 2000-01-01, unspecified kind
};

struct TimeSpan : Number<int64_t, int64_t> {
    using Ret = PyObj*;
    static Ret out(const Value& value) { return write_time_span(Number::out(value)); }
};

// A Guid: the 16 bytes of UUID.bytes_le by pointer; kept as its text
// ("00112233-4455-6677-8899-aabbccddeeff"), results finished uuid.UUID
// objects.
struct GuidBytes {
    uint8_t bytes[16];
};

struct Guid {
    using Arg = const GuidBytes*;
    using Ret = PyObj*;
    static Value in(Arg value);
    static void check(Arg) {}
    static Ret out(const Value& value);
    static Value fresh() { return in(nullptr); }
};

// A managed object reference of a declared type.
template <Lit TypeName>
struct Class {
    using Arg = void*;
    using Ret = void*;
    static Value in(Arg handle) {
        if (handle == nullptr) return std::monostate{};
        return self_of(handle);
    }
    static Ret out(const Value& value) {
        if (const auto* object = std::get_if<ObjectRef>(&value)) return new_handle(*object);
        return nullptr;
    }
    static const TypeInfo* declared() {
        static const TypeInfo* type = require_type(TypeName.text);  // types are never removed
        return type;
    }
    static Value fresh() { return make_object(result_type(declared())); }
};

// A copy of a boxed value: values are stored and handed out by value.
ObjectRef copy_value(const ObjectRef& object);
Value copy_value(const Value& value);

// Graphics values: lent as kind 1 records, returned as owned handles; the
// value is copied both ways, so no two holders share one box.
template <Lit TypeName>
struct Foreign : Class<TypeName> {
    using Arg = const VariantArg*;
    using Ret = void*;
    static Value in(Arg value) { return copy_value(value_from_variant(value)); }
    static void check(Arg value) { value_from_variant(value); }
    static Ret out(const Value& value) { return Class<TypeName>::out(copy_value(value)); }
};

struct TypeValue {
    using Arg = void*;
    using Ret = void*;
    static Value in(Arg handle) {
        if (handle == nullptr) return std::monostate{};
        return self_of(handle);
    }
    static Ret out(const Value& value) { return Class<"System.Object">::out(value); }
    static Value fresh() { return make_type_object(object_type()); }
};

// System.Object and streams: any value; results come back as records.
VariantArg object_record(const Value& value);

struct Object {
    using Arg = const VariantArg*;
    using Ret = VariantArg;
    static Value in(Arg value);
    static Ret out(const Value& value) { return object_record(value); }
    static Value fresh() { return std::monostate{}; }
};

// A stream: a managed stream by reference, a Python file object (kind 2)
// kept as the object itself.
struct Stream {
    using Arg = const VariantArg*;
    using Ret = VariantArg;
    static Value in(Arg value);
    static void check(Arg value);
    static Ret out(const Value& value) { return object_record(value); }
    static Value fresh() { return std::monostate{}; }
};

// A managed interface bound as a sealed class: lent as a record, returned
// as an owned handle.
template <Lit TypeName>
struct IfaceClass : Class<TypeName> {
    using Arg = const VariantArg*;
    static Value in(Arg value) { return Stream::in(value); }
};

// An interface: a Python implementation is kept as the Python object
// itself (kind 2), a managed one by reference; results fill an out record.
// Only an object can be a result of the interface: any other value kept
// where one is declared (a number among a collection's items) gives null,
// as a class result does.
struct Iface : Stream {
    static Ret out(const Value& value) {
        if (std::holds_alternative<ObjectRef>(value) || std::holds_alternative<PythonRefPtr>(value))
            return object_record(value);
        return {0, nullptr};
    }
};

// A by-reference parameter: the entry fills the caller's out value, with
// a fresh value of its kind (logged as null).
template <class K>
struct Ref {
    using Arg = typename K::Ret*;
    static Value in(Arg) { return std::monostate{}; }
    static void fill(Arg out, std::span<const Value>, size_t) { *out = K::out(K::fresh()); }
};

// The out cell of a parameter passed in and given back: the entry gives
// back the value passed in, the argument before it.
template <class K>
struct RefOut : Ref<K> {
    using Arg = typename K::Ret*;
    static constexpr bool kGivesBack = true;
    static void fill(Arg out, std::span<const Value> values, size_t index) { *out = K::out(values[index - 1]); }
};

// Fills the out cells among the arguments, from the values read (none
// needed unless a cell gives back a value passed in).
template <class... A>
void fill_outs([[maybe_unused]] std::span<const Value> values, const typename A::Arg&... args) {
    if constexpr (sizeof...(A) != 0) {
        size_t index = 0;
        auto step = [&](auto kind, const auto& arg) {
            using K = typename decltype(kind)::type;
            if constexpr (requires { K::fill(arg, values, index); }) K::fill(arg, values, index);
            ++index;
        };
        (step(std::type_identity<A>{}, args), ...);
    }
}

// A result the managed side builds as a Python object.
struct Finished {
    using Ret = PyObj*;
    static Ret out(const Value& value) { return value_to_python(value); }
    static Value fresh() { return std::monostate{}; }
};

// ------------------------------------------- Python collections as arguments

// One element as the module's converter writes it for the managed side:
// records given by address are filled in place; a type object comes with
// a temporary Python object to release.
template <class R>
struct ElementSlot {
    using Arg = typename R::Arg;
    static constexpr bool kByAddress = std::is_pointer_v<Arg> && std::is_const_v<std::remove_pointer_t<Arg>>;
    using Local = std::conditional_t<kByAddress, std::remove_const_t<std::remove_pointer_t<Arg>>, Arg>;
    static Value in(Local& local) {
        if constexpr (kByAddress)
            return R::in(&local);
        else
            return R::in(local);
    }
    static void release(Local&) {}
};

template <>
struct ElementSlot<TypeValue> {
    struct Local {
        void* handle;
        PyObj* temp;
    };
    static Value in(Local& local) { return TypeValue::in(local.handle); }
    static void release(Local& local) { xdec_ref(local.temp); }
};

// A byte-array element: the module's callback fills a PyBytesArg whose
// buffer view lives in storage the managed side gives (its size from the
// buffer table), and the view is released after use.
template <>
struct ElementSlot<Bytes> {
    struct Local {
        BytesArg arg;
        alignas(16) unsigned char view[256];
        Local();
    };
    static Value in(Local& local) { return Bytes::in(&local.arg); }
    static void release(Local& local);
};

// The items of a Python list (kind 2) or sequence (kind 3), as many as its
// length tells, read one by one through the module's callback at table
// position pos (a sequence that ends early ends the reading); an item that fails
// to convert stops the member (its exception stays pending for the caller).
void* generic_callback(int pos);
void clear_python_error();
// The length of a Python list or sequence through the module's collection
// callbacks; -1 with the Python error pending.
int32_t python_length(PyObj* python, bool sequence);

// Puts the element the callback wrote into the collection, then releases
// the item and the record's temporary (also when the element throws).
template <class Slot>
void take_element(tzref::Object& collection, typename Slot::Local& local, PyObj* item) {
    struct Release {
        PyObj* item;
        typename Slot::Local& local;
        ~Release() {
            Slot::release(local);
            xdec_ref(item);
        }
    } release{item, local};
    collection.items.push_back(Slot::in(local));
}

// A Python object a collection parameter keeps as it is (no callback reads it).
Value keep_python(PyObj* python);

template <class E>
Value read_python_items(const char* type, PyObj* python, bool sequence, int pos) {
    using Slot = ElementSlot<E>;
    void* fn = generic_callback(pos);
    // the count first, as a managed array made from a list or sequence asks
    // for it: a length that does not fit fails here, not after the items
    int32_t count = python_length(python, sequence);
    if (count < 0) throw PythonErrorPending{};
    if (count > items::kMaxItems) items::out_of_memory();
    ObjectRef collection = make_object(require_type(type));
    for (int32_t i = 0; i < count; ++i) {
        typename Slot::Local local{};
        PyObj* item = nullptr;
        int32_t code = sequence ? reinterpret_cast<int32_t (*)(PyObj*, int32_t, PyObj**, void*)>(fn)(python, i, &item, &local)
                                : reinterpret_cast<int32_t (*)(PyObj*, int32_t, void*)>(fn)(python, i, &local);
        if (code == -2) {
            clear_python_error();
            break;
        }
        if (code != 0) throw PythonErrorPending{};
        take_element<Slot>(*collection, local, item);
    }
    return collection;
}

// A generic collection argument: a managed collection by handle, or a
// Python list or sequence (kinds 2, 3) whose items the managed side reads
// through the element's callbacks (positions -1: kept as the Python object);
// results are handles.
template <Lit TypeName, class E, int ListPos = -1, int SeqPos = -1>
struct Collection : Class<TypeName> {
    using Arg = const VariantArg*;
    static Value in(Arg value) {
        if (value == nullptr || value->value == nullptr) return std::monostate{};
        if (value->kind == 2 || value->kind == 3) {
            auto* python = static_cast<PyObj*>(value->value);
            int pos = value->kind == 2 ? ListPos : SeqPos;
            if (pos >= 0) return read_python_items<E>(TypeName.text, python, value->kind == 3, pos);
            return keep_python(python);
        }
        return self_of(value->value);
    }
    static void check(Arg value) {
        bool kept = value != nullptr && value->value != nullptr &&
                    (value->kind == 2 ? ListPos < 0 : value->kind == 3 && SeqPos < 0);
        if (!kept) in(value);  // a Python collection kept as it is has nothing to read
    }
};

// The items of a Python iterable (kind 2) read through an iterator the
// collection callbacks make, step by step through the module's callback at
// table position pos.
template <class E>
Value read_python_iterable(const char* type, PyObj* python, int pos) {
    using Slot = ElementSlot<E>;
    void* fn = generic_callback(pos);
    PyObj* iterator = reinterpret_cast<PyObj* (*)(PyObj*)>(static_cast<void**>(callback_table(4))[4])(python);
    if (iterator == nullptr) throw PythonErrorPending{};
    struct Owned {
        PyObj* iterator;
        ~Owned() { xdec_ref(iterator); }
    } owned{iterator};
    ObjectRef collection = make_object(require_type(type));
    for (;;) {
        typename Slot::Local local{};
        PyObj* item = nullptr;
        int32_t code = reinterpret_cast<int32_t (*)(PyObj*, PyObj**, void*)>(fn)(iterator, &item, &local);
        if (code == 1) break;
        if (code != 0) throw PythonErrorPending{};
        take_element<Slot>(*collection, local, item);
    }
    return collection;
}

// An enumerable or indexed collection: a managed one by handle, a Python
// iterable (kind 2) read through the element's iterator callback (position
// -1: kept as the Python object); results fill an out record.
template <Lit TypeName, class E, int IterPos = -1>
struct Enumerable : Class<TypeName> {
    using Arg = const VariantArg*;
    using Ret = VariantArg;
    static Value in(Arg value) {
        if (value == nullptr || value->value == nullptr) return std::monostate{};
        if (value->kind == 2) {
            auto* python = static_cast<PyObj*>(value->value);
            if (IterPos >= 0) return read_python_iterable<E>(TypeName.text, python, IterPos);
            return keep_python(python);
        }
        return self_of(value->value);
    }
    static void check(Arg value) {
        if (value == nullptr || value->value == nullptr || value->kind != 2 || IterPos >= 0) in(value);
    }
    static Ret out(const Value& value) { return object_record(value); }
};

// An object element: any value in, a finished Python object out.
struct ObjectElement : Object {
    using Ret = PyObj*;
    static Ret out(const Value& value) { return value_to_python(value); }
};

// ---------------------------------------------------------------- entries

template <Lit Cls, Lit Name, class Impl>
struct Guarded;

template <Lit Cls, Lit Name, class R, class... A>
struct Guarded<Cls, Name, R (*)(A...)> {
    template <R (*Impl)(A...)>
    static R call(A... args) {
        return guarded_call(Cls.text, Name.text, Impl, args...);
    }
};

template <Lit Cls, Lit Name, auto Impl>
void add(AssemblyRegistry* registry) {
    registry->add(Cls.text, Name.text,
                  reinterpret_cast<void*>(&Guarded<Cls, Name, decltype(Impl)>::template call<Impl>));
}

// A record or out cell the module hands by address. Below the lowest
// address a record can have, the value is a number given where the entry
// expects a record (a binding that disagrees with the entry's parameters):
// it faults as managed code would, instead of being read.
[[noreturn]] void throw_access_violation();

template <class T>
const T& record_arg(const T& arg) {
    if constexpr (std::is_pointer_v<T> && !std::is_same_v<T, void*>)
        if (arg != nullptr && reinterpret_cast<uintptr_t>(arg) < 0x10000) throw_access_violation();
    return arg;
}

// Adds the values to the entry just logged.
void log_values(std::span<const Value> values);

// Reads every argument as the managed member would (a Python collection
// item by item), and logs them.
template <class... A>
std::array<Value, sizeof...(A)> read_arguments(const typename A::Arg&... args) {
    std::array<Value, sizeof...(A)> values{A::in(record_arg(args))...};
    if (log_enabled()) log_values(values);
    return values;
}

// The same for arguments whose values are not kept: with the call log off
// (bench mode), each is only checked as reading it would be, so a call
// copies and allocates nothing.
template <class A>
void check_argument(const typename A::Arg& arg) {
    if constexpr (requires { A::check(arg); })
        A::check(record_arg(arg));
    else
        A::in(record_arg(arg));
}

template <class... A>
void log_arguments(const typename A::Arg&... args) {
    if (log_enabled())
        read_arguments<A...>(args...);
    else
        (check_argument<A>(args), ...);
}

// A method's arguments: read, logged and the out cells filled.
template <class... A>
void take_arguments(const typename A::Arg&... args) {
    if constexpr ((requires { A::kGivesBack; } || ...)) {
        fill_outs<A...>(read_arguments<A...>(args...), args...);
    } else {
        log_arguments<A...>(args...);
        fill_outs<A...>({}, args...);
    }
}

// The stored value of a property: an object's field by name, or in bench
// mode by an index fixed on first use per property name (the first use
// takes a value kept by name, as constructors and the object model keep
// them); a static property's (no object) by its name. get() makes it on
// first use, from fresh (none: null).
struct FieldCell {
    tzref::Object* object;
    const char* name;
    size_t* index;
    Value& get(Value (*fresh)() = nullptr) const;
};

template <Lit Field>
inline size_t field_index_of = SIZE_MAX;

template <Lit Field>
FieldCell field_cell(tzref::Object& object) {
    return {&object, Field.text, &field_index_of<Field>};
}

template <Lit Field>
FieldCell static_cell() {
    return {nullptr, Field.text, nullptr};
}

// A setter's argument stored in its cell, and logged: a kind that can read
// it in place does, into the value kept before; any other is read first,
// so a value that fails makes no cell.
template <class A>
void store_argument(const FieldCell& cell, const typename A::Arg& arg) {
    Value* kept;
    if constexpr (requires(Value& v) { A::store(v, arg); }) {
        record_arg(arg);
        kept = &cell.get();
        A::store(*kept, arg);
    } else {
        Value value = A::in(record_arg(arg));
        kept = &cell.get();
        *kept = std::move(value);
    }
    if (log_enabled()) log_values({kept, 1});
}

template <Lit TypeName, class... A>
struct Ctor {
    static void* call(typename A::Arg... args) {
        log_arguments<A...>(args...);
        return new_handle(make_object(require_type(TypeName.text)));
    }
};

template <class R, class... A>
struct Call {
    static typename R::Ret call(void* self, typename A::Arg... args) {
        self_ref(self);
        take_arguments<A...>(args...);
        if constexpr (!std::is_void_v<typename R::Ret>) return R::out(R::fresh());
    }
};

// A method whose result fills an out record after the arguments.
template <class R, class... A>
struct CallOut {
    static void call(void* self, typename A::Arg... args, typename R::Ret* out) {
        *out = Call<R, A...>::call(self, args...);
    }
};

// A member a rule word of the schema answers from the object model.
template <class R>
const TypeInfo* declared_type() {
    if constexpr (requires { R::declared(); })
        return R::declared();
    else
        return nullptr;
}

template <Rule F, Lit Member, class R, class... A>
struct Answer {
    static typename R::Ret call(void* self, typename A::Arg... args) {
        ObjectRef object = self_of(self);
        auto values = read_arguments<A...>(args...);
        Value result = F(Asked{object, values, declared_type<R>(), Member.text});
        if constexpr (!std::is_void_v<typename R::Ret>) return R::out(result);
    }
};

// A rule's answer that fills an out record after the arguments.
template <Rule F, Lit Member, class R, class... A>
struct AnswerOut {
    static void call(void* self, typename A::Arg... args, typename R::Ret* out) {
        *out = Answer<F, Member, R, A...>::call(self, args...);
    }
};

// A property getter a rule answers (logged without arguments).
template <Rule F, Lit Member, class R>
struct AnswerGet {
    static typename R::Ret call(void* self) {
        ObjectRef object = self_of(self);
        return R::out(F(Asked{object, {}, declared_type<R>(), Member.text}));
    }
};

// A constructor that keeps arguments as the fields of properties: Fields
// lists one field name per parameter, empty for one not kept, ^ for the
// document the node is made for (kept weakly: the document owns its tree).
template <Lit TypeName, Lit Fields, class... A>
struct Keeping {
    static void* call(typename A::Arg... args) {
        auto values = read_arguments<A...>(args...);
        ObjectRef object = make_object(require_type(TypeName.text));
        std::string_view fields(Fields.text);
        for (Value& value : values) {
            std::string_view field = fields.substr(0, fields.find(','));
            if (field == "^") {
                if (const auto* owner = std::get_if<ObjectRef>(&value)) object->owner = *owner;
            } else if (!field.empty()) {
                object->fields[std::string(field)] = std::move(value);
            }
            fields.remove_prefix(std::min(fields.size(), field.size() + 1));
        }
        return new_handle(object);
    }
};

template <class R, class... A>
struct StaticCall {
    static typename R::Ret call(typename A::Arg... args) {
        take_arguments<A...>(args...);
        if constexpr (!std::is_void_v<typename R::Ret>) return R::out(R::fresh());
    }
};

template <Lit Field, class R>
struct Get {
    static typename R::Ret call(void* self) {
        tzref::Object& object = self_ref(self);
        // A collection's count is the number of its items.
        if constexpr (std::string_view(Field.text) == "Count")
            if (!items_of(object).empty()) return R::out(static_cast<int64_t>(items_of(object).size()));
        return R::out(field_cell<Field>(object).get(R::fresh));
    }
};

template <Lit Field, class R>
struct GetOut {
    static void call(void* self, typename R::Ret* out) { *out = Get<Field, R>::call(self); }
};

template <Lit Field, class A>
struct Set {
    static void call(void* self, typename A::Arg value) {
        tzref::Object& object = self_ref(self);
        store_argument<A>(field_cell<Field>(object), value);
    }
};

template <Lit Field, class R>
struct StaticGet {
    static typename R::Ret call() { return R::out(static_cell<Field>().get(R::fresh)); }
};

template <Lit Field, class R>
struct StaticGetOut {
    static void call(typename R::Ret* out) { *out = StaticGet<Field, R>::call(); }
};

template <Lit Field, class A>
struct StaticSet {
    static void call(typename A::Arg value) {
        store_argument<A>(static_cell<Field>(), value);
    }
};

template <class R>
struct GetItem {
    static int32_t call(void* self, int32_t index, typename R::Ret* out) {
        auto& items = items_of(*self_of(self));
        if (index < 0 || static_cast<size_t>(index) >= items.size()) return 2;
        *out = R::out(items[static_cast<size_t>(index)]);
        return 0;
    }
};

template <class A>
struct SetItem {
    static int32_t call(void* self, int32_t index, typename A::Arg value) {
        auto& items = items_of(*self_of(self));
        if (index < 0 || static_cast<size_t>(index) >= items.size()) return 2;
        items[static_cast<size_t>(index)] = A::in(record_arg(value));
        return 0;
    }
};

// The type operations of a class, an enumeration and an enumerator.
int32_t class_type_of(const char* type, void** out);
int32_t class_cast_to(const char* type, const VariantArg* source, void** out);
int32_t class_cast_as(const char* type, void* source, void** out);
int32_t class_reinterpret(void* source, void** out);
int32_t class_is_assignable(const char* type, void* source);
int32_t variant_is_assignable(const char* type, const VariantArg* source);
int32_t value_cast(const char* type, const VariantArg* source, void** out);
int32_t enum_cast(const char* type, const VariantArg* source, int32_t* out);
int32_t enum_as_object(const char* type, int32_t value, void** out);
int32_t get_enumerator(void* self, VariantArg* out);

template <Lit TypeName>
struct Ops {
    static int32_t type_of(void** out) { return class_type_of(TypeName.text, out); }
    static int32_t cast_to(const VariantArg* source, void** out) { return class_cast_to(TypeName.text, source, out); }
    static int32_t cast_as(void* source, void** out) { return class_cast_as(TypeName.text, source, out); }
    static int32_t cast_as_variant(const VariantArg* source, void** out) {
        return class_cast_to(TypeName.text, source, out);
    }
    static int32_t reinterpret(void* source, void** out) { return class_reinterpret(source, out); }
    static int32_t is_assignable(void* source) { return class_is_assignable(TypeName.text, source); }
    static int32_t is_assignable_variant(const VariantArg* source) {
        return variant_is_assignable(TypeName.text, source);
    }
    static int32_t value_cast_to(const VariantArg* source, void** out) { return value_cast(TypeName.text, source, out); }
    // The enumeration entries write and take values in a cell of the
    // enumeration's width V.
    template <class V>
    static int32_t enum_cast_to(const VariantArg* source, V* out) {
        int32_t value = 0;
        int32_t status = enum_cast(TypeName.text, source, &value);
        if (status != 0) *out = static_cast<V>(value);
        return status;
    }
    template <class V>
    static int32_t enum_cast_as(void* source, V* out) {
        VariantArg record{0, source};
        return enum_cast_to<V>(&record, out);
    }
    template <class V>
    static int32_t enum_reinterpret(void* source, V* out) {
        enum_cast_as<V>(source, out);
        return 1;
    }
    template <class V>
    static int32_t as_uni_enum(V value, void** out) { return enum_as_object(TypeName.text, value, out); }
    template <class V>
    static int32_t enum_get_type(V, void** out) { return class_type_of(TypeName.text, out); }
};

template <Lit Cls, Lit TypeName>
void class_ops(AssemblyRegistry* r) {
    using O = Ops<TypeName>;
    add<Cls, "btp_TypeOf", &O::type_of>(r);
    add<Cls, "btp_CastTo", &O::cast_to>(r);
    add<Cls, "btp_ReInterpretObj", &O::reinterpret>(r);
    add<Cls, "btp_CastAs", &O::cast_as>(r);
    add<Cls, "btp_IsAssignable", &O::is_assignable>(r);
}

// The type operations of a value type (btp_CastFrom only where it has one).
int32_t value_cast_from(void* self, void* type, void** out);
int32_t value_reinterpret(void* source, void** out);
void* value_extra();

template <Lit Cls, Lit TypeName, bool CastFrom>
void value_ops(AssemblyRegistry* r) {
    using O = Ops<TypeName>;
    add<Cls, "btp_TypeOf", &O::type_of>(r);
    add<Cls, "btp_CastTo", &O::value_cast_to>(r);
    if constexpr (CastFrom) add<Cls, "btp_CastFrom", &value_cast_from>(r);
    add<Cls, "btp_ReInterpretObj", &value_reinterpret>(r);
    add<Cls, "btp_CastAs", &O::value_cast_to>(r);
    add<Cls, "btp_IsAssignable", &O::is_assignable_variant>(r);
    add<Cls, "btp_GetTpExtraBind", &value_extra>(r);
    add<Cls, "btp_GetTpExtraTie", &value_extra>(r);
}

void* interface_extra_bind();

// A managed interface bound as a sealed class: the casts and the
// assignability test take records; the extra-binding handle.
template <Lit Cls, Lit TypeName>
void interface_class_ops(AssemblyRegistry* r) {
    using O = Ops<TypeName>;
    add<Cls, "btp_TypeOf", &O::type_of>(r);
    add<Cls, "btp_CastTo", &O::cast_to>(r);
    add<Cls, "btp_CastAs", &O::cast_as_variant>(r);
    add<Cls, "btp_IsAssignable", &O::is_assignable_variant>(r);
    add<Cls, "btp_GetTpExtraBind", &interface_extra_bind>(r);
}

template <Lit Cls, Lit TypeName>
void static_class_ops(AssemblyRegistry* r) {
    add<Cls, "btp_TypeOf", &Ops<TypeName>::type_of>(r);
}

template <Lit Cls, Lit TypeName, class V = int32_t>
void enum_ops(AssemblyRegistry* r) {
    using O = Ops<TypeName>;
    add<Cls, "btp_TypeOf", &O::type_of>(r);
    add<Cls, "btp_CastTo", &O::template enum_cast_to<V>>(r);
    add<Cls, "btp_ReInterpretObj", &O::template enum_reinterpret<V>>(r);
    add<Cls, "btp_AsUniEnum", &O::template as_uni_enum<V>>(r);
    add<Cls, "btp_CastAs", &O::template enum_cast_as<V>>(r);
    add<Cls, "btp_IsAssignable", &O::is_assignable>(r);
    add<Cls, "btp_GetType", &O::template enum_get_type<V>>(r);
}

template <class R>
struct MoveNext {
    static int32_t call(void* handle, typename R::Ret* out) {
        tzref::Object& enumerator = self_ref(handle);  // the module's iterator holds it meanwhile
        if (!enumerator.source) throw_managed("System.InvalidOperationException", "not an enumerator");
        auto& items = items_of(*enumerator.source);
        if (enumerator.position >= items.size()) return 1;
        *out = R::out(items[enumerator.position++]);
        return 0;
    }
};

// The enumerable and enumerator classes of one element id.
template <Lit Able, Lit Iter, class R>
void generic_iteration(AssemblyRegistry* r) {
    using O = Ops<"Tazvel.Reference.Enumerator">;
    add<Able, "GetEnumerator", &get_enumerator>(r);
    add<Iter, "MoveNext", &MoveNext<R>::call>(r);
    add<Iter, "btp_TypeOf", &O::type_of>(r);
    add<Iter, "btp_CastTo", &O::cast_to>(r);
    add<Iter, "btp_CastAs", &O::cast_as_variant>(r);
    add<Iter, "btp_IsAssignable", &O::is_assignable_variant>(r);
}

int32_t interface_get_type(void* self, void** out);

template <Lit Cls, Lit TypeName>
void interface_ops(AssemblyRegistry* r) {
    interface_class_ops<Cls, TypeName>(r);
    add<Cls, "btp_GetType", &interface_get_type>(r);
}

// Generic arrays and lists: the one collection behaviour (items:: of
// interop.h) with elements of kind R converted in and out.
template <class R>
struct Items {
    using Arg = typename R::Arg;
    using Ret = typename R::Ret;
    // A stream element read without the check comes back in an out record.
    static constexpr bool kOutRecord = std::is_same_v<Ret, VariantArg>;
    static int32_t length(void* self) { return items::length(self); }
    static int32_t contains(void* self, Arg value) { return items::contains(self, R::in(value)) ? 1 : 0; }
    static int32_t count(void* self, Arg value) { return items::count(self, R::in(value)); }
    static int32_t get(void* self, int32_t index, Ret* out) {
        const Value* item = items::at(self, index);
        if (item == nullptr) return 2;
        *out = R::out(*item);
        return 0;
    }
    static Ret get_nocheck(void* self, int32_t index) { return R::out(items::at_checked(self, index)); }
    static int32_t get_nocheck_out(void* self, int32_t index, Ret* out) {
        *out = get_nocheck(self, index);
        return 0;
    }
    static int32_t set(void* self, int32_t index, Arg value) { return items::set(self, index, R::in(value)); }
    static int32_t set_nocheck(void* self, int32_t index, Arg value) {
        items::set_checked(self, index, R::in(value));
        return 0;
    }
    static int32_t add(void* self, Arg value) {
        items::add(self, R::in(value));
        return 0;
    }
    static int32_t remove(void* self, Arg value) { return items::remove(self, R::in(value)); }
    static int32_t clear(void* self) {
        items::clear(self);
        return 0;
    }
    static int32_t insert(void* self, int32_t index, Arg value) {
        items::insert(self, index, R::in(value));
        return 0;
    }
    static int32_t remove_at(void* self, int32_t index) { return items::remove_at(self, index); }
    static int32_t pop(void* self, int32_t given, int32_t index, Ret* out) {
        Value item;
        int32_t code = items::pop(self, given, index, &item);
        if (code == 0) *out = R::out(item);
        return code;
    }
    static int32_t concat(void* self, const VariantArg* source) { return items::inplace_concat(self, source); }
    static int32_t repeat(void* self, int32_t count) {
        items::inplace_repeat(self, count);
        return 0;
    }
    static int32_t set_items(void* self, const VariantArg* source, int32_t start, int32_t count, int32_t step) {
        return items::set_items(self, source, start, count, step);
    }
    template <bool LowestFirst>
    static int32_t remove_items(void* self, int32_t start, int32_t count, int32_t step) {
        items::remove_items(self, start, count, step, LowestFirst);
        return 0;
    }
    static int32_t reverse(void* self) {
        items::reverse(self);
        return 0;
    }
    static int32_t sort(void* self, int32_t reversed) {
        items::sort(self, reversed);
        return 0;
    }
    static int32_t index_by(void* self, int32_t has_start, int32_t start, int32_t has_stop, int32_t stop, Arg value) {
        return items::index_by(self, has_start, start, has_stop, stop, R::in(value));
    }
    static int32_t ensure_capacity(void* self, int32_t count) {
        items::ensure_capacity(self, count);
        return 0;
    }
};

// The item entries arrays and lists share, in their binding order.
template <Lit Cls, class R>
void item_entries(AssemblyRegistry* r) {
    using I = Items<R>;
    add<Cls, "SqGetItem", &I::get>(r);
    if constexpr (I::kOutRecord)
        add<Cls, "SqGetItemNoCheck", &I::get_nocheck_out>(r);
    else
        add<Cls, "SqGetItemNoCheck", &I::get_nocheck>(r);
    add<Cls, "SqSetItem", &I::set>(r);
    add<Cls, "SqSetItemNoChek", &I::set_nocheck>(r);
}

template <Lit Cls, class R>
void ordering_entries(AssemblyRegistry* r) {
    using I = Items<R>;
    add<Cls, "Reverse", &I::reverse>(r);
    add<Cls, "Sort", &I::sort>(r);
    add<Cls, "IndexBy", &I::index_by>(r);
    add<Cls, "CountOf", &I::count>(r);
}

template <Lit Cls, Lit TypeName, class R>
void generic_array(AssemblyRegistry* r) {
    using I = Items<R>;
    add<Cls, "SqLength", &I::length>(r);
    add<Cls, "SqContains", &I::contains>(r);
    item_entries<Cls, R>(r);
    add<Cls, "MpSetItems", &I::set_items>(r);
    ordering_entries<Cls, R>(r);
    class_ops<Cls, TypeName>(r);
}

template <Lit Cls, Lit TypeName>
void generic_assignable(AssemblyRegistry* r) {
    add<Cls, "btp_IsAssignable", &Ops<TypeName>::is_assignable>(r);
}

template <Lit Cls, Lit TypeName, class R>
void generic_list(AssemblyRegistry* r) {
    using I = Items<R>;
    add<Cls, "SqLength", &I::length>(r);
    add<Cls, "Add", &I::add>(r);
    add<Cls, "Remove", &I::remove>(r);
    add<Cls, "Clear", &I::clear>(r);
    add<Cls, "SqContains", &I::contains>(r);
    item_entries<Cls, R>(r);
    add<Cls, "Insert", &I::insert>(r);
    add<Cls, "RemoveAt", &I::remove_at>(r);
    add<Cls, "Pop", &I::pop>(r);
    add<Cls, "SqInplaceConcat", &I::concat>(r);
    add<Cls, "SqInplaceRepeat", &I::repeat>(r);
    add<Cls, "MpSetItems", &I::set_items>(r);
    add<Cls, "MpRemoveItems", &I::template remove_items<true>>(r);
    ordering_entries<Cls, R>(r);
    add<Cls, "EnsureCapacity", &I::ensure_capacity>(r);
    class_ops<Cls, TypeName>(r);
}

// An indexed collection: the IList class and its collection class.
template <Lit IList, Lit ICol, Lit TypeName, class R>
void generic_ilist(AssemblyRegistry* r) {
    using I = Items<R>;
    using O = Ops<TypeName>;
    add<ICol, "SqLength", &I::length>(r);
    add<ICol, "Add", &I::add>(r);
    add<ICol, "Remove", &I::remove>(r);
    add<ICol, "Clear", &I::clear>(r);
    add<ICol, "SqInplaceConcat", &I::concat>(r);
    add<ICol, "SqInplaceRepeat", &I::repeat>(r);
    add<ICol, "SqContains", &I::contains>(r);
    add<ICol, "CountOf", &I::count>(r);
    item_entries<IList, R>(r);
    add<IList, "Insert", &I::insert>(r);
    add<IList, "RemoveAt", &I::remove_at>(r);
    add<IList, "Pop", &I::pop>(r);
    add<IList, "SqInplaceConcat", &I::concat>(r);
    add<IList, "SqInplaceRepeat", &I::repeat>(r);
    add<IList, "MpSetItems", &I::set_items>(r);
    add<IList, "MpRemoveItems", &I::template remove_items<false>>(r);
    ordering_entries<IList, R>(r);
    add<IList, "btp_TypeOf", &O::type_of>(r);
    add<IList, "btp_CastTo", &O::cast_to>(r);
    add<IList, "btp_CastAs", &O::cast_as_variant>(r);
    add<IList, "btp_IsAssignable", &O::is_assignable_variant>(r);
}

// The enumerable of strings has type operations; the one of Person
// answers whether an object is one.
template <Lit Able, Lit TypeName>
void generic_iterable_ops(AssemblyRegistry* r) {
    using O = Ops<TypeName>;
    add<Able, "btp_TypeOf", &O::type_of>(r);
    add<Able, "btp_CastTo", &O::cast_to>(r);
    add<Able, "btp_CastAs", &O::cast_as_variant>(r);
    add<Able, "btp_IsAssignable", &O::is_assignable_variant>(r);
}

template <Lit Able, Lit TypeName>
void generic_iterable_param(AssemblyRegistry* r) {
    add<Able, "btp_IsAssignable", &Ops<TypeName>::is_assignable_variant>(r);
}

void define_class(const char* name, const char* base);
void define_value(const char* name);
void define_interface(const char* name);
// The managed class also implements the interface (both defined before).
void define_implements(const char* name, const char* interface_name);
void define_enum(const char* name);

}  // namespace tzrk
