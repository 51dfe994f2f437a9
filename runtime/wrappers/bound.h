// The members of bound classes, told once as templates over the class's
// ClassSpec (its type, host, validity state and type-operation slots), the
// entry's slot and the value kinds of kinds.h. Generated code is one
// template instantiation per member.
#pragma once

#include <Python.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "enums.h"
#include "kinds.h"
#include "protocol_support.h"

using ClassSpec = ProtocolSpec;

namespace tzb {

// ------------------------------------------------------------ value kinds

// An enumeration: members of its class (or a subclass) only; results are
// the class called with the value. A byte-wide enumeration crosses as one
// unsigned byte both ways (Byte repeats the spec's width for the types).
template <const EnumSpec& E, bool Byte = false>
struct Enum {
    static constexpr bool lends = false;
    using Local = int32_t;
    using Native = std::conditional_t<Byte, uint8_t, int32_t>;
    static constexpr Local initial() { return 0; }
    // A member of exactly the class with a value in range is read in place;
    // anything else (and its refusal) goes through fn_enum_argument.
    static int convert_fn(PyObject* value, int32_t* out) {
        if (*E.type != nullptr && Py_IS_TYPE(value, *E.type)) {
            int overflow = 0;
            const long long number = PyLong_AsLongLongAndOverflow(value, &overflow);
            if (number != -1 && fn_enum_value_fits(Byte, number, overflow)) {
                *out = static_cast<int32_t>(static_cast<uint32_t>(number));
                return 1;
            }
        }
        return fn_enum_argument(E, value, out);
    }
    static constexpr tzk::Converter convert = tzk::converter<int32_t, convert_fn>();
    static Native pass(Local& local) { return static_cast<Native>(local); }
    static void release(Local&) {}
    static bool may_accept(PyObject* value) { return *E.type != nullptr && PyObject_TypeCheck(value, *E.type); }
    using Result = Native;
    static PyObject* wrap(Result value) { return fn_enum_member(*E.type, value); }
};

// A bound class: None, an instance of the class (or a derived one), or a
// bound object the class's host accepts; results wrap in the declared class.
template <const ClassSpec& P>
int class_argument(PyObject* value, void** out) {
    if (Py_IS_TYPE(value, P.type)) {  // the common case, tested in place
        *out = fn_handle_of(value);
        return 1;
    }
    int found = fn_class_handle(P, value, out);
    return found >= 0 ? found : fn_refuse_value(P.interface_name, value);
}

// A new instance of a bound class owning handle, allocated directly (what
// the class's creation slot does, without an argument tuple); the handle is
// released when none can be made.
inline PyObject* fn_alloc_sealed(PyTypeObject* type, void* handle) {
    PyObject* object = type->tp_alloc(type, 0);
    if (object == nullptr) {
        PyShWrp_FreeGcHandlePtr(handle);
        return nullptr;
    }
    auto* sealed = reinterpret_cast<PySealTpObject*>(object);
    sealed->handle = handle;
    sealed->kind = 0;
    return object;
}

// A result of a bound class: None for a null handle, else the class's
// validity checked before the allocation.
template <const ClassSpec& P>
[[gnu::noinline]] PyObject* wrap_sealed_checked(void* handle) {
    if (handle == nullptr) Py_RETURN_NONE;
    if (protocol_invalidate<P>()) {
        PyShWrp_FreeGcHandlePtr(handle);
        return nullptr;
    }
    return fn_alloc_sealed(P.type, handle);
}

// Once the class passed its check, a result is one allocation.
template <const ClassSpec& P>
PyObject* wrap_sealed(void* handle) {
    if (handle != nullptr && protocol_usable<P>) return fn_alloc_sealed(P.type, handle);
    return wrap_sealed_checked<P>(handle);
}

template <const ClassSpec& P>
struct Class {
    using Local = void*;
    using Native = void*;
    static constexpr Local initial() { return nullptr; }
    static constexpr tzk::Converter convert = tzk::converter<void*, class_argument<P>>();
    static bool in_place(PyObject* value) { return Py_IS_TYPE(value, P.type); }
    static Native pass(Local& local) { return local; }
    static void release(Local&) {}
    using Result = void*;
    static PyObject* wrap(Result handle) { return wrap_sealed<P>(handle); }
};

// A managed interface bound as a sealed class (ops=interface): arguments
// and a reverse call's result cross as records its host's btp_IsAssignable
// accepts (None, the wrapper, another bound object; a Python object never
// stands for one), results of managed calls as handles.
template <const ClassSpec& P>
struct InterfaceClass : tzk::VariantArgument<protocol_argument<P, nullptr>> {
    static bool in_place(PyObject* value) { return value == Py_None || Py_IS_TYPE(value, P.type); }
    using Result = void*;
    static PyObject* wrap(Result handle) { return wrap_sealed<P>(handle); }
};

// A by-reference parameter of a method: the caller's list (exactly a
// list) receives the value the entry gives back, as its item 0 (replacing
// it) or appended to an empty list. Out only (In false): the list's items
// are not read and the entry gets a zeroed out cell. In and out (In true):
// item 0 is the value passed in, and the entry gets it and the out cell.
// The value is stored after the call, before the result is wrapped; a
// value not stored (the call or an earlier store failed) is released.
template <class K, bool In>
struct ByRef {
    struct Local {
        PyObject* list;
        PyObject* item;  // item 0 passed in, held for the call
        typename K::Local in;
        typename K::Result value;
        bool given;
    };
    using Native = typename K::Result*;
    static Local initial() { return {nullptr, nullptr, K::initial(), typename K::Result{}, false}; }
    static int convert_item(PyObject* item, void* context) {
        auto* local = static_cast<Local*>(context);
        local->item = Py_NewRef(item);
        return K::convert(item, &local->in);
    }
    static int convert_fn(PyObject* value, Local* local) {
        if constexpr (In) {
            PyParamByRef ref{nullptr, convert_item, local};
            int converted = fn_conv_py_parbyref_to_clr_parbyref(value, &ref);
            local->list = ref.list;
            return converted;
        } else {
            return fn_conv_py_orefpar_to_clr_orefpar(value, &local->list);
        }
    }
    static constexpr tzk::Converter convert = tzk::converter<Local, convert_fn>();
    static bool may_accept(PyObject* value) { return PyList_CheckExact(value); }
    static bool lent(const Local& local, void* handle) {
        if constexpr (In)
            return tzk::lent<K>(local.in, handle);
        else
            return false;
    }
    static Native pass(Local& local) { return &local.value; }
    static auto pass_pair(Local& local)
        requires In
    {
        return std::tuple<typename K::Native, Native>(K::pass(local.in), &local.value);
    }
    static bool give_back(Local& local) {
        local.given = true;
        PyObject* object = K::wrap(local.value);
        if (object == nullptr) {
            if (PyErr_Occurred()) return false;
            object = Py_NewRef(Py_None);  // a null reference
        }
        return fn_push_parbyref_outvalue(local.list, object) == 0;
    }
    static void release(Local& local) {
        if constexpr (In) {
            K::release(local.in);
            Py_CLEAR(local.item);
        }
        if (!local.given) tzk::discard<K>(local.value);
    }
};

// ------------------------------------------------------ argument parsing

// Whether the positional arguments of a call without keywords, as many as
// the kinds A (the dispatcher has matched the count), may convert to them:
// false only when a kind's may_accept (a cheap type test) says its
// converter refuses the value for sure. An overload that cannot convert is
// then not parsed while the dispatcher looks for the winner, which spares
// formatting a message that would be thrown away. Keyword calls are not
// looked at.
template <class K>
bool fn_may_accept(PyObject* value) {
    if constexpr (requires { K::may_accept(value); })
        return K::may_accept(value);
    else
        return true;
}

template <class... A>
bool fn_may_take([[maybe_unused]] PyObject* args) {
    [[maybe_unused]] Py_ssize_t i = 0;
    return (fn_may_accept<A>(PyTuple_GET_ITEM(args, i++)) && ...);
}

template <size_t N>
struct Format {
    static constexpr auto make() {
        std::array<char, 2 * N + 1> text{};
        for (size_t i = 0; i < N; ++i) {
            text[2 * i] = 'O';
            text[2 * i + 1] = '&';
        }
        return text;
    }
    static constexpr std::array<char, 2 * N + 1> text = make();
};

// Whether the positional arguments of a call lend their handles in place
// (see tzk::lends_in_place): a call with keywords is not looked at.
template <class... A>
bool fn_lend_in_place(PyObject* args, PyObject* kwargs) {
    if (kwargs != nullptr && PyDict_GET_SIZE(kwargs) != 0) return false;
    if (args == nullptr || PyTuple_GET_SIZE(args) != static_cast<Py_ssize_t>(sizeof...(A))) return false;
    Py_ssize_t i = 0;
    return (tzk::lends_in_place<A>(PyTuple_GET_ITEM(args, i++)) && ...);
}

// The converted arguments of one call, released whatever happened.
template <class... A>
struct Arguments {
    using Locals = std::tuple<typename A::Local...>;
    static constexpr bool lending = std::is_same_v<tzk::LendScopeOf<A...>, LendScope>;
    [[no_unique_address]] tzk::LendScopeOf<A...> scope = open_scope(this);  // closes after the call
    Locals locals{A::initial()...};

