/*
 * Gives raw streams their buffer access, optional size parsing and line loops. Lines are read
 * through Python iteration and written through a callback that the stream passes in. PyIter_Next
 * returns null both at the end and on failure, so the loops look at the pending exception
 * afterwards.
 */
#include "raw_stream.h"

#include "identifiers.h"
#include "module_support.h"
#include "scalar.h"

bool fn_acquire_contiguous(PyObject* value, Py_buffer* view, bool writable, const char* not_bytes_like,
                           const char* not_contiguous) {
    // With writable set, a read-only exporter already fails here and gets the not_bytes_like text.
    // After success the caller must release the view.
    if (PyObject_GetBuffer(value, view, PyBUF_STRIDES | (writable ? PyBUF_WRITABLE : 0)) < 0) {
        PyErr_Clear();
        PyErr_Format(PyExc_TypeError, not_bytes_like, fn_stream_argument_name(value));
        return false;
    }
    if (!PyBuffer_IsContiguous(view, 'C')) {
        PyBuffer_Release(view);
        PyErr_Format(PyExc_TypeError, not_contiguous, fn_stream_argument_name(value));
        return false;
    }
    return true;
}

bool fn_parse_optional_size(PyObject* const* args, Py_ssize_t given, const char* name, Py_ssize_t* size) {
    *size = -1;
    if (fn_check_args_count_out_of_range(given, name, 0, 1)) return false;
    // args[0] is read only when one argument was given. None leaves the size at the -1 stored
    // above.
    return given == 0 || fn_conv_py_optional_value_to_ssize_t(args[0], size);
}

PyObject* fn_write_lines(PyObject* self, PyObject* lines, PyObject* (*write)(PyObject*, PyObject*)) {
    PyObject* iterator = PyObject_GetIter(lines);
    if (iterator == nullptr) return nullptr;
    bool failed = false;
    while (!failed) {
        PyObject* line = PyIter_Next(iterator);
        if (line == nullptr) break;
        PyObject* written = write(self, line);
        Py_DECREF(line);
        failed = written == nullptr;
        Py_XDECREF(written);
    }
    Py_DECREF(iterator);
    if (failed || PyErr_Occurred()) return nullptr;
    Py_RETURN_NONE;
}

namespace {

bool append_lines(PyObject* self, PyObject* list, Py_ssize_t hint, bool stop_on_reaching) {
    PyObject* iterator = PyObject_GetIter(self);
    if (iterator == nullptr) return false;
    Py_ssize_t total = 0;
    bool done = false;
    while (!done) {
        PyObject* line = PyIter_Next(iterator);
        if (line == nullptr) break;
        const Py_ssize_t size = PyObject_Length(line);
        const int appended = size < 0 ? -1 : PyList_Append(list, line);
        Py_DECREF(line);
        if (appended < 0) break;
        total += size;
        // With a hint of 10 and lines of 4, 6 and 3 bytes, stop_on_reaching ends after the second
        // line at 10; otherwise the third is read too and the total is 13.
        done = stop_on_reaching ? total >= hint : total > hint;
    }
    Py_DECREF(iterator);
    return !PyErr_Occurred();
}

}  // namespace

PyObject* fn_read_lines(PyObject* self, Py_ssize_t hint, bool stop_on_reaching) {
    PyObject* list = PyList_New(0);
    if (list == nullptr) return nullptr;
    bool filled;
    if (hint <= 0) {
        PyObject* extended = PyObject_CallMethodOneArg(list, PyWrpIdList_Extend, self);
        filled = extended != nullptr;
        Py_XDECREF(extended);
    } else {
        filled = append_lines(self, list, hint, stop_on_reaching);
    }
    // A partly filled list is dropped, so a failure gives null and not the lines read so far.
    if (!filled) Py_CLEAR(list);
    return list;
}
