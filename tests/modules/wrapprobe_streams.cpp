// The stream part of the wrapper-runtime test module: the stream
// converters, managed memory streams, and the managed raw-I/O driver
// (Tazvel.Braxil.Testing.RawIoProbe) that works a Python file object
// through this module's raw-I/O callbacks.
#include <Python.h>

#include "probe_support.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "../../runtime/convert/bridge.h"
#include "../../runtime/convert/module_support.h"
#include "../../runtime/wrappers/streams.h"

namespace {

// Exposes Python functions that exercise the stream converters, create and read back managed
// memory streams, and run a managed driver against a Python file object. Managed calls go through
// probe_entry, which binds an entry by name and keeps its address. rawio picks a row of
// driven_calls, whose drive function parses the remaining arguments, calls the entry and packs the
// result through outcome. An exception left by the driven call comes back as data in the tuple,
// while bad arguments or a failed binding raise as usual.
constexpr const char* kAssembly = "Selvix.Tazvel.WrapProbe";
constexpr const char* kProbe = "Tazvel.Braxil.Testing.RawIoProbe";

// An entry of the managed driver, bound on first use.
template <class F>
F probe_entry(const char* method) {
    // The map belongs to one instantiation, so each signature F has its own: Flush and Readable
    // share the FileFn map, while Tell sits in the FilePositionFn one.
    static std::map<std::string, void*> bound;
    auto found = bound.find(method);
    if (found != bound.end()) return reinterpret_cast<F>(found->second);
    void* slot = nullptr;
    std::string error;
    // A failure is not cached, so the next call tries to bind again. Callers must test for null
    // before calling, and can then return at once because the RuntimeError is already set.
    if (!fn_bind_managed_entry(kAssembly, kProbe, method, &slot, error)) {
        PyErr_SetString(PyExc_RuntimeError, error.c_str());
        return nullptr;
    }
    bound[method] = slot;
    return reinterpret_cast<F>(slot);
}

// The Python error a call left pending, taken and cleared; None if none.
PyObject* take_error() {
    if (!PyErr_Occurred()) Py_RETURN_NONE;
    PyObject *type, *value, *traceback;
    // The fetch clears the error indicator and hands over three references. Normalizing makes
    // value an exception instance, and the traceback is attached to it because only value is
    // returned; the other two references are dropped.
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    if (traceback != nullptr) PyException_SetTraceback(value, traceback);
    Py_XDECREF(type);
    Py_XDECREF(traceback);
    return value;
}

// (code, extra, error) of one driven call; extra is consumed.
PyObject* outcome(long long code, PyObject* error, PyObject* extra) {
    // A null extra means that building it failed with a Python error set. That error propagates,
    // and the taken one is released because this function consumes both objects.
    if (extra == nullptr) {
        Py_DECREF(error);
        return nullptr;
    }
    // N passes a reference on without adding one, so the tuple takes over extra and error.
    return Py_BuildValue("(LNN)", code, extra, error);
}

// Returns a new reference to None, since outcome consumes its extra.
PyObject* no_extra() { Py_RETURN_NONE; }

// ------------------------------------------------------------ converters

// stream_result(kind, value): the managed-to-Python stream converter.
PyObject* stream_result(PyObject*, PyObject* args) {
    int kind;
    PyObject* value;
    if (!PyArg_ParseTuple(args, "iO", &kind, &value)) return nullptr;
    VariantArg record{kind, nullptr};
    // For kinds 2 and 6 the record holds the Python object itself; any other kind holds a handle.
    // Kind 2 lends the caller's reference, whereas kind 6 needs one of its own to give away.
    if (kind == 2 || kind == 6) {
        if (kind == 6) Py_INCREF(value);  // handed over
        record.value = value;
    } else {
        record.value = handle_arg(value);
        // The pending error decides here, not the pointer that handle_arg returned.
        if (PyErr_Occurred()) return nullptr;
    }
    return wrpPye_conv_clr_to_py_stream(record);
}

// stream_argument(value) -> (kind, handle or the object)
PyObject* stream_argument(PyObject*, PyObject* value) {
    VariantArg out{-1, nullptr};
    if (!wrpPye_conv_py_to_clr_stream(value, &out)) return nullptr;
    // O adds a reference for the tuple to the object in the record; the handle object below is
    // new, so N gives it away instead.
    if (out.kind == 2) return Py_BuildValue("(iO)", out.kind, static_cast<PyObject*>(out.value));
    return Py_BuildValue("(iN)", out.kind, handle_result(out.value));
}

PyObject* stream_state(PyObject*, PyObject*) {
    std::string message;
    const bool invalid = wrpPye_bltp_stream_is_not_valid(message);
    return Py_BuildValue("(Os)", invalid ? Py_True : Py_False, message.c_str());
}

// ------------------------------------------------------- memory streams

// new_stream(data, flags=0, chunk=0) -> handle; flags: 1 not seekable,
// 2 not readable, 4 not writable; chunk bounds what one Read delivers.
PyObject* new_stream(PyObject*, PyObject* args) {
    Py_buffer data;
    int flags = 0, chunk = 0;
    if (!PyArg_ParseTuple(args, "y*|ii", &data, &flags, &chunk)) return nullptr;
    auto create = probe_entry<void* (*)(const void*, int32_t, int32_t, int32_t)>("NewMemoryStream");
    // If binding failed, create is null and the call is skipped, but control still reaches the
    // release below. The single error check after it then covers both a failed binding and an
    // exception from the entry.
    void* handle = create ? create(data.buf, static_cast<int32_t>(data.len), flags, chunk) : nullptr;
    PyBuffer_Release(&data);
    if (PyErr_Occurred()) return nullptr;
    return handle_result(handle);
}

PyObject* stream_contents(PyObject*, PyObject* handle) {
    void* h = handle_arg(handle);
    if (PyErr_Occurred()) return nullptr;
    auto contents = probe_entry<PyObject* (*)(void*)>("Contents");
    if (contents == nullptr) return nullptr;
    PyObject* bytes = contents(h);
    // The error is tested even when an object came back, because returning a result with an
    // exception set breaks Python's calling convention.
    if (PyErr_Occurred()) {
        Py_XDECREF(bytes);
        return nullptr;
    }
    return bytes;
}

// --------------------------------------------------------- raw-I/O driver

using FileFn = int32_t (*)(PyObject*);
using FilePositionFn = int64_t (*)(PyObject*);

PyObject* drive_write(PyObject* file, PyObject* rest) {
    Py_buffer data;
    if (!PyArg_ParseTuple(rest, "y*", &data)) return nullptr;
    auto write = probe_entry<int32_t (*)(PyObject*, const void*, int32_t)>("Write");
    if (write == nullptr) {
        PyBuffer_Release(&data);
        return nullptr;
    }
    const int32_t code = write(file, data.buf, static_cast<int32_t>(data.len));
    // Taken before the release, so that the exporter's release hook does not run with an exception
    // pending. The buffer itself stays held through the call, which keeps the bytes valid while
    // the file's code runs.
    PyObject* error = take_error();
    PyBuffer_Release(&data);
    return outcome(code, error, no_extra());
}

PyObject* drive_write_byte(PyObject* file, PyObject* rest) {
    int value;
    if (!PyArg_ParseTuple(rest, "i", &value)) return nullptr;
    auto write_byte = probe_entry<int32_t (*)(PyObject*, int32_t)>("WriteByte");
    if (write_byte == nullptr) return nullptr;
    const int32_t code = write_byte(file, value);
    return outcome(code, take_error(), no_extra());
}

// The destination starts filled with 0xEE, so untouched bytes show.
PyObject* drive_read(PyObject* file, PyObject* rest) {
    int count;
    if (!PyArg_ParseTuple(rest, "i", &count)) return nullptr;
    auto read = probe_entry<int32_t (*)(PyObject*, void*, int32_t)>("Read");
    if (read == nullptr) return nullptr;
    // A negative count gives an empty buffer but is still passed on unchanged, so the driver sees
    // it as given.
    std::vector<char> destination(static_cast<size_t>(count > 0 ? count : 0), '\xEE');
    const int32_t code = read(file, destination.data(), count);
    PyObject* error = take_error();
    // The whole buffer is returned whatever the code says: with count 4 and a read that stores
    // only b"ab", extra is b"ab\xee\xee".
    const auto size = static_cast<Py_ssize_t>(destination.size());
    return outcome(code, error, PyBytes_FromStringAndSize(destination.data(), size));
}

PyObject* drive_seek(PyObject* file, PyObject* rest) {
    long long offset;
    int whence = 0;
    if (!PyArg_ParseTuple(rest, "L|i", &offset, &whence)) return nullptr;
    auto seek = probe_entry<int64_t (*)(PyObject*, int64_t, int32_t)>("Seek");
    if (seek == nullptr) return nullptr;
    // The position stays 64 bits wide up to the result tuple, so offsets beyond the 32-bit range
    // are not cut.
    const int64_t code = seek(file, offset, whence);
    return outcome(code, take_error(), no_extra());
}

PyObject* drive_truncate(PyObject* file, PyObject* rest) {
    long long size;
    if (!PyArg_ParseTuple(rest, "L", &size)) return nullptr;
    auto truncate = probe_entry<int32_t (*)(PyObject*, int64_t)>("Truncate");
    if (truncate == nullptr) return nullptr;
    const int32_t code = truncate(file, size);
    return outcome(code, take_error(), no_extra());
}

// close, optionally with an exception left pending before the call.
PyObject* drive_close(PyObject* file, PyObject* rest) {
    PyObject* pending = nullptr;
    if (!PyArg_ParseTuple(rest, "|O", &pending)) return nullptr;
    auto close = probe_entry<void (*)(PyObject*)>("Close");
    if (close == nullptr) return nullptr;
    // Set only after binding has succeeded, right before the call. The error in the result then
    // shows whether this exception was still pending afterwards, replaced or cleared.
    if (pending != nullptr) PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(pending)), pending);
    close(file);
    // Close returns nothing, so the code is 0 even when an error was left.
    return outcome(0, take_error(), no_extra());
}

