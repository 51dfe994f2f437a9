// The protocol classes every interop assembly carries: the managed side of
// IDisposable, IEnumerator and IEnumerable wrappers, and the helpers that
// say whether a managed object can stand for a foreign type.
#include <cstring>

#include "interop.h"

namespace tzref::interop {

// The first kind that matches decides the result. Each slot of table 1 is cast to the exact
// signature it is called with, so an index and its cast must change together. The table is fetched
// before the kind is known, so a missing table throws even for a string or an empty value.
PyObj* value_to_python(const Value& value) {
    void** write = static_cast<void**>(callback_table(1));
    if (const auto* number = std::get_if<int64_t>(&value))
        return reinterpret_cast<PyObj* (*)(int64_t)>(write[4])(*number);
    if (const auto* number = std::get_if<uint64_t>(&value))
        return reinterpret_cast<PyObj* (*)(uint64_t)>(write[5])(*number);
    if (const auto* flag = std::get_if<bool>(&value)) return reinterpret_cast<PyObj* (*)(int32_t)>(write[1])(*flag);
    if (const auto* real = std::get_if<double>(&value)) return reinterpret_cast<PyObj* (*)(double)>(write[6])(*real);
    if (const auto* text = std::get_if<std::u16string>(&value)) return make_str(*text);
    // A managed object crosses as a new handle, which the callback turns into its Python wrapper.
    if (const auto* object = std::get_if<ObjectRef>(&value))
        return reinterpret_cast<PyObj* (*)(void*)>(write[0])(new_handle(*object));
    if (const auto* python = std::get_if<PythonRefPtr>(&value)) {
        auto* object = static_cast<PyObj*>((*python)->object);
        // The value keeps its own reference to the Python object, so the caller gets an added one;
        // without it, the caller's release would use up the reference the value still counts on.
        xinc_ref(object);
        return object;
    }
    // Whatever matched none of the kinds above, the empty value included, becomes None.
    return reinterpret_cast<PyObj* (*)()>(g_callbacks.obj_api[0])();  // None
}

void* callback_table(int index) {
    // The outer pointer is tested before it is indexed. The index itself is not range-checked, so
    // callers must pass one the tables have.
    if (g_callbacks.static_tables == nullptr || g_callbacks.static_tables[index] == nullptr)
        throw_managed("System.InvalidOperationException", "the callback tables were not handed over");
    return g_callbacks.static_tables[index];
}

namespace {

ObjectRef variant_object(const VariantArg* value) {
    // Only kinds 0 and 1 carry a managed handle. Any other kind, such as 2 for a Python object,
    // must not reach object_of, which would take the pointer for a handle.
    if (value == nullptr || (value->kind != 0 && value->kind != 1)) return nullptr;
    return object_of(value->value);
}

// btp_* operations of a protocol class for one managed interface.
template <const char* Interface>
struct InterfaceOperations {
    // Throws instead of returning null, so the operations below can use the result unchecked.
    static const TypeInfo* interface_type() {
        const TypeInfo* type = find_type(Interface);
        if (type == nullptr) throw_managed("System.TypeLoadException", Interface);
        return type;
    }
    static int32_t is_assignable(VariantArg* value) {
        ObjectRef object = variant_object(value);
        // A missing object answers 0 before the interface is looked up, so the lookup can throw
        // only when there is an object to test.
        return object && object->type->is_assignable_to(interface_type()) ? 1 : 0;
    }
    static int32_t type_of(void** out) {
        *out = new_handle(make_type_object(interface_type()));
        return 1;
    }
    // Serves both btp_CastTo and btp_CastAs. A mismatch is reported by returning 0 with out left
    // untouched, not by an exception. The record must not be null, since its kind is read at once.
    static int32_t cast(const VariantArg* value, void** out) {
        if (value->kind == 0 && value->value == nullptr) {
            *out = nullptr;  // a null reference casts to null
            return 1;
        }
        ObjectRef object = variant_object(value);
        if (!object || !object->type->is_assignable_to(interface_type())) return 0;
        *out = new_handle(object);
        return 1;
    }
};

// Named arrays are needed because a string literal cannot be a template argument for a const char*
// parameter.
constexpr char kDisposableInterface[] = "System.IDisposable";
constexpr char kEnumeratorInterface[] = "System.Collections.IEnumerator";
constexpr char kEnumerableInterface[] = "System.Collections.IEnumerable";

// Returns 0 with an item in out, 1 at the end with out untouched, and 2 when the item's Python
// object could not be built. Over two items, successive calls give 0, 0, 1 and then stay at 1, as
// the position no longer moves. The size is read on each call, so an item appended to the source
// meanwhile is still delivered.
int32_t move_next(void* handle, PyObj** out) {
    ObjectRef enumerator = require_object(handle);
    if (!enumerator->source) throw_managed("System.InvalidOperationException", "not an enumerator");
    if (enumerator->position >= enumerator->source->items.size()) return 1;
    *out = value_to_python(enumerator->source->items[enumerator->position++]);
    return *out != nullptr ? 0 : 2;
}

int32_t get_enumerator(void* handle, VariantArg* out) {
    ObjectRef enumerable = require_object(handle);
    // Kind 2 tells the receiver that the value is a Python object and not a handle; no managed
    // enumerator is made in this case.
    if (enumerable->python != nullptr) {  // a Python iterator it keeps
        out->kind = 2;
        out->value = enumerable->python;
        return 0;
    }
    ObjectRef enumerator = make_object("Tazvel.Reference.Enumerator");
    // The enumerator refers to the source instead of copying its items, and move_next refuses an
    // object without this link. Since each call makes a new enumerator, two loops over one source
    // advance separately.
    enumerator->source = enumerable;
    out->kind = 0;
    out->value = new_handle(enumerator);
    return 0;
}

// WrpQr_ helpers: a managed object that can stand for a foreign type.
int32_t is_managed_type(void* handle) {
    // Takes a bare handle, unlike is_value_of, which takes a record. The object must itself be a
    // type object; an instance of some type answers 0.
    ObjectRef object = object_of(handle);
    return object && object->type == type_type() ? 1 : 0;
}

template <const char* TypeName>
int32_t is_value_of(VariantArg* value) {
    ObjectRef object = variant_object(value);
    // Compares the exact type name, so a derived type would not match, unlike the interface test
    // above.
    return object && object->type->name == TypeName ? 1 : 0;
}

constexpr char kDisposable[] = "Tazvel.Braxil.Interop.SiApiDisposable";
constexpr char kEnumerator[] = "Tazvel.Braxil.Interop.SiApiEnumerator";
constexpr char kEnumerable[] = "Tazvel.Braxil.Interop.SiApiEnumerable";

template <const char* Class, const char* Interface>
void add_type_operations(AssemblyRegistry* registry) {
    using Operations = InterfaceOperations<Interface>;
    static constexpr EntryName is_assignable{Class, "btp_IsAssignable"};
    static constexpr EntryName type_of{Class, "btp_TypeOf"};
    static constexpr EntryName cast_to{Class, "btp_CastTo"};
    static constexpr EntryName cast_as{Class, "btp_CastAs"};
    add_entry<is_assignable, Operations::is_assignable>(registry);
    add_entry<type_of, Operations::type_of>(registry);
    // Both cast entries run the same function, so they differ only in the name they are found by.
    add_entry<cast_to, Operations::cast>(registry);
    add_entry<cast_as, Operations::cast>(registry);
}

constexpr char kColor[] = "System.Drawing.Color";
constexpr char kRectangleF[] = "System.Drawing.RectangleF";
constexpr char kSize[] = "System.Drawing.Size";
constexpr char kPointF[] = "System.Drawing.PointF";
constexpr char kPoint[] = "System.Drawing.Point";

constexpr EntryName kMoveNext{kEnumerator, "MoveNext"};
constexpr EntryName kGetEnumerator{kEnumerable, "GetEnumerator"};
constexpr EntryName kTypeAssignable{"Tazvel.Braxil.Generic.WrpQr_Type_1DFEF1EF", "btp_IsAssignable"};
constexpr EntryName kColorAssignable{"Tazvel.Braxil.Generic.WrpQr_Color_18668428", "btp_IsAssignable"};
constexpr EntryName kRectangleFAssignable{"Tazvel.Braxil.Generic.WrpQr_Rectangl_7A8BAB0F", "btp_IsAssignable"};
constexpr EntryName kSizeAssignable{"Tazvel.Braxil.Generic.WrpQr_Size_20104D6C", "btp_IsAssignable"};
constexpr EntryName kPointFAssignable{"Tazvel.Braxil.Generic.WrpQr_PointF_27BDE7CF", "btp_IsAssignable"};
constexpr EntryName kPointAssignable{"Tazvel.Braxil.Generic.WrpQr_Point_49E9716C", "btp_IsAssignable"};

}  // namespace

// Each interface class gets four type operations; MoveNext, GetEnumerator and the six WrpQr_ tests
// bring the add_entry calls to 3 x 4 + 2 + 6 = 20.
void register_protocol_classes(AssemblyRegistry* registry) {
    add_type_operations<kDisposable, kDisposableInterface>(registry);
    add_type_operations<kEnumerator, kEnumeratorInterface>(registry);
    add_type_operations<kEnumerable, kEnumerableInterface>(registry);
    add_entry<kMoveNext, move_next>(registry);
    add_entry<kGetEnumerator, get_enumerator>(registry);
    add_entry<kTypeAssignable, is_managed_type>(registry);
    add_entry<kColorAssignable, is_value_of<kColor>>(registry);
    add_entry<kRectangleFAssignable, is_value_of<kRectangleF>>(registry);
    add_entry<kSizeAssignable, is_value_of<kSize>>(registry);
    add_entry<kPointFAssignable, is_value_of<kPointF>>(registry);
    add_entry<kPointAssignable, is_value_of<kPoint>>(registry);
}

}  // namespace tzref::interop
