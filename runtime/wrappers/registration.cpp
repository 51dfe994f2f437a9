/*
 * Builds a Python extension module from constant tables: submodules first, then the interop
 * wrapper types, then every registered type with its capsules. Control enters at
 * fn_init_binding_module, which starts the managed runtime before creating the root module and
 * hands that root to fill_binding_module. The tree builder produces an array of borrowed module
 * pointers, and registration picks its target from it by submodule index, so the tree must be
 * complete before any type is registered. Errors travel upwards as -1 or null with a Python
 * exception set. Static types, their name strings and the module definitions outlive a failed
 * attempt, so these steps may meet state from an earlier run.
 */
#include "registration.h"

#include <string>
#include <string_view>
#include <vector>

#include "../convert/bridge.h"
#include "../convert/errors.h"
#include "../convert/identifiers.h"
#include "../convert/module_support.h"
#include "../convert/tolmu.h"
#include "../convert/version.h"
#include "descriptors.h"
#include "collections.h"
#include "enums.h"
#include "iface.h"
#include "protocols.h"
#include "streams.h"

namespace {

// Module definitions live as long as the process: the interpreter keeps
// the modules made from them.
PyModuleDef* submodule_definitions(size_t count) {
    // Allocated once and never deleted, so no destructor frees the definitions at process exit
    // while modules still point into them.
    static std::vector<PyModuleDef>* definitions = new std::vector<PyModuleDef>();
    // The array only grows: it stays at the same address as long as count does not exceed the
    // largest earlier one.
    if (definitions->size() < count) definitions->resize(count);
    return definitions->data();
}

// Adds a new reference to type under name; -1014 with the module's name.
int add_type(PyObject* module, const char* module_name, PyTypeObject* type, const char* name) {
    // PyModule_AddObject takes over a reference only when it succeeds. The extra one taken here
    // goes to the module, or is dropped again on the failure path.
    Py_INCREF(type);
    if (PyModule_AddObject(module, name, reinterpret_cast<PyObject*>(type)) < 0) {
        PyShlErr_TypeInitializationInternalError(kInitAddType, module_name, type->tp_name);
        Py_DECREF(type);
        return -1;
    }
    return 0;
}

// Ready and mark a static type as every registered bound type is marked.
int ready_and_mark(PyTypeObject* type, bool mark_host, bool value = false) {
    // PyType_Ready returns at once for a type that is already ready, so running this again after a
    // failed start-up does no harm.
    if (PyType_Ready(type) < 0) {
        PyShlErr_TypeInitializationInternalError(kInitReadyType, type->tp_name);
        return -1;
    }
    if (!mark_host) return 0;
    if (!(value ? fn_set_stc_type_host_markattr(type) : fn_set_obj_type_host_markattr(type))) {
        PyShlErr_TypeInitializationInternalError(kInitMarkType, type->tp_name);
        return -1;
    }
    // The generic setter writes straight into the type's dictionary. The ordinary attribute path
    // of a static type would refuse the assignment.
    if (PyObject_GenericSetAttr(reinterpret_cast<PyObject*>(type), PyWrpIdMarkattr_Handle, Py_Ellipsis) != 0) {
        PyShlErr_TypeInitializationInternalError(kInitMarkType2, type->tp_name);
        return -1;
    }
    // The dictionary was changed behind the type's back, so cached attribute lookups have to be
    // invalidated.
    PyType_Modified(type);
    return 0;
}

// The type pointer of a type made at registration (an enumeration, an
// interface) holds a reference of its own: the converters and helpers read
// the type through it, and the submodule's attribute that also holds it may
// be deleted or replaced. A later start-up (after a failed one) replaces
// the type the pointer kept.
void keep_type(PyTypeObject** pointer, PyObject* type) {
    // Takes its own reference and leaves the caller's alone, which the caller then passes to the
    // module. The macro stores the new pointer before releasing the old type, so code run by that
    // release already sees the new one.
    Py_XSETREF(*pointer, reinterpret_cast<PyTypeObject*>(Py_NewRef(type)));
}

// Publishes a type's capsules in its module; -1012 (module, capsule) on failure.
int publish_capsules(PyObject* module, const char* module_name, const TypeRegistration& r) {
    // Length of the module name plus its dot. For module "a.b" this is 4, so capsule
    // "a.b._C_APIT_X" becomes attribute "_C_APIT_X". Each capsule name must therefore begin with
    // the name of the module it is published in; nothing checks this.
    const size_t prefix = std::string_view(module_name).size() + 1;
    for (size_t i = 0; i < r.capsule_count; ++i) {
        const CapsuleDef& c = r.capsules[i];
        // The slots are filled before the capsule exists, so whoever obtains it finds both
        // converters. The capsule stores the table and name pointers without copying, so both must
        // outlive it.
        c.table[0] = c.to_managed;
        c.table[1] = c.to_python;
        PyObject* capsule = PyCapsule_New(c.table, c.name, nullptr);
        if (capsule == nullptr || PyModule_AddObject(module, c.name + prefix, capsule) < 0) {
            Py_XDECREF(capsule);
            PyShlErr_ModuleInitializationInternalError(kInitAddCapsule, module_name, c.name);
            return -1;
        }
    }
    return 0;
}

}  // namespace

