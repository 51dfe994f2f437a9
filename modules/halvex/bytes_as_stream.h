// BytesAsStream: a seekable raw binary stream over a caller's buffer.
//
// The stream never grows and never copies the buffer: reads and writes go
// straight to the caller's memory and writing stops at its end.
#pragma once

#include <Python.h>

#include <cstdint>

struct PyShlBytesAsStreamObject {
    PyObject_HEAD
    Py_buffer view;        // the wrapped object's buffer, held until close
    int32_t closed;        // 1 once the view was released
    int32_t held;          // 1 once construction acquired the view
    int32_t readable;
    int32_t writable;
    Py_ssize_t position;   // 0..view.len
};

extern PyTypeObject wrpPye_tyds_FFFFFFFF_BytesAsStream;
