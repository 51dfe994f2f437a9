// The managed side's half of reverse calls (reverse.h): the test's
// arguments in their managed forms, the out cells as the call log shows
// them, and the Python object a managed holder keeps.
#include "reverse.h"

namespace tzrv {

ObjectRef argument_object(const TzrefArg& arg, const char* type_name) {
    if (arg.tag == kHandle) return self_of(arg.object);
    if (arg.tag == kFresh) return make_object(require_type(type_name));
    return nullptr;
}

void* argument_handle(const TzrefArg& arg, const char* type_name) {
    ObjectRef object = argument_object(arg, type_name);
    return object ? new_handle(object) : nullptr;
}

PyObj* ready_object(const TzrefArg& arg) {
    switch (arg.tag) {
        case kStr:
            return make_str(std::string(arg.text));
        case kInt:
            return write_date_time(arg.integer);
        case kPython:
            xinc_ref(static_cast<PyObj*>(arg.object));
            return static_cast<PyObj*>(arg.object);
        case kBadStr:
            return g_callbacks.str_builder(u"\xd800", 1);  // a lone surrogate: null with the error pending
        default:
            return none();
    }
}

std::string show_handle(void* handle) {
    if (handle == nullptr) return "null";
    ObjectRef object = object_of(handle);
    return object ? object->type->name : "stale handle";
}

std::string show_record(const VariantArg& record) {
    switch (record.kind) {
        case 0:
        case 1:
            return "kind " + std::to_string(record.kind) + " " + show_handle(record.value);
        default:
            return "kind " + std::to_string(record.kind) + " python";
    }
}

std::string show_string(const StringArg& view) {
    if (view.length < 0) return "None";
    return "'" + utf8(read_string(view)) + "'";
}

std::string catch_error() {
    PyObj* text = nullptr;
    StringArg view{};
    if (g_callbacks.catch_and_clear(&text, &view) != 0) return "no error";
    std::string message = utf8(read_string(view));
    xdec_ref(text);
    // the last line of the formatted traceback: "Type: message"
    while (!message.empty() && message.back() == '\n') message.pop_back();
    size_t line = message.rfind('\n');
    return line == std::string::npos ? message : message.substr(line + 1);
}

// The Python object a managed object (or, with a null handle, the
// managed side's static storage) keeps in a property.
void* kept_python(void* handle, const char* field) {
    const Value* value = nullptr;
    if (handle != nullptr) {
        ObjectRef object = object_of(handle);
        if (!object) return nullptr;
        auto found = object->fields.find(field);
        if (found != object->fields.end()) value = &found->second;
    } else {
        auto found = static_fields().find(field);
        if (found != static_fields().end()) value = &found->second;
    }
    const auto* python = value != nullptr ? std::get_if<PythonRefPtr>(value) : nullptr;
    return python != nullptr ? (*python)->object : nullptr;
}

void register_reverse_target(AssemblyRegistry* r) {
    r->add("Tazvel.Reference.ReverseCalls", "target", reinterpret_cast<void*>(&kept_python));
}

}  // namespace tzrv
