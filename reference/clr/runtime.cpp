// The process-wide part of the reference managed runtime.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "refclr.h"

namespace tzref {
namespace {

// Keeps all process-wide state of a small managed runtime in one object, which runtime() builds on
// first use. A host first calls tzclr_initialize, which stores the properties and the assembly
// folders. It then calls tzclr_create_delegate, which loads an assembly library on demand and
// looks up an entry pointer in that library's registry. Objects cross the boundary as opaque
// tokens that new_handle gives out, object_of resolves and free_handle ends. The tzref_ functions
// alter the same state for tests, and check_entry applies their logging and injected faults when
// it is called for an entry.
struct Runtime {
    // Owns the types. Nothing here erases an entry, so raw TypeInfo pointers in objects, bases and
    // interface lists stay valid for the life of the process.
    std::map<std::string, std::unique_ptr<TypeInfo>> types;
    std::unordered_map<uintptr_t, ObjectRef> handles;
    // Outside bench mode tokens run 0x10000, 0x10010, 0x10020 and are not handed out twice, so a
    // freed token is no longer found and null is not a token.
    uintptr_t next_handle = 0x10000;
    // Bench mode (TZREF_BENCH=1): handles are slots of a table found by
    // index and reused, as a managed runtime's handle table; a freed
    // token may come back, so stale handles are not detected.
    bool bench = false;
    std::vector<ObjectRef> slots;
    std::vector<uintptr_t> free_slots;
    // Counts occupied slots. slots.size() would not do as a live count, because freed slots stay
    // in the vector for reuse.
    int64_t slots_used = 0;
    std::map<std::string, int64_t> counters;
    bool initialized = false;
    bool shut_down = false;
    std::map<std::string, std::string> properties;
    std::vector<std::string> app_paths;
    struct Assembly {
        // Kept open for the life of the process: the registry holds pointers into this library's
        // code.
        void* library = nullptr;
        AssemblyRegistry registry;
    };
    std::map<std::string, std::unique_ptr<Assembly>> assemblies;
    // Hidden entries: "assembly|class|method", the assembly may be "*".
    std::vector<std::string> hidden;
    struct Throw {
        std::string type, message;
        int32_t times;  // -1: every call
    };
    std::map<std::string, Throw> throws;
    // Result types set by the tests, per entry; the entry running now.
    std::map<std::string, const TypeInfo*> answer_types;
    std::string current_entry;
    bool log_on = false;
    uint64_t log_clears = 0;  // log_clear calls, which make older marks stale
    std::vector<std::string> log;
    // Backs the pointer tzref_type_name_of returns, so it has to outlive that call.
    std::string scratch;

    // The order matters: define and implementing look names up with at(), which throws for an
    // unknown name, so bases and interfaces come before the types that use them. Interfaces pass
    // an empty base and so have no parent, not even System.Object.
    Runtime() {
        auto* object = new TypeInfo{"System.Object"};
        types["System.Object"].reset(object);
        define("System.ValueType", "System.Object");
        define("System.Enum", "System.ValueType");
        define("System.Type", "System.Object");
        define("System.String", "System.Object");
        define("System.Exception", "System.Object");
        define("System.IDisposable", "", false, true);
        define("System.Collections.IEnumerable", "", false, true);
        define("System.Collections.IEnumerator", "", false, true);
        implementing(define("System.Collections.ICollection", "", false, true), {"System.Collections.IEnumerable"});
        implementing(define("System.Collections.IList", "", false, true), {"System.Collections.ICollection"});
        // One direct interface is enough here: is_assignable_to goes on from IList to ICollection
        // and IEnumerable.
        for (const char* name : {"System.Array", "System.Collections.ArrayList", "System.Collections.CollectionBase",
                                 "Tazvel.Reference.List"})
            implementing(define(name, "System.Object"), {"System.Collections.IList"});
        implementing(define("System.Collections.ReadOnlyCollectionBase", "System.Object"),
                     {"System.Collections.ICollection"});
        const TypeInfo* enumerator = define("Tazvel.Reference.Enumerator", "System.Object");
        const_cast<TypeInfo*>(enumerator)->interfaces.push_back(types.at("System.Collections.IEnumerator").get());
        for (const char* name : {"Color", "Point", "PointF", "Size", "SizeF", "Rectangle", "RectangleF"})
            define(std::string("System.Drawing.") + name, "System.ValueType", true);
        read_hidden_from_environment();
        const char* bench_flag = std::getenv("TZREF_BENCH");
        // Read once, and only the exact text "1" counts. The flag decides which table a token
        // belongs to, so it must not change while handles are live.
        bench = bench_flag != nullptr && std::strcmp(bench_flag, "1") == 0;
    }

