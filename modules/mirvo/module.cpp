// tazvel.mirvo: the document module. Its initialisation imports the
// referenced modules, starts or joins the managed runtime, builds the
// submodule tree, fills the interop submodule and registers the bound
// types the schema describes (runtime/wrappers/registration.h).
#include <Python.h>

#include "../../runtime/convert/identifiers.h"
#include "../../runtime/convert/imports.h"
#include "../../runtime/convert/module_support.h"
#include "../../runtime/wrappers/identifiers.h"
#include "../../runtime/wrappers/objects.h"
#include "../../runtime/wrappers/registration.h"
#include "identifiers.h"

// The generic table the managed side receives (the reverse-call table
// m_all_regltp_pytocsfx is generated from the schema's interfaces).
void* m_all_genconcptp_pytocsfx[1] = {nullptr};

extern const bool tz_float_accepts_integers = true;
extern const int tz_foreign_type_count = kForeignTypeNameCount;

namespace {

constexpr int32_t RefVer_selvane_C6067AD5[4] = {25, 8, 0, 0};
constexpr int32_t RefVer_vistrel_09723943[4] = {25, 8, 0, 0};

PyModuleDef wrpPy_mlds_35C9DE2A_mirvo;

// The module's identifiers: the referenced modules, the foreign type names
// and the interface member names; then the foreign type name paths.
PyObject*** wrpPyj_mlof_FFFFFF_dynamic_ucso() {
    fn_intern_wrapper_ucso();
    fn_intern_identifiers(tz_member_names, tz_member_name_count);
    fn_fill_foreign_type_names();
    return PyWrpIdUcsbTpNamesGlobAreaSign;
}

int wrpPyj_mlof_FFFFFF_rslv_stll() {
    if (PyShImport_CheckRefModule(PyWrpIdUcsO_ModSelvane, RefVer_selvane_C6067AD5) < 0) return -1;
    return PyShImport_CheckRefModule(PyWrpIdUcsO_ModVistrel, RefVer_vistrel_09723943);
}

PyObject* wrpPyj_mlof_FFFFFF_get_pyinstaller_hook_dirs(PyObject*, PyObject*) {
    static const char* const names[] = {"mirvo", "selvane", "vistrel", "tolmu", "halvex"};
    return fn_get_pyinstaller_hook_dirs(&wrpPy_mlds_35C9DE2A_mirvo, names, 5, "__pyinstaller");
}

PyMethodDef wrpPy_mlmd_35C9DE2A_mirvo[] = {
    {"get_pyinstaller_hook_dirs", wrpPyj_mlof_FFFFFF_get_pyinstaller_hook_dirs, METH_NOARGS,
     kPyInstallerHookDirsDoc},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

PyMODINIT_FUNC PyInit_mirvo() {
    wrpPy_mlds_35C9DE2A_mirvo = {PyModuleDef_HEAD_INIT, "tazvel.mirvo", nullptr, -1, wrpPy_mlmd_35C9DE2A_mirvo};
    fn_intern_static_ucso();
    wrpPyj_mlof_FFFFFF_dynamic_ucso();
    return fn_init_binding_module(
        {&wrpPy_mlds_35C9DE2A_mirvo, "Selvix.Tazvel.Mirvo", "mirvo", 26, 10, "26.10.0.0", wrpPyj_mlof_FFFFFF_rslv_stll});
}
