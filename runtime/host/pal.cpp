/*
 * Wraps the operating system's files, links, dynamic loader and output streams in small functions
 * that report failure through a false, null or empty result. On top of these, the folder scans
 * list a root directory once and choose from its entries: one finds the newest runtime folder
 * holding a given file, the other collects application folders in a set order. The join functions
 * then turn such lists into one separated string.
 */
#include "pal.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__APPLE__)
#include <mach-o/dyld.h>
#endif

#include "netcore_version.h"

namespace pal {

std::string hosting_library_name(bool debug) {
    return std::string(debug ? "libtazvel.embed.coreclrwrap.debug" : "libtazvel.embed.coreclrwrap") +
           kLibrarySuffix;
}

std::string coreclr_library_name() { return std::string("libcoreclr") + kLibrarySuffix; }

bool getenv(const char* name, std::string& out) {
    const char* value = ::getenv(name);
    // A variable set to an empty string counts as unset.
    if (value == nullptr || *value == '\0') {
        out.clear();
        return false;
    }
    out = value;
    return true;
}

// Text without a leading number gives 0, and "12abc" gives 12. Values beyond 32 bits are clamped,
// because strtoll itself saturates at the wider limits.
int32_t to_int(const std::string& text) {
    errno = 0;
    long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

bool is_file_exists(const std::string& path) {
    // Opening tests readability as well as presence, and a read-only open also succeeds on a
    // directory, which get_app_folders relies on for its debug folders.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

void path_append(std::string& a, const std::string& b) {
    // An empty base takes b unchanged; adding the separator would turn a relative path into an
    // absolute one.
    if (a.empty()) {
        a = b;
    } else {
        a += '/';
        a += b;
    }
}

std::string path_get_directory(const std::string& path) {
    size_t slash = path.rfind('/');
    // A file directly under the root, such as "/app", gives an empty string, just like a path
    // without a slash.
    if (slash == std::string::npos || slash == 0) return std::string();
    return path.substr(0, slash);
}

bool path_is_relative(const std::string& path) { return path.empty() || path[0] != '/'; }

std::string get_entry_point_exe() {
    std::string path;
#if defined(__APPLE__)
    char buffer[1024];
    uint32_t size = sizeof(buffer);
    if (_NSGetExecutablePath(buffer, &size) != 0) return std::string();
    path = buffer;
#else
    char buffer[PATH_MAX];
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer));
    // readlink adds no terminator and cuts long targets silently, so a completely filled buffer is
    // treated as a failure.
    if (length <= 0 || static_cast<size_t>(length) >= sizeof(buffer)) return std::string();
    path.assign(buffer, static_cast<size_t>(length));
#endif
    char resolved[PATH_MAX];
    // When the links cannot be resolved, the path found above is returned as it is.
    if (::realpath(path.c_str(), resolved) != nullptr) path = resolved;
    return path;
}

// RTLD_NOW makes unresolved functions fail here and not at a later call; RTLD_GLOBAL offers the
// library's symbols to libraries loaded after it.
void* load_library(const std::string& path) { return ::dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL); }

bool get_module(const std::string& name, void** out) {
    // RTLD_NOLOAD only finds a library already in the process. Success adds a reference to it, and
    // out is left alone on failure.
    void* handle = ::dlopen(name.c_str(), RTLD_NOLOAD | RTLD_NOW);
    if (handle == nullptr) return false;
    *out = handle;
    return true;
}

void* get_symbol(void* handle, const char* name) { return ::dlsym(handle, name); }

void free_library(void* handle) { ::dlclose(handle); }

namespace {

std::string child_path(const std::string& root, const char* name) {
    std::string path = root;
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return path;
}

// Calls visit(name) for every entry that is a folder or a symbolic link,
// "." and ".." left out, in listing order. False when the root can't be read.
template <class Visit>
bool for_each_folder(const std::string& root, Visit visit) {
    DIR* dir = ::opendir(root.c_str());
    if (dir == nullptr) return false;
    while (dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            // Some file systems don't fill the entry type: ask the file itself.
            struct stat info;
            if (::lstat(child_path(root, name).c_str(), &info) != 0) continue;
            type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISLNK(info.st_mode) ? DT_LNK : DT_REG;
        }
        // A symbolic link passes whatever it points to, so a visitor may be given a link to a file
        // or to nothing.
        if (type != DT_DIR && type != DT_LNK) continue;
        visit(name);
    }
    ::closedir(dir);
    return true;
}

}  // namespace

bool get_major_netcore_path(const std::string& root, const std::string& file, std::string& out) {
    std::vector<NetcoreFolder> candidates;
    bool opened = for_each_folder(root, [&](const char* name) {
        NetcoreVersion version;
        if (try_parse(name, version)) candidates.push_back({version, name});
    });
    if (!opened) return false;
    // Versions are compared as numbers, so netcore10.0 ranks above netcore8.0, which a sort by
    // name would reverse.
    std::sort(candidates.begin(), candidates.end(),
              [](const NetcoreFolder& a, const NetcoreFolder& b) { return a.version < b.version; });
    // Walks from the highest version down, so a newer folder that lacks the file gives way to an
    // older one that has it.
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        std::string folder = child_path(root, it->name.c_str());
        if (is_file_exists(folder + "/" + file)) {
            while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
            out = folder;
            return true;
        }
    }
    return false;
}

void get_app_folders(const std::string& root, bool debug, std::vector<std::string>& folders) {
    for_each_folder(root, [&](const char* name) {
        std::string folder = child_path(root, name);
        if (debug) {
            folder += "/debug";
            if (!is_file_exists(folder)) return;
        }
        // "vistrel" goes to the back and other folders to the front, so it comes after them
        // whatever the listing order: a, vistrel, b becomes b, a, vistrel.
        if (std::strcmp(name, "vistrel") == 0)
            folders.push_back(folder);
        else
            folders.insert(folders.begin(), folder);
    });
}

std::string join(const std::vector<std::string>& items, char separator, bool unique) {
    std::string result;
    bool first = true;
    for (size_t i = 0; i < items.size(); ++i) {
        // Only earlier items are searched, so the first occurrence keeps its place: a, b, a joined
        // with ':' gives "a:b".
        if (unique && std::find(items.begin(), items.begin() + i, items[i]) != items.begin() + i)
            continue;
        if (!first) result += separator;
        result += items[i];
        first = false;
    }
    return result;
}

std::string join_unique(const std::vector<std::string>& items, char separator) {
    return join(items, separator, true);
}

std::string join_to_full_path(const std::string& base, const std::vector<std::string>& items,
                              char separator) {
    std::string result;
    for (const std::string& item : items) {
        // With base "/app" and separator ':', the items "lib" and "/opt/x" give "/app/lib:/opt/x"
        // once the trailing separator is cut below.
        result += path_is_relative(item) ? build_path(base, item) : item;
        result += separator;
    }
    size_t end = result.find_last_not_of(separator);
    if (end != std::string::npos) result.resize(end + 1);
    return result;
}

void out_vprintf(const char* format, va_list args) {
    std::vprintf(format, args);
    std::fputs("\r\n", stdout);
    // Flushed per line, so output already written is not lost if the process ends abruptly.
    std::fflush(stdout);
}

void err_vprintf(const char* format, va_list args) {
    std::vfprintf(stderr, format, args);
    std::fputs("\r\n", stderr);
    std::fflush(stderr);
}

}  // namespace pal
