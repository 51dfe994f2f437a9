/*
 * Helps set up extension modules: it readies and adds types and version objects, tags types with
 * marker attributes, checks argument counts and lists hook folders for PyInstaller. The markers
 * are singletons stored in a type's own dictionary, and the readers tell them apart by identity.
 * The hook lookup gets the module's file name from its definition, then hands it to the function
 * that builds the list.
 */
#include "module_support.h"

#include "errors.h"
#include "identifiers.h"
#include "version.h"

int PyShModule_AddType(PyObject* module, PyTypeObject* type, const char* name) {
    if (PyType_Ready(type) < 0) {
        PyShlErr_TypeInitializationInternalError(kInitReadyType, type->tp_name);
        return -1;
    }
    // PyModule_AddObject takes over a reference on success alone, so one is added for the module
    // here and given back by hand when the call fails.
    Py_INCREF(type);
    if (PyModule_AddObject(module, name, reinterpret_cast<PyObject*>(type)) < 0) {
        PyModuleDef* definition = PyModule_GetDef(module);
        // The definition's name comes first. PyModule_GetName is the fallback and can itself fail;
        // its error is then cleared and a question mark is used.
        const char* module_name = definition != nullptr ? definition->m_name : PyModule_GetName(module);
        if (module_name == nullptr) {
            PyErr_Clear();
            module_name = "?";
        }
        PyShlErr_TypeInitializationInternalError(kInitAddType, module_name, type->tp_name);
        Py_DECREF(type);
        return -1;
    }
    return 0;
}

int fn_add_version_attribute(PyObject* module, const char* module_name, const char* name, int32_t major,
                             int32_t minor, const char* text, int code) {
    PyObject* version = PyShVersionAttr_Create(major, minor, 0, 0, text);
    if (version == nullptr || PyModule_AddObject(module, name, version) < 0) {
        // Covers both failures: version is null when its creation failed and still owned here when
        // adding it did.
        Py_XDECREF(version);
        PyShlErr_ModulePyInitError(module_name, code);
        return -1;
    }
    return 0;
}

namespace {

// Bases are not searched, so a subclass does not inherit a marker. Null can mean no dictionary, no
// entry or a failed lookup, which is why the callers clear the error.
PyObject* own_dict_item(PyTypeObject* type, PyObject* key) {
    if (type->tp_dict == nullptr) return nullptr;
    return PyDict_GetItemWithError(type->tp_dict, key);  // borrowed
}

}  // namespace

// Returns 0 or -1 as PyDict_SetItem does, whereas the two host setters return true on success. The
// type's dictionary must exist already, so PyType_Ready comes first.
int fn_set_fnlt_handle_markattr(PyTypeObject* type) {
    return PyDict_SetItem(type->tp_dict, PyWrpIdMarkattr_Handle, Py_Ellipsis);
}

bool fn_set_obj_type_host_markattr(PyTypeObject* type) {
    return PyDict_SetItem(type->tp_dict, PyWrpIdMarkattr_TazvelClrHost, Py_None) == 0;
}

bool fn_set_stc_type_host_markattr(PyTypeObject* type) {
    return PyDict_SetItem(type->tp_dict, PyWrpIdMarkattr_TazvelClrHost, Py_Ellipsis) == 0;
}

// None alone counts: a type marked with Ellipsis gives false here, though the next function
// accepts it.
bool fn_is_refobj_has_host_markattr(PyObject* object) {
    PyObject* marker = own_dict_item(Py_TYPE(object), PyWrpIdMarkattr_TazvelClrHost);
    if (marker == nullptr) PyErr_Clear();
    return marker == Py_None;
}

// kind is left untouched when the result is false.
bool fn_is_instance_has_host_markattr(PyObject* object, int32_t* kind) {
    PyObject* marker = own_dict_item(Py_TYPE(object), PyWrpIdMarkattr_TazvelClrHost);
    if (marker == nullptr) {
        PyErr_Clear();
        return false;
    }
    if (marker == Py_None) {
        *kind = 0;
        return true;
    }
    if (marker == Py_Ellipsis) {
        *kind = 1;
        return true;
    }
    return false;
}

bool fn_check_args_count_out_of_range(Py_ssize_t given, const char* name, Py_ssize_t minimum,
                                      Py_ssize_t maximum) {
    if (given >= minimum && given <= maximum) return false;
    const bool below = given < minimum;
    // With limits 1 and 3, no arguments reads "at least 1 argument" and five read "at most 3
    // arguments". Equal limits of 2 read "exactly 2 arguments" on either side.
    const char* how = minimum == maximum ? "exactly" : below ? "at least" : "at most";
    const Py_ssize_t bound = below ? minimum : maximum;
    PyErr_Format(PyExc_TypeError, "%.150s%s takes %s %d argument%s (%zd given)", name ? name : "function",
                 name ? "()" : "", how, static_cast<int>(bound), bound == 1 ? "" : "s", given);
    return true;
}

// The list holds count + 1 paths: the hook folder beside the file, then one under each named
// subfolder. For /p/m.so, names {a} and hook folder h, a POSIX system gives /p/h and /p/a/h.
PyObject* fn_create_pyinstaller_hook_dirs(PyObject* file_name, const char* const* names, Py_ssize_t count,
                                          const char* hook_folder) {
    PyObject* os_path = PyImport_Import(PyWrpIdModuleName_OsPath);
    if (os_path == nullptr) {
        PyShlErr_UnableToImportModule(PyWrpIdModuleName_OsPath);
        return nullptr;
    }
    // Declared ahead of the first goto, as C++ forbids jumping over an initialisation, and null so
    // that the shared exit can release whatever was made.
    PyObject* result = nullptr;
    PyObject* folder = nullptr;
    PyObject* list = nullptr;
    PyObject* dirname = PyObject_GetAttr(os_path, PyWrpIdOsPath_DirName);
    PyObject* join = PyObject_GetAttr(os_path, PyWrpIdOsPath_Join);
    if (dirname == nullptr || join == nullptr) goto done;
    folder = PyObject_CallOneArg(dirname, file_name);
    if (folder == nullptr) goto done;
    list = PyList_New(count + 1);
    if (list == nullptr) goto done;
    for (Py_ssize_t i = 0; i <= count; ++i) {
        PyObject* path = i == 0 ? PyObject_CallFunction(join, "Os", folder, hook_folder)
                                : PyObject_CallFunction(join, "Oss", folder, names[i - 1], hook_folder);
        if (path == nullptr) goto done;
        // The list takes over the path's reference. Slots not reached yet are null, which list
        // deallocation tolerates when the loop is left midway.
        PyList_SET_ITEM(list, i, path);
    }
    // Ownership moves to result, so the exit below does not release the list being returned.
    result = list;
    list = nullptr;
done:
    Py_XDECREF(list);
    Py_XDECREF(folder);
    Py_XDECREF(join);
    Py_XDECREF(dirname);
    Py_DECREF(os_path);
    return result;
}

PyObject* fn_get_pyinstaller_hook_dirs(PyModuleDef* definition, const char* const* names, Py_ssize_t count,
                                       const char* hook_folder) {
    PyObject* module = PyState_FindModule(definition);
    if (module == nullptr) {
        // PyState_FindModule can return null without an exception, so one is supplied. The module
        // it does return is borrowed and is not released here.
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_SystemError, "module is not initialised");
        return nullptr;
    }
    PyObject* file_name = PyModule_GetFilenameObject(module);
    if (file_name == nullptr) return nullptr;
    PyObject* result = fn_create_pyinstaller_hook_dirs(file_name, names, count, hook_folder);
    Py_DECREF(file_name);
    return result;
}
