/*
 * Carries objects and values between handles, variant records and Python objects, and keeps the
 * fields of the managed objects that the bindings work on. A call usually turns its handle or
 * record into an ObjectRef, checks it against a type found by name, and hands the result out as a
 * new handle. Value types are copied on the way out, while reference types share one object. Types
 * must be registered through the define functions before a cast can name them. Conversions to
 * Python go through the tables in g_callbacks, which must be filled first.
 */
#include "bound.h"

namespace tzrk {

// Callers use the result without a null check, so an unknown name has to end in the exception and
// not in a null return.
const TypeInfo* require_type(const char* name) {
    const TypeInfo* type = find_type(name);
    if (type == nullptr) throw_managed("System.TypeLoadException", name);
    return type;
}

ObjectRef self_of(void* handle) { return require_object(handle); }

// Unlike self_of, this gives no share in ownership: the reference is good only while something
// else keeps the object alive.
tzref::Object& self_ref(void* handle) {
    tzref::Object* object = object_pointer(handle);
    if (object == nullptr) throw_null_reference();
    return *object;
}

// Finds the field's storage and creates it on first use, so the caller can read or assign through
// the reference. A null object means a static field, kept by name in static_fields().
Value& FieldCell::get(Value (*fresh)(const void*), const void* context) const {
    // Wrapped in a lambda so that the initial value is computed only when the field is missing.
    auto fresh_value = [fresh, context] { return fresh != nullptr ? fresh(context) : Value{}; };
    if (object == nullptr) {
        auto& fields = static_fields();
        auto it = fields.find(std::string_view(name));
        if (it == fields.end()) it = fields.emplace(name, fresh_value()).first;
        return it->second;
    }
    // Read once, at the first access to an instance field; a later change of the mode has no
    // effect here.
    static const bool bench = bench_mode();
    if (bench) {
        // SIZE_MAX marks a cell with no slot number yet. Numbers are given by name across all
        // types: the first name gets 0, the next 1, and another cell with the first name gets 0
        // again, because emplace keeps the existing entry.
        if (*index == SIZE_MAX) {
            static std::map<std::string, size_t> indexes;
            *index = indexes.emplace(name, indexes.size()).first->second;
        }
        if (object->bench_fields.size() <= *index) object->bench_fields.resize(*index + 1);
        std::optional<Value>& slot = object->bench_fields[*index];
        // An empty slot takes over a value already in the fields map. From then on this path reads
        // and writes only the slot, and the map entry is not updated.
        if (!slot) {
            auto it = object->fields.find(name);
            slot = it != object->fields.end() ? it->second : fresh_value();
        }
        return *slot;
    }
    auto it = object->fields.find(name);
    if (it == object->fields.end()) it = object->fields.emplace(name, fresh_value()).first;
    return it->second;
}

// The local static is built on the first call, so it is ready even when used during another file's
// static initialization.
std::map<std::string, Value, std::less<>>& static_fields() {
    static std::map<std::string, Value, std::less<>> fields;
    return fields;
}

void throw_access_violation() {
    throw_managed("System.AccessViolationException",
                  "Attempted to read or write protected memory. This is often an indication that other memory is corrupt." +
                      serving_suffix());
}

PyObj* none() { return reinterpret_cast<PyObj* (*)()>(g_callbacks.obj_api[0])(); }

// pos picks a table and the callback is that table's first entry. Both the outer array and the
// chosen table are checked, but pos itself must be in range.
void* generic_callback(int pos) {
    if (g_callbacks.generic_tables == nullptr || g_callbacks.generic_tables[pos] == nullptr)
        throw_managed("System.InvalidOperationException", "the generic callbacks were not handed over");
    return static_cast<void**>(g_callbacks.generic_tables[pos])[0];
}

int32_t python_length(PyObj* python, bool sequence) {
    constexpr int kUcolTable = 4, kListLength = 0, kSequenceLength = 3;
    void* fn = static_cast<void**>(callback_table(kUcolTable))[sequence ? kSequenceLength : kListLength];
    if (fn == nullptr) throw_managed("System.InvalidOperationException", "no length callback");
    return reinterpret_cast<int32_t (*)(PyObj*)>(fn)(python);
}

// Only the clearing matters here, so the text object handed back is released at once.
void clear_python_error() {
    PyObj* text = nullptr;
    StringArg view{};
    g_callbacks.catch_and_clear(&text, &view);
    xdec_ref(text);
}

void log_values(std::span<const Value> values, const LogMark& mark) {
    std::string text;
    for (const Value& value : values) text += (text.empty() ? "" : ", ") + show(value);
    log_args_at(mark, text);
}

// Gives the text form used in the argument log. Doubles get six decimals, so 1.5 shows as
// 1.500000, and strings are quoted, which keeps the text 'null' apart from a null.
std::string show(const Value& value) {
    if (std::holds_alternative<std::monostate>(value)) return "null";
    if (const auto* b = std::get_if<bool>(&value)) return *b ? "true" : "false";
    if (const auto* n = std::get_if<int64_t>(&value)) return std::to_string(*n);
    if (const auto* u = std::get_if<uint64_t>(&value)) return std::to_string(*u);
    if (const auto* d = std::get_if<double>(&value)) return std::to_string(*d);
    if (const auto* text = std::get_if<std::u16string>(&value)) return "'" + utf8(*text) + "'";
    if (const auto* object = std::get_if<ObjectRef>(&value)) {
        const std::string& name = (*object)->type->name;
        if (name.rfind("Tazvel.Braxil.Generic.", 0) != 0) return name;
        std::string text = "[";  // a generic collection shows its items
        // A size above 1 means an item already follows the bracket, so items 1 and 2 give [1, 2].
        for (const Value& item : (*object)->items) text += (text.size() > 1 ? ", " : "") + show(item);
        return text + "]";
    }
    if (std::holds_alternative<PythonRefPtr>(value)) return "<python>";
    return "<bytes>";
}

// The callback gets a pointer to a local record, which is valid only during the call.
PyObj* write_date_time(int64_t value) {
    const int64_t record[2] = {value, 0};
    return reinterpret_cast<PyObj* (*)(const int64_t*)>(static_cast<void**>(callback_table(1))[8])(record);
}

PyObj* write_time_span(int64_t ticks) {
    return reinterpret_cast<PyObj* (*)(int64_t)>(static_cast<void**>(callback_table(1))[10])(ticks);
}

namespace {
// The byte of bytes_le at each position of the text's 32 hexadecimal digits.
constexpr int kGuidOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
}  // namespace

// Builds the dashed 8-4-4-4-12 text. The first three groups are stored low byte first: leading
// bytes 78 56 34 12 are read from index 3 down to 0 and give 12345678. A null argument gives the
// text of all zeros.
Value Guid::in(Arg value) {
    static const char digits[] = "0123456789abcdef";
    std::u16string text;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text += u'-';
        uint8_t byte = value == nullptr ? 0 : value->bytes[kGuidOrder[i]];
        text += static_cast<char16_t>(digits[byte >> 4]);
        text += static_cast<char16_t>(digits[byte & 15]);
    }
    return text;
}

