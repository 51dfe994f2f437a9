// The managed side of reverse calls: how it calls a member of a Python
// implementation through the module's reverse-call table. A test names the
// position and gives the arguments in a plain form (TzrefArg); each kind
// below makes the managed-side form of an argument from it, or reads an out
// cell back for the call log. After the call the record's cells are
// released, as a managed proxy does once it has used the out cells.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "bound.h"

namespace tzrv {

using namespace tzrk;

enum ArgTag : int32_t { kNone, kInt, kFloat, kStr, kHandle, kPython, kFresh, kBadStr };

// A test's argument as a managed handle of its own (a new token to the
// object, or to a fresh object of the declared type).
ObjectRef argument_object(const TzrefArg& arg, const char* type_name);
void* argument_handle(const TzrefArg& arg, const char* type_name);
// A str (or another ready object) built through the module's callbacks; a
// bad string fails the way a string the module cannot decode does.
PyObj* ready_object(const TzrefArg& arg);
std::string show_handle(void* handle);
std::string show_record(const VariantArg& record);
std::string show_string(const StringArg& view);
// The pending Python error, caught and cleared as the managed side does.
std::string catch_error();

// Each form makes its argument into out (false: it failed with the Python
// error pending) and releases one it made when the call is not made.
template <Lit TypeName>
struct HandleArg {
    using Native = void*;
    static bool make(const TzrefArg& arg, Native& out) {
        out = argument_handle(arg, TypeName.text);
        return true;
    }
    static void release(Native& handle) {
        if (handle != nullptr) free_handle(handle);
    }
};

struct StreamArg {
    using Native = VariantArg;
    static bool make(const TzrefArg& arg, Native& out) {
        out = arg.tag == kPython ? VariantArg{2, arg.object} : VariantArg{0, argument_handle(arg, "System.IO.MemoryStream")};
        return true;
    }
    static void release(Native& record) {
        if (record.kind == 0 && record.value != nullptr) free_handle(record.value);  // a Python file is only lent
    }
};

struct ReadyArg {
    using Native = PyObj*;
    static bool make(const TzrefArg& arg, Native& out) { return (out = ready_object(arg)) != nullptr; }
    static void release(Native& object) { xdec_ref(object); }
};

struct IntArg {
    using Native = int32_t;
    static bool make(const TzrefArg& arg, Native& out) {
        out = static_cast<int32_t>(arg.integer);
        return true;
    }
    static void release(Native&) {}
};

struct FloatArg {
    using Native = double;
    static bool make(const TzrefArg& arg, Native& out) {
        out = arg.tag == kFloat ? arg.real : static_cast<double>(arg.integer);
        return true;
    }
    static void release(Native&) {}
};

// Out cells: what the module fills, how the log shows it, and the value
// the managed side takes from it (a record's Python object is kept).
template <class T, std::string (*Show)(const T&), Value (*Read)(const T&)>
struct OutCell {
    using Cell = T;
    static std::string show(const Cell& cell) { return Show(cell); }
    static Value read(const Cell& cell) { return Read(cell); }
};

inline std::string show_int(const int32_t& value) { return std::to_string(value); }
inline std::string show_flag(const int32_t& value) { return value ? "True" : "False"; }
inline std::string show_handle_cell(void* const& value) { return show_handle(value); }
inline Value read_int(const int32_t& value) { return int64_t{value}; }
inline Value read_flag(const int32_t& value) { return value != 0; }
Value read_str(const StringArg& view);
Value read_handle(void* const& handle);
Value read_record(const VariantArg& record);

using OutInt = OutCell<int32_t, show_int, read_int>;
using OutFlag = OutCell<int32_t, show_flag, read_flag>;
using OutStr = OutCell<StringArg, show_string, read_str>;
using OutHandle = OutCell<void*, show_handle_cell, read_handle>;
using OutRecord = OutCell<VariantArg, show_record, read_record>;

// The out values of the last successful call, read only while the model
// makes a call of its own (call_back).
struct TakenOuts {
    bool wanted = false;
    std::vector<Value> values;
};
TakenOuts& taken_outs();

template <class... A>
struct Ins {};
template <class... O>
struct Outs {};

template <Lit Name, int Position, int Cells, class InList, class OutList>
struct Invoke;

// Calls position Position with the test's arguments and logs
// "Tazvel.Reference.ReverseCall.<name>(<status>, <out cells or error>, kept <n>)".
// The text of the Python error the last failed reverse call caught.
std::string& last_error();

template <Lit Name, int Position, int Cells, class... A, class... O>
struct Invoke<Name, Position, Cells, Ins<A...>, Outs<O...>> {
    static constexpr const char* name = Name.text;
    static int32_t call(PyObj* self, const TzrefArg* args, int32_t count) {
        if (count != static_cast<int32_t>(sizeof...(A))) return -3;
        if (g_callbacks.regltp_table == nullptr) return -4;
        return run(self, args, std::index_sequence_for<A...>{}, std::index_sequence_for<O...>{});
    }

private:
    template <size_t... I, size_t... J>
    static int32_t run(PyObj* self, const TzrefArg* args, std::index_sequence<I...>, std::index_sequence<J...>) {
        using Fn = int32_t (*)(PyObj*, typename A::Native..., typename O::Cell*..., PyObj**);
        // The arguments are made in order up to the first that fails; the
        // call takes them over, so only a call not made releases them. A
        // managed failure (a stale handle) is the caller's exception.
        std::tuple<typename A::Native...> natives{};
        size_t made = 0;
        auto release = [&] { ((I < made ? A::release(std::get<I>(natives)) : void()), ...); };
        try {
            static_cast<void>(args);
            static_cast<void>(((A::make(args[I], std::get<I>(natives)) && ++made > 0) && ...));
        } catch (const ManagedException& error) {
            release();
            raise(error);
            return 0;
        }
        std::tuple<typename O::Cell...> outs{};
        PyObj* cells[Cells + 1] = {};
        int32_t status = 0;
        if (made == sizeof...(A)) {
            auto fn = reinterpret_cast<Fn>(g_callbacks.regltp_table[Position]);
            status = fn(self, std::get<I>(natives)..., &std::get<J>(outs)..., cells);
        } else {
            release();
        }
        std::string text = std::to_string(status);
        if (status == 1) {
            ((text += ", " + O::show(std::get<J>(outs))), ...);
            if (taken_outs().wanted) taken_outs().values = {O::read(std::get<J>(outs))...};
        } else
            text += ", " + (last_error() = catch_error());
        int kept = 0;
        for (PyObj* cell : cells) kept += cell != nullptr ? 1 : 0;
        check_entry("Tazvel.Reference.ReverseCall", Name.text);
        log_args(text + ", kept " + std::to_string(kept));
        for (PyObj* cell : cells) xdec_ref(cell);
        return status;
    }
};

// The entry through which tzref_reverse_call finds the Python object a
// managed holder keeps.
void register_reverse_target(AssemblyRegistry* r);

using InvokeFn = int32_t (*)(PyObj*, const TzrefArg*, int32_t);
// The invokers by the name of their reverse call, for the managed side's
// own calls.
std::map<std::string, InvokeFn>& invokers();

// Registers the invoker of one position, which tzref_reverse_call finds.
template <int Position, class Invoker>
void reverse_call(AssemblyRegistry* r) {
    r->add("Tazvel.Reference.ReverseCalls", std::to_string(Position).c_str(), reinterpret_cast<void*>(&Invoker::call));
    invokers()[Invoker::name] = &Invoker::call;
}

// Calls the Python implementation target through the reverse call of the
// named function, as the managed library does during its own work (the
// call is logged as a test's is); handles among the arguments belong to
// the call. Gives the out cells' values; a failed call becomes the managed
// exception of the work.
std::vector<Value> call_back(PyObj* target, const char* function, std::vector<TzrefArg> args);
// The same for a Python object kept in a property: the caller holds its
// share of the reference for the whole of its work, since Python code it
// calls may replace the property and so let go of the object.
inline std::vector<Value> call_back(const PythonRefPtr& target, const char* function, std::vector<TzrefArg> args) {
    return call_back(static_cast<PyObj*>(target->object), function, std::move(args));
}
TzrefArg handle_arg(const ObjectRef& object);
TzrefArg text_arg(const std::string& text);  // the text lives as long as the call
// The Python object a managed object keeps in a property (a share of the
// property's reference), or null.
PythonRefPtr kept_python_of(const ObjectRef& object, const char* field);

// A document's node-changing callback, called as the managed library calls
// it around a change of its tree: with a new NodeChangingArgs (node, old
// and new parent, action). Nothing happens without a Python callback; a
// failed call becomes the managed exception of the change.
enum NodeChange { kNodeInserting, kNodeInserted, kNodeRemoving, kNodeRemoved };
void node_changing(const ObjectRef& document, NodeChange change, const ObjectRef& node, const ObjectRef& old_parent,
                   const ObjectRef& new_parent);

}  // namespace tzrv
