// The reference managed runtime: an in-memory stand-in for the runtime and
// the managed interop assemblies. It knows nothing of Python's C API: like
// real managed code it reaches Python only through the callbacks each
// module hands over.
//
// libcoreclr.so holds what is process-wide (types, the object store with
// its handles, the call log, armed faults, the loaded assemblies); every
// interop assembly is a shared library in an assembly folder that links
// the per-assembly interop layer and registers its classes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#define TZREF_API extern "C" __attribute__((visibility("default")))

// The runtime's C++ interface is exported from libcoreclr.so to the
// assembly libraries.
#pragma GCC visibility push(default)

namespace tzref {

// ------------------------------------------------------------------ types

struct Object;

struct TypeInfo {
    std::string name;  // full managed name
    const TypeInfo* base = nullptr;
    bool value_type = false;
    bool is_interface = false;
    bool is_enum = false;
    std::vector<const TypeInfo*> interfaces;
    // ToString of a value type's boxes, from their fields (null: the text).
    std::u16string (*describe)(const Object&) = nullptr;

    bool is_assignable_to(const TypeInfo* target) const;
};

// Registers (or returns) a type; the base must already exist.
const TypeInfo* define_type(const std::string& name, const std::string& base, bool value_type = false,
                            bool is_interface = false, bool is_enum = false);
// Adds an interface (which must exist) to a type.
void add_interface(const TypeInfo* type, const std::string& interface_name);
const TypeInfo* find_type(const std::string& name);
// The type whose name equals the given one in ASCII letters of either case.
const TypeInfo* find_type_any_case(const std::string& name);
const TypeInfo* object_type();  // System.Object
const TypeInfo* type_type();    // System.Type

// ---------------------------------------------------------------- objects

struct Object;
using ObjectRef = std::shared_ptr<Object>;

// A Python object the managed side keeps, released through the callback
// of the module it came from.
struct PythonRef {
    void* object;
    void (*release)(void*);
    PythonRef(void* o, void (*r)(void*)) : object(o), release(r) {}
    PythonRef(const PythonRef&) = delete;
    ~PythonRef() {
        if (release != nullptr) release(object);
    }
};
using PythonRefPtr = std::shared_ptr<PythonRef>;

// A stored value: properties, list items, boxed values.
using Value = std::variant<std::monostate, bool, int64_t, uint64_t, double, std::u16string, ObjectRef,
                           std::vector<uint8_t>, PythonRefPtr>;

// Equality of stored values as managed Equals sees it.
bool same_value(const Value& a, const Value& b);

struct Object {
    const TypeInfo* type = nullptr;
    std::u16string text;  // ToString(); empty: the type's name
    int32_t hash = 0;
    bool disposed = false;
    const TypeInfo* described = nullptr;  // for System.Type instances
    std::map<std::string, Value> fields;
    std::vector<std::optional<Value>> bench_fields;  // bench mode: by field index
    std::vector<Value> items;  // collections
    Value boxed;               // boxed primitive / enum value
    ObjectRef source;          // an enumerator's collection
    size_t position = 0;       // an enumerator's next item
    // A Python object the managed object keeps (an enumerable handing back
    // a Python iterator), released with the function that came with it.
    void* python = nullptr;
    void (*release_python)(void*) = nullptr;
    // The object model of tree-shaped types: a node knows the node that
    // holds it among its items (weakly: the tree owns its nodes) and the
    // document it was made for; a live view (a child-node collection)
    // reads and edits the items of the object it views.
    std::weak_ptr<Object> parent;
    std::weak_ptr<Object> owner;
    ObjectRef view;
    const TypeInfo* view_of_type = nullptr;  // a view of the children of this type only

