// uuid.UUID to and from the managed Guid; tuples to and from System.Version.
#include <cstring>

#include "identifiers.h"
#include "imports.h"
#include "values.h"

namespace {

// Typed Py_ssize_t because the y# format below reads its length from the variable arguments as
// that type.
constexpr Py_ssize_t kGuidSize = 16;

}  // namespace

// bytes_le stores the first three fields with their low byte first, as a Guid does in memory:
// 00112233-4455-6677-8899-aabbccddeeff starts 33 22 11 00 55 44 77 66 and then runs on in written
// order. Failure shows only as a pending exception, with out left untouched.
void fn_conv_py_uuid_to_clr_guid_value(PyObject* uuid, uint8_t out[16]) {
    PyObject* bytes = PyObject_GetAttr(uuid, PyWrpIdUuid_BytesLe);
    if (bytes == nullptr) return;
    // A subclass may answer anything: only exactly 16 bytes are copied.
    if (!PyBytes_Check(bytes) || PyBytes_GET_SIZE(bytes) != kGuidSize)
        PyErr_Format(PyExc_ValueError, "bytes_le of '%s' must be 16 bytes", Py_TYPE(uuid)->tp_name);
    else
        std::memcpy(out, PyBytes_AS_STRING(bytes), kGuidSize);
    Py_DECREF(bytes);
}

void fn_read_py_guid(PyObject* uuid, uint8_t out[16]) { fn_conv_py_uuid_to_clr_guid_value(uuid, out); }

int fn_conv_py_uuid_to_clr_guid(PyObject* value, uint8_t out[16]) {
    PyObject* type = PyShImport_ImportType(PyWrpIdModuleName_Uuid, PyWrpIdTypeName_Uuid);
    if (type == nullptr) return 0;
    int is_uuid = PyObject_IsInstance(value, type);
    Py_DECREF(type);
    if (is_uuid < 0) return 0;
    if (!is_uuid) {
        PyErr_Format(PyExc_TypeError, "can't build Guid from '%s'", Py_TYPE(value)->tp_name);
        return 0;
    }
    fn_conv_py_uuid_to_clr_guid_value(value, out);
    // The copy returns nothing, so the error indicator is the only sign of failure; an exception
    // pending before the call would therefore be taken for one.
    return PyErr_Occurred() ? 0 : 1;
}

PyObject* fn_conv_clr_guid_to_py_uuid(const uint8_t guid[16]) {
    PyObject* type = PyShImport_ImportType(PyWrpIdModuleName_Uuid, PyWrpIdTypeName_Uuid);
    if (type == nullptr) return nullptr;
    PyObject* result = nullptr;
    PyObject* args = PyTuple_New(0);
    // bytes_le goes by keyword because the first positional parameter of UUID is the hex string.
    // PyObject_Call still needs an args tuple, hence the empty one.
    PyObject* kwargs = Py_BuildValue("{Oy#}", PyWrpIdUuid_BytesLe, reinterpret_cast<const char*>(guid), kGuidSize);
    if (args != nullptr && kwargs != nullptr) result = PyObject_Call(type, args, kwargs);
    Py_XDECREF(kwargs);
    Py_XDECREF(args);
    Py_DECREF(type);
    return result;
}

PyObject* fn_write_py_guid(const uint8_t guid[16]) { return fn_conv_clr_guid_to_py_uuid(guid); }

// Fills count with 2 to 4 and as many parts, or with -1 for None; parts beyond count are not
// written.
int fn_conv_py_tuple_to_clr_version(PyObject* value, PySysVersionArg* out) {
    if (value == Py_None) {
        out->count = -1;
        return 1;
    }
    if (!PyTuple_Check(value)) {
        PyErr_Format(PyExc_TypeError, "a tuple or None is required, not '%.200s'", Py_TYPE(value)->tp_name);
        return 0;
    }
    const Py_ssize_t size = PyTuple_GET_SIZE(value);
    if (size < 2 || size > 4) {
        PyErr_Format(PyExc_ValueError,
                     "a version number tuple must contains at least 2 and at most %zd elements (%zd given)",
                     Py_ssize_t{4}, size);
        return 0;
    }
    // Set before the elements are checked, so after a return of 0 the record may be half filled
    // and must not be used.
    out->count = static_cast<int32_t>(size);
    for (Py_ssize_t i = 0; i < size; ++i) {
        PyObject* item = PyTuple_GET_ITEM(value, i);
        if (!PyLong_Check(item)) {
            PyErr_Format(PyExc_ValueError, "an element of a version number tuple must be integer, not %.200s",
                         Py_TYPE(item)->tp_name);
            return 0;
        }
        long long part = PyLong_AsLongLong(item);
        // A genuine -1 has no exception pending and falls through to the negative check.
        if (part == -1 && PyErr_Occurred()) return 0;
        if (part < 0) {
            PyErr_Format(PyExc_ValueError,
                         "an element of a version number tuple must be greater or equal zero, not %zd",
                         static_cast<Py_ssize_t>(part));
            return 0;
        }
        // 2147483647 is the largest part accepted; the cast below relies on this check and the one
        // before it.
        if (part > INT32_MAX) {
            PyErr_Format(PyExc_OverflowError, "value '%lld' is out of the INT32 range", part);
            return 0;
        }
        out->parts[i] = static_cast<int32_t>(part);
    }
    return 1;
}

// Returns just the parts that count covers, so (1, 2) comes back as (1, 2) and not padded to four.
PyObject* fn_write_py_sysversion(const PySysVersionArg* version) {
    if (version->count == -1) Py_RETURN_NONE;
    if (version->count < 2 || version->count > 4) {
        PyErr_SetString(PyExc_ValueError, "a version record holds 2 to 4 parts");
        return nullptr;
    }
    PyObject* tuple = PyTuple_New(version->count);
    if (tuple == nullptr) return nullptr;
    for (int32_t i = 0; i < version->count; ++i) {
        PyObject* part = PyLong_FromLong(version->parts[i]);
        if (part == nullptr) {
            Py_DECREF(tuple);
            return nullptr;
        }
        // The tuple takes over the reference to part, so releasing the tuple on a later failure
        // frees the parts too.
        PyTuple_SET_ITEM(tuple, i, part);
    }
    return tuple;
}
