// The per-assembly interop layer of the reference runtime: the callbacks a
// module handed to its assembly, the entry wrapper that turns managed
// exceptions into the exception callback, and the shared interop classes
// (ExchangeHost, ObjectHost) every assembly carries.
#pragma once

#include <vector>

#include <cstdint>
#include <string>
#include <type_traits>

#include "../clr/refclr.h"

namespace tzref::interop {

// An opaque Python object: managed code never looks inside.
struct PyObj;

// The marshalled records, as the managed side declares them.
struct VariantArg {
    int32_t kind;
    void* value;
};
struct StringArg {
    int32_t length;
    int32_t unit_size;
    const void* data;
};

struct Callbacks {
    void (*exception)(PyObj*, PyObj*) = nullptr;
    int32_t (*catch_and_clear)(PyObj**, StringArg*) = nullptr;
    char16_t* (*u16_builder)(const char16_t*, int32_t) = nullptr;
    PyObj* (*str_builder)(const char16_t*, int32_t) = nullptr;
    PyObj* (*unraisable_builder)(const char16_t*, int32_t) = nullptr;
    PyObj* (*bytes_builder)(const char*, int32_t) = nullptr;
    void** obj_api = nullptr;  // none, xinc, xdec, intern
    void** static_tables = nullptr;
    void** generic_tables = nullptr;
    void** regltp_table = nullptr;
    bool services = false;
};

// This assembly's state (each assembly library has its own).
extern Callbacks g_callbacks;
extern std::string g_assembly_name;

// A new str built through the module's builder; null with an error pending.
PyObj* make_str(const std::u16string& text);
PyObj* make_str(const std::string& text);
// A str read back from a module's string view.
std::u16string read_string(const StringArg& view);
// The same into a string kept before, in place: no allocation where its
// capacity holds the text.
void read_string(const StringArg& view, std::u16string& out);
// The pending Python error, caught and cleared as the managed side does:
// the last line of its formatted traceback ("Type: message").
std::string catch_error();
void xdec_ref(PyObj* object);
void xinc_ref(PyObj* object);

// Reports a managed exception through the exception callback.
void raise(const ManagedException& error);

ObjectRef require_object(void* handle);  // throws NullReferenceException

// Thrown where a module's callback failed with its Python error pending: the
// member stops there and the error stands as the call's outcome.
struct PythonErrorPending {};

// Runs an entry as managed code runs: logged, an armed fault thrown, and a
// managed exception handed to the exception callback instead of crossing.
template <class R, class... A>
R guarded_call(const EntryName& name, R (*impl)(A...), A... args) {
    Served served(&name);
    try {
        // Bench mode: no call log and no armed faults, as a real entry.
        static const bool checked = !bench_mode();
        if (checked) check_entry(name.cls, name.method);
        return impl(args...);
    } catch (const PythonErrorPending&) {
    } catch (const ManagedException& error) {
        raise(error);
    } catch (const std::exception& error) {
        raise({"System.InvalidOperationException", error.what()});
    }
    if constexpr (!std::is_void_v<R>) return R{};
}

// Every entry handed to native code runs through this wrapper.
template <const EntryName& Name, auto Impl>
struct Entry;

template <const EntryName& Name, class R, class... A, R (*Impl)(A...)>
struct Entry<Name, Impl> {
    static R call(A... args) { return guarded_call(Name, Impl, args...); }
};

template <const EntryName& Name, auto Impl>
void add_entry(AssemblyRegistry* registry) {
    registry->add(Name.cls, Name.method, reinterpret_cast<void*>(&Entry<Name, Impl>::call));
}

// Sub-table `index` of the static tables the module handed over.
void* callback_table(int index);
// A stored value as a Python object, built through the module's writers.
PyObj* value_to_python(const Value& value);
// A System.Object argument as the managed side stores it.
Value value_from_variant(const VariantArg* value);

// The one collection behaviour of the managed side: the items of an object
// as a managed array, list or collection keeps them. The interop wrappers
// and the typed generic collections convert their arguments and results
// around these.
namespace items {

// The stand-in's memory: a collection that would grow past this many items
// (a repetition, a Python sequence that never ends) fails as the managed
// allocation would, instead of exhausting the machine.
constexpr int64_t kMaxItems = int64_t{1} << 20;
[[noreturn]] void out_of_memory();
using Items = std::vector<Value>;
Items& of(void* handle);
int32_t length(void* handle);
bool contains(void* handle, const Value& wanted);
int32_t count(void* handle, const Value& wanted);
const Value* at(void* handle, int32_t index);      // null when out of range
const Value& at_checked(void* handle, int32_t index);  // IndexOutOfRangeException
int32_t set(void* handle, int32_t index, Value value);  // 0, or 2 out of range
void set_checked(void* handle, int32_t index, Value value);
void add(void* handle, Value value);
void insert(void* handle, int32_t index, Value value);  // clamped as Python's insert
int32_t remove(void* handle, const Value& wanted);      // 1 removed, 0 not found
int32_t remove_at(void* handle, int32_t index);         // 0, or 2 out of range
int32_t pop(void* handle, int32_t given, int32_t index, Value* out);  // 0, 1 empty, 2 out of range
void clear(void* handle);
int32_t inplace_concat(void* handle, const VariantArg* source);  // 1 done (a managed source), else 0
void inplace_repeat(void* handle, int32_t count);
int32_t set_items(void* handle, const VariantArg* source, int32_t start, int32_t count, int32_t step);
// Removes count items at start, start + step, ... (step negative); with
// lowest_first a step -1 run is given by its lowest index.
void remove_items(void* handle, int32_t start, int32_t count, int32_t step, bool lowest_first);
void reverse(void* handle);
void sort(void* handle, int32_t reversed);
int32_t index_by(void* handle, int32_t has_start, int32_t start, int32_t has_stop, int32_t stop, const Value& wanted);
void ensure_capacity(void* handle, int32_t count);
}  // namespace items

// Registers the interop classes that every assembly carries.
void register_interop_classes(AssemblyRegistry* registry);
void register_protocol_classes(AssemblyRegistry* registry);
void register_stream_classes(AssemblyRegistry* registry);

// A managed stream's Read and Write, without a line of the call log: the
// refusals (a closed stream, a capability taken away, a negative count)
// are the managed exceptions of the stream's own entries.
int32_t read_stream(void* handle, void* destination, int32_t count);
void write_stream(void* handle, const void* source, int32_t count);
void register_collection_classes(AssemblyRegistry* registry);

}  // namespace tzref::interop
