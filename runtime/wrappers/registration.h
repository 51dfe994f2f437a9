// Module assembly shared by the binding modules: the submodule tree, the
// interop submodule with the protocol wrapper types, and the registration
// of the bound types (static types, enumerations) in their submodules.
// Every failure raises the ImportError of its step with its code.
#pragma once

#include <Python.h>

#include <cstddef>

#include "registration_table.h"

// Creates the submodules of rows 1.. (row 0 is the root, already made) and
// attaches each to its parent; modules[i] receives row i (borrowed).
int fn_build_submodule_tree(PyObject* root, const SubmoduleDef* rows, size_t count, PyObject** modules);

// Sets __package__ (and __path__ for packages) on a module.
int fn_set_package_attributes(PyObject* module, const char* package, bool with_path, const char* error_name);

// Names, readies, marks and adds the eleven protocol wrapper types to the
// interop submodule whose full name is given.
int fn_fill_interop_submodule(PyObject* module, const char* full_name);

// Registers the types in order; -1 with the ImportError of the failing step.
int fn_register_types(PyObject* const* modules, const SubmoduleDef* rows, const TypeRegistration* registrations,
                      size_t count);

// What distinguishes one binding module's initialisation from another's.
struct BindingModuleInfo {
    PyModuleDef* definition;     // the root module's, filled in
    const char* assembly;        // the interop assembly
    const char* word;            // the module word of the runtime start
    int32_t version_major, version_minor;
    const char* version_text;
    int (*import_referenced)();  // the referenced modules, with version checks
};

// The steps after the module's identifiers are interned: the referenced
// modules (-1009), tazvel.tolmu and its capsule (-1008), the managed
// runtime (-1007), the root module (-1003) with its helper types, version
// attributes (-1004, -1001, -1019), package attributes (-1023), submodule
// tree, interop submodule and registered types. A new reference to the
// root module, or null with the ImportError of the failing step.
PyObject* fn_init_binding_module(const BindingModuleInfo& info);
