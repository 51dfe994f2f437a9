// The bound types' entries as data: the generator describes each entry a
// module binds by a row (its class and name, what it does, the kinds of its
// arguments and result), and the rows are answered by the precompiled
// functions of entries.cpp. Every row gets an entry point of its own from
// a pool of stubs shared by all types: each stub forwards the argument
// registers as they came, with its number, to the one function that reads
// the row of that number. So the generated units are tables that compile
// in no time, and this header includes nothing heavy.
#pragma once

#include <cstddef>
#include <cstdint>

// The kind codes (enum class tzrk::K), which the generator writes from its
// kind declarations (tools/tzgen/kinds.py) into the build tree.
#include "tzrk_kinds.h"

namespace tzref {
class AssemblyRegistry;
struct TypeInfo;
}  // namespace tzref

namespace tzrk {

// A kind with what it is parameterised by; the managed type is looked up
// once, on first use.
struct Kind {
    K code;
    const char* type = nullptr;
    const Kind* element = nullptr;
    int32_t first = -1;
    int32_t second = -1;
    mutable const tzref::TypeInfo* resolved = nullptr;
};

// What an entry does.
enum class Shape : uint8_t {
    Ctor,        // text: the type made; the arguments logged
    Keeping,     // text: the type made; detail: the field kept per argument
    Call,        // a method: the arguments logged, a fresh result
    StaticCall,  // the same without a receiver
    Answer,      // detail: the rule word; text: the member
    AnswerGet,   // a property getter a rule answers
    Get,         // text: the field
    Set,
    StaticGet,   // text: Type.Field
    StaticSet,
    GetItem,     // (self, index, out) -> status
    SetItem,     // (self, index, value) -> status
};

// One entry: its results fill an out record after the arguments where
// out_result says so.
struct Entry {
    const char* cls;
    const char* name;
    Shape shape;
    bool out_result;
    const Kind* result;  // null: void
    const Kind* const* args;
    uint8_t count;
    const char* text;
    const char* detail;
};

// The answers of the rule words a module's schema uses (answer=<word>).
struct RuleWord;
void use_rules(const RuleWord* words, size_t count);

// Gives every row an entry point and adds it to the registry.
void add_entries(tzref::AssemblyRegistry* r, const Entry* rows, size_t count);

// The type operations of each kind of type, on the type's interop class.
void class_ops(tzref::AssemblyRegistry* r, const char* cls, const char* type);
void static_class_ops(tzref::AssemblyRegistry* r, const char* cls, const char* type);
void interface_class_ops(tzref::AssemblyRegistry* r, const char* cls, const char* type);
void interface_ops(tzref::AssemblyRegistry* r, const char* cls, const char* type);
void value_ops(tzref::AssemblyRegistry* r, const char* cls, const char* type, bool cast_from);
void enum_ops(tzref::AssemblyRegistry* r, const char* cls, const char* type, bool byte_wide);

// The generic collections of one element id (element: the element's kind).
void generic_iteration(tzref::AssemblyRegistry* r, const char* able, const char* iter, const Kind* element);
void generic_array(tzref::AssemblyRegistry* r, const char* cls, const char* type, const Kind* element);
void generic_list(tzref::AssemblyRegistry* r, const char* cls, const char* type, const Kind* element);
void generic_ilist(tzref::AssemblyRegistry* r, const char* ilist, const char* icol, const char* type,
                   const Kind* element);
void generic_assignable(tzref::AssemblyRegistry* r, const char* cls, const char* type);
void generic_iterable_ops(tzref::AssemblyRegistry* r, const char* able, const char* type);
void generic_iterable_param(tzref::AssemblyRegistry* r, const char* able, const char* type);
// Another module's value type: which objects stand for it.
void foreign_assignable(tzref::AssemblyRegistry* r, const char* helper, const char* type);

void define_class(const char* name, const char* base);
void define_value(const char* name);
void define_interface(const char* name);
// The managed class also implements the interface (both defined before).
void define_implements(const char* name, const char* interface_name);
void define_enum(const char* name);
// The element type of a typed collection (its item line), for its views.
void define_element_type(const char* collection, const char* element);

// A module's managed types as rows of data, which reference.cpp lists in
// definition order (a base before its derived types, an interface before
// a class implements it) and define_types makes with the functions above.
enum class Def : uint8_t {
    Enum,         // name
    Class,        // name, other: the base
    Value,        // name
    Interface,    // name
    Implements,   // name, other: the interface
    ElementType,  // name: the collection, other: its element type
    Foreign,      // name: the helper class, other: another module's value type (foreign_assignable)
};
struct Definition {
    Def what;
    const char* name;
    const char* other;
};
void define_types(tzref::AssemblyRegistry* r, const Definition* rows, size_t count);

}  // namespace tzrk
