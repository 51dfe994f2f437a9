// Scalar, string and byte conversions, index arguments, handle probes and
// by-reference parameters.
//
// Argument converters take (value, output) and return 1 converted or 0
// failed with an exception set; they serve as "O&" items of the argument
// parser. Handle probes return 0 without an exception: "not a bound
// object". Read and write callbacks are handed to the managed side.
#pragma once

#include <Python.h>

#include <cstddef>
#include <cstdint>

#include "records.h"
#include "../common/export.h"

// Each module says whether its float converters accept integers (the
// binding modules do, the core module does not).
extern const bool tz_float_accepts_integers;

// True (OverflowError raised) when an index or count is outside the signed
// 32-bit range; format takes the value as %zi.
inline constexpr char kIndexOutOfInt32[] = "the index (%zi) is out of the INT32 range";
inline bool fn_out_of_int32(Py_ssize_t value, const char* format = kIndexOutOfInt32) {
    if (value >= INT32_MIN && value <= INT32_MAX) return false;
    PyErr_Format(PyExc_OverflowError, format, value);
    return true;
}

// A. Booleans
int fn_conv_py_bool_to_clr_bool(PyObject* value, int32_t* out);
TZ_EXPORT int32_t fn_read_py_bool(PyObject* value);
TZ_EXPORT PyObject* fn_write_py_bool(int32_t value);

// B. Integers
int PyShLong_Check(PyObject* value);
int fn_conv_py_long_to_clr_int8(PyObject* value, int8_t* out);
int fn_conv_py_ulong_to_clr_uint8(PyObject* value, uint8_t* out);
int fn_conv_py_long_to_clr_int16(PyObject* value, int16_t* out);
int fn_conv_py_ulong_to_clr_uint16(PyObject* value, uint16_t* out);
int fn_conv_py_long_to_clr_int32(PyObject* value, int32_t* out);
int fn_conv_py_ulong_to_clr_uint32(PyObject* value, uint32_t* out);
int fn_conv_py_long_to_clr_int64(PyObject* value, int64_t* out);
int fn_conv_py_ulong_to_clr_uint64(PyObject* value, uint64_t* out);
TZ_EXPORT int32_t fn_read_py_vers_long(PyObject* value, int64_t* out);
TZ_EXPORT PyObject* fn_write_py_long(int32_t value);
TZ_EXPORT PyObject* fn_write_py_ulong(uint32_t value);
TZ_EXPORT PyObject* fn_write_py_longlong(int64_t value);
TZ_EXPORT PyObject* fn_write_py_ulonglong(uint64_t value);

// C. Floating point
int fn_conv_py_float_to_clr_double(PyObject* value, double* out);
int fn_conv_py_float_to_clr_float(PyObject* value, float* out);
TZ_EXPORT int32_t fn_read_py_double(PyObject* value, double* out);
TZ_EXPORT PyObject* fn_write_py_double(double value);

// D. Characters (one UTF-16 code unit)
int fn_conv_py_string_to_clr_char(PyObject* value, uint16_t* out);
PyObject* fn_conv_clr_char_to_py_string(uint16_t unit);
TZ_EXPORT PyObject* fn_write_py_char(uint16_t unit);
TZ_EXPORT int32_t fn_clbk_ucol_get_unicode_bytes(PyObject* value, PyObject** bytes_out, int32_t* units_out,
                                                  const void** data_out);

// E. Strings. A str holding a surrogate code point is refused with the
// UTF-16 encoder's UnicodeEncodeError: the managed side could not give it
// back. Managed strings are decoded strictly (UnicodeDecodeError).
int fn_conv_py_string_to_clr_string_value(PyObject* str, PyStringArg* out);
int fn_conv_py_string_to_clr_string(PyObject* value, PyStringArg* out);
int fn_conv_py_strorpath_to_clr_string(PyObject* value, PyEphStrArg* out);
TZ_EXPORT int32_t fn_read_py_string(PyObject* value, PyStringArg* out);
PyObject* fn_conv_clr_string_to_py_string_value(const char* data, int64_t units);

// F. Byte buffers
int fn_conv_py_bytes_to_clr_bytes(PyObject* value, PyBytesArg* out);
TZ_EXPORT int32_t fn_get_sizeof_py_byffer();
TZ_EXPORT void fn_create_py_byffer(void* storage);
TZ_EXPORT int32_t fn_read_py_buffer(PyObject* value, PyBytesArg* out);
TZ_EXPORT void fn_release_py_buffer(Py_buffer* view);
// Releases the view of a converted byte argument when one is held.
inline void fn_release_bytes_arg(PyBytesArg* arg) {
    if (arg->held) {
        PyBuffer_Release(arg->view);
        arg->held = 0;
    }
}

