// A test-only binding module over the wrapper runtime: hand-made types with
// the wrapper records (a class, graphics-like value types, an interface),
// the protocol wrappers, the descriptors, and functions that expose the
// runtime's conversions and type functions to the tests.
#include <Python.h>

#include "probe_support.h"

#include <string>

#include "../../runtime/convert/bridge.h"
#include "../../runtime/convert/errors.h"
#include "../../runtime/convert/identifiers.h"
#include "../../runtime/convert/module_support.h"
#include "../../runtime/convert/tolmu.h"
#include "../../runtime/convert/version.h"
#include "../../runtime/wrappers/collections.h"
#include "../../runtime/wrappers/kinds.h"
#include "../../runtime/wrappers/descriptors.h"
#include "../../runtime/wrappers/foreign.h"
#include "../../runtime/wrappers/identifiers.h"
#include "../../runtime/wrappers/iface.h"
#include "../../runtime/wrappers/objects.h"
#include "../../runtime/wrappers/protocols.h"
#include "../../runtime/wrappers/registration.h"
#include "../../runtime/wrappers/tables.h"

// One null slot each: the arrays exist for the linker but hold no entry.
void* m_all_genconcptp_pytocsfx[1] = {nullptr};
void* m_all_regltp_pytocsfx[1] = {nullptr};
// A const at namespace scope has internal linkage in C++, so extern is what lets other translation
// units link to these two.
extern const bool tz_float_accepts_integers = true;
extern const int tz_foreign_type_count = kForeignTypeNameCount;

// This module registers its types by hand.
const SubmoduleDef tz_submodules[] = {{"_wrapprobe", nullptr, -1, false}};
const size_t tz_submodule_count = 1;
// C++ has no zero-length arrays, so the table holds one dummy element. The count below it is 0, so
// a loop bounded by the count never looks at that element.
const TypeRegistration tz_registrations[] = {{.kind = kRegisterStatic}};
const size_t tz_registration_count = 0;

// The stream part of this module (wrapprobe_streams.cpp).
extern PyMethodDef wrapprobe_stream_methods[];
// A negative answer makes setup, and with it the import of the module, fail.
int wrapprobe_register_streams(PyObject* module);

