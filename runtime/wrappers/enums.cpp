#include "enums.h"

#include <cstdint>
#include <cstring>

#include "../convert/bridge.h"
#include "../convert/errors.h"
#include "../convert/identifiers.h"
#include "../convert/imports.h"
#include "../convert/scalar.h"
#include "../convert/tolmu.h"
#include "foreign.h"
#include "registration.h"

const char* const kEnumEntries[kEnumEntryCount] = {
    "btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_AsUniEnum", "btp_CastAs", "btp_IsAssignable", "btp_GetType",
};

PyObject* fn_create_enum(const EnumSpec& spec, PyMethodDef* helpers, const char* module) {
    PyObject* pairs = PyTuple_New(static_cast<Py_ssize_t>(spec.count));
    if (pairs == nullptr) return nullptr;
    for (size_t i = 0; i < spec.count; ++i) {
        PyObject* pair = Py_BuildValue("(NN)", PyUnicode_FromString(spec.members[i].name),
                                       PyLong_FromLong(spec.members[i].value));
        if (pair == nullptr) {
            Py_DECREF(pairs);
            return nullptr;
        }
        PyTuple_SET_ITEM(pairs, static_cast<Py_ssize_t>(i), pair);
    }
    PyObject* base =
        PyShImport_ImportType(PyWrpIdModuleName_Enum, spec.flag ? PyWrpIdTypeName_IntFlag : PyWrpIdTypeName_IntEnum);
    if (base == nullptr) {
        Py_DECREF(pairs);
        return nullptr;
    }
    // By name and members, with the module and the qualified name given:
    // the functional form would otherwise take them from the calling frame.
    PyObject* args = Py_BuildValue("(sN)", spec.name, pairs);
    PyObject* kwargs = args != nullptr ? Py_BuildValue("{s:s,s:s}", "module", module, "qualname", spec.name) : nullptr;
    PyObject* cls = kwargs != nullptr ? PyObject_Call(base, args, kwargs) : nullptr;
    Py_XDECREF(kwargs);
    Py_XDECREF(args);
    Py_DECREF(base);
    if (cls == nullptr) return nullptr;

    PyTypeObject* type = reinterpret_cast<PyTypeObject*>(cls);
    for (PyMethodDef* helper = helpers; helper->ml_name != nullptr; ++helper) {
        bool class_method = (helper->ml_flags & (METH_STATIC | METH_CLASS)) != 0;
        PyObject* descriptor = class_method ? PyDescr_NewClassMethod(type, helper) : PyDescr_NewMethod(type, helper);
        if (descriptor == nullptr) {
            Py_DECREF(cls);
            return nullptr;
        }
        int stored = PyDict_SetItemString(type->tp_dict, helper->ml_name, descriptor);
        Py_DECREF(descriptor);
        if (stored < 0) {
            PyShlErr_TypeInitializationInternalError(kInitStaticMember, spec.name, helper->ml_name);
            Py_DECREF(cls);
            return nullptr;
        }
    }
    PyType_Modified(type);
    return cls;
}

PyObject* fn_enum_member(PyTypeObject* type, int32_t value) {
    PyObject* number = PyLong_FromLong(value);
    if (number == nullptr) return nullptr;
    PyObject* member = PyObject_CallOneArg(reinterpret_cast<PyObject*>(type), number);
    Py_DECREF(number);
    return member;
}

