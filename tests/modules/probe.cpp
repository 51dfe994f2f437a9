// A test-only extension module over the shared runtime: it starts the host
// with its own interop assembly, and exposes the converters, error raisers,
// imports and bridge operations to the Python tests.
#include <Python.h>

#include <cstring>
#include <string>

#include "../../runtime/convert/bridge.h"
#include "../../runtime/convert/callback_lists.h"
#include "../../runtime/convert/errors.h"
#include "../../runtime/convert/identifiers.h"
#include "../../runtime/convert/imports.h"
#include "../../runtime/convert/module_support.h"
#include "../../runtime/convert/scalar.h"
#include "../../runtime/convert/tolmu.h"
#include "../../runtime/convert/values.h"
#include "../../runtime/convert/version.h"
#include "../../runtime/host/host_environment.h"

// The extra level lets an argument expand before # or ## is applied. TZ_STR(TZ_PROBE_NAME)
// therefore yields the configured name, while TZ_STR2(TZ_PROBE_NAME) would yield the text
// "TZ_PROBE_NAME".
#define TZ_STR2(x) #x
#define TZ_STR(x) TZ_STR2(x)
#define TZ_CONCAT2(a, b) a##b
#define TZ_CONCAT(a, b) TZ_CONCAT2(a, b)

namespace {

// Stands in for the binding modules' System.Object writer.
PyObject* probe_write_sysobj(void*) {
    PyErr_SetString(PyExc_NotImplementedError, "no System.Object writer in the probe");
    return nullptr;
}

void* probe_read_callbacks[] = {TZ_READ_CALLBACKS(TZ_CALLBACK_TABLE_ENTRY) nullptr};
// The macro lists only the writers that follow the System.Object one, so that slot is filled by
// hand and must come first. Leaving it out would shift the later writers down by one index.
void* probe_write_callbacks[] = {reinterpret_cast<void*>(&probe_write_sysobj),
                                 TZ_WRITE_CALLBACKS_AFTER_SYSOBJ(TZ_CALLBACK_TABLE_ENTRY) nullptr};
// Has no closing null, unlike the reader and writer tables.
void* probe_buffer_callbacks[] = {TZ_BUFFER_CALLBACKS(TZ_CALLBACK_TABLE_ENTRY)};

}  // namespace

// The value tables the managed value probe drives; the others stay empty.
void* m_all_statconceptp_pytocsfx[10] = {probe_read_callbacks, probe_write_callbacks, probe_buffer_callbacks};
void* m_all_genconcptp_pytocsfx[1] = {nullptr};
void* m_all_regltp_pytocsfx[1] = {nullptr};

// A const at namespace scope has internal linkage in C++. The extern makes the flag visible to the
// other translation units linked into the module.
extern const bool tz_float_accepts_integers = TZ_PROBE_FLOAT_ACCEPTS_INTEGERS;

