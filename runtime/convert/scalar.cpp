#include "scalar.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "bridge.h"
#include "identifiers.h"
#include "imports.h"
#include "module_support.h"
#include "surrogates.h"
#include "tolmu.h"

// ---------------------------------------------------------------- booleans

int fn_conv_py_bool_to_clr_bool(PyObject* value, int32_t* out) {
    if (!PyBool_Check(value)) {
        PyErr_Format(PyExc_TypeError, "can't build bool from '%s'", Py_TYPE(value)->tp_name);
        return 0;
    }
    *out = value == Py_True ? 1 : 0;
    return 1;
}

int32_t fn_read_py_bool(PyObject* value) { return PyObject_IsTrue(value); }

PyObject* fn_write_py_bool(int32_t value) { return PyBool_FromLong(value != 0); }

// ---------------------------------------------------------------- integers

namespace {

// 1 accepted, 0 refused (no exception), -1 the test itself failed.
int integer_acceptance(PyObject* value) {
    PyTypeObject* type = Py_TYPE(value);
    if (type == &PyLong_Type) return 1;
    if (!PyLong_Check(value) || type == &PyBool_Type) return 0;
    PyObject* enum_type = PyShImport_ImportType(PyWrpIdModuleName_Enum, PyWrpIdTypeName_EnumType);
    if (enum_type == nullptr) return -1;
    int is_member = PyObject_IsInstance(reinterpret_cast<PyObject*>(type), enum_type);
    Py_DECREF(enum_type);
    return is_member;
}

bool check_integer_argument(PyObject* value) {
    int accepted = integer_acceptance(value);
    if (accepted == 1) return true;
    if (accepted == 0)
        PyErr_Format(PyExc_TypeError, "integer argument expected, got '%s'", Py_TYPE(value)->tp_name);
    return false;
}

template <class T>
int convert_signed(PyObject* value, T* out, const char* overflow_message) {
    if (!check_integer_argument(value)) return 0;
    long read = PyLong_AsLong(value);
    if (read == -1 && PyErr_Occurred()) return 0;
    if (read < std::numeric_limits<T>::min() || read > std::numeric_limits<T>::max()) {
        PyErr_Format(PyExc_OverflowError, overflow_message, read);
        return 0;
    }
    *out = static_cast<T>(read);
    return 1;
}

template <class T>
int convert_unsigned(PyObject* value, T* out, const char* overflow_message) {
    if (!check_integer_argument(value)) return 0;
    unsigned long read = PyLong_AsUnsignedLong(value);
    if (read == static_cast<unsigned long>(-1) && PyErr_Occurred()) return 0;
    if (read > std::numeric_limits<T>::max()) {
        PyErr_Format(PyExc_OverflowError, overflow_message, read);
        return 0;
    }
    *out = static_cast<T>(read);
    return 1;
}

}  // namespace

int PyShLong_Check(PyObject* value) { return integer_acceptance(value); }

int fn_conv_py_long_to_clr_int8(PyObject* value, int8_t* out) {
    return convert_signed(value, out, "value '%li' is out of the INT8 range");
}
int fn_conv_py_ulong_to_clr_uint8(PyObject* value, uint8_t* out) {
    return convert_unsigned(value, out, "value '%lu' is out of the UINT8 range");
}
int fn_conv_py_long_to_clr_int16(PyObject* value, int16_t* out) {
    return convert_signed(value, out, "value '%li' is out of the INT16 range");
}
int fn_conv_py_ulong_to_clr_uint16(PyObject* value, uint16_t* out) {
    return convert_unsigned(value, out, "value '%lu' is out of the UINT16 range");
}
int fn_conv_py_long_to_clr_int32(PyObject* value, int32_t* out) {
    return convert_signed(value, out, "value '%li' is out of the INT32 range");
}
int fn_conv_py_ulong_to_clr_uint32(PyObject* value, uint32_t* out) {
    return convert_unsigned(value, out, "value '%lu' is out of the UINT32 range");
}

