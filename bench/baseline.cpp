// The baselines of the benchmarks: a plain extension doing the same CPython
// work as the bound members (the same argument tests and conversions, the
// same result objects: a decoded str, an enumeration member, an allocated
// and freed wrapper) with a trivial native function, called through a
// pointer, in place of the managed call. Every conversion is written here
// in plain C against the interpreter's API, sharing no code with the
// bindings' converters, so that a row's ratio is what the bindings add.
#include <Python.h>
#include <datetime.h>
#include <structmember.h>

#include <cstdint>
#include <cstring>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
// Set when the valgrind header is found at build time. The three counting functions near the end
// test it, so the module builds and loads without the header, and has_callgrind tells the caller
// which case holds.
#define TZ_HAVE_CALLGRIND 1
#endif

namespace {

// ------------------------------------------------------------- records

struct Text {
    // Counts storage units of the str, one per code point, so a character outside the basic plane
    // counts as 1 here and not as a surrogate pair.
    int32_t length;  // -1 for None
    // Bytes per unit, 1, 2 or 4, taken from PyUnicode_KIND. It stays 0 for None, where data is
    // null too if the caller started from {-1, 0, nullptr}.
    int32_t unit_size;
    // Borrowed from the str object, so it is valid while that object lives. In the methods the
    // argument tuple or dictionary holds the str for the length of the call.
    const void* data;
};

// A tagged value. Kind 0 carries a handle, or null for None; kind 2 carries a Python object. The
// remaining kinds, set by variant_arg, name the type of the object in value and are folded into 0
// or 2 before they reach a slot.
struct Variant {
    int32_t kind;
    void* value;
};

// ------------------------------------------------- the "managed" side

// Stands in for the managed entries: kept out of line and called through
// volatile pointers so that nothing is folded into the caller.
struct Native {
    // The native state is shared by the whole process and not by instance: a number set through
    // one Plain is read back through another.
    static inline const char16_t text[] = u"x";
    static inline double number = 1.5;
    static inline int32_t flag = 1;
    static inline int32_t value = 0;
    // Advanced before use, so the first handle given out is 0x10 + 0x10 = 0x20 and the next 0x30.
    // Handles are distinct numbers that nothing dereferences.
    static inline intptr_t next_handle = 0x10;
    static inline int32_t items[3] = {1, 2, 3};
};

__attribute__((noinline)) const char16_t* native_text(int32_t* count) {
    *count = 1;
    return Native::text;
}
__attribute__((noinline)) void native_take_text(const Text*) {}
__attribute__((noinline)) void native_take_texts(const Text*, const Text*, void*) {}
__attribute__((noinline)) double native_number() { return Native::number; }
__attribute__((noinline)) void native_take_number(double value) { Native::number = value; }
__attribute__((noinline)) int32_t native_flag() { return Native::flag; }
__attribute__((noinline)) void native_take_flag(int32_t value) { Native::flag = value; }
__attribute__((noinline)) int32_t native_value() { return Native::value; }
__attribute__((noinline)) void native_take_value(int32_t) {}
__attribute__((noinline)) void* native_handle() { return reinterpret_cast<void*>(Native::next_handle += 0x10); }
__attribute__((noinline)) void native_free(void*) {}
__attribute__((noinline)) void native_take_handle(void*) {}
__attribute__((noinline)) void native_two(int32_t, int32_t) {}
__attribute__((noinline)) void native_take_ticks(int64_t) {}
__attribute__((noinline)) void native_take_words(const void*) {}
// The managed side keeps a reference to a Python object it is given (kind
// 2 in a slot), and gives a new handle each time it hands out a managed
// object.
__attribute__((noinline)) void native_keep_variant(Variant* slot, const Variant* value) {
    // The new reference is taken before the old one is dropped. Storing the object the slot
    // already holds would otherwise let its count reach zero in between.
    if (value->kind == 2) Py_INCREF(static_cast<PyObject*>(value->value));
    Variant old = *slot;
    *slot = *value;
    // Dropped last, after the slot has its new content, because the release can run Python code
    // that reads the same slot.
    if (old.kind == 2) Py_DECREF(static_cast<PyObject*>(old.value));
}
// A System.Object value is read as the managed side reads it: a flag, a
// number or the characters of a str (copied by the managed side), and any
// other value kept as the Python object itself.
__attribute__((noinline)) void native_keep_value(Variant* slot, const Variant* value) {
    auto* object = static_cast<PyObject*>(value->value);
    Variant kept{0, nullptr};
    switch (value->kind) {
        case 4: Native::flag = PyObject_IsTrue(object); break;
        case 5: Native::value = static_cast<int32_t>(PyLong_AsLongLong(object)); break;
        case 6: Native::number = PyFloat_AsDouble(object); break;
        // Kind 2 from variant_arg means a str, unlike kind 2 in a slot. The length stands for the
        // read of the characters, and the str itself is not kept.
        case 2: Native::value = PyUnicode_READY(object) < 0 ? 0 : static_cast<int32_t>(PyUnicode_GET_LENGTH(object)); break;
        case 0: kept = *value; break;  // a managed object's handle
        // Covers the kinds without a case of their own. A list arrives as {14, list} and is stored
        // as {2, list}, which makes native_keep_variant take a reference to it.
        default: kept = {2, object};
    }
    native_keep_variant(slot, &kept);
}
// Copies a slot out for a getter. An object of kind 2 is lent without a new reference, so the
// receiver must take its own; a non-null handle is replaced by a new one that the receiver owns.
__attribute__((noinline)) void native_give_variant(const Variant* slot, Variant* out) {
    *out = *slot;
    if (out->kind == 0 && out->value != nullptr) out->value = native_handle();
}
__attribute__((noinline)) int32_t native_length(void*) { return 3; }
// The item functions report through a status: 0 for success and 2 for an index outside 0 to 2.
// With 2 the output is left untouched. ArrayOf::status turns the code into a Python error.
__attribute__((noinline)) int32_t native_get_int(void*, int32_t index, int32_t* out) {
    if (index < 0 || index >= 3) return 2;
    *out = Native::items[index];
    return 0;
}
__attribute__((noinline)) int32_t native_set_int(void*, int32_t index, int32_t value) {
    if (index < 0 || index >= 3) return 2;
    Native::items[index] = value;
    return 0;
}
// Each successful read makes a new handle, so reading the same index twice gives two different
// handles, each to be owned by its own wrapper.
__attribute__((noinline)) int32_t native_get_handle(void*, int32_t index, void** out) {
    if (index < 0 || index >= 3) return 2;
    *out = native_handle();
    return 0;
}
__attribute__((noinline)) int32_t native_set_handle(void*, int32_t index, void*) { return index < 0 || index >= 3 ? 2 : 0; }

// The pointer itself is volatile, not what it points to, so each call loads it again and the
// compiler can't assume which function it reaches. All the code below calls through these names
// and not through the native functions directly.
const char16_t* (*volatile get_text)(int32_t*) = native_text;
void (*volatile set_text)(const Text*) = native_take_text;
void (*volatile set_texts)(const Text*, const Text*, void*) = native_take_texts;
double (*volatile get_number)() = native_number;
void (*volatile set_number)(double) = native_take_number;
int32_t (*volatile get_flag)() = native_flag;
void (*volatile set_flag)(int32_t) = native_take_flag;
int32_t (*volatile get_value)() = native_value;
void (*volatile set_value)(int32_t) = native_take_value;
void* (*volatile new_handle)() = native_handle;
void (*volatile free_handle)(void*) = native_free;
void (*volatile take_handle)(void*) = native_take_handle;
void (*volatile take_two)(int32_t, int32_t) = native_two;
void (*volatile take_ticks)(int64_t) = native_take_ticks;
void (*volatile take_words)(const void*) = native_take_words;
void (*volatile keep_variant)(Variant*, const Variant*) = native_keep_variant;
void (*volatile keep_value)(Variant*, const Variant*) = native_keep_value;
void (*volatile give_variant)(const Variant*, Variant*) = native_give_variant;
int32_t (*volatile array_length)(void*) = native_length;
int32_t (*volatile array_get_int)(void*, int32_t, int32_t*) = native_get_int;
int32_t (*volatile array_set_int)(void*, int32_t, int32_t) = native_set_int;
int32_t (*volatile array_get_handle)(void*, int32_t, void**) = native_get_handle;
int32_t (*volatile array_set_handle)(void*, int32_t, void*) = native_set_handle;

// --------------------------------------------------------------- names

struct Names {
    // Interned strings made once at import, so that lookups by name don't build a str at each use.
    // The references are held for the life of the process, and the functions below borrow them
    // freely.
    PyObject *io, *raw_io_base, *buffered_io_base, *halvex, *bytes_as_stream, *handle, *host_marker, *decimal,
        *decimal_tuple, *decimal_type, *uuid, *uuid_type, *bytes_le, *enum_module, *enum_type, *tzinfo, *warning;
};
Names names{};

// Fills each slot of names. It has to succeed before any conversion runs, since the lookups pass
// these pointers on without a null test. On false the Python error is already set.
bool intern_names() {
    struct Entry {
        PyObject** slot;
        const char* text;
    } const entries[] = {
        {&names.io, "io"},
        {&names.raw_io_base, "RawIOBase"},
        {&names.buffered_io_base, "BufferedIOBase"},
        {&names.halvex, "tazvel.halvex"},
        {&names.bytes_as_stream, "BytesAsStream"},
        {&names.handle, "_velqoru_handle"},
        {&names.host_marker, "_tazvel_clr_host"},
        {&names.decimal, "decimal"},
        {&names.decimal_tuple, "DecimalTuple"},
        {&names.decimal_type, "Decimal"},
        {&names.uuid, "uuid"},
        {&names.uuid_type, "UUID"},
        {&names.bytes_le, "bytes_le"},
        {&names.enum_module, "enum"},
        {&names.enum_type, "EnumType"},
        {&names.tzinfo, "tzinfo"},
        {&names.warning, "warning"},
    };
    // Each slot is assigned inside the test, so a failed creation stops the loop at once and
    // leaves the error of that string for the caller.
    for (const Entry& entry : entries)
        if ((*entry.slot = PyUnicode_InternFromString(entry.text)) == nullptr) return false;
    return true;
}

// A module's attribute that must be a type, imported at each use.
PyObject* import_type(PyObject* module_name, PyObject* type_name) {
    PyObject* module = PyImport_Import(module_name);
    if (module == nullptr) return nullptr;
    PyObject* type = PyObject_GetAttr(module, type_name);
    Py_DECREF(module);
    if (type != nullptr && !PyType_Check(type)) {
        PyErr_Format(PyExc_TypeError, "Attribute must be type object, not '%.200s'", Py_TYPE(type)->tp_name);
        Py_CLEAR(type);
    }
    return type;
}

// 1, 0, or -1 with the error of the import or of the test.
int is_instance_of(PyObject* value, PyObject* module_name, PyObject* type_name) {
    PyObject* type = import_type(module_name, type_name);
    if (type == nullptr) return -1;
    int found = PyObject_IsInstance(value, type);
    Py_DECREF(type);
    return found;
}

// ---------------------------------------------------------- conversions

int refuse(const char* what, PyObject* value) {
    PyErr_Format(PyExc_TypeError, "can't build %s from '%s'", what, Py_TYPE(value)->tp_name);
    return 0;
}

// A view of a str's own storage.
int text_view(PyObject* str, Text* out) {
    if (PyUnicode_READY(str) < 0) return 0;
    Py_ssize_t length = PyUnicode_GET_LENGTH(str);
    // The length field has 32 bits, so a longer str is refused here and not cut off by the cast
    // below.
    if (length > INT32_MAX) {
        PyErr_SetString(PyExc_OverflowError, "string is too long");
        return 0;
    }
    out->length = static_cast<int32_t>(length);
    out->unit_size = PyUnicode_KIND(str);
    out->data = PyUnicode_DATA(str);
    return 1;
}

// Has the signature that the "O&" format asks for: 1 for success, 0 with an error set. The void
// pointer must be the address of a Text.
int text_arg(PyObject* value, void* out) {
    auto* text = static_cast<Text*>(out);
    // None writes the length alone. The callers start from {-1, 0, nullptr}, so the other two
    // fields are already in the state that goes with it.
    if (value == Py_None) {
        text->length = -1;
        return 1;
    }
    if (!PyUnicode_Check(value)) return refuse("String", value);
    return text_view(value, text);
}

// Builds a new str from UTF-16 units. The count is in units and the decoder wants bytes, so "x"
// with count 1 is passed as 2 bytes.
PyObject* decode_text(const char16_t* units, int32_t count) {
    // A fixed order means that a leading byte order mark is decoded as a character. With 0 the
    // decoder would take it as a mark and drop it.
    int order = -1;  // little-endian
    return PyUnicode_DecodeUTF16(reinterpret_cast<const char*>(units), 2 * static_cast<Py_ssize_t>(count), "strict",
                                 &order);
}

// An int, or a member of an enumeration (an int subclass whose type is an
// enum.EnumType); bool never. -1 with an error.
int integer_check(PyObject* value) {
    if (PyLong_CheckExact(value)) return 1;
    // bool is a subclass of int and has to be turned away by name. A plain subclass of int that
    // isn't an enumeration passes this line and is refused by the metaclass test below.
    if (!PyLong_Check(value) || PyBool_Check(value)) return 0;
    // The test is made on the value's type, not on the value: the class of an enumeration is
    // itself an instance of EnumType, while its members are not.
    return is_instance_of(reinterpret_cast<PyObject*>(Py_TYPE(value)), names.enum_module, names.enum_type);
}

// Also an "O&" converter, with an int32_t as its target. The target is written on success alone,
// so a failed parse leaves the caller's initial value.
int int32_arg(PyObject* value, void* out) {
    int integer = integer_check(value);
    if (integer <= 0) {
        // With -1 the import or the test has already set its own error, which this message must
        // not replace.
        if (integer == 0)
            PyErr_Format(PyExc_TypeError, "integer argument expected, got '%s'", Py_TYPE(value)->tp_name);
        return 0;
    }
    long number = PyLong_AsLong(value);
    // -1 is both a valid value and the error mark, so the pending error decides. The integer -1
    // passes this line and is stored as -1.
    if (number == -1 && PyErr_Occurred()) return 0;
    // Needed where long has 64 bits: 2147483648 converts to long without an error and is refused
    // here. Where long has 32 bits PyLong_AsLong raises the overflow itself.
    if (number < INT32_MIN || number > INT32_MAX) {
        PyErr_Format(PyExc_OverflowError, "value '%li' is out of the INT32 range", number);
        return 0;
    }
    *static_cast<int32_t*>(out) = static_cast<int32_t>(number);
    return 1;
}

// Accepts a float, a subclass of float, an int or an enumeration member, in that order, so the
// common exact float costs one type test. bool is refused through integer_check.
int double_arg(PyObject* value, double* out) {
    if (PyFloat_CheckExact(value)) {
        *out = PyFloat_AS_DOUBLE(value);
        return 1;
    }
    if (PyFloat_Check(value)) {
        double number = PyFloat_AsDouble(value);
        if (number == -1.0 && PyErr_Occurred()) return 0;
        *out = number;
        return 1;
    }
    int integer = integer_check(value);
    if (integer <= 0) {
        if (integer == 0)
            PyErr_Format(PyExc_TypeError, "numeric argument expected, got '%s'", Py_TYPE(value)->tp_name);
        return 0;
    }
    long long number = PyLong_AsLongLong(value);
    if (number == -1 && PyErr_Occurred()) {
        // An integer outside the signed 64-bit range gets a second try as unsigned. 2**63 fails
        // above and becomes 9223372036854775808.0 here, while 2**64 and -2**63 - 1 fail both
        // conversions and leave the error of the second. The first error has to be cleared, or the
        // test after the second conversion would see it.
        PyErr_Clear();
        unsigned long long wide = PyLong_AsUnsignedLongLong(value);
        if (wide == static_cast<unsigned long long>(-1) && PyErr_Occurred()) return 0;
        *out = static_cast<double>(wide);
        return 1;
    }
    *out = static_cast<double>(number);
    return 1;
}

// True and False alone are accepted. An int such as 1 is refused, so there is no truth test that
// could run Python code.
int bool_arg(PyObject* value, int32_t* out) {
    if (!PyBool_Check(value)) return refuse("bool", value);
    *out = value == Py_True ? 1 : 0;
    return 1;
}

// Ticks of a proleptic Gregorian date and time; false out of range.
bool fields_to_ticks(int year, int month, int day, int64_t time_of_day, int64_t* ticks) {
    // Days before each month, for ordinary and leap years. The thirteenth entry closes December,
    // so that entry month minus entry month - 1 gives the month's length, as in 60 - 31 = 29 for
    // February of a leap year.
    static const int starts[2][13] = {{0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
                                      {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366}};
    // Must come before the table is read, since month is used as an index.
    if (year < 1 || year > 9999 || month < 1 || month > 12) return false;
    const int* start = starts[(year % 4 == 0 && year % 100 != 0) || year % 400 == 0 ? 1 : 0];
    if (day < 1 || day > start[month] - start[month - 1]) return false;
    int64_t y = year - 1;
    // Whole days since 1 January of year 1. For 1 March 2000, y is 1999: 729635 + 499 - 19 + 4 +
    // 60 + 1 - 1 = 730179 days. The date 0001-01-01 gives 0.
    int64_t days = 365 * y + y / 4 - y / 100 + y / 400 + start[month - 1] + day - 1;
    *ticks = days * 864000000000LL + time_of_day;
    // The bound is the last tick of 31 December 9999. A Python datetime reaches at most ...999990,
    // because its smallest step, one microsecond, is 10 ticks.
    return *ticks <= 3155378975999999999LL;
}

// One tick is 100 nanoseconds. The LL constants make each product 64 bits wide, which the hours
// need: 01:02:03.000004 is 36000000000 + 1200000000 + 30000000 + 40 = 37230000040.
int64_t clock_ticks(int hour, int minute, int second, int microsecond) {
    return hour * 36000000000LL + minute * 600000000LL + second * 10000000LL + microsecond * 10LL;
}

// A naive datetime, date or time as DateTime ticks (the bench gives naive
// ones; an aware one is refused here).
int datetime_arg(PyObject* value, int64_t* out) {
    // The check and field macros below read this global, so it has to be set before the first of
    // them. PyCapsule_Import gives null with an error when the datetime module can't be imported.
    PyDateTimeAPI = static_cast<PyDateTime_CAPI*>(PyCapsule_Import(PyDateTime_CAPSULE_NAME, 0));
    if (PyDateTimeAPI == nullptr) return 0;
    // A plain date is left out of this test because it has no tzinfo attribute.
    if (PyDateTime_Check(value) || PyTime_Check(value)) {
        PyObject* zone = PyObject_GetAttr(value, names.tzinfo);
        if (zone == nullptr) return 0;
        bool naive = zone == Py_None;
        Py_DECREF(zone);
        if (!naive) {
            PyErr_SetString(PyExc_ValueError, "aware values are not part of the bench");
            return 0;
        }
    }
    bool fits = true;
    // datetime is a subclass of date and so must be tested first. In the other order its time of
    // day would be lost.
    if (PyDateTime_Check(value)) {
        fits = fields_to_ticks(PyDateTime_GET_YEAR(value), PyDateTime_GET_MONTH(value), PyDateTime_GET_DAY(value),
                               clock_ticks(PyDateTime_DATE_GET_HOUR(value), PyDateTime_DATE_GET_MINUTE(value),
                                           PyDateTime_DATE_GET_SECOND(value), PyDateTime_DATE_GET_MICROSECOND(value)),
                               out);
    } else if (PyDate_Check(value)) {
        fits = fields_to_ticks(PyDateTime_GET_YEAR(value), PyDateTime_GET_MONTH(value), PyDateTime_GET_DAY(value), 0,
                               out);
    } else if (PyTime_Check(value)) {
        *out = clock_ticks(PyDateTime_TIME_GET_HOUR(value), PyDateTime_TIME_GET_MINUTE(value),
                           PyDateTime_TIME_GET_SECOND(value), PyDateTime_TIME_GET_MICROSECOND(value));
    } else {
        return refuse("DateTime", value);
    }
    if (!fits) PyErr_SetString(PyExc_OverflowError, "value too large or too small for .Net DateTime");
    return fits ? 1 : 0;
}

// The 16 bytes of a uuid.UUID's bytes_le.
int guid_arg(PyObject* value, uint8_t* out) {
    int found = is_instance_of(value, names.uuid, names.uuid_type);
    if (found <= 0) return found == 0 ? refuse("Guid", value) : 0;
    PyObject* bytes = PyObject_GetAttr(value, names.bytes_le);
    if (bytes == nullptr) return 0;
    // The attribute is checked although the type is known, because a subclass may define bytes_le
    // differently and the copy below reads exactly 16 bytes.
    bool ok = PyBytes_Check(bytes) && PyBytes_GET_SIZE(bytes) == 16;
    if (ok)
        std::memcpy(out, PyBytes_AS_STRING(bytes), 16);
    else
        PyErr_SetString(PyExc_TypeError, "bytes_le must be 16 bytes");
    Py_DECREF(bytes);
    return ok ? 1 : 0;
}

// ------------------------------------------------------------ wrappers

struct Plain {
    PyObject_HEAD
    void* handle;
    Variant kept;  // what the managed object keeps in its object properties
};

PyTypeObject PlainType = {PyVarObject_HEAD_INIT(nullptr, 0)};
PyObject* enum_class = nullptr;  // the class of enumeration results
PyObject* bytes_io = nullptr;    // io.BytesIO, for stream arguments

// Takes ownership of the handle whatever happens: the new object frees it in dealloc, and if the
// allocation fails it is freed here. tp_alloc fills the memory with zeros, so kept starts as {0,
// nullptr}.
PyObject* wrap(void* handle) {
    PyObject* object = PlainType.tp_alloc(&PlainType, 0);
    if (object == nullptr) {
        free_handle(handle);
        return nullptr;
    }
    reinterpret_cast<Plain*>(object)->handle = handle;
    return object;
}

// Serves Plain and the array types alike. An object created from Python by calling Plain() has a
// null handle, and that null is passed to free_handle like any other.
void dealloc(PyObject* self) {
    auto* plain = reinterpret_cast<Plain*>(self);
    free_handle(plain->handle);
    if (plain->kept.kind == 2) Py_DECREF(static_cast<PyObject*>(plain->kept.value));
    Py_TYPE(self)->tp_free(self);
}

// Python calls a setter with a null value for "del obj.attr". Each setter asks this first, since
// the converters look at the value's type and would follow the null pointer.
int refuse_deletion(PyObject* value) {
    if (value != nullptr) return 0;
    PyErr_SetString(PyExc_AttributeError, "cannot delete");
    return -1;
}

// The handle a bound object of this module gives for a class parameter.
int class_handle(PyObject* value, void** out) {
    if (value == Py_None) {
        *out = nullptr;
        return 1;
    }
    if (!PyObject_TypeCheck(value, &PlainType)) return refuse("value", value);
    *out = reinterpret_cast<Plain*>(value)->handle;
    return 1;
}

// An object's _velqoru_handle as attribute lookup finds it, a new
// reference, or null (no error): the lookup of an object whose type has the
// generic attribute lookup and no attribute of that name reads the
// dictionary alone.
PyObject* handle_attribute(PyObject* value) {
    PyTypeObject* type = Py_TYPE(value);
    PyObject* attribute = nullptr;
    // An attribute found on the type, or a custom lookup, could give a different result than the
    // instance dictionary, so those cases take the full PyObject_GetAttr path below.
    if (type->tp_getattro == PyObject_GenericGetAttr && _PyType_Lookup(type, names.handle) == nullptr) {
        PyObject** dict = _PyObject_GetDictPtr(value);
        // No dictionary pointer means that the type has no instance dictionary; a null dictionary
        // means that none exists yet. Both mean that the attribute is absent.
        if (dict == nullptr || *dict == nullptr) return nullptr;
        // The dictionary lends its item, while PyObject_GetAttr returns an owned one. The extra
        // reference makes both paths end alike, and the X form lets a missing key through as null.
        attribute = Py_XNewRef(PyDict_GetItemWithError(*dict, names.handle));
    } else {
        attribute = PyObject_GetAttr(value, names.handle);
    }
    // A missing attribute and a lookup that failed are treated the same, which is why no caller
    // tests for an error.
    if (attribute == nullptr) PyErr_Clear();
    return attribute;
}

// The handle probe of an object given where a managed object is expected:
// its _velqoru_handle attribute, then the host marker of its type. 0 (no
// error) when it has none.
int handle_probe(PyObject* value, void** out) {
    Py_XDECREF(handle_attribute(value));  // no object of the bench holds one
    // Reads the dictionary of the value's own type, so a marker defined on a base class isn't seen
    // here.
    PyObject* marker = PyDict_GetItemWithError(Py_TYPE(value)->tp_dict, names.host_marker);
    if (marker == nullptr) {
        PyErr_Clear();
        return 0;
    }
    if (!PyObject_TypeCheck(value, &PlainType)) return 0;
    *out = reinterpret_cast<Plain*>(value)->handle;
    return 1;
}

// A stream argument: an exact file type in place; anything else through
// the handle probe, then the abstract file bases and the bytes-backed
// stream, each imported.
int stream_arg(PyObject* value, void* out) {
    if (Py_TYPE(value) == reinterpret_cast<PyTypeObject*>(bytes_io)) {
        *static_cast<PyObject**>(out) = value;
        return 1;
    }
    void* handle = nullptr;
    int found = handle_probe(value, &handle);
    PyObject* const bases[][2] = {{names.io, names.raw_io_base},
                                  {names.io, names.buffered_io_base},
                                  {names.halvex, names.bytes_as_stream}};
    // Stops at the first match and also at the first error, as found is then no longer 0. A raw
    // file therefore costs one import, and the tazvel.halvex module is needed only by a value that
    // is neither raw nor buffered.
    for (size_t i = 0; found == 0 && i < 3; ++i) found = is_instance_of(value, bases[i][0], bases[i][1]);
    if (found < 0) return 0;
    if (found == 0) return refuse("Stream", value);
    *static_cast<PyObject**>(out) = value;
    return 1;
}

// A System.Object argument: the exact built-in types first, then every
// test in order.
int variant_arg(PyObject* value, Variant* out) {
    // Set once up front so that the branches below only have to choose the kind. None and Plain,
    // which don't carry the object, overwrite the whole variant.
    out->value = value;
    PyTypeObject* type = Py_TYPE(value);
    if (value == Py_None) {
        *out = {0, nullptr};
        return 1;
    }
    if (type == &PyUnicode_Type) return out->kind = 2, 1;
    if (type == &PyLong_Type) return out->kind = 5, 1;
    if (type == &PyFloat_Type) return out->kind = 6, 1;
    if (type == &PyBool_Type) return out->kind = 4, 1;
    // Reached by subclasses and other types. An enumeration member based on int ends here with
    // kind 5, like an ordinary int.
    int integer = integer_check(value);
    if (integer < 0) return 0;
    if (integer) return out->kind = 5, 1;
    if (PyFloat_Check(value)) return out->kind = 6, 1;
    struct Lookup {
        PyObject* module;
        PyObject* type;
        int32_t kind;
    } const lookups[] = {{names.decimal, names.decimal_tuple, 8},
                         {names.decimal, names.decimal_type, 7},
                         {names.uuid, names.uuid_type, 13}};
    // Each round imports its module again, so a value of a later type pays for the earlier ones: a
    // UUID costs three imports, and a list or a Plain pays for all of them before its own test.
    for (const Lookup& lookup : lookups) {
        int found = is_instance_of(value, lookup.module, lookup.type);
        if (found < 0) return 0;
        if (found) return out->kind = lookup.kind, 1;
    }
    // Held in a local, so the tests below use the types in the structure directly and don't depend
    // on datetime_arg having set the global.
    auto* api = static_cast<PyDateTime_CAPI*>(PyCapsule_Import(PyDateTime_CAPSULE_NAME, 0));
    if (api == nullptr) return 0;
    if (PyObject_TypeCheck(value, api->DeltaType)) return out->kind = 12, 1;
    // Before DateType for the same reason as in datetime_arg: a datetime would also pass as a date
    // and get kind 10 and not 9.
    if (PyObject_TypeCheck(value, api->DateTimeType)) return out->kind = 9, 1;
    if (PyObject_TypeCheck(value, api->DateType)) return out->kind = 10, 1;
    if (PyObject_TypeCheck(value, api->TimeType)) return out->kind = 11, 1;
    if (PyUnicode_Check(value)) return out->kind = 2, 1;
    if ((PyBytes_Check(value) || PyByteArray_Check(value) || PyMemoryView_Check(value)) && PyObject_CheckBuffer(value))
        return out->kind = 3, 1;
    // Exact types here, so a subclass of list or tuple isn't matched. A named tuple other than
    // DecimalTuple goes on to the error at the end.
    if (PyList_CheckExact(value)) return out->kind = 14, 1;
    if (PyTuple_CheckExact(value)) return out->kind = 15, 1;
    if (PyObject_TypeCheck(value, &PlainType)) {
        *out = {0, reinterpret_cast<Plain*>(value)->handle};
        return 1;
    }
    // Clears the borrowed pointer set at the top, so that a failed conversion doesn't leave an
    // object behind in the result.
    out->value = nullptr;
    PyErr_SetString(PyExc_TypeError, "unknown variant type");
    return 0;
}

// ---------------------------------------------------- interfaces

// An interface Python classes implement (a subclassable type with an
// instance dictionary) and the safe-handle object a bound instance keeps
// under _velqoru_handle.
struct Callback {
    PyObject_HEAD
    PyObject* dict;
    PyObject* weakreflist;
};

// Owns one handle and frees it when the object dies. Because it sits in an instance's dictionary,
// the handle's life is tied to that instance without a field in Callback.
struct Handle {
    PyObject_HEAD
    void* handle;
};

PyTypeObject HandleType = {PyVarObject_HEAD_INIT(nullptr, 0)};
PyTypeObject* callback_type = nullptr;

void handle_dealloc(PyObject* self) {
    free_handle(reinterpret_cast<Handle*>(self)->handle);
    Py_TYPE(self)->tp_free(self);
}

// The garbage collector must stop tracking the object before its fields are taken apart, or a
// collection started by a release could visit it half cleared.
void callback_dealloc(PyObject* self) {
    PyTypeObject* type = Py_TYPE(self);
    PyObject_GC_UnTrack(self);
    auto* callback = reinterpret_cast<Callback*>(self);
    Py_CLEAR(callback->dict);
    if (callback->weakreflist != nullptr) PyObject_ClearWeakRefs(self);
    type->tp_free(self);
    // Instances of a type made from a spec each hold a reference to that type, taken by tp_alloc.
    // It is given back last because tp_free is read from the type.
    Py_DECREF(type);
}

// Shows the collector the dictionary, through which an instance can refer to itself.
// callback_clear breaks such a cycle by dropping it.
int callback_traverse(PyObject* self, visitproc visit, void* arg) {
    Py_VISIT(reinterpret_cast<Callback*>(self)->dict);
    return 0;
}

int callback_clear(PyObject* self) {
    Py_CLEAR(reinterpret_cast<Callback*>(self)->dict);
    return 0;
}

// PyType_FromSpec reads these two special names to set the type's dictionary and weak reference
// offsets. Without the first, instances would have no place for the handle attribute.
PyMemberDef callback_members[] = {
    {"__dictoffset__", T_PYSSIZET, offsetof(Callback, dict), READONLY, nullptr},
    {"__weaklistoffset__", T_PYSSIZET, offsetof(Callback, weakreflist), READONLY, nullptr},
    {nullptr, 0, 0, 0, nullptr},
};

PyType_Slot callback_slots[] = {
    {Py_tp_dealloc, reinterpret_cast<void*>(callback_dealloc)},
    {Py_tp_traverse, reinterpret_cast<void*>(callback_traverse)},
    {Py_tp_clear, reinterpret_cast<void*>(callback_clear)},
    {Py_tp_members, callback_members},
    {0, nullptr},
};

PyType_Spec callback_spec = {"_benchbase.Callback", sizeof(Callback), 0,
                             Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC | Py_TPFLAGS_BASETYPE, callback_slots};

// The safe handle an instance keeps in its own dictionary, or null (no
// error) when it keeps none: the lookup of an object whose type has the
// generic attribute lookup and no attribute of that name reads the
// dictionary alone.
void* kept_handle(PyObject* value) {
    PyObject* attribute = handle_attribute(value);
    if (attribute == nullptr) return nullptr;
    void* handle = Py_IS_TYPE(attribute, &HandleType) ? reinterpret_cast<Handle*>(attribute)->handle : nullptr;
    Py_DECREF(attribute);  // the dictionary keeps it
    return handle;
}

// Decides which side owns the implementation: an instance with a safe handle is passed as {0,
// handle}, and one written in Python as {2, value}, which keep_variant then holds by reference.
int callback_arg(PyObject* value, Variant* out) {
    if (value == Py_None) {
        *out = {0, nullptr};
        return 1;
    }
    int instance = PyObject_IsInstance(value, reinterpret_cast<PyObject*>(callback_type));
    if (instance < 0) {
        // An error raised by the instance test counts as "not an instance", so the caller sees the
        // ordinary TypeError and not that error.
        PyErr_Clear();
        instance = 0;
    }
    if (instance) {
        void* handle = kept_handle(value);
        *out = handle != nullptr ? Variant{0, handle} : Variant{2, value};
        return 1;
    }
    return refuse("ICallback value", value);
}

// A result: the Python implementation itself, or a new bound instance.
PyObject* callback_result(const Variant& value) {
    if (value.kind == 2) return Py_NewRef(static_cast<PyObject*>(value.value));
    if (value.value == nullptr) Py_RETURN_NONE;
    PyObject* handle = HandleType.tp_alloc(&HandleType, 0);
    if (handle == nullptr) {
        free_handle(value.value);
        return nullptr;
    }
    // From here the Handle object owns the handle, so the error paths below have no need to free
    // it themselves.
    reinterpret_cast<Handle*>(handle)->handle = value.value;
    PyObject* instance = callback_type->tp_alloc(callback_type, 0);
    if (instance != nullptr && PyObject_SetAttr(instance, names.handle, handle) < 0) Py_CLEAR(instance);
    // On success the instance's dictionary holds its own reference and the Handle lives on. If the
    // instance couldn't be made or the attribute couldn't be set, this is the last reference and
    // it frees the handle.
    Py_DECREF(handle);
    return instance;
}

// ---------------------------------------------------------- properties

PyObject* get_text_prop(PyObject*, void*) {
    int32_t count = 0;
    const char16_t* units = get_text(&count);
    return decode_text(units, count);
}

int set_text_prop(PyObject*, PyObject* value, void*) {
    if (refuse_deletion(value) < 0) return -1;
    Text arg{-1, 0, nullptr};
    if (!text_arg(value, &arg)) return -1;
    set_text(&arg);
    return 0;
}

PyObject* get_number_prop(PyObject*, void*) { return PyFloat_FromDouble(get_number()); }

int set_number_prop(PyObject*, PyObject* value, void*) {
    double number = 0;
    if (refuse_deletion(value) < 0 || !double_arg(value, &number)) return -1;
    set_number(number);
    return 0;
}

PyObject* get_flag_prop(PyObject*, void*) { return PyBool_FromLong(get_flag() != 0); }

int set_flag_prop(PyObject*, PyObject* value, void*) {
    int32_t flag = 0;
    if (refuse_deletion(value) < 0 || !bool_arg(value, &flag)) return -1;
    set_flag(flag);
    return 0;
}

// Calls the class with the number, which for an enumeration looks up the existing member. A number
// without a member raises the class's own error. use() must have stored the class before.
PyObject* enum_member(int32_t value) {
    PyObject* number = PyLong_FromLong(value);
    if (number == nullptr) return nullptr;
    PyObject* member = PyObject_CallOneArg(enum_class, number);
    Py_DECREF(number);
    return member;
}

PyObject* get_member_prop(PyObject*, void*) { return enum_member(get_value()); }

int set_member_prop(PyObject*, PyObject* value, void*) {
    if (refuse_deletion(value) < 0) return -1;
    // The comma discards the 0 that refuse returns and gives the -1 that a setter needs. An int
    // with the right number isn't accepted, only a member of the class given to use().
    if (!PyObject_TypeCheck(value, reinterpret_cast<PyTypeObject*>(enum_class))) return refuse("value", value), -1;
    long number = PyLong_AsLong(value);
    if (number == -1 && PyErr_Occurred()) return -1;
    set_value(static_cast<int32_t>(number));
    return 0;
}

PyObject* get_child_prop(PyObject*, void*) { return wrap(new_handle()); }

int set_child_prop(PyObject*, PyObject* value, void*) {
    void* handle = nullptr;
    if (refuse_deletion(value) < 0 || !class_handle(value, &handle)) return -1;
    take_handle(handle);
    return 0;
}

int set_when_prop(PyObject*, PyObject* value, void*) {
    int64_t ticks = 0;
    if (refuse_deletion(value) < 0 || !datetime_arg(value, &ticks)) return -1;
    take_ticks(ticks);
    return 0;
}

int set_value_prop(PyObject* self, PyObject* value, void*) {
    Variant variant{0, nullptr};
    if (refuse_deletion(value) < 0 || !variant_arg(value, &variant)) return -1;
    keep_value(&reinterpret_cast<Plain*>(self)->kept, &variant);
    return 0;
}

int set_guid_prop(PyObject*, PyObject* value, void*) {
    uint8_t bytes[16] = {};
    if (refuse_deletion(value) < 0 || !guid_arg(value, bytes)) return -1;
    take_words(bytes);
    return 0;
}

// Reads the same slot that the value setter writes, so a list assigned to value comes back from
// here as that very list, with a new reference.
PyObject* get_callback_prop(PyObject* self, void*) {
    Variant value{0, nullptr};
    give_variant(&reinterpret_cast<Plain*>(self)->kept, &value);
    return callback_result(value);
}

int set_callback_prop(PyObject* self, PyObject* value, void*) {
    Variant variant{0, nullptr};
    if (refuse_deletion(value) < 0 || !callback_arg(value, &variant)) return -1;
    keep_variant(&reinterpret_cast<Plain*>(self)->kept, &variant);
    return 0;
}

// ------------------------------------------------------------- methods

int class_arg(PyObject* value, void* out) { return class_handle(value, static_cast<void**>(out)); }

// Both indexes are required, by position or by keyword. They are converted in order, so when both
// are wrong the error is about the first.
PyObject* move(PyObject*, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"paragraph_index", "character_index", nullptr};
    int32_t a = 0, b = 0;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O&O&", const_cast<char**>(keywords), int32_arg, &a, int32_arg, &b))
        return nullptr;
    take_two(a, b);
    Py_RETURN_NONE;
}

PyObject* make(PyObject*, PyObject*) { return wrap(new_handle()); }

// No arguments, parsed through the keyword parser as a signature without
// parameters is.
PyObject* clone(PyObject*, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {nullptr};
    // The keyword list holds just its terminator, so any argument, positional or named, is a
    // TypeError.
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "", const_cast<char**>(keywords))) return nullptr;
    return wrap(new_handle());
}

