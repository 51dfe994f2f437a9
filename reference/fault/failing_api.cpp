// An audit library of the dynamic linker (LD_AUDIT) that hides interpreter
// entries from the tazvel modules: TZREF_HIDE items "python:<Function>.<Name>"
// make the modules' calls of <Function> fail, with an exception set as the
// interpreter's own failure sets one, when the name the call is about is
// <Name>. The start-up steps of a module can so be failed one by one in a
// fresh interpreter. Only the bindings of the three modules are redirected;
// the interpreter and every other library keep the real entries.
#include <Python.h>
#include <link.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

// No C++ runtime here: the library runs in a link-map namespace of its own,
// before any constructor.
namespace {

struct Hidden {
    char function[64];
    char name[192];
};

Hidden hidden_items[32];
int hidden_count = 0;

void read_hidden() {
    const char* value = std::getenv("TZREF_HIDE");
    while (value != nullptr && *value != '\0') {
        const char* end = std::strchr(value, ';');
        size_t length = end != nullptr ? static_cast<size_t>(end - value) : std::strlen(value);
        const char* dot = static_cast<const char*>(std::memchr(value, '.', length));
        if (length > 7 && std::strncmp(value, "python:", 7) == 0 && dot != nullptr && hidden_count < 32) {
            Hidden& item = hidden_items[hidden_count];
            size_t function = static_cast<size_t>(dot - value) - 7, name = length - static_cast<size_t>(dot - value) - 1;
            if (function < sizeof(item.function) && name < sizeof(item.name)) {
                std::memcpy(item.function, value + 7, function);
                item.function[function] = '\0';
                std::memcpy(item.name, dot + 1, name);
                item.name[name] = '\0';
                ++hidden_count;
            }
        }
        value = end != nullptr ? end + 1 : nullptr;
    }
}

bool is_hidden(const char* function, const char* name) {
    if (name == nullptr) return false;
    for (int i = 0; i < hidden_count; ++i)
        if (std::strcmp(hidden_items[i].function, function) == 0 && std::strcmp(hidden_items[i].name, name) == 0)
            return true;
    return false;
}

// The text of a str key, read in place (the keys the modules use are ASCII).
const char* key_text(PyObject* key) {
    if (key == nullptr || !PyUnicode_Check(key) || !PyUnicode_IS_COMPACT_ASCII(key)) return nullptr;
    return reinterpret_cast<const char*>(reinterpret_cast<PyASCIIObject*>(key) + 1);
}

using AddObjectFn = int (*)(PyObject*, const char*, PyObject*);
using CreateFn = PyObject* (*)(PyModuleDef*, int);
using ReadyFn = int (*)(PyTypeObject*);
using SetItemFn = int (*)(PyObject*, PyObject*, PyObject*);
using SetItemStringFn = int (*)(PyObject*, const char*, PyObject*);
using SetAttrFn = int (*)(PyObject*, PyObject*, PyObject*);

AddObjectFn real_add_object;
CreateFn real_create;
ReadyFn real_ready;
SetItemFn real_set_item;
SetItemStringFn real_set_item_string;
SetAttrFn real_set_attr;

// Each failure goes through the real entry, given what makes it fail.
int add_object(PyObject* module, const char* name, PyObject* value) {
    if (is_hidden("PyModule_AddObject", name)) return real_add_object(module, name, nullptr);  // SystemError
    return real_add_object(module, name, value);
}

PyObject* create(PyModuleDef* definition, int api) {
    if (is_hidden("PyModule_Create2", definition->m_name)) {
        static PyModuleDef copy;
        copy = *definition;
        copy.m_base = PyModuleDef_HEAD_INIT;
        static PyModuleDef_Slot none[] = {{0, nullptr}};
        copy.m_slots = none;  // SystemError: creation refuses slots
        return real_create(&copy, api);
    }
    return real_create(definition, api);
}

int ready(PyTypeObject* type) {
    if ((type->tp_flags & Py_TPFLAGS_READY) == 0 && type->tp_traverse == nullptr &&
        is_hidden("PyType_Ready", type->tp_name)) {
        type->tp_flags |= Py_TPFLAGS_HAVE_GC;  // SystemError: a collected type without traverse
        int result = real_ready(type);
        type->tp_flags &= ~Py_TPFLAGS_HAVE_GC;
        return result;
    }
    return real_ready(type);
}

int set_item(PyObject* dict, PyObject* key, PyObject* value) {
    if (is_hidden("PyDict_SetItem", key_text(key))) return real_set_item(value, key, value);  // SystemError: no dict
    return real_set_item(dict, key, value);
}

int set_item_string(PyObject* dict, const char* key, PyObject* value) {
    if (is_hidden("PyDict_SetItemString", key)) return real_set_item_string(value, key, value);
    return real_set_item_string(dict, key, value);
}

int set_attr(PyObject* object, PyObject* name, PyObject* value) {
    if (is_hidden("PyObject_GenericSetAttr", key_text(name))) return real_set_attr(object, object, value);  // TypeError
    return real_set_attr(object, name, value);
}

template <class F>
uintptr_t redirect(F& real, F wrapper, uintptr_t address) {
    if (real == nullptr) real = reinterpret_cast<F>(address);
    return reinterpret_cast<uintptr_t>(wrapper);
}

}  // namespace

extern "C" {

#define TZ_AUDIT __attribute__((visibility("default")))

TZ_AUDIT unsigned int la_version(unsigned int version) {
    read_hidden();
    return version < LAV_CURRENT ? version : LAV_CURRENT;
}

TZ_AUDIT unsigned int la_objopen(struct link_map* map, Lmid_t, uintptr_t* cookie) {
    const char* name = map->l_name != nullptr ? std::strrchr(map->l_name, '/') : nullptr;
    bool module = name != nullptr && (std::strncmp(name, "/mirvo.", 7) == 0 || std::strncmp(name, "/vistrel.", 9) == 0 ||
                                      std::strncmp(name, "/halvex.", 8) == 0);
    *cookie = module ? 1 : 0;
    return LA_FLG_BINDTO | LA_FLG_BINDFROM;
}

TZ_AUDIT uintptr_t la_symbind64(Elf64_Sym* symbol, unsigned int, uintptr_t* from, uintptr_t*, unsigned int*, const char* name) {
    uintptr_t address = symbol->st_value;
    if (*from != 1 || hidden_count == 0) return address;
    if (std::strcmp(name, "PyModule_AddObject") == 0) return redirect(real_add_object, add_object, address);
    if (std::strcmp(name, "PyModule_Create2") == 0) return redirect(real_create, create, address);
    if (std::strcmp(name, "PyType_Ready") == 0) return redirect(real_ready, ready, address);
    if (std::strcmp(name, "PyDict_SetItem") == 0) return redirect(real_set_item, set_item, address);
    if (std::strcmp(name, "PyDict_SetItemString") == 0) return redirect(real_set_item_string, set_item_string, address);
    if (std::strcmp(name, "PyObject_GenericSetAttr") == 0) return redirect(real_set_attr, set_attr, address);
    return address;
}

}  // extern "C"
