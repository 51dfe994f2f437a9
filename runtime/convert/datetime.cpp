// Dates, times, durations and offsets.
#include <Python.h>
#include <datetime.h>

#include "identifiers.h"
#include "imports.h"
#include "values.h"

namespace {

// A managed DateTime travels as one 64-bit word: the top two bits hold the kind, the low 62 bits
// the ticks. Kind 0 has no zone, kind 1 means UTC, and the other two take their offset from the
// record's second value.
constexpr int64_t kKindShift = 62;
constexpr int64_t kTicksMask = (int64_t{1} << kKindShift) - 1;
constexpr const char kDateTimeRange[] = "value too large or too small for .Net DateTime";
constexpr const char kDateTimeOffsetRange[] = "value too large or too small for .Net DateTimeOffSet";
constexpr const char kTimeSpanRange[] = "value too large or too small for .Net TimeSpan";
constexpr const char kOffsetRange[] = "value too large or too small utc offset";

// Every conversion refreshes the interpreter's datetime table first.
bool load_datetime_api() {
    // The datetime macros and type checks read this pointer, so it must be set before any of them
    // is used. On failure the import's exception is pending and callers can return at once.
    PyDateTimeAPI = static_cast<PyDateTime_CAPI*>(PyCapsule_Import(PyDateTime_CAPSULE_NAME, 0));
    return PyDateTimeAPI != nullptr;
}

// Days before each month, for common and leap years. The 13th entry is the year's length, so
// starts[month] - starts[month - 1] gives the length of every month, December included: for
// February in a leap year, 60 - 31 = 29.
constexpr int kMonthStart[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
};

bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int64_t time_of_day(int hour, int minute, int second, int microsecond) {
    return hour * kTicksPerHour + minute * kTicksPerMinute + second * kTicksPerSecond +
           microsecond * kTicksPerMicrosecond;
}

// Ticks of a timedelta; false when beyond the managed TimeSpan.
bool delta_ticks(PyObject* delta, int64_t* out) {
    // A timedelta can span 999999999 days, about 8.6e19 microseconds, which overflows 64 bits, so
    // the sum is made in 128. The parts may differ in sign: minus one microsecond is stored as -1
    // day, 86399 seconds and 999999 microseconds, and adds up to -1.
    __int128 micros = static_cast<__int128>(PyDateTime_DELTA_GET_DAYS(delta)) * 86400000000LL +
                      static_cast<__int128>(PyDateTime_DELTA_GET_SECONDS(delta)) * 1000000 +
                      PyDateTime_DELTA_GET_MICROSECONDS(delta);
    // The largest int64_t divided by ten, rounded down, so that the multiplication by 10 below
    // can't overflow on either side.
    constexpr __int128 kLimit = 922337203685477580LL;
    if (micros > kLimit || micros < -kLimit) return false;
    *out = static_cast<int64_t>(micros * 10);
    return true;
}

// The UTC offset of a datetime or time: false with an exception on failure.
bool get_utc_offset(PyObject* value, bool* has_offset, int64_t* offset) {
    *has_offset = false;
    // True with *has_offset false means the value is naive. *offset is written only when an offset
    // was found, so callers set it to 0 first.
    PyObject* tzinfo = PyObject_GetAttr(value, PyWrpIdDateTime_Tzinfo);
    if (tzinfo == nullptr) return false;
    bool none = tzinfo == Py_None;
    Py_DECREF(tzinfo);
    if (none) return true;
    PyObject* delta = PyObject_CallMethodNoArgs(value, PyWrpIdDateTime_UtcOffset);
    if (delta == nullptr) return false;
    bool ok = true;
    // A zone may answer None, for instance when it needs a date and is asked about a bare time.
    // The value is then treated as if it had no zone.
    if (delta != Py_None) {
        if (!PyDelta_Check(delta)) {
            PyErr_SetString(PyExc_TypeError, "instance utcoffset() return wrong value");
            ok = false;
        } else if (!delta_ticks(delta, offset)) {
            PyErr_SetString(PyExc_OverflowError, kOffsetRange);
            ok = false;
        } else {
            *has_offset = true;
        }
    }
    Py_DECREF(delta);
    return ok;
}

bool datetime_clock_ticks(PyObject* value, int64_t* ticks) {
    // These are wall-clock ticks; the zone plays no part and callers apply the offset themselves.
    return fn_fields_to_ticks(PyDateTime_GET_YEAR(value), PyDateTime_GET_MONTH(value), PyDateTime_GET_DAY(value),
                              PyDateTime_DATE_GET_HOUR(value), PyDateTime_DATE_GET_MINUTE(value),
                              PyDateTime_DATE_GET_SECOND(value), PyDateTime_DATE_GET_MICROSECOND(value), ticks);
}

bool date_ticks(PyObject* value, int64_t* ticks) {
    return fn_fields_to_ticks(PyDateTime_GET_YEAR(value), PyDateTime_GET_MONTH(value), PyDateTime_GET_DAY(value), 0,
                              0, 0, 0, ticks);
}

int64_t time_ticks(PyObject* value) {
    return time_of_day(PyDateTime_TIME_GET_HOUR(value), PyDateTime_TIME_GET_MINUTE(value),
                       PyDateTime_TIME_GET_SECOND(value), PyDateTime_TIME_GET_MICROSECOND(value));
}

// Returns 0, the failure result of the conversions, so that a caller can set the error and leave
// in one statement. wrong_type does the same.
int overflow(const char* text) {
    PyErr_SetString(PyExc_OverflowError, text);
    return 0;
}

int wrong_type(const char* what, PyObject* value) {
    PyErr_Format(PyExc_TypeError, "can't build %s from '%s'", what, Py_TYPE(value)->tp_name);
    return 0;
}

// datetime(fields..., zone) through the class datetime.datetime.
PyObject* create_py_datetime_from_zone(const PyDateTimeConvInfo* info, PyObject* zone) {
    PyObject* type = PyShImport_ImportType(PyWrpIdModuleName_DateTime, PyWrpIdTypeName_DateTime);
    if (type == nullptr) return nullptr;
    // The "O" format borrows zone, so the caller still owns its reference.
    PyObject* result = PyObject_CallFunction(type, "iiiiiiiO", info->year, info->month, info->day, info->hour,
                                             info->minute, info->second, info->microsecond, zone);
    Py_DECREF(type);
    return result;
}

PyObject* timezone_from_ticks(int64_t offset_ticks, PyObject* name) {
    // Ticks go through a timedelta, so anything below a microsecond is cut off. The timezone class
    // itself refuses offsets of 24 hours or more in either direction, which comes back as null
    // with its exception. name is borrowed and may be null.
    PyObject* delta = fn_conv_clr_timespan_to_py_datetimedelta(offset_ticks);
    if (delta == nullptr) return nullptr;
    PyObject* type = PyShImport_ImportType(PyWrpIdModuleName_DateTime, PyWrpIdTypeName_TimeZone);
    PyObject* zone = nullptr;
    if (type != nullptr) {
        zone = name != nullptr ? PyObject_CallFunctionObjArgs(type, delta, name, nullptr)
                               : PyObject_CallOneArg(type, delta);
        Py_DECREF(type);
    }
    Py_DECREF(delta);
    return zone;
}

PyObject* create_py_datetime_from_tz_ticks(const PyDateTimeConvInfo* info, int64_t offset_ticks) {
    PyObject* zone = timezone_from_ticks(offset_ticks, nullptr);
    if (zone == nullptr) return nullptr;
    PyObject* result = create_py_datetime_from_zone(info, zone);
    Py_DECREF(zone);
    return result;
}

}  // namespace