namespace {

constexpr const char kModuleName[] = TZ_STR(TZ_PROBE_NAME);
// Stays zeroed until the init function fills it in. It is static because the interpreter keeps
// using the definition after init returns, and hook_dirs passes its address on.
PyModuleDef module_def;

// ------------------------------------------------------- host and bridge

PyObject* start(PyObject*, PyObject* args) {
    const char* assembly = TZ_PROBE_ASSEMBLY;
    int debug = 0;
    if (!PyArg_ParseTuple(args, "|zp", &assembly, &debug)) return nullptr;
    // The z format turns None into a null pointer, so passing None and leaving the argument out
    // both select the built-in assembly.
    if (assembly == nullptr) assembly = TZ_PROBE_ASSEMBLY;
    static std::string kept;  // the bridge keeps the name pointer
    kept = assembly;
    // The module adds no message of its own here: a negative result relies on the host start
    // having set the exception.
    if (initialize_clr_host("", kept.c_str(), debug != 0, "tazvel", "probe") < 0) return nullptr;
    Py_RETURN_NONE;
}

PyObject* host_info(PyObject*, PyObject*) {
    HostEnvironment& host = HostEnvironment::instance();
    return Py_BuildValue("{s:s,s:s,s:s,s:O,s:O,s:O}", "exe_path", host.executable_path().c_str(), "runtime_folder",
                         host.runtime_folder().c_str(), "assembly_paths", host.assembly_paths().c_str(),
                         "domain_ready", host.is_domain_ready() ? Py_True : Py_False, "first_load",
                         host.is_first_load() ? Py_True : Py_False, "debug", host.is_debug() ? Py_True : Py_False);
}

PyObject* try_create_delegate(PyObject*, PyObject* args) {
    const char *assembly, *type, *method;
    if (!PyArg_ParseTuple(args, "sss", &assembly, &type, &method)) return nullptr;
    void* entry = nullptr;
    int32_t code = HostEnvironment::instance().try_create_delegate(assembly, type, method, &entry);
    // Only the status code goes back to Python. A failure is a number for the test to compare, not
    // an exception, and the entry pointer is dropped.
    return PyLong_FromLong(code);
}

PyObject* try_shutdown(PyObject*, PyObject*) {
    return PyLong_FromLong(HostEnvironment::instance().try_shutdown_default_app_domain());
}

// Binds one method into a slot of the exchange ("exchange") or object host:
// (bound, the host's message, whether the object host is still valid).
PyObject* rebind(PyObject*, PyObject* args) {
    const char *host, *method;
    int slot;
    if (!PyArg_ParseTuple(args, "ssi", &host, &method, &slot)) return nullptr;
    // Any name other than "exchange" selects the object host.
    if (std::string(host) == "exchange") {
        ExchangeHost& exchange = ExchangeHost::get_instance();
        bool bound = exchange.set_method_ptr(method, slot);
        // The empty string fills the place of the validity flag, so both branches return three
        // items.
        return Py_BuildValue("(Oss)", bound ? Py_True : Py_False, exchange.error_msg().c_str(), "");
    }
    ObjectHost& object = ObjectHost::get_instance();
    // Binding comes first, so the message and the validity flag read below describe the state
    // after this attempt.
    bool bound = object.set_method_ptr(method, slot);
    return Py_BuildValue("(OsO)", bound ? Py_True : Py_False, object.error_msg().c_str(),
                         object.is_not_valid() ? Py_False : Py_True);
}

PyObject* missing_method_message(PyObject*, PyObject* args) {
    const char *assembly, *type, *method;
    int code;
    if (!PyArg_ParseTuple(args, "sssi", &assembly, &type, &method, &code)) return nullptr;
    return PyUnicode_FromString(missing_method_error_message(assembly, type, method, code).c_str());
}

// Handles cross the Python boundary as plain integers. Null comes back both for the integer 0 and
// for a failed conversion, so callers must test PyErr_Occurred and not the pointer.
void* handle_of(PyObject* value) { return PyLong_AsVoidPtr(value); }

// Runs an ObjectHost operation and turns a managed failure into the
// pending exception.
#define TZ_AFTER_MANAGED_CALL() \
    if (PyErr_Occurred()) return nullptr

PyObject* object_to_string(PyObject*, PyObject* arg) {
    void* handle = handle_of(arg);
    if (PyErr_Occurred()) return nullptr;
    PyObject* text = nullptr;
    int32_t ok = ObjectHost::get_instance().to_string_of_obj(handle, &text);
    // The callee may have stored a string before the exception was raised, so the string is
    // released here. Returning it with an exception pending would break the calling convention.
    if (PyErr_Occurred()) {
        Py_XDECREF(text);
        return nullptr;
    }
    // A zero answer and a null string both read as None, so a test cannot tell them apart.
    if (!ok || text == nullptr) Py_RETURN_NONE;
    return text;
}

PyObject* object_hash(PyObject*, PyObject* arg) {
    void* handle = handle_of(arg);
    if (PyErr_Occurred()) return nullptr;
    int32_t hash = ObjectHost::get_instance().get_hash_code_of_obj(handle);
    TZ_AFTER_MANAGED_CALL();
    // CPython reserves -1 as the error result of a hash function, so a managed hash of -1 is
    // reported as -2, the same substitution Python makes for its own objects. Other values pass
    // unchanged.
    return PyLong_FromLong(hash == -1 ? -2 : hash);
}

PyObject* object_equals(PyObject*, PyObject* args) {
    PyObject *a, *b;
    if (!PyArg_ParseTuple(args, "OO", &a, &b)) return nullptr;
    VariantArg other{0, handle_of(b)};
    void* handle = handle_of(a);
    // One check covers both conversions, since a failure in either leaves its exception pending.
    // It must come before the managed call, which would otherwise receive a null handle.
    if (PyErr_Occurred()) return nullptr;
    bool equal = ObjectHost::get_instance().equals_of_obj(handle, &other);
    TZ_AFTER_MANAGED_CALL();
    return PyBool_FromLong(equal);
}

PyObject* object_is_type_of(PyObject*, PyObject* args) {
    PyObject *type, *object;
    if (!PyArg_ParseTuple(args, "OO", &type, &object)) return nullptr;
    VariantArg value{0, handle_of(object)};
    void* type_handle = handle_of(type);
    if (PyErr_Occurred()) return nullptr;
    int32_t result = ObjectHost::get_instance().is_type_of(type_handle, &value);
    TZ_AFTER_MANAGED_CALL();
    // The answer goes back as a number and is not narrowed to a bool, so a value other than 0 or 1
    // would show.
    return PyLong_FromLong(result);
}

PyObject* object_type_name(PyObject*, PyObject* arg) {
    VariantArg value{0, handle_of(arg)};
    if (PyErr_Occurred()) return nullptr;
    PyObject* text = nullptr;
    int32_t ok = ObjectHost::get_instance().get_type_name(&value, &text);
    // As in object_to_string, a string delivered along with an exception has to be dropped before
    // the error is passed on.
    if (PyErr_Occurred()) {
        Py_XDECREF(text);
        return nullptr;
    }
    if (!ok || text == nullptr) Py_RETURN_NONE;
    return text;
}

PyObject* object_get_type(PyObject*, PyObject* arg) {
    void* handle = handle_of(arg);
    if (PyErr_Occurred()) return nullptr;
    void* type = nullptr;
    int32_t ok = ObjectHost::get_instance().get_obj_type(handle, &type);
    TZ_AFTER_MANAGED_CALL();
    if (!ok) Py_RETURN_NONE;
    // The type handle leaves as an integer and nothing in this function frees it.
    return PyLong_FromVoidPtr(type);
}

PyObject* object_dispose(PyObject*, PyObject* arg) {
    void* handle = handle_of(arg);
    if (PyErr_Occurred()) return nullptr;
    ObjectHost::get_instance().dispose(handle);
    // The disposal runs through the object host and may leave an exception, so it is checked here.
    // free_instance, which releases the handle itself, has no such check.
    TZ_AFTER_MANAGED_CALL();
    Py_RETURN_NONE;
}

PyObject* free_instance(PyObject*, PyObject* arg) {
    void* handle = handle_of(arg);
    if (PyErr_Occurred()) return nullptr;
    PyShWrp_FreeGcHandlePtr(handle);
    Py_RETURN_NONE;
}

PyObject* free_twin(PyObject*, PyObject* args) {
    int kind;
    PyObject* value;
    if (!PyArg_ParseTuple(args, "iO", &kind, &value)) return nullptr;
    VariantArg variant{kind, nullptr};
    // Only this kind carries a Python object as its value. For the others the second argument is
    // an integer handle. The parsed value is borrowed from the argument tuple, so without the
    // extra reference the release below would take one the tuple still needs.
    if (kind == kVariantOwnedPyObject) {
        Py_INCREF(value);  // the record owns one reference
        variant.value = value;
    } else {
        variant.value = handle_of(value);
        if (PyErr_Occurred()) return nullptr;
    }
    PyShWrp_FreeTwinOriginObj(&variant);
    Py_RETURN_NONE;
}

// ------------------------------------------------------------- callbacks

PyObject* optional(PyObject* value) {
    // None becomes a null pointer, so a test can call the callback with either argument absent.
    if (value == Py_None) return nullptr;
    Py_INCREF(value);  // the callback consumes its references
    return value;
}

PyObject* clr_exception(PyObject*, PyObject* args) {
    PyObject *first, *second;
    if (!PyArg_ParseTuple(args, "OO", &first, &second)) return nullptr;
    on_clr_exception(optional(first), optional(second));
    // Null is returned whatever happened, because the callback is expected to leave the exception.
    // If it left none, the interpreter would raise SystemError.
    return nullptr;
}

// Calls func (which should raise), then the catch-and-clear callback.
PyObject* catch_and_clear(PyObject*, PyObject* func) {
    if (func != Py_None) {
        // The exception raised by func is left pending on purpose, as it is the input of the
        // callback below. Passing None skips the call and exercises the path without an error.
        PyObject* result = PyObject_CallNoArgs(func);
        Py_XDECREF(result);
    }
    PyObject* text = reinterpret_cast<PyObject*>(0x1);  // must stay untouched without an error
    // The -7 values mark the view as unwritten, as the odd pointer does for the text.
    PyStringArg view{-7, -7, nullptr};
    int32_t code = fn_catch_and_clear_py_error(&text, &view);
    // Read after the callback, so it tells whether the callback really cleared the error.
    PyObject* pending = PyErr_Occurred() ? Py_True : Py_False;
    // A nonzero code is the case where nothing was caught. The third item is then True only if the
    // text pointer and the length still hold their markers. The text is not returned, since it may
    // be the marker address and no object.
    if (code != 0) {
        bool untouched = text == reinterpret_cast<PyObject*>(0x1) && view.length == -7;
        return Py_BuildValue("(iOOO)", code, Py_None, untouched ? Py_True : Py_False, pending);
    }
    // N hands the reference to the text over to the tuple, so it needs no release here.
    PyObject* result = Py_BuildValue("(iN(ii)O)", code, text, view.length, view.unit_size, pending);
    return result;
}

// On true the caller holds the buffer and must release it. On false the argument parser has
// already let it go and set the exception.
bool utf16_arg(PyObject* args, Py_buffer* view, int* count) {
    *count = -100;
    if (!PyArg_ParseTuple(args, "y*|i", view, count)) return false;
    // The marker -100 means the count was omitted, so other negative counts such as -1 reach the
    // converters unchanged. The default counts two-byte units: a buffer of 6 bytes gives 3.
    if (*count == -100) *count = static_cast<int>(view->len / 2);
    return true;
}

PyObject* build_str(PyObject*, PyObject* args) {
    Py_buffer view;
    int count;
    if (!utf16_arg(args, &view, &count)) return nullptr;
    PyObject* result = fn_conv_clr_string_to_py_string(static_cast<const char16_t*>(view.buf), count);
    // The converter reads from the buffer's memory, so the release has to wait until the string is
    // built.
    PyBuffer_Release(&view);
    return result;
}

PyObject* build_str_unraisable(PyObject*, PyObject* args) {
    Py_buffer view;
    int count;
    if (!utf16_arg(args, &view, &count)) return nullptr;
    PyObject* result = fn_conv_clr_string_to_py_unraisable(static_cast<const char16_t*>(view.buf), count);
    PyBuffer_Release(&view);
    // This converter may return null without raising. That becomes None, because a bare null would
    // surface as a SystemError.
    if (result == nullptr && !PyErr_Occurred()) Py_RETURN_NONE;
    return result;
}

PyObject* build_bytes(PyObject*, PyObject* args) {
    Py_buffer view;
    int count = -100;
    if (!PyArg_ParseTuple(args, "y*|i", &view, &count)) return nullptr;
    // Uses the same marker as utf16_arg, but the default here counts bytes and not two-byte units.
    if (count == -100) count = static_cast<int>(view.len);
    PyObject* result = fn_conv_clr_bytes_to_py_bytes(static_cast<const char*>(view.buf), count);
    PyBuffer_Release(&view);
    return result;
}

PyObject* build_u16(PyObject*, PyObject* args) {
    Py_buffer view;
    int count;
    if (!utf16_arg(args, &view, &count)) return nullptr;
    char16_t* buffer = fn_create_u16_buffer(static_cast<const char16_t*>(view.buf), count);
    PyBuffer_Release(&view);
    if (buffer == nullptr) Py_RETURN_NONE;
    // The extra unit brings the terminator into the result: a count of 3 gives 8 bytes, the last
    // two being the terminator. The bytes object is a copy, so the buffer can be freed right
    // after.
    PyObject* result = PyBytes_FromStringAndSize(reinterpret_cast<const char*>(buffer), 2 * (count + 1));
    std::free(buffer);
    return result;
}

PyObject* obj_api(PyObject*, PyObject* args) {
    // Drives the object-API table as the managed side does.
    const char* text;
    PyObject* object;
    if (!PyArg_ParseTuple(args, "sO", &text, &object)) return nullptr;
    // The table is untyped, so index and signature must both agree with its layout: 0 gets None, 1
    // adds a reference, 2 drops one and 3 interns a string. A mismatch would still compile.
    auto none = reinterpret_cast<PyObject* (*)()>(m_py_obj_api_callbacks[0]);
    auto inc = reinterpret_cast<void (*)(PyObject*)>(m_py_obj_api_callbacks[1]);
    auto dec = reinterpret_cast<void (*)(PyObject*)>(m_py_obj_api_callbacks[2]);
    auto intern = reinterpret_cast<PyObject* (*)(const char*)>(m_py_obj_api_callbacks[3]);
    // Counts are reported as differences from this one, because the absolute number depends on who
    // else holds the object. An ordinary object should give 1 after the increment and 0 at the
    // end.
    Py_ssize_t before = Py_REFCNT(object);
    inc(object);
    Py_ssize_t raised = Py_REFCNT(object);
    dec(object);
    // Both callbacks have to accept null, or the test process would crash here.
    inc(nullptr);
    dec(nullptr);
    // N takes over the results of none() and intern(), so both callbacks must return references
    // the caller owns.
    return Py_BuildValue("(NNnn)", none(), intern(text), raised - before, Py_REFCNT(object) - before);
}

// ------------------------------------------------------------ converters

struct Sealed {
    PySealTpObject base;
};

PyObject* sealed_new(PyTypeObject* type, PyObject* args, PyObject*) {
    PyObject* handle = nullptr;
    int kind = 0;
    // Both arguments are optional, so a test can build any state of the record. Without them the
    // object has a null handle and kind 0, like one that was never constructed.
    if (!PyArg_ParseTuple(args, "|Oi", &handle, &kind)) return nullptr;
    PyObject* self = type->tp_alloc(type, 0);
    if (self == nullptr) return nullptr;
    auto* sealed = reinterpret_cast<PySealTpObject*>(self);
    sealed->handle = handle ? PyLong_AsVoidPtr(handle) : nullptr;
    sealed->kind = kind;
    return self;
}

// Bound types answer True to this helper, on the type and on instances.
PyObject* sealed_asserttp(PyObject*, PyObject*) { Py_RETURN_TRUE; }

PyMethodDef sealed_methods[] = {
    {"_velqoru_asserttp", sealed_asserttp, METH_NOARGS | METH_CLASS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// The flags leave out the base type flag, so Python code cannot subclass these types. No
// deallocator is set either, so an object's death does not free its handle: that stays with the
// test. Without helpers the type keeps the record layout but lacks the marker method.
PyTypeObject make_sealed_type(const char* name, bool with_helpers = true) {
    PyTypeObject type{PyVarObject_HEAD_INIT(nullptr, 0)};
    type.tp_name = name;
    type.tp_basicsize = sizeof(Sealed);
    type.tp_flags = Py_TPFLAGS_DEFAULT;
    type.tp_new = sealed_new;
    if (with_helpers) type.tp_methods = sealed_methods;
    return type;
}

// A bound class type, a bound value type, and a static type with the
// record but no markers.
PyTypeObject SealedClass = make_sealed_type(TZ_STR(TZ_PROBE_NAME) ".SealedClass");
PyTypeObject SealedValue = make_sealed_type(TZ_STR(TZ_PROBE_NAME) ".SealedValue");
PyTypeObject Unmarked = make_sealed_type(TZ_STR(TZ_PROBE_NAME) ".Unmarked", false);

// One wrapper serves the scalar converters that share this shape. The converter and the maker are
// template arguments, so each combination becomes a separate function that fits a method table
// row.
template <class T, int (*Convert)(PyObject*, T*), PyObject* (*Make)(T)>
PyObject* convert(PyObject*, PyObject* value) {
    T out{};
    // Only 1 counts as success. With any other result the converter must have set an exception,
    // since null is returned as it is.
    if (Convert(value, &out) != 1) return nullptr;
    return Make(out);
}

PyObject* make_long(long long v) { return PyLong_FromLongLong(v); }
PyObject* make_ulong(unsigned long long v) { return PyLong_FromUnsignedLongLong(v); }
template <class T>
PyObject* make_signed(T v) {
    return make_long(v);
}
// Widening through an unsigned type keeps the top bit as magnitude: a uint8_t of 255 comes back as
// 255 and not as -1.
template <class T>
PyObject* make_unsigned(T v) {
    return make_ulong(v);
}
// Returns the number and not a Python bool, so a converter that stored something other than 0 or 1
// would be noticed.
PyObject* make_bool(int32_t v) { return PyLong_FromLong(v); }
PyObject* make_double(double v) { return PyFloat_FromDouble(v); }
// Widening float to double is exact, so the rounding to single precision stays visible: 0.1 comes
// back as 0.10000000149011612.
PyObject* make_float(float v) { return PyFloat_FromDouble(v); }
PyObject* make_unit(uint16_t v) { return PyLong_FromLong(v); }

PyObject* conv_string(PyObject*, PyObject* value) {
    PyStringArg out{};
    if (!fn_conv_py_string_to_clr_string(value, &out)) return nullptr;
    // A negative length means there is no string. It is passed on with None, and the data pointer
    // is not read.
    if (out.length < 0) return Py_BuildValue("(iiO)", out.length, 0, Py_None);
    // The length counts units, so the byte size is the product: 3 units of size 2 give 6 bytes.
    return Py_BuildValue("(iiN)", out.length, out.unit_size,
                         PyBytes_FromStringAndSize(static_cast<const char*>(out.data), out.length * out.unit_size));
}

PyObject* conv_strorpath(PyObject*, PyObject* value) {
    PyEphStrArg out{};
    if (!fn_conv_py_strorpath_to_clr_string(value, &out)) return nullptr;
    PyObject* result;
    if (out.str.length < 0)
        result = Py_BuildValue("(iO)", out.str.length, Py_None);
    else
        result = Py_BuildValue("(iO)", out.str.length, out.temp ? Py_True : Py_False);
    // The temporary, when there is one, is a reference this caller must drop. It goes only after
    // the result is built, and the result records just whether it existed.
    Py_XDECREF(out.temp);
    return result;
}

PyObject* conv_bytes(PyObject*, PyObject* value) {
    Py_buffer view;
    // The argument record only points at the view, which lives in this frame, so the release must
    // happen before the function returns.
    PyBytesArg arg{0, &view, nullptr, 0};
    std::memset(&view, 0, sizeof(view));
    int ok = fn_conv_py_bytes_to_clr_bytes(value, &arg);
    // Read before the release, so that it reports what the converter left behind.
    int held = arg.held;
    // The data belongs to the held buffer, so it is copied before the release. An accepted value
    // without data leaves null, which is reported as None further down.
    PyObject* data = ok && arg.data ? PyBytes_FromStringAndSize(static_cast<const char*>(arg.data), arg.length) : nullptr;
    fn_release_bytes_arg(&arg);
    if (!ok) {
        // Report the held flag with the error: the caller must release even then.
        PyObject *type, *exc, *tb;
        PyErr_Fetch(&type, &exc, &tb);
        // A fetched exception may still be a bare class with a message. Normalizing makes it an
        // instance, which can then carry the held attribute.
        PyErr_NormalizeException(&type, &exc, &tb);
        if (exc != nullptr) PyObject_SetAttrString(exc, "held", held ? Py_True : Py_False);
        PyErr_Restore(type, exc, tb);
        return nullptr;
    }
    // Null with an exception pending means the copy failed. Null alone is the case without data.
    if (data == nullptr && PyErr_Occurred()) return nullptr;
    return Py_BuildValue("(iN)", held, data ? data : Py_NewRef(Py_None));
}

PyObject* char_to_str(PyObject*, PyObject* arg) {
    long unit = PyLong_AsLong(arg);
    if (unit == -1 && PyErr_Occurred()) return nullptr;
    // The cast keeps the low 16 bits, so 0x120AC is converted as 0x20AC.
    return fn_conv_clr_char_to_py_string(static_cast<uint16_t>(unit));
}

PyObject* ucol_unicode_bytes(PyObject*, PyObject* value) {
    PyObject* bytes = nullptr;
    int32_t units = -1;
    const void* data = nullptr;
    if (!fn_clbk_ucol_get_unicode_bytes(value, &bytes, &units, &data)) return nullptr;
    // The first unit is read only when there is at least one, because for an empty string the
    // pointer may have nothing behind it. The data is read while the bytes object is still held,
    // and N then gives that object to the tuple.
    PyObject* first = units > 0 ? PyLong_FromLong(*static_cast<const uint16_t*>(data)) : Py_NewRef(Py_None);
    return Py_BuildValue("(iNN)", units, first, bytes);
}

PyObject* read_vers_long(PyObject*, PyObject* value) {
    int64_t out = 0;
    int32_t width = fn_read_py_vers_long(value, &out);
    // Width 0 is the failure signal. Any other width is returned beside the value, so a test can
    // see which one the reader chose.
    if (width == 0) return nullptr;
    return Py_BuildValue("(iL)", width, static_cast<long long>(out));
}

PyObject* read_double(PyObject*, PyObject* value) {
    double out = 0;
    if (!fn_read_py_double(value, &out)) return nullptr;
    return PyFloat_FromDouble(out);
}

PyObject* read_bool(PyObject*, PyObject* value) {
    int32_t result = fn_read_py_bool(value);
    // The reader has three outcomes: a negative number for an error, otherwise the truth value.
    if (result < 0) return nullptr;
    return PyLong_FromLong(result);
}

PyObject* write_values(PyObject*, PyObject*) {
    // The limits would expose a writer with the wrong width or sign, for example UINT32_MAX
    // turning into -1. The 7 is a true value other than 1. If a writer returns null, the whole
    // tuple fails with that writer's exception.
    return Py_BuildValue("(NNNNNNNN)", fn_write_py_bool(7), fn_write_py_long(INT32_MIN), fn_write_py_ulong(UINT32_MAX),
                         fn_write_py_longlong(INT64_MIN), fn_write_py_ulonglong(UINT64_MAX), fn_write_py_double(0.5),
                         fn_write_py_char(0x20AC), PyLong_FromLong(fn_get_sizeof_py_byffer()));
}

PyObject* conv_ssize(PyObject*, PyObject* value) {
    Py_ssize_t out = -12345;
    if (!fn_conv_py_obj_to_ssize_t(value, &out)) return nullptr;
    return PyLong_FromSsize_t(out);
}

PyObject* conv_optional_ssize(PyObject*, PyObject* args) {
    Py_ssize_t out = -12345;  // the caller's default
    // The whole argument tuple goes to the converter, which decides what a missing argument means.
    // Getting -12345 back shows that it left the default alone.
    if (!fn_conv_py_optional_to_ssize_t(args, &out)) return nullptr;
    return PyLong_FromSsize_t(out);
}

PyObject* has_length_iter(PyObject*, PyObject* value) {
    return Py_BuildValue("(OO)", PyShlObject_HasLength(value) ? Py_True : Py_False,
                         PyShlObject_HasIter(value) ? Py_True : Py_False);
}

// Gives the handle probes one result shape: (0, None, None) for a refusal, or (1, kind, handle as
// an integer). A pending exception takes precedence over both, so a probe that leaves one fails
// its test.
PyObject* probe_result(int32_t ok, const VariantArg& out) {
    if (PyErr_Occurred()) return nullptr;  // probes must never leave one
    if (!ok) return Py_BuildValue("(iOO)", 0, Py_None, Py_None);
    return Py_BuildValue("(iiN)", 1, out.kind, PyLong_FromVoidPtr(out.value));
}

PyObject* probe_gen_handle(PyObject*, PyObject* value) {
    // The kind starts at -1, so a converter that accepts a value without setting the kind would
    // show.
    VariantArg out{-1, nullptr};
    return probe_result(fn_conv_py_obj_to_clr_gen_handle(value, &out), out);
}

PyObject* probe_gen_not_null(PyObject*, PyObject* value) {
    VariantArg out{-1, nullptr};
    return probe_result(fn_conv_py_obj_to_clr_gen_not_null_handle(value, &out), out);
}

PyObject* probe_refobj(PyObject*, PyObject* value) {
    VariantArg out{0, nullptr};
    // This converter fills in only the pointer, so the reported kind is the 0 set above.
    int32_t ok = fn_conv_py_obj_to_clr_refobj_not_null_handle(value, &out.value);
    return probe_result(ok, out);
}

PyObject* probe_attr(PyObject*, PyObject* value) {
    AttrHandle read;
    VariantArg out{0, nullptr};
    int32_t ok = read.read(value) ? 1 : 0;
    // Copied whether or not the read succeeded, since probe_result ignores the value when ok is 0.
    out.value = read.handle;
    return probe_result(ok, out);
}

// By-reference arguments hold their converter with an untyped target. This adapter restores the
// type, so the pointer passed in must really refer to an int32_t.
int convert_int32_item(PyObject* value, void* out) {
    return fn_conv_py_long_to_clr_int32(value, static_cast<int32_t*>(out));
}

PyObject* conv_byref_int32(PyObject*, PyObject* value) {
    int32_t item = 0;
    // The record connects the converter with its target: the conversion writes the number into
    // item and fills in the list that later receives the output. An input of 21 therefore leads to
    // 42 being pushed.
    PyParamByRef ref{nullptr, convert_int32_item, &item};
    if (!fn_conv_py_parbyref_to_clr_parbyref(value, &ref)) return nullptr;
    // The managed call doubles the value and stores it back.
    if (fn_push_parbyref_outvalue(ref.list, PyLong_FromLong(item * 2)) < 0) return nullptr;
    Py_RETURN_NONE;
}

PyObject* conv_out_param(PyObject*, PyObject* args) {
    PyObject *value, *result;
    if (!PyArg_ParseTuple(args, "OO", &value, &result)) return nullptr;
    PyObject* list = nullptr;
    if (!fn_conv_py_orefpar_to_clr_orefpar(value, &list)) return nullptr;
    // The push takes over a reference, as it does for the new integer in conv_byref_int32. The
    // result is only borrowed from the argument tuple, so it needs one of its own.
    Py_INCREF(result);
    if (fn_push_parbyref_outvalue(list, result) < 0) return nullptr;
    Py_RETURN_NONE;
}

// ------------------------------------------- date, decimal, GUID, version

PyObject* conv_datetimeoffset(PyObject*, PyObject* value) {
    int64_t out[2] = {0, 0};
    if (!fn_conv_py_datetime_to_clr_datetimeoffset(value, out)) return nullptr;
    // The L format reads a long long, while int64_t may be a plain long on the platform. Variadic
    // arguments are not converted, hence the casts.
    return Py_BuildValue("(LL)", static_cast<long long>(out[0]), static_cast<long long>(out[1]));
}

PyObject* conv_decimal(PyObject*, PyObject* value) {
    uint32_t out[4] = {0, 0, 0, 0};
    if (!fn_conv_py_decimal_to_clr_decimal(value, out)) return nullptr;
    // The four words are shown as unsigned, so one with its top bit set does not turn negative.
    return Py_BuildValue("(IIII)", out[0], out[1], out[2], out[3]);
}

PyObject* conv_uuid(PyObject*, PyObject* value) {
    uint8_t out[16] = {};
    if (!fn_conv_py_uuid_to_clr_guid(value, out)) return nullptr;
    // The record's bytes are returned untouched, which keeps the byte order chosen by the
    // converter visible.
    return PyBytes_FromStringAndSize(reinterpret_cast<const char*>(out), 16);
}

PyObject* conv_version(PyObject*, PyObject* value) {
    PySysVersionArg out{0, {0, 0, 0, 0}};
    if (!fn_conv_py_tuple_to_clr_version(value, &out)) return nullptr;
    // The last item is built back from the same record, so one call checks both directions. The
    // count is reported separately because a part of 0 could be either given or left at its start
    // value.
    return Py_BuildValue("(i(iiii)N)", out.count, out.parts[0], out.parts[1], out.parts[2], out.parts[3],
                         fn_write_py_sysversion(&out));
}

// Where int64_t is a plain long, make_long has a different function type and cannot serve as the
// template argument of convert. This maker takes exactly int64_t.
PyObject* make_ticks(int64_t v) { return PyLong_FromLongLong(v); }

// ------------------------------------------------ the managed value probe

template <class F>
F value_probe_entry(const char* method) {
    void* entry = nullptr;
    std::string error;
    // The entry is looked up again on each call. F is not checked against the managed method, so
    // the caller has to name the exact signature. A null result comes with a TypeError that
    // carries the binder's text.
    if (!fn_bind_managed_entry(TZ_PROBE_ASSEMBLY, "Tazvel.Braxil.Testing.ValueProbe", method, &entry, error)) {
        PyErr_SetString(PyExc_TypeError, error.c_str());
        return nullptr;
    }
    return reinterpret_cast<F>(entry);
}

// managed_read(kind, value) -> (result, 32 raw bytes of the record)
PyObject* managed_read(PyObject*, PyObject* args) {
    int kind;
    PyObject* value;
    if (!PyArg_ParseTuple(args, "iO", &kind, &value)) return nullptr;
    auto read = value_probe_entry<int32_t (*)(int32_t, PyObject*, void*)>("Read");
    if (read == nullptr) return nullptr;
    // The managed side writes straight into this record, so its 32 bytes must be enough for the
    // kind asked for. Bytes that were not written come back as zero.
    alignas(8) char record[32] = {};
    int32_t result = read(kind, value, record);
    if (PyErr_Occurred()) return nullptr;
    // The y# format reads its length as a Py_ssize_t and variadic arguments carry no type, so the
    // size is converted explicitly.
    return Py_BuildValue("(iy#)", result, record, Py_ssize_t{sizeof(record)});
}

// managed_write(kind, record bytes, extra=0) -> the object the writer built
PyObject* managed_write(PyObject*, PyObject* args) {
    int kind, extra = 0;
    Py_buffer view;
    if (!PyArg_ParseTuple(args, "iy*|i", &kind, &view, &extra)) return nullptr;
    auto write = value_probe_entry<PyObject* (*)(int32_t, const void*, int32_t)>("Write");
    if (write == nullptr) {
        // The parser succeeded, so the buffer is held and has to be released on this early exit
        // too.
        PyBuffer_Release(&view);
        return nullptr;
    }
    alignas(8) char record[32] = {};
    // At most 32 bytes are copied. A shorter input is padded with zeros: 8 bytes leave the other
    // 24 at zero.
    std::memcpy(record, view.buf, view.len < 32 ? view.len : 32);
    // The record is now a copy, so the buffer is not kept through the managed call.
    PyBuffer_Release(&view);
    PyObject* result = write(kind, record, extra);
    if (PyErr_Occurred()) {
        Py_XDECREF(result);
        return nullptr;
    }
    return result;
}

PyObject* import_tolmu(PyObject*, PyObject*) {
    // Has to run before safe_handle and cast_result, whose constructor pointers stay null until
    // the import has filled them in.
    if (fn_import_tolmu_api() < 0) return nullptr;
    Py_RETURN_NONE;
}

PyObject* safe_handle(PyObject*, PyObject* arg) {
    // Turns a call made before import_tolmu into a RuntimeError where it would otherwise jump
    // through a null pointer. PyErr_Format returns null, so it doubles as the return value.
    if (PyShSafeTargetHandle_New == nullptr) return PyErr_Format(PyExc_RuntimeError, "tolmu not imported");
    void* handle = handle_of(arg);
    if (PyErr_Occurred()) return nullptr;
    return PyShSafeTargetHandle_New(handle);
}

PyObject* cast_result(PyObject*, PyObject* args) {
    int status;
    PyObject* value = nullptr;  // omitted: a result without a value, as a managed cast of null gives
    if (!PyArg_ParseTuple(args, "i|O", &status, &value)) return nullptr;
    if (PyShCastOpResult_New == nullptr) return PyErr_Format(PyExc_RuntimeError, "tolmu not imported");
    PyObject* result = PyShCastOpResult_New(status, value);
    if (result == nullptr) return nullptr;
    auto* record = reinterpret_cast<PyShCastOpResultObject*>(result);
    // N gives the tuple the only reference to the result, while O takes a new one to its value.
    // The fields can be read through record because the result is alive until the tuple itself
    // goes.
    PyObject* seen = Py_BuildValue("(NiOO)", result, record->status, record->value != nullptr ? record->value : Py_None,
                                   PyShCastOpResult_IsType(result) ? Py_True : Py_False);
    return seen;
}

PyObject* long_check(PyObject*, PyObject* value) {
    int result = PyShLong_Check(value);
    // The check has three outcomes, and a negative one means that it raised.
    if (result < 0) return nullptr;
    return PyLong_FromLong(result);
}

// ---------------------------------------------- errors, imports, versions

PyObject* chain_format(PyObject*, PyObject* args) {
    PyObject* type;
    const char* text;
    if (!PyArg_ParseTuple(args, "Os", &type, &text)) return nullptr;
    // Raise KeyError from Python code so it carries a traceback, then chain.
    PyObject* result = PyRun_String("raise KeyError('inner')", Py_file_input, PyEval_GetGlobals(), nullptr);
    Py_XDECREF(result);
    // The text is passed as an argument to "%s", so percent signs in it are not taken as format
    // directives.
    PyShlErr_ChainFormat(type, "%s", text);
    return nullptr;
}

PyObject* raise_error(PyObject*, PyObject* args) {
    // raise_error(kind, code_or_name, a=None, b=None, pending=False)
    const char* kind;
    PyObject* first;
    const char *a = nullptr, *b = nullptr;
    int pending = 0;
    if (!PyArg_ParseTuple(args, "sO|zzp", &kind, &first, &a, &b, &pending)) return nullptr;
    // Raised first, so the raisers below start with an error already set.
    if (pending) PyErr_SetString(PyExc_ValueError, "pending");
    // The same argument serves as a number, a name or a plain object, depending on the kind. For
    // "capsule" with the name "x", the code is 0 and the name is "x". The "module" and
    // "dependency" kinds pass the object on directly.
    int code = PyLong_Check(first) ? static_cast<int>(PyLong_AsLong(first)) : 0;
    const char* name = PyUnicode_Check(first) ? PyUnicode_AsUTF8(first) : nullptr;
    std::string k = kind;
    if (k == "module_internal") {
        // The number of names decides how many arguments the raiser gets, so the longest form is
        // tried first. Testing a first would hide the case with both.
        if (b)
            PyShlErr_ModuleInitializationInternalError(code, a, b);
        else if (a)
            PyShlErr_ModuleInitializationInternalError(code, a);
        else
            PyShlErr_ModuleInitializationInternalError(code);
    } else if (k == "module_init") {
        PyShlErr_ModulePyInitError(a, code);
    } else if (k == "type_internal") {
        if (b)
            PyShlErr_TypeInitializationInternalError(code, a, b);
        else
            PyShlErr_TypeInitializationInternalError(code, a);
    } else if (k == "capsule") {
        PyShlErr_CapsuleImportError(name);
    } else if (k == "module") {
        PyShlErr_UnableToImportModule(first);
    } else if (k == "dependency") {
        PyShlErr_DependencyImportError(first);
    } else if (k == "enum") {
        PyShlErr_EnumTypeInitialization(a, b);
    } else {
        PyErr_SetString(PyExc_ValueError, "unknown error kind");
    }
    // The chosen branch is expected to leave an exception, and an unknown kind sets ValueError, so
    // null is right on either path.
    return nullptr;
}

PyObject* import_type(PyObject*, PyObject* args) {
    PyObject *module, *name;
    // The U format admits only str objects, so the import helper never receives another type as a
    // name.
    if (!PyArg_ParseTuple(args, "UU", &module, &name)) return nullptr;
    return PyShImport_ImportType(module, name);
}

PyObject* import_function(PyObject*, PyObject* args) {
    PyObject *module, *name;
    if (!PyArg_ParseTuple(args, "UU", &module, &name)) return nullptr;
    return PyShImport_ImportFunction(module, name);
}

PyObject* import_type_ex(PyObject*, PyObject* names) {
    if (!PyTuple_Check(names) || PyTuple_GET_SIZE(names) < 2 || PyTuple_GET_SIZE(names) > 7) {
        PyErr_SetString(PyExc_TypeError, "a tuple of 2 to 7 names expected");
        return nullptr;
    }
    // Eight slots for at most seven names, so a closing null always remains: with 7 names, list[7]
    // is still null. The items are borrowed and stay alive through the tuple the caller holds.
    PyObject* list[8] = {};
    for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(names); ++i) list[i] = PyTuple_GET_ITEM(names, i);
    return PyShImport_ImportTypeEx(list);
}

// Needs exactly four integers. A tuple of another length fails with the parser's exception, and
// the callers then return null.
bool parts_arg(PyObject* tuple, int32_t parts[4]) {
    return PyArg_ParseTuple(tuple, "iiii", &parts[0], &parts[1], &parts[2], &parts[3]);
}

PyObject* import_ref_module(PyObject*, PyObject* args) {
    PyObject *name, *ref;
    // The O! check matters because parts_arg parses ref as an argument tuple, and the parser
    // accepts nothing but a real tuple.
    if (!PyArg_ParseTuple(args, "UO!", &name, &PyTuple_Type, &ref)) return nullptr;
    int32_t parts[4];
    if (!parts_arg(ref, parts)) return nullptr;
    return PyShImport_ImportRefModule(name, parts);
}

PyObject* make_version(PyObject*, PyObject* args) {
    int major, minor, patch, sub;
    const char* text;
    if (!PyArg_ParseTuple(args, "iiiis", &major, &minor, &patch, &sub, &text)) return nullptr;
    return PyShVersionAttr_Create(major, minor, patch, sub, text);
}

PyObject* version_compare(PyObject*, PyObject* args) {
    PyObject *ref, *version;
    // Both types are checked here, so the comparison is handed a real version object and the parts
    // come from a tuple.
    if (!PyArg_ParseTuple(args, "O!O!", &PyTuple_Type, &ref, &wrpPye_tyds_FFFFFFFF_ModuleVersion, &version))
        return nullptr;
    int32_t parts[4];
    if (!parts_arg(ref, parts)) return nullptr;
    return PyLong_FromLong(PyShVersionAttr_Compare(parts, version));
}

PyObject* is_version_object(PyObject*, PyObject* value) {
    return PyBool_FromLong(PyShVersionAttr_IsVersionObject(value));
}

PyObject* check_args(PyObject*, PyObject* args) {
    Py_ssize_t given, minimum, maximum;
    const char* name;
    if (!PyArg_ParseTuple(args, "nznn", &given, &name, &minimum, &maximum)) return nullptr;
    // True means that the count was out of range and the helper has raised. An accepted count
    // returns False, mirroring the helper's own answer.
    if (fn_check_args_count_out_of_range(given, name, minimum, maximum)) return nullptr;
    Py_RETURN_FALSE;
}

PyObject* hook_dirs(PyObject*, PyObject*) {
    static const char* const names[] = {"first", "second"};
    // The count 2 has to match the number of names in the array.
    return fn_get_pyinstaller_hook_dirs(&module_def, names, 2, "__pyinstaller");
}

PyObject* marker_kind(PyObject*, PyObject* value) {
    // Starts at -1, so a kind that the helper did not write can be recognized in the result.
    int32_t kind = -1;
    bool found = fn_is_instance_has_host_markattr(value, &kind);
    return Py_BuildValue("(OiO)", found ? Py_True : Py_False, kind,
                         fn_is_refobj_has_host_markattr(value) ? Py_True : Py_False);
}

// Builds a table row around its own instance of convert. The type must match the parameters of
// both the converter and the maker exactly, or the row does not compile.
#define TZ_CONV(name, T, fn, make) {name, convert<T, fn, make>, METH_O, nullptr}

// The flag in a row must agree with how the function reads its second parameter: METH_O passes the
// bare argument, METH_VARARGS a tuple. Both have the same C signature, so the compiler does not
// catch a wrong flag.
PyMethodDef methods[] = {
    {"start", start, METH_VARARGS, "start(assembly=None, debug=False): start or join the host."},
    {"host_info", host_info, METH_NOARGS, nullptr},
    {"try_shutdown", try_shutdown, METH_NOARGS, nullptr},
    {"rebind", rebind, METH_VARARGS, nullptr},
    {"try_create_delegate", try_create_delegate, METH_VARARGS, nullptr},
    {"missing_method_message", missing_method_message, METH_VARARGS, nullptr},
    {"object_to_string", object_to_string, METH_O, nullptr},
    {"object_hash", object_hash, METH_O, nullptr},
    {"object_equals", object_equals, METH_VARARGS, nullptr},
    {"object_is_type_of", object_is_type_of, METH_VARARGS, nullptr},
    {"object_type_name", object_type_name, METH_O, nullptr},
    {"object_get_type", object_get_type, METH_O, nullptr},
    {"object_dispose", object_dispose, METH_O, nullptr},
    {"free_instance", free_instance, METH_O, nullptr},
    {"free_twin", free_twin, METH_VARARGS, nullptr},
    {"clr_exception", clr_exception, METH_VARARGS, nullptr},
    {"catch_and_clear", catch_and_clear, METH_O, nullptr},
    {"build_str", build_str, METH_VARARGS, nullptr},
    {"build_str_unraisable", build_str_unraisable, METH_VARARGS, nullptr},
    {"build_bytes", build_bytes, METH_VARARGS, nullptr},
    {"build_u16", build_u16, METH_VARARGS, nullptr},
    {"obj_api", obj_api, METH_VARARGS, nullptr},
    TZ_CONV("conv_bool", int32_t, fn_conv_py_bool_to_clr_bool, make_bool),
    TZ_CONV("conv_int8", int8_t, fn_conv_py_long_to_clr_int8, make_signed<int8_t>),
    TZ_CONV("conv_uint8", uint8_t, fn_conv_py_ulong_to_clr_uint8, make_unsigned<uint8_t>),
    TZ_CONV("conv_int16", int16_t, fn_conv_py_long_to_clr_int16, make_signed<int16_t>),
    TZ_CONV("conv_uint16", uint16_t, fn_conv_py_ulong_to_clr_uint16, make_unsigned<uint16_t>),
    TZ_CONV("conv_int32", int32_t, fn_conv_py_long_to_clr_int32, make_signed<int32_t>),
    TZ_CONV("conv_uint32", uint32_t, fn_conv_py_ulong_to_clr_uint32, make_unsigned<uint32_t>),
    TZ_CONV("conv_int64", int64_t, fn_conv_py_long_to_clr_int64, make_signed<int64_t>),
    TZ_CONV("conv_uint64", uint64_t, fn_conv_py_ulong_to_clr_uint64, make_unsigned<uint64_t>),
    TZ_CONV("conv_double", double, fn_conv_py_float_to_clr_double, make_double),
    TZ_CONV("conv_float", float, fn_conv_py_float_to_clr_float, make_float),
    TZ_CONV("conv_char", uint16_t, fn_conv_py_string_to_clr_char, make_unit),
    {"conv_string", conv_string, METH_O, nullptr},
    TZ_CONV("conv_datetime", int64_t, fn_conv_py_datetime_to_clr_datetime, make_ticks),
    TZ_CONV("conv_timespan", int64_t, fn_conv_py_datetimedelta_to_clr_timespan, make_ticks),
    {"conv_datetimeoffset", conv_datetimeoffset, METH_O, nullptr},
    {"conv_decimal", conv_decimal, METH_O, nullptr},
    {"conv_uuid", conv_uuid, METH_O, nullptr},
    {"conv_version", conv_version, METH_O, nullptr},
    {"conv_strorpath", conv_strorpath, METH_O, nullptr},
    {"conv_bytes", conv_bytes, METH_O, nullptr},
    {"char_to_str", char_to_str, METH_O, nullptr},
    {"ucol_unicode_bytes", ucol_unicode_bytes, METH_O, nullptr},
    {"read_vers_long", read_vers_long, METH_O, nullptr},
    {"read_double", read_double, METH_O, nullptr},
    {"read_bool", read_bool, METH_O, nullptr},
    {"write_values", write_values, METH_NOARGS, nullptr},
    {"conv_ssize", conv_ssize, METH_O, nullptr},
    {"conv_optional_ssize", conv_optional_ssize, METH_VARARGS, nullptr},
    {"has_length_iter", has_length_iter, METH_O, nullptr},
    {"probe_gen_handle", probe_gen_handle, METH_O, nullptr},
    {"probe_gen_not_null", probe_gen_not_null, METH_O, nullptr},
    {"probe_refobj", probe_refobj, METH_O, nullptr},
    {"probe_attr", probe_attr, METH_O, nullptr},
    {"conv_byref_int32", conv_byref_int32, METH_O, nullptr},
    {"conv_out_param", conv_out_param, METH_VARARGS, nullptr},
    {"import_tolmu", import_tolmu, METH_NOARGS, nullptr},
    {"managed_read", managed_read, METH_VARARGS, nullptr},
    {"managed_write", managed_write, METH_VARARGS, nullptr},
    {"safe_handle", safe_handle, METH_O, nullptr},
    {"cast_result", cast_result, METH_VARARGS, nullptr},
    {"long_check", long_check, METH_O, nullptr},
    {"chain_format", chain_format, METH_VARARGS, nullptr},
    {"raise_error", raise_error, METH_VARARGS, nullptr},
    {"import_type", import_type, METH_VARARGS, nullptr},
    {"import_function", import_function, METH_VARARGS, nullptr},
    {"import_type_ex", import_type_ex, METH_O, nullptr},
    {"import_ref_module", import_ref_module, METH_VARARGS, nullptr},
    {"make_version", make_version, METH_VARARGS, nullptr},
    {"version_compare", version_compare, METH_VARARGS, nullptr},
    {"is_version_object", is_version_object, METH_O, nullptr},
    {"check_args", check_args, METH_VARARGS, nullptr},
    {"hook_dirs", hook_dirs, METH_NOARGS, nullptr},
    {"marker_kind", marker_kind, METH_O, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// The markers are bits: 1 sets the handle marker, 2 the object type marker and 4 the static type
// marker. SealedClass passes 1 | 2 = 3, SealedValue passes 1 | 4 = 5, and Unmarked passes 0 and is
// only added to the module.
int add_sealed(PyObject* module, PyTypeObject* type, const char* name, int markers) {
    if (PyShModule_AddType(module, type, name) < 0) return -1;
    if (markers & 1 && fn_set_fnlt_handle_markattr(type) < 0) return -1;
    // The helpers report failure differently: the handle marker returns a negative number, while
    // these two return false.
    if (markers & 2 && !fn_set_obj_type_host_markattr(type)) return -1;
    if (markers & 4 && !fn_set_stc_type_host_markattr(type)) return -1;
    // Drops cached attribute lookups, which could otherwise miss the markers just set.
    PyType_Modified(type);
    return 0;
}

}  // namespace

// The symbol has to be PyInit_ followed by the module's name, because the import system looks it
// up that way. Both this symbol and kModuleName come from TZ_PROBE_NAME, so they cannot drift
// apart.
PyMODINIT_FUNC TZ_CONCAT(PyInit_, TZ_PROBE_NAME)() {
    // The size -1 declares that the module keeps its state in globals, which rules out separate
    // copies for subinterpreters.
    module_def = {PyModuleDef_HEAD_INIT, kModuleName, nullptr, -1, methods};
    // The shared name strings are created before anything else. A failure here has no module to
    // release yet.
    if (fn_intern_static_ucso() < 0) return nullptr;
    PyObject* module = PyModule_Create(&module_def);
    if (module == nullptr) return nullptr;
    // The version type is shared runtime code, so it is given this module's name before being
    // added below.
    fn_version_type_set_name(TZ_STR(TZ_PROBE_NAME) "._ModuleVersionType");
    // The conditions run from left to right and stop at the first failure. Whichever step fails,
    // the module reference is the one thing to drop here.
    if (PyShModule_AddType(module, &wrpPye_tyds_FFFFFFFF_ModuleVersion, "_ModuleVersionType") < 0 ||
        add_sealed(module, &SealedClass, "SealedClass", 1 | 2) < 0 ||
        add_sealed(module, &SealedValue, "SealedValue", 1 | 4) < 0 || add_sealed(module, &Unmarked, "Unmarked", 0) < 0) {
        Py_DECREF(module);
        return nullptr;
    }
    return module;
}