    explicit Object(const TypeInfo* t);
    virtual ~Object();
    std::u16string to_string() const;
};

ObjectRef make_object(const TypeInfo* type);
ObjectRef make_object(const std::string& type_name);
ObjectRef make_type_object(const TypeInfo* described);
// The managed type of a new result of the declared type: the declared type,
// or the subtype a test set for the entry running now.
const TypeInfo* result_type(const TypeInfo* declared);

// Handles: every handle given out is a distinct token owned by its
// receiver, released exactly once.
void* new_handle(ObjectRef object);
ObjectRef object_of(void* handle);  // null for unknown handles
Object* object_pointer(void* handle);  // the same without taking a reference
bool free_handle(void* handle);     // false (and counted) for unknown ones
int64_t live_handle_count();
// Bench mode (TZREF_BENCH=1, never in tests): handles by index, fields of
// bound objects by their entry's index rather than by name.
bool bench_mode();

// ---------------------------------------------------------- managed faults

// An entry by its interop class and method name.
struct EntryName {
    const char* cls;
    const char* method;
};


// A managed exception; the entry wrappers turn it into the exception
// callback of the calling assembly.
struct ManagedException {
    std::string type;
    std::string message;
};
[[noreturn]] void throw_managed(const std::string& type, const std::string& message);
[[noreturn]] void throw_null_reference();

// The entry the running thread is serving, so that a failed check of what
// an entry received names it, and so does a process that dies of a fatal
// signal meanwhile: two pointers in the thread's static TLS block, which
// the signal handler reads without allocating. An entry marks itself as the
// current one for the length of its call (Served: a store when it starts
// and one when it ends, all it costs). Where the managed side calls Python
// code that may reach entries of its own (a reverse call of its work, the
// items of a Python collection it reads), the entry that calls out becomes
// the base for the length of the call (Serving), which names the entry
// served while no current one is marked: the entries the Python code
// reaches mark and clear the current one, and the calling entry is named
// again once they are done.
struct ServingMarks {
    const EntryName* current;
    const EntryName* base;
};
extern "C" __thread ServingMarks tzref_serving __attribute__((tls_model("initial-exec")));

// The entry named: the current one, else the base.
inline const EntryName* entry_served() {
    return tzref_serving.current != nullptr ? tzref_serving.current : tzref_serving.base;
}

// The marks are set through the x86-64 initial-exec access of ELF
// thread-local storage.
#if !defined(__x86_64__) || !defined(__linux__)
#error "the stand-in's entry marks support Linux x86-64 only"
#endif

// The current mark set and cleared in two instructions each, through a
// scratch register that carries no result (the compiler would keep the
// variable's offset in a callee-saved register for the whole call
// instead); each is a compiler barrier, as a call is.
inline void mark_current(const EntryName* entry) {
    asm volatile("movq tzref_serving@gottpoff(%%rip), %%r11\n\tmovq %0, %%fs:(%%r11)"
                 :
                 : "r"(entry)
                 : "r11", "memory");
}

inline void clear_current() {
    asm volatile("movq tzref_serving@gottpoff(%%rip), %%r11\n\tmovq $0, %%fs:(%%r11)" : : : "r11", "memory");
}

class Served {
public:
    explicit Served(const EntryName* entry) { mark_current(entry); }
    ~Served() { clear_current(); }
    Served(const Served&) = delete;
    Served& operator=(const Served&) = delete;
};

// Around a call out into Python code: the entry served becomes the base
// (or entry does, for a call out that is an entry of its own), and both
// marks are as they were once the call is done.
class Serving {
public:
    explicit Serving(const EntryName* entry = nullptr) : kept_(tzref_serving) {
        if (entry != nullptr) tzref_serving.current = entry;
        tzref_serving.base = entry_served();
    }
    ~Serving() { tzref_serving = kept_; }
    Serving(const Serving&) = delete;
    Serving& operator=(const Serving&) = delete;

private:
    ServingMarks kept_;
};

// " (in <class>.<method>)" of the entry the thread is serving, or "".
std::string serving_suffix();

// A record of a kind its entry does not take: a managed exception naming
// the entry, raised before the record's value is looked at.
[[noreturn]] void throw_record_kind(int32_t kind, const char* allowed);

// Armed faults and the call log.
// Logs the call (when the log is on) and throws an armed fault.
void check_entry(const char* cls, const char* method);
bool is_hidden(const std::string& assembly, const std::string& cls, const std::string& method);
// Adds the arguments to the entry just logged.
void log_args(const std::string& detail);
// The line an entry logged, taken before it reads its arguments: reading
// one may call into Python and so into other entries, which log lines of
// their own after it. log_args_at adds the arguments to that line (none
// when the log was cleared since).
struct LogMark {
    size_t lines = 0;
    uint64_t clears = 0;
};
LogMark log_mark();
void log_args_at(const LogMark& mark, const std::string& detail);
bool log_enabled();
// The flag log_enabled reads, for entries that read it on every call (it
// lives as long as the process).
const bool* log_switch();
// Counters read by the tests: "bad_frees", "initialize", "shutdown", ...
void count_event(const std::string& name);

// ------------------------------------------------------------- assemblies

class AssemblyRegistry {
public:
    void add(const char* cls, const char* method, void* entry);
    void* find(const std::string& cls, const std::string& method) const;

private:
    std::map<std::string, void*> entries_;
};

// The function every assembly library exports.
using AssemblyMainFn = int (*)(const char* assembly_name, AssemblyRegistry* registry);

std::string utf8(const std::u16string& text);
std::u16string utf16(const std::string& text);
void append_code_point(std::u16string& out, uint32_t code_point);

}  // namespace tzref

