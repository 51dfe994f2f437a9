// The handle and cast-result module tazvel.tolmu: its capsule functions and
// the two object layouts that callers read directly.
#pragma once

#include <Python.h>

#include <cstdint>

struct PyShCastOpResultObject {
    PyObject_HEAD
    int32_t status;  // nonzero: a cast took place
    PyObject* value;
};

struct PyShSafeTargetHandleObject {
    PyObject_HEAD
    void* handle;  // owned
};

using PyShCastOpResult_NewFn = PyObject* (*)(int32_t status, PyObject* value);
using PyShCastOpResult_IsTypeFn = int (*)(PyObject* object);
using PyShSafeTargetHandle_NewFn = PyObject* (*)(void* handle);
using PyShSafeTargetHandle_IsTypeFn = int (*)(PyObject* object);

// Capsule entries kept by this module (null until imported).
extern PyShCastOpResult_NewFn PyShCastOpResult_New;
extern PyShCastOpResult_IsTypeFn PyShCastOpResult_IsType;
extern PyShSafeTargetHandle_NewFn PyShSafeTargetHandle_New;
extern PyShSafeTargetHandle_IsTypeFn PyShSafeTargetHandle_IsType;

extern const int32_t RefVer_tolmu_15FC0AB4[4];

// Imports tazvel.tolmu with its version check, then its capsule, and keeps
// the capsule's entries. 0, or -1 with an ImportError set.
int fn_import_tolmu_api();

// The cast result every helper method answers: status 0 carries no value; a
// cast that took place carries its value, None for a cast that gave none.
// Borrows value.
PyObject* fn_cast_result(int32_t status, PyObject* value);
inline PyObject* fn_no_cast() { return fn_cast_result(0, nullptr); }

inline bool fn_is_safe_handle(PyObject* object) {
    return PyShSafeTargetHandle_IsType != nullptr && PyShSafeTargetHandle_IsType(object) != 0;
}
