/*
 * Finds or loads a shared library and keeps its handle with a single owner. try_load prefers a
 * copy already in the process and records in first_load_ which way the handle came; load turns its
 * failure into an exception.
 */
#include "dynamic_library.h"

#include "trace.h"

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(other.handle_), first_load_(other.first_load_) {
    // Emptying the source makes its destructor's free() do nothing, so the handle is not released
    // twice.
    other.handle_ = nullptr;
}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
    // Without this test a self-move would release the handle and then drop it.
    if (this != &other) {
        free();
        handle_ = other.handle_;
        first_load_ = other.first_load_;
        other.handle_ = nullptr;
    }
    return *this;
}

DynamicLibrary::~DynamicLibrary() { free(); }

// The result tells whether a handle was held, not whether it was released: with can_free_ false
// the handle stays and the answer is still true.
bool DynamicLibrary::free() {
    if (handle_ == nullptr) return false;
    if (can_free_) {
        pal::free_library(handle_);
        handle_ = nullptr;
    }
    return true;
}

DynamicLibrary DynamicLibrary::load(const std::string& path, const std::string& name) {
    DynamicLibrary library;
    if (!try_load(path, name, library)) throw std::runtime_error("DynamicLibrary::load");
    return library;
}

bool DynamicLibrary::try_load(const std::string& path, const std::string& name, DynamicLibrary& out) {
    out.free();
    out.handle_ = nullptr;
    out.first_load_ = false;
    trace::info("Try get module...");
    void* handle = nullptr;
    if (pal::get_module(name, &handle)) {
        trace::info("Using existed module...");
        out.handle_ = handle;
        out.first_load_ = false;
        return true;
    }
    trace::info("No existed module...");
    handle = pal::load_library(path);
    if (handle == nullptr) {
        trace::info("No module...");
        trace::verbose("No: '%s'", path.c_str());
        return false;
    }
    out.handle_ = handle;
    out.first_load_ = true;
    return true;
}