    // The first definition of a name wins. A later call with the same name returns the existing
    // type and ignores its base and flags.
    const TypeInfo* define(const std::string& name, const std::string& base, bool value = false,
                           bool interface_type = false, bool enum_type = false) {
        auto found = types.find(name);
        if (found != types.end()) return found->second.get();
        auto info = std::make_unique<TypeInfo>();
        info->name = name;
        // at() throws std::out_of_range for an unknown base. That happens before the insert below,
        // so the table is left unchanged.
        info->base = base.empty() ? nullptr : types.at(base).get();
        info->value_type = value;
        info->is_interface = interface_type;
        info->is_enum = enum_type;
        return (types[name] = std::move(info)).get();
    }

    // The cast is legal because the TypeInfo objects were created non-const; only the pointers
    // given out are const.
    void implementing(const TypeInfo* type, std::initializer_list<const char*> names) {
        for (const char* name : names) const_cast<TypeInfo*>(type)->interfaces.push_back(types.at(name).get());
    }

    // The last dot splits class from method, and the assembly defaults to "*". For example
    // "Lib:A.B.Run" becomes "Lib|A.B|Run", and "A.B.Run" becomes "*|A.B|Run". Empty items and
    // items without a dot are skipped.
    void read_hidden_from_environment() {
        // TZREF_HIDE="[Assembly:]Namespace.Class.Method;..."
        const char* value = std::getenv("TZREF_HIDE");
        if (value == nullptr) return;
        std::string all = value;
        size_t start = 0;
        while (start <= all.size()) {
            size_t end = all.find(';', start);
            if (end == std::string::npos) end = all.size();
            std::string item = all.substr(start, end - start);
            start = end + 1;
            if (item.empty()) continue;
            std::string assembly = "*";
            size_t colon = item.find(':');
            if (colon != std::string::npos) {
                assembly = item.substr(0, colon);
                item = item.substr(colon + 1);
            }
            size_t dot = item.rfind('.');
            if (dot == std::string::npos) continue;
            hidden.push_back(assembly + "|" + item.substr(0, dot) + "|" + item.substr(dot + 1));
        }
    }

    // Counts in memory on each call, and also appends "<pid> <what>" to the file TZREF_EVENTS
    // names. The file is opened and closed for each event, and the pid tells the lines of several
    // processes apart. If it cannot be opened, only the counter moves.
    void event(const char* what) {
        ++counters[what];
        const char* path = std::getenv("TZREF_EVENTS");
        if (path == nullptr || *path == '\0') return;
        if (FILE* file = std::fopen(path, "a")) {
            std::fprintf(file, "%d %s\n", static_cast<int>(getpid()), what);
            std::fclose(file);
        }
    }

    // Loads each name at most once. The first folder with a readable "<name>.so" decides: if that
    // library fails to load or start, later folders are not tried. A failure is not remembered, so
    // the next request tries again.
    Assembly* load_assembly(const std::string& name) {
        auto found = assemblies.find(name);
        if (found != assemblies.end()) return found->second.get();
        for (const std::string& folder : app_paths) {
            std::string path = folder + "/" + name + ".so";
            if (access(path.c_str(), R_OK) != 0) continue;
            // RTLD_NOW makes an unresolved symbol fail here and not in the middle of a later call.
            // RTLD_LOCAL keeps symbols out of the global scope; each library has its own
            // tzref_assembly_main, found through its own handle.
            void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (library == nullptr) {
                std::fprintf(stderr, "reference runtime: %s\n", dlerror());
                return nullptr;
            }
            auto main = reinterpret_cast<AssemblyMainFn>(dlsym(library, "tzref_assembly_main"));
            if (main == nullptr) return nullptr;
            auto assembly = std::make_unique<Assembly>();
            assembly->library = library;
            // The library fills the registry here, and the assembly enters the table only if this
            // returns 0. Moving the unique_ptr afterwards does not move the registry, so its
            // address stays the same.
            if (main(name.c_str(), &assembly->registry) != 0) return nullptr;
            event("assembly_loaded");
            return (assemblies[name] = std::move(assembly)).get();
        }
        return nullptr;
    }
};

Runtime& runtime() {
    static Runtime* instance = new Runtime();  // outlives every static destructor
    return *instance;
}

// The common key of the fault table, the answer types, the log lines and the registries, such as
// "A.B.Run". Hidden entries use "|" between their parts instead.
std::string entry_key(const char* cls, const char* method) { return std::string(cls) + "." + method; }

// HRESULTs the runtime reports.
constexpr int32_t kHostNotInitialized = static_cast<int32_t>(0x80131022u);
constexpr int32_t kFileNotFound = static_cast<int32_t>(0x80070002u);
constexpr int32_t kMissingMethod = static_cast<int32_t>(0x80131513u);

}  // namespace

// ------------------------------------------------------------------ types

bool TypeInfo::is_assignable_to(const TypeInfo* target) const {
    // Walks up the base chain and, at each level, through the direct interfaces and what those
    // inherit. System.Array reaches IEnumerable this way through IList and then ICollection. A
    // null target gives false.
    for (const TypeInfo* t = this; t != nullptr; t = t->base) {
        if (t == target) return true;
        for (const TypeInfo* i : t->interfaces)
            if (i == target || i->is_assignable_to(target)) return true;
    }
    return false;
}

const TypeInfo* define_type(const std::string& name, const std::string& base, bool value_type, bool is_interface,
                            bool is_enum) {
    return runtime().define(name, base, value_type, is_interface, is_enum);
}

const TypeInfo* find_type(const std::string& name) {
    auto& types = runtime().types;
    auto found = types.find(name);
    return found == types.end() ? nullptr : found->second.get();
}

// Scans the whole table in key order, so if two names differ only in case the one that sorts first
// is returned. The unsigned char casts are needed because tolower is undefined for negative
// values.
const TypeInfo* find_type_any_case(const std::string& name) {
    auto same = [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); };
    for (const auto& [key, type] : runtime().types)
        if (key.size() == name.size() && std::equal(key.begin(), key.end(), name.begin(), same)) return type.get();
    return nullptr;
}

