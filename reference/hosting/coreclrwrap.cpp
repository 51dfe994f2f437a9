// The hosting library: loads the runtime library and forwards to it.
//
// Test switches, read from the environment when called:
//   TZREF_LOAD_RESULT=0          coreclr_wrap_load fails
//   TZREF_INITIALIZE_RESULT=<n>  coreclr_wrap_initialize returns n (hex with 0x)
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#define WRAP_API extern "C" __attribute__((visibility("default")))

namespace {

using InitializeFn = int32_t (*)(const char*, const char*, int32_t, const char**, const char**);
using CreateDelegateFn = int32_t (*)(const char*, const char*, const char*, void**);
using NoArgFn = int32_t (*)();

// The four entries are filled together or not at all, so testing one pointer for null tells
// whether the library is loaded.
struct Runtime {
    void* library = nullptr;
    InitializeFn initialize = nullptr;
    CreateDelegateFn create_delegate = nullptr;
    NoArgFn is_domain_initialized = nullptr;
    NoArgFn shutdown = nullptr;
} g_runtime;

constexpr int32_t kNotLoaded = static_cast<int32_t>(0x80004005u);

// An unset or empty variable leaves value untouched. Base 0 takes decimal, 0x and leading-0 octal
// text, and parsing in 64 bits lets 0x80004005 (2147500037) wrap to -2147467259.
bool env_override(const char* name, int32_t& value) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return false;
    value = static_cast<int32_t>(std::strtoll(text, nullptr, 0));
    return true;
}

}  // namespace

WRAP_API int32_t coreclr_wrap_load(const char* coreclr_path) {
    int32_t forced;
    // Only 0 forces a result: TZREF_LOAD_RESULT=1 falls through to the real load.
    if (env_override("TZREF_LOAD_RESULT", forced) && forced == 0) return 0;
    // A second call succeeds without looking at coreclr_path, so the first library stays in use.
    if (g_runtime.library != nullptr) return 1;
    // RTLD_NOW makes unresolved functions fail here rather than at a later call, and RTLD_GLOBAL
    // offers the symbols to libraries loaded afterwards.
    void* library = dlopen(coreclr_path, RTLD_NOW | RTLD_GLOBAL);
    if (library == nullptr) {
        std::fprintf(stderr, "coreclr_wrap_load: %s\n", dlerror());
        return 0;
    }
    Runtime runtime;
    runtime.library = library;
    runtime.initialize = reinterpret_cast<InitializeFn>(dlsym(library, "tzclr_initialize"));
    runtime.create_delegate = reinterpret_cast<CreateDelegateFn>(dlsym(library, "tzclr_create_delegate"));
    runtime.is_domain_initialized = reinterpret_cast<NoArgFn>(dlsym(library, "tzclr_is_domain_initialized"));
    runtime.shutdown = reinterpret_cast<NoArgFn>(dlsym(library, "tzclr_shutdown"));
    if (!runtime.initialize || !runtime.create_delegate || !runtime.is_domain_initialized || !runtime.shutdown)
        return 0;
    g_runtime = runtime;
    return 1;
}

WRAP_API int32_t coreclr_wrap_initialize(const char* exe_path, const char* domain_name, int32_t count,
                                         const char** keys, const char** values) {
    int32_t forced;
    // Tested before the loaded check, so a forced result needs no library and leaves the runtime
    // uninitialized.
    if (env_override("TZREF_INITIALIZE_RESULT", forced)) return forced;
    if (g_runtime.initialize == nullptr) return kNotLoaded;
    return g_runtime.initialize(exe_path, domain_name, count, keys, values);
}

WRAP_API int32_t coreclr_wrap_create_delegate(const char* assembly, const char* type, const char* method,
                                              void** out) {
    if (g_runtime.create_delegate == nullptr) return kNotLoaded;
    return g_runtime.create_delegate(assembly, type, method, out);
}

WRAP_API int32_t coreclr_wrap_is_domain_initialized() {
    // Without a library the answer is 0, because the nonzero kNotLoaded would read as yes.
    return g_runtime.is_domain_initialized ? g_runtime.is_domain_initialized() : 0;
}

#ifndef TZREF_WITHOUT_SHUTDOWN
// g_runtime keeps its pointers afterwards, so a later load returns 1 without opening the library
// again.
WRAP_API int32_t coreclr_wrap_shutdown() { return g_runtime.shutdown ? g_runtime.shutdown() : kNotLoaded; }
#endif