int fn_conv_py_long_to_clr_int64(PyObject* value, int64_t* out) {
    if (!check_integer_argument(value)) return 0;
    long long read = PyLong_AsLongLong(value);
    if (read == -1 && PyErr_Occurred()) return 0;
    *out = read;
    return 1;
}

int fn_conv_py_ulong_to_clr_uint64(PyObject* value, uint64_t* out) {
    if (!check_integer_argument(value)) return 0;
    unsigned long long read = PyLong_AsUnsignedLongLong(value);
    if (read == static_cast<unsigned long long>(-1) && PyErr_Occurred()) return 0;
    *out = read;
    return 1;
}

int32_t fn_read_py_vers_long(PyObject* value, int64_t* out) {
    if (PyLong_Check(value)) {
        int overflow = 0;
        long long read = PyLong_AsLongLongAndOverflow(value, &overflow);
        if (!(read == -1 && PyErr_Occurred())) {
            if (overflow == 0) {
                *out = read;
                return read >= INT32_MIN && read <= INT32_MAX ? 1 : 2;
            }
            if (overflow > 0) {
                unsigned long long unsigned_read = PyLong_AsUnsignedLongLong(value);
                if (!(unsigned_read == static_cast<unsigned long long>(-1) && PyErr_Occurred())) {
                    *out = static_cast<int64_t>(unsigned_read);
                    return 3;
                }
            }
        }
    }
    PyErr_Clear();
    PyErr_Format(PyExc_TypeError, "can't build integer value from '%s'", Py_TYPE(value)->tp_name);
    return 0;
}

PyObject* fn_write_py_long(int32_t value) { return PyLong_FromLong(value); }
PyObject* fn_write_py_ulong(uint32_t value) { return PyLong_FromUnsignedLong(value); }
PyObject* fn_write_py_longlong(int64_t value) { return PyLong_FromLongLong(value); }
PyObject* fn_write_py_ulonglong(uint64_t value) { return PyLong_FromUnsignedLongLong(value); }

// ---------------------------------------------------------- floating point

namespace {

[[gnu::always_inline]] inline bool convert_to_double(PyObject* value, double* out) {
    if (PyFloat_CheckExact(value)) {  // read in place: nothing can fail
        *out = PyFloat_AS_DOUBLE(value);
        return true;
    }
    if (PyFloat_Check(value)) {
        double read = PyFloat_AsDouble(value);
        if (read == -1.0 && PyErr_Occurred()) return false;
        *out = read;
        return true;
    }
    int accepted = tz_float_accepts_integers ? integer_acceptance(value) : 0;
    if (accepted <= 0) {
        if (accepted == 0)
            PyErr_Format(PyExc_TypeError, "numeric argument expected, got '%s'", Py_TYPE(value)->tp_name);
        return false;
    }
    long long read = PyLong_AsLongLong(value);
    if (read == -1 && PyErr_Occurred()) {
        if (!PyErr_ExceptionMatches(PyExc_OverflowError)) return false;
        PyErr_Clear();
        unsigned long long unsigned_read = PyLong_AsUnsignedLongLong(value);
        if (unsigned_read == static_cast<unsigned long long>(-1) && PyErr_Occurred()) return false;
        *out = static_cast<double>(unsigned_read);
        return true;
    }
    *out = static_cast<double>(read);
    return true;
}

}  // namespace

int fn_conv_py_float_to_clr_double(PyObject* value, double* out) { return convert_to_double(value, out) ? 1 : 0; }

int fn_conv_py_float_to_clr_float(PyObject* value, float* out) {
    double read;
    if (!convert_to_double(value, &read)) return 0;
    *out = static_cast<float>(read);
    return 1;
}

int32_t fn_read_py_double(PyObject* value, double* out) {
    double read = PyFloat_AsDouble(value);
    if (read == -1.0 && PyErr_Occurred()) return 0;
    *out = read;
    return 1;
}

PyObject* fn_write_py_double(double value) { return PyFloat_FromDouble(value); }

// -------------------------------------------------------------- characters

