// tazvel.vistrel: the graphics module. Its initialisation imports the
// reflection and handle modules, starts or joins the managed runtime,
// builds the submodule tree, fills the interop submodule and registers the
// bound graphics types the schema describes (runtime/wrappers/registration.h).
#include <Python.h>

#include "../../runtime/convert/identifiers.h"
#include "../../runtime/convert/imports.h"
#include "../../runtime/convert/module_support.h"
#include "../../runtime/wrappers/identifiers.h"
#include "../../runtime/wrappers/objects.h"
#include "../../runtime/wrappers/registration.h"

// The reverse-call table the managed side receives (the generic callback
// table is generated from the element table).
void* m_all_regltp_pytocsfx[1] = {nullptr};

extern const bool tz_float_accepts_integers = true;
// The graphics module offers the managed side no foreign type names.
extern const int tz_foreign_type_count = 0;

namespace {

constexpr int32_t RefVer_selvane_C6067AD5[4] = {25, 8, 0, 0};

PyModuleDef wrpPy_mlds_09723943_vistrel;

PyObject*** wrpPyj_mlof_FFFFFF_dynamic_ucso() {
    fn_intern_wrapper_ucso();
    PyWrpIdUcsbTpNamesGlobAreaSign = PyWrpIdUcsbTpNamesGlobAreaFrm;
    return PyWrpIdUcsbTpNamesGlobAreaSign;
}

int wrpPyj_mlof_FFFFFF_rslv_stll() {
    return PyShImport_CheckRefModule(PyWrpIdUcsO_ModSelvane, RefVer_selvane_C6067AD5);
}

PyObject* wrpPyj_mlof_FFFFFF_get_pyinstaller_hook_dirs(PyObject*, PyObject*) {
    static const char* const names[] = {"vistrel", "selvane", "tolmu"};
    return fn_get_pyinstaller_hook_dirs(&wrpPy_mlds_09723943_vistrel, names, 3, "__pyinstaller");
}

PyMethodDef wrpPy_mlmd_09723943_vistrel[] = {
    {"get_pyinstaller_hook_dirs", wrpPyj_mlof_FFFFFF_get_pyinstaller_hook_dirs, METH_NOARGS,
     kPyInstallerHookDirsDoc},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

PyMODINIT_FUNC PyInit_vistrel() {
    wrpPy_mlds_09723943_vistrel = {PyModuleDef_HEAD_INIT, "tazvel.vistrel", nullptr, -1, wrpPy_mlmd_09723943_vistrel};
    fn_intern_static_ucso();
    wrpPyj_mlof_FFFFFF_dynamic_ucso();
    return fn_init_binding_module(
        {&wrpPy_mlds_09723943_vistrel, "Selvix.Tazvel.Vistrel", "vistrel", 25, 8, "25.8.0.0", wrpPyj_mlof_FFFFFF_rslv_stll});
}