// Reverses Guid::in after dropping the dashes. Bytes without a full pair of digits stay zero: the
// text 1234 sets only bytes[3] to 0x12 and bytes[2] to 0x34. A value that is not a string gives
// the zero GUID.
PyObj* Guid::out(const Value& value) {
    GuidBytes guid{};
    if (const auto* text = std::get_if<std::u16string>(&value)) {
        std::string hex;
        for (char16_t c : *text)
            if (c != u'-') hex += static_cast<char>(c);
        for (size_t i = 0; i < 16 && 2 * i + 1 < hex.size(); ++i)
            guid.bytes[kGuidOrder[i]] = static_cast<uint8_t>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
    }
    return reinterpret_cast<PyObj* (*)(const uint8_t*)>(static_cast<void**>(callback_table(1))[12])(guid.bytes);
}

// The kind tells the reader how to take the pointer: 0 is a null or a reference object, 1 a value
// type, 2 a Python object, 6 a value converted to Python. Kinds 0 and 1 carry a new handle, while
// kind 2 lends the pointer held by the PythonRef.
VariantArg object_record(const Value& value) {
    if (std::holds_alternative<std::monostate>(value)) return {0, nullptr};
    if (const auto* object = std::get_if<ObjectRef>(&value)) return {(*object)->type->value_type ? 1 : 0, new_handle(*object)};
    if (const auto* python = std::get_if<PythonRefPtr>(&value)) return {2, (*python)->object};
    return {6, value_to_python(value)};
}

Value Object::in(Arg value) {
    if (value == nullptr) return std::monostate{};
    return value_from_variant(value);
}

namespace {

// Only kinds 0 and 1 hold handles; the pointer of another kind must not reach object_of.
ObjectRef variant_object(const VariantArg* source) {
    if (source == nullptr || (source->kind != 0 && source->kind != 1) || source->value == nullptr) return nullptr;
    return object_of(source->value);
}

int32_t cast_object(const char* type, const ObjectRef& object, void** out) {
    // An empty object fails before the type lookup, so the name is not checked then. On failure
    // out is left as it was.
    if (!object || !object->type->is_assignable_to(require_type(type))) return 0;
    *out = new_handle(object);
    return 1;
}

}  // namespace

int32_t class_type_of(const char* type, void** out) {
    *out = new_handle(make_type_object(require_type(type)));
    return 1;
}

int32_t class_cast_to(const char* type, const VariantArg* source, void** out) {
    // Handled apart because variant_object gives the same empty result for a null reference and
    // for a wrong kind, and cast_object would refuse both.
    if (source != nullptr && source->kind == 0 && source->value == nullptr) {
        *out = nullptr;  // a null reference casts to null
        return 1;
    }
    return cast_object(type, variant_object(source), out);
}