namespace {

// The str as UTF-16 with a leading byte-order mark; null with the error set.
PyObject* encode_utf16(PyObject* value) {
    if (!PyUnicode_Check(value)) {
        PyErr_Format(PyExc_TypeError, "can't build Char from '%s'", Py_TYPE(value)->tp_name);
        return nullptr;
    }
    if (PyUnicode_READY(value) < 0) {
        PyErr_Clear();
        PyErr_SetString(PyExc_TypeError, "unicode object is not ready");
        return nullptr;
    }
    PyObject* bytes = PyUnicode_AsUTF16String(value);
    if (bytes == nullptr && !PyErr_Occurred())
        PyErr_SetString(PyExc_TypeError, "cannot convert unicode object to byte string");
    return bytes;
}

PyObject* decode_utf16le(const char* data, Py_ssize_t size) {
    int byteorder = -1;  // little endian, a leading mark is kept as a character
    return PyUnicode_DecodeUTF16(data, size, "strict", &byteorder);
}

}  // namespace

int fn_conv_py_string_to_clr_char(PyObject* value, uint16_t* out) {
    PyObject* bytes = encode_utf16(value);
    if (bytes == nullptr) return 0;
    int result = 0;
    if (PyBytes_GET_SIZE(bytes) != 4) {
        PyErr_SetString(PyExc_TypeError, "string must contain one UTF-16 code unit");
    } else {
        std::memcpy(out, PyBytes_AS_STRING(bytes) + 2, sizeof(uint16_t));
        result = 1;
    }
    Py_DECREF(bytes);
    return result;
}

PyObject* fn_conv_clr_char_to_py_string(uint16_t unit) {
    return decode_utf16le(reinterpret_cast<const char*>(&unit), sizeof(unit));
}

PyObject* fn_write_py_char(uint16_t unit) { return fn_conv_clr_char_to_py_string(unit); }

int32_t fn_clbk_ucol_get_unicode_bytes(PyObject* value, PyObject** bytes_out, int32_t* units_out,
                                       const void** data_out) {
    PyObject* bytes = encode_utf16(value);
    if (bytes == nullptr) return 0;
    Py_ssize_t units = (PyBytes_GET_SIZE(bytes) - 2) / 2;
    if (units > INT32_MAX) {
        Py_DECREF(bytes);
        PyErr_SetString(PyExc_OverflowError, "string is too long");
        return 0;
    }
    *bytes_out = bytes;
    *units_out = static_cast<int32_t>(units);
    *data_out = PyBytes_AS_STRING(bytes) + 2;
    return 1;
}

// ----------------------------------------------------------------- strings