// G. Index arguments and protocol probes
int fn_conv_py_obj_to_ssize_t(PyObject* value, Py_ssize_t* out);
int fn_conv_py_optional_to_ssize_t(PyObject* args, Py_ssize_t* out);
// The same for the value itself (None leaves *out as it is).
int fn_conv_py_optional_value_to_ssize_t(PyObject* value, Py_ssize_t* out);
bool PyShlObject_HasLength(PyObject* value);
bool PyShlObject_HasIter(PyObject* value);

// H. Managed handles held by Python objects (probes: 0, no exception)
// The handle of an object's _velqoru_handle safe-handle attribute: 1 with
// *owner set to a new reference to the safe-handle object (an earlier one
// released), which the caller holds until its last use of the handle, since
// the handle dies with that object; a lookup may make it afresh (a property,
// __getattr__) and Python code run meanwhile may drop the stored one.
int32_t fn_get_clr_obj_handle_from_attr(PyObject* value, void** out, PyObject** owner);
// The handle of the safe-handle object an instance keeps under
// _velqoru_handle in its own dictionary, for a record that outlives the
// conversion (the instance keeps it alive while the caller holds the
// instance); null for any other (one a property or __getattr__ makes
// afresh would die before the managed side used the record).
void* fn_get_clr_obj_kept_handle(PyObject* value);
// fn_get_clr_obj_handle_from_attr held for a scope.
struct AttrHandle {
    void* handle = nullptr;
    PyObject* owner = nullptr;
    AttrHandle() = default;
    AttrHandle(const AttrHandle&) = delete;
    AttrHandle& operator=(const AttrHandle&) = delete;
    ~AttrHandle() { Py_XDECREF(owner); }
    bool read(PyObject* value);
};
// Handles lent for a call. The probes below and fn_get_clr_obj_kept_handle
// give the handle of a safe-handle object without taking a reference to
// it (the instance or attribute holding it keeps it). Converting a later
// argument, or a reverse call during the managed call, may run Python code
// that drops that object and with it the handle. While a LendScope is open
// (a call's conversions and the call itself), each such object is held
// until the scope closes; outside one, the handle is used before any
// Python code runs. The held objects and the open scopes are the running
// thread's: Python code run during a call may let another thread run its
// own calls, whose scopes close in their own order.
//
// A thread's held objects (its outermost open scope's from index 0) and
// open scopes; a scope looks them up once.
struct LentThread {
    PyObject** held = nullptr;
    size_t count = 0;
    size_t capacity = 0;
    int open = 0;
};
struct LentHandles {
    static inline thread_local LentThread thread;
    // Handles a construction replaced while a scope was open in any thread
    // (see fn_release_replaced), released when no scope is open any more.
    static inline int calls = 0;  // the scopes open in all threads
    static inline void** replaced = nullptr;
    static inline size_t replaced_count = 0;
    static inline size_t replaced_capacity = 0;
};
void fn_hold_lent_grow(LentThread& thread, PyObject* owner);
void fn_release_lent(LentThread& thread, size_t mark);
void fn_release_replaced_handles();
// Releases the handle a bound object owned before a construction of it
// gave it another. Inside a scope the old handle may still be lent to the
// call (an argument converted before, the object being compared) while
// Python code, a later conversion or a reverse call, constructs the object
// again: it is then released when no scope is open any more.
void fn_release_replaced(void* handle);
inline void fn_hold_lent(PyObject* owner) {
    LentThread& thread = LentHandles::thread;
    if (thread.open == 0) return;
    if (thread.count == thread.capacity) return fn_hold_lent_grow(thread, owner);
    thread.held[thread.count++] = Py_NewRef(owner);
}
class LendScope {
public:
    LendScope() : thread_(LentHandles::thread), mark_(thread_.count) {
        ++thread_.open;
        ++LentHandles::calls;
    }
    LendScope(const LendScope&) = delete;
    LendScope& operator=(const LendScope&) = delete;
    ~LendScope() {
        --thread_.open;
        --LentHandles::calls;
        if (thread_.count > mark_) fn_release_lent(thread_, mark_);
        if (LentHandles::calls == 0 && LentHandles::replaced_count != 0) fn_release_replaced_handles();
    }

private:
    LentThread& thread_;
    size_t mark_;
};
int32_t fn_conv_py_obj_to_clr_refobj_not_null_handle(PyObject* value, void** out);
int32_t fn_conv_py_obj_to_clr_gen_not_null_handle(PyObject* value, VariantArg* out);
int32_t fn_conv_py_obj_to_clr_gen_handle(PyObject* value, VariantArg* out);
// True when the object is an instance of a bound sealed type with the
// PySealTpObject record (a static type that carries the handle marker).
bool fn_is_sealtp_instance(PyObject* value);

// I. By-reference and out parameters
int fn_conv_py_orefpar_to_clr_orefpar(PyObject* value, PyObject** out);
int fn_conv_py_parbyref_to_clr_parbyref(PyObject* value, PyParamByRef* ref);
int32_t fn_push_parbyref_outvalue(PyObject* list, PyObject* value);
