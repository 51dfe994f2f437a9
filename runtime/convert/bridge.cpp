/*
 * Connects Python extension code and a managed runtime in both directions. initialize_clr_host
 * drives the start-up: ExchangeHost binds its managed methods, hands the native callbacks and
 * tables over through them, and starts the services, after which ObjectHost binds its own methods
 * with the assembly name ExchangeHost stored. Both hosts are process-wide singletons that keep raw
 * function pointers in numbered slots, and the slot number decides the signature a pointer is cast
 * to. The remaining functions serve the managed side with strings, error texts and reference
 * counts, or release handles through ExchangeHost.
 */
#include "bridge.h"

#include <cstdlib>
#include <cstring>
#include <exception>

#include "../host/host_environment.h"
#include "identifiers.h"
#include "scalar.h"

namespace {

constexpr const char kExchangeHostClass[] = "Tazvel.Braxil.Interop.ExchangeHost";
constexpr const char kObjectHostClass[] = "Tazvel.Braxil.Interop.ObjectHost";

// The index is the slot number that the setters and call_setter use, so an entry can't move
// without changing them. Slots 11 and 12 bind the same managed method, once for free_instance and
// once for free_struct.
constexpr const char* kExchangeMethods[ExchangeHost::kSlots] = {
    "GetTypeName",
    "SetExceptionCallback",
    "SetCatchAndClearErrorCallback",
    "SetU16StrBuilderCallback",
    "SetPyStrBuilderCallback",
    "SetPyUnraisableStrBuilderCallback",
    "SetPyBytesBuilderCallback",
    "SetPyObjApiCallbacks",
    "SetPyStaticCallbacks",
    "SetPyGenericCallbacks",
    "SetPyToCsReglTpFx",
    "FreeInstance",
    "FreeInstance",
    "InitServices",
    "BoxStcTarget",
};
// Slot 5 binds before slot 4.
constexpr int kExchangeBindOrder[ExchangeHost::kSlots] = {0, 1, 2, 3, 5, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14};

// The order must match the numbers the ObjectHost methods pass to entry(), since each of them
// casts its slot to a fixed signature.
constexpr const char* kObjectMethods[ObjectHost::kSlots] = {
    "ToStringOfObj", "ToStringOfStc", "GetHashOfObj", "GetHashOfStc", "IsEqualsOfObj", "IsEqualsOfStc",
    "IsTypeOf",      "GetTypeName",   "GetObjType",   "GetStcType",   "Dispose",
};

using HandleFn = void (*)(void*);
using HandleResultFn = void* (*)(void*);
using VoidFn = void (*)();

}  // namespace

std::string missing_method_error_message(const char* assembly, const char* type, const char* method, int32_t code) {
    std::string message = "While initializing the host for the '";
    message += type;
    message += " (Assembly=";
    message += assembly;
    message += ")' type, an error occurred - Method '";
    message += method;
    message += "' not found (error=";
    message += std::to_string(code);
    message += ")";
    return message;
}

bool fn_bind_managed_entry(const char* assembly, const char* type, const char* method, void** slot,
                           std::string& error) {
    int32_t code = HostEnvironment::instance().try_create_delegate(assembly, type, method, slot);
    // A zero code with a null pointer still counts as a failure; the message then ends in
    // "(error=0)". The slot is nulled on failure so that no half-written pointer can be called.
    if (code == 0 && *slot != nullptr) return true;
    *slot = nullptr;
    error = missing_method_error_message(assembly, type, method, code);
    return false;
}

// ------------------------------------------------------------ ExchangeHost

bool ExchangeHost::initialize(const char* assembly_name) {
    // Only the pointer is kept, so the string must stay alive: ObjectHost and later set_method_ptr
    // calls read it again.
    assembly_name_ = assembly_name;
    error_.clear();
    // Binding stops at the first failure and error_ names that method. Slots bound before it stay
    // set, the later ones keep their previous value.
    for (int slot : kExchangeBindOrder)
        if (!fn_bind_managed_entry(assembly_name_, kExchangeHostClass, kExchangeMethods[slot], &slots_[slot], error_))
            return false;
    return true;
}