namespace {

// A Python str may hold surrogate code points, which no UTF-16 text can
// stand for: a lone one would come back unreadable and two in a row would
// come back as another character. They are refused with the error the
// interpreter's UTF-16 encoder gives, as characters are. One-byte storage,
// the common case, holds none and skips the test; the refusal is out of
// line.
[[gnu::noipa]] int refuse_surrogates(PyObject* str, const PyStringArg* view) {
    Py_ssize_t found = view->unit_size == 2
                           ? fn_first_surrogate(static_cast<const uint16_t*>(view->data), view->length)
                           : fn_first_surrogate(static_cast<const uint32_t*>(view->data), view->length);
    if (found < 0) return 1;
    PyObject* error = PyObject_CallFunction(PyExc_UnicodeEncodeError, "sOnns", "utf-16", str, found, found + 1,
                                            "surrogates not allowed");
    if (error != nullptr) {
        PyErr_SetObject(PyExc_UnicodeEncodeError, error);
        Py_DECREF(error);
    }
    return 0;
}

// The converter's rare turns, out of line: the converter itself then makes
// no call it returns from, and saves no registers.
[[gnu::noinline]] int refuse_kind(int kind) {
    PyErr_Format(PyExc_TypeError, "unknown unicode encoding '%i'", kind);
    return 0;
}
[[gnu::noinline]] int refuse_length() {
    PyErr_SetString(PyExc_OverflowError, "string is too long for a managed string");
    return 0;
}

// More than 16 code points of two- or four-byte storage.
template <class Unit>
[[gnu::noinline]] int check_long_storage(PyObject* str, const PyStringArg* view) {
    const auto* units = static_cast<const Unit*>(view->data);
    bool found;
    if constexpr (sizeof(Unit) == 2)
        found = tzsur::has_surrogate16_long(units, view->length);
    else
        found = tzsur::has_surrogate32_long(units, view->length);
    return found ? refuse_surrogates(str, view) : 1;
}

// Two- or four-byte storage: the scan by length, whose long test and
// refusal the converter only returns from (tail calls).
template <class Unit>
[[gnu::always_inline]] inline int view_of_wide(PyObject* str, PyStringArg* out, Py_ssize_t length) {
    if (length > INT32_MAX) return refuse_length();
    out->length = static_cast<int32_t>(length);
    out->unit_size = sizeof(Unit);
    out->data = PyUnicode_DATA(str);
    const auto* units = static_cast<const Unit*>(out->data);
    auto answer = [&](bool found) { return found ? refuse_surrogates(str, out) : 1; };
    auto long_test = [&] { return check_long_storage<Unit>(str, out); };
    if constexpr (sizeof(Unit) == 2)
        return fn_scan16(units, length, answer, long_test);
    else
        return fn_scan32(units, length, answer, long_test);
}

// The view of a ready str: one-byte storage first, then the four-byte one,
// whose test is the longer. Each kind tests the length on its own, so that
// the common ones take as few branches as they can.
[[gnu::always_inline]] inline int view_of(PyObject* str, PyStringArg* out) {
    const int kind = PyUnicode_KIND(str);
    const Py_ssize_t length = PyUnicode_GET_LENGTH(str);
    if (kind == 1) {
        if (length > INT32_MAX) return refuse_length();
        out->length = static_cast<int32_t>(length);
        out->unit_size = 1;
        out->data = PyUnicode_DATA(str);
        return 1;
    }
    if (kind == 4) return view_of_wide<uint32_t>(str, out, length);
    if (kind == 2) return view_of_wide<uint16_t>(str, out, length);
    return refuse_kind(kind);
}

[[gnu::noinline]] int view_of_unready(PyObject* str, PyStringArg* out) {
    if (PyUnicode_READY(str) < 0) {
        PyErr_Clear();
        PyErr_SetString(PyExc_TypeError, "unicode object is not ready");
        return 0;
    }
    return view_of(str, out);
}

}  // namespace

int fn_conv_py_string_to_clr_string_value(PyObject* str, PyStringArg* out) {
    if (!PyUnicode_IS_READY(str)) [[unlikely]]
        return view_of_unready(str, out);
    return view_of(str, out);
}

int fn_conv_py_string_to_clr_string(PyObject* value, PyStringArg* out) {
    if (value == Py_None) {
        out->length = -1;
        return 1;
    }
    if (!PyUnicode_Check(value)) {
        PyErr_Format(PyExc_TypeError, "can't build String from '%s'", Py_TYPE(value)->tp_name);
        return 0;
    }
    return fn_conv_py_string_to_clr_string_value(value, out);
}

int fn_conv_py_strorpath_to_clr_string(PyObject* value, PyEphStrArg* out) {
    out->temp = nullptr;
    if (value == Py_None) {
        out->str.length = -1;
        return 1;
    }
    if (PyUnicode_Check(value)) return fn_conv_py_string_to_clr_string_value(value, &out->str);
    PyObject* decoded = nullptr;
    if (!PyUnicode_FSDecoder(value, &decoded)) return 0;
    if (!fn_conv_py_string_to_clr_string_value(decoded, &out->str)) {
        Py_DECREF(decoded);
        return 0;
    }
    out->temp = decoded;
    return 1;
}

int32_t fn_read_py_string(PyObject* value, PyStringArg* out) {
    if (!PyUnicode_Check(value)) {  // the managed side may hand any object
        PyErr_Format(PyExc_TypeError, "can't build String from '%s'", Py_TYPE(value)->tp_name);
        return 0;
    }
    return fn_conv_py_string_to_clr_string_value(value, out);
}

