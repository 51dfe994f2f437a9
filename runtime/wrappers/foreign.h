// Values whose Python types live in other modules: System.Type, Object and
// Enum from tazvel.selvane, the graphics value types from tazvel.vistrel.
// Every conversion imports the type by name; nothing is cached.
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

// The graphics value types: arguments as kind 1 with the handle the
// graphics object lends, results wrapped in a new graphics object.
#define TZ_FOREIGN_VALUE_ARGUMENT(id, name)                                 \
    int wrpPy_convqref_py_to_clr_##id##_##name(PyObject* value, VariantArg* out); \
    int wrpPy_iconvqref_py_to_clr_##id##_##name(PyObject* type, PyObject* value, VariantArg* out);
#define TZ_FOREIGN_VALUE_RESULT(id, name) PyObject* wrpPy_convqref_clr_to_py_##id##_##name(void* handle);

TZ_FOREIGN_VALUE_ARGUMENT(18668428, Color)
TZ_FOREIGN_VALUE_ARGUMENT(7A8BAB0F, RectangleF)
TZ_FOREIGN_VALUE_ARGUMENT(20104D6C, Size)
TZ_FOREIGN_VALUE_ARGUMENT(27BDE7CF, PointF)
TZ_FOREIGN_VALUE_ARGUMENT(49E9716C, Point)
TZ_FOREIGN_VALUE_RESULT(18668428, Color)
TZ_FOREIGN_VALUE_RESULT(7A8BAB0F, RectangleF)
TZ_FOREIGN_VALUE_RESULT(20104D6C, Size)
TZ_FOREIGN_VALUE_RESULT(2C7C4A35, Rectangle)
TZ_FOREIGN_VALUE_RESULT(D655386A, SizeF)
TZ_FOREIGN_VALUE_RESULT(27BDE7CF, PointF)
TZ_FOREIGN_VALUE_RESULT(49E9716C, Point)