    Arguments() = default;
    Arguments(const Arguments&) = delete;
    ~Arguments() { release(std::index_sequence_for<A...>{}); }

    // Through the interpreter's parser: one "O&" per parameter, every
    // parameter required, positional or by keyword.
    bool parse(PyObject* args, PyObject* kwargs, const char* const* keywords) {
        if constexpr (lending) {
            // a kind that may take a safe handle whatever its value holds at once
            if (!(tzk::may_lend_in_place<A>() && ...) || !fn_lend_in_place<A...>(args, kwargs)) scope.hold();
        }
        return parse_with(args, kwargs, const_cast<char**>(keywords), std::index_sequence_for<A...>{});
    }

    template <class F, class... Prefix>
    decltype(auto) call(F entry, Prefix... prefix) {
        return call_with(entry, std::index_sequence_for<A...>{}, prefix...);
    }

    // Whether a kind gives a value back through the caller's list (see
    // ByRef), and the step that stores those values after the call.
    static constexpr bool gives_back = (requires(typename A::Local& local) { A::give_back(local); } || ...);
    bool give_back() { return give_back_with(std::index_sequence_for<A...>{}); }

    // The call was lent the handle of the object whose method it calls.
    void lend_self(void* handle) {
        if constexpr (lending) scope.lend(handle);
    }

private:
    static auto open_scope(Arguments* arguments) {
        if constexpr (lending)
            return LendScope(lends, &arguments->locals);
        else
            return tzk::NoScope{};
    }
    static bool lends(const void* records, void* handle) {
        return lends_with(*static_cast<const Locals*>(records), handle, std::index_sequence_for<A...>{});
    }
    template <size_t... I>
    static bool lends_with(const Locals& locals, void* handle, std::index_sequence<I...>) {
        return (tzk::lent<A>(std::get<I>(locals), handle) || ...);
    }
    template <size_t... I>
    bool parse_with(PyObject* args, PyObject* kwargs, char** keywords, std::index_sequence<I...>) {
        return std::apply(
                   [&](auto... items) {
                       return PyArg_ParseTupleAndKeywords(args, kwargs, Format<sizeof...(A)>::text.data(), keywords,
                                                          items...);
                   },
                   std::tuple_cat(std::make_tuple(A::convert, static_cast<void*>(&std::get<I>(locals)))...)) != 0;
    }
    // A kind with two natives (an in value and an out cell) passes them as
    // a pair; the others pass one.
    template <class K>
    static auto natives_of(typename K::Local& local) {
        if constexpr (requires { K::pass_pair(local); })
            return K::pass_pair(local);
        else
            return std::tuple<typename K::Native>(K::pass(local));
    }
    static constexpr bool pairs = (requires(typename A::Local& local) { A::pass_pair(local); } || ...);
    template <class F, size_t... I, class... Prefix>
    decltype(auto) call_with(F entry, std::index_sequence<I...>, Prefix... prefix) {
        if constexpr (pairs)
            return std::apply([&](auto... natives) { return entry(prefix..., natives...); },
                              std::tuple_cat(natives_of<A>(std::get<I>(locals))...));
        else
            return entry(prefix..., A::pass(std::get<I>(locals))...);
    }
    template <class K>
    static bool give_back_one(typename K::Local& local) {
        if constexpr (requires { K::give_back(local); })
            return K::give_back(local);
        else
            return true;
    }
    template <size_t... I>
    bool give_back_with(std::index_sequence<I...>) {
        return (give_back_one<A>(std::get<I>(locals)) && ...);
    }
    template <size_t... I>
    void release(std::index_sequence<I...>) {
        (A::release(std::get<I>(locals)), ...);
    }
};

// The Python object of an entry's result, or null when the call failed.
// after() runs once the call succeeded, before the result is wrapped: when
// it fails, the result is released and the call fails.
template <class R, class F, class After>
PyObject* finish(F call, After after) {
    if constexpr (std::is_void_v<typename R::Result>) {
        call();
        if (PyErr_Occurred() || !after()) return nullptr;
        Py_RETURN_NONE;
    } else {
        typename R::Result result = call();
        if (PyErr_Occurred() || !after()) {
            tzk::discard<R>(result);
            return nullptr;
        }
        return R::wrap(result);
    }
}

template <class R, class F>
PyObject* finish(F call) {
    return finish<R>(call, [] { return true; });
}

// The call of an overload with its converted arguments: values given back
// through the caller's lists are stored after the call.
template <class R, class... A, class F>
PyObject* finish_call(Arguments<A...>& arguments, F call) {
    if constexpr (Arguments<A...>::gives_back)
        return finish<R>(call, [&] { return arguments.give_back(); });
    else
        return finish<R>(call);
}

// The entry in a slot of the class's host, looked up once per member: a
// host binds its entries once and keeps them.
template <const ClassSpec& P, int Slot>
void* entry_pointer() {
    static void* const entry = P.host().template entry<void*>(static_cast<size_t>(Slot));
    return entry;
}

template <const ClassSpec& P, int Slot, class F>
F entry_of() {
    return reinterpret_cast<F>(entry_pointer<P, Slot>());
}

// Results of some kinds arrive in an out record the entry fills after its
// other arguments.
template <class R>
constexpr bool out_result() {
    if constexpr (requires { R::out_result; })
        return R::out_result;
    else
        return false;
}

// Calls an entry (as an untyped pointer) with the arguments and gives its
// result in the kind's Result form.
template <class R, class... Args>
typename R::Result invoke(void* entry, Args... args) {
    if constexpr (out_result<R>()) {
        typename R::Result out{};
        reinterpret_cast<void (*)(Args..., typename R::Result*)>(entry)(args..., &out);
        return out;
    } else {
        return reinterpret_cast<typename R::Result (*)(Args...)>(entry)(args...);
    }
}

// ------------------------------------------------------------- properties

template <const ClassSpec& P, int Slot, class R>
PyObject* getter(PyObject* self, void*) {
    void* entry = entry_pointer<P, Slot>();
    return finish<R>([&] { return invoke<R>(entry, fn_handle_of(self)); });
}

// Converts value for a setter; the local is released on destruction.
template <class A>
using SetterValue = tzk::LentValue<A, typename A::Local, tzk::lent<A>>;

int fn_refuse_deletion(PyObject* self, const char* property);

// closure: the property's Python name, for the deletion message.
template <const ClassSpec& P, int Slot, class A>
int setter(PyObject* self, PyObject* value, void* closure) {
    if (value == nullptr) return fn_refuse_deletion(self, static_cast<const char*>(closure));
    SetterValue<A> converted;
    if (!converted.convert(value)) return -1;
    auto entry = entry_of<P, Slot, void (*)(void*, typename A::Native)>();
    if constexpr (tzk::lends<A>()) converted.scope.lend(fn_handle_of(self));
    entry(fn_handle_of(self), A::pass(converted.local));
    return PyErr_Occurred() ? -1 : 0;
}

// Static properties: class attributes read through a static-field
// descriptor; writable ones also get a set_<name> static method.
template <const ClassSpec& P, int Slot, class R>
PyObject* static_getter(PyObject*, void*) {
    if (protocol_invalidate<P>()) return nullptr;
    void* entry = entry_pointer<P, Slot>();
    return finish<R>([&] { return invoke<R>(entry); });
}

template <const ClassSpec& P, int Slot, class A>
PyObject* static_setter(PyObject*, PyObject* value) {
    if (protocol_invalidate<P>()) return nullptr;
    SetterValue<A> converted;
    if (!converted.convert(value)) return nullptr;
    entry_of<P, Slot, void (*)(typename A::Native)>()(A::pass(converted.local));
    if (PyErr_Occurred()) return nullptr;
    Py_RETURN_NONE;
}

// Installs a type's static fields in its dictionary; -1 (ImportError -1020
// naming the type and the field) when one cannot be made or stored.
int fn_install_static_fields(PyTypeObject* type, PyGetSetDef* fields);

// ---------------------------------------------------------------- methods

template <const ClassSpec& P, int Slot, class R>
PyObject* method_noargs(PyObject* self, PyObject*) {
    void* entry = entry_pointer<P, Slot>();
    return finish<R>([&] { return invoke<R>(entry, fn_handle_of(self)); });
}

// What every signature of the parameter kinds A has (an overload of a
// method or a static method, a constructor): its count and keywords for
// the dispatcher, the cheap test of its arguments, and the parsing that
// starts its attempt(). attempt() gives false when the arguments do not
// parse (the parser's error pending), true otherwise with the call's result
// (null on failure).
template <const char* const* Keywords, class... A>
struct Signature {
    static constexpr size_t arity = sizeof...(A);
    static constexpr const char* const* keywords = Keywords;
    static bool may_take(PyObject* args) { return fn_may_take<A...>(args); }
    // Parses the arguments and, when they parse, runs call with them.
    template <class F>
    [[gnu::always_inline]] static bool parsed(PyObject* args, PyObject* kwargs, F&& call) {
        Arguments<A...> arguments;
        if (!arguments.parse(args, kwargs, Keywords)) return false;
        call(arguments);
        return true;
    }
};

// One signature of a method.
template <const ClassSpec& P, int Slot, class R, const char* const* Keywords, class... A>
struct Overload : Signature<Keywords, A...> {
    static bool attempt(PyObject* self, PyObject* args, PyObject* kwargs, PyObject** result) {
        return Overload::parsed(args, kwargs, [&](Arguments<A...>& arguments) {
            void* entry = entry_pointer<P, Slot>();
            arguments.lend_self(fn_handle_of(self));
            *result = finish_call<R>(arguments, [&] {
                return arguments.call([&](auto... natives) { return invoke<R>(entry, fn_handle_of(self), natives...); });
            });
        });
    }
};

template <const ClassSpec& P, int Slot, class R, const char* const* Keywords, class... A>
struct StaticOverload : Signature<Keywords, A...> {
    static bool attempt(PyObject*, PyObject* args, PyObject* kwargs, PyObject** result) {
        return StaticOverload::parsed(args, kwargs, [&](Arguments<A...>& arguments) {
            void* entry = entry_pointer<P, Slot>();
            *result = finish_call<R>(
                arguments, [&] { return arguments.call([&](auto... natives) { return invoke<R>(entry, natives...); }); });
        });
    }
};

template <class O>
PyObject* single(PyObject* self, PyObject* args, PyObject* kwargs) {
    PyObject* result = nullptr;
    if (!O::attempt(self, args, kwargs, &result)) return nullptr;
    return result;
}

// Takes the pending error as an overload's (its message as given: a text
// is kept as it is, anything else as the normalised exception).
PyObject* fn_take_overload_error();
// Raises the TypeError listing the texts of the count kept errors, in
// order (an overload not in kept, or kept without a value, as "").
PyObject* fn_raise_overload_errors(PyObject* const* errors, size_t count, uint64_t kept);
void fn_release_overload_errors(PyObject* const* errors, size_t count, uint64_t kept);

// Keeps the error value of every overload of N that did not parse; raises
// the list of their texts when none did. Nothing is stored or released
// while no overload failed.
template <size_t N>
class OverloadErrors {
public:
    OverloadErrors() = default;
    OverloadErrors(const OverloadErrors&) = delete;
    ~OverloadErrors() {
        if (kept_ != 0) fn_release_overload_errors(errors_, N, kept_);
    }
    void keep(size_t overload) {
        errors_[overload] = fn_take_overload_error();
        kept_ |= uint64_t{1} << overload;
    }
    PyObject* raise_all() { return fn_raise_overload_errors(errors_, N, kept_); }

private:
    PyObject* errors_[N];  // set where kept_ has the overload's bit
    uint64_t kept_ = 0;
};

// Which signatures of an overload set the arguments can parse against at
// all, as a mask of overload positions: the right count, known keywords,
// none given twice (every parameter is required). A signature that does
// not fit fails to parse for sure. Per argument count the set's overloads
// of that arity are a constant; a call with keywords also looks each
// keyword up in a table of the set's parameter names, built on the first
// such call: per name and per count of positional arguments, the
// overloads that take the name after those positions.
class KeywordFit {
public:
    KeywordFit(const size_t* arities, const char* const* const* keywords, size_t count);
    // by_count[n]: the overloads of arity n, for n < size (none beyond).
    uint64_t fitting(Py_ssize_t positional, PyObject* kwargs, const uint64_t* by_count, size_t size) const;

private:
    struct Name {
        const char* text;
        Py_ssize_t length;
        std::vector<uint64_t> after;  // per positional count
    };
    const Name* find(PyObject* key) const;
    std::vector<Name> names_;
};

template <class... O>
struct OverloadSet {
    static_assert(sizeof...(O) <= 64, "an overload set is a 64-bit mask");
    static constexpr size_t arities[] = {O::arity...};
    static constexpr size_t max_arity = [] {
        size_t most = 0;
        for (size_t arity : arities) most = arity > most ? arity : most;
        return most;
    }();
    // One past the longest signature: no overload takes that many.
    static constexpr std::array<uint64_t, max_arity + 2> by_count = [] {
        std::array<uint64_t, max_arity + 2> masks{};
        for (size_t i = 0; i < sizeof...(O); ++i) masks[arities[i]] |= uint64_t{1} << i;
        return masks;
    }();
    static uint64_t fitting(PyObject* args, PyObject* kwargs) {
        const Py_ssize_t positional = args != nullptr ? PyTuple_GET_SIZE(args) : 0;
        if (kwargs != nullptr && PyDict_GET_SIZE(kwargs) != 0) {
            static const char* const* const keywords[] = {O::keywords...};
            static const KeywordFit names(arities, keywords, sizeof...(O));
            return names.fitting(positional, kwargs, by_count.data(), by_count.size());
        }
        return by_count[static_cast<size_t>(positional) < max_arity + 1 ? static_cast<size_t>(positional)
                                                                         : max_arity + 1];
    }
};

// Whether an overload the count and keywords fit may take the arguments of
// a call without keywords (its may_take, where it has one): with keywords
// nothing is looked at.
template <class O>
bool overload_may_take(PyObject* args) {
    if constexpr (requires { O::may_take(args); })
        return O::may_take(args);
    else
        return true;
}

// Overloads from the eighth on are functions of their own, which the
// dispatcher calls in turn: a long overload set keeps a small dispatcher.
inline constexpr size_t kInlineOverloads = 7;

template <class O>
[[gnu::noinline]] bool outlined_attempt(PyObject* self, PyObject* args, PyObject* kwargs, PyObject** result) {
    return O::attempt(self, args, kwargs, result);
}

template <size_t I, class O>
bool attempt_at(PyObject* self, PyObject* args, PyObject* kwargs, PyObject** result) {
    if constexpr (I < kInlineOverloads)
        return O::attempt(self, args, kwargs, result);
    else
        return outlined_attempt<O>(self, args, kwargs, result);
}

// Tries the overloads in order; the first that parses is called and is
// final. Overloads whose signature cannot fit the call are not parsed on the
// way (which would only raise); when none succeeds they are parsed for
// their messages, and the TypeError lists every overload's message in order.
template <class... O, size_t... I>
PyObject* dispatch_with(PyObject* self, PyObject* args, PyObject* kwargs, std::index_sequence<I...>) {
    const uint64_t fitting = OverloadSet<O...>::fitting(args, kwargs);
    // without keywords the count of every fitting overload is that of args
    const bool positional = kwargs == nullptr || PyDict_GET_SIZE(kwargs) == 0;
    OverloadErrors<sizeof...(O)> errors;
    PyObject* result = nullptr;
    uint64_t tried = 0;  // the overloads parsed on the way
    bool called = ((((fitting >> I) & 1) != 0 && (!positional || overload_may_take<O>(args)) &&
                    (tried |= uint64_t{1} << I, true) &&
                    (attempt_at<I, O>(self, args, kwargs, &result) || (errors.keep(I), false))) ||
                   ...);
    if (called) return result;
    called = ((((tried >> I) & 1) == 0 && (attempt_at<I, O>(self, args, kwargs, &result) || (errors.keep(I), false))) ||
              ...);
    if (called) return result;
    return errors.raise_all();
}

template <class... O>
PyObject* dispatch(PyObject* self, PyObject* args, PyObject* kwargs) {
    static_assert(sizeof...(O) >= 1, "overload count");
    return dispatch_with<O...>(self, args, kwargs, std::index_sequence_for<O...>{});
}

// Static methods run the class's validity check before parsing.
template <const ClassSpec& P, class... O>
PyObject* static_method(PyObject*, PyObject* args, PyObject* kwargs) {
    if (protocol_invalidate<P>()) return nullptr;
    if constexpr (sizeof...(O) == 1)
        return single<O...>(nullptr, args, kwargs);
    else
        return dispatch<O...>(nullptr, args, kwargs);
}

// A static method without parameters takes no arguments at all.
template <const ClassSpec& P, int Slot, class R>
PyObject* static_method_noargs(PyObject*, PyObject*) {
    return static_getter<P, Slot, R>(nullptr, nullptr);
}

template <class... O>
PyObject* method(PyObject* self, PyObject* args, PyObject* kwargs) {
    if constexpr (sizeof...(O) == 1)
        return single<O...>(self, args, kwargs);
    else
        return dispatch<O...>(self, args, kwargs);
}

// ------------------------------------------------------------ construction

// Stores a constructor's handle (also when the call raised), releasing the
// handle an earlier construction of the same object stored (once no call
// it may be lent to is running: fn_release_replaced).
void fn_store_constructed_handle(PyObject* self, void* handle);

template <const ClassSpec& P, int Slot, const char* const* Keywords, class... A>
struct Constructor : Signature<Keywords, A...> {
    static bool attempt(PyObject* self, PyObject* args, PyObject* kwargs, PyObject** result) {
        return Constructor::parsed(args, kwargs, [&](Arguments<A...>& arguments) {
            void* handle = arguments.call(entry_of<P, Slot, void* (*)(typename A::Native...)>());
            fn_store_constructed_handle(self, handle);
            *result = PyErr_Occurred() ? nullptr : Py_NewRef(Py_None);
        });
    }
};

template <class... C>
int construct(PyObject* self, PyObject* args, PyObject* kwargs) {
    PyObject* result = method<C...>(self, args, kwargs);
    if (result == nullptr) return -1;
    Py_DECREF(result);
    return 0;
}

// ------------------------------------------------------------ item access

template <const ClassSpec& P, int Slot, class Element>
PyObject* sq_item(PyObject* self, Py_ssize_t index) {
    if (fn_out_of_int32(index)) return nullptr;
    typename Element::Result item{};
    using Fn = int32_t (*)(void*, int32_t, typename Element::Result*);
    int32_t code = entry_of<P, Slot, Fn>()(fn_handle_of(self), static_cast<int32_t>(index), &item);
    if (code == 0 && !PyErr_Occurred()) return Element::wrap(item);
    tzk::discard<Element>(item);
    if (code == 2 && !PyErr_Occurred()) PyErr_SetString(PyExc_IndexError, "list index out of range");
    if (!PyErr_Occurred())
        PyErr_Format(PyExc_SystemError, "the managed indexer failed (%d)", static_cast<int>(code));
    return nullptr;
}

template <const ClassSpec& P, int Slot, class Element>
int sq_ass_item(PyObject* self, Py_ssize_t index, PyObject* value) {
    if (value == nullptr) {
        PyErr_Format(PyExc_TypeError, "'%.100s' object does not support item deletion", Py_TYPE(self)->tp_name);
        return -1;
    }
    if (fn_out_of_int32(index)) return -1;
    SetterValue<Element> converted;
    if (!converted.convert(value)) return -1;
    using Fn = int32_t (*)(void*, int32_t, typename Element::Native);
    int32_t code = entry_of<P, Slot, Fn>()(fn_handle_of(self), static_cast<int32_t>(index),
                                         Element::pass(converted.local));
    if (PyErr_Occurred()) return -1;
    if (code == 0) return 0;
    if (code == 2)
        PyErr_SetString(PyExc_IndexError, "list index out of range");
    else
        PyErr_Format(PyExc_SystemError, "the managed indexer failed (%d)", static_cast<int>(code));
    return -1;
}

// ----------------------------------------------------------- type objects

// The static type object of a bound class: a sealed record of kind 0 with
// the base slots; the generated code fills creation, construction,
// iteration, item access, methods and properties.
PyTypeObject fn_bound_class_type(const char* name, PyTypeObject* base, newfunc creation, initproc construction,
                                 PyMethodDef* methods, PyGetSetDef* properties, getiterfunc iteration,
                                 PySequenceMethods* sequence);

// Static classes answer the cast helpers without the managed side, except
// _type_of.
PyObject* fn_static_class_no_cast(PyObject*, PyObject*);
PyObject* fn_static_class_not_assignable(PyObject*, PyObject*);

// The helper methods of a bound class (and of the generic arrays and lists:
// generic.h), after its own methods.
#define TZ_BOUND_CLASS_HELPER_METHODS(spec)                                                               \
    {"_type_of", protocol_type_of<spec>, METH_NOARGS | METH_STATIC, nullptr},                            \
        {"_cast_to", protocol_cast_to<spec>, METH_O | METH_STATIC, nullptr},                             \
        {"_cast_from", protocol_cast_from, METH_O, nullptr},                                             \
        {"_reinterpret_obj", class_reinterpret_obj<spec>, METH_O | METH_STATIC, nullptr},                \
        {"_cast_as", class_cast_as<spec>, METH_O | METH_STATIC, nullptr},                                \
        {"_is_assignable", class_is_assignable<spec>, METH_O | METH_STATIC, nullptr},                    \
        {"get_type", wrapClrObject_get_type, METH_NOARGS, nullptr},                                      \
        {"_velqoru_asserttp", wrapPySealTp_velqoru_asserttp, METH_NOARGS | METH_CLASS, nullptr}

#define TZ_STATIC_CLASS_HELPER_METHODS(spec)                                                              \
    {"_type_of", protocol_type_of<spec>, METH_NOARGS | METH_STATIC, nullptr},                            \
        {"_cast_to", tzb::fn_static_class_no_cast, METH_O | METH_STATIC, nullptr},                       \
        {"_cast_from", protocol_cast_from, METH_O, nullptr},                                             \
        {"_reinterpret_obj", protocol_reinterpret_obj<spec>, METH_O | METH_STATIC, nullptr},             \
        {"_cast_as", tzb::fn_static_class_no_cast, METH_O | METH_STATIC, nullptr},                       \
        {"_is_assignable", tzb::fn_static_class_not_assignable, METH_O | METH_STATIC, nullptr},          \
        {"get_type", wrapClrObject_get_type, METH_NOARGS, nullptr},                                      \
        {"_velqoru_asserttp", wrapPySealTp_velqoru_asserttp, METH_NOARGS | METH_CLASS, nullptr}

}  // namespace tzb