const TypeInfo* object_type() { return find_type("System.Object"); }
const TypeInfo* type_type() { return find_type("System.Type"); }

// ---------------------------------------------------------------- objects

Object::~Object() {
    // Runs when the last ObjectRef goes, which may be well after the handle was freed, for
    // instance while the object is still an item of another one.
    if (python != nullptr && release_python != nullptr) release_python(python);
}

// An unknown interface name is ignored without a report, unlike in implementing, which throws.
void add_interface(const TypeInfo* type, const std::string& interface_name) {
    const TypeInfo* interface_type = find_type(interface_name);
    if (interface_type != nullptr) const_cast<TypeInfo*>(type)->interfaces.push_back(interface_type);
}

Object::Object(const TypeInfo* t) : type(t) {
    // unsigned: the generator wraps around by design
    static uint32_t next_hash = 0x2A5F11u;
    next_hash = next_hash * 1103515245u + 12345u;
    // The mask clears the top bit, so the hash is never negative. The seed is fixed, so creating
    // objects in the same order gives the same hashes in each run.
    hash = static_cast<int32_t>(next_hash & 0x7FFFFFFFu);
}

// The first source that applies wins: the type's own describe function, the object's text, the
// name of the type it describes, then its own type name. Empty text counts as no text.
std::u16string Object::to_string() const {
    if (type->describe != nullptr) return type->describe(*this);
    if (!text.empty()) return text;
    if (described != nullptr) return utf16(described->name);
    return utf16(type->name);
}

ObjectRef make_object(const TypeInfo* type) { return std::make_shared<Object>(type); }

// An unknown name is defined on the spot as a plain class under System.Object. Because the first
// definition wins, a type that needs another base or flags must be defined before its first object
// is made.
ObjectRef make_object(const std::string& type_name) {
    const TypeInfo* type = find_type(type_name);
    if (type == nullptr) type = define_type(type_name, "System.Object");
    return make_object(type);
}

// Lets a test make an entry return a more derived type than declared. It relies on check_entry
// having recorded the running entry first. The chosen type must be assignable to the declared one,
// or an InvalidCastException is thrown.
const TypeInfo* result_type(const TypeInfo* declared) {
    Runtime& rt = runtime();
    if (rt.answer_types.empty()) return declared;
    auto found = rt.answer_types.find(rt.current_entry);
    if (found == rt.answer_types.end()) return declared;
    if (!found->second->is_assignable_to(declared))
        throw_managed("System.InvalidCastException", found->second->name + " is not a " + declared->name);
    return found->second;
}

ObjectRef make_type_object(const TypeInfo* described) {
    ObjectRef object = make_object(type_type());
    object->described = described;
    return object;
}

bool bench_mode() { return runtime().bench; }

namespace {

// Slot i has token 0x10000 + 16 * i, so slot 3 is 0x10030; slot_of reverses this.
constexpr uintptr_t kSlotBase = 0x10000;

// The slot index of a bench-mode token, or SIZE_MAX.
size_t slot_of(const Runtime& rt, void* handle) {
    uintptr_t token = reinterpret_cast<uintptr_t>(handle);
    // The range check must come first: below the base the subtraction would wrap around to a huge
    // index.
    if (token < kSlotBase || (token & 0xF) != 0) return SIZE_MAX;
    size_t index = (token - kSlotBase) >> 4;
    // An emptied slot counts as not found, so a second free of a token is noticed as long as the
    // slot has not been filled again.
    return index < rt.slots.size() && rt.slots[index] ? index : SIZE_MAX;
}

}  // namespace

