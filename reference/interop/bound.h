// The value kinds of the managed side of bound types: what an entry reads
// from each kind of argument and gives for each kind of result. The
// entries themselves are rows the generator writes (entries.h) and the
// functions of entries.cpp answer; hand-written answers of an assembly use
// these kinds and helpers too. Objects keep their property values in their
// field map (a property never set reads as its kind's fresh value, which
// is then kept), methods log their arguments and answer a fresh value of
// their result kind, and the type operations answer from the registered
// type hierarchy.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "entries.h"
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


// A managed object reference; Class<Name> and the kinds of entries.cpp
// add the declared type.
struct Reference {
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
    // A value nothing else holds (a fresh result) hands its object over.
    static Ret out(Value&& value) {
        if (auto* object = std::get_if<ObjectRef>(&value)) return new_handle(std::move(*object));
        return nullptr;
    }
    static Value fresh_of(const TypeInfo* declared) { return make_object(result_type(declared)); }
};

// A kind of a declared type named at compile time.
template <class Base, Lit TypeName>
struct Named : Base {
    static const TypeInfo* declared() {
        static const TypeInfo* type = require_type(TypeName.text);  // types are never removed
        return type;
    }
    static Value fresh() { return Base::fresh_of(declared()); }
};

template <Lit TypeName>
using Class = Named<Reference, TypeName>;

// A record's kind checked against those its entry takes (bit k of allowed:
// kind k; named: the same in words), before its value is looked at: a
// binding that gives another kind fails naming the entry.
inline void check_kind(const VariantArg* value, uint32_t allowed, const char* named) {
    if (value != nullptr && (static_cast<uint32_t>(value->kind) >= 32 || ((allowed >> value->kind) & 1) == 0))
        throw_record_kind(value->kind, named);
}

// A copy of a boxed value: values are stored and handed out by value.
ObjectRef copy_value(const ObjectRef& object);
Value copy_value(const Value& value);

// Graphics values: lent as kind 1 records, returned as owned handles; the
// value is copied both ways, so no two holders share one box.
struct ForeignValue : Reference {
    using Arg = const VariantArg*;
    static Value in(Arg value) {
        check_kind(value, 0b11, "0 and 1");
        return copy_value(value_from_variant(value));
    }
    static void check(Arg value) {
        check_kind(value, 0b11, "0 and 1");
        value_from_variant(value);
    }
    static Ret out(const Value& value) { return Reference::out(copy_value(value)); }
};

template <Lit TypeName>
using Foreign = Named<ForeignValue, TypeName>;

struct TypeValue : Reference {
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
struct IfaceRecord : Reference {
    using Arg = const VariantArg*;
    static Value in(Arg value) {
        check_kind(value, 0b11, "0 and 1");  // never a Python object
        return Stream::in(value);
    }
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

// A result the managed side builds as a Python object.
struct Finished {
    using Ret = PyObj*;
    static Ret out(const Value& value) { return value_to_python(value); }
    static Value fresh() { return std::monostate{}; }
};

// An object element: any value in, a finished Python object out.
struct ObjectElement : Object {
    using Ret = PyObj*;
    static Ret out(const Value& value) { return value_to_python(value); }
};

// A Python object a collection parameter keeps as it is (no callback reads it).
Value keep_python(PyObj* python);
// The module's generic callback at table position pos.
void* generic_callback(int pos);
void clear_python_error();
// The length of a Python list or sequence through the module's collection
// callbacks; -1 with the Python error pending.
int32_t python_length(PyObj* python, bool sequence);

// ---------------------------------------------------------------- entries

template <Lit Cls, Lit Name, class Impl>
struct Guarded;

template <Lit Cls, Lit Name, class R, class... A>
struct Guarded<Cls, Name, R (*)(A...)> {
    static constexpr EntryName name{Cls.text, Name.text};
    template <R (*Impl)(A...)>
    static R call(A... args) {
        return guarded_call(name, Impl, args...);
    }
};

// A hand-written entry.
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

// Adds the values to the entry's line (log_mark, taken before they were
// read).
void log_values(std::span<const Value> values, const LogMark& mark);

// Reads every argument as the managed member would (a Python collection
// item by item), and logs them.
template <class... A>
std::array<Value, sizeof...(A)> read_arguments(const typename A::Arg&... args) {
    const LogMark mark = log_mark();
    std::array<Value, sizeof...(A)> values{A::in(record_arg(args))...};
    if (log_enabled()) log_values(values, mark);
    return values;
}

// An argument whose value is not kept: with the call log off (bench mode)
// it is only checked as reading it would be, so a call copies and
// allocates nothing.
template <class A>
void check_argument(const A& kind, const typename A::Arg& arg) {
    if constexpr (requires { kind.check(arg); })
        kind.check(record_arg(arg));
    else
        kind.in(record_arg(arg));
}

template <class... A>
void log_arguments(const typename A::Arg&... args) {
    if (log_enabled())
        read_arguments<A...>(args...);
    else
        (check_argument(A{}, args), ...);
}

// The stored value of a property: an object's field by name, or in bench
// mode by an index fixed on first use per property name (the first use
// takes a value kept by name, as constructors and the object model keep
// them); a static property's (no object) by its name. get() makes it on
// first use, from fresh (none: null) called with its context.
struct FieldCell {
    tzref::Object* object;
    const char* name;
    size_t* index;
    Value& get(Value (*fresh)(const void*), const void* context) const;
    Value& get() const { return get(nullptr, nullptr); }
    Value& get(Value (*fresh)()) const {
        return get([](const void* f) { return reinterpret_cast<Value (*)()>(const_cast<void*>(f))(); },
                   reinterpret_cast<const void*>(fresh));
    }
};

template <Lit Field>
inline size_t field_index_of = SIZE_MAX;

template <Lit Field>
FieldCell field_cell(tzref::Object& object) {
    return {&object, Field.text, &field_index_of<Field>};
}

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
int32_t value_cast_from(void* self, void* type, void** out);
int32_t value_reinterpret(void* source, void** out);
void* value_extra();
void* interface_extra_bind();
int32_t interface_get_type(void* self, void** out);

}  // namespace tzrk
