// tazvel.halvex: the core module. It starts or joins the managed runtime
// and offers the services that work across the binding modules.
#include <Python.h>

#include "../../runtime/common/export.h"
#include "../../runtime/convert/bridge.h"
#include "../../runtime/convert/errors.h"
#include "../../runtime/convert/identifiers.h"
#include "../../runtime/convert/module_support.h"
#include "../../runtime/convert/tolmu.h"
#include "../../runtime/convert/version.h"
#include "bytes_as_stream.h"
#include "cast_api.h"

// The core module registers no bound types: the managed side receives one
// null word for each of its tables.
void* m_all_statconceptp_pytocsfx[1] = {nullptr};
void* m_all_genconcptp_pytocsfx[1] = {nullptr};
void* m_all_regltp_pytocsfx[1] = {nullptr};

// Namespace-scope constants have internal linkage in C++ by default, so extern is what lets other
// translation units link to this flag.
extern const bool tz_float_accepts_integers = false;

// Null until wrpPyj_mlof_FFFFFF_dynamic_ucso fills it, which PyInit_halvex does before it imports
// the tolmu API.
PyObject* PyWrpIdUcsO_15FC0AB4 = nullptr;  // "tazvel.tolmu"

namespace {

// The version type's name and the host start-up arguments spell the module name out again, so a
// rename has to change those too.
constexpr const char kModuleName[] = "tazvel.halvex";

// Left empty here because the definition, the method table and the hook-dirs function refer to one
// another in a circle; PyInit_halvex fills it in. Static storage matters, since Python keeps
// pointers to it for the module's lifetime.
PyModuleDef wrpPy_mlds_223CC8CF_halvex;

int wrpPyj_mlof_FFFFFF_dynamic_ucso() {
    static const IdentifierEntry entries[] = {{&PyWrpIdUcsO_15FC0AB4, "tazvel.tolmu"}};
    return fn_intern_identifiers(entries, 1);
}

PyObject* wrpPyj_mlof_FFFFFF_get_pyinstaller_hook_dirs(PyObject*, PyObject*) {
    static const char* const names[] = {"halvex", "tolmu"};
    // The count is passed by hand and must match the array above, here 2.
    return fn_get_pyinstaller_hook_dirs(&wrpPy_mlds_223CC8CF_halvex, names, 2, "__pyinstaller");
}

// In each docstring the text up to "--" is the signature, which CPython splits off as
// __text_signature__. The documented argument order differs: cast takes the type first, while
// as_of, is_assignable and is_typeof_eq take the object first. The all-null entry ends the table
// and must stay last.
PyMethodDef wrpPy_mlmd_223CC8CF_halvex[] = {
    {"get_pyinstaller_hook_dirs", wrpPyj_mlof_FFFFFF_get_pyinstaller_hook_dirs, METH_NOARGS,
     kPyInstallerHookDirsDoc},
    {"cast", fn_cast, METH_VARARGS,
     "cast(dst_type, obj)\n--\n\nCasts or converts a wrapper-object to a type\n\nThe function returns a new "
     "wrapper-object of 'dst_type' created for the\nunderlying .Net object of the Python object 'obj'. If 'obj' "
     "cannot be\ncast to 'dst_type', an error occurs. Unlike the 'as_of' function, this\nfunction converts 'obj' "
     "to 'dst_type' with respect to internal methods\npossibly defined in 'dst_type' for explicit conversions "
     "between\n'dst_type' and the original'obj' type\n\n"},
    {"as_of", fn_as_of, METH_VARARGS,
     "as_of(obj, dst_type)\n--\n\nReinterprets 'obj' as an object of 'dst_type'\n\nThe function returns a new "
     "wrapper-object of 'dst_type' created for the\nunderlying .Net object of the Python object 'obj'. If 'obj' "
     "cannot be\ncast to 'dst_type', an error occurs. Unlike the ':func:`cast`' function\n, this function "
     "converts 'obj' to 'dst_type' without regard to internal\nmethods possibly defined in 'dst_type' for "
     "explicit conversions between\n'dst_type'and the original type of 'obj'\n\n"},
    {"is_assignable", fn_is_assignable, METH_VARARGS,
     "is_assignable(obj, dst_type)\n--\n\nReturns True if 'obj' can be cast to 'dst_type' with the 'as_of'\n"
     "function, otherwise False\n\n"},
    {"is_typeof_eq", fn_is_typeof_eq, METH_VARARGS,
     "is_typeof_eq(obj, origin_type)\n--\n\nReturns True if the original wrapper-type of the underlying .Net "
     "object\nof the Python object 'obj' is 'origin_type' otherwise False\n\n"},
    {"type_of", fn_type_of, METH_O,
     "type_of(ptype)\n--\n\nReturns a wrapper-object representing the underlying .Net type for\na ptype\n\n"},
    {nullptr, nullptr, 0, nullptr},
};

// The core module's additions: identifiers, docstring, BytesAsStream.
int PyShAddOn_Init(PyObject* module) {
    static const IdentifierEntry entries[] = {
        {&PyWrpIdCastMeth_CastTo, "_cast_to"},
        {&PyWrpIdCastMeth_CastFrom, "_cast_from"},
        {&PyWrpIdCastMeth_CastAs, "_cast_as"},
        {&PyWrpIdCastMeth_ReInterpretObj, "_reinterpret_obj"},
        {&PyWrpIdCastMeth_IsAssignable, "_is_assignable"},
    };
    // The count comes from the array, five entries now, so a new name needs only its own row.
    if (fn_intern_identifiers(entries, sizeof(entries) / sizeof(entries[0])) < 0) return -1;
    PyModule_SetDocString(module,
                          "This module contains the functions for wrapper-type-casting,\nwrapper-type conversions "
                          "and wrapper-type-testing");
    return PyShModule_AddType(module, &wrpPye_tyds_FFFFFFFF_BytesAsStream, "BytesAsStream");
}

}  // namespace