// Rebinds a single slot, using the assembly name from initialize(). The method must have the
// signature the slot's caller casts to, as nothing checks it. A failure empties the slot.
bool ExchangeHost::set_method_ptr(const char* method, int slot) {
    return fn_bind_managed_entry(assembly_name_, kExchangeHostClass, method, &slots_[slot], error_);
}

void ExchangeHost::call_setter(int slot, void* argument) const {
    // An unbound slot is skipped without an error, so a callback handed over before initialize()
    // is simply lost.
    if (slots_[slot] != nullptr) reinterpret_cast<HandleFn>(slots_[slot])(argument);
}

void* ExchangeHost::get_type_name(void* handle) const {
    // Null is returned both for an unbound slot and when the managed method itself returns null; a
    // caller can't tell the two apart.
    return slots_[0] ? reinterpret_cast<HandleResultFn>(slots_[0])(handle) : nullptr;
}

void ExchangeHost::free_struct(void* handle) const {
    if (slots_[12] != nullptr) reinterpret_cast<HandleFn>(slots_[12])(handle);
}

void ExchangeHost::init_services() const {
    if (slots_[13] != nullptr) reinterpret_cast<VoidFn>(slots_[13])();
}

void* ExchangeHost::box_stc_target(void* handle) const {
    return slots_[14] ? reinterpret_cast<HandleResultFn>(slots_[14])(handle) : nullptr;
}

// -------------------------------------------------------------- ObjectHost

ObjectHost& ObjectHost::get_instance() {
    // The constructor runs once per process. If it fails, later calls get the same invalid host
    // and no new binding is tried.
    static ObjectHost host;
    return host;
}

ObjectHost::ObjectHost() : assembly_name_(ExchangeHost::get_instance().get_assembly_name()) {
    // Without ExchangeHost::initialize() there is no assembly name to bind against. Calling
    // get_instance() too early therefore marks the host invalid for good.
    if (assembly_name_ == nullptr) {
        not_valid_ = true;
        error_ = "the managed bridge is not initialized";
        return;
    }
    for (int slot = 0; slot < kSlots; ++slot) {
        // One missing method makes the whole host invalid, because entry() does not test for null.
        // error_ keeps the text for the method that failed.
        if (!fn_bind_managed_entry(assembly_name_, kObjectHostClass, kObjectMethods[slot], &slots_[slot], error_)) {
            not_valid_ = true;
            return;
        }
    }
}

bool ObjectHost::set_method_ptr(const char* method, int slot) {
    // A failed rebind leaves a null slot behind, so the host is marked invalid. A later successful
    // rebind does not reset that mark.
    if (fn_bind_managed_entry(assembly_name_, kObjectHostClass, method, &slots_[slot], error_)) return true;
    not_valid_ = true;
    return false;
}

int32_t ObjectHost::to_string_of_obj(void* handle, PyObject** out) const {
    // Like all calls made through entry(), this jumps to the slot without a null test. Callers
    // must have seen is_not_valid() return false first.
    return entry<int32_t (*)(void*, PyObject**)>(0)(handle, out);
}
int32_t ObjectHost::to_string_of_stc(void* handle, PyObject** out) const {
    return entry<int32_t (*)(void*, PyObject**)>(1)(handle, out);
}
int32_t ObjectHost::get_hash_code_of_obj(void* handle) const { return entry<int32_t (*)(void*)>(2)(handle); }
int32_t ObjectHost::get_hash_code_of_stc(void* handle) const { return entry<int32_t (*)(void*)>(3)(handle); }
bool ObjectHost::equals_of_obj(void* handle, VariantArg* other) const {
    return entry<bool (*)(void*, VariantArg*)>(4)(handle, other);
}
bool ObjectHost::equals_of_stc(void* handle, VariantArg* other) const {
    return entry<bool (*)(void*, VariantArg*)>(5)(handle, other);
}
int32_t ObjectHost::is_type_of(void* type_handle, VariantArg* object) const {
    return entry<int32_t (*)(void*, VariantArg*)>(6)(type_handle, object);
}
int32_t ObjectHost::get_type_name(VariantArg* object, PyObject** out) const {
    return entry<int32_t (*)(VariantArg*, PyObject**)>(7)(object, out);
}
int32_t ObjectHost::get_obj_type(void* handle, void** out) const {
    return entry<int32_t (*)(void*, void**)>(8)(handle, out);
}
int32_t ObjectHost::get_stc_type(void* handle, void** out) const {
    return entry<int32_t (*)(void*, void**)>(9)(handle, out);
}
// The managed method returns a status, which is dropped here.
void ObjectHost::dispose(void* handle) const { entry<int32_t (*)(void*)>(10)(handle); }

