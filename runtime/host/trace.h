// Host tracing: switched on by COREHOST_TRACE > 0; lines end in "\r\n".
#pragma once

namespace trace {

extern bool g_enabled;

void initialize();
void enable();
void disable();
bool is_enabled();

void info(const char* format, ...) __attribute__((format(printf, 1, 2)));
void warning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void verbose(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Always printed, to standard error.
void error(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace trace
