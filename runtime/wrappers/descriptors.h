// Static fields (read through the class or an instance, no instance taking
// part) and mixed methods (a static method on the class, an instance
// method on instances) of the bound types.
#pragma once

#include <Python.h>

struct PyShFieldDescrObject {
    PyObject_HEAD
    PyTypeObject* owner;
    PyGetSetDef* definition;
};

struct PyShMixMethodDescrObject {
    PyObject_HEAD
    PyTypeObject* owner;
    PyObject* static_function;
    PyMethodDef* instance_definition;
};

// Each binding module names them "<module>._FieldDescrType" and
// "<module>._MixMethodDescrType" before readying them.
extern PyTypeObject wrpPye_tyds_FFFFFFFF_FieldDescr;
extern PyTypeObject wrpPye_tyds_FFFFFFFF_MixMethodDescr;

PyObject* PyShDescr_NewStaticField(PyTypeObject* owner, PyGetSetDef* definition);
PyObject* PyShDescr_NewMixedMethod(PyTypeObject* owner, PyMethodDef* class_definition,
                                   PyMethodDef* instance_definition);
