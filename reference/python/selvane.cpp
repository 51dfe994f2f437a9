// tazvel.selvane, reference build: the Python types of the managed
// System.Type, System.Object and System.Enum. Instances have the wrapper
// record (header, owned handle, kind); a fresh instance holds no handle.
#include <Python.h>

#include "reference_runtime.h"
#include "version_type.h"

namespace {

// Builds the module tazvel.selvane with three Python types, Type, Object and Enum, that share one
// instance layout and one set of slot functions. make_type fills in the static type objects, and
// add_wrapped_type readies each one, marks it with two class attributes and adds it to the module.
// An instance owns the runtime handle it holds and releases it when it is deallocated.
PyTypeObject VersionType = {PyVarObject_HEAD_INIT(nullptr, 0)};

struct Wrapped {
    PyObject_HEAD
    void* handle;
    // Set to 0 on creation and not read by the slots here.
    int32_t kind;
};

// Ignores the constructor arguments; a null handle makes deallocation of a fresh instance a no-op
// for the runtime.
PyObject* wrapped_new(PyTypeObject* type, PyObject*, PyObject*) {
    PyObject* self = type->tp_alloc(type, 0);
    if (self == nullptr) return nullptr;
    reinterpret_cast<Wrapped*>(self)->handle = nullptr;
    reinterpret_cast<Wrapped*>(self)->kind = 0;
    return self;
}

void wrapped_dealloc(PyObject* self) {
    auto* wrapped = reinterpret_cast<Wrapped*>(self);
    tzref_release_handle(wrapped->handle);
    wrapped->handle = nullptr;
    Py_TYPE(self)->tp_free(self);
}

PyObject* wrapped_repr(PyObject* self) {
    void* handle = reinterpret_cast<Wrapped*>(self)->handle;
    // Stays null when the runtime is not loaded, and the text then reads "<tazvel.selvane.Object
    // object: null>".
    const char* name = nullptr;
    if (auto type_name = tzref_symbol<const char* (*)(void*)>("tzref_type_name_of")) name = type_name(handle);
    return PyUnicode_FromFormat("<%s object: %s>", Py_TYPE(self)->tp_name, name ? name : "null");
}

PyTypeObject make_type(const char* name, unsigned long extra_flags) {
    PyTypeObject type{PyVarObject_HEAD_INIT(nullptr, 0)};
    type.tp_name = name;
    type.tp_basicsize = sizeof(Wrapped);
    type.tp_dealloc = wrapped_dealloc;
    type.tp_repr = wrapped_repr;
    type.tp_flags = Py_TPFLAGS_DEFAULT | extra_flags;
    type.tp_new = wrapped_new;
    return type;
}

// Only Type may be subclassed from Python; the other two pass no extra flag.
PyTypeObject TypeType = make_type("tazvel.selvane.Type", Py_TPFLAGS_BASETYPE);
PyTypeObject ObjectType = make_type("tazvel.selvane.Object", 0);
PyTypeObject EnumType = make_type("tazvel.selvane.Enum", 0);

PyModuleDef module_def = {PyModuleDef_HEAD_INIT, "tazvel.selvane", nullptr, -1, nullptr};

int add_wrapped_type(PyObject* module, PyTypeObject* type, const char* name) {
    if (PyType_Ready(type) < 0) return -1;
    // tp_dict exists only once PyType_Ready has run. The dict is written directly, since a static
    // type refuses attribute assignment, and PyType_Modified below then discards cached lookups.
    if (PyDict_SetItemString(type->tp_dict, "_velqoru_handle", Py_Ellipsis) < 0 ||
        PyDict_SetItemString(type->tp_dict, "_tazvel_clr_host", Py_None) < 0)
        return -1;
    PyType_Modified(type);
    // PyModule_AddObject takes over a reference only on success, so one is added first and dropped
    // again if it fails.
    Py_INCREF(type);
    if (PyModule_AddObject(module, name, reinterpret_cast<PyObject*>(type)) < 0) {
        Py_DECREF(type);
        return -1;
    }
    return 0;
}

}  // namespace

PyMODINIT_FUNC PyInit_selvane() {
    ref_version_init_type(&VersionType, "tazvel.selvane._ModuleVersionType");
    if (PyType_Ready(&VersionType) < 0) return nullptr;
    PyObject* module = PyModule_Create(&module_def);
    if (module == nullptr) return nullptr;
    // The checks stop at the first failure, and dropping the module then releases what was already
    // added.
    if (ref_version_add_attributes(module, &VersionType, "SELVANE", "25.8.0.0", "22.6.0.0") < 0 ||
        add_wrapped_type(module, &TypeType, "Type") < 0 || add_wrapped_type(module, &ObjectType, "Object") < 0 ||
        add_wrapped_type(module, &EnumType, "Enum") < 0) {
        Py_DECREF(module);
        return nullptr;
    }
    return module;
}
