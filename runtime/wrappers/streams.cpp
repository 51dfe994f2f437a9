#include "streams.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "../convert/errors.h"
#include "../convert/identifiers.h"
#include "../convert/imports.h"
#include "../convert/module_support.h"
#include "../convert/raw_stream.h"
#include "protocol_support.h"

namespace {

// ---------------------------------------------------------------- host

constexpr const char* kStreamEntries[] = {
    "CanRead", "CanSeek",   "CanWrite", "Length",           "Position",   "Close",
    "Flush",   "Read",      "Seek",     "SetLength",        "Write",      "btp_IsAssignable",
    "btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs",
};

enum StreamSlot : int {
    kCanRead,
    kCanSeek,
    kCanWrite,
    kLength,
    kPosition,
    kClose,
    kFlush,
    kRead,
    kSeek,
    kSetLength,
    kWrite,
    kIsAssignable,
    kTypeOf,
    kCastTo,
    kReInterpretObj,
    kCastAs,
};

using FlagFn = bool (*)(void*);
using PositionFn = int64_t (*)(void*);
using ActionFn = void (*)(void*);
using ReadFn = int32_t (*)(void*, void*, int32_t);
using SeekFn = int64_t (*)(void*, int64_t, int32_t);
using SetLengthFn = int64_t (*)(void*, int32_t, int64_t);
using WriteFn = void (*)(void*, const void*, int32_t);
using HandleQueryFn = int32_t (*)(void*);
using HandleCastFn = int32_t (*)(void*, void**);

constexpr auto stream_state = host_state<PyHost_ph_Stream>;

constexpr ProtocolSpec kStream{&wrpPye_tyds_StreamWrapper, PyHost_ph_Stream, stream_state, kIsAssignable, kTypeOf,
                               kCastTo, kCastAs, "Stream"};

template <class F>
F stream_entry(int slot) {
    return PyHost_ph_Stream().entry<F>(slot);
}

// The largest count one managed call moves.
constexpr Py_ssize_t kChunk = INT32_MAX;

int32_t chunk_of(Py_ssize_t count) { return static_cast<int32_t>(std::min(count, kChunk)); }

// ---------------------------------------------------------- preconditions

PyShStreamObject* as_stream(PyObject* self) { return reinterpret_cast<PyShStreamObject*>(self); }

bool check_open(PyObject* self) {
    if (!as_stream(self)->closed) return true;
    PyErr_SetString(PyExc_ValueError, "I/O operation on closed stream");
    return false;
}

// The name an argument goes by in the error texts.

// ------------------------------------------------------------ reading

// One managed Read of count bytes; -1 with the error set. A count outside
// what was asked would run past the destination and is refused.
int32_t managed_read(PyObject* self, char* destination, int32_t count) {
    const int32_t read = stream_entry<ReadFn>(kRead)(fn_handle_of(self), destination, count);
    if (PyErr_Occurred()) return -1;
    if (read < 0 || read > count) {
        PyErr_Format(PyExc_OSError, "the managed stream read %d bytes where %d were asked", static_cast<int>(read),
                     static_cast<int>(count));
        return -1;
    }
    return read;
}

// The next size of a full read buffer of size bytes. The addend never
// shrinks the buffer, so a grown buffer always has free space.
Py_ssize_t grown_size(Py_ssize_t size) {
    const Py_ssize_t addend = size <= 8192 ? 4096 : size <= 65536 ? size : std::max<Py_ssize_t>(size / 8, 65536);
    return size > PY_SSIZE_T_MAX - addend ? PY_SSIZE_T_MAX : size + addend;
}

// A bytes object that managed reads fill in place.
class ReadBuffer {
public:
    ReadBuffer() = default;
    ReadBuffer(const ReadBuffer&) = delete;
    ReadBuffer& operator=(const ReadBuffer&) = delete;
    ~ReadBuffer() { Py_XDECREF(bytes_); }

    bool allocate(Py_ssize_t size) {
        bytes_ = PyBytes_FromStringAndSize(nullptr, size);
        return bytes_ != nullptr;
    }
    char* data() { return PyBytes_AS_STRING(bytes_); }
    Py_ssize_t size() const { return PyBytes_GET_SIZE(bytes_); }
    Py_ssize_t count = 0;  // bytes filled