// The table takes a share in the object, which keeps it alive until free_handle is called with the
// returned token.
void* new_handle(ObjectRef object) {
    Runtime& rt = runtime();
    if (rt.bench) {
        size_t index;
        if (!rt.free_slots.empty()) {
            // The slot freed last is used first, so the vector grows only when no freed slot is
            // left.
            index = rt.free_slots.back();
            rt.free_slots.pop_back();
            rt.slots[index] = std::move(object);
        } else {
            index = rt.slots.size();
            rt.slots.push_back(std::move(object));
        }
        ++rt.slots_used;
        return reinterpret_cast<void*>(kSlotBase + (index << 4));
    }
    uintptr_t token = rt.next_handle;
    rt.next_handle += 0x10;
    rt.handles.emplace(token, std::move(object));
    return reinterpret_cast<void*>(token);
}

// Returns a borrowed pointer that lasts only while the handle or another ObjectRef holds the
// object. Use object_of where the handle might be freed during the work, since that takes a share
// of its own.
Object* object_pointer(void* handle) {
    Runtime& rt = runtime();
    if (rt.bench) {
        size_t index = slot_of(rt, handle);
        return index == SIZE_MAX ? nullptr : rt.slots[index].get();
    }
    auto found = rt.handles.find(reinterpret_cast<uintptr_t>(handle));
    return found == rt.handles.end() ? nullptr : found->second.get();
}

ObjectRef object_of(void* handle) {
    Runtime& rt = runtime();
    if (rt.bench) {
        size_t index = slot_of(rt, handle);
        return index == SIZE_MAX ? nullptr : rt.slots[index];
    }
    auto& handles = rt.handles;
    auto found = handles.find(reinterpret_cast<uintptr_t>(handle));
    return found == handles.end() ? nullptr : found->second;
}

bool free_handle(void* handle) {
    Runtime& rt = runtime();
    if (rt.bench) {
        size_t index = slot_of(rt, handle);
        if (index != SIZE_MAX) {
            rt.slots[index].reset();
            // The slot joins the free list only after its object is released. Releasing can run a
            // Python callback, and a handle made in there must not be given this slot.
            rt.free_slots.push_back(index);
            --rt.slots_used;
            return true;
        }
    } else if (rt.handles.erase(reinterpret_cast<uintptr_t>(handle)) == 1) {
        return true;
    }
    // Reached for null, unknown and already freed tokens alike. The counter makes such frees
    // visible to tests through tzref_counter.
    rt.event("bad_frees");
    return false;
}

int64_t live_handle_count() {
    Runtime& rt = runtime();
    return rt.bench ? rt.slots_used : static_cast<int64_t>(rt.handles.size());
}

// ---------------------------------------------------------- managed faults

void throw_managed(const std::string& type, const std::string& message) { throw ManagedException{type, message}; }

extern "C" {
// Each thread has its own marks. The initial-exec model puts them at a fixed offset from the
// thread pointer, so reading them needs no call into the dynamic loader.
__thread ServingMarks tzref_serving __attribute__((tls_model("initial-exec"))) = {nullptr, nullptr};
}

// Gives an empty string when no entry is being served, so callers can append it without a check.
std::string serving_suffix() {
    const EntryName* entry = entry_served();
    if (entry == nullptr) return {};
    return std::string(" (in ") + entry->cls + "." + entry->method + ")";
}

void throw_null_reference() {
    throw_managed("System.NullReferenceException",
                  "Object reference not set to an instance of an object." + serving_suffix());
}

void throw_record_kind(int32_t kind, const char* allowed) {
    throw_managed("System.ArgumentException", "a record of kind " + std::to_string(kind) +
                                                  " where the entry takes kinds " + allowed + serving_suffix());
}

