/*
 * Starts the .NET runtime inside the process through a wrapper library and hands out delegates to
 * managed methods. The first instance() call with a suffix runs start(), which picks the folders,
 * loads the wrapper, binds its entry points and then creates the default domain or asks the
 * wrapper whether one is there. Only when all of that has succeeded does try_create_delegate pass
 * calls on. The host that loaded the wrapper first is also the one that shuts the runtime down,
 * either on request or in its destructor.
 */
#include "host_environment.h"

#include <cstdio>
#include <stdexcept>

#include "pal.h"
#include "trace.h"

const char* const TazvelDomainName = "TazvelCLRHostDomain";

namespace {

constexpr const char* kNetcoreDirVariable = "NETCORE_WRAPPER_NETCORE_DIR";
constexpr const char* kAssemblyDirVariable = "NETCORE_WRAPPER_ASSEMBLY_DIR";

// The underscore is added even for a null suffix: suffix "X" turns NETCORE_WRAPPER_NETCORE_DIR
// into NETCORE_WRAPPER_NETCORE_DIR_X, while null leaves a trailing underscore.
std::string variable_name(const char* stem, const char* suffix) {
    std::string name = stem;
    name += '_';
    if (suffix != nullptr) name += suffix;
    return name;
}

}  // namespace

CoreClrInitException::CoreClrInitException(int32_t result, const std::string& exe_path,
                                           const char* domain_name, int32_t count,
                                           const char** keys, const char** values) {
    char code[16];
    // Printed as unsigned to show the usual form of an HRESULT: -1 becomes ffffffff. Eight digits
    // and the terminator fit in the buffer.
    std::snprintf(code, sizeof(code), "%x", static_cast<uint32_t>(result));
    message_ = "coreclr_initialize failed (0x";
    message_ += code;
    message_ += ") [<APP_DOMAIN_NAME>='";
    message_ += domain_name;
    message_ += "',<HOST_EXE_PATH>='";
    message_ += exe_path;
    message_ += "'";
    for (int32_t i = 0; i < count; ++i) {
        message_ += ",<";
        message_ += keys[i];
        message_ += ">='";
        message_ += values[i];
        message_ += "'";
    }
    message_ += "]";
}

HostEnvironment& HostEnvironment::instance(const char* unused_first, bool debug,
                                           const char* env_suffix, const char* unused_last,
                                           const char* runtime_folder,
                                           const char* assembly_folder) {
    // One host per process. Once it has started, later calls get it back and their arguments have
    // no effect.
    static HostEnvironment host;
    // The plain lookup never starts anything; an unstarted host refuses to bind.
    if (host.started_ || env_suffix == nullptr) return host;
    if (host.library_.is_loaded()) {
        // The library is in, but the start failed after loading it: report
        // that failure again rather than use a half-bound host.
        throw std::runtime_error(host.start_failure_);
    }
    // Also reached again after a start that failed before the library was loaded, so such a
    // failure can be retried with other folders.
    host.start(unused_first, debug, env_suffix, unused_last, runtime_folder, assembly_folder);
    return host;
}

void HostEnvironment::start(const char* unused_first, bool debug, const char* env_suffix,
                            const char* unused_last, const char* runtime_folder,
                            const char* assembly_folder) {
    trace::initialize();
    try {
        initialize(unused_first, debug, env_suffix, unused_last, runtime_folder, assembly_folder);
        // If the wrapper was already in the process, its other user may have created the domain,
        // so this host only records the wrapper's answer and does not initialise the runtime
        // again.
        if (library_.is_first_load())
            create_default_app_domain();
        else
            domain_ready_ = is_domain_initialized_() != 0;
        started_ = true;
    } catch (const std::exception& error) {
        // Kept for instance(), which throws this text again on later calls if the library was
        // already loaded when the start failed.
        start_failure_ = error.what();
        throw;
    }
}