#pragma GCC visibility pop

// -------------------------------------------- C interface of libcoreclr.so

// A test's argument of a reverse call: tag 0 none, 1 int, 2 float, 3 str
// (text, UTF-8), 4 a managed object (handle, the caller's), 5 a Python
// object (borrowed), 6 a fresh object of the declared type, 7 a string the
// module cannot decode.
struct TzrefArg {
    int32_t tag;
    int64_t integer;
    double real;
    const char* text;
    void* object;
};

// Called by the hosting library.
TZREF_API int32_t tzclr_initialize(const char* exe_path, const char* domain_name, int32_t count,
                                   const char** keys, const char** values);
TZREF_API int32_t tzclr_create_delegate(const char* assembly, const char* type, const char* method, void** out);
TZREF_API int32_t tzclr_is_domain_initialized();
TZREF_API int32_t tzclr_shutdown();

// Control surface for the reference Python modules and the tests.
TZREF_API int64_t tzref_live_handles();
TZREF_API int64_t tzref_counter(const char* name);
TZREF_API void tzref_free_handle(void* handle);
// flags: 1 value type, 2 interface; interfaces: comma-separated names.
TZREF_API int32_t tzref_define_type(const char* name, const char* base, int32_t flags, const char* interfaces);
TZREF_API int32_t tzref_push_item_int(void* handle, int64_t value);
TZREF_API int32_t tzref_push_item_str(void* handle, const char* utf8);
TZREF_API int32_t tzref_push_item_python(void* handle, void* python, void (*release)(void*));
TZREF_API int32_t tzref_push_item_object(void* handle, void* item);  // the item handle stays the caller's
TZREF_API int32_t tzref_set_python(void* handle, void* object, void (*release)(void*));
TZREF_API int64_t tzref_item_count(void* handle);
TZREF_API void* tzref_new_object(const char* type_name, const char* text);
TZREF_API void* tzref_new_type_object(const char* type_name);
TZREF_API int32_t tzref_set_hash(void* handle, int32_t hash);
TZREF_API int32_t tzref_is_disposed(void* handle);
TZREF_API const char* tzref_type_name_of(void* handle);  // valid until the next call
TZREF_API void tzref_hide(const char* assembly, const char* cls, const char* method);
TZREF_API void tzref_clear_hidden();
TZREF_API void tzref_throw_on(const char* cls, const char* method, const char* type, const char* message,
                              int32_t times);
TZREF_API void tzref_clear_throws();
// New results of the entry are objects of the named type (a subtype of
// the declared result type); null type_name removes the rule. -1: unknown type.
TZREF_API int32_t tzref_answer_type(const char* cls, const char* method, const char* type_name);
TZREF_API void tzref_clear_answer_types();
TZREF_API void tzref_log_enable(int32_t on);
TZREF_API void tzref_log_clear();
TZREF_API int64_t tzref_log_size();
TZREF_API const char* tzref_log_entry(int64_t index);
TZREF_API const char* tzref_domain_property(const char* key);  // as given to initialize, or null
// Calls position `position` of a module's reverse-call table on `python`
// (or, when null, on the Python object that the managed object `handle`
// keeps in its property `field`) with the given arguments; the call log
// shows what came back. The call's status (1 or 0); -1 when no loaded
// assembly has reverse calls, -2 when the target is not a Python object,
// -3 for a wrong argument count, -4 when no table was handed over.
TZREF_API int32_t tzref_reverse_call(int32_t position, void* python, void* handle, const char* field,
                                     const TzrefArg* args, int32_t count);
