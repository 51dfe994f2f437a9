// Bound enumerations: Python enum.IntEnum / enum.IntFlag classes built at
// module start-up, their host (seven type operations), validity state,
// nine helper methods and the converters both ways. Each enumeration is
// described once by an EnumSpec; everything else is a template over it.
#pragma once

#include <Python.h>

#include <cstddef>
#include <cstdint>

#include "../convert/records.h"
#include "host.h"

struct EnumMember {
    const char* name;
    int32_t value;
};

struct EnumSpec {
    const char* name;       // simple name, also the class name
    const char* full_name;  // module path and name, for registration errors
    PyTypeObject** type;    // the class, set at registration (owns a reference)
    const HostBase& (*host)();
    const PyHostState& (*state)();
    const EnumMember* members;
    size_t count;
    bool flag;  // enum.IntFlag rather than enum.IntEnum
    bool byte;  // the managed values are one unsigned byte, not a 32-bit integer
    PyObject* (*create)(const char* module);  // tzenum::create of this spec, called at registration
};

// The seven entries every enumeration host binds, in binding order.
enum EnumEntry : int {
    kEnumTypeOf,
    kEnumCastTo,
    kEnumReInterpretObj,
    kEnumAsUniEnum,
    kEnumCastAs,
    kEnumIsAssignable,
    kEnumGetType,
    kEnumEntryCount
};
extern const char* const kEnumEntries[kEnumEntryCount];

// Creates the class from the members and installs the nine helper records
// and the pickling of its members. The class reports the module it is
// registered in and its simple name as its qualified name.
PyObject* fn_create_enum(const EnumSpec& spec, PyMethodDef* helpers, const char* module);

// A member for a managed value: the class called with a temporary int.
PyObject* fn_enum_member(PyTypeObject* type, int32_t value);

// Whether a member's number fits the managed values: an enumeration's
// underlying type is a signed or an unsigned 32-bit integer, so a member may
// hold either range (an IntFlag with the top bit set is a large positive
// int); a byte-wide enumeration holds 0 to 255 only. Anything beyond would
// be cut and is refused.
constexpr bool fn_enum_value_fits(bool byte, long long number, int overflow) {
    if (overflow != 0) return false;
    return byte ? number >= 0 && number <= UINT8_MAX : number >= INT32_MIN && number <= static_cast<long long>(UINT32_MAX);
}

// Argument conversion: a member of the class (or of a subclass) only, whose
// value fits the enumeration's width.
int fn_enum_argument(const EnumSpec& spec, PyObject* value, int32_t* out);

namespace tzenum {

using TypeOfFn = int32_t (*)(void**);
using IsAssignableFn = int32_t (*)(void*);

// The helpers take the spec for the host, the class and the value width:
// the casts write the value into a cell of that width, and a member's value
// goes to the managed side in it.
PyObject* type_of(const HostBase& host);
PyObject* cast_to(const EnumSpec& spec, PyObject* source);
PyObject* cast_as(const EnumSpec& spec, PyObject* source);
PyObject* reinterpret_obj(const EnumSpec& spec, PyObject* source);
PyObject* as_uni_enum(const EnumSpec& spec, PyObject* member);
PyObject* get_type(const EnumSpec& spec, PyObject* member);
PyObject* is_assignable(const HostBase& host, PyObject* source);
PyObject* velqoru_asserttp(PyTypeObject* type, PyObject* cls);
PyObject* reduce_member(const EnumSpec& spec, PyObject* member);

template <const EnumSpec& E>
bool invalidate() {
    return fn_raise_if_invalid(E.state());
}

template <const EnumSpec& E>
PyObject* m_type_of(PyObject*, PyObject*) {
    return invalidate<E>() ? nullptr : type_of(E.host());
}
template <const EnumSpec& E>
PyObject* m_cast_to(PyObject*, PyObject* source) {
    return invalidate<E>() ? nullptr : cast_to(E, source);
}
template <const EnumSpec& E>
PyObject* m_reinterpret_obj(PyObject*, PyObject* source) {
    return invalidate<E>() ? nullptr : reinterpret_obj(E, source);
}
template <const EnumSpec& E>
PyObject* m_as_uni_enum(PyObject* member, PyObject*) {
    return invalidate<E>() ? nullptr : as_uni_enum(E, member);
}
template <const EnumSpec& E>
PyObject* m_cast_as(PyObject*, PyObject* source) {
    return invalidate<E>() ? nullptr : cast_as(E, source);
}
template <const EnumSpec& E>
PyObject* m_is_assignable(PyObject*, PyObject* source) {
    return invalidate<E>() ? nullptr : is_assignable(E.host(), source);
}
template <const EnumSpec& E>
PyObject* m_get_type(PyObject* member, PyObject*) {
    if (Py_TYPE(member) != *E.type) {
        PyErr_SetString(PyExc_NotImplementedError, "get_type method should be implemented in subclasses");
        return nullptr;
    }
    return invalidate<E>() ? nullptr : get_type(E, member);
}
template <const EnumSpec& E>
PyObject* m_velqoru_asserttp(PyObject* cls, PyObject*) {
    return velqoru_asserttp(*E.type, cls);
}

template <const EnumSpec& E>
PyObject* m_reduce_ex(PyObject* member, PyObject*) {
    return reduce_member(E, member);
}

PyObject* cast_from(PyObject*, PyObject*);

// The creator of an enumeration (module start-up calls it once).
template <const EnumSpec& E>
PyObject* create(const char* module) {
    static PyMethodDef helpers[] = {
        {"_type_of", m_type_of<E>, METH_NOARGS | METH_STATIC, nullptr},
        {"_cast_to", m_cast_to<E>, METH_O | METH_STATIC, nullptr},
        {"_cast_from", cast_from, METH_O, nullptr},
        {"_reinterpret_obj", m_reinterpret_obj<E>, METH_O | METH_STATIC, nullptr},
        {"_as_uni_enum", m_as_uni_enum<E>, METH_NOARGS, nullptr},
        {"_cast_as", m_cast_as<E>, METH_O | METH_STATIC, nullptr},
        {"_is_assignable", m_is_assignable<E>, METH_O | METH_STATIC, nullptr},
        {"get_type", m_get_type<E>, METH_NOARGS, nullptr},
        {"_velqoru_asserttp", m_velqoru_asserttp<E>, METH_NOARGS | METH_CLASS, nullptr},
        {"__reduce_ex__", m_reduce_ex<E>, METH_O, nullptr},
        {nullptr, nullptr, 0, nullptr},
    };
    return fn_create_enum(E, helpers, module);
}

// The host of an enumeration: the seven type operations of its class.
template <const char* Class>
const HostBase& host() {
    return host_of<Class, kEnumEntryCount, kEnumEntries>();
}

}  // namespace tzenum
