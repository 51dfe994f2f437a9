// An owned handle of a loaded library.
#pragma once

#include <stdexcept>
#include <string>

#include "pal.h"

// Move-only holder of a library handle, so that one object at a time answers for releasing it. A
// default-constructed one is empty until load or try_load fills it.
class DynamicLibrary {
public:
    DynamicLibrary() = default;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;
    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
    ~DynamicLibrary();

    // Finds an already loaded copy by its file name, else loads the path.
    static DynamicLibrary load(const std::string& path, const std::string& name);
    static bool try_load(const std::string& path, const std::string& name, DynamicLibrary& out);

    // F must be the symbol's true function pointer type, since the cast cannot check it. An empty
    // holder gives logic_error, a missing symbol runtime_error.
    template <class F>
    F get_symbol(const char* name) const {
        if (handle_ == nullptr) throw std::logic_error("Library was not opened!");
        void* symbol = pal::get_symbol(handle_, name);
        if (symbol == nullptr) throw std::runtime_error(std::string("No such symbol: ") + name);
        return reinterpret_cast<F>(symbol);
    }

    void set_can_free(bool can_free) { can_free_ = can_free; }
    bool is_first_load() const { return first_load_; }
    bool is_loaded() const { return handle_ != nullptr; }
    bool free();

private:
    // While false, free() and the destructor leave the library loaded. Moves do not carry this
    // flag, so set it on the object that finally holds the handle.
    bool can_free_ = true;
    void* handle_ = nullptr;
    bool first_load_ = false;
};
