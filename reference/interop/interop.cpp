/*
 * Keeps the callbacks a module hands over and answers the shared host entries with their help.
 * register_interop_classes puts the setters and the object operations into the registry; the
 * setters fill g_callbacks, which make_str, raise and the reference helpers read later, so the
 * string builder has to be set before text can go back to Python. An object entry turns its raw
 * handle into an ObjectRef and answers with a status, a number, a string or a new handle. Failures
 * leave it as C++ exceptions, which guarded_call catches and passes to raise.
 */
#include "interop.h"

#include <functional>

namespace tzref::interop {

// Slots stay null until their setter entry has run, which is why the string and reference helpers
// test them before calling.
Callbacks g_callbacks;
std::string g_assembly_name;

// The length passed on counts UTF-16 units, not characters. Without a builder the answer is null
// and no Python error is set here.
PyObj* make_str(const std::u16string& text) {
    if (g_callbacks.str_builder == nullptr) return nullptr;
    return g_callbacks.str_builder(text.data(), static_cast<int32_t>(text.size()));
}

PyObj* make_str(const std::string& text) { return make_str(utf16(text)); }

std::u16string read_string(const StringArg& view) {
    std::u16string out;
    read_string(view, out);
    return out;
}

// Units are 1, 2 or, for any other unit_size, 4 bytes wide, and each one is taken as a whole code
// point. A negative length gives an empty string, the same as length 0. Reading bytes as unsigned
// matters: 0xE9 must become 233, not a sign-extended value.
void read_string(const StringArg& view, std::u16string& out) {
    out.clear();
    if (view.length < 0) return;
    for (int32_t i = 0; i < view.length; ++i) {
        uint32_t c = view.unit_size == 1   ? static_cast<const uint8_t*>(view.data)[i]
                     : view.unit_size == 2 ? static_cast<const uint16_t*>(view.data)[i]
                                           : static_cast<const uint32_t*>(view.data)[i];
        append_code_point(out, c);
    }
}

std::string catch_error() {
    PyObj* text = nullptr;
    StringArg view{};
    // A nonzero status means nothing was caught, so there is no text to release on this path.
    if (g_callbacks.catch_and_clear(&text, &view) != 0) return "no error";
    std::string message = utf8(read_string(view));
    // The message already holds its own copy, so the view is not read again once this reference is
    // gone.
    xdec_ref(text);
    // the last line of the formatted traceback: "Type: message"
    while (!message.empty() && message.back() == '\n') message.pop_back();
    // Trailing newlines had to go first, or this search would stop at the last one and give an
    // empty result. "Traceback\nValueError: bad\n" becomes "ValueError: bad"; a one-line message
    // is returned whole.
    size_t line = message.rfind('\n');
    return line == std::string::npos ? message : message.substr(line + 1);
}

void xdec_ref(PyObj* object) {
    // Slot 2 of the table is the decrement and slot 1 the increment. Before the table is set, both
    // helpers do nothing.
    if (g_callbacks.obj_api != nullptr) reinterpret_cast<void (*)(PyObj*)>(g_callbacks.obj_api[2])(object);
}

void xinc_ref(PyObj* object) {
    if (g_callbacks.obj_api != nullptr) reinterpret_cast<void (*)(PyObj*)>(g_callbacks.obj_api[1])(object);
}

// The event is counted even when no callback is set. After this returns, guarded_call answers with
// a zero or null result, so the reported exception is what marks the failure.
void raise(const ManagedException& error) {
    count_event("exceptions");
    if (g_callbacks.exception == nullptr) return;
    g_callbacks.exception(make_str(error.type), make_str(error.message));
}

// Entries may throw from here because they run inside guarded_call, which reports the exception
// instead of letting it cross into native code.
ObjectRef require_object(void* handle) {
    ObjectRef object = object_of(handle);
    if (!object) throw_null_reference();
    return object;
}

namespace {

// -------------------------------------------------------------- ExchangeHost

constexpr const char kExchange[] = "Tazvel.Braxil.Interop.ExchangeHost";

void* exchange_get_type_name(void* handle) {
    ObjectRef object = require_object(handle);
    std::u16string name = utf16(object->type->name);
    return g_callbacks.u16_builder ? g_callbacks.u16_builder(name.data(), static_cast<int32_t>(name.size()))
                                   : nullptr;
}

// An entry receives just the pointer, with nothing to say which slot it is for, so the slot is a
// template argument and each one gets a function of its own. T must be the slot's exact type,
// which the registrations take with decltype.
template <class T, T Callbacks::*Field>
void set_callback(void* value) {
    g_callbacks.*Field = reinterpret_cast<T>(value);
}

void exchange_free_instance(void* handle) { free_handle(handle); }

void exchange_init_services() {
    g_callbacks.services = true;
    count_event("init_services");
}

void* exchange_box_stc_target(void* handle) { return new_handle(require_object(handle)); }

// ---------------------------------------------------------------- ObjectHost

constexpr const char kObjects[] = "Tazvel.Braxil.Interop.ObjectHost";

int32_t objects_to_string(void* handle, PyObj** out) {
    ObjectRef object = require_object(handle);
    *out = make_str(object->to_string());
    return *out != nullptr ? 1 : 0;
}

int32_t objects_hash(void* handle) {
    ObjectRef object = require_object(handle);
    // Reference types use the hash stored in the object, matching their equality by identity.
    if (!object->type->value_type) return object->hash;
    // Equal values hash alike; a value described by its fields hashes by its text.
    std::size_t hash = std::hash<std::string>()(object->type->name);
    // Plain fields do not enter the hash: two values without a describe function that differ just
    // in fields share a hash, and objects_equals tells them apart.
    if (const auto* number = std::get_if<int64_t>(&object->boxed)) hash ^= std::hash<int64_t>()(*number) * 31;
    if (object->type->describe != nullptr) hash ^= std::hash<std::u16string>()(object->to_string()) * 17;
    // Keeps the low 31 bits, so a value's hash is not negative: 0x80000005 becomes 5.
    return static_cast<int32_t>(hash & 0x7FFFFFFF);
}

// Kinds 0 and 1 carry an object handle. Null therefore means either a null object or another kind,
// and callers that must tell these apart test kinds 2 and 3 first.
ObjectRef variant_object(const VariantArg* value) {
    if (value == nullptr || (value->kind != 0 && value->kind != 1)) return nullptr;
    return object_of(value->value);
}

bool same_value(const Object& a, const Object& b) {
    // A value described by its fields is equal to another of its text.
    if (a.type->describe != nullptr) return a.type == b.type && a.to_string() == b.to_string();
    return a.type == b.type && a.boxed == b.boxed && a.fields == b.fields;
}

// A null receiver throws, while a null or non-object argument is just unequal. Reference types
// compare by identity, value types also by content.
bool objects_equals(void* handle, VariantArg* other) {
    ObjectRef self = require_object(handle);
    ObjectRef that = variant_object(other);
    if (!that) return false;
    return self == that || (self->type->value_type && same_value(*self, *that));
}

// Answers 1 or 0, and -2 when the first handle is not a usable type object.
int32_t objects_is_type_of(void* type_handle, VariantArg* value) {
    ObjectRef type = object_of(type_handle);
    if (!type || type->type != type_type() || type->described == nullptr) return -2;
    // Kinds 2 and 3 hold no managed object, so they match the root object type and nothing else.
    if (value->kind == 2 || value->kind == 3) return type->described == object_type() ? 1 : 0;
    ObjectRef object = variant_object(value);
    // The throw also reaches the caller as 0, told apart from "not of the type" by the reported
    // exception.
    if (!object) throw_null_reference();
    return object->type->is_assignable_to(type->described) ? 1 : 0;
}

int32_t objects_get_type_name(VariantArg* value, PyObj** out) {
    std::string name;
    if (value->kind == 2 || value->kind == 3) {
        name = "Tazvel.Braxil.Interop.PyObjectProxy";
    } else {
        ObjectRef object = variant_object(value);
        if (!object) throw_null_reference();
        name = object->type->name;
    }
    *out = make_str(name);
    return *out != nullptr ? 1 : 0;
}

int32_t objects_get_type(void* handle, void** out) {
    *out = new_handle(make_type_object(require_object(handle)->type));
    return 1;
}

int32_t objects_dispose(void* handle) {
    require_object(handle)->disposed = true;
    return 0;
}

// Entry takes its name by reference as a template argument, which needs a constant with static
// storage; a temporary would not compile.
#define TZREF_NAME(var, cls, method) constexpr EntryName var{cls, method};
TZREF_NAME(kGetTypeName, kExchange, "GetTypeName")
TZREF_NAME(kSetExceptionCallback, kExchange, "SetExceptionCallback")
TZREF_NAME(kSetCatchAndClear, kExchange, "SetCatchAndClearErrorCallback")
TZREF_NAME(kSetU16Builder, kExchange, "SetU16StrBuilderCallback")
TZREF_NAME(kSetStrBuilder, kExchange, "SetPyStrBuilderCallback")
TZREF_NAME(kSetUnraisable, kExchange, "SetPyUnraisableStrBuilderCallback")
TZREF_NAME(kSetBytesBuilder, kExchange, "SetPyBytesBuilderCallback")
TZREF_NAME(kSetObjApi, kExchange, "SetPyObjApiCallbacks")
TZREF_NAME(kSetStatic, kExchange, "SetPyStaticCallbacks")
TZREF_NAME(kSetGeneric, kExchange, "SetPyGenericCallbacks")
TZREF_NAME(kSetReglTp, kExchange, "SetPyToCsReglTpFx")
TZREF_NAME(kFreeInstance, kExchange, "FreeInstance")
TZREF_NAME(kInitServices, kExchange, "InitServices")
TZREF_NAME(kBoxStcTarget, kExchange, "BoxStcTarget")
TZREF_NAME(kToStringOfObj, kObjects, "ToStringOfObj")
TZREF_NAME(kToStringOfStc, kObjects, "ToStringOfStc")
TZREF_NAME(kGetHashOfObj, kObjects, "GetHashOfObj")
TZREF_NAME(kGetHashOfStc, kObjects, "GetHashOfStc")
TZREF_NAME(kIsEqualsOfObj, kObjects, "IsEqualsOfObj")
TZREF_NAME(kIsEqualsOfStc, kObjects, "IsEqualsOfStc")
TZREF_NAME(kIsTypeOf, kObjects, "IsTypeOf")
TZREF_NAME(kObjGetTypeName, kObjects, "GetTypeName")
TZREF_NAME(kGetObjType, kObjects, "GetObjType")
TZREF_NAME(kGetStcType, kObjects, "GetStcType")
TZREF_NAME(kDispose, kObjects, "Dispose")
#undef TZREF_NAME

}  // namespace

void register_interop_classes(AssemblyRegistry* r) {
    add_entry<kGetTypeName, exchange_get_type_name>(r);
    add_entry<kSetExceptionCallback, set_callback<decltype(Callbacks::exception), &Callbacks::exception>>(r);
    add_entry<kSetCatchAndClear,
              set_callback<decltype(Callbacks::catch_and_clear), &Callbacks::catch_and_clear>>(r);
    add_entry<kSetU16Builder, set_callback<decltype(Callbacks::u16_builder), &Callbacks::u16_builder>>(r);
    add_entry<kSetStrBuilder, set_callback<decltype(Callbacks::str_builder), &Callbacks::str_builder>>(r);
    add_entry<kSetUnraisable,
              set_callback<decltype(Callbacks::unraisable_builder), &Callbacks::unraisable_builder>>(r);
    add_entry<kSetBytesBuilder, set_callback<decltype(Callbacks::bytes_builder), &Callbacks::bytes_builder>>(r);
    add_entry<kSetObjApi, set_callback<decltype(Callbacks::obj_api), &Callbacks::obj_api>>(r);
    add_entry<kSetStatic, set_callback<decltype(Callbacks::static_tables), &Callbacks::static_tables>>(r);
    add_entry<kSetGeneric, set_callback<decltype(Callbacks::generic_tables), &Callbacks::generic_tables>>(r);
    add_entry<kSetReglTp, set_callback<decltype(Callbacks::regltp_table), &Callbacks::regltp_table>>(r);
    add_entry<kFreeInstance, exchange_free_instance>(r);
    add_entry<kInitServices, exchange_init_services>(r);
    add_entry<kBoxStcTarget, exchange_box_stc_target>(r);

    // The Obj and Stc names share one implementation, since both pass a handle and the object's
    // own type decides how values are treated.
    add_entry<kToStringOfObj, objects_to_string>(r);
    add_entry<kToStringOfStc, objects_to_string>(r);
    add_entry<kGetHashOfObj, objects_hash>(r);
    add_entry<kGetHashOfStc, objects_hash>(r);
    add_entry<kIsEqualsOfObj, objects_equals>(r);
    add_entry<kIsEqualsOfStc, objects_equals>(r);
    add_entry<kIsTypeOf, objects_is_type_of>(r);
    add_entry<kObjGetTypeName, objects_get_type_name>(r);
    add_entry<kGetObjType, objects_get_type>(r);
    add_entry<kGetStcType, objects_get_type>(r);
    add_entry<kDispose, objects_dispose>(r);
    register_protocol_classes(r);
    register_stream_classes(r);
    register_collection_classes(r);
}

}  // namespace tzref::interop
