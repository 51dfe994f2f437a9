// Importing attributes by name and referenced modules with version checks.
#pragma once

#include <Python.h>

#include <cstdint>

// A referenced module's lowest acceptable version.
struct RefVersion {
    int32_t major, minor, patch, sub;
};

PyObject* PyShImport_ImportType(PyObject* module_name, PyObject* type_name);
PyObject* PyShImport_ImportFunction(PyObject* module_name, PyObject* function_name);
// names: {module, type, nested type, ..., nullptr}; returns the innermost type.
PyObject* PyShImport_ImportTypeEx(PyObject* const* names);
// The module, accepted when threshold <= ref <= VERSION; new reference.
PyObject* PyShImport_ImportRefModule(PyObject* module_name, const int32_t* ref);
// The same check when the module itself is not kept: 0, or -1 with its ImportError.
int PyShImport_CheckRefModule(PyObject* module_name, const int32_t* ref);