// One signature parsed, as a dispatcher that knows the winner would.
PyObject* save_name(PyObject*, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"file_name", nullptr};
    Text name{-1, 0, nullptr};
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O&", const_cast<char**>(keywords), text_arg, &name)) return nullptr;
    set_text(&name);
    return wrap(new_handle());
}

// The stream is tested and then not used further; the call carries just the options handle, which
// is null when None is given.
PyObject* save_stream(PyObject*, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"stream", "save_options", nullptr};
    PyObject* stream = nullptr;
    void* options = nullptr;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O&O&", const_cast<char**>(keywords), stream_arg, &stream,
                                     class_arg, &options))
        return nullptr;
    take_handle(options);
    return wrap(new_handle());
}

PyObject* register_stream(PyObject*, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"language", "stream", nullptr};
    Text language{-1, 0, nullptr};
    PyObject* stream = nullptr;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O&O&", const_cast<char**>(keywords), text_arg, &language,
                                     stream_arg, &stream))
        return nullptr;
    set_text(&language);
    Py_RETURN_NONE;
}

// Two file names and an object, the one signature of the call.
PyObject* sign_names(PyObject*, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"src_file_name", "dst_file_name", "cert_holder", nullptr};
    Text source{-1, 0, nullptr}, target{-1, 0, nullptr};
    void* holder = nullptr;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O&O&O&", const_cast<char**>(keywords), text_arg, &source, text_arg,
                                     &target, class_arg, &holder))
        return nullptr;
    set_texts(&source, &target, holder);
    Py_RETURN_NONE;
}