void HostEnvironment::initialize(const char*, bool debug, const char* env_suffix, const char*,
                                 const char* runtime_folder, const char* assembly_folder) {
    trace::info("Initializing .NET Core host...");
    exe_path_ = pal::get_entry_point_exe();
    if (exe_path_.empty()) throw std::runtime_error("unable to read the path of the running executable");
    debug_ = debug;
    const std::string library_name = get_libcoreclr_wrap_name();
    const std::string exe_folder = pal::path_get_directory(exe_path_);

    // The caller's folder wins, then the folder found under the environment variable's root, then
    // the executable's own. A variable that is set but leads to no match also falls back to the
    // executable's folder.
    if (runtime_folder != nullptr) {
        runtime_folder_ = runtime_folder;
    } else {
        std::string root;
        std::string found;
        if (pal::getenv(variable_name(kNetcoreDirVariable, env_suffix).c_str(), root) &&
            pal::get_major_netcore_path(root, pal::hosting_library_name(false), found))
            runtime_folder_ = found;
        else
            runtime_folder_ = exe_folder;
    }
    trace::info("NETCORE_DIR: '%s'", runtime_folder_.c_str());
    // An empty folder would load the library by bare name from the search path.
    if (runtime_folder_.empty()) throw std::runtime_error("DynamicLibrary::load");

    std::vector<std::string> folders;
    // Same order of choice as for the runtime folder, except that a variable that is set rules out
    // the executable's folder, whatever get_app_folders finds.
    if (assembly_folder != nullptr) {
        folders.push_back(assembly_folder);
    } else {
        std::string root;
        if (pal::getenv(variable_name(kAssemblyDirVariable, env_suffix).c_str(), root))
            pal::get_app_folders(root, debug_, folders);
        else
            folders.push_back(exe_folder);
    }
    // Added last, so the application's folders come before the runtime's in the joined list:
    // "/app" with runtime folder "/rt" gives "/app", then "/rt".
    complete_app_folders(folders, runtime_folder_);
    assembly_paths_ = pal::join(folders, ':', false);
    trace::info("PRODUCT_ASSEMBLY_DIR: '%s'", assembly_paths_.c_str());

    const std::string library_path = pal::build_path(runtime_folder_, library_name);
    trace::verbose("Loading: '%s'", library_path.c_str());
    library_ = DynamicLibrary::load(library_path, library_name);
    trace::info("wrap dll loaded");
    // The bound function pointers point into the library, so it must stay loaded. This also keeps
    // is_loaded() true after a later failure, which is how instance() recognises a start that
    // broke off halfway.
    library_.set_can_free(false);

    // get_symbol throws when a symbol is missing, so once these lines have passed, all four
    // pointers are set and start() can call them without a test.
    initialize_ = library_.get_symbol<InitializeFn>("coreclr_wrap_initialize");
    create_delegate_ = library_.get_symbol<CreateDelegateFn>("coreclr_wrap_create_delegate");
    shutdown_ = library_.get_symbol<ShutdownFn>("coreclr_wrap_shutdown");
    is_domain_initialized_ =
        library_.get_symbol<IsDomainInitializedFn>("coreclr_wrap_is_domain_initialized");

    // Only the first user has the wrapper load coreclr itself; a wrapper found in the process is
    // left as it is. Zero from the call means failure.
    if (library_.is_first_load()) {
        auto load = library_.get_symbol<LoadFn>("coreclr_wrap_load");
        const std::string coreclr_path = pal::build_path(runtime_folder_, pal::coreclr_library_name());
        trace::verbose("Loading2: '%s'", coreclr_path.c_str());
        if (load(coreclr_path.c_str()) == 0) throw std::runtime_error("init coreclr wap");
    }
    trace::info(".NET Core host ready.");
}

bool HostEnvironment::create_default_app_domain() {
    if (domain_ready_) return false;
    trace::info("Creating default AppDomain...");
    trace::verbose("APP_PATH: '%s'", assembly_paths_.c_str());
    trace::verbose("APP_NI_PATHS: '%s'", assembly_paths_.c_str());
    trace::verbose("NATIVE_DLL_SEARCH_DIRECTORIES: '%s'", assembly_paths_.c_str());
    // keys[i] belongs to values[i], and count must match both arrays. The values point into
    // assembly_paths_, which must not change before the call returns or the exception has copied
    // them.
    const char* keys[] = {"TRUSTED_PLATFORM_ASSEMBLIES", "APP_PATHS", "APP_NI_PATHS",
                          "NATIVE_DLL_SEARCH_DIRECTORIES", "AppDomainCompatSwitch"};
    const char* values[] = {"", assembly_paths_.c_str(), assembly_paths_.c_str(),
                            assembly_paths_.c_str(), "UseLatestBehaviorWhenTFMNotSpecified"};
    constexpr int32_t count = 5;
    trace::verbose("HOST_EXE_PATH: '%s'", exe_path_.c_str());
    int32_t result = initialize_(exe_path_.c_str(), TazvelDomainName, count, keys, values);
    if (result != 0) throw CoreClrInitException(result, exe_path_, TazvelDomainName, count, keys, values);
    // Set only after success, so that a failed initialisation is never followed by a shutdown.
    domain_ready_ = true;
    trace::info("Default AppDomain ready.");
    return true;
}

int32_t HostEnvironment::try_create_delegate(const char* assembly, const char* type,
                                             const char* method, void** out) const {
    // After a failed start create_delegate_ may already be bound, so started_ is what counts. On
    // this path out is left untouched.
    if (!started_ || create_delegate_ == nullptr) return kHostNotStarted;
    return create_delegate_(assembly, type, method, out);
}

void HostEnvironment::shutdown_runtime() {
    trace::info("Shutdowning .NET Core host...");
    int32_t result = shutdown_();
    trace::info(".NET Core host is down: %d", result);
}

// Answers 0 when a domain was marked ready, even if another user loaded the wrapper first and the
// runtime is therefore left running. The runtime's own shutdown result is only traced.
int32_t HostEnvironment::try_shutdown_default_app_domain() {
    if (shutdown_ == nullptr || !domain_ready_) return -1;
    // Cleared before the shutdown, so a second call answers -1 and the destructor does not shut
    // the runtime down again.
    domain_ready_ = false;
    if (library_.is_loaded() && library_.is_first_load()) shutdown_runtime();
    return 0;
}

std::string HostEnvironment::get_libcoreclr_wrap_name() const { return pal::hosting_library_name(debug_); }

// Folders are compared as plain text: "/rt" and "/rt/" count as two.
void HostEnvironment::complete_app_folders(std::vector<std::string>& folders, const std::string& folder) {
    for (const std::string& existing : folders)
        if (existing == folder) return;
    folders.push_back(folder);
}

// Runs at process exit, as the host is a static. The members are destroyed after this body, so
// library_ and shutdown_ are still usable here.
HostEnvironment::~HostEnvironment() {
    if (shutdown_ != nullptr && domain_ready_ && library_.is_loaded() && library_.is_first_load()) {
        shutdown_runtime();
        domain_ready_ = false;
    }
}
