// Module version objects: the type of every module's VERSION and
// _BACKWARD_COMPATIBILITY_THRESHOLD. The layout is shared between modules.
#pragma once

#include <Python.h>

#include <cstdint>

struct PyShVersionObject {
    PyObject_HEAD
    int32_t major;
    int32_t minor;
    int32_t patch;
    int32_t sub;
    PyObject* view;  // the text as given at creation
};

// This module's _ModuleVersionType; its tp_name is set by
// fn_version_type_set_name before the module readies it.
extern PyTypeObject wrpPye_tyds_FFFFFFFF_ModuleVersion;
void fn_version_type_set_name(const char* full_name);

PyObject* PyShVersionAttr_Create(int32_t major, int32_t minor, int32_t patch, int32_t sub,
                                 const char* text);
// -1 when ref is lower than the object's version, 0 equal, 1 higher.
int PyShVersionAttr_Compare(const int32_t* ref, PyObject* version);
PyObject* PyShVersionAttr_GetView(PyObject* version);
// True when the object has the version layout of some module's
// _ModuleVersionType (each module has its own type object).
bool PyShVersionAttr_IsVersionObject(PyObject* object);
