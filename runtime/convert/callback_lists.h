// The value readers and writers in the order of the managed side's read and
// write tables. The write table's entry 0 (the System.Object writer) belongs
// to the binding modules; the lists below hold what follows it.
#pragma once

#include "scalar.h"
#include "values.h"

#define TZ_READ_CALLBACKS(X) \
    X(fn_read_py_string)     \
    X(fn_read_py_bool)       \
    X(fn_read_py_vers_long)  \
    X(fn_read_py_double)     \
    X(fn_read_py_decimal)    \
    X(fn_read_py_decimal_tuple) \
    X(fn_read_py_vers_datetime) \
    X(fn_read_py_vers_date)  \
    X(fn_read_py_vers_time)  \
    X(fn_read_py_datetimedelta) \
    X(fn_read_py_guid)

#define TZ_WRITE_CALLBACKS_AFTER_SYSOBJ(X) \
    X(fn_write_py_bool)                    \
    X(fn_write_py_long)                    \
    X(fn_write_py_ulong)                   \
    X(fn_write_py_longlong)                \
    X(fn_write_py_ulonglong)               \
    X(fn_write_py_double)                  \
    X(fn_write_py_decimal)                 \
    X(fn_write_py_date_time)               \
    X(fn_write_py_date_time_offset)        \
    X(fn_write_py_datetimedelta)           \
    X(fn_write_py_timezone)                \
    X(fn_write_py_guid)                    \
    X(fn_write_py_char)                    \
    X(fn_write_py_sysversion)

#define TZ_CALLBACK_TABLE_ENTRY(fn) reinterpret_cast<void*>(&fn),

#define TZ_BUFFER_CALLBACKS(X)  \
    X(fn_get_sizeof_py_byffer)  \
    X(fn_create_py_byffer)      \
    X(fn_read_py_buffer)        \
    X(fn_release_py_buffer)
