/*
 * Implements two descriptor types that make C-level getters and methods reachable through a Python
 * class. One runs a getter without any instance, which gives static fields. The other holds two
 * implementations under one name and picks one by whether the lookup came through an instance or
 * the class. The two constructors at the end fill the objects, and the tp_descr_get slots do the
 * work on each attribute access. Descriptors own a reference to their class but only borrow the
 * definition tables, which must therefore outlive them.
 */
#include "descriptors.h"

namespace {

// An empty doc string is treated like a missing one, so `__doc__` reads as None in both cases.
PyObject* doc_of(const char* doc) {
    if (doc == nullptr || *doc == '\0') Py_RETURN_NONE;
    return PyUnicode_FromString(doc);
}

// ------------------------------------------------------------ static field

auto* field(PyObject* self) { return reinterpret_cast<PyShFieldDescrObject*>(self); }

// Also called by dealloc, so it must tolerate an owner that is already null; Py_CLEAR does, and it
// nulls the field before dropping the reference.
int wrpPye_tpsb_field_descr_tp_clear(PyObject* self) {
    Py_CLEAR(field(self)->owner);
    return 0;
}

void wrpPye_tpsb_field_descr_tp_dealloc(PyObject* self) {
    // Untracking comes first, so that a collection set off by the releases below cannot traverse a
    // half-destroyed object.
    PyObject_GC_UnTrack(self);
    wrpPye_tpsb_field_descr_tp_clear(self);
    Py_TYPE(self)->tp_free(self);
}

int wrpPye_tpsb_field_descr_tp_traverse(PyObject* self, visitproc visit, void* arg) {
    Py_VISIT(field(self)->owner);
    return 0;
}

PyObject* wrpPye_tpsb_field_descr_tp_repr(PyObject* self) {
    return PyUnicode_FromFormat("<attribute '%s' of '%s' objects>", field(self)->definition->name,
                                field(self)->owner->tp_name);
}

// The instance argument is ignored, so access through an instance and through its class gives the
// same result. A type is still required, although the getter never receives it.
PyObject* wrpPye_tpsb_field_descr_tp_descr_get(PyObject* self, PyObject*, PyObject* type) {
    PyGetSetDef* definition = field(self)->definition;
    if (type == nullptr || !PyType_Check(type)) {
        PyErr_Format(PyExc_TypeError, "descriptor '%s' needs a type, not '%s', as arg 2", definition->name,
                     type ? Py_TYPE(type)->tp_name : "NoneType");
        return nullptr;
    }
    // The getter runs with a null self, so it must not dereference that argument.
    return definition->get(nullptr, definition->closure);
}

PyObject* wrpPye_bltp_field_descr_doc(PyObject* self, void*) { return doc_of(field(self)->definition->doc); }

PyGetSetDef wrpPye_typd_FieldDescr[] = {
    {"__doc__", wrpPye_bltp_field_descr_doc, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// ------------------------------------------------------------ mixed method

auto* mixed(PyObject* self) { return reinterpret_cast<PyShMixMethodDescrObject*>(self); }

int wrpPye_tpsb_mixed_method_descr_tp_clear(PyObject* self) {
    Py_CLEAR(mixed(self)->owner);
    Py_CLEAR(mixed(self)->static_function);
    return 0;
}

void wrpPye_tpsb_mixed_method_descr_tp_dealloc(PyObject* self) {
    PyObject_GC_UnTrack(self);
    wrpPye_tpsb_mixed_method_descr_tp_clear(self);
    Py_TYPE(self)->tp_free(self);
}

int wrpPye_tpsb_mixed_method_descr_tp_traverse(PyObject* self, visitproc visit, void* arg) {
    Py_VISIT(mixed(self)->owner);
    Py_VISIT(mixed(self)->static_function);
    return 0;
}

PyObject* wrpPye_tpsb_mixed_method_descr_tp_repr(PyObject* self) {
    return PyUnicode_FromFormat("<method '%s' of '%s' objects>", mixed(self)->instance_definition->ml_name,
                                mixed(self)->owner->tp_name);
}

// Binds a method table entry to self, which may be null for a function with no receiver. The entry
// is referenced, not copied, so it must outlive the function.
PyObject* new_function(PyMethodDef* definition, PyObject* self) {
#if PY_VERSION_HEX >= 0x03090000
    return PyCMethod_New(definition, self, nullptr, nullptr);
#else
    return PyCFunction_NewEx(definition, self, nullptr);
#endif
}

// Chooses the implementation at lookup time: for a class C with instance c, `c.name` binds the
// instance definition to c, while `C.name` returns the stored static function.
PyObject* wrpPye_tpsb_mixed_method_descr_tp_descr_get(PyObject* self, PyObject* instance, PyObject* type) {
    PyShMixMethodDescrObject* descr = mixed(self);
    const char* name = descr->instance_definition->ml_name;
    // None counts as no instance and falls through to the class branch.
    if (instance != nullptr && instance != Py_None) {
        // The instance definition's C code gets this object as self, so anything that is not an
        // owner or a subclass instance is refused before binding.
        if (!PyObject_TypeCheck(instance, descr->owner)) {
            PyErr_Format(PyExc_TypeError, "descriptor '%s' for '%.100s' objects doesn't apply to a '%.100s' object",
                         name, descr->owner->tp_name, Py_TYPE(instance)->tp_name);
            return nullptr;
        }
        return new_function(descr->instance_definition, instance);
    }
    if (type == nullptr || !PyType_Check(type)) {
        PyErr_Format(PyExc_TypeError, "descriptor '%s' needs a type, not '%s', as arg 2", name,
                     type ? Py_TYPE(type)->tp_name : "NoneType");
        return nullptr;
    }
    // Class access shares one function object created with the descriptor, whereas instance access
    // builds a new one each time. The caller gets its own reference.
    return Py_NewRef(descr->static_function);
}

PyObject* wrpPye_bltp_mixed_method_descr_doc(PyObject* self, void*) {
    return doc_of(mixed(self)->instance_definition->ml_doc);
}

PyGetSetDef wrpPye_typd_MixMethodDescr[] = {
    {"__doc__", wrpPye_bltp_mixed_method_descr_doc, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

// tp_alloc and tp_free are left unset, so PyType_Ready must fill them by inheritance before a
// descriptor is created. With no tp_descr_set this is a non-data descriptor.
PyTypeObject wrpPye_tyds_FFFFFFFF_FieldDescr = [] {
    PyTypeObject type{PyVarObject_HEAD_INIT(nullptr, 0)};
    type.tp_name = "_FieldDescrType";
    type.tp_basicsize = sizeof(PyShFieldDescrObject);
    type.tp_dealloc = wrpPye_tpsb_field_descr_tp_dealloc;
    type.tp_repr = wrpPye_tpsb_field_descr_tp_repr;
    type.tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC;
    type.tp_traverse = wrpPye_tpsb_field_descr_tp_traverse;
    type.tp_clear = wrpPye_tpsb_field_descr_tp_clear;
    type.tp_getset = wrpPye_typd_FieldDescr;
    type.tp_descr_get = wrpPye_tpsb_field_descr_tp_descr_get;
    return type;
}();

PyTypeObject wrpPye_tyds_FFFFFFFF_MixMethodDescr = [] {
    PyTypeObject type{PyVarObject_HEAD_INIT(nullptr, 0)};
    type.tp_name = "_MixMethodDescrType";
    type.tp_basicsize = sizeof(PyShMixMethodDescrObject);
    type.tp_dealloc = wrpPye_tpsb_mixed_method_descr_tp_dealloc;
    type.tp_repr = wrpPye_tpsb_mixed_method_descr_tp_repr;
    type.tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC;
    type.tp_traverse = wrpPye_tpsb_mixed_method_descr_tp_traverse;
    type.tp_clear = wrpPye_tpsb_mixed_method_descr_tp_clear;
    type.tp_getset = wrpPye_typd_MixMethodDescr;
    type.tp_descr_get = wrpPye_tpsb_mixed_method_descr_tp_descr_get;
    return type;
}();

// Returns a new reference, or null with an exception set. The allocator zero-fills the object and
// hands it to the collector at once, which is why traverse and clear must accept a null owner.
PyObject* PyShDescr_NewStaticField(PyTypeObject* owner, PyGetSetDef* definition) {
    PyObject* self = wrpPye_tyds_FFFFFFFF_FieldDescr.tp_alloc(&wrpPye_tyds_FFFFFFFF_FieldDescr, 0);
    if (self == nullptr) return nullptr;
    Py_INCREF(owner);
    field(self)->owner = owner;
    field(self)->definition = definition;
    return self;
}

PyObject* PyShDescr_NewMixedMethod(PyTypeObject* owner, PyMethodDef* class_definition,
                                   PyMethodDef* instance_definition) {
    // The function is made before the descriptor, so no Python allocation happens between
    // allocating the descriptor and filling its fields. Its reference passes to the descriptor, or
    // is dropped if that allocation fails.
    PyObject* function = new_function(class_definition, nullptr);
    if (function == nullptr) return nullptr;
    PyObject* self = wrpPye_tyds_FFFFFFFF_MixMethodDescr.tp_alloc(&wrpPye_tyds_FFFFFFFF_MixMethodDescr, 0);
    if (self == nullptr) {
        Py_DECREF(function);
        return nullptr;
    }
    Py_INCREF(owner);
    mixed(self)->owner = owner;
    mixed(self)->static_function = function;
    mixed(self)->instance_definition = instance_definition;
    return self;
}
