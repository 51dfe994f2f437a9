// The small object model behind the bound types' entries: members the
// schema marks with a rule word (`answer=<word>`) answer from the objects
// they were given or made before instead of a fresh value, so an object has
// a managed type that can be a subtype of the declared result, a member
// that returns an existing object returns that object, and nodes inserted
// into a composite node are its children.
#pragma once

#include <span>
#include <vector>

#include "entries.h"
#include "interop.h"

namespace tzrk {

using namespace tzref;

// What a rule is asked: the receiver (null for a static member), the
// arguments as stored values, the declared class of the result (null for
// other kinds) and the managed member name, which names the field a
// property keeps.
struct Asked {
    const ObjectRef& self;
    std::span<const Value> args;
    const TypeInfo* declared;
    const char* member;
};
using Rule = Value (*)(const Asked&);

// The answer of a rule word, as a module's reference.cpp lists those it uses.
struct RuleWord {
    const char* word;
    Rule rule;
};

// The items an object holds, through its view. A view of the children of
// one type holds its own copy, made again on every call.
std::vector<Value>& items_of(tzref::Object& object);
// The position of the first item whose field holds wanted, or -1.
ptrdiff_t position_with(const std::vector<Value>& items, const std::string& field, const Value& wanted);

// The rules, one per word; the generator names them answer_<word>.
Value answer_self(const Asked&);
Value answer_narrow(const Asked&);
Value answer_copy(const Asked&);
Value answer_parent(const Asked&);
Value answer_owner(const Asked&);
Value answer_import(const Asked&);
Value answer_next(const Asked&);
Value answer_previous(const Asked&);
Value answer_first(const Asked&);
Value answer_last(const Asked&);
Value answer_any(const Asked&);
Value answer_children(const Asked&);
Value answer_child(const Asked&);
Value answer_to_array(const Asked&);
Value answer_current(const Asked&);
Value answer_append(const Asked&);
Value answer_prepend(const Asked&);
Value answer_insert_after(const Asked&);
Value answer_insert_before(const Asked&);
Value answer_remove_child(const Asked&);
Value answer_remove(const Asked&);
Value answer_clear(const Asked&);
Value answer_index(const Asked&);
Value answer_contains(const Asked&);
Value answer_add(const Asked&);
Value answer_append_item(const Asked&);
Value answer_enumerator(const Asked&);
Value answer_named(const Asked&);
Value answer_checksum(const Asked&);
Value answer_start_table(const Asked&);
Value answer_insert_cell(const Asked&);
Value answer_end_row(const Asked&);
Value answer_end_table(const Asked&);
Value answer_build_field(const Asked&);
Value answer_insert_field(const Asked&);
Value answer_range(const Asked&);
Value answer_fields(const Asked&);
Value answer_tags(const Asked&);
Value answer_insert(const Asked&);
Value answer_remove_item(const Asked&);
Value answer_remove_at(const Asked&);
Value answer_write(const Asked&);
Value answer_writeln(const Asked&);
Value answer_paragraph(const Asked&);
Value answer_merge(const Asked&);
Value answer_merge_regions(const Asked&);
Value answer_merge_root(const Asked&);
Value answer_replace(const Asked&);
Value answer_insert_footnote(const Asked&);
Value answer_note_separators(const Asked&);
Value answer_separator_of_type(const Asked&);

}  // namespace tzrk