namespace {

// The slow path of a member read as number: -1 that is a value (1), or the
// read's error or the range's refusal (0).
[[gnu::noinline]] int refuse_member_value(const EnumSpec& spec, PyObject* member, long long number, int overflow) {
    if (number == -1 && PyErr_Occurred()) return 0;
    if (fn_enum_value_fits(spec.byte, number, overflow)) return 1;
    PyObject* plain = PyNumber_Long(member);
    if (plain == nullptr) return 0;
    PyErr_Format(PyExc_OverflowError,
                 spec.byte ? "value '%S' is out of the UINT8 range" : "value '%S' is out of the INT32 and UINT32 range",
                 plain);
    Py_DECREF(plain);
    return 0;
}

// A member's managed value (fn_enum_value_fits), refused with OverflowError
// when it does not fit.
[[gnu::always_inline]] inline bool member_value(const EnumSpec& spec, PyObject* member, int32_t* value) {
    int overflow = 0;
    const long long number = PyLong_AsLongLongAndOverflow(member, &overflow);
    if ((number == -1 || !fn_enum_value_fits(spec.byte, number, overflow)) &&
        refuse_member_value(spec, member, number, overflow) == 0)
        return false;
    *value = static_cast<int32_t>(static_cast<uint32_t>(number));
    return true;
}

// An entry that writes a value through an out cell of the enumeration's
// width (the arguments before the cell as given).
template <class... A>
int32_t value_out(const EnumSpec& spec, int slot, int32_t* value, A... args) {
    using WordFn = int32_t (*)(A..., int32_t*);
    using ByteFn = int32_t (*)(A..., uint8_t*);
    const HostBase& host = spec.host();
    if (!spec.byte) return host.entry<WordFn>(slot)(args..., value);
    uint8_t cell = 0;
    int32_t status = host.entry<ByteFn>(slot)(args..., &cell);
    *value = cell;
    return status;
}

// An entry that takes a value of the enumeration's width and gives a handle.
int32_t value_in(const EnumSpec& spec, int slot, int32_t value, void** out) {
    if (!spec.byte) return spec.host().entry<int32_t (*)(int32_t, void**)>(slot)(value, out);
    return spec.host().entry<int32_t (*)(uint8_t, void**)>(slot)(static_cast<uint8_t>(value), out);
}

}  // namespace

int fn_enum_argument(const EnumSpec& spec, PyObject* value, int32_t* out) {
    PyTypeObject* type = *spec.type;
    if (type == nullptr || !PyObject_TypeCheck(value, type)) {
        PyErr_Format(PyExc_TypeError, "can't build %s value from '%s'", spec.name, Py_TYPE(value)->tp_name);
        return 0;
    }
    return member_value(spec, value, out) ? 1 : 0;
}