int fn_set_package_attributes(PyObject* module, const char* package, bool with_path, const char* error_name) {
    PyObject* text = PyUnicode_FromString(package);
    if (text == nullptr || PyModule_AddObject(module, "__package__", text) < 0) {
        Py_XDECREF(text);
        PyShlErr_ModuleInitializationInternalError(kInitPackagePath, error_name);
        return -1;
    }
    // Python treats a module that has __path__ as a package, so plain modules must leave here
    // without one.
    if (!with_path) return 0;
    // An empty list marks the package but gives the import system no directory to search for
    // submodules.
    PyObject* path = PyList_New(0);
    if (path == nullptr || PyModule_AddObject(module, "__path__", path) < 0) {
        Py_XDECREF(path);
        PyShlErr_ModuleInitializationInternalError(kInitPackagePath, error_name);
        return -1;
    }
    return 0;
}

// Needs count of at least 1, room for count pointers in modules, and each parent row placed before
// its children, because the parent's pointer is read while the child is attached.
int fn_build_submodule_tree(PyObject* root, const SubmoduleDef* rows, size_t count, PyObject** modules) {
    PyModuleDef* definitions = submodule_definitions(count);
    modules[0] = root;
    for (size_t i = 1; i < count; ++i) {
        const SubmoduleDef& row = rows[i];
        // A size of -1 says the module keeps its state in globals and has no per-module storage.
        definitions[i] = {PyModuleDef_HEAD_INIT, row.full_name, nullptr, -1, nullptr, nullptr, nullptr, nullptr,
                          nullptr};
        PyObject* module = PyModule_Create2(&definitions[i], 1013);
        if (module == nullptr) {
            PyShlErr_ModuleInitializationInternalError(kInitCreateModule, row.full_name);
            return -1;
        }
        const SubmoduleDef& parent = rows[row.parent];
        // Once attached, the submodule belongs to its parent. Later failures release nothing here,
        // since dropping the root drops the tree.
        if (PyModule_AddObject(modules[row.parent], row.attribute, module) < 0) {
            Py_DECREF(module);
            PyShlErr_ModuleInitializationInternalError(kInitAttachSubmodule, parent.full_name, row.full_name);
            return -1;
        }
        modules[i] = module;  // owned by its parent from here on
        // A package names itself and a plain module names its parent: "a.b" gets "a.b" as a
        // package, otherwise "a".
        const char* package = row.package ? row.full_name : parent.full_name;
        if (fn_set_package_attributes(module, package, row.package, row.full_name) < 0) return -1;
    }
    return 0;
}

