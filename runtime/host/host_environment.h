// The module's managed-runtime host: locates the runtime and the managed
// assembly folders, loads (or joins) the hosting library, creates the one
// application domain when this module loaded the library first, and binds
// managed entry points by assembly, class and method name.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "dynamic_library.h"

extern const char* const TazvelDomainName;

// Raised when the hosting library could not create the application domain.
class CoreClrInitException : public std::exception {
public:
    CoreClrInitException(int32_t result, const std::string& exe_path, const char* domain_name,
                         int32_t count, const char** keys, const char** values);
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

class HostEnvironment {
public:
    using InitializeFn = int32_t (*)(const char*, const char*, int32_t, const char**, const char**);
    using CreateDelegateFn = int32_t (*)(const char*, const char*, const char*, void**);
    using ShutdownFn = int32_t (*)();
    using IsDomainInitializedFn = int32_t (*)();
    using LoadFn = int32_t (*)(const char*);

    // Result of try_create_delegate when the host never finished starting.
    static constexpr int32_t kHostNotStarted = -1;

    // The module's host, started on the first call (may throw the start's
    // failure: std::runtime_error, std::logic_error or CoreClrInitException).
    static HostEnvironment& instance(const char* unused_first, bool debug, const char* env_suffix,
                                     const char* unused_last, const char* runtime_folder,
                                     const char* assembly_folder);
    // The already started host (null strings, false).
    static HostEnvironment& instance() {
        return instance(nullptr, false, nullptr, nullptr, nullptr, nullptr);
    }

    HostEnvironment(const HostEnvironment&) = delete;
    HostEnvironment& operator=(const HostEnvironment&) = delete;
    ~HostEnvironment();

    int32_t try_create_delegate(const char* assembly, const char* type, const char* method,
                                void** out) const;
    bool create_default_app_domain();
    int32_t try_shutdown_default_app_domain();
    std::string get_libcoreclr_wrap_name() const;
    static void complete_app_folders(std::vector<std::string>& folders, const std::string& folder);

    const std::string& executable_path() const { return exe_path_; }
    const std::string& runtime_folder() const { return runtime_folder_; }
    const std::string& assembly_paths() const { return assembly_paths_; }
    bool is_domain_ready() const { return domain_ready_; }
    bool is_first_load() const { return library_.is_first_load(); }
    bool is_debug() const { return debug_; }

private:
    HostEnvironment() = default;
    void initialize(const char* unused_first, bool debug, const char* env_suffix,
                    const char* unused_last, const char* runtime_folder, const char* assembly_folder);
    void start(const char* unused_first, bool debug, const char* env_suffix, const char* unused_last,
               const char* runtime_folder, const char* assembly_folder);
    void shutdown_runtime();

    std::string exe_path_;
    std::string runtime_folder_;
    std::string assembly_paths_;
    DynamicLibrary library_;
    InitializeFn initialize_ = nullptr;
    CreateDelegateFn create_delegate_ = nullptr;
    ShutdownFn shutdown_ = nullptr;
    IsDomainInitializedFn is_domain_initialized_ = nullptr;
    bool domain_ready_ = false;
    bool debug_ = false;
    // A start that failed after the library was loaded: the host keeps the
    // failure and refuses to bind (its entries may be missing).
    bool started_ = false;
    std::string start_failure_;
};
