// Managed streams as Python file objects (_StreamWrapper), Python file
// objects as managed streams, and the native-memory view lent to them.
#pragma once

#include <Python.h>

#include <string>

#include "../common/export.h"
#include "../convert/records.h"

struct PyShStreamObject {
    PySealTpObject base;
    int32_t closed;
};

struct PyShlBufferView {
    PyObject_HEAD
    void* data;
    int64_t length;
    int32_t readonly;
};

extern PyTypeObject wrpPye_tyds_StreamWrapper;
extern PyTypeObject wrpPye_tyds_ShlBufferView;

int wrpPye_conv_py_to_clr_stream(PyObject* value, VariantArg* out);
PyObject* wrpPye_conv_clr_to_py_stream(const VariantArg& value);
bool wrpPye_uafn_stream_invalidate();
bool wrpPye_bltp_stream_is_not_valid(std::string& message);
PyObject* fn_create_shlbuffer_view(void* data, int64_t length, int32_t readonly);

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