namespace {

// ------------------------------------------------------- fatal signals
// A process that dies of a fatal signal while an entry is served writes
// the entry's name to standard error first, then hands the signal to the
// handler that was there before (the interpreter's fault handler, which
// prints the Python traceback) or to the default action. Only
// async-signal-safe calls: write(2) of static text, sigaction, raise.

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Must keep the order of kFatalSignals: one index serves the signal, its name and its saved
// action.
constexpr const char* kFatalNames[] = {"SIGSEGV", "SIGBUS", "SIGFPE", "SIGILL", "SIGABRT"};
constexpr size_t kFatalCount = sizeof(kFatalSignals) / sizeof(kFatalSignals[0]);
struct sigaction g_previous_actions[kFatalCount];
// Where the line goes: standard error, or the descriptor TZREF_FATAL_FD
// ("<fd>@<pid>") names for this process (the tests' copy of it, made before
// their own standard error is captured).
int g_fatal_fd = STDERR_FILENO;

// write may take only part of the text, so the loop goes on from where it stopped. An interrupted
// write is tried again; any other failure drops the rest.
void write_text(const char* text) {
    size_t length = 0;
    while (text[length] != '\0') ++length;
    while (length > 0) {
        ssize_t written = write(g_fatal_fd, text, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        text += written;
        length -= static_cast<size_t>(written);
    }
}

void on_fatal_signal(int signal, siginfo_t* info, void* context) {
    const int saved_errno = errno;
    size_t index = 0;
    while (index < kFatalCount && kFatalSignals[index] != signal) ++index;
    if (index == kFatalCount) return;
    // The handler before this one is back first: a fault while the name is
    // written goes to it.
    struct sigaction previous = g_previous_actions[index];
    // If the signal was ignored before, restoring that would let the process carry on after an
    // abort or a sent signal, so the default action is used instead.
    if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN) previous.sa_handler = SIG_DFL;
    sigaction(signal, &previous, nullptr);
    if (const EntryName* entry = entry_served()) {
        write_text("reference runtime: ");
        write_text(kFatalNames[index]);
        write_text(" while serving ");
        write_text(entry->cls);
        write_text(".");
        write_text(entry->method);
        write_text("\n");
    }
    // The earlier handler, or the interrupted code if this returns, must see errno as it was
    // before the writes.
    errno = saved_errno;
    if (previous.sa_flags & SA_SIGINFO) {
        // SA_SIGINFO may be set together with SIG_DFL, which is not a function that can be called.
        if (reinterpret_cast<void*>(previous.sa_sigaction) != reinterpret_cast<void*>(SIG_DFL)) {
            previous.sa_sigaction(signal, info, context);
            return;
        }
    } else if (previous.sa_handler != SIG_DFL) {
        previous.sa_handler(signal);
        return;
    }
    // The default action: a fault comes again when the handler returns, a
    // signal that was sent (raise, abort, kill) is sent again.
    if (info == nullptr || info->si_code <= 0) raise(signal);
}

// Runs once only. A second pass would save on_fatal_signal as its own predecessor, and the handler
// would then hand the signal to itself.
void install_fatal_signal_handler() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    if (const char* named = std::getenv("TZREF_FATAL_FD")) {
        int fd = -1;
        long pid = 0;
        // With "5@1234", descriptor 5 is used only in process 1234 and only if it is open there. A
        // child that inherits the variable has another pid and keeps standard error.
        if (std::sscanf(named, "%d@%ld", &fd, &pid) == 2 && pid == getpid() && fd > 0 && fcntl(fd, F_GETFD) != -1)
            g_fatal_fd = fd;
    }
    struct sigaction action {};
    action.sa_sigaction = on_fatal_signal;
    // SA_ONSTACK uses the thread's alternate stack if it has one, which is what lets the handler
    // run after a stack overflow. SA_NODEFER leaves the signal unblocked, so a raise or a second
    // fault inside the handler is delivered at once.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < kFatalCount; ++i) sigaction(kFatalSignals[i], &action, &g_previous_actions[i]);
}

}  // namespace

// The entry is recorded and logged before any fault is thrown, so a call that fails by injection
// still shows in the log.
void check_entry(const char* cls, const char* method) {
    Runtime& rt = runtime();
    if (!rt.answer_types.empty()) rt.current_entry = entry_key(cls, method);
    if (rt.log_on) rt.log.push_back(entry_key(cls, method));
    if (rt.throws.empty()) return;
    auto found = rt.throws.find(entry_key(cls, method));
    if (found == rt.throws.end()) return;
    // Copied because the erase below destroys the record that the throw still needs. With times 2,
    // the first call leaves 1 and throws, the second reaches 0, erases the record and throws, and
    // the third passes. A count of -1 is never lowered.
    Runtime::Throw fault = found->second;
    if (fault.times > 0 && --found->second.times == 0) rt.throws.erase(found);
    throw_managed(fault.type, fault.message);
}

bool is_hidden(const std::string& assembly, const std::string& cls, const std::string& method) {
    for (const std::string& item : runtime().hidden)
        if (item == assembly + "|" + cls + "|" + method || item == "*|" + cls + "|" + method) return true;
    return false;
}

