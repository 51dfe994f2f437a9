// Platform helpers: environment, paths, folders, the dynamic loader and the
// two output streams. Everything platform specific of the host stays here.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

namespace pal {

#if defined(__APPLE__)
inline constexpr const char* kLibrarySuffix = ".dylib";
#else
inline constexpr const char* kLibrarySuffix = ".so";
#endif

// File names of the hosting library (release and debug build) and of the
// runtime library it loads.
std::string hosting_library_name(bool debug);
std::string coreclr_library_name();

bool getenv(const char* name, std::string& out);
int32_t to_int(const std::string& text);
bool is_file_exists(const std::string& path);

void path_append(std::string& a, const std::string& b);
template <class... Parts>
std::string build_path(const std::string& base, const Parts&... parts) {
    std::string result = base;
    (path_append(result, std::string(parts)), ...);
    return result;
}
std::string path_get_directory(const std::string& path);
bool path_is_relative(const std::string& path);

// Absolute, link-resolved path of the running executable; empty when it
// cannot be read.
std::string get_entry_point_exe();

void* load_library(const std::string& path);
bool get_module(const std::string& name, void** out);
void* get_symbol(void* handle, const char* name);
void free_library(void* handle);

bool get_major_netcore_path(const std::string& root, const std::string& file, std::string& out);
void get_app_folders(const std::string& root, bool debug, std::vector<std::string>& folders);

std::string join(const std::vector<std::string>& items, char separator, bool unique);
std::string join_unique(const std::vector<std::string>& items, char separator);
std::string join_to_full_path(const std::string& base, const std::vector<std::string>& items,
                              char separator);

void out_vprintf(const char* format, va_list args);
void err_vprintf(const char* format, va_list args);

}  // namespace pal