PyObject* remove_names(PyObject*, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"src_file_name", "dst_file_name", nullptr};
    Text source{-1, 0, nullptr}, target{-1, 0, nullptr};
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O&O&", const_cast<char**>(keywords), text_arg, &source, text_arg,
                                     &target))
        return nullptr;
    set_texts(&source, &target, nullptr);
    Py_RETURN_NONE;
}

// The "O&" form of the test in set_member_prop, used for the save_format parameter in failing.
int member_arg(PyObject* value, void* out) {
    if (!PyObject_TypeCheck(value, reinterpret_cast<PyTypeObject*>(enum_class))) return refuse("SaveFormat value", value);
    long number = PyLong_AsLong(value);
    if (number == -1 && PyErr_Occurred()) return 0;
    *static_cast<int32_t*>(out) = static_cast<int32_t>(number);
    return 1;
}

// The five signatures of the failing row, each parsed in turn; every parse
// fails, and the message of each, in a list, is the TypeError.
PyObject* failing(PyObject*, PyObject* args, PyObject* kwargs) {
    static const char* one[] = {"file_name", nullptr};
    static const char* name_format[] = {"file_name", "save_format", nullptr};
    static const char* name_options[] = {"file_name", "save_options", nullptr};
    static const char* stream_format[] = {"stream", "save_format", nullptr};
    static const char* stream_options[] = {"stream", "save_options", nullptr};
    Text name{-1, 0, nullptr};
    PyObject* stream = nullptr;
    void* options = nullptr;
    int32_t format = 0;
    char** keywords[] = {const_cast<char**>(one), const_cast<char**>(name_format), const_cast<char**>(name_options),
                         const_cast<char**>(stream_format), const_cast<char**>(stream_options)};
    // Starts as nulls so that the cleanup can run over all five entries, however many of them were
    // filled.
    PyObject* errors[5] = {};
    for (int i = 0; i < 5; ++i) {
        int parsed = 0;
        switch (i) {
            case 0: parsed = PyArg_ParseTupleAndKeywords(args, kwargs, "O&", keywords[i], text_arg, &name); break;
            case 1:
                parsed = PyArg_ParseTupleAndKeywords(args, kwargs, "O&O&", keywords[i], text_arg, &name, member_arg,
                                                     &format);
                break;
            case 2:
                parsed = PyArg_ParseTupleAndKeywords(args, kwargs, "O&O&", keywords[i], text_arg, &name, class_arg,
                                                     &options);
                break;
            case 3:
                parsed = PyArg_ParseTupleAndKeywords(args, kwargs, "O&O&", keywords[i], stream_arg, &stream,
                                                     member_arg, &format);
                break;
            default:
                parsed = PyArg_ParseTupleAndKeywords(args, kwargs, "O&O&", keywords[i], stream_arg, &stream,
                                                     class_arg, &options);
        }
        // A parse that succeeds makes the collected errors pointless; they are released and the
        // call returns None.
        if (parsed) {  // not reached in the row
            for (PyObject* error : errors) Py_XDECREF(error);
            Py_RETURN_NONE;
        }
        PyObject *type, *traceback;
        // Takes ownership of the error and clears it, so the next signature is parsed with no
        // error pending.
        PyErr_Fetch(&type, &errors[i], &traceback);
        // The fetched value may be a bare message or an exception. An exact str is already the
        // text that is wanted; anything else is made into an exception instance, whose str() gives
        // the message.
        if (errors[i] == nullptr || !PyUnicode_CheckExact(errors[i])) PyErr_NormalizeException(&type, &errors[i], &traceback);
        Py_XDECREF(type);
        Py_XDECREF(traceback);
    }
    PyObject* texts = PyList_New(5);
    for (Py_ssize_t i = 0; texts != nullptr && i < 5; ++i) {
        PyObject* text = errors[i] != nullptr ? PyObject_Str(errors[i]) : PyUnicode_FromString("");
        // Dropping the list also ends the loop, since its condition tests texts. Entries not yet
        // filled are null, which the list's release accepts.
        if (text == nullptr) Py_CLEAR(texts);
        else PyList_SET_ITEM(texts, i, text);
    }
    for (PyObject* error : errors) Py_XDECREF(error);
    if (texts == nullptr) return nullptr;
    // The list becomes the single argument of the TypeError, so the caller finds the five
    // messages, in the order of the signatures, in args[0].
    PyErr_SetObject(PyExc_TypeError, texts);
    Py_DECREF(texts);
    return nullptr;
}

