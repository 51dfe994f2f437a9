/*
 * Gives Python wrapper types to managed objects known only through IDisposable, IEnumerator or
 * IEnumerable, and converts such values both ways. A constexpr ProtocolSpec ties each type to its
 * host, its state and its entry slots, and the templates of protocol_support.h turn that spec into
 * creation, casts and converters. Iteration starts in the iterable's iter slot, which asks the
 * managed side for an enumerator and converts the record it gets. If that yields an enumerator
 * wrapper, its iternext slot then fetches one item per call.
 */
#include "protocols.h"

#include "protocol_support.h"

PyObject* wrpPye_bltp_idisposable_enter(PyObject* self, PyObject*) { return Py_NewRef(self); }

// The exception details in the arguments go unread, and the None answer lets an exception from the
// with block propagate.
PyObject* wrpPye_bltp_idisposable_exit(PyObject* self, PyObject*) {
    ObjectHost::get_instance().dispose(fn_handle_of(self));
    if (PyErr_Occurred()) return nullptr;
    Py_RETURN_NONE;
}

int fn_refuse_value(const char* what, PyObject* value) {
    PyErr_Format(PyExc_TypeError, "can't build %s value from '%s'", what, Py_TYPE(value)->tp_name);
    return 0;
}

// The spec's is_assignable slot must take a bare handle, as the class helper methods do, not a
// VariantArg record. The handle written to out still belongs to value, so the caller must not free
// it.
int fn_class_handle(const ProtocolSpec& spec, PyObject* value, void** out) {
    if (value == Py_None) {
        *out = nullptr;
        return 1;
    }
    if (PyObject_TypeCheck(value, spec.type)) {
        *out = fn_handle_of(value);
        return 1;
    }
    void* handle = nullptr;
    // Nothing is raised here, so the caller can still try another conversion of the value.
    if (!fn_conv_py_obj_to_clr_refobj_not_null_handle(value, &handle)) return -1;
    // The state must pass before an entry of the host is called.
    if (fn_raise_if_invalid(spec.state())) return 0;
    int32_t assignable = spec.host().entry<ClassIsAssignableFn>(spec.is_assignable)(handle);
    // A managed failure is looked for first, since the returned number means nothing once an error
    // is set.
    if (PyErr_Occurred()) return 0;
    if (!assignable) return fn_refuse_value(spec.interface_name, value);
    *out = handle;
    return 1;
}

// Without Py_TPFLAGS_BASETYPE Python code can't subclass the type, which is why protocol_argument
// can compare the exact type. The struct is returned by value, so callers can fill further slots
// before they store it.
PyTypeObject fn_protocol_type(Py_ssize_t basicsize, newfunc creation, PyMethodDef* methods) {
    PyTypeObject type{PyVarObject_HEAD_INIT(nullptr, 0)};
    type.tp_name = "_ProtocolWrapper";  // named by the module's interop step
    type.tp_basicsize = basicsize;
    type.tp_dealloc = wrapClrObject_tp_dealloc;
    type.tp_hash = wrapClrObject_tp_hash;
    type.tp_flags = Py_TPFLAGS_DEFAULT;
    type.tp_richcompare = wrapClrObject_tp_richcompare;
    type.tp_methods = methods;
    type.tp_init = wrapClrObject_tp_init_fault;
    type.tp_new = creation;
    return type;
}

namespace {

// ---------------------------------------------------------------- hosts

constexpr const char* kDisposableEntries[] = {"btp_IsAssignable", "btp_TypeOf", "btp_CastTo", "btp_CastAs"};
// The position in the table is the slot number used in the spec and in entry calls: MoveNext is 0,
// so type_of = 2 in kIter means btp_TypeOf. Reordering names means changing those numbers too.
constexpr const char* kIterEntries[] = {"MoveNext", "btp_IsAssignable", "btp_TypeOf", "btp_CastTo", "btp_CastAs"};
constexpr const char* kIterableEntries[] = {"GetEnumerator", "btp_IsAssignable", "btp_TypeOf", "btp_CastTo",
                                            "btp_CastAs"};

constexpr auto disposable_state = host_state<PyHost_ph_Disposable>;
constexpr auto iter_state = host_state<PyHost_ph_Iter>;
constexpr auto iterable_state = host_state<PyHost_ph_Iterable>;

constexpr ProtocolSpec kDisposable{&wrpPye_tyds_IDisposableWrapper, PyHost_ph_Disposable, disposable_state, 0, 1, 2, 3,
                                   "IDisposable"};
constexpr ProtocolSpec kIter{&wrpPye_tyds_IterWrapper, PyHost_ph_Iter, iter_state, 1, 2, 3, 4, "IEnumerator"};
constexpr ProtocolSpec kIterable{&wrpPye_tyds_IterableWrapper, PyHost_ph_Iterable, iterable_state, 1, 2, 3, 4,
                                 "IEnumerable"};

// ----------------------------------------------------------- disposable

PyMethodDef wrpPygn_tymd_IDisposableWrapper[] = {
    TZ_DISPOSABLE_METHODS,
    TZ_PROTOCOL_HELPER_METHODS(kDisposable),
    {nullptr, nullptr, 0, nullptr},
};

// ----------------------------------------------------------- enumerator

PyObject* wrpPye_bltp_iter_iter(PyObject* self) { return Py_NewRef(self); }

// The managed status decides: 0 hands over an item with its reference, 1 ends the iteration, and
// anything else, say -1, becomes a SystemError.
PyObject* wrpPye_bltp_iter_iternext(PyObject* self) {
    PyObject* item = nullptr;
    int32_t result = PyHost_ph_Iter().entry<int32_t (*)(void*, PyObject**)>(0)(fn_handle_of(self), &item);
    if (PyErr_Occurred()) {
        Py_XDECREF(item);
        return nullptr;
    }
    if (result == 0) {
        // A null answer without an error would read as a normal end of iteration, so a missing
        // item has to raise.
        if (item == nullptr) PyErr_SetString(PyExc_SystemError, "the enumerator gave no item");
        return item;
    }
    Py_XDECREF(item);
    if (result == 1) {
        PyErr_SetNone(PyExc_StopIteration);
    } else {
        PyErr_Format(PyExc_SystemError, "the enumerator failed (%d)", static_cast<int>(result));
    }
    return nullptr;
}

PyMethodDef wrpPye_tymd_IterWrapper[] = {
    TZ_PROTOCOL_HELPER_METHODS(kIter),
    {nullptr, nullptr, 0, nullptr},
};

PyMethodDef wrpPye_tymd_IterableWrapper[] = {
    TZ_PROTOCOL_HELPER_METHODS(kIterable),
    {nullptr, nullptr, 0, nullptr},
};

bool is_python_iterator(PyObject* value) { return PyIter_Check(value) != 0; }
bool is_python_iterable(PyObject* value) { return PyShlObject_HasIter(value); }

}  // namespace

