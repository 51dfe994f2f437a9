// The module version type of the reference modules (same record as every
// module's _ModuleVersionType; each module has its own type object).
#pragma once

#include <Python.h>
#include <structmember.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Instance record behind the type object that ref_version_init_type fills. view owns one reference
// to the str the numbers were parsed from, so the text is kept exactly as it was given.
struct RefVersionObject {
    PyObject_HEAD
    int32_t major, minor, patch, sub;
    PyObject* view;
};

inline void ref_version_dealloc(PyObject* self) {
    // view is null when ref_version_new could not build the str and drops the half-made object,
    // hence the X form.
    Py_XDECREF(reinterpret_cast<RefVersionObject*>(self)->view);
    Py_TYPE(self)->tp_free(self);
}

inline PyObject* ref_version_str(PyObject* self) {
    PyObject* view = reinterpret_cast<RefVersionObject*>(self)->view;
    // tp_str has to return a new reference; the object keeps its own.
    Py_INCREF(view);
    return view;
}

inline PyMemberDef* ref_version_members() {
    // The array is static because the type keeps the pointer in tp_members; the null entry ends
    // the list.
    static PyMemberDef members[] = {
        {"major", T_INT, offsetof(RefVersionObject, major), READONLY, nullptr},
        {"minor", T_INT, offsetof(RefVersionObject, minor), READONLY, nullptr},
        {"patch", T_INT, offsetof(RefVersionObject, patch), READONLY, nullptr},
        {"sub", T_INT, offsetof(RefVersionObject, sub), READONLY, nullptr},
        {"view", T_OBJECT, offsetof(RefVersionObject, view), READONLY, nullptr},
        {nullptr, 0, 0, 0, nullptr},
    };
    return members;
}

inline void ref_version_init_type(PyTypeObject* type, const char* name) {
    // The name pointer is stored, not copied, so it must outlive the type. Only fields are filled
    // here: PyType_Ready still has to run before the type is used, as it turns tp_members into
    // attributes.
    type->tp_name = name;
    type->tp_basicsize = sizeof(RefVersionObject);
    type->tp_dealloc = ref_version_dealloc;
    type->tp_str = ref_version_str;
    type->tp_flags = Py_TPFLAGS_DEFAULT;
    type->tp_members = ref_version_members();
}

// Parses "a.b.c.d" into a new version object.
inline PyObject* ref_version_new(PyTypeObject* type, const char* text) {
    int parts[4] = {0, 0, 0, 0};
    // Parts that sscanf does not reach keep their 0: "1.2" gives 1, 2, 0, 0, while view stays
    // "1.2".
    std::sscanf(text, "%d.%d.%d.%d", &parts[0], &parts[1], &parts[2], &parts[3]);
    auto* self = PyObject_New(RefVersionObject, type);
    if (self == nullptr) return nullptr;
    self->major = parts[0];
    self->minor = parts[1];
    self->patch = parts[2];
    self->sub = parts[3];
    // PyObject_New leaves the fields after the header uninitialized, so view must be assigned
    // before any DECREF can reach the deallocator.
    self->view = PyUnicode_FromString(text);
    if (self->view == nullptr) {
        Py_DECREF(self);
        return nullptr;
    }
    return reinterpret_cast<PyObject*>(self);
}

// Adds VERSION and _BACKWARD_COMPATIBILITY_THRESHOLD; TZREF_<NAME>_VERSION
// and TZREF_<NAME>_THRESHOLD override them for tests.
inline int ref_version_add_attributes(PyObject* module, PyTypeObject* type, const char* env_stem,
                                      const char* version, const char* threshold) {
    char name[96];
    std::snprintf(name, sizeof(name), "TZREF_%s_VERSION", env_stem);
    if (const char* forced = std::getenv(name)) version = forced;
    std::snprintf(name, sizeof(name), "TZREF_%s_THRESHOLD", env_stem);
    if (const char* forced = std::getenv(name)) threshold = forced;
    PyObject* v = ref_version_new(type, version);
    // PyModule_AddObject takes over the reference only on success, so on failure it is dropped
    // here.
    if (v == nullptr || PyModule_AddObject(module, "VERSION", v) < 0) {
        Py_XDECREF(v);
        return -1;
    }
    PyObject* t = ref_version_new(type, threshold);
    if (t == nullptr || PyModule_AddObject(module, "_BACKWARD_COMPATIBILITY_THRESHOLD", t) < 0) {
        Py_XDECREF(t);
        return -1;
    }
    return 0;
}
