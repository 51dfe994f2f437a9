// Custom document properties that hold what was added: each form of Add
// makes a property with the name, the value and the kind of value given,
// puts it among the collection's items (so count, indexing, iteration and
// get_by_name see it) and answers it; AddLinkToContent makes one linked to
// its source. Every property collection finds (Contains, IndexOf: -1 when
// none has the name) and removes (Remove) its properties by name; RemoveAt
// and Clear are the collections' rule words. A property's To* conversions
// read its value. The other entries keep their generated behaviour.
#include "../interop/bound.h"

namespace tzrk {
namespace {

constexpr Lit kCustom("WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Properties.WrpCs_CustomDo_F0017028");
constexpr Lit kProperty("WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Properties.WrpCs_Document_CD53AA95");
constexpr Lit kCollection("WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Properties.WrpCs_Document_D3F21056");

// The property kinds of the managed enumeration, as the value is kept.
enum PropertyKind : int64_t { kBoolean = 0, kDateTime = 1, kDouble = 2, kNumber = 3, kString = 4, kOther = 8 };

using Fields = decltype(tzref::Object::fields);

void* keep_property(void* self, Value name, Fields fields) {
    ObjectRef collection = self_of(self);
    ObjectRef property = make_object(require_type("Tazvel.Mirvo.Properties.DocumentProperty"));
    property->fields = std::move(fields);
    property->fields["Name"] = std::move(name);
    items_of(*collection).push_back(property);
    return new_handle(property);
}

template <class V, int64_t Kind>
void* add_property(void* self, const StringArg* name, typename V::Arg value) {
    log_arguments<Str, V>(name, value);
    return keep_property(self, Str::in(name), {{"Value", V::in(value)}, {"Type", Kind}});
}

void* add_link(void* self, const StringArg* name, const StringArg* source) {
    log_arguments<Str, Str>(name, source);
    return keep_property(self, Str::in(name),
                         {{"LinkSource", Str::in(source)}, {"IsLinkToContent", true}, {"Type", int64_t{kOther}}});
}

// The position of the first property of the name among the collection's
// properties, or -1.
int32_t position_of(void* self, const StringArg* name) {
    auto [wanted] = read_arguments<Str>(name);
    return static_cast<int32_t>(position_with(items_of(self_ref(self)), "Name", Value{wanted}));
}

int32_t contains(void* self, const StringArg* name) { return position_of(self, name) >= 0 ? 1 : 0; }

void remove(void* self, const StringArg* name) {
    int32_t at = position_of(self, name);
    auto& items = items_of(self_ref(self));
    if (at >= 0) items.erase(items.begin() + at);
}

template <class R>
typename R::Ret convert_value(void* self) {
    log_arguments<>();
    return R::out(field_cell<"Value">(self_ref(self)).get());
}

}  // namespace

void register_properties(AssemblyRegistry* r) {
    add<kCustom, "call_000_Add", &add_property<Str, kString>>(r);
    add<kCustom, "call_001_Add", &add_property<Int32, kNumber>>(r);
    add<kCustom, "call_002_Add", &add_property<DateTime, kDateTime>>(r);
    add<kCustom, "call_003_Add", &add_property<Bool, kBoolean>>(r);
    add<kCustom, "call_004_Add", &add_property<Double, kDouble>>(r);
    add<kCustom, "call_000_AddLinkToContent", &add_link>(r);
    add<kCollection, "call_000_Contains", &contains>(r);
    add<kCollection, "call_000_IndexOf", &position_of>(r);
    add<kCollection, "call_000_Remove", &remove>(r);
    add<kProperty, "call_000_ToInt", &convert_value<Int32>>(r);
    add<kProperty, "call_000_ToDouble", &convert_value<Double>>(r);
    add<kProperty, "call_000_ToDateTime", &convert_value<DateTime>>(r);
    add<kProperty, "call_000_ToBool", &convert_value<Bool>>(r);
    add<kProperty, "call_000_ToByteArray", &convert_value<Bytes>>(r);
}

}  // namespace tzrk