PyObject* drive_drain(PyObject* file, PyObject* rest) {
    int chunk;
    if (!PyArg_ParseTuple(rest, "i", &chunk)) return nullptr;
    auto drain = probe_entry<PyObject* (*)(PyObject*, int32_t)>("Drain");
    if (drain == nullptr) return nullptr;
    PyObject* bytes = drain(file, chunk);
    PyObject* error = take_error();
    // The code is derived from the pointer: 0 with the drained object as extra, or -1 with None
    // when the entry returned null.
    return outcome(bytes != nullptr ? 0 : -1, error, bytes != nullptr ? bytes : no_extra());
}

// Drives the entries that take nothing but the file; the empty format rejects further arguments. F
// sets the width of the returned code, which long long holds for both FileFn and FilePositionFn.
template <class F>
PyObject* drive_plain(PyObject* file, PyObject* rest, const char* method) {
    if (!PyArg_ParseTuple(rest, "")) return nullptr;
    auto entry = probe_entry<F>(method);
    if (entry == nullptr) return nullptr;
    const long long code = entry(file);
    return outcome(code, take_error(), no_extra());
}

// A drive function borrows file and rest, and returns a new result tuple or null with an exception
// set.
struct DrivenCall {
    const char* name;
    PyObject* (*drive)(PyObject* file, PyObject* rest);
};