PyObject* fn_conv_clr_string_to_py_string_value(const char* data, int64_t units) {
    if (units < 0 || units > PY_SSIZE_T_MAX / 2) {
        PyErr_SetString(PyExc_ValueError, "invalid string length");
        return nullptr;
    }
    return decode_utf16le(data, static_cast<Py_ssize_t>(units * 2));
}

// ------------------------------------------------------------ byte buffers

namespace {

int view_buffer(PyObject* value, PyBytesArg* out) {
    // Strides are asked for so that a non-contiguous exporter hands out its
    // view and the contiguity test below can tell what is wrong with it.
    if (PyObject_GetBuffer(value, out->view, PyBUF_STRIDES) < 0) {
        PyErr_Clear();
        PyErr_SetString(PyExc_BufferError, "can't get internal buffer");
        return 0;
    }
    out->held = 1;
    if (!PyBuffer_IsContiguous(out->view, 'C')) {
        PyErr_SetString(PyExc_BufferError, "buffer is not contiguous");
        return 0;
    }
    if (out->view->len >= (Py_ssize_t{1} << 31)) {
        PyErr_SetString(PyExc_BufferError, "buffer is too long");
        return 0;
    }
    out->data = out->view->buf;
    out->length = static_cast<int32_t>(out->view->len);
    return 1;
}

}  // namespace

int fn_conv_py_bytes_to_clr_bytes(PyObject* value, PyBytesArg* out) {
    if (value == Py_None) return 1;
    PyBufferProcs* procs = Py_TYPE(value)->tp_as_buffer;
    if (procs == nullptr || procs->bf_getbuffer == nullptr) {
        PyErr_Format(PyExc_TypeError, "can't build byte[] from '%s'", Py_TYPE(value)->tp_name);
        return 0;
    }
    return view_buffer(value, out);
}

int32_t fn_get_sizeof_py_byffer() { return static_cast<int32_t>(sizeof(Py_buffer)); }

void fn_create_py_byffer(void* storage) { std::memset(storage, 0, sizeof(Py_buffer)); }

int32_t fn_read_py_buffer(PyObject* value, PyBytesArg* out) { return view_buffer(value, out); }

void fn_release_py_buffer(Py_buffer* view) { PyBuffer_Release(view); }

// ------------------------------------------------ index arguments, probes

int fn_conv_py_obj_to_ssize_t(PyObject* value, Py_ssize_t* out) {
    if (!PyIndex_Check(value)) {
        PyErr_Format(PyExc_TypeError, "'%.200s' object cannot be interpreted as an integer",
                     Py_TYPE(value)->tp_name);
        return 0;
    }
    Py_ssize_t read = PyNumber_AsSsize_t(value, PyExc_OverflowError);
    if (read == -1 && PyErr_Occurred()) return 0;
    *out = read;
    return 1;
}

int fn_conv_py_optional_to_ssize_t(PyObject* args, Py_ssize_t* out) {
    return fn_conv_py_optional_value_to_ssize_t(PyTuple_GET_ITEM(args, 0), out);
}

int fn_conv_py_optional_value_to_ssize_t(PyObject* value, Py_ssize_t* out) {
    if (value == Py_None) return 1;
    if (!PyIndex_Check(value)) {
        PyErr_Format(PyExc_TypeError, "argument should be integer or None, not '%.200s'", Py_TYPE(value)->tp_name);
        return 0;
    }
    return fn_conv_py_obj_to_ssize_t(value, out);
}

bool PyShlObject_HasLength(PyObject* value) {
    PyTypeObject* type = Py_TYPE(value);
    return (type->tp_as_sequence != nullptr && type->tp_as_sequence->sq_length != nullptr) ||
           (type->tp_as_mapping != nullptr && type->tp_as_mapping->mp_length != nullptr);
}

bool PyShlObject_HasIter(PyObject* value) { return Py_TYPE(value)->tp_iter != nullptr || PySequence_Check(value); }