int fn_fill_interop_submodule(PyObject* module, const char* full_name) {
    struct Row {
        const char* name;
        PyTypeObject* type;
        bool marked;
    };
    // _ShlBufferView is the one row that is only readied: it gets neither the host mark nor the
    // handle attribute.
    static const Row rows[] = {
        {"_IDisposableWrapper", &wrpPye_tyds_IDisposableWrapper, true},
        {"_IterWrapper", &wrpPye_tyds_IterWrapper, true},
        {"_IterableWrapper", &wrpPye_tyds_IterableWrapper, true},
        {"_IColWrapper", &wrpPye_tyds_IColWrapper, true},
        {"_IListWrapper", &wrpPye_tyds_IListWrapper, true},
        {"_RoColBaseWrapper", &wrpPye_tyds_RoColBaseWrapper, true},
        {"_ColBaseWrapper", &wrpPye_tyds_ColBaseWrapper, true},
        {"_ArrayWrapper", &wrpPye_tyds_ArrayWrapper, true},
        {"_ArrListWrapper", &wrpPye_tyds_ArrListWrapper, true},
        {"_ShlBufferView", &wrpPye_tyds_ShlBufferView, false},
        {"_StreamWrapper", &wrpPye_tyds_StreamWrapper, true},
    };
    // The names outlive the types, which are static.
    static std::string* names = new std::string[sizeof(rows) / sizeof(rows[0])];
    size_t index = 0;
    for (const Row& row : rows) {
        std::string& name = names[index++];
        // An empty string means this row has not been named yet. Later runs keep the first string,
        // because tp_name may point into its characters.
        if (name.empty()) {
            name = std::string(full_name) + "." + row.name;
            // The name must be set before the type is readied. Python splits it at the last dot,
            // so "x._interop._IterWrapper" reports module "x._interop" and name "_IterWrapper".
            if (!(row.type->tp_flags & Py_TPFLAGS_READY)) row.type->tp_name = name.c_str();
        }
        if (ready_and_mark(row.type, row.marked) < 0) return -1;
        if (add_type(module, full_name, row.type, row.name) < 0) return -1;
    }
    return 0;
}

// Rows are handled strictly in order. A nested class must come after its outer type, whose
// dictionary exists only once that type is ready.
int fn_register_types(PyObject* const* modules, const SubmoduleDef* rows, const TypeRegistration* registrations,
                      size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const TypeRegistration& r = registrations[i];
        PyObject* module = modules[r.submodule];
        const char* module_name = rows[r.submodule].full_name;
        if (r.kind == kRegisterEnum) {
            PyObject* created = r.enumeration->create(module_name);
            if (created == nullptr) {
                PyShlErr_TypeInitializationInternalError(kInitBuildEnum, r.enumeration->full_name);
                return -1;
            }
            // Kept before the module takes over the created reference, so the pointer stays valid
            // even if adding the attribute fails and that reference is dropped.
            keep_type(r.enumeration->type, created);
            if (PyModule_AddObject(module, r.name, created) < 0) {
                PyShlErr_TypeInitializationInternalError(kInitAddType, module_name,
                                                         reinterpret_cast<PyTypeObject*>(created)->tp_name);
                Py_DECREF(created);
                return -1;
            }
            if (publish_capsules(module, module_name, r) < 0) return -1;
            continue;
        }
        if (r.kind == kRegisterInterface) {
            PyType_Spec* spec = r.interface->spec;
            PyObject* created = PyType_FromModuleAndSpec(module, spec, nullptr);
            if (created == nullptr) {
                PyShlErr_TypeInitializationInternalError(kInitReadyType, spec->name);
                return -1;
            }
            keep_type(r.interface->type, created);
            if (PyModule_AddObject(module, r.name, created) < 0) {
                PyShlErr_TypeInitializationInternalError(kInitAddType, module_name, spec->name);
                Py_DECREF(created);
                return -1;
            }
            // Interface rows end here, so capsules listed in such a row would not be published.
            continue;
        }
        if (ready_and_mark(r.type, true, r.value) < 0) return -1;
        // Runs after the type is ready, when its dictionary exists to receive static members. A
        // failing installer must set the exception itself, as none is raised here.
        if (r.installer != nullptr && r.installer() < 0) return -1;
        if (r.outer != nullptr) {
            // The dictionary takes its own reference, so unlike the module path no extra one is
            // needed.
            if (PyDict_SetItemString(r.outer->tp_dict, r.name, reinterpret_cast<PyObject*>(r.type)) < 0) {
                PyShlErr_TypeInitializationInternalError(kInitAddType, r.outer->tp_name, r.type->tp_name);
                return -1;
            }
            PyType_Modified(r.outer);
        } else if (add_type(module, module_name, r.type, r.name) < 0) {
            return -1;
        }
        // The capsules of a nested class also go into the submodule, not into the outer type.
        if (publish_capsules(module, module_name, r) < 0) return -1;
    }
    return 0;
}

