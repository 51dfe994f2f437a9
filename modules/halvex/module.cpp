// tazvel.halvex: the core module. It starts or joins the managed runtime
// and offers the services that work across the binding modules.
#include <Python.h>

#include "../../runtime/common/export.h"
#include "../../runtime/convert/errors.h"
#include "../../runtime/convert/identifiers.h"
#include "../../runtime/convert/module_support.h"
#include "../../runtime/convert/tolmu.h"
#include "../../runtime/convert/version.h"
#include "../../runtime/host/bridge.h"

// The core module registers no bound types: the managed side receives one
// null word for each of its tables.
void* m_all_statconceptp_pytocsfx[1] = {nullptr};
void* m_all_genconcptp_pytocsfx[1] = {nullptr};
void* m_all_regltp_pytocsfx[1] = {nullptr};

extern const bool tz_float_accepts_integers = false;

namespace {

constexpr const char kModuleName[] = "tazvel.halvex";

PyModuleDef wrpPy_mlds_223CC8CF_halvex;

PyObject* wrpPyj_mlof_FFFFFF_get_pyinstaller_hook_dirs(PyObject*, PyObject*) {
    static const char* const names[] = {"halvex", "tolmu"};
    return fn_get_pyinstaller_hook_dirs(&wrpPy_mlds_223CC8CF_halvex, names, 2, "__pyinstaller");
}

PyMethodDef wrpPy_mlmd_223CC8CF_halvex[] = {
    {"get_pyinstaller_hook_dirs", wrpPyj_mlof_FFFFFF_get_pyinstaller_hook_dirs, METH_NOARGS,
     "Function required by PyInstaller. Returns paths to module\nPyInstaller hooks. Not intended to be called "
     "explicitly.\n\n"},
    {nullptr, nullptr, 0, nullptr},
};

int add_version(PyObject* module, const char* name, int32_t major, int32_t minor, const char* text, int code) {
    PyObject* version = PyShVersionAttr_Create(major, minor, 0, 0, text);
    if (version == nullptr || PyModule_AddObject(module, name, version) < 0) {
        Py_XDECREF(version);
        PyShlErr_ModulePyInitError(kModuleName, code);
        return -1;
    }
    return 0;
}

}  // namespace

PyMODINIT_FUNC PyInit_halvex() {
    wrpPy_mlds_223CC8CF_halvex = {PyModuleDef_HEAD_INIT, kModuleName, nullptr, -1, wrpPy_mlmd_223CC8CF_halvex};
    if (fn_intern_static_ucso() < 0) {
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
    PyObject* module = PyModule_Create2(&wrpPy_mlds_223CC8CF_halvex, 1013);
    if (module == nullptr) {
        PyShlErr_ModuleInitializationInternalError(kInitCreateModule, kModuleName);
        return nullptr;
    }
    fn_version_type_set_name("tazvel.halvex._ModuleVersionType");
    if (PyShModule_AddType(module, &wrpPye_tyds_FFFFFFFF_ModuleVersion, "_ModuleVersionType") < 0) {
        PyShlErr_ModulePyInitError(kModuleName, kInitAddVersionType);
        Py_DECREF(module);
        return nullptr;
    }
    if (add_version(module, "VERSION", 25, 8, "25.8.0.0", kInitAddVersion) < 0 ||
        add_version(module, "_BACKWARD_COMPATIBILITY_THRESHOLD", 22, 6, "22.6.0.0", kInitAddThreshold) < 0) {
        Py_DECREF(module);
        return nullptr;
    }
    return module;
}
