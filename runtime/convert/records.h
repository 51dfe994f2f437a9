// Argument and result records that cross the managed boundary. The managed
// side reads them during the one call for which they were filled.
#pragma once

#include <Python.h>

#include <cstdint>

// One argument or result: a kind and a pointer-sized value.
//   0 managed object handle (null for None), 1 boxed value-type handle,
//   2 Python object passed as itself, 3 another Python sequence;
//   in results 6 is a Python object whose reference is handed over.
struct VariantArg {
    int32_t kind;
    void* value;
};

enum VariantKind : int32_t {
    kVariantHandle = 0,
    kVariantValueHandle = 1,
    kVariantPyObject = 2,
    kVariantPySequence = 3,
    kVariantOwnedPyObject = 6,
};

// A borrowed view of a str: code points, bytes per code point, storage.
struct PyStringArg {
    int32_t length;  // -1 for None
    int32_t unit_size;
    const void* data;
};

// A string argument that may have needed a temporary (a decoded path).
struct PyEphStrArg {
    PyStringArg str;
    PyObject* temp;
};

// A managed handle plus a temporary Python object released after the call.
struct PyEphObjArg {
    void* handle;
    PyObject* temp;
};

// A bytes-like argument read through the buffer protocol.
struct PyBytesArg {
    int32_t held;  // 1 once a view was taken: the caller releases it
    Py_buffer* view;
    const void* data;
    int32_t length;
};

// A by-reference parameter given as a one-element list.
struct PyParamByRef {
    PyObject* list;
    int (*convert)(PyObject*, void*);
    void* context;
};

// A managed System.Version from a tuple of 2 to 4 non-negative ints.
struct PySysVersionArg {
    int32_t count;  // -1 for None
    int32_t parts[4];
};

// The instance record of a bound class, static class or value type.
struct PySealTpObject {
    PyObject_HEAD
    void* handle;
    int32_t kind;  // 0 class instance, 1 value-type instance
};

// The instance record of a bound interface that Python code may subclass.
struct PyDerivlTpObject {
    PyObject_HEAD
    PyObject* dict;
    PyObject* weakreflist;
};