// ------------------------------------------------------------ handle probes

bool fn_is_sealtp_instance(PyObject* value) {
    PyTypeObject* type = Py_TYPE(value);
    if ((type->tp_flags & Py_TPFLAGS_HEAPTYPE) || type->tp_basicsize < static_cast<Py_ssize_t>(sizeof(PySealTpObject)))
        return false;
    if (type->tp_dict == nullptr) return false;
    PyObject* marker = PyDict_GetItemWithError(type->tp_dict, PyWrpIdMarkattr_Handle);
    if (marker == nullptr) {
        PyErr_Clear();
        return false;
    }
    return marker == Py_Ellipsis;
}

namespace {

bool is_host_marked_sealtp(PyObject* value, int32_t* kind) {
    PyTypeObject* type = Py_TYPE(value);
    if ((type->tp_flags & Py_TPFLAGS_HEAPTYPE) || type->tp_basicsize < static_cast<Py_ssize_t>(sizeof(PySealTpObject)))
        return false;
    return fn_is_instance_has_host_markattr(value, kind);
}

// The handle of a safe-handle attribute for a probe: held by the thread's
// holding scope; outside one taken only when something else holds the
// object too (the caller uses the handle before any Python code runs), as
// one that only this lookup holds (made afresh) dies at its release.
void* lent_safe_handle(PyObject* attribute) {
    void* handle = reinterpret_cast<PyShSafeTargetHandleObject*>(attribute)->handle;
    if (handle == nullptr || fn_hold_lent(attribute) || Py_REFCNT(attribute) > 1) return handle;
    return nullptr;
}

PyObject* handle_attribute(PyObject* value, bool* kept);

// Shared rule of the two not-null probes; reference_only refuses
// value-type instances. The attribute is looked up as ordinary attribute
// lookup finds it: in the instance, else on its type (a property,
// __getattr__, a class attribute).
int32_t probe_handle(PyObject* value, VariantArg* out, bool reference_only) {
    bool kept = false;
    if (PyObject* attribute = handle_attribute(value, &kept)) {
        void* handle = nullptr;
        int32_t kind = 0;
        if (attribute == Py_Ellipsis) {
            if (fn_is_sealtp_instance(value)) {
                auto* sealed = reinterpret_cast<PySealTpObject*>(value);
                if (!reference_only || sealed->kind == 0) {
                    handle = sealed->handle;
                    kind = sealed->kind;
                }
            }
        } else {
            handle = lent_safe_handle(attribute);
        }
        Py_DECREF(attribute);
        if (handle != nullptr) {
            out->kind = kind;
            out->value = handle;
            return 1;
        }
    }
    int32_t kind = -1;
    if (is_host_marked_sealtp(value, &kind) && (!reference_only || kind == 0)) {
        out->kind = kind;
        out->value = reinterpret_cast<PySealTpObject*>(value)->handle;
        return 1;
    }
    return 0;
}

}  // namespace

