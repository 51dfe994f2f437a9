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
#include <type_traits>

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
// The handle of the safe-handle object under an object's _velqoru_handle,
// for a record that outlives the conversion: the object is held by the
// running thread's holding scope (see LendScope); outside one, only a safe
// handle the object keeps in its own dictionary is taken (the instance
// keeps it alive while the caller holds the instance), null for any other.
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

// Handles lent for a call. A call's conversions read handles out of
// Python objects without taking a reference to what owns them, and the
// managed side uses them until the call returns; converting a later
// argument, or a reverse call during the managed call, may run Python code
// that drops a safe-handle object (and with it its handle) or constructs a
// bound object again (which replaces its handle). A LendScope is open for a
// call's conversions and the call itself and answers both:
//
// - Holding. Once hold() was called, the probes below and
//   fn_get_clr_obj_kept_handle hold each safe-handle object they take a
//   handle from (also one the lookup made afresh) until the scope closes.
//   The held objects are the running thread's (a thread-local array, looked
//   up only by a scope that holds): Python code run during a call may let
//   another thread run its own calls, whose scopes close in their own order.
//   A call whose arguments are all bound objects of exactly their declared
//   type, whose handles are read in place, never holds and never looks the
//   thread up.
// - Replaced handles. The open scopes of all threads are linked in one list
//   (the interpreter lock guards it), and each says which handles it was
//   lent (its call's converted records, through lends(), and what it was
//   given with lend()). A handle a construction replaces is kept while an
//   open scope was lent it and released at once otherwise
//   (fn_release_replaced); a kept one is released when the last scope lent
//   it closes.
struct LentThread {
    PyObject** held = nullptr;
    size_t count = 0;
    size_t capacity = 0;
    int holding = 0;  // the thread's open scopes that hold
};
class LendScope;
struct LentHandles {
    static inline thread_local LentThread thread;
    static inline LendScope* open = nullptr;  // the open scopes of all threads, newest first
    static inline void** replaced = nullptr;  // replaced handles an open scope was lent
    static inline size_t replaced_count = 0;
    static inline size_t replaced_capacity = 0;
};
// Holds owner for the running thread's innermost holding scope: false
// (nothing held) when the thread has none.
bool fn_hold_lent(PyObject* owner);
void fn_release_lent(LentThread& thread, size_t mark);
// Releases the replaced handles no open scope was lent any more.
void fn_release_replaced_handles();
// Releases the handle a bound object owned before a construction of it
// gave it another: kept while an open scope was lent it (an argument
// converted before, the object whose method runs when its call has a
// scope, the object being compared), released at once otherwise.
void fn_release_replaced(void* handle);
class LendScope {
public:
    // Whether one of the records a scope was made with holds handle.
    using Lends = bool (*)(const void* records, void* handle);
    LendScope() : LendScope(nullptr, static_cast<const void*>(nullptr)) {}
    template <class Records>
    LendScope(Lends lends, const Records* records)
        : next_(LentHandles::open), lends_(lends), records_(reinterpret_cast<uintptr_t>(records)) {
        if constexpr (!std::is_void_v<Records>) static_assert(alignof(Records) > kLent, "the records' address carries kLent");
        LentHandles::open = this;
    }
    LendScope(const LendScope&) = delete;
    LendScope& operator=(const LendScope&) = delete;
    ~LendScope() {
        // A thread's scopes close in order: only a call of another thread
        // ends with newer scopes open. A scope that neither holds nor was
        // lent a replaced handle only unlinks itself.
        if (LentHandles::open != this) {
            close();
            return;
        }
        LentHandles::open = next_;
        if (thread_ != 0) close_holding_or_keeping();
    }
    // From now on the probes hold what they lend for this scope. Called
    // before the scope's values are converted, when no Python code has run
    // in the scope yet and so no replaced handle can have been kept for it
    // (kKeeps).
    void hold() {
        if (thread_ > kKeeps) return;  // holds already
        LentThread* thread = &LentHandles::thread;
        thread_ = reinterpret_cast<uintptr_t>(thread);
        mark_ = thread->count;
        ++thread->holding;
    }
    // The scope's call was lent handle besides its records (the handle of
    // the object whose method it calls or that it compares).
    void lend(void* handle) {
        lent_ = handle;
        records_ |= kLent;
    }
    bool lends(void* handle) const {
        if ((records_ & kLent) != 0 && handle == lent_) return true;
        return lends_ != nullptr && lends_(reinterpret_cast<const void*>(records_ & ~kLent), handle);
    }
    // Whether an open scope, in any thread, was lent a handle that is being
    // replaced: each such scope then releases, as it closes, the replaced
    // handles no open scope was lent any more (fn_release_replaced).
    static bool keep_if_lent(void* handle);
    // Whether an open scope, in any thread, was lent handle.
    static bool lent_anywhere(void* handle);

private:
    // Flags in the low bit of a pointer-sized field (what they tag is
    // aligned): records_ holds lent_ (lend()); thread_ kept a replaced
    // handle.
    static constexpr uintptr_t kLent = 1, kKeeps = 1;
    void close();
    void close_holding_or_keeping() {
        if ((thread_ & kKeeps) != 0) {
            close_kept();
            return;
        }
        release_held(reinterpret_cast<LentThread*>(thread_));
    }
    void close_kept();  // unlinked already
    void release_held(LentThread* thread) {
        --thread->holding;
        if (thread->count > mark_) fn_release_lent(*thread, mark_);
    }
    void keep_replaced() { thread_ |= kKeeps; }
    LendScope* next_;
    Lends lends_;
    uintptr_t records_;  // the records, and kLent
    void* lent_;         // with kLent
    uintptr_t thread_ = 0;  // the holding thread (hold()), and kKeeps
    size_t mark_;           // set by hold()
};

// A scope that holds from the start: for a caller of the probes that uses
// the handle it got after running Python code, or that may be given a safe
// handle the lookup makes afresh.
class HoldingScope : public LendScope {
public:
    HoldingScope() { hold(); }
    template <class Records>
    HoldingScope(Lends lends, const Records* records) : LendScope(lends, records) { hold(); }
};
// The Lends of a scope whose record is one VariantArg.
inline bool fn_variant_lends(const void* record, void* handle) {
    return static_cast<const VariantArg*>(record)->value == handle;
}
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
