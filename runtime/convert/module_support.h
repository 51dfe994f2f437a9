// Small services of module initialisation: adding types, the marker
// attributes of bound types, argument-count checks, PyInstaller hooks.
#pragma once

#include <Python.h>

#include <cstdint>

int PyShModule_AddType(PyObject* module, PyTypeObject* type, const char* name);

// Adds a version object (major.minor.0.0 with its text) under name; on
// failure the module's initialisation error with code.
int fn_add_version_attribute(PyObject* module, const char* module_name, const char* name, int32_t major,
                             int32_t minor, const char* text, int code);

// Markers in a bound type's own dictionary.
int fn_set_fnlt_handle_markattr(PyTypeObject* type);     // _velqoru_handle = Ellipsis
bool fn_set_obj_type_host_markattr(PyTypeObject* type);  // _tazvel_clr_host = None
bool fn_set_stc_type_host_markattr(PyTypeObject* type);  // _tazvel_clr_host = Ellipsis
bool fn_is_refobj_has_host_markattr(PyObject* object);
bool fn_is_instance_has_host_markattr(PyObject* object, int32_t* kind);

// True, with TypeError set, when given lies outside [minimum, maximum].
bool fn_check_args_count_out_of_range(Py_ssize_t given, const char* name, Py_ssize_t minimum,
                                      Py_ssize_t maximum);

// The documentation of every module's get_pyinstaller_hook_dirs.
inline constexpr char kPyInstallerHookDirsDoc[] =
    "Function required by PyInstaller. Returns paths to module\nPyInstaller hooks. Not intended to be called "
    "explicitly.\n\n";

PyObject* fn_create_pyinstaller_hook_dirs(PyObject* file_name, const char* const* names, Py_ssize_t count,
                                          const char* hook_folder);
PyObject* fn_get_pyinstaller_hook_dirs(PyModuleDef* definition, const char* const* names, Py_ssize_t count,
                                       const char* hook_folder);
