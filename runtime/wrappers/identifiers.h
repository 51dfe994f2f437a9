// Interned names of the wrapper runtime: the referenced modules and the
// foreign types the binding modules borrow, the comparison methods and the
// module name a class keeps.
#pragma once

#include <Python.h>

#define TZ_WRAPPER_IDENTIFIERS(X)              \
    X(PyWrpIdUcsO_ModSelvane, "tazvel.selvane") \
    X(PyWrpIdUcsO_ModVistrel, "tazvel.vistrel") \
    X(PyWrpIdUcsO_ModTolmu, "tazvel.tolmu")     \
    X(PyWrpIdUcsO_Type, "Type")                 \
    X(PyWrpIdUcsO_Color, "Color")               \
    X(PyWrpIdUcsO_Object, "Object")             \
    X(PyWrpIdUcsO_Enum, "Enum")                 \
    X(PyWrpIdUcsO_RectangleF, "RectangleF")     \
    X(PyWrpIdUcsO_Size, "Size")                 \
    X(PyWrpIdUcsO_Rectangle, "Rectangle")       \
    X(PyWrpIdUcsO_SizeF, "SizeF")               \
    X(PyWrpIdUcsO_PointF, "PointF")             \
    X(PyWrpIdUcsO_Point, "Point")               \
    X(PyWrpIdObject_Lt, "__lt__")               \
    X(PyWrpIdObject_Le, "__le__")               \
    X(PyWrpIdObject_Eq, "__eq__")               \
    X(PyWrpIdObject_Ne, "__ne__")               \
    X(PyWrpIdObject_Gt, "__gt__")               \
    X(PyWrpIdObject_Ge, "__ge__")               \
    X(PyWrpIdObject_Module, "__module__")

#define TZ_DECLARE_WRAPPER_IDENTIFIER(name, text) extern PyObject* name;
TZ_WRAPPER_IDENTIFIERS(TZ_DECLARE_WRAPPER_IDENTIFIER)
#undef TZ_DECLARE_WRAPPER_IDENTIFIER

// Interns the wrapper runtime's names; 0, or -1 with the error set.
int fn_intern_wrapper_ucso();