// ------------------------------------------------------------ calendar

bool fn_fields_to_ticks(int year, int month, int day, int hour, int minute, int second, int microsecond,
                        int64_t* ticks) {
    // False is returned without setting an exception and without touching *ticks; callers choose
    // the error text. The time fields are not checked one by one, only the total below is.
    if (year < 1 || year > 9999 || month < 1 || month > 12) return false;
    const int* starts = kMonthStart[is_leap(year) ? 1 : 0];
    if (day < 1 || day > starts[month] - starts[month - 1]) return false;
    int64_t y = year - 1;
    // Whole days since 0001-01-01: the full years before this one with their leap days, then the
    // days of this year. For 2000-03-01, y is 1999, giving 729635 + 499 - 19 + 4 = 730119, plus 60
    // for January and February, so 730179.
    int64_t days = 365 * y + y / 4 - y / 100 + y / 400 + starts[month - 1] + day - 1;
    int64_t result = days * kTicksPerDay + time_of_day(hour, minute, second, microsecond);
    if (result < 0 || result > kMaxDateTimeTicks) return false;
    *ticks = result;
    return true;
}

void fn_ticks_to_fields(int64_t ticks, PyDateTimeConvInfo* info) {
    // Undoes the day count by peeling off cycles of 400, 100, 4 and 1 years. Day 730179 gives 4,
    // 3, 24 and 3 with 60 days left, so the year is 1600 + 300 + 96 + 3 + 1 = 2000, and day 60 of
    // a leap year is 1 March.
    int64_t n = ticks / kTicksPerDay;
    int64_t y400 = n / 146097;
    n -= y400 * 146097;
    int64_t y100 = n / 36524;
    // The last day of a 400-year cycle has n = 146096, and 146096 / 36524 is 4. It still belongs
    // to the fourth century, so the quotient is capped at 3.
    if (y100 == 4) y100 = 3;
    n -= y100 * 36524;
    int64_t y4 = n / 1461;
    n -= y4 * 1461;
    int64_t y1 = n / 365;
    // The same happens on the last day of a four-year cycle: 1460 / 365 is 4, yet the day is 31
    // December of the leap year.
    if (y1 == 4) y1 = 3;
    n -= y1 * 365;
    info->year = static_cast<int32_t>(y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1);
    const int* starts = kMonthStart[is_leap(info->year) ? 1 : 0];
    int month = 1;
    while (month < 12 && n >= starts[month]) ++month;
    info->month = month;
    info->day = static_cast<int32_t>(n - starts[month - 1] + 1);
    info->hour = static_cast<int32_t>((ticks / kTicksPerHour) % 24);
    info->minute = static_cast<int32_t>((ticks / kTicksPerMinute) % 60);
    info->second = static_cast<int32_t>((ticks / kTicksPerSecond) % 60);
    // A tick is a tenth of a microsecond; that last digit has no place in the Python types and is
    // dropped.
    info->microsecond = static_cast<int32_t>((ticks / kTicksPerMicrosecond) % 1000000);
}