// Stores the two classes that the conversions compare against. It must be called before the member
// property is used. A second call replaces both and releases the earlier ones.
PyObject* use(PyObject*, PyObject* args) {
    PyObject *cls, *io;
    if (!PyArg_ParseTuple(args, "OO", &cls, &io)) return nullptr;
    // The parsed objects are borrowed from the argument tuple, so each global takes its own
    // reference.
    Py_XSETREF(enum_class, Py_NewRef(cls));
    Py_XSETREF(bytes_io, Py_NewRef(io));
    Py_RETURN_NONE;
}

// ---------------------------------------------------------------- arrays

// A managed array of ints or of class objects: the length read first, an
// index key adjusted once, one managed call per item.
template <bool Objects>
struct ArrayOf {
    static inline PyTypeObject type = {PyVarObject_HEAD_INIT(nullptr, 0)};

    static Py_ssize_t length(PyObject* self) {
        int32_t count = array_length(reinterpret_cast<Plain*>(self)->handle);
        if (PyErr_Occurred()) return -1;
        return count;
    }
    // Turns the key into a 32-bit index but doesn't test it against the length. With three items
    // -1 becomes 2, and -4 becomes -1, which the item call refuses with status 2.
    static bool index_of(PyObject* self, PyObject* key, int32_t* index) {
        Py_ssize_t count = length(self);
        if (count < 0) return false;
        if (!PyIndex_Check(key)) {
            PyErr_Format(PyExc_TypeError, "list indices must be integers or slices, not %.200s", Py_TYPE(key)->tp_name);
            return false;
        }
        // A key too large for Py_ssize_t raises IndexError here. One that fits but exceeds 32 bits
        // gets the OverflowError below.
        Py_ssize_t value = PyNumber_AsSsize_t(key, PyExc_IndexError);
        if (value == -1 && PyErr_Occurred()) return false;
        if (value < 0) value += count;
        if (value < INT32_MIN || value > INT32_MAX) {
            PyErr_Format(PyExc_OverflowError, "the index (%zi) is out of the INT32 range", value);
            return false;
        }
        *index = static_cast<int32_t>(value);
        return true;
    }
    static bool status(int32_t code) {
        // A pending Python error is looked at before the code, so it is kept and not replaced by
        // one made from the status.
        if (PyErr_Occurred()) return false;
        if (code == 0) return true;
        if (code == 2)
            PyErr_SetString(PyExc_IndexError, "list index out of range");
        else
            PyErr_Format(PyExc_SystemError, "the managed array failed (%d)", static_cast<int>(code));
        return false;
    }
    static PyObject* subscript(PyObject* self, PyObject* key) {
        int32_t index = 0;
        if (!index_of(self, key, &index)) return nullptr;
        void* handle = reinterpret_cast<Plain*>(self)->handle;
        if constexpr (Objects) {
            void* item = nullptr;
            if (!status(array_get_handle(handle, index, &item))) return nullptr;
            // The new handle passes to the wrapper, so the item lives on its own and can outlast
            // the array object.
            return wrap(item);
        } else {
            int32_t item = 0;
            if (!status(array_get_int(handle, index, &item))) return nullptr;
            return PyLong_FromLong(item);
        }
    }
    static int assign(PyObject* self, PyObject* key, PyObject* value) {
        int32_t index = 0;
        if (!index_of(self, key, &index)) return -1;
        // "del array[i]" arrives here with a null value. The test has to stand before the
        // converters, which read the value's type.
        if (value == nullptr) {
            PyErr_SetString(PyExc_TypeError, "the object does not support item deletion");
            return -1;
        }
        void* handle = reinterpret_cast<Plain*>(self)->handle;
        if constexpr (Objects) {
            void* item = nullptr;
            if (!class_handle(value, &item)) return -1;
            return status(array_set_handle(handle, index, item)) ? 0 : -1;
        } else {
            int32_t item = 0;
            if (!int32_arg(value, &item)) return -1;
            return status(array_set_int(handle, index, item)) ? 0 : -1;
        }
    }
    static inline PyMappingMethods mapping = {length, subscript, assign};
};

