/*
 * Fetches the function table of the tazvel.tolmu capsule into four global pointers and builds cast
 * results through them. fn_import_tolmu_api must succeed before fn_cast_result is used, since that
 * calls through PyShCastOpResult_New, which is null until then.
 */
#include "tolmu.h"

#include "errors.h"
#include "imports.h"

PyShCastOpResult_NewFn PyShCastOpResult_New = nullptr;
PyShCastOpResult_IsTypeFn PyShCastOpResult_IsType = nullptr;
PyShSafeTargetHandle_NewFn PyShSafeTargetHandle_New = nullptr;
PyShSafeTargetHandle_IsTypeFn PyShSafeTargetHandle_IsType = nullptr;

const int32_t RefVer_tolmu_15FC0AB4[4] = {25, 8, 0, 0};

namespace {
constexpr const char kCapsuleName[] = "tazvel.tolmu._C_APIF";
}

int fn_import_tolmu_api() {
    PyObject* name = PyUnicode_FromString("tazvel.tolmu");
    if (name == nullptr) return -1;
    int imported = PyShImport_CheckRefModule(name, RefVer_tolmu_15FC0AB4);
    Py_DECREF(name);
    if (imported < 0) return -1;
    void** table = static_cast<void**>(PyCapsule_Import(kCapsuleName, 0));
    if (table == nullptr) {
        PyShlErr_CapsuleImportError(kCapsuleName);
        return -1;
    }
    // The table carries no names or count, so these indexes and casts must match the order and
    // signatures with which the capsule's module fills it.
    PyShCastOpResult_New = reinterpret_cast<PyShCastOpResult_NewFn>(table[0]);
    PyShCastOpResult_IsType = reinterpret_cast<PyShCastOpResult_IsTypeFn>(table[1]);
    PyShSafeTargetHandle_New = reinterpret_cast<PyShSafeTargetHandle_NewFn>(table[2]);
    PyShSafeTargetHandle_IsType = reinterpret_cast<PyShSafeTargetHandle_IsTypeFn>(table[3]);
    return 0;
}

PyObject* fn_cast_result(int32_t status, PyObject* value) {
    if (status == 0) return PyShCastOpResult_New(0, nullptr);
    // With status 1 and a null value this passes Py_None, so the constructor gets a null value
    // only for status 0.
    return PyShCastOpResult_New(status, value != nullptr ? value : Py_None);
}
