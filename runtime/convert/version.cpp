/*
 * Implements version objects: four integers that decide order, equality and hash, plus the text
 * that str and repr show. PyShVersionAttr_Create builds them, once the type has been readied.
 * Python comparison is limited to this module's own type, while PyShVersionAttr_IsVersionObject
 * also recognises another module's equivalent type by its shape, after which the other
 * PyShVersionAttr functions can read the object.
 */
#include "version.h"

#include <structmember.h>

#include <cstring>

namespace {

// The first differing part decides, from major down: {25, 8, 0, 0} against {25, 10, 0, 0} gives -1
// at index 1, as 8 < 10.
int compare_parts(const int32_t* a, const int32_t* b) {
    for (int i = 0; i < 4; ++i) {
        if (a[i] < b[i]) return -1;
        if (a[i] > b[i]) return 1;
    }
    return 0;
}

// Reads the parts as an array, which holds only while major, minor, patch and sub stay adjacent
// int32_t fields in this order.
const int32_t* parts_of(PyObject* object) { return &reinterpret_cast<PyShVersionObject*>(object)->major; }

void version_dealloc(PyObject* self) {
    Py_XDECREF(reinterpret_cast<PyShVersionObject*>(self)->view);
    Py_TYPE(self)->tp_free(self);
}

PyObject* version_repr(PyObject* self) {
    return PyUnicode_FromFormat("<%s: %U>", Py_TYPE(self)->tp_name,
                                reinterpret_cast<PyShVersionObject*>(self)->view);
}

PyObject* version_str(PyObject* self) {
    PyObject* view = reinterpret_cast<PyShVersionObject*>(self)->view;
    Py_INCREF(view);
    return view;
}

// FNV-1a over the sixteen bytes of the parts, low byte first on every machine. The view is left
// out, as it is in the comparison, so that equal versions hash alike even when their texts differ.
Py_hash_t version_hash(PyObject* self) {
    uint32_t hash = 0x811C9DC5u;
    const int32_t* parts = parts_of(self);
    for (int i = 0; i < 4; ++i) {
        uint32_t part = static_cast<uint32_t>(parts[i]);
        for (int b = 0; b < 4; ++b) {
            hash ^= (part >> (8 * b)) & 0xFFu;
            hash *= 0x01000193u;
        }
    }
    Py_hash_t result = static_cast<int32_t>(hash);
    // CPython reserves -1 from tp_hash for an error.
    return result == -1 ? -2 : result;
}

PyObject* version_richcompare(PyObject* a, PyObject* b, int op) {
    if (Py_TYPE(a) != &wrpPye_tyds_FFFFFFFF_ModuleVersion ||
        Py_TYPE(b) != &wrpPye_tyds_FFFFFFFF_ModuleVersion)
        Py_RETURN_NOTIMPLEMENTED;
    int c = compare_parts(parts_of(a), parts_of(b));
    Py_RETURN_RICHCOMPARE(c, 0, op);
}

PyMemberDef wrpPye_typd_Version[] = {
    {"major", T_INT, offsetof(PyShVersionObject, major), READONLY, nullptr},
    {"minor", T_INT, offsetof(PyShVersionObject, minor), READONLY, nullptr},
    {"patch", T_INT, offsetof(PyShVersionObject, patch), READONLY, nullptr},
    {"sub", T_INT, offsetof(PyShVersionObject, sub), READONLY, nullptr},
    {"view", T_OBJECT, offsetof(PyShVersionObject, view), READONLY, nullptr},
    {nullptr, 0, 0, 0, nullptr},
};

constexpr const char kVersionTypeSuffix[] = "._ModuleVersionType";

}  // namespace

// tp_new stays null, and a static type directly over object does not inherit it, so Python code
// cannot make instances by calling the type.
PyTypeObject wrpPye_tyds_FFFFFFFF_ModuleVersion = [] {
    PyTypeObject type{PyVarObject_HEAD_INIT(nullptr, 0)};
    type.tp_name = "_ModuleVersionType";
    type.tp_basicsize = sizeof(PyShVersionObject);
    type.tp_dealloc = version_dealloc;
    type.tp_repr = version_repr;
    type.tp_hash = version_hash;
    type.tp_str = version_str;
    type.tp_flags = Py_TPFLAGS_DEFAULT;
    type.tp_richcompare = version_richcompare;
    type.tp_members = wrpPye_typd_Version;
    return type;
}();

// Keeps the pointer, not a copy, so the text must live as long as the type.
void fn_version_type_set_name(const char* full_name) { wrpPye_tyds_FFFFFFFF_ModuleVersion.tp_name = full_name; }

PyObject* PyShVersionAttr_Create(int32_t major, int32_t minor, int32_t patch, int32_t sub,
                                 const char* text) {
    PyObject* view = PyUnicode_FromString(text);
    if (view == nullptr) return nullptr;
    // PyObject_New leaves the fields below the header uninitialised. With the view made
    // beforehand, nothing can fail between here and the assignments, so version_dealloc never
    // meets an unset view.
    auto* self = PyObject_New(PyShVersionObject, &wrpPye_tyds_FFFFFFFF_ModuleVersion);
    if (self == nullptr) {
        Py_DECREF(view);
        return nullptr;
    }
    self->major = major;
    self->minor = minor;
    self->patch = patch;
    self->sub = sub;
    self->view = view;
    return reinterpret_cast<PyObject*>(self);
}

// The object must already be known to have the version layout, as its parts are read straight from
// memory.
int PyShVersionAttr_Compare(const int32_t* ref, PyObject* version) {
    return compare_parts(ref, parts_of(version));
}

// The reference is borrowed: it lasts only as long as the version object holds it.
PyObject* PyShVersionAttr_GetView(PyObject* version) {
    return reinterpret_cast<PyShVersionObject*>(version)->view;
}

bool PyShVersionAttr_IsVersionObject(PyObject* object) {
    PyTypeObject* type = Py_TYPE(object);
    if (type == &wrpPye_tyds_FFFFFFFF_ModuleVersion) return true;
    // Another module's version type: same name pattern, same record, a
    // plain non-subclassable static type over object.
    if (type->tp_basicsize != static_cast<Py_ssize_t>(sizeof(PyShVersionObject)) || type->tp_itemsize != 0)
        return false;
    if (type->tp_base != &PyBaseObject_Type || (type->tp_flags & (Py_TPFLAGS_HEAPTYPE | Py_TPFLAGS_BASETYPE)))
        return false;
    size_t name_length = std::strlen(type->tp_name);
    constexpr size_t suffix_length = sizeof(kVersionTypeSuffix) - 1;
    // Something must precede the suffix, so a bare "._ModuleVersionType" does not match.
    if (name_length <= suffix_length ||
        std::strcmp(type->tp_name + name_length - suffix_length, kVersionTypeSuffix) != 0)
        return false;
    // Read last, because only the size test above makes sure that the object reaches this far.
    PyObject* view = reinterpret_cast<PyShVersionObject*>(object)->view;
    return view != nullptr && PyUnicode_Check(view);
}