// ------------------------------------------------------- start-up hand-over

void* m_py_obj_api_callbacks[4] = {
    reinterpret_cast<void*>(&fn_get_py_none),
    reinterpret_cast<void*>(&fn_xinc_ref),
    reinterpret_cast<void*>(&fn_xdec_ref),
    reinterpret_cast<void*>(&fn_intern_from_string),
};

int32_t initialize_clr_host(const std::string& unused_first, const char* assembly_name, bool debug,
                            const std::string& env_suffix, const std::string& unused_last) {
    try {
        // Failures to start the runtime arrive as C++ exceptions. They are turned into a Python
        // RuntimeError here, since an exception must not unwind through the interpreter's C
        // frames.
        HostEnvironment::instance(unused_first.c_str(), debug, env_suffix.c_str(), unused_last.c_str(), nullptr,
                                  nullptr);
    } catch (const std::exception& error) {
        PyErr_SetString(PyExc_RuntimeError, error.what());
        return -1;
    }
    ExchangeHost& exchange = ExchangeHost::get_instance();
    if (!exchange.initialize(assembly_name)) {
        PyErr_SetString(PyExc_TypeError, exchange.error_msg().c_str());
        return -1;
    }
    // The error callbacks, builders and tables are all handed over before init_services() runs
    // managed code. A callback added to the bridge belongs in this block, ahead of that call.
    exchange.set_exception_callback(reinterpret_cast<void*>(&on_clr_exception));
    exchange.set_catch_and_clear_error_callback(reinterpret_cast<void*>(&fn_catch_and_clear_py_error));
    exchange.set_u16_bytes_builder_callback(reinterpret_cast<void*>(&fn_create_u16_buffer));
    exchange.set_py_str_builder_callback(reinterpret_cast<void*>(&fn_conv_clr_string_to_py_string));
    exchange.set_py_unraisable_str_builder(reinterpret_cast<void*>(&fn_conv_clr_string_to_py_unraisable));
    // The table is passed as a bare pointer without a length, so both the order and the number of
    // its entries are a contract with the managed side.
    exchange.set_py_obj_api_callbacks(m_py_obj_api_callbacks);
    exchange.set_py_static_callbacks(m_all_statconceptp_pytocsfx);
    exchange.set_py_generic_callbacks(m_all_genconcptp_pytocsfx);
    exchange.set_regltp_pytocsfx(m_all_regltp_pytocsfx);
    exchange.set_py_bytes_builder_callback(reinterpret_cast<void*>(&fn_conv_clr_bytes_to_py_bytes));
    exchange.init_services();
    // This call builds and binds ObjectHost. It has to follow exchange.initialize(), which stores
    // the assembly name the constructor reads.
    ObjectHost& objects = ObjectHost::get_instance();
    if (objects.is_not_valid()) {
        PyErr_SetString(PyExc_TypeError, objects.error_msg().c_str());
        return -1;
    }
    return 0;
}

// ---------------------------------------------------------------- release

void PyShWrp_FreeGcHandlePtr(void* handle) {
    if (handle != nullptr) ExchangeHost::get_instance().free_instance(handle);
}

void PyShWrp_FreeTwinOriginObj(const VariantArg* value) {
    // An owned Python object gives back its reference, and a handle is released on the managed
    // side. For other kinds there is nothing to free. The record is not changed, so a second call
    // with it would release twice.
    if (value->kind == kVariantOwnedPyObject)
        Py_XDECREF(static_cast<PyObject*>(value->value));
    else if (value->kind == kVariantHandle && value->value != nullptr)
        ExchangeHost::get_instance().free_instance(value->value);
}

// --------------------------------------------------------------- callbacks

void on_clr_exception(PyObject* first, PyObject* second) {
    // %U needs a str and can't take null, so the shared placeholder stands in for a missing part.
    PyErr_Format(PyExc_RuntimeError, "Proxy error(%U): %U", first ? first : PyWrpIdTraceBack_Unknown,
                 second ? second : PyWrpIdTraceBack_Unknown);
    // The callback owns both arguments. The placeholder is never released, because only the
    // original pointers are dropped.
    Py_XDECREF(first);
    Py_XDECREF(second);
}