namespace {

// Steps 8 onwards, on the new root module.
int fill_binding_module(PyObject* module, const BindingModuleInfo& info) {
    const std::string name = info.definition->m_name;
    static std::string* names = new std::string[3];  // live as long as the types
    names[0] = name + "._FieldDescrType";
    names[1] = name + "._MixMethodDescrType";
    names[2] = name + "._ModuleVersionType";
    // The type keeps only the pointer, hence the strings that are never freed.
    wrpPye_tyds_FFFFFFFF_FieldDescr.tp_name = names[0].c_str();
    wrpPye_tyds_FFFFFFFF_MixMethodDescr.tp_name = names[1].c_str();
    if (PyShModule_AddType(module, &wrpPye_tyds_FFFFFFFF_FieldDescr, "_FieldDescrType") < 0 ||
        PyShModule_AddType(module, &wrpPye_tyds_FFFFFFFF_MixMethodDescr, "_MixMethodDescrType") < 0)
        return -1;
    fn_version_type_set_name(names[2].c_str());
    if (PyShModule_AddType(module, &wrpPye_tyds_FFFFFFFF_ModuleVersion, "_ModuleVersionType") < 0) {
        PyShlErr_ModulePyInitError(name.c_str(), kInitAddVersionType);
        return -1;
    }
    if (fn_add_version_attribute(module, name.c_str(), "VERSION", info.version_major, info.version_minor,
                                 info.version_text, kInitAddVersion) < 0 ||
        fn_add_version_attribute(module, name.c_str(), "_BACKWARD_COMPATIBILITY_THRESHOLD", 22, 6, "22.6.0.0",
                                 kInitAddThreshold) < 0)
        return -1;
    if (fn_set_package_attributes(module, name.c_str(), true, name.c_str()) < 0) return -1;
    // Borrowed pointers indexed like the submodule table; the root module keeps them alive while
    // the types are registered.
    std::vector<PyObject*> modules(tz_submodule_count);
    if (fn_build_submodule_tree(module, tz_submodules, tz_submodule_count, modules.data()) < 0) return -1;
    // The interop submodule is found by its full name. If no row matches, the wrapper types are
    // skipped without an error.
    const std::string interop = name + "._braxil._interop";
    for (size_t i = 0; i < tz_submodule_count; ++i)
        if (interop == tz_submodules[i].full_name && fn_fill_interop_submodule(modules[i], interop.c_str()) < 0)
            return -1;
    return fn_register_types(modules.data(), tz_submodules, tz_registrations, tz_registration_count);
}

}  // namespace

// Nothing needs releasing until the root module exists, so the earlier steps simply return null.
PyObject* fn_init_binding_module(const BindingModuleInfo& info) {
    const char* name = info.definition->m_name;
    if (info.import_referenced() < 0) {
        PyShlErr_ModulePyInitError(name, kInitImportReferenced);
        return nullptr;
    }
    if (fn_import_tolmu_api() < 0) {
        PyShlErr_ModulePyInitError(name, kInitImportTolmu);
        return nullptr;
    }
    if (initialize_clr_host("", info.assembly, false, "tazvel", info.word) < 0) {
        PyShlErr_ModulePyInitError(name, kInitStartHost);
        return nullptr;
    }
    PyObject* module = PyModule_Create2(info.definition, 1013);
    if (module == nullptr) {
        PyShlErr_ModuleInitializationInternalError(kInitCreateModule, name);
        return nullptr;
    }
    if (fill_binding_module(module, info) < 0) {
        // Releases the root and the submodules it owns. Types stored through keep_type hold a
        // separate reference and survive until a later run replaces them.
        Py_DECREF(module);
        return nullptr;
    }
    return module;
}