// --------------------------------------------------- Python to managed

int fn_conv_py_datetime_to_clr_datetime(PyObject* value, int64_t* out) {
    if (!load_datetime_api()) return 0;
    // datetime is a subclass of date, so this test must come before PyDate_Check, or the time of
    // day and the zone would be lost.
    if (PyDateTime_Check(value)) {
        bool has_offset;
        int64_t offset = 0, clock;
        if (!get_utc_offset(value, &has_offset, &offset)) return 0;
        if (!datetime_clock_ticks(value, &clock)) return overflow(kDateTimeRange);
        if (!has_offset) {
            *out = clock;
            return 1;
        }
        // An aware value is stored as UTC. Near the ends of the calendar the shift can leave the
        // range even though the clock value itself was valid, so it is checked again.
        int64_t utc = clock - offset;
        if (utc < 0 || utc > kMaxDateTimeTicks) return overflow(kDateTimeRange);
        *out = utc | (int64_t{1} << kKindShift);
        return 1;
    }
    if (PyDate_Check(value)) {
        if (!date_ticks(value, out)) return overflow(kDateTimeRange);
        return 1;
    }
    if (PyTime_Check(value)) {
        bool has_offset;
        int64_t offset = 0;
        if (!get_utc_offset(value, &has_offset, &offset)) return 0;
        int64_t tod = time_ticks(value);
        if (!has_offset) {
            *out = tod;
            return 1;
        }
        // A bare time has no date to carry into, so the shift wraps within one day: 01:00 at
        // +02:00 becomes 23:00. Reducing the offset first and adding a day keeps the left side of
        // the last % from being negative.
        int64_t shifted = ((tod - offset % kTicksPerDay) + kTicksPerDay) % kTicksPerDay;
        *out = shifted | (int64_t{1} << kKindShift);
        return 1;
    }
    return wrong_type("DateTime", value);
}

