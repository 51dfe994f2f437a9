/*
 * Imports Python types, callables and whole modules by name and reports what could not be found or
 * did not fit. Type and function lookups share one helper that imports the module, fetches the
 * attribute and checks it; the nested form starts from that result and walks down one attribute at
 * a time. A referenced module has to pass two version comparisons made in turn, and the check-only
 * form runs the same path and then drops the module. Objects handed back are new references that
 * the caller releases.
 */
#include "imports.h"

#include "errors.h"
#include "identifiers.h"
#include "version.h"

namespace {

enum class AttributeKind { Type, Function };

// Gives a new reference or null. kind selects both the check made on the attribute and the error
// reported when it is missing.
PyObject* import_attribute(PyObject* module_name, PyObject* name, AttributeKind kind) {
    PyObject* module = PyImport_Import(module_name);
    if (module == nullptr) {
        PyShlErr_UnableToImportModule(module_name);
        return nullptr;
    }
    PyObject* attribute = PyObject_GetAttr(module, name);
    // The attribute carries its own reference, so the module can go before the outcome is known
    // and no later exit has to release it.
    Py_DECREF(module);
    if (attribute == nullptr) {
        if (kind == AttributeKind::Type)
            PyShlErr_UnableToImportType(name, module_name);
        else
            PyShlErr_UnableToImportFunction(name, module_name);
        return nullptr;
    }
    if (kind == AttributeKind::Type && !PyType_Check(attribute)) {
        // The message reads the attribute's type, so the attribute is released after the
        // formatting, not before.
        PyErr_Format(PyExc_TypeError, "Attribute must be %.200s object, not '%.200s'", PyType_Type.tp_name,
                     Py_TYPE(attribute)->tp_name);
        Py_DECREF(attribute);
        return nullptr;
    }
    // Classes are callable too, so a type asked for as a function passes.
    if (kind == AttributeKind::Function && !PyCallable_Check(attribute)) {
        PyErr_Format(PyExc_TypeError, "Attribute must be a callable object, not '%.200s'",
                     Py_TYPE(attribute)->tp_name);
        Py_DECREF(attribute);
        return nullptr;
    }
    return attribute;
}

// Reads a version attribute; null with ImportError `missing` when it is
// absent or not a version object (its fields are read only then).
PyObject* get_version_attribute(PyObject* module, PyObject* name, PyObject* module_name, const char* missing) {
    PyObject* attribute = PyObject_GetAttr(module, name);
    if (attribute != nullptr && PyShVersionAttr_IsVersionObject(attribute)) return attribute;
    // Reached with null or with an object of the wrong type, hence the release that tolerates
    // null.
    Py_XDECREF(attribute);
    // Drops the error of a failed lookup, so that both cases end in the same ImportError.
    PyErr_Clear();
    // The format must hold exactly two %U conversions, both filled with the module name.
    PyErr_Format(PyExc_ImportError, missing, module_name, module_name);
    return nullptr;
}

}  // namespace

PyObject* PyShImport_ImportType(PyObject* module_name, PyObject* type_name) {
    return import_attribute(module_name, type_name, AttributeKind::Type);
}

PyObject* PyShImport_ImportFunction(PyObject* module_name, PyObject* function_name) {
    return import_attribute(module_name, function_name, AttributeKind::Function);
}

// At least a module and a type must come before the terminator, as the first two entries are read
// without a test. For {m, A, B, nullptr}, A is imported from m, B is read from A, A is released
// and the reference to B is returned.
PyObject* PyShImport_ImportTypeEx(PyObject* const* names) {
    PyObject* current = PyShImport_ImportType(names[0], names[1]);
    if (current == nullptr) return nullptr;
    for (PyObject* const* name = names + 2; *name != nullptr; ++name) {
        PyObject* nested = PyObject_GetAttr(current, *name);
        if (nested == nullptr) {
            // The cast holds because current passed a type check, either in the first import or in
            // the previous round.
            PyShlErr_UnableToImportNestedType(reinterpret_cast<PyTypeObject*>(current)->tp_name, *name);
            Py_DECREF(current);
            return nullptr;
        }
        Py_DECREF(current);
        if (!PyType_Check(nested)) {
            PyErr_Format(PyExc_TypeError, "Attribute must be %.200s object, not '%.200s'", PyType_Type.tp_name,
                         Py_TYPE(nested)->tp_name);
            Py_DECREF(nested);
            return nullptr;
        }
        current = nested;
    }
    return current;
}

// ref must point to at least four integers, as the error texts print ref[0] to ref[3]. Each
// refusal releases what was gathered up to that point.
PyObject* PyShImport_ImportRefModule(PyObject* module_name, const int32_t* ref) {
    PyObject* module = PyImport_Import(module_name);
    if (module == nullptr) {
        PyShlErr_DependencyImportError(module_name);
        return nullptr;
    }
    PyObject* version = get_version_attribute(
        module, PyWrpIdOwn_Version, module_name,
        "Unable to import module dependencies. Cannot import the %U module. The %U module found does not "
        "have 'VERSION' attribute to check version compatibility.");
    if (version == nullptr) {
        Py_DECREF(module);
        return nullptr;
    }
    if (PyShVersionAttr_Compare(ref, version) > 0) {
        PyErr_Format(PyExc_ImportError,
                     "Unable to import module dependencies. Cannot import the %U module. The %U module found "
                     "has a version ('%U') that is lower than the referenced version of that module "
                     "('%i.%i.%i.%i').",
                     module_name, module_name, PyShVersionAttr_GetView(version), ref[0], ref[1], ref[2], ref[3]);
        Py_DECREF(version);
        Py_DECREF(module);
        return nullptr;
    }
    PyObject* threshold = get_version_attribute(
        module, PyWrpIdOwn_BackwardCompatibilityThreshold, module_name,
        "Unable to import module dependencies. Cannot import the %U module. The %U module found does not "
        "have 'BACKWARD_COMPATIBILITY_THRESHOLD' attribute to check version compatibility.");
    if (threshold == nullptr) {
        Py_DECREF(version);
        Py_DECREF(module);
        return nullptr;
    }
    if (PyShVersionAttr_Compare(ref, threshold) < 0) {
        PyErr_Format(PyExc_ImportError,
                     "Unable to import module dependencies. Cannot import the %U module. The installed version "
                     "of the module ('%U') is not compatible with the referenced version of the module "
                     "('%i.%i.%i.%i'). The installed version of the module is not compatible with the module "
                     "versions < '%U'.",
                     module_name, PyShVersionAttr_GetView(version), ref[0], ref[1], ref[2], ref[3],
                     PyShVersionAttr_GetView(threshold));
        Py_DECREF(threshold);
        Py_DECREF(version);
        Py_DECREF(module);
        return nullptr;
    }
    Py_DECREF(threshold);
    Py_DECREF(version);
    return module;
}

int PyShImport_CheckRefModule(PyObject* module_name, const int32_t* ref) {
    PyObject* module = PyShImport_ImportRefModule(module_name, ref);
    if (module == nullptr) return -1;
    // Releasing this reference does not undo the import, as sys.modules normally keeps the module.
    Py_DECREF(module);
    return 0;
}