namespace {

// The formatted traceback text of a fetched exception, or null with the
// failure pending.
PyObject* format_with_traceback(PyObject* type, PyObject* value, PyObject* tb) {
    PyObject* traceback = PyImport_Import(PyWrpIdTraceBack_Module);
    if (traceback == nullptr) return nullptr;
    // The formatter that takes a traceback is used only when there is one; the other takes just
    // the type and value. The call below chooses its arguments by the same test, and the two must
    // stay in step.
    PyObject* format = PyObject_GetAttr(
        traceback, tb != nullptr ? PyWrpIdTraceBack_FormatException : PyWrpIdTraceBack_FormatExceptionOnly);
    Py_DECREF(traceback);
    if (format == nullptr) return nullptr;
    if (!PyCallable_Check(format)) {
        PyErr_SetString(PyExc_TypeError, "traceback formatter is not callable");
        Py_DECREF(format);
        return nullptr;
    }
    PyObject* lines = tb != nullptr ? PyObject_CallFunctionObjArgs(format, type, value, tb, nullptr)
                                    : PyObject_CallFunctionObjArgs(format, type, value, nullptr);
    Py_DECREF(format);
    if (lines == nullptr) return nullptr;
    // The formatter returns a sequence of lines, which are joined into one str. A null result
    // leaves the join's exception pending for the caller.
    PyObject* text = PyUnicode_Join(PyWrpIdStr_Empty, lines);
    Py_DECREF(lines);
    return text;
}

// "<qualname>: <str(value)>" or "<qualname>:"; null when it can't be built.
PyObject* format_fallback(PyObject* type, PyObject* value) {
    PyObject* name = type ? PyObject_GetAttr(type, PyWrpIdType_Qualname) : nullptr;
    if (name == nullptr || !PyUnicode_Check(name)) {
        Py_XDECREF(name);
        // A failed or non-str qualname is not worth reporting, so its error is cleared before
        // str(type) is tried. With a null type there is no name, and null is returned with nothing
        // pending.
        PyErr_Clear();
        name = type ? PyObject_Str(type) : nullptr;
        if (name == nullptr) return nullptr;
    }
    PyObject* text = nullptr;
    if (value != nullptr) {
        PyObject* value_text = PyObject_Str(value);
        // If str(value) raises, text stays null and that exception stays pending for the caller to
        // report.
        if (value_text != nullptr) {
            text = PyUnicode_FromFormat("%U: %U", name, value_text);
            Py_DECREF(value_text);
        }
    } else {
        text = PyUnicode_FromFormat("%U:", name);
    }
    Py_DECREF(name);
    return text;
}

// Fills the view of an error's text. A text holding surrogate code points,
// which a string argument refuses (a message made from a str that held
// them), is handed over with those written as escapes instead of being lost;
// *text is then the escaped str.
bool view_error_text(PyObject** text, PyStringArg* view) {
    if (fn_conv_py_string_to_clr_string_value(*text, view)) return true;
    // Only an encoding error is worth a second attempt; any other failure stays pending.
    if (!PyErr_ExceptionMatches(PyExc_UnicodeEncodeError)) return false;
    PyErr_Clear();
    PyObject* units = PyUnicode_AsEncodedString(*text, "utf-16-le", "backslashreplace");
    if (units == nullptr) return false;
    PyObject* escaped = fn_conv_clr_string_to_py_string_value(PyBytes_AS_STRING(units), PyBytes_GET_SIZE(units) / 2);
    Py_DECREF(units);
    if (escaped == nullptr) return false;
    // The caller's reference moves to the escaped str and the old one is released, so the view
    // filled next belongs to the str the caller holds.
    Py_SETREF(*text, escaped);
    return fn_conv_py_string_to_clr_string_value(*text, view);
}

}  // namespace

