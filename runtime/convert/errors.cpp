/*
 * Raises Python exceptions from fixed texts and links an earlier pending one behind them, so that
 * a traceback shows both. The state they share is the thread's error indicator:
 * PyShlErr_ChainFormatV takes the old exception out, raises the new one, takes that out too, joins
 * the pair and puts the result back. Most named raisers only pick a type and a text and go through
 * PyShlErr_ChainOrFormatV, which looks at the indicator to choose between chaining and a plain
 * raise. Nothing is returned, so a caller has to signal the failure itself.
 */
#include "errors.h"

void PyShlErr_ChainFormatV(PyObject* type, const char* format, va_list args) {
    PyObject *old_type, *old_value, *old_tb;
    // Fetching clears the indicator and makes this function the owner of the three references,
    // each of which may be null.
    PyErr_Fetch(&old_type, &old_value, &old_tb);
    if (old_type == nullptr) {  // nothing to chain: a plain raise
        PyErr_FormatV(type, format, args);
        return;
    }
    // A fetched value may still be bare constructor arguments; the traceback, cause and context
    // calls need a real exception instance.
    PyErr_NormalizeException(&old_type, &old_value, &old_tb);
    if (old_tb != nullptr) {
        // The traceback was fetched apart from the value and would be lost unless attached here;
        // the value takes its own reference, so the fetched one is released.
        PyException_SetTraceback(old_value, old_tb);
        Py_DECREF(old_tb);
    }
    Py_DECREF(old_type);

    PyErr_FormatV(type, format, args);

    PyObject *new_type, *new_value, *new_tb;
    PyErr_Fetch(&new_type, &new_value, &new_tb);
    PyErr_NormalizeException(&new_type, &new_value, &new_tb);
    if (new_value != nullptr && old_value != nullptr) {
        // One reference came from the fetch, but the two calls below consume one each.
        Py_INCREF(old_value);
        PyException_SetCause(new_value, old_value);  // steals one reference
        PyException_SetContext(new_value, old_value);  // steals the other
    } else {
        Py_XDECREF(old_value);
    }
    // Gives all three references back to the indicator, so none is released here.
    PyErr_Restore(new_type, new_value, new_tb);
}

void PyShlErr_ChainFormat(PyObject* type, const char* format, ...) {
    va_list args;
    va_start(args, format);
    PyShlErr_ChainFormatV(type, format, args);
    va_end(args);
}

void PyShlErr_ChainOrFormatV(PyObject* type, const char* format, ...) {
    va_list args;
    va_start(args, format);
    if (PyErr_Occurred())
        PyShlErr_ChainFormatV(type, format, args);
    else
        PyErr_FormatV(type, format, args);
    va_end(args);
}

// No arguments follow text, so it must hold no conversions, and a literal percent sign has to be
// doubled.
void PyShlErr_ChainOrFormat(PyObject* type, const char* text) { PyShlErr_ChainOrFormatV(type, text); }

void PyShlErr_ModuleInitializationInternalError(int code) {
    PyShlErr_ChainOrFormatV(PyExc_ImportError, "Module initialization internal error (%i)", code);
}

// Code -1014 with a = "Foo" reads "Module initialization internal error (-1014) <Foo>".
void PyShlErr_ModuleInitializationInternalError(int code, const char* a) {
    PyShlErr_ChainOrFormatV(PyExc_ImportError, "Module initialization internal error (%i) <%s>", code, a);
}

void PyShlErr_ModuleInitializationInternalError(int code, const char* a, const char* b) {
    PyShlErr_ChainOrFormatV(PyExc_ImportError, "Module initialization internal error (%i) <%s,%s>", code,
                            a, b);
}

void PyShlErr_ModulePyInitError(const char* module_name, int code) {
    PyShlErr_ChainOrFormatV(PyExc_ImportError,
                            "One or more errors occurred while loading the module '%s' (%i)", module_name,
                            code);
}

void PyShlErr_TypeInitializationInternalError(int code, const char* a) {
    PyShlErr_ChainOrFormatV(PyExc_ImportError, "Type initialization internal error (%i) <%s>", code, a);
}

void PyShlErr_TypeInitializationInternalError(int code, const char* a, const char* b) {
    PyShlErr_ChainOrFormatV(PyExc_ImportError, "Type initialization internal error (%i) <%s,%s>", code, a,
                            b);
}

void PyShlErr_CapsuleImportError(const char* capsule_name) {
    PyShlErr_ChainOrFormatV(PyExc_ImportError, "can't import capsule '%s'", capsule_name);
}

// %U takes a Python str object, unlike the %s used for the C strings in the raisers above.
void PyShlErr_UnableToImportModule(PyObject* module_name) {
    PyShlErr_ChainOrFormatV(PyExc_ImportError,
                            "Unable to import the specified module %U. The module not found or errors "
                            "occurred while initializing it.",
                            module_name);
}

void PyShlErr_UnableToImportFunction(PyObject* function_name, PyObject* module_name) {
    PyShlErr_ChainOrFormatV(PyExc_ImportError,
                            "Unable to import the specified function %U from the module %U. The function "
                            "not found.",
                            function_name, module_name);
}

void PyShlErr_UnableToImportType(PyObject* type_name, PyObject* module_name) {
    PyShlErr_ChainOrFormatV(PyExc_ImportError,
                            "Unable to import the specified type %U from the module %U. The type not found "
                            "or errors occurred while initializing it.",
                            type_name, module_name);
}

void PyShlErr_UnableToImportNestedType(const char* containing_type, PyObject* nested_name) {
    PyShlErr_ChainOrFormatV(PyExc_ImportError, "%s does not contain nested type %U", containing_type,
                            nested_name);
}

void PyShlErr_DependencyImportError(PyObject* module_name) {
    PyShlErr_ChainOrFormatV(PyExc_ImportError,
                            "Unable to import module dependencies. Cannot import the %U module. The module "
                            "not found or errors occurred while initializing it.",
                            module_name);
}

void PyShlErr_EnumTypeInitialization(const char* message, const char* enum_name) {
    // The TypeError has to be pending first: PyShlErr_ChainFormat then makes it the cause of the
    // ImportError.
    PyErr_SetString(PyExc_TypeError, message);
    PyShlErr_ChainFormat(PyExc_ImportError, "enum type '%s' is not initialized", enum_name);
}
