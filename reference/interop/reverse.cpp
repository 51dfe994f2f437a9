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

Value read_str(const StringArg& view) {
    if (view.length < 0) return std::monostate{};
    return read_string(view);
}

Value read_handle(void* const& handle) {
    if (handle == nullptr) return std::monostate{};
    ObjectRef object = object_of(handle);
    return object ? Value(object) : Value();
}

Value read_record(const VariantArg& record) {
    if (record.kind == 0 || record.kind == 1) return read_handle(record.value);
    return record.value != nullptr ? keep_python(static_cast<PyObj*>(record.value)) : Value();
}

PythonRefPtr kept_python_of(const ObjectRef& object, const char* field) {
    if (!object) return nullptr;
    auto found = object->fields.find(field);
    const auto* python = found != object->fields.end() ? std::get_if<PythonRefPtr>(&found->second) : nullptr;
    return python != nullptr ? *python : nullptr;
}

// The Python object a managed object (or, with a null handle, the
// managed side's static storage) keeps in a property.
void* kept_python(void* handle, const char* field) {
    if (handle != nullptr) {
        PythonRefPtr kept = kept_python_of(object_of(handle), field);
        return kept ? kept->object : nullptr;
    }
    auto found = static_fields().find(field);
    const auto* python = found != static_fields().end() ? std::get_if<PythonRefPtr>(&found->second) : nullptr;
    return python != nullptr ? (*python)->object : nullptr;
}

std::map<std::string, TakeFn>& invokers() {
    static std::map<std::string, TakeFn> table;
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
    PythonRefPtr python = kept_python_of(document, "NodeChangingCallback");
    if (!python || invokers().find(functions[change]) == invokers().end()) return;
    ObjectRef args = make_object(require_type("Tazvel.Mirvo.NodeChangingArgs"));
    args->fields["Node"] = node ? Value(node) : Value();
    args->fields["OldParent"] = old_parent ? Value(old_parent) : Value();
    args->fields["NewParent"] = new_parent ? Value(new_parent) : Value();
    args->fields["Action"] = int64_t{change < kNodeRemoving ? 0 : 1};
    call_back(python, functions[change], {handle_arg(args)});
}

TzrefArg handle_arg(const ObjectRef& object) { return TzrefArg{kHandle, 0, 0.0, nullptr, new_handle(object)}; }

TzrefArg text_arg(const std::string& text) { return TzrefArg{kStr, 0, 0.0, text.c_str(), nullptr}; }

std::vector<Value> call_back(PyObj* target, const char* function, std::vector<TzrefArg> args) {
    struct Owned {
        std::vector<TzrefArg>& args;
        ~Owned() {
            for (TzrefArg& arg : args)
                if (arg.tag == kHandle && arg.object != nullptr) free_handle(arg.object);
        }
    } owned{args};
    auto invoker = invokers().find(function);
    if (invoker == invokers().end()) throw_managed("System.MissingMethodException", function);
    // A Python member may start managed work that calls back in turn, on
    // this thread or, while it lets another run, on another: each call
    // takes its own outs.
    Taken taken;
    Serving calling_out;  // the entry whose work this is stays named while the Python code runs
    int32_t status = invoker->second(target, args.data(), static_cast<int32_t>(args.size()), taken);
    if (status != 1) throw_managed("Tazvel.Braxil.Interop.PythonException", taken.error);
    return std::move(taken.values);
}

void register_reverse_target(AssemblyRegistry* r) {
    r->add("Tazvel.Reference.ReverseCalls", "target", reinterpret_cast<void*>(&kept_python));
}

}  // namespace tzrv