// A bound instance of the interface, as a managed result makes one.
PyObject* bound_callback(PyObject*, PyObject*) { return callback_result({0, new_handle()}); }

// An array of ints, or of bound objects.
template <bool Objects>
PyObject* new_array(PyObject*, PyObject*) {
    PyTypeObject* type = &ArrayOf<Objects>::type;
    PyObject* object = type->tp_alloc(type, 0);
    // The handle is made after the object exists, so a failed allocation leaves no handle to free.
    if (object != nullptr) reinterpret_cast<Plain*>(object)->handle = new_handle();
    return object;
}

// ------------------------------------------------------------ iteration

// Yields count new wrappers, one per step, as a managed enumerator would.
struct Items {
    PyObject_HEAD
    Py_ssize_t left;
};

PyTypeObject ItemsType = {PyVarObject_HEAD_INIT(nullptr, 0)};

// Null without an error tells the interpreter that the iteration is over. The count is lowered
// before the wrapper is made, so a step that fails is used up as well.
PyObject* items_next(PyObject* self) {
    Items* items = reinterpret_cast<Items*>(self);
    if (items->left <= 0) return nullptr;
    --items->left;
    return wrap(new_handle());
}

// Zero or a negative count gives an iterator that ends at once, because items_next tests for left
// <= 0.
PyObject* items(PyObject*, PyObject* count) {
    Py_ssize_t n = PyLong_AsSsize_t(count);
    if (n == -1 && PyErr_Occurred()) return nullptr;
    PyObject* object = ItemsType.tp_alloc(&ItemsType, 0);
    if (object != nullptr) reinterpret_cast<Items*>(object)->left = n;
    return object;
}

}  // namespace

