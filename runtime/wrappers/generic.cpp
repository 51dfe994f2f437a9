#include "generic.h"

#include "../host/bridge.h"

namespace tzg {

const char* const kIterableEntries[1] = {"GetEnumerator"};
const char* const kIterEntries[5] = {"MoveNext", "btp_TypeOf", "btp_CastTo", "btp_CastAs", "btp_IsAssignable"};
const char* const kAssignableEntries[1] = {"btp_IsAssignable"};

PyObject* fn_iterable_iter(const HostBase& host, PyObject* self, PyTypeObject* iter_type) {
    VariantArg enumerator{kVariantHandle, nullptr};
    int32_t result = host.entry<int32_t (*)(void*, VariantArg*)>(0)(fn_handle_of(self), &enumerator);
    if (result < 0 || PyErr_Occurred()) {
        PyShWrp_FreeTwinOriginObj(&enumerator);
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_SystemError, "the enumerable gave no enumerator");
        return nullptr;
    }
    return fn_conv_clr_icnpt_to_py_icnpt(enumerator, iter_type);
}

PyObject* fn_iter_self(PyObject* self) { return Py_NewRef(self); }

PyTypeObject fn_generic_iter_type(const char* name, newfunc creation, PyMethodDef* methods, iternextfunc next) {
    PyTypeObject type = fn_protocol_type(sizeof(PySealTpObject), creation, methods);
    type.tp_name = name;
    type.tp_repr = wrapClrObject_tp_str;
    type.tp_iter = fn_iter_self;
    type.tp_iternext = next;
    return type;
}

}  // namespace tzg
