// Value kinds: how one managed parameter or result type crosses the
// boundary. Each kind says
//   Local   the record an argument converter fills (with its initial value),
//   convert the "O&" converter into Local,
//   pass    what the entry receives for it (Native),
//   release what must be released after the call,
//   Result  what an entry returns for it, and wrap, which makes the Python
//           object of a Result (consuming handles).
// The generated members name a kind per parameter and result; the member
// templates of bound.h do the rest.
#pragma once

#include <Python.h>

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "../convert/bridge.h"
#include "../convert/records.h"
#include "../convert/scalar.h"
#include "../convert/values.h"
#include "collections.h"
#include "foreign.h"
#include "host.h"
#include "objects.h"
#include "protocols.h"
#include "streams.h"

namespace tzk {

using Converter = int (*)(PyObject*, void*);

// The "O&" form of a typed converter.
template <class T, int (*F)(PyObject*, T*)>
int converter_of(PyObject* value, void* out) {
    return F(value, static_cast<T*>(out));
}

template <class T, int (*F)(PyObject*, T*)>
constexpr Converter converter() {
    return &converter_of<T, F>;
}

// Whether converting a value of kind K may lend a handle another object
// keeps (see LendScope): false for the kinds that copy what they read.
template <class K>
constexpr bool lends() {
    if constexpr (requires { K::lends; })
        return K::lends;
    else
        return true;
}

// The scope of one call's conversions when one of its kinds may lend; the
// records are the call's converted arguments. NoScope does nothing.
struct NoScope {
    NoScope() = default;
    NoScope(LendScope::Lends, const void*) {}
    NoScope(const NoScope&) = delete;
    void hold() {}
    void lend(void*) {}
};
template <class... K>
using LendScopeOf = std::conditional_t<(lends<K>() || ...), LendScope, NoScope>;

// Whether the record of a kind K holds handle: a handle record and a
// VariantArg are compared; a kind with other records says so itself
// (lent), and the others lend none.
template <class K>
bool lent(const typename K::Local& local, void* handle) {
    if constexpr (requires { K::lent(local, handle); })
        return K::lent(local, handle);
    else if constexpr (std::is_same_v<typename K::Local, void*>)
        return local == handle;
    else if constexpr (std::is_same_v<typename K::Local, VariantArg>)
        return local.value == handle;
    else
        return false;
}

// Whether converting value for a kind K takes no safe handle (a bound
// object of exactly the declared type lends the handle it holds in place):
// a scope holds for its call only when one of its values may.
template <class K>
constexpr bool may_lend_in_place() {
    if constexpr (!lends<K>())
        return true;
    else
        return requires(PyObject* value) { K::in_place(value); };
}

template <class K>
bool lends_in_place(PyObject* value) {
    if constexpr (!lends<K>())
        return true;
    else if constexpr (requires { K::in_place(value); })
        return K::in_place(value);
    else
        return false;
}

// One value converted for an entry call (a setter's value, a list item),
// released with it, and the scope that holds what it lends until the call
// is done: Local is its record, Lent tells whether the record holds a
// handle. A value that lends in place makes the scope hold nothing; any
// other makes it hold first, out of line, so that the common path saves no
// registers for it.
template <class K, class Local, bool (*Lent)(const Local&, void*)>
struct LentValue {
    [[no_unique_address]] LendScopeOf<K> scope{lends, &local};  // closes after the call
    Local local = K::initial();
    LentValue() = default;
    LentValue(const LentValue&) = delete;
    ~LentValue() { K::release(local); }
    bool convert(PyObject* value) {
        if (may_lend_in_place<K>() && lends_in_place<K>(value)) return K::convert(value, &local) == 1;
        return convert_holding(value);
    }
    [[gnu::noinline]] bool convert_holding(PyObject* value) {
        scope.hold();
        return K::convert(value, &local) == 1;
    }
    static bool lends(const void* record, void* handle) { return Lent(*static_cast<const Local*>(record), handle); }
};

// A kind whose native form is the converted value itself.
template <class T, int (*Convert)(PyObject*, T*), T Initial = T{}>
struct ByValue {
    static constexpr bool lends = false;
    using Local = T;
    using Native = T;
    static constexpr T initial() { return Initial; }
    static constexpr Converter convert = converter<T, Convert>();
    static Native pass(Local& local) { return local; }
    static void release(Local&) {}
};

// ------------------------------------------------------------ primitives

struct Void {
    using Result = void;
};

struct Bool : ByValue<int32_t, fn_conv_py_bool_to_clr_bool> {
    using Result = int32_t;
    static PyObject* wrap(Result value) { return PyBool_FromLong(value != 0); }
};

struct Int32 : ByValue<int32_t, fn_conv_py_long_to_clr_int32> {
    using Result = int32_t;
    static PyObject* wrap(Result value) { return PyLong_FromLong(value); }
};

struct UInt32 : ByValue<uint32_t, fn_conv_py_ulong_to_clr_uint32> {
    using Result = uint32_t;
    static PyObject* wrap(Result value) { return PyLong_FromUnsignedLong(value); }
};

struct Int16 : ByValue<int16_t, fn_conv_py_long_to_clr_int16> {
    using Result = int16_t;
    static PyObject* wrap(Result value) { return PyLong_FromLong(value); }
};

struct UInt16 : ByValue<uint16_t, fn_conv_py_ulong_to_clr_uint16> {
    using Result = uint16_t;
    static PyObject* wrap(Result value) { return PyLong_FromLong(value); }
};

struct Int8 : ByValue<int8_t, fn_conv_py_long_to_clr_int8> {
    using Result = int8_t;
    static PyObject* wrap(Result value) { return PyLong_FromLong(value); }
};

struct UInt8 : ByValue<uint8_t, fn_conv_py_ulong_to_clr_uint8> {
    using Result = uint8_t;
    static PyObject* wrap(Result value) { return PyLong_FromLong(value); }
};

struct Int64 : ByValue<int64_t, fn_conv_py_long_to_clr_int64> {
    using Result = int64_t;
    static PyObject* wrap(Result value) { return PyLong_FromLongLong(value); }
};

struct UInt64 : ByValue<uint64_t, fn_conv_py_ulong_to_clr_uint64> {
    using Result = uint64_t;
    static PyObject* wrap(Result value) { return PyLong_FromUnsignedLongLong(value); }
};

struct Double : ByValue<double, fn_conv_py_float_to_clr_double> {
    using Result = double;
    static PyObject* wrap(Result value) { return PyFloat_FromDouble(value); }
};

struct Float : ByValue<float, fn_conv_py_float_to_clr_float> {
    using Result = float;
    static PyObject* wrap(Result value) { return PyFloat_FromDouble(value); }
};

struct Char : ByValue<uint16_t, fn_conv_py_string_to_clr_char> {
    using Result = uint16_t;
    static PyObject* wrap(Result value) { return fn_conv_clr_char_to_py_string(value); }
};

// Results the managed side hands back as finished Python objects.
struct FinishedObject {
    using Result = PyObject*;
    static PyObject* wrap(Result value) { return value; }
};

struct Str : FinishedObject {
    static constexpr bool lends = false;
    using Local = PyStringArg;
    using Native = PyStringArg*;
    static constexpr Local initial() { return {-1, 0, nullptr}; }
    static constexpr Converter convert = converter<PyStringArg, fn_conv_py_string_to_clr_string>();
    static Native pass(Local& local) { return &local; }
    static void release(Local&) {}
    // False only for a value convert refuses (see tzb::fn_may_take).
    static bool may_accept(PyObject* value) { return value == Py_None || PyUnicode_Check(value); }
};

// A str or a path-like object (the decoded path is a temporary).
struct StrOrPath : FinishedObject {
    static constexpr bool lends = false;
    using Local = PyEphStrArg;
    using Native = PyStringArg*;
    static constexpr Local initial() { return {{-1, 0, nullptr}, nullptr}; }
    static constexpr Converter convert = converter<PyEphStrArg, fn_conv_py_strorpath_to_clr_string>();
    static Native pass(Local& local) { return &local.str; }
    static void release(Local& local) { Py_CLEAR(local.temp); }
};

struct DateTime : ByValue<int64_t, fn_conv_py_datetime_to_clr_datetime>, FinishedObject {};
struct TimeSpan : ByValue<int64_t, fn_conv_py_datetimedelta_to_clr_timespan>, FinishedObject {};

// A kind converted into a fixed array of N values handed over by pointer.
template <class T, size_t N, int (*Convert)(PyObject*, T*)>
struct FixedRecord : FinishedObject {
    static constexpr bool lends = false;
    struct Local {
        T fields[N];
    };
    using Native = T*;
    static constexpr Local initial() { return {}; }
    static int convert_fn(PyObject* value, Local* local) { return Convert(value, local->fields); }
    static constexpr Converter convert = converter<Local, convert_fn>();
    static Native pass(Local& local) { return local.fields; }
    static void release(Local&) {}
};

using DateTimeOffset = FixedRecord<int64_t, 2, fn_conv_py_datetime_to_clr_datetimeoffset>;
using Decimal = FixedRecord<uint32_t, 4, fn_conv_py_decimal_to_clr_decimal>;
using Guid = FixedRecord<uint8_t, 16, fn_conv_py_uuid_to_clr_guid>;

struct Version : FinishedObject {
    static constexpr bool lends = false;
    using Local = PySysVersionArg;
    using Native = PySysVersionArg*;
    static constexpr Local initial() { return {-1, {0, 0, 0, 0}}; }
    static constexpr Converter convert = converter<PySysVersionArg, fn_conv_py_tuple_to_clr_version>();
    static Native pass(Local& local) { return &local; }
    static void release(Local&) {}
};

// byte[]: a view of a bytes-like object for the call; results come back
// as finished bytearray objects.
struct Bytes : FinishedObject {
    static constexpr bool lends = false;
    struct Local {
        PyBytesArg arg;
        Py_buffer view;
    };
    using Native = PyBytesArg*;
    static Local initial() {
        Local local;
        std::memset(&local, 0, sizeof(local));
        return local;
    }
    static int convert_fn(PyObject* value, Local* local) {
        local->arg.view = &local->view;
        return fn_conv_py_bytes_to_clr_bytes(value, &local->arg);
    }
    static constexpr Converter convert = converter<Local, convert_fn>();
    static Native pass(Local& local) { return &local.arg; }
    static void release(Local& local) { fn_release_bytes_arg(&local.arg); }
};

// ------------------------------------------------- objects held by handle

// The argument half of every kind that crosses as a VariantArg record
// filled by Convert and lent to the entry by pointer.
template <int (*Convert)(PyObject*, VariantArg*)>
struct VariantArgument {
    using Local = VariantArg;
    using Native = VariantArg*;
    static constexpr Local initial() { return {0, nullptr}; }
    static constexpr Converter convert = converter<VariantArg, Convert>();
    static Native pass(Local& local) { return &local; }
    static void release(Local&) {}
};

// A kind carried as a VariantArg both ways: the result converter reads the
// returned record.
template <int (*Convert)(PyObject*, VariantArg*), PyObject* (*Wrap)(const VariantArg&)>
struct ByVariant : VariantArgument<Convert> {
    using Result = VariantArg;
    static PyObject* wrap(const Result& value) { return Wrap(value); }
};

// System.Object: any Python value; results may be Python objects.
inline PyObject* wrap_object_result(const VariantArg& value) {
    if (PyObject* object; fn_record_object_result(value, &object)) return object;
    return wrpPye_tran_clr_to_py_FFFFFFF_Object(value.value);
}
using Object = ByVariant<fn_conv_py_variant_to_clr_variant, wrap_object_result>;

// System.Object given through the object conversion and handed back as the
// finished Python object the managed side built (an object element, a
// property's object value).
struct ObjectValue : VariantArgument<fn_conv_py_variant_to_clr_variant>, FinishedObject {};

// A stream (None included): a file name given to an overload set whose
// first signature takes a stream is not parsed against it on the way.
struct Stream : ByVariant<wrpPye_conv_py_to_clr_stream, wrpPye_conv_clr_to_py_stream> {
    static bool may_accept(PyObject* value) { return !fn_never_a_stream(value); }
};
using Disposable = ByVariant<wrpPye_conv_py_to_clr_idisposable, wrpPye_conv_clr_to_py_idisposable>;
using Enumerator = ByVariant<wrpPye_conv_py_to_clr_iter, wrpPye_conv_clr_to_py_iter>;
using Enumerable = ByVariant<wrpPye_conv_py_to_clr_iterable, wrpPye_conv_clr_to_py_iterable>;
using Collection = ByVariant<wrpPye_conv_py_to_clr_icollection, wrpPye_conv_clr_to_py_icollection>;
using IList = ByVariant<wrpPye_conv_py_to_clr_ilist, wrpPye_conv_clr_to_py_ilist>;
using Array = ByVariant<wrpPye_conv_py_to_clr_array, wrpPye_conv_clr_to_py_array>;
using ArrayList = ByVariant<wrpPye_conv_py_to_clr_arrlist, wrpPye_conv_clr_to_py_arrlist>;

// System.Type: a reflection Type, a bound class or a bound Type object.
struct Type {
    using Local = PyEphObjArg;
    static bool lent(const Local& local, void* handle) { return local.handle == handle; }
    using Native = void*;
    static constexpr Local initial() { return {nullptr, nullptr}; }
    static constexpr Converter convert = converter<PyEphObjArg, wrpPye_conv_py_to_clr_FFFFFFF_Type>();
    static Native pass(Local& local) { return local.handle; }
    static void release(Local& local) { Py_CLEAR(local.temp); }
    using Result = void*;
    static PyObject* wrap(Result handle) { return wrpPye_conv_clr_to_py_FFFFFFF_Type(handle); }
};

// The graphics value types of the other module: arguments as kind 1 with
// the lent handle, results as owned handles.
template <int (*Convert)(PyObject*, VariantArg*), PyObject* (*Wrap)(void*)>
struct Foreign : VariantArgument<Convert> {
    using Result = void*;
    static PyObject* wrap(Result handle) { return Wrap(handle); }
};

// A string literal as a template argument.
template <size_t N>
struct Text {
    char text[N]{};
    constexpr Text(const char (&s)[N]) {
        for (size_t i = 0; i < N; ++i) text[i] = s[i];
    }
};

inline constexpr const char* kAssignableEntry[] = {"btp_IsAssignable"};

// The converters of one value type Name of the module Module, whose managed
// helper class Helper says which other bound objects stand for it.
template <Text Module, Text Name, Text Helper>
struct ForeignValue {
    static const HostBase& helper() {
        static const Host<1> instance(Helper.text, kAssignableEntry);
        return instance;
    }
    static const PyHostState& state() {
        static const PyHostState built = fn_build_host_state(helper());
        return built;
    }
    static PyObject* interned(const char* text, PyObject*& slot) {
        if (slot == nullptr) slot = PyUnicode_InternFromString(text);
        return slot;
    }
    static int argument(PyObject* value, VariantArg* out) {
        static PyObject *module = nullptr, *name = nullptr;
        if (interned(Module.text, module) == nullptr || interned(Name.text, name) == nullptr) return 0;
        return fn_foreign_value_argument(module, name, helper, state, value, out);
    }
    static PyObject* result(void* handle) {
        static PyObject *module = nullptr, *name = nullptr;
        if (interned(Module.text, module) == nullptr || interned(Name.text, name) == nullptr) {
            PyShWrp_FreeGcHandlePtr(handle);
            return nullptr;
        }
        return fn_foreign_value_result(module, name, handle);
    }
};

template <Text Module, Text Name, Text Helper>
using ForeignKind = Foreign<ForeignValue<Module, Name, Helper>::argument, ForeignValue<Module, Name, Helper>::result>;

// The discarding of a result whose call failed: handles are released.
template <class R>
void discard(const typename R::Result& result) {
    if constexpr (std::is_same_v<typename R::Result, void*>) {
        PyShWrp_FreeGcHandlePtr(result);
    } else if constexpr (std::is_same_v<typename R::Result, PyObject*>) {
        Py_XDECREF(result);
    } else if constexpr (std::is_same_v<typename R::Result, VariantArg>) {
        PyShWrp_FreeTwinOriginObj(&result);
    }
}

}  // namespace tzk
