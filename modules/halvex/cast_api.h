// The core module's cast and type-test API.
#pragma once

#include <Python.h>

// Helper-method names interned by the core module.
extern PyObject* PyWrpIdCastMeth_CastTo;
extern PyObject* PyWrpIdCastMeth_CastFrom;
extern PyObject* PyWrpIdCastMeth_CastAs;
extern PyObject* PyWrpIdCastMeth_ReInterpretObj;
extern PyObject* PyWrpIdCastMeth_IsAssignable;

// 1 a wrapper type, 0 another type (ValueError with raise), -1 error.
int fn_assert_given_tp(PyObject* candidate, bool raise);
// 1 an accepted object (use: the object to work with; temporary: a new
// reference to release, or null), 0 another object, -1 error.
int fn_assert_given_obj(PyObject* candidate, bool raise, PyObject** use, PyObject** temporary);
PyObject* fn_get_unable_cast_obj_str(PyObject* object);
PyObject* fn_do_is_assignable(PyObject* type, PyObject* source);
PyObject* fn_do_is_typeof_eq(PyObject* type, PyObject* source);

PyObject* fn_cast(PyObject* module, PyObject* args);
PyObject* fn_as_of(PyObject* module, PyObject* args);
PyObject* fn_is_assignable(PyObject* module, PyObject* args);
PyObject* fn_is_typeof_eq(PyObject* module, PyObject* args);
PyObject* fn_type_of(PyObject* module, PyObject* type);