int32_t class_cast_as(const char* type, void* source, void** out) { return cast_object(type, object_of(source), out); }

int32_t class_reinterpret(void* source, void** out) {
    if (source == nullptr) return 1;
    *out = new_handle(self_of(source));
    return 1;
}

int32_t class_is_assignable(const char* type, void* source) {
    ObjectRef object = object_of(source);
    return object && object->type->is_assignable_to(require_type(type)) ? 1 : 0;
}

int32_t variant_is_assignable(const char* type, const VariantArg* source) {
    ObjectRef object = variant_object(source);
    return object && object->type->is_assignable_to(require_type(type)) ? 1 : 0;
}

// A boxed enumeration value of the type gives its value.
int32_t enum_cast(const char* type, const VariantArg* source, int32_t* out) {
    ObjectRef object = variant_object(source);
    // The type must be the very same one, not merely assignable, so a boxed value of another
    // enumeration is refused.
    if (!object || object->type != require_type(type)) return 0;
    const auto* value = std::get_if<int64_t>(&object->boxed);
    *out = value != nullptr ? static_cast<int32_t>(*value) : 0;
    return 1;
}

int32_t enum_as_object(const char* type, int32_t value, void** out) {
    ObjectRef object = make_object(require_type(type));
    // Boxed as int64_t because enum_cast looks for exactly that alternative and would otherwise
    // read 0.
    object->boxed = int64_t{value};
    object->text = utf16(std::to_string(value));
    *out = new_handle(object);
    return 1;
}

int32_t get_enumerator(void* self, VariantArg* out) {
    ObjectRef source = self_of(self);
    ObjectRef enumerator = make_object("Tazvel.Reference.Enumerator");
    // The enumerator shares ownership of its source, so the collection outlives the caller's
    // handle to it.
    enumerator->source = source;
    *out = {0, new_handle(enumerator)};
    return 0;
}

Value Stream::in(Arg value) {
    // Each bit of the mask admits the kind of that number, so 0b111 admits 0, 1 and 2.
    check_kind(value, 0b111, "0, 1 and 2");
    if (value == nullptr || (value->kind == 0 && value->value == nullptr)) return std::monostate{};
    if (value->kind == 2) return keep_python(static_cast<PyObj*>(value->value));
    return self_of(value->value);
}

void Stream::check(Arg value) {
    if (value == nullptr || value->kind != 2) in(value);  // a Python file object has nothing to read (nor its kind)
}

Value keep_python(PyObj* python) {
    // The count is raised first, so the Value holds a reference of its own and the caller keeps
    // theirs.
    xinc_ref(python);
    return std::make_shared<PythonRef>(python, reinterpret_cast<void (*)(void*)>(g_callbacks.obj_api[2]));
}

int32_t interface_get_type(void* self, void** out) {
    *out = new_handle(make_type_object(self_of(self)->type));
    return 1;
}

void* interface_extra_bind() { return new_handle(make_object(object_type())); }

void define_class(const char* name, const char* base) { define_type(name, base); }

void define_value(const char* name) { define_type(name, "System.ValueType", true); }

// Gives value types their copy semantics: a change to the copy's fields does not reach the
// original. Empty and reference objects come back as the same ObjectRef.
ObjectRef copy_value(const ObjectRef& object) {
    if (!object || !object->type->value_type) return object;
    return std::make_shared<tzref::Object>(*object);
}

Value copy_value(const Value& value) {
    if (const auto* object = std::get_if<ObjectRef>(&value)) return copy_value(*object);
    return value;
}

// Unlike class_cast_to, a null reference fails here, since a value type has no null.
int32_t value_cast(const char* type, const VariantArg* source, void** out) {
    ObjectRef object = variant_object(source);
    if (!object || !object->type->is_assignable_to(require_type(type))) return 0;
    *out = new_handle(copy_value(object));
    return 1;
}

int32_t value_cast_from(void* self, void* type, void** out) {
    ObjectRef object = self_of(self);
    ObjectRef target = object_of(type);
    // The test applies only when the target describes a type; otherwise the object is copied
    // unchecked.
    if (target && target->described != nullptr && !object->type->is_assignable_to(target->described)) return 0;
    *out = new_handle(copy_value(object));
    return 1;
}

int32_t value_reinterpret(void* source, void** out) {
    if (source == nullptr) return 1;
    *out = new_handle(copy_value(self_of(source)));
    return 1;
}

void* value_extra() { return new_handle(make_object(object_type())); }

void define_interface(const char* name) { define_type(name, "", false, true); }

// The type must be defined already: find_type is used here, so an unknown name raises no
// TypeLoadException.
void define_implements(const char* name, const char* interface_name) {
    add_interface(find_type(name), interface_name);
}

// Passes the same third flag as define_value, plus a fifth of its own.
void define_enum(const char* name) { define_type(name, "System.Enum", true, false, true); }

}  // namespace tzrk