namespace {

// Whether instances of the type keep their attributes in a dictionary the
// interpreter manages, which it may fail to make (the pointer to it is null
// then, with the attributes still there).
bool has_managed_dict(PyTypeObject* type) {
#ifdef Py_TPFLAGS_MANAGED_DICT
    return (type->tp_flags & Py_TPFLAGS_MANAGED_DICT) != 0;
#else
    (void)type;
    return false;
#endif
}

// The value of an object's _velqoru_handle as ordinary attribute lookup
// finds it when it is Ellipsis or a safe-handle object: a new reference, or
// null (no error pending) for a missing attribute, a failed lookup or
// another value. *kept tells whether it is the object the instance keeps in
// its own dictionary. The common case, a generic lookup on a type with no
// attribute of that name, reads the dictionary alone, and an object without
// one (a str, a Python implementation that set no attribute yet) has none;
// any other runs the lookup.
PyObject* handle_attribute(PyObject* value, bool* kept) {
    PyTypeObject* type = Py_TYPE(value);
    PyObject** dict = nullptr;
    PyObject* attribute = nullptr;
    if (type->tp_getattro == PyObject_GenericGetAttr && _PyType_Lookup(type, PyWrpIdMarkattr_Handle) == nullptr &&
        ((dict = _PyObject_GetDictPtr(value)) != nullptr || !has_managed_dict(type))) {
        if (dict == nullptr || *dict == nullptr) return nullptr;
        attribute = Py_XNewRef(PyDict_GetItemWithError(*dict, PyWrpIdMarkattr_Handle));
        *kept = attribute != nullptr;
    } else {
        if (dict == nullptr) dict = _PyObject_GetDictPtr(value);
        attribute = PyObject_GetAttr(value, PyWrpIdMarkattr_Handle);
        if (attribute != nullptr && dict != nullptr && *dict != nullptr) {
            PyObject* stored = PyDict_GetItemWithError(*dict, PyWrpIdMarkattr_Handle);
            if (stored == nullptr) PyErr_Clear();
            *kept = stored == attribute;
        }
    }
    if (attribute != nullptr && (attribute == Py_Ellipsis || fn_is_safe_handle(attribute))) return attribute;
    Py_XDECREF(attribute);
    PyErr_Clear();
    return nullptr;
}

}  // namespace

int32_t fn_get_clr_obj_handle_from_attr(PyObject* value, void** out, PyObject** owner) {
    bool kept = false;
    PyObject* attribute = handle_attribute(value, &kept);
    *out = attribute != nullptr && attribute != Py_Ellipsis
               ? reinterpret_cast<PyShSafeTargetHandleObject*>(attribute)->handle
               : nullptr;
    if (*out == nullptr) {
        Py_XDECREF(attribute);
        return 0;
    }
    Py_XSETREF(*owner, attribute);
    return 1;
}

void* fn_get_clr_obj_kept_handle(PyObject* value) {
    bool kept = false;
    PyObject* attribute = handle_attribute(value, &kept);
    if (attribute == nullptr) return nullptr;
    void* handle = nullptr;
    if (attribute != Py_Ellipsis) {
        handle = reinterpret_cast<PyShSafeTargetHandleObject*>(attribute)->handle;
        if (handle != nullptr && !fn_hold_lent(attribute) && !kept) handle = nullptr;
    }
    Py_DECREF(attribute);  // a held or kept one lives on
    return handle;
}

namespace {

// Frees a thread's array of held objects when the thread ends.
struct HeldArray {
    ~HeldArray() {
        LentThread& thread = LentHandles::thread;
        std::free(thread.held);
        thread.held = nullptr;
        thread.count = thread.capacity = 0;
    }
};

// Room for one more item in a growing array (doubling from first); false,
// the array as it was, when there is no memory for it.
template <class T>
bool room_for_one(T*& items, size_t count, size_t& capacity, size_t first) {
    if (count < capacity) return true;
    size_t grown_capacity = capacity == 0 ? first : 2 * capacity;
    auto* grown = static_cast<T*>(std::realloc(items, grown_capacity * sizeof(T)));
    if (grown == nullptr) return false;
    items = grown;
    capacity = grown_capacity;
    return true;
}

}  // namespace

namespace {

bool room_for_held(LentThread& thread) {
    static thread_local HeldArray array;  // made with the thread's first array
    (void)array;
    return room_for_one(thread.held, thread.count, thread.capacity, 16);
}

}  // namespace

bool fn_hold_lent(PyObject* owner) {
    LentThread& thread = LentHandles::thread;
    if (thread.holding == 0) return false;
    // out of memory: lent unheld, as outside a scope
    if (thread.count == thread.capacity && !room_for_held(thread)) return false;
    thread.held[thread.count++] = Py_NewRef(owner);
    return true;
}

void fn_release_lent(LentThread& thread, size_t mark) {
    // taken off before its release, which may run Python code (and open
    // scopes of its own above the mark)
    while (thread.count > mark) Py_DECREF(thread.held[--thread.count]);
}