// Adds to the newest line, so it must run before another entry logs. Where nested calls may come
// between, take a log_mark and use log_args_at.
void log_args(const std::string& detail) {
    Runtime& rt = runtime();
    if (rt.log_on && !rt.log.empty()) rt.log.back() += "(" + detail + ")";
}

LogMark log_mark() {
    Runtime& rt = runtime();
    return {rt.log.size(), rt.log_clears};
}

void log_args_at(const LogMark& mark, const std::string& detail) {
    Runtime& rt = runtime();
    if (rt.log_on && mark.clears == rt.log_clears && mark.lines > 0 && mark.lines <= rt.log.size())
        rt.log[mark.lines - 1] += "(" + detail + ")";
}

bool log_enabled() { return runtime().log_on; }

// Lets callers test the flag without a call each time. The pointer stays good because the Runtime
// object is never destroyed.
const bool* log_switch() { return &runtime().log_on; }

void count_event(const std::string& name) { runtime().event(name.c_str()); }

// ------------------------------------------------------------- assemblies

void AssemblyRegistry::add(const char* cls, const char* method, void* entry) { entries_[entry_key(cls, method)] = entry; }

void* AssemblyRegistry::find(const std::string& cls, const std::string& method) const {
    auto found = entries_.find(cls + "." + method);
    return found == entries_.end() ? nullptr : found->second;
}

// ------------------------------------------------------------------- text

bool same_value(const Value& a, const Value& b) {
    // Two separate wrappers of one Python object count as equal, which comparing the shared
    // pointers alone would miss.
    const auto* left = std::get_if<PythonRefPtr>(&a);
    const auto* right = std::get_if<PythonRefPtr>(&b);
    // an item whose Python object was taken over compares by the empty reference
    if (left && right) return *left && *right ? (*left)->object == (*right)->object : *left == *right;
    // numbers compare by value whatever their width (an array of singles
    // searched for an integer)
    auto number = [](const Value& v, double* out) {
        if (const auto* n = std::get_if<int64_t>(&v)) return *out = static_cast<double>(*n), true;
        if (const auto* u = std::get_if<uint64_t>(&v)) return *out = static_cast<double>(*u), true;
        if (const auto* d = std::get_if<double>(&v)) return *out = *d, true;
        return false;
    };
    double x = 0, y = 0;
    // Only numbers of different kinds go through double, so integer 3 equals 3.0. Two int64 values
    // are left to the exact comparison at the end, since large ones such as 9007199254740992 and
    // 9007199254740993 would become the same double.
    if (a.index() != b.index() && number(a, &x) && number(b, &y)) return x == y;
    // boxed values are equal when their type and fields are (every box is a copy)
    const auto* boxed_a = std::get_if<ObjectRef>(&a);
    const auto* boxed_b = std::get_if<ObjectRef>(&b);
    if (boxed_a && boxed_b && *boxed_a && *boxed_b && (*boxed_a)->type->value_type)
        return (*boxed_a)->type == (*boxed_b)->type && (*boxed_a)->to_string() == (*boxed_b)->to_string();
    // What is left follows the variant: different kinds are unequal, and objects that are not
    // value types are equal only if they are the same object.
    return a == b;
}

std::string utf8(const std::u16string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        // Joins a surrogate pair into one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
        // 0x1F600, written as F0 9F 98 80. A surrogate without its partner falls through to the
        // three-byte form, which utf16 turns back into the same unit.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Reverses the joining in utf8: 0x1F600 less 0x10000 is 0xF600, whose upper bits give D83D and
// whose low ten bits give DE00.
void append_code_point(std::u16string& out, uint32_t c) {
    if (c >= 0x10000) {
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
        out += static_cast<char16_t>(c);
    }
}

std::u16string utf16(const std::string& text) {
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        uint32_t c;
        int extra;
        if (b < 0x80) {
            c = b;
            extra = 0;
        } else if ((b >> 5) == 0x6) {
            c = b & 0x1F;
            extra = 1;
        } else if ((b >> 4) == 0xE) {
            c = b & 0x0F;
            extra = 2;
        } else {
            c = b & 0x07;
            extra = 3;
        }
        ++i;
        // Each following byte adds six bits, so C3 A9 gives (3 << 6) | 0x29 = 0xE9. The size check
        // ends the loop when the text stops in the middle of a character.
        for (int k = 0; k < extra && i < text.size(); ++k, ++i) c = (c << 6) | (text[i] & 0x3F);
        append_code_point(out, c);
    }
    return out;
}

}  // namespace tzref

using namespace tzref;

// ------------------------------------------------ hosting library interface

