// Values whose Python types live in other modules: System.Type, Object and
// Enum from tazvel.selvane, the graphics value types from tazvel.vistrel.
// Every conversion imports the type by name; nothing is cached. A type
// found under the name that is not the module's own bound type of that name
// (a Python class, another bound type put in its place) fails the
// conversion with TypeError.
#pragma once

#include <Python.h>

#include "../common/export.h"
#include "../convert/records.h"

// System.Type arguments: a reflection Type (or derived) object, a bound
// class standing for its managed type, or a bound object the managed side
// accepts as a Type. The record's temp is released by the caller.
int wrpPy_iconvqref_py_to_clr_1DFEF1EF_Type(PyObject* type_type, PyObject* value, PyEphObjArg* out);
int wrpPye_conv_py_to_clr_FFFFFFF_Type(PyObject* value, PyEphObjArg* out);
// Exactly a reflection Type / Object (or None).
int wrpPye_tran_py_to_clr_FFFFFFF_Type(PyObject* value, void** out);
int wrpPye_tran_py_to_clr_FFFFFFF_Object(PyObject* value, void** out);

// The source of _reinterpret_obj: None or exactly a reflection Object;
// false with TypeError "_reinterpret_obj() expects a .Net Object argument,
// got a <type> object" otherwise.
bool fn_reinterpret_source(PyObject* source, void** handle);

// Results; the handle is consumed.
PyObject* wrpPye_tran_clr_to_py_FFFFFFF_Type(void* handle);
PyObject* wrpPye_conv_clr_to_py_FFFFFFF_Type(void* handle);
PyObject* wrpPye_tran_clr_to_py_FFFFFFF_Object(void* handle);
PyObject* wrpPye_tran_clr_to_py_FFFFFFF_Enum(void* handle);

// Entry 0 of the write table: a managed object as a reflection Object.
TZ_EXPORT PyObject* fn_write_py_sysobj(void* handle);

// The graphics value types of another module, told once: an argument is
// an object of exactly the type, looked up by name in the module at each
// conversion (kind 1 with the handle it lends), or a bound object the
// type's managed helper class accepts; a result is a new object of the type.
class HostBase;
struct PyHostState;
int fn_foreign_value_argument(PyObject* module, PyObject* name, const HostBase& (*helper)(),
                              const PyHostState& (*state)(), PyObject* value, VariantArg* out);
PyObject* fn_foreign_value_result(PyObject* module, PyObject* name, void* handle);