int fn_conv_py_datetime_to_clr_datetimeoffset(PyObject* value, int64_t out[2]) {
    if (!load_datetime_api()) return 0;
    bool is_datetime = PyDateTime_Check(value);
    // A plain date is refused here, as it can't carry an offset.
    if (!is_datetime && !PyTime_Check(value)) return wrong_type("DateTime", value);
    bool has_offset;
    int64_t offset = 0;
    if (!get_utc_offset(value, &has_offset, &offset)) return 0;
    if (!has_offset) {
        PyErr_SetString(PyExc_ValueError, is_datetime ? "The tzinfo property of a given datetime should not be None"
                                                      : "The tzinfo property of a given time should not be None");
        return 0;
    }
    if (is_datetime) {
        // out[0] keeps the local clock and out[1] the offset; unlike the DateTime conversion,
        // nothing is shifted to UTC. A bare time lands on the first day of the calendar.
        if (!datetime_clock_ticks(value, &out[0])) return overflow(kDateTimeRange);
    } else {
        out[0] = time_ticks(value);
    }
    out[1] = offset;
    return 1;
}

int fn_conv_py_datetimedelta_to_clr_timespan(PyObject* value, int64_t* out) {
    if (!load_datetime_api()) return 0;
    if (!PyDelta_Check(value)) return wrong_type("TimeSpan", value);
    if (!delta_ticks(value, out)) return overflow(kTimeSpanRange);
    return 1;
}

// The result is the number of values written: 1 for a naive datetime, 2 when out[1] holds an
// offset, and 0 with an exception set. After a 1, out[1] is untouched and must not be read.
int32_t fn_read_py_vers_datetime(PyObject* value, int64_t out[2]) {
    if (!load_datetime_api()) return 0;
    if (!PyDateTime_Check(value)) return wrong_type("DateTime", value);
    bool has_offset;
    int64_t offset = 0;
    if (!get_utc_offset(value, &has_offset, &offset)) return 0;
    if (!datetime_clock_ticks(value, &out[0])) return overflow(has_offset ? kDateTimeOffsetRange : kDateTimeRange);
    if (!has_offset) return 1;
    out[1] = offset;
    return 2;
}

int32_t fn_read_py_vers_date(PyObject* value, int64_t* out) {
    if (!load_datetime_api()) return 0;
    // A datetime passes this check too, and its time of day and zone are then ignored.
    if (!PyDate_Check(value)) return wrong_type("DateTime", value);
    if (!date_ticks(value, out)) return overflow(kDateTimeRange);
    return 1;
}

int32_t fn_read_py_vers_time(PyObject* value, int64_t out[2]) {
    if (!load_datetime_api()) return 0;
    if (!PyTime_Check(value)) return wrong_type("DateTime", value);
    bool has_offset;
    int64_t offset = 0;
    if (!get_utc_offset(value, &has_offset, &offset)) return 0;
    // The clock is passed on unshifted with the offset beside it, so there is no wrap around
    // midnight as in fn_conv_py_datetime_to_clr_datetime. The result counts values as in
    // fn_read_py_vers_datetime.
    out[0] = time_ticks(value);
    if (!has_offset) return 1;
    out[1] = offset;
    return 2;
}

int32_t fn_read_py_datetimedelta(PyObject* value, int64_t* out) {
    return fn_conv_py_datetimedelta_to_clr_timespan(value, out);
}

// --------------------------------------------------- managed to Python

