/*
 * Wraps a caller's buffer in a Python object that behaves like a raw binary file of fixed size.
 * Initialisation parses the mode, then takes a buffer view that stays held until the object is
 * closed, initialised again or freed. Reads, writes and seeks share one position, which stays
 * between 0 and the view's length, so a transfer needs clipping at the end alone. Operations that
 * touch the view first pass check_open, directly or through the readable and writable checks,
 * because a closed stream's view is zeroed. The method table and type object expose the functions
 * to the interpreter.
 */
#include "bytes_as_stream.h"

#include <climits>
#include <cstring>

#include "../../runtime/convert/identifiers.h"
#include "../../runtime/convert/raw_stream.h"
#include "../../runtime/convert/module_support.h"
#include "../../runtime/convert/scalar.h"

namespace {

using Stream = PyShlBytesAsStreamObject;

Stream* as_stream(PyObject* self) { return reinterpret_cast<Stream*>(self); }

// The name an argument goes by in the error texts.

// ------------------------------------------------------------ preconditions

// An object whose construction never succeeded counts as closed.
bool check_open(Stream* self) {
    if (self->held && !self->closed) return true;
    PyErr_SetString(PyExc_ValueError, "I/O operation on closed stream");
    return false;
}

bool check_readable(Stream* self) {
    if (!check_open(self)) return false;
    if (self->readable) return true;
    PyErr_SetString(PyExc_ValueError, "Stream does not support reading");
    return false;
}

bool check_writable(Stream* self) {
    if (!check_open(self)) return false;
    if (self->writable) return true;
    PyErr_SetString(PyExc_ValueError, "Stream does not support writing");
    return false;
}

// ------------------------------------------------------------ buffers

char* data_at(Stream* self, Py_ssize_t offset) { return static_cast<char*>(self->view.buf) + offset; }

// Never negative, because position stays within 0..view.len. With len 10 and position 8 it gives
// 2.
Py_ssize_t remaining(Stream* self) { return self->view.len - self->position; }

// memmove, because both sides may lie in the wrapped buffer and overlap. A count of 0 skips the
// call, since an empty buffer may come with a null pointer.
void copy_bytes(void* to, const void* from, Py_ssize_t count) {
    if (count > 0) std::memmove(to, from, static_cast<size_t>(count));
}

// The two flags guard against releasing a view twice or one that was not acquired. They are left
// unchanged here, so a caller whose object lives on must update them next: close sets closed,
// initialisation clears held.
void release_view(Stream* self) {
    if (self->held && !self->closed) PyBuffer_Release(&self->view);
    std::memset(&self->view, 0, sizeof(self->view));
}

// ------------------------------------------------------------ construction

// Reads the mode text into the two flags.
bool parse_mode(Stream* self, PyObject* mode) {
    if (mode == Py_None) {
        self->readable = 1;
        return true;
    }
    if (!PyUnicode_Check(mode)) {
        PyErr_Format(PyExc_TypeError, "BytesAsStream() argument 'mode' must be str, not '%s'",
                     Py_TYPE(mode)->tp_name);
        return false;
    }
    Py_ssize_t length = 0;
    const char* text = PyUnicode_AsUTF8AndSize(mode, &length);
    if (text == nullptr) return false;
    // A str may contain a null character: for r, null, w the length is 3 while strlen gives 1. The
    // error message below would stop printing at the null.
    if (std::strlen(text) != static_cast<size_t>(length)) {
        PyErr_SetString(PyExc_ValueError, "embedded null character");
        return false;
    }
    bool valid = length > 0;
    for (Py_ssize_t i = 0; valid && i < length; ++i) {
        // Each letter picks its flag and may do so once. 'rw' and 'wr' set both; in 'rr' the
        // second letter finds readable already 1 and the mode is refused. A letter other than r or
        // w gets no flag and fails too.
        int32_t* flag = text[i] == 'r' ? &self->readable : text[i] == 'w' ? &self->writable : nullptr;
        valid = flag != nullptr && *flag == 0;
        if (valid) *flag = 1;
    }
    if (!valid) {
        self->readable = self->writable = 0;
        PyErr_Format(PyExc_ValueError, "invalid mode: '%.200s'", text);
    }
    return valid;
}

// Leaves held at 0, so that before __init__ has run stream operations are refused and dealloc
// releases nothing.
PyObject* wrpPye_bltp_bytes_as_stream_tp_new(PyTypeObject* type, PyObject*, PyObject*) {
    PyObject* object = type->tp_alloc(type, 0);
    if (object == nullptr) return nullptr;
    Stream* self = as_stream(object);
    std::memset(&self->view, 0, sizeof(self->view));
    self->closed = self->held = self->readable = self->writable = 0;
    self->position = 0;
    return object;
}

// Clears the state first, so a failing path leaves held at 0 and the object unusable instead of
// half set up. The mode is parsed before the buffer is requested, because the writable flag
// decides which kind of view is asked for.
int wrpPye_bltp_bytes_as_stream_tp_init(PyObject* object, PyObject* args, PyObject*) {
    Stream* self = as_stream(object);
    // A second initialisation lets go of the first buffer before anything else.
    release_view(self);
    self->closed = self->held = self->readable = self->writable = 0;
    self->position = 0;

    const Py_ssize_t given = PyTuple_GET_SIZE(args);
    if (fn_check_args_count_out_of_range(given, "BytesAsStream", 1, 2)) return -1;
    if (!parse_mode(self, given == 2 ? PyTuple_GET_ITEM(args, 1) : Py_None)) return -1;
    if (!fn_acquire_contiguous(PyTuple_GET_ITEM(args, 0), &self->view, self->writable != 0,
                            "BytesAsStream() argument must be read-write bytes-like object, not '%s'",
                            "BytesAsStream() argument must be read-write contiguous buffer, not '%s'")) {
        std::memset(&self->view, 0, sizeof(self->view));
        self->readable = self->writable = 0;
        return -1;
    }
    self->held = 1;
    return 0;
}

// Gives the buffer back if close did not. Otherwise the wrapped object would stay locked; a
// bytearray, for one, refuses to be resized while a view exists.
void bytes_as_stream_dealloc(PyObject* object) {
    release_view(as_stream(object));
    Py_TYPE(object)->tp_free(object);
}

// ------------------------------------------------------------ reading

// The next count bytes as a new bytes object; the position moves past them.
PyObject* take_bytes(Stream* self, Py_ssize_t count) {
    // The position moves after the bytes object exists, so a failed allocation skips no data.
    // count must lie within 0..remaining; it is not checked here.
    PyObject* result = PyBytes_FromStringAndSize(data_at(self, self->position), count);
    if (result != nullptr) self->position += count;
    return result;
}

// The next line, ending just after its newline or at position + size when
// 0 <= size < remaining (else at the end of the buffer).
PyObject* take_line(Stream* self, Py_ssize_t size) {
    const Py_ssize_t left = remaining(self);
    const Py_ssize_t span = size >= 0 && size < left ? size : left;
    // Reached at the end of the buffer or with size 0. Leaving here also keeps the possibly null
    // pointer of an empty buffer away from memchr.
    if (span == 0) return PyBytes_FromStringAndSize(nullptr, 0);
    const char* start = data_at(self, self->position);
    const void* newline = std::memchr(start, '\n', static_cast<size_t>(span));
    // The + 1 takes in the newline: for ab, newline, cd it sits at offset 2 and count is 3.
    const Py_ssize_t count = newline != nullptr ? static_cast<const char*>(newline) - start + 1 : span;
    return take_bytes(self, count);
}

PyObject* stream_read(PyObject* object, PyObject* const* args, Py_ssize_t given) {
    Stream* self = as_stream(object);
    Py_ssize_t size;
    if (!fn_parse_optional_size(args, given, "read", &size) || !check_readable(self)) return nullptr;
    const Py_ssize_t left = remaining(self);
    // With 3 bytes left, sizes -1 and 10 both read 3. At the end the result is empty bytes, not an
    // error.
    return take_bytes(self, size < 0 || size > left ? left : size);
}

PyObject* stream_readline(PyObject* object, PyObject* const* args, Py_ssize_t given) {
    Stream* self = as_stream(object);
    Py_ssize_t size;
    if (!fn_parse_optional_size(args, given, "readline", &size) || !check_readable(self)) return nullptr;
    return take_line(self, size);
}

PyObject* stream_readall(PyObject* object, PyObject*) {
    Stream* self = as_stream(object);
    if (!check_readable(self)) return nullptr;
    return take_bytes(self, remaining(self));
}

// Copies straight into the caller's writable buffer and returns the number of bytes moved. With a
// target of 8 bytes and 3 left, 3 are copied and the other 5 stay as they were.
PyObject* stream_readinto(PyObject* object, PyObject* target) {
    Stream* self = as_stream(object);
    if (!check_readable(self)) return nullptr;
    Py_buffer into;
    if (!fn_acquire_contiguous(target, &into, true, "readinto argument must be read-write bytes-like object, not '%s'",
                            "readinto argument must be read-write contiguous buffer, not '%s'"))
        return nullptr;
    const Py_ssize_t left = remaining(self);
    const Py_ssize_t count = into.len < left ? into.len : left;
    // Made before the copy, because a failure afterwards would leave data moved without a count to
    // report.
    PyObject* result = PyLong_FromSsize_t(count);
    if (result != nullptr) {
        // The target may be a view of the wrapped buffer itself.
        copy_bytes(into.buf, data_at(self, self->position), count);
        self->position += count;
    }
    PyBuffer_Release(&into);
    return result;
}

PyObject* stream_readlines(PyObject* object, PyObject* const* args, Py_ssize_t given) {
    Py_ssize_t hint;
    if (!fn_parse_optional_size(args, given, "readlines", &hint) || !check_readable(as_stream(object))) return nullptr;
    return fn_read_lines(object, hint, false);
}

// The stream is its own iterator, so a loop starts at the current position and shares it with the
// read methods. A second loop does not rewind.
PyObject* wrpPye_bltp_bytes_as_stream_iter(PyObject* object) {
    if (!check_readable(as_stream(object))) return nullptr;
    return Py_NewRef(object);
}

PyObject* wrpPye_bltp_bytes_as_stream_iternext(PyObject* object) {
    Stream* self = as_stream(object);
    if (!check_readable(self)) return nullptr;
    PyObject* line = take_line(self, -1);
    // With no size limit, take_line gives empty bytes at the end alone, as a blank line still
    // holds its newline. tp_iternext signals the end by returning null without an exception.
    if (line != nullptr && PyBytes_GET_SIZE(line) == 0) Py_CLEAR(line);  // the end, no exception
    return line;
}

// ------------------------------------------------------------ writing

PyObject* stream_write(PyObject* object, PyObject* source) {
    Stream* self = as_stream(object);
    if (!check_writable(self)) return nullptr;
    Py_buffer from;
    if (!fn_acquire_contiguous(source, &from, false, "write argument must be bytes-like object, not '%s'",
                            "write argument must be contiguous buffer, not '%s'"))
        return nullptr;
    // What does not fit before the end of the buffer is dropped.
    const Py_ssize_t left = remaining(self);
    // With len 10 and position 8, writing 5 bytes stores 2 and returns 2, so a caller must look at
    // the count to notice a short write.
    const Py_ssize_t count = from.len < left ? from.len : left;
    PyObject* result = PyLong_FromSsize_t(count);
    if (result != nullptr) {
        copy_bytes(data_at(self, self->position), from.buf, count);
        self->position += count;
    }
    PyBuffer_Release(&from);
    return result;
}

// The state is checked before the lines are looked at, so a read-only stream raises even for an
// empty list. stream_write checks it again on each call.
PyObject* stream_writelines(PyObject* object, PyObject* lines) {
    if (!check_writable(as_stream(object))) return nullptr;
    return fn_write_lines(object, lines, stream_write);
}

// ------------------------------------------------------------ positioning

PyObject* seek_error(const char* format, Py_ssize_t target) {
    PyErr_Format(PyExc_ValueError, format, target);
    return nullptr;
}

// The offset and the whence of seek: exact ints in range are read directly;
// anything else goes through the interpreter's parser ("n|i"), whose errors
// are the method's.
bool parse_seek(PyObject* const* args, Py_ssize_t given, Py_ssize_t* offset, int* whence) {
    if ((given == 1 || given == 2) && PyLong_CheckExact(args[0]) && (given == 1 || PyLong_CheckExact(args[1]))) {
        *offset = PyLong_AsSsize_t(args[0]);
        const long value = given == 2 ? PyLong_AsLong(args[1]) : 0;
        if (!PyErr_Occurred() && value >= INT_MIN && value <= INT_MAX) {
            *whence = static_cast<int>(value);
            return true;
        }
        // Drops an overflow error from the short path; the parser below meets the same value and
        // raises its own. A whence that fits long but not int arrives here without an error.
        PyErr_Clear();
    }
    PyObject* tuple = PyTuple_New(given);
    if (tuple == nullptr) return false;
    for (Py_ssize_t i = 0; i < given; ++i) PyTuple_SET_ITEM(tuple, i, Py_NewRef(args[i]));
    const bool parsed = PyArg_ParseTuple(tuple, "n|i", offset, whence) != 0;
    Py_DECREF(tuple);
    return parsed;
}

PyObject* stream_seek(PyObject* object, PyObject* const* args, Py_ssize_t given) {
    Stream* self = as_stream(object);
    Py_ssize_t offset;
    int whence = 0;
    if (!parse_seek(args, given, &offset, &whence)) return nullptr;
    if (whence < 0 || whence > 2) {
        PyErr_Format(PyExc_ValueError, "invalid whence (%i, should be 0, 1 or 2)", whence);
        return nullptr;
    }
    // Comes after the parsing, because the parser may call an argument's __index__, and that
    // Python code could close the stream.
    if (!check_open(self)) return nullptr;
    // whence 0 counts from the start, 1 from the position, 2 from the end. With len 10, position 4
    // and offset -3 the targets are -3 (refused), 1 and 7.
    const Py_ssize_t base = whence == 0 ? 0 : whence == 1 ? self->position : self->view.len;
    // base is never negative, so only a positive offset can overflow: that
    // target lies beyond any buffer and is reported as the largest size.
    Py_ssize_t target;
    if (__builtin_add_overflow(base, offset, &target)) target = PY_SSIZE_T_MAX;
    if (target < 0) return seek_error("Seeking is attempted before the beginning of the stream %zd", target);
    // A target equal to view.len is allowed; reads there give empty bytes and writes store
    // nothing. These two bounds keep position in the range that data_at relies on.
    if (target > self->view.len) return seek_error("Seeking is attempted after the ending of the stream %zd", target);
    self->position = target;
    return PyLong_FromSsize_t(target);
}

PyObject* stream_tell(PyObject* object, PyObject*) {
    Stream* self = as_stream(object);
    if (!check_open(self)) return nullptr;
    return PyLong_FromSsize_t(self->position);
}

// ------------------------------------------------------------ state

PyObject* stream_readable(PyObject* object, PyObject*) {
    Stream* self = as_stream(object);
    if (!check_open(self)) return nullptr;
    return PyBool_FromLong(self->readable);
}

PyObject* stream_writable(PyObject* object, PyObject*) {
    Stream* self = as_stream(object);
    if (!check_open(self)) return nullptr;
    return PyBool_FromLong(self->writable);
}

PyObject* stream_seekable(PyObject* object, PyObject*) {
    if (!check_open(as_stream(object))) return nullptr;
    Py_RETURN_TRUE;
}

PyObject* stream_isatty(PyObject* object, PyObject*) {
    if (!check_open(as_stream(object))) return nullptr;
    Py_RETURN_FALSE;
}

PyObject* stream_fileno(PyObject*, PyObject*) {
    PyErr_SetString(PyExc_ValueError, "fileno method is not supported");
    return nullptr;
}

PyObject* stream_truncate(PyObject*, PyObject* const*, Py_ssize_t) {
    PyErr_SetString(PyExc_ValueError, "truncate method is not supported");
    return nullptr;
}

// Writes go directly to the caller's memory, so nothing is pending and checking the state is the
// whole job.
PyObject* stream_flush(PyObject* object, PyObject*) {
    if (!check_writable(as_stream(object))) return nullptr;
    Py_RETURN_NONE;
}

// Calling it again does nothing. release_view must run before closed is set, since it skips the
// release on a closed stream and the buffer would stay held.
PyObject* stream_close(PyObject* object, PyObject*) {
    Stream* self = as_stream(object);
    if (!self->closed) {
        release_view(self);
        self->closed = 1;
    }
    Py_RETURN_NONE;
}

// Any positional arguments, ignored.
PyObject* stream_exit(PyObject* object, PyObject* const*, Py_ssize_t) {
    // The result is None, which counts as false, so an exception from the with block goes on to
    // the caller.
    return stream_close(object, nullptr);
}

PyObject* stream_enter(PyObject* object, PyObject*) { return Py_NewRef(object); }

PyObject* stream_get_closed(PyObject* object, void*) { return PyBool_FromLong(as_stream(object)->closed); }

// The step through void (*)() avoids compiler warnings about mismatched function types. It also
// hides a wrong signature, so entries using it must carry METH_FASTCALL and a function of that
// shape.
#define TZ_FASTCALL(f) reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(f))

// The methods with positional arguments take them in the fast calling
// convention (no argument tuple); the interpreter refuses keywords.
PyMethodDef wrpPye_tymd_BytesAsStream[] = {
    {"readable", stream_readable, METH_NOARGS, nullptr},
    {"seekable", stream_seekable, METH_NOARGS, nullptr},
    {"writable", stream_writable, METH_NOARGS, nullptr},
    {"fileno", stream_fileno, METH_NOARGS, nullptr},
    {"isatty", stream_isatty, METH_NOARGS, nullptr},
    {"read", TZ_FASTCALL(stream_read), METH_FASTCALL, nullptr},
    {"readline", TZ_FASTCALL(stream_readline), METH_FASTCALL, nullptr},
    {"readall", stream_readall, METH_NOARGS, nullptr},
    {"readinto", stream_readinto, METH_O, nullptr},
    {"readlines", TZ_FASTCALL(stream_readlines), METH_FASTCALL, nullptr},
    {"write", stream_write, METH_O, nullptr},
    {"writelines", stream_writelines, METH_O, nullptr},
    {"seek", TZ_FASTCALL(stream_seek), METH_FASTCALL, nullptr},
    {"tell", stream_tell, METH_NOARGS, nullptr},
    {"truncate", TZ_FASTCALL(stream_truncate), METH_FASTCALL, nullptr},
    {"flush", stream_flush, METH_NOARGS, nullptr},
    {"close", stream_close, METH_NOARGS, nullptr},
    {"__enter__", stream_enter, METH_NOARGS, nullptr},
    {"__exit__", TZ_FASTCALL(stream_exit), METH_FASTCALL, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyGetSetDef wrpPye_typd_BytesAsStream[] = {
    {"closed", stream_get_closed, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

// The lambda runs on the spot and leaves the slots it does not name at zero. PyType_Ready must run
// before first use, as it fills in inherited slots such as tp_alloc and tp_free, which creation
// and dealloc call.
PyTypeObject wrpPye_tyds_FFFFFFFF_BytesAsStream = [] {
    PyTypeObject type{PyVarObject_HEAD_INIT(nullptr, 0)};
    type.tp_name = "tazvel.halvex.BytesAsStream";
    type.tp_basicsize = sizeof(PyShlBytesAsStreamObject);
    type.tp_dealloc = bytes_as_stream_dealloc;
    type.tp_flags = Py_TPFLAGS_DEFAULT;
    type.tp_iter = wrpPye_bltp_bytes_as_stream_iter;
    type.tp_iternext = wrpPye_bltp_bytes_as_stream_iternext;
    type.tp_methods = wrpPye_tymd_BytesAsStream;
    type.tp_getset = wrpPye_typd_BytesAsStream;
    type.tp_init = wrpPye_bltp_bytes_as_stream_tp_init;
    type.tp_new = wrpPye_bltp_bytes_as_stream_tp_new;
    return type;
}();