namespace {

PyModuleDef module_def;
// Borrowed pointer, set in PyInit__wrapprobe before setup runs. call_hook looks up the hooks the
// tests assign through it.
PyObject* g_module = nullptr;

// Turns a record into (kind, value) for the tests. Kinds 0 and 1 carry a handle, shown as an int
// or None; with other kinds the value is read as a Python object. Kind 1 with handle 16 gives (1,
// 16), and kind 0 with null gives (0, None). "N" passes the new reference from handle_result to
// the tuple, while "O" adds a reference and leaves the record's own untouched.
PyObject* variant_result(const VariantArg& value) {
    if (value.kind == 0 || value.kind == 1) return Py_BuildValue("(iN)", value.kind, handle_result(value.value));
    return Py_BuildValue("(iO)", value.kind, static_cast<PyObject*>(value.value));
}

// ---------------------------------------------------------------- Thing

PyObject* plain_new(PyTypeObject* type, PyObject*, PyObject*) {
    // tp_alloc returns zeroed memory, so the other fields of the object start at 0; value_new
    // differs by setting kind to 1.
    PyObject* self = type->tp_alloc(type, 0);
    if (self != nullptr) reinterpret_cast<PySealTpObject*>(self)->handle = nullptr;
    return self;
}

// Raised on each read of Thing.counter, so the first read gives 1 and the second 2. A getter that
// was skipped or run twice shows up in the number.
long g_counter = 0;
PyObject* counter_get(PyObject*, void*) { return PyLong_FromLong(++g_counter); }
PyGetSetDef counter_def = {"counter", counter_get, nullptr, nullptr, nullptr};

// The two halves of Thing.mixed. Each tags its result, so a test can see which one the descriptor
// picked: a static call with 1 and 2 gives ("static", (1, 2)), a call that reaches the instance
// half gives ("instance", self). Keyword arguments are accepted by the static half but do not
// appear in its result.
PyObject* mixed_static(PyObject*, PyObject* args, PyObject*) { return Py_BuildValue("(sO)", "static", args); }
PyObject* mixed_instance(PyObject* self, PyObject*) { return Py_BuildValue("(sO)", "instance", self); }
// METH_KEYWORDS makes Python call the function with three arguments, which is why the pointer
// needs a cast to the two-argument PyCFunction.
PyMethodDef mixed_static_def = {"mixed", reinterpret_cast<PyCFunction>(mixed_static),
                                METH_VARARGS | METH_KEYWORDS | METH_STATIC, nullptr};
PyMethodDef mixed_instance_def = {"mixed", mixed_instance, METH_NOARGS, nullptr};

// METH_CLASS passes the type, not an instance, as the first argument of _velqoru_asserttp.
PyMethodDef sealed_methods[] = {
    {"get_type", wrapClrObject_get_type, METH_NOARGS, nullptr},
    {"_velqoru_asserttp", wrapPySealTp_velqoru_asserttp, METH_NOARGS | METH_CLASS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// A static type filled in by a lambda at load time. Its head has no type pointer yet and tp_dict
// is still null; both are set when the type is readied, so setup must add it to the module before
// touching tp_dict. Py_TPFLAGS_BASETYPE is absent, so Python code cannot derive from it.
PyTypeObject Thing = [] {
    PyTypeObject type{PyVarObject_HEAD_INIT(nullptr, 0)};
    type.tp_name = "_wrapprobe.Thing";
    type.tp_basicsize = sizeof(PySealTpObject);
    type.tp_dealloc = wrapClrObject_tp_dealloc;
    type.tp_repr = wrapClrObject_tp_str;
    type.tp_hash = wrapClrObject_tp_hash;
    type.tp_flags = Py_TPFLAGS_DEFAULT;
    type.tp_richcompare = wrapClrObject_tp_richcompare;
    type.tp_methods = sealed_methods;
    type.tp_init = wrapClrObject_tp_init_fault;
    type.tp_new = plain_new;
    return type;
}();

// ------------------------------------------------------------ value types

PyObject* value_new(PyTypeObject* type, PyObject*, PyObject*) {
    PyObject* self = type->tp_alloc(type, 0);
    if (self == nullptr) return nullptr;
    reinterpret_cast<PySealTpObject*>(self)->handle = nullptr;
    // The wrapClrStruct slots of these types work on objects of kind 1, where plain_new leaves the
    // zero from tp_alloc.
    reinterpret_cast<PySealTpObject*>(self)->kind = 1;
    return self;
}

// The value types answer their binding handle through a hook the tests set.
PyObject* call_hook(const char* name) {
    // The hook is looked up on the module at every call, so a test can replace it between calls.
    // If none is set, the AttributeError goes to the caller; an exception raised by the hook
    // itself passes through the same way.
    PyObject* hook = PyObject_GetAttrString(g_module, name);
    if (hook == nullptr) return nullptr;
    PyObject* result = PyObject_CallNoArgs(hook);
    Py_DECREF(hook);
    return result;
}

// Both are class methods that ignore the type they are called on, so the value types share one
// pair of hooks.
PyObject* extrabind(PyObject*, PyObject*) { return call_hook("extrabind_hook"); }
PyObject* extratie(PyObject*, PyObject*) { return call_hook("extratie_hook"); }

PyMethodDef value_methods[] = {
    {"get_type", wrapClrStruct_get_type, METH_NOARGS, nullptr},
    {"_velqoru_asserttp", wrapPySealTp_velqoru_asserttp, METH_NOARGS | METH_CLASS, nullptr},
    {"_velqoru_gettpextrabind", extrabind, METH_NOARGS | METH_CLASS, nullptr},
    {"_velqoru_gettpextratie", extratie, METH_NOARGS | METH_CLASS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// tp_name keeps the pointer and does not copy the text, so name must outlive the type; the callers
// pass string literals. The result is returned by value and must have reached its final place in
// value_types before it is readied, because Python then keeps its address.
PyTypeObject make_value_type(const char* name) {
    PyTypeObject type{PyVarObject_HEAD_INIT(nullptr, 0)};
    type.tp_name = name;
    type.tp_basicsize = sizeof(PySealTpObject);
    type.tp_dealloc = wrapClrStruct_tp_dealloc;
    type.tp_repr = wrapClrStruct_tp_str;
    type.tp_hash = wrapClrStruct_tp_hash;
    type.tp_flags = Py_TPFLAGS_DEFAULT;
    type.tp_richcompare = wrapClrStruct_tp_richcompare;
    type.tp_methods = value_methods;
    type.tp_new = value_new;
    return type;
}

// Python derives __module__ from the part of tp_name before the last dot, so these types report
// tazvel.vistrel although setup adds them to this module. The order must match value_type_names,
// since setup pairs the two arrays by index.
PyTypeObject value_types[] = {
    make_value_type("tazvel.vistrel.Color"),  make_value_type("tazvel.vistrel.Point"),
    make_value_type("tazvel.vistrel.PointF"), make_value_type("tazvel.vistrel.Size"),
    make_value_type("tazvel.vistrel.SizeF"),  make_value_type("tazvel.vistrel.Rectangle"),
    make_value_type("tazvel.vistrel.RectangleF"),
};
const char* const value_type_names[] = {"Color", "Point", "PointF", "Size", "SizeF", "Rectangle", "RectangleF"};

// --------------------------------------------------------------- ICallback

PyTypeObject* g_interface = nullptr;

// True just for objects whose exact type is ICallback. Instances of classes derived from it in
// Python give false, and the slots below use this to choose between the wrapper's own behaviour
// and the one looked up through the PyShRightmostSuper functions. g_interface must be set first,
// which setup does.
bool own_instance(PyObject* self) { return Py_TYPE(self) == g_interface; }

PyObject* interface_repr(PyObject* self) {
    return own_instance(self) ? wrapPyDerivlTp_tp_str(self) : PyShRightmostSuper_Repr(g_interface, self);
}
Py_hash_t interface_hash(PyObject* self) {
    return own_instance(self) ? wrapPyDerivlTp_tp_hash(self) : PyShRightmostSuper_Hash(g_interface, self);
}
PyObject* interface_richcompare(PyObject* self, PyObject* other, int op) {
    return own_instance(self) ? wrapPyDerivlTp_tp_richcompare(self, other, op)
                              : PyShRightmostSuper_RichCompare(g_interface, self, other, op);
}
// tp_new runs before tp_init, so ICallback() does allocate an object, but the TypeError raised
// here makes the call fail and the object is dropped. Derived classes go on to the next
// initializer with their arguments unchanged.
int interface_init(PyObject* self, PyObject* args, PyObject* kwargs) {
    if (!own_instance(self)) return PyShRightmostSuper_Init(g_interface, self, args, kwargs);
    PyErr_SetString(PyExc_TypeError, "ICallback is an interface; derive from it");
    return -1;
}

// Arguments are ignored here and left for interface_init to judge.
PyObject* interface_new(PyTypeObject* type, PyObject*, PyObject*) { return type->tp_alloc(type, 0); }

// Py_TPFLAGS_HAVE_GC in the spec below requires the traverse slot, and clear lets the collector
// break reference cycles through an instance. The list ends at the entry with slot 0.
PyType_Slot interface_slots[] = {
    {Py_tp_new, reinterpret_cast<void*>(interface_new)},
    {Py_tp_dealloc, reinterpret_cast<void*>(wrapPyDerivlTp_tp_dealloc)},
    {Py_tp_traverse, reinterpret_cast<void*>(wrapPyDerivlTp_tp_traverse)},
    {Py_tp_clear, reinterpret_cast<void*>(wrapPyDerivlTp_tp_clear)},
    {Py_tp_repr, reinterpret_cast<void*>(interface_repr)},
    {Py_tp_hash, reinterpret_cast<void*>(interface_hash)},
    {Py_tp_richcompare, reinterpret_cast<void*>(interface_richcompare)},
    {Py_tp_init, reinterpret_cast<void*>(interface_init)},
    {Py_tp_members, wrapPyDerivlTp_tp_members},
    {0, nullptr},
};

// Py_TPFLAGS_BASETYPE is what allows Python classes to derive from ICallback; Thing and the value
// types lack it.
PyType_Spec interface_spec = {"_wrapprobe.ICallback", sizeof(PyDerivlTpObject), 0,
                              Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC | Py_TPFLAGS_BASETYPE, interface_slots};

// ------------------------------------------------------- exposed functions

PyObject* variant(PyObject*, PyObject* value) {
    // Kind -1 marks a record that nothing has written yet.
    VariantArg out{-1, nullptr};
    if (!fn_conv_py_variant_to_clr_variant(value, &out)) return nullptr;
    return variant_result(out);
}

PyObject* wrap_sealed(PyObject*, PyObject* args) {
    PyObject *handle, *type;
    // "O!" rejects anything that is not a type object, which makes the cast to PyTypeObject below
    // valid.
    if (!PyArg_ParseTuple(args, "OO!", &handle, &PyType_Type, &type)) return nullptr;
    void* h = handle_arg(handle);
    // handle_arg returns null both for None and for a failed conversion, so only the error
    // indicator tells them apart. The same check follows its other uses.
    if (PyErr_Occurred()) return nullptr;
    return fn_conv_clr_sealtp_to_py_sealtp(h, reinterpret_cast<PyTypeObject*>(type));
}

PyObject* wrap_interface(PyObject*, PyObject* handle) {
    void* h = handle_arg(handle);
    if (PyErr_Occurred()) return nullptr;
    return fn_conv_clr_derivltp_to_py_derivltp(h, g_interface);
}

// Builds a record from test arguments. Kinds 2 and 6 carry the Python object itself, other kinds a
// handle given as an int or None. With kind 2 the record merely borrows value, so the caller's
// arguments must stay alive while it is used; with kind 6 it owns an extra reference that the
// converter takes over. Returns false with the exception set when value is not a usable handle.
bool record_arg(int kind, PyObject* value, VariantArg* out) {
    out->kind = kind;
    if (kind == 2 || kind == 6) {
        if (kind == 6) Py_INCREF(value);  // handed over
        out->value = value;
        return true;
    }
    out->value = handle_arg(value);
    return !PyErr_Occurred();
}

// result(which, kind, value, type): the twin and protocol result converters.
PyObject* result(PyObject*, PyObject* args) {
    const char* which;
    int kind;
    PyObject *value, *type = nullptr;
    if (!PyArg_ParseTuple(args, "siO|O", &which, &kind, &value, &type)) return nullptr;
    VariantArg record{};
    if (!record_arg(kind, value, &record)) return nullptr;
    auto* t = reinterpret_cast<PyTypeObject*>(type);
    std::string w = which;
    // Only "twin" falls back to ICallback when the type is left out; "extern" and "icnpt" then
    // receive a null type.
    if (w == "twin") return fn_conv_clr_twinorgntp_to_py_twinorgntp(record, t ? t : g_interface);
    if (w == "extern") return fn_conv_clr_twinorgntp_to_py_twinorgntp_of_externtp(record, t);
    if (w == "icnpt") return fn_conv_clr_icnpt_to_py_icnpt(record, t);
    if (w == "disposable") return wrpPye_conv_clr_to_py_idisposable(record);
    if (w == "iter") return wrpPye_conv_clr_to_py_iter(record);
    if (w == "iterable") return wrpPye_conv_clr_to_py_iterable(record);
    PyErr_SetString(PyExc_ValueError, which);
    return nullptr;
}

PyObject* protocol_argument(PyObject*, PyObject* args) {
    const char* which;
    PyObject* value;
    if (!PyArg_ParseTuple(args, "sO", &which, &value)) return nullptr;
    VariantArg out{-1, nullptr};
    std::string w = which;
    // Any name other than "disposable" and "iter" selects the iterable converter, so a misspelled
    // name raises no error here.
    int ok = w == "disposable" ? wrpPye_conv_py_to_clr_idisposable(value, &out)
             : w == "iter"     ? wrpPye_conv_py_to_clr_iter(value, &out)
                               : wrpPye_conv_py_to_clr_iterable(value, &out);
    if (!ok) return nullptr;
    return variant_result(out);
}

// Fills vector with borrowed references followed by a null terminator, so the names tuple must
// outlive its use. The terminator takes one slot: with a capacity of 8, seven names fit and eight
// are refused. The result is only a success flag: null with a TypeError set, or a borrowed Py_None
// that callers must neither return nor release.
PyObject* names_vector(PyObject* names, PyObject** vector, Py_ssize_t capacity) {
    if (!PyTuple_Check(names) || PyTuple_GET_SIZE(names) >= capacity)
        return PyErr_Format(PyExc_TypeError, "a tuple of names expected");
    for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(names); ++i) vector[i] = PyTuple_GET_ITEM(names, i);
    vector[PyTuple_GET_SIZE(names)] = nullptr;
    return Py_None;
}

// Ends a binding call: a pending exception wins over whatever the call returned, and out is
// released. Otherwise the tuple takes over the reference in out. A null handle without an
// exception is a valid answer and shows as None.
PyObject* binding_result(void* handle, PyObject* out) {
    if (PyErr_Occurred()) {
        Py_XDECREF(out);
        return nullptr;
    }
    return Py_BuildValue("(NN)", handle_result(handle), out ? out : Py_NewRef(Py_None));
}

PyObject* gettpextrabind(PyObject*, PyObject* args) {
    int index, flag;
    if (!PyArg_ParseTuple(args, "ii", &index, &flag)) return nullptr;
    PyObject* out = nullptr;
    // The error indicator is read straight after this call, before other Python calls can change
    // it. On success the third item of the tuple is False, because a pending exception has already
    // taken the early return.
    void* handle = fn_gettpextrabind_of(index, flag, &out);
    PyObject* pending = PyErr_Occurred() ? Py_True : Py_False;
    if (pending == Py_True) return nullptr;
    return Py_BuildValue("(NNO)", handle_result(handle), out ? out : Py_NewRef(Py_None), pending);
}

PyObject* gettpextratie(PyObject*, PyObject* args) {
    PyObject* names;
    int flag;
    if (!PyArg_ParseTuple(args, "Oi", &names, &flag)) return nullptr;
    PyObject* vector[8];
    // The vector borrows from names, which the args tuple keeps alive until this function returns.
    if (names_vector(names, vector, 8) == nullptr) return nullptr;
    PyObject* out = nullptr;
    void* handle = fn_gettpextratie(vector, flag, &out);
    return binding_result(handle, out);
}

PyObject* from_obj(PyObject*, PyObject* args) {
    PyObject *names, *value;
    int kind;
    if (!PyArg_ParseTuple(args, "OiO", &names, &kind, &value)) return nullptr;
    PyObject* vector[8];
    if (names_vector(names, vector, 8) == nullptr) return nullptr;
    VariantArg record{};
    if (!record_arg(kind, value, &record)) return nullptr;
    return fn_from_obj_and_pytype(vector, &record);
}

PyObject* from_enum(PyObject*, PyObject* args) {
    PyObject *names, *value;
    if (!PyArg_ParseTuple(args, "OO", &names, &value)) return nullptr;
    PyObject* vector[8];
    if (names_vector(names, vector, 8) == nullptr) return nullptr;
    Py_INCREF(value);  // consumed by the callback
    return fn_from_enum_and_pytype(vector, value);
}

// Runs one step of the callback. Code 2 means an exception is pending and is raised to the test,
// code 1 means the iterator is exhausted and gives (1, None, None). Otherwise the result is (0,
// item, (kind, value)), with the converted record next to the original item.
PyObject* iter_next(PyObject*, PyObject* iterator) {
    PyObject* item = nullptr;
    VariantArg out{-1, nullptr};
    int32_t code = fn_clbk_iter_next(iterator, &item, &out);
    if (code == 2) return nullptr;
    if (code == 1) return Py_BuildValue("(iOO)", code, Py_None, Py_None);
    return Py_BuildValue("(iNN)", code, item, variant_result(out));  // the item's reference goes to the tuple
}

PyObject* safe_handle(PyObject*, PyObject* handle) {
    void* h = handle_arg(handle);
    if (PyErr_Occurred()) return nullptr;
    return PyShSafeTargetHandle_New(h);
}

// ------------------------------------------------------ foreign converters

using ValueArgument = int (*)(PyObject*, VariantArg*);
using HandleResult = PyObject* (*)(void*);

// The graphics value types as the document module converts them.
#define TZ_GRAPHICS(name, helper) tzk::ForeignValue<"tazvel.vistrel", name, "Tazvel.Braxil.Generic.WrpQr_" helper>

// One row per type name: the converter from Python, which is null for types tested only in the
// other direction, and the converter from a handle to Python.
struct ForeignEntry {
    const char* name;
    ValueArgument argument;
    HandleResult result;
};

// TZ_GRAPHICS puts two adjacent string literals together, so the helper text given here becomes
// the tail of the full helper name.
const ForeignEntry foreign[] = {
    {"Color", TZ_GRAPHICS("Color", "Color_18668428")::argument, TZ_GRAPHICS("Color", "Color_18668428")::result},
    {"RectangleF", TZ_GRAPHICS("RectangleF", "Rectangl_7A8BAB0F")::argument,
     TZ_GRAPHICS("RectangleF", "Rectangl_7A8BAB0F")::result},
    {"Size", TZ_GRAPHICS("Size", "Size_20104D6C")::argument, TZ_GRAPHICS("Size", "Size_20104D6C")::result},
    {"PointF", TZ_GRAPHICS("PointF", "PointF_27BDE7CF")::argument, TZ_GRAPHICS("PointF", "PointF_27BDE7CF")::result},
    {"Point", TZ_GRAPHICS("Point", "Point_49E9716C")::argument, TZ_GRAPHICS("Point", "Point_49E9716C")::result},
    {"Rectangle", nullptr, TZ_GRAPHICS("Rectangle", "Rectangl_2C7C4A35")::result},
    {"SizeF", nullptr, TZ_GRAPHICS("SizeF", "SizeF_D655386A")::result},
    {"Type", nullptr, wrpPye_tran_clr_to_py_FFFFFFF_Type},
    {"Object", nullptr, wrpPye_tran_clr_to_py_FFFFFFF_Object},
    {"Enum", nullptr, wrpPye_tran_clr_to_py_FFFFFFF_Enum},
};

// Compares text, not pointers, and returns null with a ValueError set when no row matches.
const ForeignEntry* find_foreign(const char* name) {
    for (const ForeignEntry& entry : foreign)
        if (std::string(entry.name) == name) return &entry;
    PyErr_Format(PyExc_ValueError, "no foreign type %s", name);
    return nullptr;
}

PyObject* foreign_argument(PyObject*, PyObject* args) {
    const char* name;
    PyObject* value;
    if (!PyArg_ParseTuple(args, "sO", &name, &value)) return nullptr;
    std::string n = name;
    // Handled before the table, because this converter fills a handle and a temporary object
    // instead of a VariantArg. The "Type" row of the table therefore serves foreign_result alone.
    if (n == "Type") {
        PyEphObjArg out{nullptr, nullptr};
        int ok = wrpPye_conv_py_to_clr_FFFFFFF_Type(value, &out);
        PyObject* temp = out.temp;
        // The converter may have set temp even though it failed, so it is released on this path
        // too. On success its reference moves into the returned tuple.
        if (!ok) {
            Py_XDECREF(temp);
            return nullptr;
        }
        return Py_BuildValue("(NN)", handle_result(out.handle), temp ? temp : Py_NewRef(Py_None));
    }
    // These two names have no row in the table; they select the converters that write a bare
    // handle.
    if (n == "ExactType" || n == "ExactObject") {
        void* handle = nullptr;
        int ok = n == "ExactType" ? wrpPye_tran_py_to_clr_FFFFFFF_Type(value, &handle)
                                  : wrpPye_tran_py_to_clr_FFFFFFF_Object(value, &handle);
        if (!ok) return nullptr;
        return handle_result(handle);
    }
    const ForeignEntry* entry = find_foreign(name);
    if (entry == nullptr) return nullptr;
    VariantArg out{-1, nullptr};
    if (!entry->argument(value, &out)) return nullptr;
    return variant_result(out);
}

PyObject* foreign_result(PyObject*, PyObject* args) {
    const char* name;
    PyObject* handle;
    if (!PyArg_ParseTuple(args, "sO", &name, &handle)) return nullptr;
    const ForeignEntry* entry = find_foreign(name);
    if (entry == nullptr) return nullptr;
    void* h = handle_arg(handle);
    if (PyErr_Occurred()) return nullptr;
    return entry->result(h);
}

// The check of a type whose own host binds one entry of the enumerable
// class and which depends on the enumerable protocol type.
const PyHostState& dependent_state() {
    static const char* const entries[] = {"GetEnumerator"};
    static Host<1> host("Tazvel.Braxil.Interop.SiApiEnumerable", entries);
    static PyHostState state = fn_build_host_state(host, {wrpPye_bltp_iterable_is_not_valid});
    return state;
}

PyObject* dependent_check(PyObject*, PyObject*) {
    // The function itself is the template argument, so the check fetches the state through it. A
    // true answer means the type is not usable, and the exception is left for Python to raise.
    if (fn_invalidate<dependent_state>()) return nullptr;
    Py_RETURN_NONE;
}

// ------------------------------------------------------------ collections

struct CollectionEntry {
    const char* name;
    PyTypeObject* type;
    int (*argument)(PyObject*, VariantArg*);
    PyObject* (*result)(const VariantArg&);
};

// setup matches collection_names to these rows by index, so a row added or moved here needs the
// same change there.
const CollectionEntry collections[] = {
    {"icollection", &wrpPye_tyds_IColWrapper, wrpPye_conv_py_to_clr_icollection, wrpPye_conv_clr_to_py_icollection},
    {"ilist", &wrpPye_tyds_IListWrapper, wrpPye_conv_py_to_clr_ilist, wrpPye_conv_clr_to_py_ilist},
    {"array", &wrpPye_tyds_ArrayWrapper, wrpPye_conv_py_to_clr_array, wrpPye_conv_clr_to_py_array},
    {"arrlist", &wrpPye_tyds_ArrListWrapper, wrpPye_conv_py_to_clr_arrlist, wrpPye_conv_clr_to_py_arrlist},
    {"colbase", &wrpPye_tyds_ColBaseWrapper, wrpPye_conv_py_to_clr_colbase, wrpPye_conv_clr_to_py_colbase},
    {"rocolbase", &wrpPye_tyds_RoColBaseWrapper, wrpPye_conv_py_to_clr_rocolbase, wrpPye_conv_clr_to_py_rocolbase},
};

const CollectionEntry* find_collection(const char* name) {
    for (const CollectionEntry& entry : collections)
        if (std::string(entry.name) == name) return &entry;
    PyErr_Format(PyExc_ValueError, "no collection %s", name);
    return nullptr;
}

PyObject* collection_argument(PyObject*, PyObject* args) {
    const char* name;
    PyObject* value;
    if (!PyArg_ParseTuple(args, "sO", &name, &value)) return nullptr;
    const CollectionEntry* entry = find_collection(name);
    if (entry == nullptr) return nullptr;
    VariantArg out{-1, nullptr};
    if (!entry->argument(value, &out)) return nullptr;
    return variant_result(out);
}

PyObject* collection_result(PyObject*, PyObject* args) {
    const char* name;
    int kind;
    PyObject* value;
    if (!PyArg_ParseTuple(args, "siO", &name, &kind, &value)) return nullptr;
    const CollectionEntry* entry = find_collection(name);
    VariantArg record{};
    // The name is checked first, so an unknown name never makes record_arg take the reference of a
    // kind 6 value.
    if (entry == nullptr || !record_arg(kind, value, &record)) return nullptr;
    return entry->result(record);
}

// Binds a managed test method by name and returns it as a function pointer of type F. The cast is
// unchecked: F must match the managed signature exactly, or the call corrupts its arguments.
// Binding is done anew for each call, and a failure becomes a TypeError with the text from the
// binder.
template <class F>
F list_probe(const char* method) {
    void* entry = nullptr;
    std::string error;
    if (!fn_bind_managed_entry("Selvix.Tazvel.WrapProbe", "Tazvel.Braxil.Testing.ListProbe", method, &entry, error)) {
        PyErr_SetString(PyExc_TypeError, error.c_str());
        return nullptr;
    }
    return reinterpret_cast<F>(entry);
}

// The error a callback left set, taken (None when there is none).
PyObject* take_error() {
    if (!PyErr_Occurred()) return Py_NewRef(Py_None);
    PyObject *type, *error, *traceback;
    PyErr_Fetch(&type, &error, &traceback);
    PyErr_NormalizeException(&type, &error, &traceback);
    Py_XDECREF(type);
    Py_XDECREF(traceback);
    return error;
}

// ucol(which, target, index=0) -> (result, object or None, error or None)
PyObject* ucol(PyObject*, PyObject* args) {
    int which, index = 0;
    PyObject* target;
    if (!PyArg_ParseTuple(args, "iO|i", &which, &target, &index)) return nullptr;
    auto call = list_probe<int64_t (*)(int32_t, PyObject*, int32_t, PyObject**)>("Ucol");
    if (call == nullptr) return nullptr;
    PyObject* out = nullptr;
    int64_t result = call(which, target, index, &out);
    // Taken before the tuple is built, so that no Python object is created with an exception
    // pending.
    PyObject* error = take_error();
    return Py_BuildValue("(LNN)", static_cast<long long>(result), out ? out : Py_NewRef(Py_None), error);
}

// olist / oseq (which, target, index, item=None) -> (result, (kind, value) or None, error or None)
PyObject* item_callback(PyObject* args, const char* method) {
    int which, index = 0;
    PyObject *target, *item = Py_None;
    if (!PyArg_ParseTuple(args, "iO|iO", &which, &target, &index, &item)) return nullptr;
    auto call = list_probe<int32_t (*)(int32_t, PyObject*, int32_t, PyObject*, VariantArg*)>(method);
    if (call == nullptr) return nullptr;
    VariantArg out{-1, nullptr};
    int32_t result = call(which, target, index, item, &out);
    PyObject* error = take_error();
    // The record is read only when the call returned 0 and really wrote it. With result 0 and kind
    // still -1, the value is None.
    PyObject* value = result == 0 && out.kind >= 0 ? variant_result(out) : Py_NewRef(Py_None);
    return Py_BuildValue("(iNN)", result, value, error);
}

PyObject* olist(PyObject*, PyObject* args) { return item_callback(args, "Olist"); }

// A reverse call of implementation.two_refs(first, second), two
// by-reference object values: (1, first's variant, second's variant) read
// before the keep record is released, or (0, the error).
PyObject* g_two_refs_name = nullptr;

PyObject* reverse_two_refs(PyObject*, PyObject* implementation) {
    // Interned on the first call and kept for the life of the process. The variable, not its
    // value, is the template argument below, so it can be filled at run time, but this must happen
    // before Call::call.
    if (g_two_refs_name == nullptr && (g_two_refs_name = PyUnicode_InternFromString("two_refs")) == nullptr)
        return nullptr;
    using Call = tzi::Reverse<g_two_refs_name, tzk::Void, tzi::Ins<>,
                              tzi::Refs<tzi::Ref<tzk::ObjectValue>, tzi::Ref<tzk::ObjectValue>>>;
    VariantArg first{0, nullptr}, second{0, nullptr};
    PyObject* cells[4] = {};
    PyObject* result = nullptr;
    if (Call::call(implementation, &first, &second, cells) == 1) {
        result = Py_BuildValue("(iNN)", 1, variant_result(first), variant_result(second));
    } else {
        // Fetch hands over three references. "O" adds one more for the tuple, so all three can be
        // released afterwards.
        PyObject *type, *value, *traceback;
        PyErr_Fetch(&type, &value, &traceback);
        PyErr_NormalizeException(&type, &value, &traceback);
        result = Py_BuildValue("(iO)", 0, value != nullptr ? value : Py_None);
        Py_XDECREF(type);
        Py_XDECREF(value);
        Py_XDECREF(traceback);
    }
    // The release runs on success and failure alike, and only after variant_result has taken its
    // own references. Unused cells are null, which Py_XDECREF accepts.
    for (PyObject* cell : cells) Py_XDECREF(cell);
    return result;
}
PyObject* oseq(PyObject*, PyObject* args) { return item_callback(args, "Oseq"); }

PyObject* invalid_states(PyObject*, PyObject*) {
    // The checks need a string to write to; the tests look only at the three flags, so the texts
    // are dropped.
    std::string a, b, c;
    return Py_BuildValue("(OOO)", wrpPye_bltp_idisposable_is_not_valid(a) ? Py_True : Py_False,
                         wrpPye_bltp_iter_is_not_valid(b) ? Py_True : Py_False,
                         wrpPye_bltp_iterable_is_not_valid(c) ? Py_True : Py_False);
}

// repr(obj) with a ValueError pending: (text or None, the pending error kept)
PyObject* repr_with_pending(PyObject*, PyObject* object) {
    PyErr_SetString(PyExc_ValueError, "pending");
    // Calls the slot directly, because PyObject_Repr must not be entered with an exception set.
    PyObject* text = Py_TYPE(object)->tp_repr(object);
    // False if the slot replaced the ValueError with an exception of another type. The indicator
    // is cleared next, so the result tuple can be returned normally.
    bool kept = PyErr_ExceptionMatches(PyExc_ValueError);
    PyErr_Clear();
    return Py_BuildValue("(NO)", text ? text : Py_NewRef(Py_None), kept ? Py_True : Py_False);
}

// METH_O functions receive their argument directly, while METH_VARARGS ones receive a tuple to
// parse; changing a flag means changing how the function reads its second parameter.
PyMethodDef methods[] = {
    {"variant", variant, METH_O, nullptr},
    {"repr_with_pending", repr_with_pending, METH_O, nullptr},
    {"wrap_sealed", wrap_sealed, METH_VARARGS, nullptr},
    {"wrap_interface", wrap_interface, METH_O, nullptr},
    {"result", result, METH_VARARGS, nullptr},
    {"protocol_argument", protocol_argument, METH_VARARGS, nullptr},
    {"gettpextrabind", gettpextrabind, METH_VARARGS, nullptr},
    {"gettpextratie", gettpextratie, METH_VARARGS, nullptr},
    {"from_obj", from_obj, METH_VARARGS, nullptr},
    {"from_enum", from_enum, METH_VARARGS, nullptr},
    {"iter_next", iter_next, METH_O, nullptr},
    {"safe_handle", safe_handle, METH_O, nullptr},
    {"foreign_argument", foreign_argument, METH_VARARGS, nullptr},
    {"foreign_result", foreign_result, METH_VARARGS, nullptr},
    {"invalid_states", invalid_states, METH_NOARGS, nullptr},
    {"dependent_check", dependent_check, METH_NOARGS, nullptr},
    {"collection_argument", collection_argument, METH_VARARGS, nullptr},
    {"collection_result", collection_result, METH_VARARGS, nullptr},
    {"ucol", ucol, METH_VARARGS, nullptr},
    {"olist", olist, METH_VARARGS, nullptr},
    {"reverse_two_refs", reverse_two_refs, METH_O, nullptr},
    {"oseq", oseq, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// Adds one type to the module and marks it for the runtime. value_type must be true for the types
// that use the wrapClrStruct slots and false for the rest.
int add_sealed_type(PyObject* module, PyTypeObject* type, const char* name, bool value_type) {
    if (PyShModule_AddType(module, type, name) < 0) return -1;
    if (fn_set_fnlt_handle_markattr(type) < 0) return -1;
    // These two functions answer nonzero for success, unlike the calls above, which answer a
    // negative number for failure.
    if (!(value_type ? fn_set_stc_type_host_markattr(type) : fn_set_obj_type_host_markattr(type))) return -1;
    // The marks are set after the type is registered, so cached attribute lookups have to be
    // invalidated.
    PyType_Modified(type);
    return 0;
}

// Registers everything in dependency order and returns a negative number at the first failure,
// with the exception set. Names come first, because registering a type readies it under the
// tp_name it has at that moment.
int setup(PyObject* module) {
    fn_version_type_set_name("_wrapprobe._ModuleVersionType");
    wrpPye_tyds_FFFFFFFF_FieldDescr.tp_name = "_wrapprobe._FieldDescrType";
    wrpPye_tyds_FFFFFFFF_MixMethodDescr.tp_name = "_wrapprobe._MixMethodDescrType";
    wrpPye_tyds_IDisposableWrapper.tp_name = "_wrapprobe._interop._IDisposableWrapper";
    wrpPye_tyds_IterWrapper.tp_name = "_wrapprobe._interop._IterWrapper";
    wrpPye_tyds_IterableWrapper.tp_name = "_wrapprobe._interop._IterableWrapper";
    if (PyShModule_AddType(module, &wrpPye_tyds_FFFFFFFF_ModuleVersion, "_ModuleVersionType") < 0 ||
        PyShModule_AddType(module, &wrpPye_tyds_FFFFFFFF_FieldDescr, "_FieldDescrType") < 0 ||
        PyShModule_AddType(module, &wrpPye_tyds_FFFFFFFF_MixMethodDescr, "_MixMethodDescrType") < 0 ||
        add_sealed_type(module, &wrpPye_tyds_IDisposableWrapper, "_IDisposableWrapper", false) < 0 ||
        add_sealed_type(module, &wrpPye_tyds_IterWrapper, "_IterWrapper", false) < 0 ||
        add_sealed_type(module, &wrpPye_tyds_IterableWrapper, "_IterableWrapper", false) < 0 ||
        add_sealed_type(module, &Thing, "Thing", false) < 0)
        return -1;
    static const char* const collection_names[] = {"_IColWrapper",   "_IListWrapper",   "_ArrayWrapper",
                                                   "_ArrListWrapper", "_ColBaseWrapper", "_RoColBaseWrapper"};
    // tp_name keeps only the pointer from c_str(), so the strings are static and live as long as
    // the types. The array has a fixed size, so the strings never move.
    static std::string full_names[6];
    for (int i = 0; i < 6; ++i) {
        full_names[i] = std::string("_wrapprobe._interop.") + collection_names[i];
        collections[i].type->tp_name = full_names[i].c_str();
        if (add_sealed_type(module, collections[i].type, collection_names[i], false) < 0) return -1;
    }
    for (size_t i = 0; i < sizeof(value_types) / sizeof(value_types[0]); ++i)
        if (add_sealed_type(module, &value_types[i], value_type_names[i], true) < 0) return -1;
    PyObject* counter = PyShDescr_NewStaticField(&Thing, &counter_def);
    PyObject* mixed = PyShDescr_NewMixedMethod(&Thing, &mixed_static_def, &mixed_instance_def);
    // The descriptors go straight into tp_dict, which exists only once Thing has been added above.
    // The chain stops at the first failure, and the dictionary takes its own references, so both
    // are released whatever the outcome.
    int stored = counter && mixed && PyDict_SetItemString(Thing.tp_dict, "counter", counter) == 0 &&
                 PyDict_SetItemString(Thing.tp_dict, "mixed", mixed) == 0;
    Py_XDECREF(counter);
    Py_XDECREF(mixed);
    if (!stored) return -1;
    // Writing to tp_dict bypasses the type's attribute setter, so the lookup cache must be told
    // about the two new names.
    PyType_Modified(&Thing);
    PyObject* interface = PyType_FromModuleAndSpec(module, &interface_spec, nullptr);
    if (interface == nullptr) return -1;
    // PyModule_AddObject takes over one reference when it succeeds. This second one keeps
    // g_interface valid even if a test deletes ICallback from the module.
    g_interface = reinterpret_cast<PyTypeObject*>(Py_NewRef(interface));  // kept whatever the module holds
    if (PyModule_AddObject(module, "ICallback", interface) < 0) return -1;
    if (PyModule_AddFunctions(module, wrapprobe_stream_methods) < 0) return -1;
    return wrapprobe_register_streams(module);
}

}  // namespace

PyMODINIT_FUNC PyInit__wrapprobe() {
    // A state size of -1 says that the module keeps its state in globals and does not support
    // sub-interpreters.
    module_def = {PyModuleDef_HEAD_INIT, "_wrapprobe", nullptr, -1, methods};
    // The interned names, the foreign type names, the imported API and the host are prepared
    // before the module exists, so a failure up to this point can return null with nothing to
    // release.
    if (fn_intern_static_ucso() < 0 || fn_intern_wrapper_ucso() < 0) return nullptr;
    fn_fill_foreign_type_names();
    if (fn_import_tolmu_api() < 0) return nullptr;
    if (initialize_clr_host("", "Selvix.Tazvel.WrapProbe", false, "tazvel", "wrapprobe") < 0) return nullptr;
    PyObject* module = PyModule_Create(&module_def);
    if (module == nullptr) return nullptr;
    // Set before setup, so the hooks can be reached as soon as any type is registered.
    g_module = module;
    if (setup(module) < 0) {
        Py_DECREF(module);
        return nullptr;
    }
    return module;
}
