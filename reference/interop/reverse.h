// The managed side of reverse calls: how it calls a member of a Python
// implementation through the module's reverse-call table. A test names the
// position and gives the arguments in a plain form (TzrefArg); each kind
// below makes the managed-side form of an argument from it, or reads an out
// cell back for the call log. After the call the record's cells are
// released, as a managed proxy does once it has used the out cells.
#pragma once

#include <cstdint>
#include <optional>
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

// Out cells: what the module fills, the value the managed side reads from
// it (as the managed proxy reads it, so a faulty conversion of an out value
// shows), and how the log shows it.
template <class T, std::string (*Show)(const T&), Value (*Read)(const T&)>
struct OutCell {
    using Cell = T;
    static Value read(const Cell& cell) { return Read(cell); }
    static std::string show(const Cell& cell, const Value&) { return Show(cell); }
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

// A System.Object out value (a record of the object conversion), read as
// an object argument is: a str through the string reader, an int through
// the integer reader, and so on; the log shows the record's kind and the
// value read.
struct OutObject {
    using Cell = VariantArg;
    static Value read(const Cell& cell) { return value_from_variant(&cell); }
    static std::string show(const Cell& cell, const Value& read) {
        return "kind " + std::to_string(cell.kind) + " " + tzrk::show(read);
    }
};

// What a reverse call gave the managed side that made it: the values of
// its out cells in order, or the text of the Python error it caught.
struct Taken {
    std::vector<Value> values;
    std::string error;
};

template <class... A>
struct Ins {};
template <class... O>
struct Outs {};

template <Lit Name, int Position, int Cells, class InList, class OutList>
struct Invoke;

// Calls position Position with the test's arguments and logs
// "Tazvel.Reference.ReverseCall.<name>(<status>, <out cells or error>, kept <n>)".
// call is the test's (tzref_reverse_call): a managed failure is raised
// through the exception callback; take is the managed side's own
// (call_back): the values come back in the caller's Taken, never through
// a state another call (of this thread or another) could change, and a
// managed failure is thrown.
template <Lit Name, int Position, int Cells, class... A, class... O>
struct Invoke<Name, Position, Cells, Ins<A...>, Outs<O...>> {
    static constexpr const char* name = Name.text;
    static constexpr EntryName entry{"Tazvel.Reference.ReverseCall", Name.text};

    static int32_t call(PyObj* self, const TzrefArg* args, int32_t count) {
        Serving serving(&entry);
        Taken taken;
        try {
            return take(self, args, count, taken);
        } catch (const ManagedException& error) {
            raise(error);
            return 0;
        }
    }

    static int32_t take(PyObj* self, const TzrefArg* args, int32_t count, Taken& taken) {
        if (count != static_cast<int32_t>(sizeof...(A))) {
            taken.error = "the reverse call takes " + std::to_string(sizeof...(A)) + " arguments";
            return -3;
        }
        if (g_callbacks.regltp_table == nullptr) {
            taken.error = "no reverse-call table was handed over";
            return -4;
        }
        return run(self, args, taken, std::index_sequence_for<A...>{}, std::index_sequence_for<O...>{});
    }

private:
    template <size_t... I, size_t... J>
    static int32_t run(PyObj* self, const TzrefArg* args, Taken& taken, std::index_sequence<I...>,
                       std::index_sequence<J...>) {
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
        } catch (const ManagedException&) {
            release();
            throw;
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
        // The out values are read while the record still holds what they
        // borrow; one that cannot be read fails the call.
        std::optional<ManagedException> failed;
        if (status == 1) {
            try {
                (taken.values.push_back(O::read(std::get<J>(outs))), ...);
                ((text += ", " + O::show(std::get<J>(outs), taken.values[J])), ...);
            } catch (const ManagedException& error) {
                failed = error;
                taken.values.clear();
                text += ", " + error.type + ": " + error.message;
            }
        } else {
            text += ", " + (taken.error = catch_error());
        }
        int kept = 0;
        for (PyObj* cell : cells) kept += cell != nullptr ? 1 : 0;
        check_entry("Tazvel.Reference.ReverseCall", Name.text);
        log_args(text + ", kept " + std::to_string(kept));
        for (PyObj* cell : cells) xdec_ref(cell);
        if (failed) throw *failed;
        return status;
    }
};

// The entry through which tzref_reverse_call finds the Python object a
// managed holder keeps.
void register_reverse_target(AssemblyRegistry* r);

using TakeFn = int32_t (*)(PyObj*, const TzrefArg*, int32_t, Taken&);
// The invokers by the name of their reverse call, for the managed side's
// own calls.
std::map<std::string, TakeFn>& invokers();

// Registers the invoker of one position, which tzref_reverse_call finds.
template <int Position, class Invoker>
void reverse_call(AssemblyRegistry* r) {
    r->add("Tazvel.Reference.ReverseCalls", std::to_string(Position).c_str(), reinterpret_cast<void*>(&Invoker::call));
    invokers()[Invoker::name] = &Invoker::take;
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