// These wrappers give each instantiation the plain signature the table needs, and fix its entry
// name and return width.
PyObject* drive_readbyte(PyObject* f, PyObject* r) { return drive_plain<FileFn>(f, r, "ReadByte"); }
PyObject* drive_flush(PyObject* f, PyObject* r) { return drive_plain<FileFn>(f, r, "Flush"); }
PyObject* drive_readable(PyObject* f, PyObject* r) { return drive_plain<FileFn>(f, r, "Readable"); }
PyObject* drive_writable(PyObject* f, PyObject* r) { return drive_plain<FileFn>(f, r, "Writable"); }
PyObject* drive_seekable(PyObject* f, PyObject* r) { return drive_plain<FileFn>(f, r, "Seekable"); }
PyObject* drive_tell(PyObject* f, PyObject* r) { return drive_plain<FilePositionFn>(f, r, "Tell"); }
PyObject* drive_length(PyObject* f, PyObject* r) { return drive_plain<FilePositionFn>(f, r, "Length"); }

// A call is reachable from Python only through its row here; names are matched exactly, including
// case.
const DrivenCall driven_calls[] = {
    {"write", drive_write},       {"write_byte", drive_write_byte}, {"read", drive_read},
    {"readbyte", drive_readbyte}, {"seek", drive_seek},             {"truncate", drive_truncate},
    {"flush", drive_flush},       {"close", drive_close},           {"readable", drive_readable},
    {"writable", drive_writable}, {"seekable", drive_seekable},     {"tell", drive_tell},
    {"length", drive_length},     {"drain", drive_drain},
};