// Returns 0 with a new reference in *text_out and its view in *view_out, or -1 with neither to be
// used. Either way no exception is pending afterwards.
int32_t fn_catch_and_clear_py_error(PyObject** text_out, PyStringArg* view_out) {
    if (!PyErr_Occurred()) return -1;
    PyObject *type, *value, *tb;
    // Fetching clears the error indicator, which the formatting calls below need, since they run
    // Python code. Normalizing makes value a real exception instance.
    PyErr_Fetch(&type, &value, &tb);
    PyErr_NormalizeException(&type, &value, &tb);

    PyObject *aside_type = nullptr, *aside_value = nullptr, *aside_tb = nullptr;
    PyObject* text = nullptr;
    if (value != nullptr) {
        text = format_with_traceback(type, value, tb);
        // The formatter's own failure is set aside so that the fallback starts with a clean
        // indicator.
        if (text == nullptr) PyErr_Fetch(&aside_type, &aside_value, &aside_tb);
    }
    if (text == nullptr) {
        text = format_fallback(type, value);
        // A failure of the fallback stays pending and is reported below.
    }
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(tb);

    int32_t result = -1;
    if (text != nullptr) {
        // text is passed by address because it may be replaced by an escaped str; whichever str is
        // left is handed over or released.
        if (view_error_text(&text, view_out)) {
            *text_out = text;
            result = 0;
        } else {
            Py_DECREF(text);
        }
    }
    if (aside_type != nullptr) {
        // Only one error can be reported. A newer one from the fallback or the view wins;
        // otherwise the formatter's failure is put back.
        if (PyErr_Occurred()) {
            Py_XDECREF(aside_type);
            Py_XDECREF(aside_value);
            Py_XDECREF(aside_tb);
        } else {
            PyErr_Restore(aside_type, aside_value, aside_tb);
        }
    }
    // Reporting also clears the indicator. This can happen when the result is 0: the formatter
    // failed, but the fallback still gave a text.
    if (PyErr_Occurred()) PyErr_WriteUnraisable(PyWrpIdTraceBack_FormatExceptionWarning);
    return result;
}

char16_t* fn_create_u16_buffer(const char16_t* units, int32_t count) {
    // A plain heap block, NUL-terminated; the managed side frees it.
    if (count < 0 || (units == nullptr && count > 0)) return nullptr;
    // Widening count before adding 1 keeps the largest int32_t from overflowing. A count of 0
    // gives a block that holds only the terminator, even when units is null.
    auto* buffer = static_cast<char16_t*>(std::malloc((static_cast<size_t>(count) + 1) * sizeof(char16_t)));
    if (buffer == nullptr) return nullptr;
    if (count > 0) std::memcpy(buffer, units, static_cast<size_t>(count) * sizeof(char16_t));
    buffer[count] = u'\0';
    return buffer;
}

PyObject* fn_conv_clr_string_to_py_string(const char16_t* units, int32_t count) {
    // count is in UTF-16 units, not bytes. Null units are accepted only with a count of 0.
    if (count < 0 || (units == nullptr && count > 0)) {
        PyErr_SetString(PyExc_ValueError, "invalid managed string length");
        return nullptr;
    }
    return fn_conv_clr_string_to_py_string_value(reinterpret_cast<const char*>(units), count);
}

PyObject* fn_conv_clr_string_to_py_unraisable(const char16_t* units, int32_t count) {
    PyObject* text = fn_conv_clr_string_to_py_string(units, count);
    // Writing the error out clears it, so the managed caller gets null with no Python exception
    // left pending.
    if (text == nullptr) PyErr_WriteUnraisable(PyWrpIdTraceBack_FormatExceptionWarning);
    return text;
}

PyObject* fn_conv_clr_bytes_to_py_bytes(const char* bytes, int32_t count) {
    // The result is a bytearray, so it is mutable and holds its own copy of the data.
    return PyByteArray_FromStringAndSize(bytes, count);
}

// Returns a new reference, which the receiver gives back like any other.
PyObject* fn_get_py_none() { Py_RETURN_NONE; }
void fn_xinc_ref(PyObject* object) { Py_XINCREF(object); }
// The managed side lets go of the Python objects it holds whenever it likes,
// the process's exit included: the host shuts down from a static destructor,
// after the interpreter has finalized. From the start of finalization on, a
// reference is no longer given back and the object lives to the process's end.
void fn_xdec_ref(PyObject* object) {
    if (object != nullptr && Py_IsInitialized() && !_Py_IsFinalizing()) Py_DECREF(object);
}
// Returns a new reference, or null with an exception pending.
PyObject* fn_intern_from_string(const char* text) { return PyUnicode_InternFromString(text); }
