// Managed streams as Python file objects (_StreamWrapper), Python file
// objects as managed streams, and the native-memory view lent to them.
#pragma once

#include <Python.h>

#include <string>

#include "../common/export.h"
#include "../convert/records.h"
#include "host.h"

struct PyShStreamObject {
    PySealTpObject base;
    int32_t closed;
};

// Memory lent to a Python call (a file object's write or readinto). The
// view owns it, so an export kept past the call keeps the view and its
// memory alive and never reaches the managed caller's memory: the bytes
// are copied in before the call (write) or out after it (readinto). The
// loan ends when the call returns: the view then refuses new exports.
struct PyShlBufferView {
    PyObject_HEAD
    void* data;        // the view's own memory (PyMem), capacity bytes
    int64_t length;    // the bytes lent
    int64_t capacity;
    int32_t readonly;
    int32_t exports;  // buffer exports not yet released
    int32_t revoked;  // 1 once the loan has ended
};

extern PyTypeObject wrpPye_tyds_StreamWrapper;
extern PyTypeObject wrpPye_tyds_ShlBufferView;

// The host of "Tazvel.Braxil.Interop.SiApiStream".
const HostBase& PyHost_ph_Stream();

int wrpPye_conv_py_to_clr_stream(PyObject* value, VariantArg* out);
// Whether no built-in type that the type test below names has been made a
// virtual subclass of a file base (io.RawIOBase.register(str), or the
// same with another base the converter tests), as of the last abc
// registration: asked again only when the abc module's cache token has
// moved. False (the refusal not sure) when that cannot be told.
bool fn_builtins_are_no_streams();
// True for a value of an exact built-in type that is never a stream (str,
// bytes, bytearray, int, float, bool, list, tuple, dict): it carries no
// handle and derives from no file base, so the converter refuses it, unless
// such a type was registered with a file base.
// A file object is its own iterator, which none of those types is: it is
// told by that slot alone; anything else by the type's subclass flags, then
// the types.
inline bool fn_never_a_stream(PyObject* value) {
    PyTypeObject* type = Py_TYPE(value);
    if (type->tp_iternext != nullptr) return false;
    const unsigned long flags = type->tp_flags;
    bool builtin;
    if (flags & (Py_TPFLAGS_UNICODE_SUBCLASS | Py_TPFLAGS_LONG_SUBCLASS))
        builtin = type == &PyUnicode_Type || type == &PyLong_Type || type == &PyBool_Type;
    else if (flags & (Py_TPFLAGS_BYTES_SUBCLASS | Py_TPFLAGS_LIST_SUBCLASS | Py_TPFLAGS_TUPLE_SUBCLASS | Py_TPFLAGS_DICT_SUBCLASS))
        builtin = type == &PyBytes_Type || type == &PyList_Type || type == &PyTuple_Type || type == &PyDict_Type;
    else
        builtin = type == &PyFloat_Type || type == &PyByteArray_Type;
    return builtin && fn_builtins_are_no_streams();
}
PyObject* wrpPye_conv_clr_to_py_stream(const VariantArg& value);
bool wrpPye_uafn_stream_invalidate();
bool wrpPye_bltp_stream_is_not_valid(std::string& message);
// A new view owning a copy of length bytes of data.
PyObject* fn_create_shlbuffer_view(const void* data, int64_t length, int32_t readonly);

PyObject* wrpPye_tpsb_stream_tp_new(PyTypeObject* type, PyObject* args, PyObject* kwargs);
void wrpPye_init_fields_stream(PyObject* self);
// True when the managed stream can seek; false with TypeError raised.
bool fn_check_stream_is_seekable(PyObject* self);
// A line, or the bytes up to the end, read from the managed stream; a
// negative limit reads without one. New bytes object or null.
PyObject* fn_stream_read_line_impl(PyObject* self, Py_ssize_t limit);
PyObject* fn_stream_read_bytes_impl(PyObject* self, Py_ssize_t limit);

// The raw-I/O callbacks: the managed side drives a Python file object.
TZ_EXPORT int32_t fn_clbk_rawio_write(PyObject* file, const void* source, int32_t count);
TZ_EXPORT int32_t fn_clbk_rawio_write_byte(PyObject* file, int32_t value);
TZ_EXPORT int32_t fn_clbk_rawio_read(PyObject* file, void* destination, int32_t count);
TZ_EXPORT int32_t fn_clbk_rawio_readbyte(PyObject* file);
TZ_EXPORT int64_t fn_clbk_rawio_seek(PyObject* file, int64_t offset, int32_t whence);
TZ_EXPORT int32_t fn_clbk_rawio_truncate(PyObject* file, int64_t size);
TZ_EXPORT int32_t fn_clbk_rawio_flush(PyObject* file);
TZ_EXPORT void fn_clbk_rawio_close(PyObject* file);
TZ_EXPORT int32_t fn_clbk_rawio_readable(PyObject* file);
TZ_EXPORT int32_t fn_clbk_rawio_writable(PyObject* file);
TZ_EXPORT int32_t fn_clbk_rawio_seekable(PyObject* file);
TZ_EXPORT int64_t fn_clbk_rawio_tell(PyObject* file);
TZ_EXPORT int64_t fn_clbk_rawio_length(PyObject* file);
