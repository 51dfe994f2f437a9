// Raising Python exceptions with the system's fixed texts. Each raiser
// leaves exactly one exception pending; one that was already pending
// becomes both cause and context of the new one.
#pragma once

#include <Python.h>

// Raises type from format and chains the pending exception to it.
void PyShlErr_ChainFormat(PyObject* type, const char* format, ...);
void PyShlErr_ChainFormatV(PyObject* type, const char* format, va_list args);
// Chains when an exception is pending, else raises plainly; text is a format.
void PyShlErr_ChainOrFormat(PyObject* type, const char* text);
// ChainFormat when an exception is pending, plain PyErr_Format otherwise.
void PyShlErr_ChainOrFormatV(PyObject* type, const char* format, ...);

void PyShlErr_ModuleInitializationInternalError(int code);
void PyShlErr_ModuleInitializationInternalError(int code, const char* a);
void PyShlErr_ModuleInitializationInternalError(int code, const char* a, const char* b);
void PyShlErr_ModulePyInitError(const char* module_name, int code);
void PyShlErr_TypeInitializationInternalError(int code, const char* a);
void PyShlErr_TypeInitializationInternalError(int code, const char* a, const char* b);
void PyShlErr_CapsuleImportError(const char* capsule_name);
void PyShlErr_UnableToImportModule(PyObject* module_name);
void PyShlErr_UnableToImportFunction(PyObject* function_name, PyObject* module_name);
void PyShlErr_UnableToImportType(PyObject* type_name, PyObject* module_name);
void PyShlErr_UnableToImportNestedType(const char* containing_type, PyObject* nested_name);
void PyShlErr_DependencyImportError(PyObject* module_name);
void PyShlErr_EnumTypeInitialization(const char* message, const char* enum_name);

// Module initialisation error codes.
enum TzInitCode : int {
    kInitAddVersion = -1001,
    kInitAttachSubmodule = -1002,
    kInitCreateModule = -1003,
    kInitAddVersionType = -1004,
    kInitStartHost = -1007,
    kInitImportTolmu = -1008,
    kInitImportReferenced = -1009,
    kInitAddCapsule = -1012,
    kInitBuildEnum = -1013,
    kInitAddType = -1014,
    kInitReadyType = -1015,
    kInitMarkType = -1016,
    kInitStaticMember = -1020,
    kInitMarkType2 = -1022,
    kInitAddThreshold = -1019,
    kInitPackagePath = -1023,
};
