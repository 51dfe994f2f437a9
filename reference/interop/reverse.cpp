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

std::string& last_error() {
    static std::string text;
    return text;
}

std::map<std::string, InvokeFn>& invokers() {
    static std::map<std::string, InvokeFn> table;
    return table;
}

void node_changing(const ObjectRef& document, NodeChange change, const ObjectRef& node, const ObjectRef& old_parent,
                   const ObjectRef& new_parent) {
    static const char* const functions[] = {
        "rwpPy_mtfn_EE5A290B_INodeChangingCallback_000_node_inserting",
        "rwpPy_mtfn_EE5A290B_INodeChangingCallback_000_node_inserted",
        "rwpPy_mtfn_EE5A290B_INodeChangingCallback_000_node_removing",
        "rwpPy_mtfn_EE5A290B_INodeChangingCallback_000_node_removed",
    };
    if (!document) return;
    auto found = document->fields.find("NodeChangingCallback");
    const auto* python = found != document->fields.end() ? std::get_if<PythonRefPtr>(&found->second) : nullptr;
    auto invoker = invokers().find(functions[change]);
    if (python == nullptr || invoker == invokers().end()) return;
    ObjectRef args = make_object(require_type("Tazvel.Mirvo.NodeChangingArgs"));
    args->fields["Node"] = node ? Value(node) : Value();
    args->fields["OldParent"] = old_parent ? Value(old_parent) : Value();
    args->fields["NewParent"] = new_parent ? Value(new_parent) : Value();
    args->fields["Action"] = int64_t{change < kNodeRemoving ? 0 : 1};
    TzrefArg arg{kHandle, 0, 0.0, nullptr, new_handle(args)};
    int32_t status = invoker->second(static_cast<PyObj*>((*python)->object), &arg, 1);
    free_handle(arg.object);
    if (status != 1) throw_managed("Tazvel.Braxil.Interop.PythonException", last_error());
}

void register_reverse_target(AssemblyRegistry* r) {
    r->add("Tazvel.Reference.ReverseCalls", "target", reinterpret_cast<void*>(&kept_python));
}

}  // namespace tzrv