    // Reads into the free space; the count read or -1.
    int32_t read_more(PyObject* self) {
        const int32_t read = managed_read(self, data() + count, chunk_of(size() - count));
        if (read > 0) count += read;
        return read;
    }
    // Grows a full buffer, to at most cap bytes (cap > count).
    bool grow(Py_ssize_t cap) {
        if (count < size()) return true;
        if (size() == PY_SSIZE_T_MAX) {
            PyErr_SetString(PyExc_OverflowError,
                            "unbounded read returned more bytes than a Python bytes buffer can hold");
            return false;
        }
        return _PyBytes_Resize(&bytes_, std::min(grown_size(size()), cap)) == 0;
    }
    // The first length bytes as the result.
    PyObject* finish(Py_ssize_t length) {
        if (length < size() && _PyBytes_Resize(&bytes_, length) < 0) return nullptr;
        PyObject* result = bytes_;
        bytes_ = nullptr;
        return result;
    }

private:
    PyObject* bytes_ = nullptr;
};

// The bound of a limit argument: a negative limit never binds.
Py_ssize_t cap_of(Py_ssize_t limit) { return limit < 0 ? PY_SSIZE_T_MAX : limit; }

constexpr Py_ssize_t kFirstRead = 1024;
// Sizes above this are read by the growing reader, so that a huge size
// asks for no more memory than the data needs.
constexpr Py_ssize_t kSingleReadBound = 1 << 20;

// -------------------------------------------------------- stream methods

PyObject* stream_close(PyObject* self, PyObject*) {
    PyShStreamObject* stream = as_stream(self);
    if (stream->closed) Py_RETURN_NONE;
    stream_entry<ActionFn>(kClose)(fn_handle_of(self));
    stream->closed = 1;
    if (PyErr_Occurred()) return nullptr;
    Py_RETURN_NONE;
}

PyObject* stream_flush(PyObject* self, PyObject*) {
    if (!check_open(self)) return nullptr;
    stream_entry<ActionFn>(kFlush)(fn_handle_of(self));
    if (PyErr_Occurred()) return nullptr;
    Py_RETURN_NONE;
}

template <int Slot>
PyObject* stream_flag(PyObject* self, PyObject*) {
    if (!check_open(self)) return nullptr;
    const bool flag = stream_entry<FlagFn>(Slot)(fn_handle_of(self));
    if (PyErr_Occurred()) return nullptr;
    return PyBool_FromLong(flag);
}

PyObject* stream_tell(PyObject* self, PyObject*) {
    if (!check_open(self)) return nullptr;
    const int64_t position = stream_entry<PositionFn>(kPosition)(fn_handle_of(self));
    if (PyErr_Occurred()) return nullptr;
    return PyLong_FromLongLong(position);
}

PyObject* stream_seek(PyObject* self, PyObject* args) {
    int64_t offset = 0;
    int whence = 0;
    if (!PyArg_ParseTuple(args, "O&|i", fn_conv_py_long_to_clr_int64, &offset, &whence)) return nullptr;
    if (whence < 0 || whence > 2) {
        PyErr_Format(PyExc_ValueError, "invalid whence (%i, should be 0, 1 or 2)", whence);
        return nullptr;
    }
    if (whence == 0 && offset < 0) {
        PyErr_Format(PyExc_ValueError, "negative seek value %zd", static_cast<Py_ssize_t>(offset));
        return nullptr;
    }
    if (!check_open(self)) return nullptr;
    const int64_t position = stream_entry<SeekFn>(kSeek)(fn_handle_of(self), offset, whence);
    if (PyErr_Occurred()) return nullptr;
    return PyLong_FromLongLong(position);
}

PyObject* stream_truncate(PyObject* self, PyObject* args) {
    const Py_ssize_t given = PyTuple_GET_SIZE(args);
    if (fn_check_args_count_out_of_range(given, "truncate", 0, 1)) return nullptr;
    int32_t at_position = 1;  // no size: cut at the current position
    int64_t length = 0;
    if (given == 1 && PyTuple_GET_ITEM(args, 0) != Py_None) {
        if (!fn_conv_py_long_to_clr_int64(PyTuple_GET_ITEM(args, 0), &length)) return nullptr;
        at_position = 0;
    }
    if (!check_open(self)) return nullptr;
    const int64_t result = stream_entry<SetLengthFn>(kSetLength)(fn_handle_of(self), at_position, length);
    if (PyErr_Occurred()) return nullptr;
    return PyLong_FromLongLong(result);
}

PyObject* stream_write(PyObject* self, PyObject* source) {
    if (!check_open(self)) return nullptr;
    Py_buffer from;
    if (!fn_acquire_contiguous(source, &from, false, "write argument must be bytes-like object, not '%s'",
                            "write argument must be contiguous buffer, not '%s'"))
        return nullptr;
    const char* data = static_cast<const char*>(from.buf);
    Py_ssize_t written = 0;
    do {  // at least one call, also for an empty buffer
        const int32_t chunk = chunk_of(from.len - written);
        stream_entry<WriteFn>(kWrite)(fn_handle_of(self), data + written, chunk);
        if (PyErr_Occurred()) {
            PyBuffer_Release(&from);
            return nullptr;
        }
        written += chunk;
    } while (written < from.len);
    PyBuffer_Release(&from);
    return PyLong_FromSsize_t(written);
}

PyObject* stream_writelines(PyObject* self, PyObject* lines) {
    if (!check_open(self)) return nullptr;
    return fn_write_lines(self, lines, stream_write);
}

PyObject* stream_readline(PyObject* self, PyObject* args) {
    Py_ssize_t size;
    if (!fn_parse_optional_size(args, "readline", &size) || !check_open(self) || !fn_check_stream_is_seekable(self))
        return nullptr;
    return fn_stream_read_line_impl(self, size);
}

PyObject* stream_readlines(PyObject* self, PyObject* args) {
    Py_ssize_t hint;
    if (!fn_parse_optional_size(args, "readlines", &hint) || !check_open(self) || !fn_check_stream_is_seekable(self))
        return nullptr;
    return fn_read_lines(self, hint, true);
}

PyObject* stream_readinto(PyObject* self, PyObject* target) {
    if (!check_open(self)) return nullptr;
    Py_buffer into;
    if (!fn_acquire_contiguous(target, &into, true, "readinto argument must be read-write bytes-like object, not '%s'",
                            "readinto argument must be read-write contiguous buffer, not '%s'"))
        return nullptr;
    char* data = static_cast<char*>(into.buf);
    Py_ssize_t total = 0;
    do {  // at least one read, also for an empty buffer
        const int32_t chunk = chunk_of(into.len - total);
        const int32_t read = managed_read(self, data + total, chunk);
        if (read < 0) {
            PyBuffer_Release(&into);
            return nullptr;
        }
        total += read;
        if (read < chunk) break;
    } while (total < into.len);
    PyBuffer_Release(&into);
    return PyLong_FromSsize_t(total);
}

PyObject* stream_read(PyObject* self, PyObject* args) {
    Py_ssize_t size;
    if (!fn_parse_optional_size(args, "read", &size) || !check_open(self)) return nullptr;
    if (size < 0) return fn_stream_read_bytes_impl(self, -1);
    if (size > kSingleReadBound) return fn_stream_read_bytes_impl(self, size);
    ReadBuffer buffer;  // one managed read: a short read gives fewer bytes
    if (!buffer.allocate(size) || buffer.read_more(self) < 0) return nullptr;
    return buffer.finish(buffer.count);
}

PyObject* stream_readall(PyObject* self, PyObject*) {
    if (!check_open(self)) return nullptr;
    return fn_stream_read_bytes_impl(self, -1);
}

PyObject* stream_fileno(PyObject*, PyObject*) {
    PyErr_SetString(PyExc_ValueError, "fileno method is not supported");
    return nullptr;
}

PyObject* stream_isatty(PyObject* self, PyObject*) {
    if (!check_open(self)) return nullptr;
    Py_RETURN_FALSE;
}

PyObject* stream_enter(PyObject* self, PyObject*) { return Py_NewRef(self); }

// Disposes the managed stream whatever the flag says.
PyObject* stream_exit(PyObject* self, PyObject*) {
    ObjectHost::get_instance().dispose(fn_handle_of(self));
    as_stream(self)->closed = 1;
    if (PyErr_Occurred()) return nullptr;
    Py_RETURN_NONE;
}

PyObject* stream_get_closed(PyObject* self, void*) { return PyBool_FromLong(as_stream(self)->closed); }

PyObject* stream_iter(PyObject* self) {
    if (!check_open(self) || !fn_check_stream_is_seekable(self)) return nullptr;
    return Py_NewRef(self);
}

PyObject* stream_iternext(PyObject* self) {
    PyObject* line = fn_stream_read_line_impl(self, -1);
    if (line != nullptr && PyBytes_GET_SIZE(line) == 0) Py_CLEAR(line);  // the end, no exception
    return line;
}

// ------------------------------------------------------ helper methods

PyObject* stream_is_assignable(PyObject*, PyObject* source) {
    if (protocol_invalidate<kStream>()) return nullptr;
    HoldingScope scope;
    VariantArg record{0, nullptr};
    if (!fn_conv_py_obj_to_clr_gen_not_null_handle(source, &record)) Py_RETURN_FALSE;
    const int32_t assignable = stream_entry<HandleQueryFn>(kIsAssignable)(record.value);
    if (PyErr_Occurred()) return nullptr;
    return PyBool_FromLong(assignable != 0);
}

PyObject* stream_cast_as(PyObject*, PyObject* source) {
    if (protocol_invalidate<kStream>()) return nullptr;
    HoldingScope scope;
    void* handle = nullptr;
    if (!fn_conv_py_obj_to_clr_refobj_not_null_handle(source, &handle)) return fn_no_cast();
    void* out = nullptr;
    const int32_t status = stream_entry<HandleCastFn>(kCastAs)(handle, &out);
    if (PyErr_Occurred()) {  // a managed failure, whatever the status says
        PyShWrp_FreeGcHandlePtr(out);
        return nullptr;
    }
    return protocol_cast_result<kStream>(status, out);
}

PyObject* stream_reinterpret_obj(PyObject*, PyObject* source) {
    if (protocol_invalidate<kStream>()) return nullptr;
    void* handle = nullptr;
    if (!wrpPye_tran_py_to_clr_FFFFFFF_Object(source, &handle) || handle == nullptr) {
        if (PyErr_Occurred() && !PyErr_ExceptionMatches(PyExc_TypeError)) return nullptr;  // e.g. the import
        PyErr_Clear();
        PyErr_Format(PyExc_TypeError, "_reinterpret_obj() expects a .Net Object argument, got a %.100s object",
                     Py_TYPE(source)->tp_name);
        return nullptr;
    }
    void* out = nullptr;
    stream_entry<HandleCastFn>(kReInterpretObj)(handle, &out);
    if (PyErr_Occurred()) {
        PyShWrp_FreeGcHandlePtr(out);
        return nullptr;
    }
    return protocol_wrap<kStream>(out);  // None for a null handle
}

PyMethodDef wrpPye_tymd_StreamWrapper[] = {
    {"close", stream_close, METH_NOARGS, nullptr},
    {"flush", stream_flush, METH_NOARGS, nullptr},
    {"readable", stream_flag<kCanRead>, METH_NOARGS, nullptr},
    {"seekable", stream_flag<kCanSeek>, METH_NOARGS, nullptr},
    {"writable", stream_flag<kCanWrite>, METH_NOARGS, nullptr},
    {"tell", stream_tell, METH_NOARGS, nullptr},
    {"seek", stream_seek, METH_VARARGS, nullptr},
    {"truncate", stream_truncate, METH_VARARGS, nullptr},
    {"write", stream_write, METH_O, nullptr},
    {"writelines", stream_writelines, METH_O, nullptr},
    {"readline", stream_readline, METH_VARARGS, nullptr},
    {"readlines", stream_readlines, METH_VARARGS, nullptr},
    {"readinto", stream_readinto, METH_O, nullptr},
    {"read", stream_read, METH_VARARGS, nullptr},
    {"readall", stream_readall, METH_NOARGS, nullptr},
    {"fileno", stream_fileno, METH_NOARGS, nullptr},
    {"isatty", stream_isatty, METH_NOARGS, nullptr},
    {"get_type", wrapClrObject_get_type, METH_NOARGS, nullptr},
    {"__enter__", stream_enter, METH_NOARGS, nullptr},
    {"__exit__", stream_exit, METH_VARARGS, nullptr},
    {"_type_of", protocol_type_of<kStream>, METH_NOARGS | METH_STATIC, nullptr},
    {"_cast_to", protocol_cast_to<kStream>, METH_O | METH_STATIC, nullptr},
    {"_cast_from", protocol_cast_from, METH_O, nullptr},
    {"_is_assignable", stream_is_assignable, METH_O | METH_STATIC, nullptr},
    {"_reinterpret_obj", stream_reinterpret_obj, METH_O | METH_STATIC, nullptr},
    {"_cast_as", stream_cast_as, METH_O | METH_STATIC, nullptr},
    {"_velqoru_asserttp", wrapPySealTp_velqoru_asserttp, METH_NOARGS | METH_CLASS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyGetSetDef wrpPye_typd_StreamWrapper[] = {
    {"closed", stream_get_closed, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// ------------------------------------------------------------ converters

// 1 when test(value, base) holds for one of the file bases (io.RawIOBase,
// io.BufferedIOBase, then BytesAsStream, each imported at each test), 0
// when for none, -1 on failure.
int passes_file_test(PyObject* value, int (*test)(PyObject*, PyObject*)) {
    PyObject* const* const bases[][2] = {{&PyWrpIdModuleName_Io, &PyWrpIdTypeName_RawIOBase},
                                         {&PyWrpIdModuleName_Io, &PyWrpIdTypeName_BufferedIOBase},
                                         {&PyWrpIdModuleName_TazvelHalvex, &PyWrpIdTypeName_BytesAsStream}};
    for (const auto& [module, name] : bases) {
        PyObject* base = PyShImport_ImportType(*module, *name);
        if (base == nullptr) return -1;
        const int found = test(value, base);
        Py_DECREF(base);
        if (found != 0) return found;
    }
    return 0;
}

// 1 when value is a Python file object the managed side can drive.
int is_python_stream(PyObject* value) { return passes_file_test(value, PyObject_IsInstance); }

int refuse_stream(PyObject* value) {
    PyErr_Format(PyExc_TypeError, "can't build Stream from '%s'", Py_TYPE(value)->tp_name);
    return 0;
}

// The concrete file types a stream argument usually is, recognised by
// their exact type without the walk through the abstract bases (which
// gives them the same answer). Looked up once; a type that cannot be
// found is left to that walk.
bool is_known_stream_type(PyTypeObject* type) {
    static PyObject* known[5] = {};
    static bool looked_up = false;
    if (!looked_up) {
        looked_up = true;
        const char* const io_names[] = {"BytesIO", "FileIO", "BufferedReader", "BufferedWriter"};
        PyObject* io = PyImport_Import(PyWrpIdModuleName_Io);
        for (size_t i = 0; io != nullptr && i < 4; ++i) known[i] = PyObject_GetAttrString(io, io_names[i]);
        Py_XDECREF(io);
        known[4] = PyShImport_ImportType(PyWrpIdModuleName_TazvelHalvex, PyWrpIdTypeName_BytesAsStream);
        PyErr_Clear();
    }
    for (PyObject* candidate : known)
        if (candidate == reinterpret_cast<PyObject*>(type)) return true;
    return false;
}

// Whether an object of a known file type keeps a _velqoru_handle in its
// instance dictionary, which the handle step, before the file bases, then
// reads. Their types are immutable and have no such attribute, so the
// dictionary is the only place one can be. The io types keep it at a fixed
// offset, read in place.
bool keeps_handle_attribute(PyObject* value) {
    const Py_ssize_t offset = Py_TYPE(value)->tp_dictoffset;
    PyObject* const* dict = offset > 0 ? reinterpret_cast<PyObject* const*>(reinterpret_cast<char*>(value) + offset)
                                       : _PyObject_GetDictPtr(value);
    if (dict == nullptr || *dict == nullptr) return false;
    PyObject* kept = PyDict_GetItemWithError(*dict, PyWrpIdMarkattr_Handle);
    if (kept == nullptr) PyErr_Clear();
    return kept != nullptr;
}

// The built-in types that fn_never_a_stream names.
PyTypeObject* const never_stream_types[] = {&PyUnicode_Type, &PyBytes_Type, &PyByteArray_Type, &PyLong_Type,
                                            &PyFloat_Type,   &PyBool_Type,  &PyList_Type,      &PyTuple_Type,
                                            &PyDict_Type};

// The abc module's cache token, which moves at every registration of a
// virtual subclass with any abstract base: false, with no error pending,
// when it cannot be read. The token function of the C implementation is
// called in place; a token the same object as the last one read (a small
// int) is not read again.
bool abc_cache_token(unsigned long long* token) {
    static PyObject* get_token = nullptr;  // kept for the process, as its last token
    static PyObject* last = nullptr;
    static unsigned long long last_value = 0;
    static PyCFunction in_place = nullptr;
    if (get_token == nullptr) {
        get_token = PyShImport_ImportFunction(PyWrpIdModuleName_Abc, PyWrpIdFuncName_GetCacheToken);
        if (get_token == nullptr) {
            PyErr_Clear();
            return false;
        }
        if (PyCFunction_Check(get_token) && (PyCFunction_GET_FLAGS(get_token) & ~METH_COEXIST) == METH_NOARGS)
            in_place = PyCFunction_GET_FUNCTION(get_token);
    }
    PyObject* read = in_place != nullptr ? in_place(PyCFunction_GET_SELF(get_token), nullptr)
                                         : PyObject_CallNoArgs(get_token);
    if (read == last && read != nullptr) {
        Py_DECREF(read);
        *token = last_value;
        return true;
    }
    *token = read != nullptr && PyLong_Check(read) ? PyLong_AsUnsignedLongLong(read)
                                                   : static_cast<unsigned long long>(-1);
    if (*token == static_cast<unsigned long long>(-1)) {  // none, or not a token this test can keep
        Py_XDECREF(read);
        PyErr_Clear();
        return false;
    }
    Py_XSETREF(last, read);
    last_value = *token;
    return true;
}

// Whether none of those types is a file by the converter's tests (an
// instance of an exact type is an instance of what its type subclasses,
// virtual subclasses included).
bool no_builtin_is_a_stream() {
    for (PyTypeObject* type : never_stream_types) {
        if (passes_file_test(reinterpret_cast<PyObject*>(type), PyObject_IsSubclass) != 0) {  // a file, or not to be told
            PyErr_Clear();
            return false;
        }
    }
    return true;
}

// --------------------------------------------------------- buffer view

PyShlBufferView* as_view(PyObject* self) { return reinterpret_cast<PyShlBufferView*>(self); }

int view_getbuffer(PyObject* self, Py_buffer* view, int flags) {
    PyShlBufferView* lent = as_view(self);
    if (lent->revoked) {
        view->obj = nullptr;
        PyErr_SetString(PyExc_BufferError, "the memory of this view is no longer lent");
        return -1;
    }
    if (PyBuffer_FillInfo(view, self, lent->data, static_cast<Py_ssize_t>(lent->length), lent->readonly, flags) < 0)
        return -1;
    ++lent->exports;
    return 0;
}

void view_releasebuffer(PyObject* self, Py_buffer*) { --as_view(self)->exports; }

void view_dealloc(PyObject* self) {
    PyMem_Free(as_view(self)->data);
    PyObject_Free(self);
}

PyBufferProcs wrpPye_tybf_ShlBufferView = {view_getbuffer, view_releasebuffer};

// Room for count bytes in the view's own memory; false with MemoryError.
bool reserve(PyShlBufferView* view, int64_t count) {
    if (count <= view->capacity) return true;
    constexpr int64_t kLeast = 64;  // an empty view still shows a valid address
    const int64_t capacity = std::max(count, kLeast);
    void* data = PyMem_Realloc(view->data, static_cast<size_t>(capacity));
    if (data == nullptr) {
        PyErr_NoMemory();
        return false;
    }
    view->data = data;
    view->capacity = capacity;
    return true;
}

// The view the last loan gave back when nothing else held it, kept for
// the next loan so that a call allocates nothing. A view whose memory
// grew beyond kSpareCapacity is not kept.
PyObject* spare_view = nullptr;
constexpr int64_t kSpareCapacity = int64_t{1} << 20;

// A view lending count bytes of its own memory for the caller's memory:
// read-only, a copy of it (a write); writable, zeroes that are copied to it
// after the call (a readinto). Null with the error set.
PyObject* lend_view(const void* memory, int32_t count, bool readonly) {
    if (count < 0 || (memory == nullptr && count > 0)) {
        PyErr_Format(PyExc_ValueError, "cannot view %d bytes at %p", static_cast<int>(count), memory);
        return nullptr;
    }
    PyObject* view = spare_view;
    spare_view = nullptr;
    if (view == nullptr && (view = fn_create_shlbuffer_view(nullptr, 0, 0)) == nullptr) return nullptr;
    PyShlBufferView* lent = as_view(view);
    if (!reserve(lent, count)) {
        Py_DECREF(view);
        return nullptr;
    }
    if (!readonly)
        std::memset(lent->data, 0, static_cast<size_t>(count));
    else if (count > 0)
        std::memcpy(lent->data, memory, static_cast<size_t>(count));
    lent->length = count;
    lent->readonly = readonly ? 1 : 0;
    lent->exports = 0;
    lent->revoked = 0;
    return view;
}

// The loan of a view ends: it refuses new exports. Kept as the spare when
// the caller holds the only reference (no export or Python object kept
// it), else released: what keeps it keeps its memory.
void give_back_view(PyObject* view) {
    PyShlBufferView* lent = as_view(view);
    lent->revoked = 1;
    if (spare_view == nullptr && Py_REFCNT(view) == 1 && lent->capacity <= kSpareCapacity) {
        spare_view = view;
        return;
    }
    Py_DECREF(view);
}

// file.method(view). An export still held when the call returns could
// reach the view's memory after the loan: the call counts as failed
// (the export keeps the view, so it never reaches the caller's memory).
PyObject* call_with_lent_view(PyObject* file, PyObject* method, PyObject* view) {
    PyObject* result = PyObject_CallMethodOneArg(file, method, view);
    as_view(view)->revoked = 1;
    if (result != nullptr && as_view(view)->exports != 0) {
        Py_DECREF(result);
        PyErr_Format(PyExc_BufferError, "%U() kept an export of the memory it was lent", method);
        return nullptr;
    }
    return result;
}

// The count a write or readinto result reports (None: 0), which must lie
// within the count lent; -1 with the error set. The result is consumed.
int32_t reported_count(PyObject* result, PyObject* method, int32_t count) {
    if (result == Py_None) {
        Py_DECREF(result);
        return 0;
    }
    int32_t reported = 0;
    const int converted = fn_conv_py_long_to_clr_int32(result, &reported);
    Py_DECREF(result);
    if (!converted) return -1;
    if (reported < 0 || reported > count) {
        PyErr_Format(PyExc_ValueError, "%U() returned %d, outside 0 to %d", method, static_cast<int>(reported),
                     static_cast<int>(count));
        return -1;
    }
    return reported;
}

// readinto(view) over count zeroed bytes of a view's own memory; the bytes
// it reports are then copied to destination. The count, -1 with the error
// set, or -2 when readinto answered None (nothing available).
int32_t read_into_lent(PyObject* file, void* destination, int32_t count) {
    PyObject* view = lend_view(destination, count, false);
    if (view == nullptr) return -1;
    PyObject* result = call_with_lent_view(file, PyWrpIdRawIo_ReadInto, view);
    int32_t read = -1;
    if (result == Py_None) {
        Py_DECREF(result);
        read = -2;
    } else if (result != nullptr) {
        read = reported_count(result, PyWrpIdRawIo_ReadInto, count);
        if (read > 0) std::memcpy(destination, as_view(view)->data, static_cast<size_t>(read));
    }
    give_back_view(view);
    return read;
}

// ------------------------------------------------------- raw-I/O helpers

PyObject* call_seek(PyObject* file, int64_t offset, int32_t whence) {
    PyObject* where = PyLong_FromLongLong(offset);
    PyObject* how = PyLong_FromLong(whence);
    PyObject* result =
        where != nullptr && how != nullptr ? PyObject_CallMethodObjArgs(file, PyWrpIdRawIo_Seek, where, how, nullptr)
                                           : nullptr;
    Py_XDECREF(where);
    Py_XDECREF(how);
    return result;
}

// A method's result as a bool through the boolean converter; -1 on failure.
int32_t bool_result(PyObject* result) {
    if (result == nullptr) return -1;
    int32_t flag = 0;
    const int converted = fn_conv_py_bool_to_clr_bool(result, &flag);
    Py_DECREF(result);
    return converted ? flag : -1;
}

// A method's result as a 64-bit int; -1 on failure.
int64_t int64_result(PyObject* result) {
    if (result == nullptr) return -1;
    int64_t value = -1;
    const int converted = fn_conv_py_long_to_clr_int64(result, &value);
    Py_DECREF(result);
    return converted ? value : -1;
}

// 1 closed, 0 open, -1 the test failed (chained TypeError).
int32_t closed_state(PyObject* file) {
    const int32_t closed = bool_result(PyObject_GetAttr(file, PyWrpIdRawIo_Closed));
    if (closed < 0) PyShlErr_ChainFormat(PyExc_TypeError, "An error occurred while checking if the stream is closed");
    return closed;
}

// A capability method, asked only of an open object.
int32_t capability(PyObject* file, PyObject* method) {
    const int32_t closed = closed_state(file);
    if (closed != 0) return closed < 0 ? -1 : 0;
    return bool_result(PyObject_CallMethodNoArgs(file, method));
}

// The length found by seeking to the end and back; false on failure.
bool measure_length(PyObject* file, int64_t* length) {
    PyObject* here = call_seek(file, 0, 1);
    if (here == nullptr) return false;
    PyObject* end = call_seek(file, 0, 2);
    PyObject* back = end != nullptr ? PyObject_CallMethodOneArg(file, PyWrpIdRawIo_Seek, here) : nullptr;
    const bool moved_back = back != nullptr;
    Py_DECREF(here);
    Py_XDECREF(back);
    if (!moved_back) {
        Py_XDECREF(end);
        return false;
    }
    *length = int64_result(end);
    if (PyErr_Occurred()) return false;
    if (*length < 0) {  // would read as one of the result codes
        PyErr_Format(PyExc_ValueError, "seek() reported a negative length (%lld)", static_cast<long long>(*length));
        return false;
    }
    return true;
}

int64_t length_failure() {
    PyShlErr_ChainFormat(PyExc_TypeError, "While calculating the length of the stream, an error occurred.");
    return -1;
}

}  // namespace

// ------------------------------------------------------------- exports

const HostBase& PyHost_ph_Stream() {
    static Host<16> host("Tazvel.Braxil.Interop.SiApiStream", kStreamEntries);
    return host;
}

PyTypeObject wrpPye_tyds_StreamWrapper = [] {
    PyTypeObject type =
        fn_protocol_type(sizeof(PyShStreamObject), wrpPye_tpsb_stream_tp_new, wrpPye_tymd_StreamWrapper);
    type.tp_name = "_StreamWrapper";  // named by the module's interop step
    type.tp_iter = stream_iter;
    type.tp_iternext = stream_iternext;
    type.tp_getset = wrpPye_typd_StreamWrapper;
    return type;
}();

PyTypeObject wrpPye_tyds_ShlBufferView = [] {
    PyTypeObject type{PyVarObject_HEAD_INIT(nullptr, 0)};
    type.tp_name = "_ShlBufferView";  // named by the module's interop step
    type.tp_basicsize = sizeof(PyShlBufferView);
    type.tp_dealloc = view_dealloc;
    type.tp_as_buffer = &wrpPye_tybf_ShlBufferView;
    type.tp_flags = Py_TPFLAGS_DEFAULT;
    return type;
}();

bool wrpPye_uafn_stream_invalidate() { return protocol_invalidate<kStream>(); }
bool wrpPye_bltp_stream_is_not_valid(std::string& message) { return protocol_is_not_valid<kStream>(message); }

PyObject* wrpPye_tpsb_stream_tp_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    PyObject* self = protocol_tp_new<kStream>(type, args, kwargs);
    if (self != nullptr) wrpPye_init_fields_stream(self);
    return self;
}

void wrpPye_init_fields_stream(PyObject* self) { as_stream(self)->closed = 0; }

bool fn_check_stream_is_seekable(PyObject* self) {
    const bool seekable = stream_entry<FlagFn>(kCanSeek)(fn_handle_of(self));
    if (PyErr_Occurred()) {
        PyShlErr_ChainFormat(PyExc_TypeError,
                             "the operation supported only for seekable inner streams. an exception was thrown "
                             "during 'CanSeek' check");
        return false;
    }
    if (!seekable)
        PyErr_SetString(PyExc_TypeError,
                        "the operation supported only for seekable inner streams. the inner stream is not seekable");
    return seekable;
}

PyObject* fn_stream_read_bytes_impl(PyObject* self, Py_ssize_t limit) {
    const Py_ssize_t cap = cap_of(limit);
    ReadBuffer buffer;
    if (!buffer.allocate(std::min(cap, kFirstRead))) return nullptr;
    for (;;) {
        const int32_t read = buffer.read_more(self);
        if (read < 0) return nullptr;
        if (read == 0 || buffer.count >= cap) break;
        if (!buffer.grow(cap)) return nullptr;
    }
    return buffer.finish(buffer.count);
}

PyObject* fn_stream_read_line_impl(PyObject* self, Py_ssize_t limit) {
    const Py_ssize_t cap = cap_of(limit);
    ReadBuffer buffer;
    if (!buffer.allocate(std::min(cap, kFirstRead))) return nullptr;
    Py_ssize_t line_end = -1;
    for (;;) {
        const Py_ssize_t start = buffer.count;
        const int32_t read = buffer.read_more(self);
        if (read < 0) return nullptr;
        if (read == 0) break;
        const char* fresh = buffer.data() + start;
        const void* newline = std::memchr(fresh, '\n', static_cast<size_t>(read));
        if (newline != nullptr) {
            line_end = static_cast<const char*>(newline) - buffer.data() + 1;
            break;
        }
        if (buffer.count >= cap) break;
        if (!buffer.grow(cap)) return nullptr;
    }
    if (line_end >= 0 && buffer.count > line_end) {  // stand right after the line
        stream_entry<SeekFn>(kSeek)(fn_handle_of(self), line_end - buffer.count, 1);
        if (PyErr_Occurred()) return nullptr;
    }
    return buffer.finish(line_end >= 0 ? line_end : buffer.count);
}

int wrpPye_conv_py_to_clr_stream(PyObject* value, VariantArg* out) {
    if (value == Py_None) {
        out->kind = kVariantHandle;
        out->value = nullptr;
        return 1;
    }
    if (PyObject_TypeCheck(value, &wrpPye_tyds_StreamWrapper)) {
        out->kind = kVariantHandle;
        out->value = fn_handle_of(value);  // the wrapper keeps owning it
        return 1;
    }
    if (is_known_stream_type(Py_TYPE(value)) && !keeps_handle_attribute(value)) {
        out->kind = kVariantPyObject;
        out->value = value;
        return 1;
    }
    void* handle = nullptr;
    if (fn_conv_py_obj_to_clr_refobj_not_null_handle(value, &handle)) {
        if (protocol_invalidate<kStream>()) return 0;
        const int32_t assignable = stream_entry<HandleQueryFn>(kIsAssignable)(handle);
        if (PyErr_Occurred()) return 0;
        if (!assignable) return refuse_stream(value);
        out->kind = kVariantHandle;
        out->value = handle;
        return 1;
    }
    const int python_stream = is_python_stream(value);
    if (python_stream < 0) return 0;
    if (python_stream == 0) return refuse_stream(value);
    out->kind = kVariantPyObject;  // driven through the raw-I/O callbacks
    out->value = value;
    return 1;
}

PyObject* wrpPye_conv_clr_to_py_stream(const VariantArg& value) { return protocol_result<kStream>(value); }

bool fn_builtins_are_no_streams() {
    static unsigned long long asked = static_cast<unsigned long long>(-1);  // the token last asked at
    static bool none = false;
    unsigned long long token = 0;
    if (!abc_cache_token(&token)) return false;
    if (token != asked) {
        // Python code (a subclass check) may run meanwhile and register
        // more: the token read before the tests is the one they hold for.
        const bool answer = no_builtin_is_a_stream();
        asked = token;
        none = answer;
    }
    return none;
}

PyObject* fn_create_shlbuffer_view(const void* data, int64_t length, int32_t readonly) {
    if (length < 0 || length > PY_SSIZE_T_MAX || (data == nullptr && length > 0)) {
        PyErr_Format(PyExc_ValueError, "cannot view %lld bytes at %p", static_cast<long long>(length), data);
        return nullptr;
    }
    PyShlBufferView* view = PyObject_New(PyShlBufferView, &wrpPye_tyds_ShlBufferView);
    if (view == nullptr) return nullptr;
    view->data = nullptr;
    view->length = 0;
    view->capacity = 0;
    view->readonly = readonly != 0 ? 1 : 0;
    view->exports = 0;
    view->revoked = 0;
    PyObject* self = reinterpret_cast<PyObject*>(view);
    if (!reserve(view, length)) {
        Py_DECREF(self);
        return nullptr;
    }
    if (length > 0) std::memcpy(view->data, data, static_cast<size_t>(length));
    view->length = length;
    return self;
}

// ------------------------------------------------------ raw-I/O callbacks

int32_t fn_clbk_rawio_write(PyObject* file, const void* source, int32_t count) {
    // A read-only copy of the source: the Python side never reaches it.
    PyObject* view = lend_view(source, count, true);
    if (view == nullptr) return -1;
    PyObject* result = call_with_lent_view(file, PyWrpIdRawIo_Write, view);
    give_back_view(view);
    if (result == nullptr) return -1;
    return reported_count(result, PyWrpIdRawIo_Write, count);
}

int32_t fn_clbk_rawio_write_byte(PyObject* file, int32_t value) {
    const unsigned char byte = static_cast<unsigned char>(value & 0xFF);
    return fn_clbk_rawio_write(file, &byte, 1);
}

int32_t fn_clbk_rawio_read(PyObject* file, void* destination, int32_t count) {
    const int32_t read = read_into_lent(file, destination, count);
    return read == -2 ? 0 : read;  // None: nothing read
}

int32_t fn_clbk_rawio_readbyte(PyObject* file) {
    unsigned char byte = 0;
    const int32_t read = read_into_lent(file, &byte, 1);
    if (read == -2) PyErr_SetString(PyExc_OSError, "no bytes are available for reading");
    if (read < 0) return -2;
    return read == 0 ? -1 : byte;
}

int64_t fn_clbk_rawio_seek(PyObject* file, int64_t offset, int32_t whence) {
    return int64_result(call_seek(file, offset, whence));
}

int32_t fn_clbk_rawio_truncate(PyObject* file, int64_t size) {
    PyObject* length = PyLong_FromLongLong(size);
    if (length == nullptr) return -1;
    PyObject* result = PyObject_CallMethodOneArg(file, PyWrpIdRawIo_Truncate, length);
    Py_DECREF(length);
    if (result == nullptr) return -1;
    Py_DECREF(result);
    // Keep the position from lying beyond the new end; failures here do
    // not undo the truncation.
    const int64_t position = int64_result(PyObject_CallMethodNoArgs(file, PyWrpIdRawIo_Tell));
    if (!PyErr_Occurred() && size >= 0 && position > size) Py_XDECREF(call_seek(file, size, 0));
    PyErr_Clear();
    return 0;
}

int32_t fn_clbk_rawio_flush(PyObject* file) {
    PyObject* result = PyObject_CallMethodNoArgs(file, PyWrpIdRawIo_Flush);
    if (result == nullptr) return -1;
    Py_DECREF(result);
    return 0;
}

void fn_clbk_rawio_close(PyObject* file) {
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    PyObject* result = PyObject_CallMethodNoArgs(file, PyWrpIdRawIo_Close);
    if (result == nullptr)
        PyErr_WriteUnraisable(file);
    else
        Py_DECREF(result);
    PyErr_Restore(type, value, traceback);
}

int32_t fn_clbk_rawio_readable(PyObject* file) { return capability(file, PyWrpIdRawIo_Readable); }
int32_t fn_clbk_rawio_writable(PyObject* file) { return capability(file, PyWrpIdRawIo_Writable); }
int32_t fn_clbk_rawio_seekable(PyObject* file) { return capability(file, PyWrpIdRawIo_Seekable); }

int64_t fn_clbk_rawio_tell(PyObject* file) { return int64_result(PyObject_CallMethodNoArgs(file, PyWrpIdRawIo_Tell)); }

int64_t fn_clbk_rawio_length(PyObject* file) {
    const int32_t closed = closed_state(file);
    if (closed != 0) return closed < 0 ? -1 : -3;
    const int32_t seekable = bool_result(PyObject_CallMethodNoArgs(file, PyWrpIdRawIo_Seekable));
    if (seekable < 0) return length_failure();
    if (seekable == 0) return -2;
    int64_t length = -1;
    if (!measure_length(file, &length)) return length_failure();
    return length;
}