namespace tzenum {

namespace {

// The cast result of a status and the value the managed side wrote.
// A managed failure wins over whatever status came with it.
PyObject* cast_result(PyTypeObject* type, int32_t status, int32_t value) {
    if (PyErr_Occurred()) return nullptr;
    if (status == 0) return fn_no_cast();
    PyObject* member = fn_enum_member(type, value);
    if (member == nullptr) return nullptr;
    PyObject* result = fn_cast_result(status, member);
    Py_DECREF(member);
    return result;
}

// A handle out of an entry; a pending managed failure releases it.
PyObject* handle_result(void* handle, PyObject* (*wrap)(void*)) {
    if (PyErr_Occurred()) {
        PyShWrp_FreeGcHandlePtr(handle);
        return nullptr;
    }
    return wrap(handle);
}

}  // namespace

PyObject* type_of(const HostBase& host) {
    void* handle = nullptr;
    host.entry<TypeOfFn>(kEnumTypeOf)(&handle);
    return handle_result(handle, wrpPye_tran_clr_to_py_FFFFFFF_Type);
}

PyObject* cast_to(const EnumSpec& spec, PyObject* source) {
    HoldingScope scope;
    VariantArg record{0, nullptr};
    if (!fn_conv_py_obj_to_clr_gen_handle(source, &record)) return fn_no_cast();
    int32_t value = 0;
    int32_t status = value_out<const VariantArg*>(spec, kEnumCastTo, &value, &record);
    return cast_result(*spec.type, status, value);
}

PyObject* cast_as(const EnumSpec& spec, PyObject* source) {
    HoldingScope scope;
    void* handle = nullptr;
    if (!fn_conv_py_obj_to_clr_refobj_not_null_handle(source, &handle)) return fn_no_cast();
    int32_t value = 0;
    int32_t status = value_out<void*>(spec, kEnumCastAs, &value, handle);
    return cast_result(*spec.type, status, value);
}

PyObject* reinterpret_obj(const EnumSpec& spec, PyObject* source) {
    void* handle = nullptr;
    if (!fn_reinterpret_source(source, &handle)) return nullptr;
    int32_t value = 0;
    value_out<void*>(spec, kEnumReInterpretObj, &value, handle);
    if (PyErr_Occurred()) return nullptr;
    return fn_enum_member(*spec.type, value);
}

PyObject* as_uni_enum(const EnumSpec& spec, PyObject* member) {
    int32_t value = 0;
    if (!member_value(spec, member, &value)) return nullptr;
    void* handle = nullptr;
    value_in(spec, kEnumAsUniEnum, value, &handle);
    return handle_result(handle, wrpPye_tran_clr_to_py_FFFFFFF_Enum);
}

PyObject* get_type(const EnumSpec& spec, PyObject* member) {
    int32_t value = 0;
    if (!member_value(spec, member, &value)) return nullptr;
    void* handle = nullptr;
    value_in(spec, kEnumGetType, value, &handle);
    return handle_result(handle, wrpPye_tran_clr_to_py_FFFFFFF_Type);
}

PyObject* is_assignable(const HostBase& host, PyObject* source) {
    HoldingScope scope;
    void* handle = nullptr;
    if (!fn_conv_py_obj_to_clr_refobj_not_null_handle(source, &handle)) Py_RETURN_FALSE;
    int32_t assignable = host.entry<IsAssignableFn>(kEnumIsAssignable)(handle);
    if (PyErr_Occurred()) return nullptr;
    return PyBool_FromLong(assignable != 0);
}

PyObject* velqoru_asserttp(PyTypeObject* type, PyObject* cls) {
    if (cls == reinterpret_cast<PyObject*>(type)) return Py_NewRef(Py_Ellipsis);
    Py_RETURN_FALSE;
}

namespace {

// "<root>:<attribute path>" of an enumeration member, for pkgutil.resolve_name.
PyObject* member_path(const EnumSpec& spec, PyObject* name) {
    const char* root = tz_submodules[0].full_name;
    const size_t length = std::strlen(root);
    if (std::strncmp(spec.full_name, root, length) != 0 || spec.full_name[length] != '.')
        return PyUnicode_FromFormat("%s.%U", spec.full_name, name);
    return PyUnicode_FromFormat("%s:%s.%U", root, spec.full_name + length + 1, name);
}

// The first member of the class, or null (with no error) when it has none.
PyObject* first_member(PyObject* members) {
    Py_ssize_t position = 0;
    PyObject *key = nullptr, *value = nullptr;
    return PyDict_Next(members, &position, &key, &value) ? Py_NewRef(value) : nullptr;
}

}  // namespace

// The submodules cannot be imported (they stay out of the interpreter's table
// of loaded modules), so neither can a class of theirs be found by its module
// and qualified name. A member pickles as its attribute path from the root
// module instead, which pkgutil.resolve_name walks; a flag value that is no
// member of its own (a combination, bits without a member, zero) is made
// from the first member: that member ^ (its value ^ the value).
PyObject* reduce_member(const EnumSpec& spec, PyObject* member) {
    PyObject* type = reinterpret_cast<PyObject*>(Py_TYPE(member));
    PyObject* members = PyObject_GetAttrString(type, "_member_map_");
    PyObject* name = members != nullptr ? PyObject_GetAttrString(member, "_name_") : nullptr;
    if (name == nullptr) {
        Py_XDECREF(members);
        return nullptr;
    }
    PyObject* named = PyDict_Check(members) && name != Py_None ? PyDict_GetItemWithError(members, name) : nullptr;
    PyObject* result = nullptr;
    if (named == member) {
        PyObject* resolve = PyImport_ImportModule("pkgutil");
        PyObject* function = resolve != nullptr ? PyObject_GetAttrString(resolve, "resolve_name") : nullptr;
        Py_XDECREF(resolve);
        PyObject* path = function != nullptr ? member_path(spec, name) : nullptr;
        if (path != nullptr) result = Py_BuildValue("(O(O))", function, path);
        Py_XDECREF(path);
        Py_XDECREF(function);
    } else if (!PyErr_Occurred()) {
        PyObject* first = PyDict_Check(members) ? first_member(members) : nullptr;
        PyObject* module = first != nullptr ? PyImport_ImportModule("operator") : nullptr;
        PyObject* xor_ = module != nullptr ? PyObject_GetAttrString(module, "xor") : nullptr;
        Py_XDECREF(module);
        PyObject* difference = xor_ != nullptr ? PyNumber_Xor(first, member) : nullptr;
        PyObject* plain = difference != nullptr ? PyNumber_Long(difference) : nullptr;
        if (plain != nullptr) result = Py_BuildValue("(O(OO))", xor_, first, plain);
        else if (first == nullptr && !PyErr_Occurred())
            PyErr_Format(PyExc_TypeError, "cannot pickle a value of %s: the enumeration has no members", spec.name);
        Py_XDECREF(plain);
        Py_XDECREF(difference);
        Py_XDECREF(xor_);
        Py_XDECREF(first);
    }
    Py_DECREF(name);
    Py_DECREF(members);
    return result;
}

PyObject* cast_from(PyObject*, PyObject*) { return fn_no_cast(); }

}  // namespace tzenum