int32_t tzclr_initialize(const char*, const char*, int32_t count, const char** keys, const char** values) {
    Runtime& rt = runtime();
    // Counted before the check below, so a refused second call shows in the counter too.
    rt.event("initialize");
    if (rt.initialized) return static_cast<int32_t>(0x80004005u);  // one domain per process
    install_fatal_signal_handler();
    for (int32_t i = 0; i < count; ++i) rt.properties[keys[i]] = values[i];
    // operator[] adds an empty APP_PATHS if the host gave none. There are then no folders to
    // search, and tzref_domain_property returns "" for the key, not null.
    std::string paths = rt.properties["APP_PATHS"];
    size_t start = 0;
    while (start <= paths.size()) {
        size_t end = paths.find(':', start);
        if (end == std::string::npos) end = paths.size();
        // Empty pieces are dropped, so "/a::/b" gives two folders. Their order here is the order
        // in which load_assembly searches.
        if (end > start) rt.app_paths.push_back(paths.substr(start, end - start));
        start = end + 1;
    }
    rt.initialized = true;
    return 0;
}

int32_t tzclr_create_delegate(const char* assembly, const char* type, const char* method, void** out) {
    Runtime& rt = runtime();
    if (!rt.initialized || rt.shut_down) return kHostNotInitialized;
    Runtime::Assembly* loaded = rt.load_assembly(assembly);
    // Covers each way loading can fail: no readable file, a library that does not open, and a
    // start function that is absent or returns nonzero.
    if (loaded == nullptr) return kFileNotFound;
    // Asked only when a delegate is created, so hiding an entry does not affect pointers already
    // handed out.
    if (is_hidden(assembly, type, method)) return kMissingMethod;
    void* entry = loaded->registry.find(type, method);
    if (entry == nullptr) return kMissingMethod;
    *out = entry;
    return 0;
}

int32_t tzclr_is_domain_initialized() { return runtime().initialized && !runtime().shut_down ? 1 : 0; }

int32_t tzclr_shutdown() {
    Runtime& rt = runtime();
    rt.event("shutdown");
    // Only sets the flag: handles and loaded assemblies stay, but new delegates are refused.
    // initialized remains true, so the runtime cannot be started again in this process.
    rt.shut_down = true;
    return 0;
}

// ----------------------------------------------------------- control surface

int64_t tzref_live_handles() { return live_handle_count(); }

int64_t tzref_counter(const char* name) {
    auto& counters = runtime().counters;
    auto found = counters.find(name);
    return found == counters.end() ? 0 : found->second;
}

void tzref_free_handle(void* handle) {
    // Null is passed over here so that it does not count as a bad free.
    if (handle != nullptr) free_handle(handle);
}

// The caller owns the returned handle and must free it. With null text the object is shown by its
// type name, unless the type has a describe function.
void* tzref_new_object(const char* type_name, const char* text) {
    ObjectRef object = make_object(type_name);
    if (text != nullptr) object->text = utf16(text);
    return new_handle(object);
}

void* tzref_new_type_object(const char* type_name) {
    const TypeInfo* type = find_type(type_name);
    if (type == nullptr) type = define_type(type_name, "System.Object");
    return new_handle(make_type_object(type));
}

int32_t tzref_define_type(const char* name, const char* base, int32_t flags, const char* interfaces) {
    if (find_type(base) == nullptr) return -1;
    // Bit 1 marks a value type and bit 2 an interface. If the name already exists, its base and
    // flags stay as they were, but the interfaces listed below are still added.
    const TypeInfo* type = define_type(name, base, (flags & 1) != 0, (flags & 2) != 0);
    std::string names = interfaces ? interfaces : "";
    size_t start = 0;
    while (start < names.size()) {
        size_t end = names.find(',', start);
        if (end == std::string::npos) end = names.size();
        if (end > start) add_interface(type, names.substr(start, end - start));
        start = end + 1;
    }
    return 0;
}

namespace {

int32_t push_item(void* handle, Value value) {
    ObjectRef object = object_of(handle);
    if (!object) return -1;
    object->items.push_back(std::move(value));
    return 0;
}

}  // namespace

int32_t tzref_push_item_int(void* handle, int64_t value) { return push_item(handle, value); }
int32_t tzref_push_item_str(void* handle, const char* utf8) { return push_item(handle, utf16(utf8)); }

// The list shares the item itself, not its handle, so the item's handle may be freed afterwards.
int32_t tzref_push_item_object(void* handle, void* item) {
    ObjectRef object = object_of(item);
    if (!object) return -1;
    return push_item(handle, object);
}

int32_t tzref_push_item_python(void* handle, void* python, void (*release)(void*)) {
    // Checked before the PythonRef is built: on -1 nothing has taken over the python pointer, and
    // it stays with the caller.
    if (!object_of(handle)) return -1;
    return push_item(handle, std::make_shared<PythonRef>(python, release));
}

