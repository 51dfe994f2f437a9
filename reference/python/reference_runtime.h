// Access from the reference Python modules to the reference runtime that a
// module of the package has loaded (found by its SONAME, never loaded here).
#pragma once

#include <dlfcn.h>

template <class F>
F tzref_symbol(const char* name) {
    static void* library = nullptr;
    if (library == nullptr) library = dlopen("libcoreclr.so", RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr) return nullptr;
    return reinterpret_cast<F>(dlsym(library, name));
}

inline void tzref_release_handle(void* handle) {
    if (handle == nullptr) return;
    if (auto release = tzref_symbol<void (*)(void*)>("tzref_free_handle")) release(handle);
}