// The host is built at the first call, so the constexpr specs can hold this function's address
// whatever the order of static initialization.
const HostBase& PyHost_ph_Disposable() {
    static Host<4> host("Tazvel.Braxil.Interop.SiApiDisposable", kDisposableEntries);
    return host;
}

const HostBase& PyHost_ph_Iter() {
    static Host<5> host("Tazvel.Braxil.Interop.SiApiEnumerator", kIterEntries);
    return host;
}

const HostBase& PyHost_ph_Iterable() {
    static Host<5> host("Tazvel.Braxil.Interop.SiApiEnumerable", kIterableEntries);
    return host;
}

PyTypeObject wrpPye_tyds_IDisposableWrapper =
    fn_protocol_type(sizeof(PySealTpObject), protocol_tp_new<kDisposable>, wrpPygn_tymd_IDisposableWrapper);

PyTypeObject wrpPye_tyds_IterWrapper = [] {
    PyTypeObject type = fn_protocol_type(sizeof(PySealTpObject), protocol_tp_new<kIter>, wrpPye_tymd_IterWrapper);
    type.tp_iter = wrpPye_bltp_iter_iter;
    type.tp_iternext = wrpPye_bltp_iter_iternext;
    return type;
}();

PyTypeObject wrpPye_tyds_IterableWrapper = [] {
    PyTypeObject type =
        fn_protocol_type(sizeof(PySealTpObject), protocol_tp_new<kIterable>, wrpPye_tymd_IterableWrapper);
    type.tp_iter = wrpPye_bltp_iterable_iter;
    return type;
}();

bool wrpPye_uafn_idisposable_invalidate() { return protocol_invalidate<kDisposable>(); }
bool wrpPye_uafn_iter_invalidate() { return protocol_invalidate<kIter>(); }
bool wrpPye_uafn_iterable_invalidate() { return protocol_invalidate<kIterable>(); }
bool wrpPye_bltp_idisposable_is_not_valid(std::string& message) { return protocol_is_not_valid<kDisposable>(message); }
bool wrpPye_bltp_iter_is_not_valid(std::string& message) { return protocol_is_not_valid<kIter>(message); }
bool wrpPye_bltp_iterable_is_not_valid(std::string& message) { return protocol_is_not_valid<kIterable>(message); }

// With no Carries test, a Python object without a managed handle is refused, even if it has
// __enter__ and __exit__.
int wrpPye_conv_py_to_clr_idisposable(PyObject* value, VariantArg* out) {
    return protocol_argument<kDisposable, nullptr>(value, out);
}
// A list has no __next__, so one without a managed handle fails with "can't build IEnumerator
// value from 'list'".
int wrpPye_conv_py_to_clr_iter(PyObject* value, VariantArg* out) {
    return protocol_argument<kIter, is_python_iterator>(value, out);
}
// A Python iterable goes into the record as itself with no reference added, so value must outlive
// the record's use.
int wrpPye_conv_py_to_clr_iterable(PyObject* value, VariantArg* out) {
    return protocol_argument<kIterable, is_python_iterable>(value, out);
}

PyObject* wrpPye_conv_clr_to_py_idisposable(const VariantArg& value) { return protocol_result<kDisposable>(value); }
PyObject* wrpPye_conv_clr_to_py_iter(const VariantArg& value) { return protocol_result<kIter>(value); }
PyObject* wrpPye_conv_clr_to_py_iterable(const VariantArg& value) { return protocol_result<kIterable>(value); }

PyObject* wrpPye_bltp_iterable_iter(PyObject* self) {
    VariantArg out{0, nullptr};
    int32_t result = PyHost_ph_Iterable().entry<int32_t (*)(void*, VariantArg*)>(0)(fn_handle_of(self), &out);
    // The converter below would have consumed the record, so on failure it is released here.
    if (PyErr_Occurred() || result < 0) {
        PyShWrp_FreeTwinOriginObj(&out);
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_SystemError, "the enumerable gave no enumerator");
        return nullptr;
    }
    return wrpPye_conv_clr_to_py_iter(out);
}