// ---------------------------------------------------------- reverse call

// What the modules do when the managed side calls a Python implementation's
// warning(info): the handle it gives is wrapped, the method called by name,
// and every object made or received kept in the caller's cells, which the
// caller releases afterwards. The bench counts these two calls only, as it
// counts only the calls into the modules on the bound side.
extern "C" __attribute__((noinline)) int32_t tz_module_reverse_warning(PyObject* self, void* handle, PyObject** cells) {
    PyObject* info = wrap(handle);
    if (info == nullptr) return 0;
    cells[0] = info;
    PyObject* args[2] = {self, info};
    // The count of 2 includes self. The flag lets the callee change args[0] for a moment, which is
    // possible because the array is local to this function.
    PyObject* result = PyObject_VectorcallMethod(names.warning, args, 2 | PY_VECTORCALL_ARGUMENTS_OFFSET, nullptr);
    if (result == nullptr) return 0;
    cells[1] = result;
    return 1;
}

extern "C" __attribute__((noinline)) void tz_module_release(PyObject* cell) { Py_XDECREF(cell); }

namespace {

int32_t (*volatile reverse_warning)(PyObject*, void*, PyObject**) = tz_module_reverse_warning;
void (*volatile release_cell)(PyObject*) = tz_module_release;

// The managed side of the call: a fresh handle for the argument, the call,
// the cells released.
PyObject* reverse_call(PyObject*, PyObject* target) {
    PyObject* cells[2] = {nullptr, nullptr};
    int32_t status = reverse_warning(target, new_handle(), cells);
    // A failed call is reported as the returned 0, so the Python error must be cleared: returning
    // an object with an error pending isn't allowed.
    if (status == 0) PyErr_Clear();
    // Null cells are passed on as well; the release function accepts them. Two release calls are
    // therefore made whatever the outcome.
    for (PyObject* cell : cells) release_cell(cell);
    return PyLong_FromLong(status);
}

// ------------------------------------------------ instruction counting

// Toggles callgrind's collection (a no-op outside valgrind); dump(label)
// writes the counts since the last dump.
PyObject* callgrind_toggle(PyObject*, PyObject*) {
#ifdef TZ_HAVE_CALLGRIND
    CALLGRIND_TOGGLE_COLLECT;
#endif
    Py_RETURN_NONE;
}

PyObject* callgrind_dump(PyObject*, PyObject* label) {
#ifdef TZ_HAVE_CALLGRIND
    // The text belongs to the label object, so it isn't freed here. A label that isn't a str gives
    // null with an error.
    const char* text = PyUnicode_AsUTF8(label);
    if (text == nullptr) return nullptr;
    CALLGRIND_DUMP_STATS_AT(text);
#endif
    Py_RETURN_NONE;
}

PyObject* has_callgrind(PyObject*, PyObject*) {
#ifdef TZ_HAVE_CALLGRIND
    Py_RETURN_TRUE;
#else
    Py_RETURN_FALSE;
#endif
}

// Functions with a keyword argument have three parameters and don't match PyCFunction. The step
// through void (*)() keeps the compiler from warning about the cast; the METH_KEYWORDS flag tells
// Python the real signature.
#define TZ_FN(f) reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(f))

// A null getter makes a property that can be set but not read: when, value and guid raise
// AttributeError when read.
PyGetSetDef properties[] = {
    {"text", get_text_prop, set_text_prop, nullptr, nullptr},
    {"number", get_number_prop, set_number_prop, nullptr, nullptr},
    {"flag", get_flag_prop, set_flag_prop, nullptr, nullptr},
    {"member", get_member_prop, set_member_prop, nullptr, nullptr},
    {"child", get_child_prop, set_child_prop, nullptr, nullptr},
    {"when", nullptr, set_when_prop, nullptr, nullptr},
    {"value", nullptr, set_value_prop, nullptr, nullptr},
    {"guid", nullptr, set_guid_prop, nullptr, nullptr},
    {"callback", get_callback_prop, set_callback_prop, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
PyMethodDef methods[] = {
    {"move", TZ_FN(move), METH_VARARGS | METH_KEYWORDS, nullptr},
    {"make", make, METH_NOARGS, nullptr},
    {"clone", TZ_FN(clone), METH_VARARGS | METH_KEYWORDS, nullptr},
    {"save_name", TZ_FN(save_name), METH_VARARGS | METH_KEYWORDS, nullptr},
    {"save_stream", TZ_FN(save_stream), METH_VARARGS | METH_KEYWORDS, nullptr},
    {"register_stream", TZ_FN(register_stream), METH_VARARGS | METH_KEYWORDS | METH_STATIC, nullptr},
    {"sign_names", TZ_FN(sign_names), METH_VARARGS | METH_KEYWORDS | METH_STATIC, nullptr},
    {"remove_names", TZ_FN(remove_names), METH_VARARGS | METH_KEYWORDS | METH_STATIC, nullptr},
    {"failing", TZ_FN(failing), METH_VARARGS | METH_KEYWORDS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};
PyMethodDef functions[] = {
    {"use", use, METH_VARARGS, "use(enum class, io.BytesIO)"},
    {"items", items, METH_O, nullptr},
    {"bound_callback", bound_callback, METH_NOARGS, "A Callback instance bound to a managed object."},
    {"int_array", new_array<false>, METH_NOARGS, "A managed array of three ints."},
    {"object_array", new_array<true>, METH_NOARGS, "A managed array of three objects."},
    {"reverse_call", reverse_call, METH_O, "reverse_call(implementation): the managed side calls its warning(info)."},
    {"callgrind_toggle", callgrind_toggle, METH_NOARGS, nullptr},
    {"callgrind_dump", callgrind_dump, METH_O, nullptr},
    {"has_callgrind", has_callgrind, METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// The size -1 says that the module keeps its state in globals, here names, the type objects and
// the classes from use().
PyModuleDef module_def = {PyModuleDef_HEAD_INIT, "_benchbase", nullptr, -1, functions};

int add_type(PyObject* module, const char* name, PyTypeObject* type) {
    if (PyType_Ready(type) < 0) return -1;
    // PyModule_AddObject takes over a reference when it succeeds and leaves it with the caller
    // when it fails, hence the reference taken first and the release on the error path.
    Py_INCREF(type);
    if (PyModule_AddObject(module, name, reinterpret_cast<PyObject*>(type)) < 0) {
        Py_DECREF(type);
        return -1;
    }
    return 0;
}

template <bool Objects>
void set_up_array(const char* name) {
    PyTypeObject& type = ArrayOf<Objects>::type;
    type.tp_name = name;
    type.tp_basicsize = sizeof(Plain);
    type.tp_flags = Py_TPFLAGS_DEFAULT;
    type.tp_dealloc = dealloc;
    type.tp_as_mapping = &ArrayOf<Objects>::mapping;
}

}  // namespace

PyMODINIT_FUNC PyInit__benchbase() {
    // Comes first, as every later lookup by name relies on the strings. The type fields that
    // follow must also be set before PyType_Ready reads them in add_type, which fills in inherited
    // slots such as tp_alloc.
    if (!intern_names()) return nullptr;
    PlainType.tp_name = "_benchbase.Plain";
    PlainType.tp_basicsize = sizeof(Plain);
    PlainType.tp_flags = Py_TPFLAGS_DEFAULT;
    PlainType.tp_dealloc = dealloc;
    PlainType.tp_getset = properties;
    PlainType.tp_methods = methods;
    PlainType.tp_new = PyType_GenericNew;
    ItemsType.tp_name = "_benchbase.Items";
    ItemsType.tp_basicsize = sizeof(Items);
    ItemsType.tp_flags = Py_TPFLAGS_DEFAULT;
    // The object is its own iterator, so it can be walked once; a new run needs a new call of
    // items.
    ItemsType.tp_iter = PyObject_SelfIter;
    ItemsType.tp_iternext = items_next;
    HandleType.tp_name = "_benchbase.Handle";
    HandleType.tp_basicsize = sizeof(Handle);
    HandleType.tp_flags = Py_TPFLAGS_DEFAULT;
    HandleType.tp_dealloc = handle_dealloc;
    set_up_array<false>("_benchbase.IntArray");
    set_up_array<true>("_benchbase.ObjectArray");
    PyObject* module = PyModule_Create(&module_def);
    if (module == nullptr) return nullptr;
    // Callback is made from a spec and not as a static type. The global keeps the reference
    // returned here, and the module gets a second one below.
    callback_type = reinterpret_cast<PyTypeObject*>(PyType_FromSpec(&callback_spec));
    if (callback_type == nullptr || add_type(module, "Plain", &PlainType) < 0 ||
        add_type(module, "Items", &ItemsType) < 0 || add_type(module, "Handle", &HandleType) < 0 ||
        add_type(module, "IntArray", &ArrayOf<false>::type) < 0 ||
        add_type(module, "ObjectArray", &ArrayOf<true>::type) < 0 ||
        PyModule_AddObject(module, "Callback", Py_NewRef(reinterpret_cast<PyObject*>(callback_type))) < 0) {
        Py_DECREF(module);
        return nullptr;
    }
    return module;
}