int32_t tzref_set_python(void* handle, void* python, void (*release)(void*)) {
    ObjectRef object = object_of(handle);
    if (!object) return -1;
    // The old pointer is released even if the same one is being set again, so the caller must hand
    // over a reference of its own each time. The object releases the new one when it is replaced
    // or destroyed.
    if (object->python != nullptr && object->release_python != nullptr) object->release_python(object->python);
    object->python = python;
    object->release_python = release;
    return 0;
}

int64_t tzref_item_count(void* handle) {
    ObjectRef object = object_of(handle);
    // An empty list gives 0, so -1 always means an unknown handle.
    return object ? static_cast<int64_t>(object->items.size()) : -1;
}

int32_t tzref_set_hash(void* handle, int32_t hash) {
    ObjectRef object = object_of(handle);
    if (!object) return -1;
    object->hash = hash;
    return 0;
}

int32_t tzref_is_disposed(void* handle) {
    ObjectRef object = object_of(handle);
    return object ? (object->disposed ? 1 : 0) : -1;
}

// The returned text lasts only until the next call with a valid handle, which overwrites the
// shared buffer. Callers must copy it if they keep it.
const char* tzref_type_name_of(void* handle) {
    ObjectRef object = object_of(handle);
    if (!object) return nullptr;
    runtime().scratch = object->type->name;
    return runtime().scratch.c_str();
}

void tzref_hide(const char* assembly, const char* cls, const char* method) {
    runtime().hidden.push_back(std::string(assembly ? assembly : "*") + "|" + cls + "|" + method);
}

void tzref_clear_hidden() { runtime().hidden.clear(); }

// A new fault for the same entry replaces the old one, along with what was left of its count.
void tzref_throw_on(const char* cls, const char* method, const char* type, const char* message, int32_t times) {
    runtime().throws[entry_key(cls, method)] = {type, message, times};
}

void tzref_clear_throws() { runtime().throws.clear(); }

// A null type name removes the setting for this entry. The type must already be defined; an
// unknown name gives -1 and keeps any earlier setting.
int32_t tzref_answer_type(const char* cls, const char* method, const char* type_name) {
    Runtime& rt = runtime();
    if (type_name == nullptr) {
        rt.answer_types.erase(entry_key(cls, method));
        return 0;
    }
    const TypeInfo* type = find_type(type_name);
    if (type == nullptr) return -1;
    rt.answer_types[entry_key(cls, method)] = type;
    return 0;
}

void tzref_clear_answer_types() {
    runtime().answer_types.clear();
    // Without this, an entry name recorded earlier could match an answer type set later, before
    // check_entry runs again.
    runtime().current_entry.clear();
}

// Turning the log off keeps the lines already written; tzref_log_clear removes them.
void tzref_log_enable(int32_t on) { runtime().log_on = on != 0; }
void tzref_log_clear() {
    runtime().log.clear();
    ++runtime().log_clears;
}
int64_t tzref_log_size() { return static_cast<int64_t>(runtime().log.size()); }

// The pointer is good only until the log changes: a new line can move the strings, and added
// arguments can reallocate one.
const char* tzref_log_entry(int64_t index) {
    auto& log = runtime().log;
    if (index < 0 || index >= static_cast<int64_t>(log.size())) return nullptr;
    return log[static_cast<size_t>(index)].c_str();
}

const char* tzref_domain_property(const char* key) {
    auto& properties = runtime().properties;
    auto found = properties.find(key);
    return found == properties.end() ? nullptr : found->second.c_str();
}

// Uses the first loaded assembly, in name order, that registers the position as a decimal method
// name. Without a python object, the assembly's "target" entry finds one from the handle and
// field. Returns -1 if no assembly has the position and -2 if there is no object to call;
// otherwise the result is the callee's own.
int32_t tzref_reverse_call(int32_t position, void* python, void* handle, const char* field, const TzrefArg* args,
                           int32_t count) {
    using Invoke = int32_t (*)(void*, const TzrefArg*, int32_t);
    using Target = void* (*)(void*, const char*);
    for (auto& [name, assembly] : runtime().assemblies) {
        auto invoke = reinterpret_cast<Invoke>(
            assembly->registry.find("Tazvel.Reference.ReverseCalls", std::to_string(position)));
        if (invoke == nullptr) continue;
        if (python == nullptr && field != nullptr) {
            auto target = reinterpret_cast<Target>(assembly->registry.find("Tazvel.Reference.ReverseCalls", "target"));
            python = target != nullptr ? target(handle, field) : nullptr;
        }
        if (python == nullptr) return -2;
        return invoke(python, args, count);
    }
    return -1;
}
