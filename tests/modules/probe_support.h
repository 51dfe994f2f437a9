// Small helpers shared by the test modules.
#pragma once

#include <Python.h>

// Handles cross to the tests as ints (None for null).
inline void* handle_arg(PyObject* value) {
    if (value == Py_None) return nullptr;
    return PyLong_AsVoidPtr(value);
}

inline PyObject* handle_result(void* handle) {
    if (handle == nullptr) Py_RETURN_NONE;
    return PyLong_FromVoidPtr(handle);
}
