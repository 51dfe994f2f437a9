// Date, time, decimal, GUID and version conversions between Python values
// and the managed value records.
//
// Ticks are 100 ns units from 0001-01-01 (proleptic Gregorian). A DateTime
// value keeps the ticks in bits 0..61 and the kind in bits 62..63 (0
// unspecified, 1 UTC, 2 and 3 local). A decimal record is the low, middle
// and high words of a 96-bit magnitude and a flags word (sign in bit 31,
// scale in bits 16..23). A Guid is the 16 bytes of UUID.bytes_le.
#pragma once

#include <Python.h>

#include <cstdint>

#include "../common/export.h"
#include "records.h"

// The broken-down date and time of a tick count.
struct PyDateTimeConvInfo {
    int32_t kind, year, month, day, hour, minute, second, microsecond;
};

inline constexpr int64_t kTicksPerMicrosecond = 10;
inline constexpr int64_t kTicksPerSecond = 10000000;
inline constexpr int64_t kTicksPerMinute = 600000000;
inline constexpr int64_t kTicksPerHour = 36000000000;
inline constexpr int64_t kTicksPerDay = 864000000000;
inline constexpr int64_t kMaxDateTimeTicks = 3155378975999999999;

// Calendar arithmetic (no Python involved).
bool fn_fields_to_ticks(int year, int month, int day, int hour, int minute, int second, int microsecond,
                        int64_t* ticks);
void fn_ticks_to_fields(int64_t ticks, PyDateTimeConvInfo* info);

// Date and time
int fn_conv_py_datetime_to_clr_datetime(PyObject* value, int64_t* out);
int fn_conv_py_datetime_to_clr_datetimeoffset(PyObject* value, int64_t out[2]);
int fn_conv_py_datetimedelta_to_clr_timespan(PyObject* value, int64_t* out);
TZ_EXPORT int32_t fn_read_py_vers_datetime(PyObject* value, int64_t out[2]);
TZ_EXPORT int32_t fn_read_py_vers_date(PyObject* value, int64_t* out);
TZ_EXPORT int32_t fn_read_py_vers_time(PyObject* value, int64_t out[2]);
TZ_EXPORT int32_t fn_read_py_datetimedelta(PyObject* value, int64_t* out);
PyObject* fn_conv_clr_datetime_to_py_datetime(const int64_t record[2]);
PyObject* fn_conv_clr_datetimeoffset_to_py_datetime(const int64_t record[2]);
PyObject* fn_conv_clr_timespan_to_py_datetimedelta(int64_t ticks);
TZ_EXPORT PyObject* fn_write_py_date_time(const int64_t record[2]);
TZ_EXPORT PyObject* fn_write_py_date_time_offset(const int64_t record[2]);
TZ_EXPORT PyObject* fn_write_py_datetimedelta(int64_t ticks);
TZ_EXPORT PyObject* fn_write_py_timezone(const char* name, int32_t name_units, int64_t offset_ticks);

// Decimal
int fn_conv_py_decimal_to_clr_decimal(PyObject* value, uint32_t out[4]);
int fn_conv_py_decimal_tuple_to_clr_decimal(PyObject* tuple, uint32_t out[4]);
PyObject* fn_conv_clr_decimal_to_py_decimal(const uint32_t record[4]);
TZ_EXPORT int32_t fn_read_py_decimal(PyObject* value, uint32_t out[4]);
TZ_EXPORT int32_t fn_read_py_decimal_tuple(PyObject* value, uint32_t out[4]);
TZ_EXPORT PyObject* fn_write_py_decimal(const uint32_t record[4]);

// GUID
int fn_conv_py_uuid_to_clr_guid(PyObject* value, uint8_t out[16]);
void fn_conv_py_uuid_to_clr_guid_value(PyObject* uuid, uint8_t out[16]);
TZ_EXPORT void fn_read_py_guid(PyObject* uuid, uint8_t out[16]);
PyObject* fn_conv_clr_guid_to_py_uuid(const uint8_t guid[16]);
TZ_EXPORT PyObject* fn_write_py_guid(const uint8_t guid[16]);

// System.Version
int fn_conv_py_tuple_to_clr_version(PyObject* value, PySysVersionArg* out);
TZ_EXPORT PyObject* fn_write_py_sysversion(const PySysVersionArg* version);
