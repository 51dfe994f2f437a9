/*
 * Passes formatted lines to the platform's output functions when one process-wide flag is set;
 * errors go out regardless of it.
 */
#include "trace.h"

#include <cstdarg>
#include <string>

#include "pal.h"

namespace trace {

bool g_enabled = false;

void initialize() {
    if (g_enabled) return;
    std::string value;
    // Unset, empty, zero, negative and non-numeric values leave the flag as it is.
    if (pal::getenv("COREHOST_TRACE", value) && pal::to_int(value) > 0) {
        enable();
        info("%s", "CLR host tracing enabled");
    }
}

void enable() { g_enabled = true; }
void disable() { g_enabled = false; }
bool is_enabled() { return g_enabled; }

// A macro, because va_start has to run inside the variadic function itself and name its last fixed
// parameter.
#define TZ_TRACE_BODY(sink)            \
    va_list args;                      \
    va_start(args, format);            \
    sink(format, args);                \
    va_end(args)

void info(const char* format, ...) {
    if (!g_enabled) return;
    TZ_TRACE_BODY(pal::out_vprintf);
}

void warning(const char* format, ...) {
    if (!g_enabled) return;
    TZ_TRACE_BODY(pal::out_vprintf);
}

void verbose(const char* format, ...) {
    if (!g_enabled) return;
    TZ_TRACE_BODY(pal::out_vprintf);
}

void error(const char* format, ...) { TZ_TRACE_BODY(pal::err_vprintf); }

#undef TZ_TRACE_BODY

}  // namespace trace