// rawio(name, file, *args) -> (code, extra, error): the managed driver
// calls one raw-I/O callback on file; error is the Python exception the
// callback left pending (taken), extra what the call produced.
PyObject* rawio(PyObject*, PyObject* args) {
    if (PyTuple_GET_SIZE(args) < 2) return PyErr_Format(PyExc_TypeError, "rawio(name, file, *args)");
    const char* name = PyUnicode_AsUTF8(PyTuple_GET_ITEM(args, 0));
    if (name == nullptr) return nullptr;
    for (const DrivenCall& call : driven_calls) {
        if (std::strcmp(call.name, name) != 0) continue;
        // The slice drops the name and the file: rawio("seek", f, 10, 1) passes (10, 1) as rest.
        // It is a new tuple, released once the call is done.
        PyObject* rest = PyTuple_GetSlice(args, 2, PyTuple_GET_SIZE(args));
        if (rest == nullptr) return nullptr;
        PyObject* result = call.drive(PyTuple_GET_ITEM(args, 1), rest);
        Py_DECREF(rest);
        return result;
    }
    return PyErr_Format(PyExc_ValueError, "no raw-I/O call %s", name);
}

}  // namespace

PyMethodDef wrapprobe_stream_methods[] = {
    {"stream_result", stream_result, METH_VARARGS, "stream_result(kind, value): a managed stream result."},
    {"stream_argument", stream_argument, METH_O, "stream_argument(value) -> (kind, handle or object)"},
    {"stream_state", stream_state, METH_NOARGS, "(invalid, message) of the stream wrapper type."},
    {"new_stream", new_stream, METH_VARARGS, "new_stream(data, flags=0, chunk=0) -> managed memory stream handle"},
    {"stream_contents", stream_contents, METH_O, "The bytes a managed memory stream holds."},
    {"rawio", rawio, METH_VARARGS, "rawio(name, file, *args) -> (code, extra, error)"},
    {nullptr, nullptr, 0, nullptr},
};

int wrapprobe_register_streams(PyObject* module) {
    wrpPye_tyds_StreamWrapper.tp_name = "_wrapprobe._interop._StreamWrapper";
    wrpPye_tyds_ShlBufferView.tp_name = "_wrapprobe._interop._ShlBufferView";
    PyTypeObject* stream = &wrpPye_tyds_StreamWrapper;
    // The three steps report failure differently, the first two by a negative number and the last
    // by false. The first failure skips the remaining steps.
    if (PyShModule_AddType(module, stream, "_StreamWrapper") < 0 || fn_set_fnlt_handle_markattr(stream) < 0 ||
        !fn_set_obj_type_host_markattr(stream))
        return -1;
    // Discards attribute lookups Python may have cached for the type before the marks were set.
    PyType_Modified(stream);
    return PyShModule_AddType(module, &wrpPye_tyds_ShlBufferView, "_ShlBufferView");
}
