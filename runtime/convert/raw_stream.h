// What the raw binary streams of the modules share (the bytes-backed stream
// of the core module, the managed stream wrapper of the binding modules).
#pragma once

#include <Python.h>

// The name an argument goes by in the stream error texts.
inline const char* fn_stream_argument_name(PyObject* value) {
    return value == Py_None ? "None" : Py_TYPE(value)->tp_name;
}

// A C-contiguous byte view of value, or TypeError from one of the two
// formats (each takes the argument's name). Strides are asked for so that a
// non-contiguous exporter still hands its view over and the two cases can
// be told apart. Nothing is held on failure.
bool fn_acquire_contiguous(PyObject* value, Py_buffer* view, bool writable, const char* not_bytes_like,
                           const char* not_contiguous);

// An optional size or hint (0 or 1 positional arguments): -1 when absent or
// None. The arguments as the fast calling convention gives them, or a tuple.
bool fn_parse_optional_size(PyObject* const* args, Py_ssize_t given, const char* name, Py_ssize_t* size);
inline bool fn_parse_optional_size(PyObject* args, const char* name, Py_ssize_t* size) {
    return fn_parse_optional_size(&PyTuple_GET_ITEM(args, 0), PyTuple_GET_SIZE(args), name, size);
}

// writelines: write(self, line) for each line of lines; None, or null with
// the first failure.
PyObject* fn_write_lines(PyObject* self, PyObject* lines, PyObject* (*write)(PyObject*, PyObject*));

// readlines: all lines for a hint of 0 or less (the list extended with the
// stream itself); otherwise lines from the stream's iterator until their
// summed length passes the hint (or reaches it, with stop_on_reaching).
PyObject* fn_read_lines(PyObject* self, Py_ssize_t hint, bool stop_on_reaching);
