// tazvel.tolmu, reference build: cast-result and safe-handle objects and
// the capsule "tazvel.tolmu._C_APIF".
#include <Python.h>
#include <structmember.h>

#include "reference_runtime.h"
#include "version_type.h"

namespace {

// Builds the module tazvel.tolmu with two small object types, a cast result (status and value) and
// an owner of a runtime handle, and offers C code a table of functions to create and recognise
// them. The table travels in a capsule stored on the module. Neither type has a constructor of its
// own, so instances come from cast_new and safe_new, and PyInit_tolmu readies both types before
// the capsule is published.
PyTypeObject VersionType = {PyVarObject_HEAD_INIT(nullptr, 0)};

struct CastOpResult {
    PyObject_HEAD
    int32_t status;
    // An owned reference that may be null; the repr and the member table both show null as None.
    PyObject* value;
};

struct SafeTargetHandle {
    PyObject_HEAD
    void* handle;
};

void cast_dealloc(PyObject* self) {
    Py_XDECREF(reinterpret_cast<CastOpResult*>(self)->value);
    Py_TYPE(self)->tp_free(self);
}

PyObject* cast_repr(PyObject* self) {
    auto* result = reinterpret_cast<CastOpResult*>(self);
    return PyUnicode_FromFormat("<CastOpResult status=%d value=%R>", result->status,
                                result->value ? result->value : Py_None);
}

// T_OBJECT reads a null value as None instead of raising AttributeError. Both members are
// read-only, so Python code cannot replace the owned reference.
PyMemberDef cast_members[] = {
    {"status", T_INT, offsetof(CastOpResult, status), READONLY, nullptr},
    {"value", T_OBJECT, offsetof(CastOpResult, value), READONLY, nullptr},
    {nullptr, 0, 0, 0, nullptr},
};

PyTypeObject CastOpResultType = [] {
    PyTypeObject type{PyVarObject_HEAD_INIT(nullptr, 0)};
    type.tp_name = "tazvel.tolmu.CastOpResult";
    type.tp_basicsize = sizeof(CastOpResult);
    type.tp_dealloc = cast_dealloc;
    type.tp_repr = cast_repr;
    type.tp_flags = Py_TPFLAGS_DEFAULT;
    type.tp_members = cast_members;
    return type;
}();

// Deallocation gives the handle back to the runtime; a null handle or a runtime that is not loaded
// makes this a no-op.
void safe_dealloc(PyObject* self) {
    tzref_release_handle(reinterpret_cast<SafeTargetHandle*>(self)->handle);
    Py_TYPE(self)->tp_free(self);
}

// Shows the handle's address as an int, 0 for null. Ownership stays with the object, so the number
// is useful only while the object lives.
PyObject* safe_get_handle(PyObject* self, void*) {
    return PyLong_FromVoidPtr(reinterpret_cast<SafeTargetHandle*>(self)->handle);
}

PyGetSetDef safe_getset[] = {
    {"handle", safe_get_handle, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyTypeObject SafeTargetHandleType = [] {
    PyTypeObject type{PyVarObject_HEAD_INIT(nullptr, 0)};
    type.tp_name = "tazvel.tolmu.SafeTargetHandle";
    type.tp_basicsize = sizeof(SafeTargetHandle);
    type.tp_dealloc = safe_dealloc;
    type.tp_flags = Py_TPFLAGS_DEFAULT;
    type.tp_getset = safe_getset;
    return type;
}();

// PyObject_New leaves the fields after the header uninitialised, so both must be set before the
// object is used or freed. The result takes its own reference to value, and the caller keeps its
// own.
PyObject* cast_new(int32_t status, PyObject* value) {
    auto* self = PyObject_New(CastOpResult, &CastOpResultType);
    if (self == nullptr) return nullptr;
    self->status = status;
    Py_XINCREF(value);
    self->value = value;
    return reinterpret_cast<PyObject*>(self);
}

// Matches the exact type only; the type lacks the flag that allows subclasses.
int cast_is(PyObject* object) { return Py_TYPE(object) == &CastOpResultType; }

// On success the new object owns the handle and will release it. On null nothing was taken over,
// so the handle is still the caller's.
PyObject* safe_new(void* handle) {
    auto* self = PyObject_New(SafeTargetHandle, &SafeTargetHandleType);
    if (self == nullptr) return nullptr;
    self->handle = handle;
    return reinterpret_cast<PyObject*>(self);
}

int safe_is(PyObject* object) { return Py_TYPE(object) == &SafeTargetHandleType; }

// The entries are untyped, so position alone says which signature to cast to; reordering them or
// changing a signature breaks C code that reads the table.
void* capi_table[] = {
    reinterpret_cast<void*>(&cast_new),
    reinterpret_cast<void*>(&cast_is),
    reinterpret_cast<void*>(&safe_new),
    reinterpret_cast<void*>(&safe_is),
};

PyModuleDef module_def = {PyModuleDef_HEAD_INIT, "tazvel.tolmu", nullptr, -1, nullptr};

}  // namespace

PyMODINIT_FUNC PyInit_tolmu() {
    ref_version_init_type(&VersionType, "tazvel.tolmu._ModuleVersionType");
    if (PyType_Ready(&VersionType) < 0 || PyType_Ready(&CastOpResultType) < 0 ||
        PyType_Ready(&SafeTargetHandleType) < 0)
        return nullptr;
    PyObject* module = PyModule_Create(&module_def);
    if (module == nullptr) return nullptr;
    if (ref_version_add_attributes(module, &VersionType, "TOLMU", "25.8.0.0", "22.6.0.0") < 0) goto fail;
    Py_INCREF(&CastOpResultType);
    if (PyModule_AddObject(module, "CastOpResult", reinterpret_cast<PyObject*>(&CastOpResultType)) < 0) goto fail;
    Py_INCREF(&SafeTargetHandleType);
    if (PyModule_AddObject(module, "SafeTargetHandle", reinterpret_cast<PyObject*>(&SafeTargetHandleType)) < 0)
        goto fail;
    // Presence alone counts: with the variable set to any value, even an empty one, the module
    // loads without its capsule.
    if (std::getenv("TZREF_TOLMU_NO_CAPSULE") == nullptr) {
        // The table is static, so the capsule needs no destructor. PyCapsule_Import checks this
        // name, which has to match the module path and attribute.
        PyObject* capsule = PyCapsule_New(capi_table, "tazvel.tolmu._C_APIF", nullptr);
        if (capsule == nullptr || PyModule_AddObject(module, "_C_APIF", capsule) < 0) {
            // Handles both failures: a null capsule is skipped, and one that could not be added is
            // still owned here.
            Py_XDECREF(capsule);
            goto fail;
        }
    }
    return module;
fail:
    Py_DECREF(module);
    return nullptr;
}
