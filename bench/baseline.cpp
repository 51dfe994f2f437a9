// The baseline of the benchmarks: a plain extension type doing the same
// Python-side work as the bound members (argument parsing, result objects,
// instances) without any managed call.
#include <Python.h>

namespace {

struct Plain {
    PyObject_HEAD
    PyObject* name;
};

PyTypeObject PlainType = {PyVarObject_HEAD_INIT(nullptr, 0)};

int as_text(PyObject* value, void* out) {
    if (value != Py_None && !PyUnicode_Check(value)) {
        PyErr_Format(PyExc_TypeError, "can't build String from '%s'", Py_TYPE(value)->tp_name);
        return 0;
    }
    *static_cast<PyObject**>(out) = value;
    return 1;
}

int as_number(PyObject* value, void* out) {
    if (PyBool_Check(value) || !PyLong_Check(value)) {
        PyErr_Format(PyExc_TypeError, "integer argument expected, got '%s'", Py_TYPE(value)->tp_name);
        return 0;
    }
    *static_cast<long*>(out) = PyLong_AsLong(value);
    return PyErr_Occurred() ? 0 : 1;
}

PyObject* get_name(PyObject* self, void*) {
    PyObject* name = reinterpret_cast<Plain*>(self)->name;
    return Py_NewRef(name != nullptr ? name : Py_None);
}

int set_name(PyObject* self, PyObject* value, void*) {
    PyObject* text = nullptr;
    if (value == nullptr || !as_text(value, &text)) return -1;
    Py_XSETREF(reinterpret_cast<Plain*>(self)->name, Py_NewRef(text));
    return 0;
}

PyObject* two(PyObject*, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"text", "number", nullptr};
    PyObject* text = nullptr;
    long number = 0;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O&O&", const_cast<char**>(keywords), as_text, &text, as_number,
                                     &number))
        return nullptr;
    Py_RETURN_NONE;
}

// Two signatures tried in order, as a dispatcher does; the second fits.
PyObject* overloaded(PyObject*, PyObject* args, PyObject* kwargs) {
    static const char* first[] = {"number", nullptr};
    static const char* second[] = {"text", nullptr};
    long number = 0;
    PyObject* text = nullptr;
    if (PyArg_ParseTupleAndKeywords(args, kwargs, "O&", const_cast<char**>(first), as_number, &number)) Py_RETURN_NONE;
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    if (PyArg_ParseTupleAndKeywords(args, kwargs, "O&", const_cast<char**>(second), as_text, &text)) {
        Py_XDECREF(type);
        Py_XDECREF(value);
        Py_XDECREF(traceback);
        Py_RETURN_NONE;
    }
    PyErr_Restore(type, value, traceback);
    return nullptr;
}

PyObject* make(PyObject*, PyObject*) { return PlainType.tp_alloc(&PlainType, 0); }

PyObject* member(PyObject*, PyObject* cls) {
    PyObject* zero = PyLong_FromLong(0);
    PyObject* result = PyObject_CallOneArg(cls, zero);
    Py_DECREF(zero);
    return result;
}

void dealloc(PyObject* self) {
    Py_XDECREF(reinterpret_cast<Plain*>(self)->name);
    Py_TYPE(self)->tp_free(self);
}

PyGetSetDef properties[] = {{"name", get_name, set_name, nullptr, nullptr}, {nullptr, nullptr, nullptr, nullptr, nullptr}};
PyMethodDef methods[] = {
    {"two", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(two)), METH_VARARGS | METH_KEYWORDS, nullptr},
    {"overloaded", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(overloaded)),
     METH_VARARGS | METH_KEYWORDS, nullptr},
    {"make", make, METH_NOARGS, nullptr},
    {"member", member, METH_O, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef module_def = {PyModuleDef_HEAD_INIT, "_benchbase", nullptr, -1, nullptr};

}  // namespace

PyMODINIT_FUNC PyInit__benchbase() {
    PlainType.tp_name = "_benchbase.Plain";
    PlainType.tp_basicsize = sizeof(Plain);
    PlainType.tp_flags = Py_TPFLAGS_DEFAULT;
    PlainType.tp_dealloc = dealloc;
    PlainType.tp_getset = properties;
    PlainType.tp_methods = methods;
    PlainType.tp_new = PyType_GenericNew;
    if (PyType_Ready(&PlainType) < 0) return nullptr;
    PyObject* module = PyModule_Create(&module_def);
    if (module == nullptr) return nullptr;
    Py_INCREF(&PlainType);
    if (PyModule_AddObject(module, "Plain", reinterpret_cast<PyObject*>(&PlainType)) < 0) {
        Py_DECREF(&PlainType);
        Py_DECREF(module);
        return nullptr;
    }
    return module;
}