void LendScope::close() {
    for (LendScope** link = &LentHandles::open; *link != nullptr; link = &(*link)->next_) {
        if (*link == this) {
            *link = next_;
            break;
        }
    }
    close_kept();
}

void LendScope::close_kept() {
    if (auto* thread = reinterpret_cast<LentThread*>(thread_ & ~kKeeps)) release_held(thread);
    if (LentHandles::replaced_count != 0) fn_release_replaced_handles();
}

bool LendScope::keep_if_lent(void* handle) {
    bool lent = false;
    for (LendScope* scope = LentHandles::open; scope != nullptr; scope = scope->next_) {
        if (scope->lends(handle)) {
            scope->keep_replaced();
            lent = true;
        }
    }
    return lent;
}

bool LendScope::lent_anywhere(void* handle) {
    for (const LendScope* scope = LentHandles::open; scope != nullptr; scope = scope->next_)
        if (scope->lends(handle)) return true;
    return false;
}

void fn_release_replaced_handles() {
    // Each taken off before its release, which may run Python code (that
    // closes or opens scopes and replaces handles of its own): the search
    // starts again after each.
    for (size_t i = LentHandles::replaced_count; i > 0;) {
        void* handle = LentHandles::replaced[--i];
        if (LendScope::lent_anywhere(handle)) continue;
        LentHandles::replaced[i] = LentHandles::replaced[--LentHandles::replaced_count];
        PyShWrp_FreeGcHandlePtr(handle);
        i = LentHandles::replaced_count;
    }
}

void fn_release_replaced(void* handle) {
    if (!LendScope::keep_if_lent(handle)) return PyShWrp_FreeGcHandlePtr(handle);
    if (!room_for_one(LentHandles::replaced, LentHandles::replaced_count, LentHandles::replaced_capacity, 4))
        return PyShWrp_FreeGcHandlePtr(handle);  // out of memory: released at once
    LentHandles::replaced[LentHandles::replaced_count++] = handle;
}

bool AttrHandle::read(PyObject* value) { return fn_get_clr_obj_handle_from_attr(value, &handle, &owner) == 1; }

int32_t fn_conv_py_obj_to_clr_refobj_not_null_handle(PyObject* value, void** out) {
    VariantArg variant{0, nullptr};
    if (!probe_handle(value, &variant, true)) return 0;
    *out = variant.value;
    return 1;
}

int32_t fn_conv_py_obj_to_clr_gen_not_null_handle(PyObject* value, VariantArg* out) {
    return probe_handle(value, out, false);
}

int32_t fn_conv_py_obj_to_clr_gen_handle(PyObject* value, VariantArg* out) {
    if (value == Py_None) {
        out->kind = 0;
        out->value = nullptr;
        return 1;
    }
    return probe_handle(value, out, false);
}

// ------------------------------------------------ by-reference parameters

int fn_conv_py_orefpar_to_clr_orefpar(PyObject* value, PyObject** out) {
    if (!PyList_CheckExact(value)) {
        PyErr_Format(PyExc_TypeError, "argument should be empty list, not '%.200s'", Py_TYPE(value)->tp_name);
        return 0;
    }
    *out = value;
    return 1;
}

int fn_conv_py_parbyref_to_clr_parbyref(PyObject* value, PyParamByRef* ref) {
    if (!PyList_CheckExact(value) || PyList_GET_SIZE(value) == 0) {
        PyErr_Format(PyExc_TypeError, "argument should be list contains default value, not '%.200s'",
                     Py_TYPE(value)->tp_name);
        return 0;
    }
    ref->list = value;
    return ref->convert(PyList_GET_ITEM(value, 0), ref->context) == 1 ? 1 : 0;
}

int32_t fn_push_parbyref_outvalue(PyObject* list, PyObject* value) {
    if (PyList_GET_SIZE(list) > 0) return PyList_SetItem(list, 0, value) == 0 ? 0 : -1;  // steals value
    int status = PyList_Append(list, value);
    Py_DECREF(value);
    return status == 0 ? 0 : -1;
}