// Runs in a fixed order: identifiers, tolmu API, managed runtime, then the module object and its
// contents. The first three steps own no module yet, so their failures simply return null; every
// later failure must release the module first.
PyMODINIT_FUNC PyInit_halvex() {
    // The size of -1 tells Python that the module keeps its state in globals. The docstring slot
    // is null because PyShAddOn_Init sets the text later.
    wrpPy_mlds_223CC8CF_halvex = {PyModuleDef_HEAD_INIT, kModuleName, nullptr, -1, wrpPy_mlmd_223CC8CF_halvex};
    if (fn_intern_static_ucso() < 0 || wrpPyj_mlof_FFFFFF_dynamic_ucso() < 0) {
        PyShlErr_ModuleInitializationInternalError(kInitCreateModule, kModuleName);
        return nullptr;
    }
    if (fn_import_tolmu_api() < 0) {
        PyShlErr_ModulePyInitError(kModuleName, kInitImportTolmu);
        return nullptr;
    }
    if (initialize_clr_host("", "Selvix.Tazvel.Halvex", false, "tazvel", "halvex") < 0) {
        PyShlErr_ModulePyInitError(kModuleName, kInitStartHost);
        return nullptr;
    }
    // The second argument is the C API version the module declares; Python warns on import when it
    // differs from the interpreter's own.
    PyObject* module = PyModule_Create2(&wrpPy_mlds_223CC8CF_halvex, 1013);
    if (module == nullptr) {
        PyShlErr_ModuleInitializationInternalError(kInitCreateModule, kModuleName);
        return nullptr;
    }
    if (PyShAddOn_Init(module) < 0) {
        Py_DECREF(module);
        return nullptr;
    }
    // The version type is defined in shared code, so it receives this module's qualified name
    // before being added.
    fn_version_type_set_name("tazvel.halvex._ModuleVersionType");
    if (PyShModule_AddType(module, &wrpPye_tyds_FFFFFFFF_ModuleVersion, "_ModuleVersionType") < 0) {
        PyShlErr_ModulePyInitError(kModuleName, kInitAddVersionType);
        Py_DECREF(module);
        return nullptr;
    }
    if (fn_add_version_attribute(module, kModuleName, "VERSION", 25, 8, "25.8.0.0", kInitAddVersion) < 0 ||
        fn_add_version_attribute(module, kModuleName, "_BACKWARD_COMPATIBILITY_THRESHOLD", 22, 6, "22.6.0.0",
                                 kInitAddThreshold) < 0) {
        Py_DECREF(module);
        return nullptr;
    }
    // Ownership of the new reference passes to the import machinery, so it is not released here.
    return module;
}