PyObject* fn_conv_clr_datetime_to_py_datetime(const int64_t record[2]) {
    if (!load_datetime_api()) return nullptr;
    // The cast to unsigned comes first because kinds 2 and 3 set the sign bit, and a signed shift
    // would give a negative kind.
    const int kind = static_cast<int>(static_cast<uint64_t>(record[0]) >> kKindShift);
    PyDateTimeConvInfo info{};
    fn_ticks_to_fields(record[0] & kTicksMask, &info);
    // record[1] is not read for kinds 0 and 1; it needs a value only for the remaining kinds.
    if (kind == 0)
        return PyDateTimeAPI->DateTime_FromDateAndTime(info.year, info.month, info.day, info.hour, info.minute,
                                                       info.second, info.microsecond, Py_None,
                                                       PyDateTimeAPI->DateTimeType);
    if (kind == 1) {
        PyObject* zone_type = PyShImport_ImportType(PyWrpIdModuleName_DateTime, PyWrpIdTypeName_TimeZone);
        if (zone_type == nullptr) return nullptr;
        // The timezone class's own utc object is used, so the result carries the shared UTC
        // instance rather than a new zone with offset zero.
        PyObject* utc = PyObject_GetAttr(zone_type, PyWrpIdDateTime_Utc);
        Py_DECREF(zone_type);
        if (utc == nullptr) return nullptr;
        PyObject* result = create_py_datetime_from_zone(&info, utc);
        Py_DECREF(utc);
        return result;
    }
    return create_py_datetime_from_tz_ticks(&info, record[1]);
}

PyObject* fn_conv_clr_datetimeoffset_to_py_datetime(const int64_t record[2]) {
    if (!load_datetime_api()) return nullptr;
    PyDateTimeConvInfo info{};
    // The ticks are the local clock, and the offset only builds the zone. Nothing is added to the
    // fields.
    fn_ticks_to_fields(record[0] & kTicksMask, &info);
    return create_py_datetime_from_tz_ticks(&info, record[1]);
}

PyObject* fn_conv_clr_timespan_to_py_datetimedelta(int64_t ticks) {
    if (!load_datetime_api()) return nullptr;
    // Division and remainder both truncate toward zero, so for negative ticks no part is positive:
    // -15000000 ticks, or -1.5 seconds, give 0 days, -1 second and -500000 microseconds.
    int days = static_cast<int>(ticks / kTicksPerDay);
    int seconds = static_cast<int>((ticks / kTicksPerSecond) % 86400);
    int microseconds = static_cast<int>((ticks / kTicksPerMicrosecond) % 1000000);
    // The 1 asks for normalizing, which the negative parts above need: -1.5 seconds becomes -1
    // day, 86398 seconds and 500000 microseconds.
    return PyDateTimeAPI->Delta_FromDelta(days, seconds, microseconds, 1, PyDateTimeAPI->DeltaType);
}

PyObject* fn_write_py_date_time(const int64_t record[2]) { return fn_conv_clr_datetime_to_py_datetime(record); }

PyObject* fn_write_py_date_time_offset(const int64_t record[2]) {
    return fn_conv_clr_datetimeoffset_to_py_datetime(record);
}

PyObject* fn_write_py_datetimedelta(int64_t ticks) { return fn_conv_clr_timespan_to_py_datetimedelta(ticks); }

PyObject* fn_write_py_timezone(const char* name, int32_t name_units, int64_t offset_ticks) {
    // A length of -1 means that no name was given, and the zone then makes its own from the
    // offset. A length of 0 is different: it passes an empty name.
    if (name_units == -1) return timezone_from_ticks(offset_ticks, nullptr);
    if (name_units < 0 || (name == nullptr && name_units > 0)) {
        PyErr_SetString(PyExc_ValueError, "invalid time zone name length");
        return nullptr;
    }
    // -1 fixes the order as little-endian, so a leading byte order mark is kept as a character and
    // not used to detect the order. The length doubles because name_units counts two-byte units.
    int byteorder = -1;
    PyObject* text = PyUnicode_DecodeUTF16(name, Py_ssize_t{name_units} * 2, "strict", &byteorder);
    if (text == nullptr) return nullptr;
    PyObject* zone = timezone_from_ticks(offset_ticks, text);
    // The zone keeps its own reference to the name, so this one is dropped whether or not the zone
    // was built.
    Py_DECREF(text);
    return zone;
}
