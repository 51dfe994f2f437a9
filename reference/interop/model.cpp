#include "bound.h"
#include "reverse.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <string_view>

namespace tzrk {

namespace {

ObjectRef object_in(const Value& value) {
    const auto* object = std::get_if<ObjectRef>(&value);
    return object != nullptr ? *object : nullptr;
}

bool is_a(const ObjectRef& object, const TypeInfo* type) {
    return object && (type == nullptr || object->type->is_assignable_to(type));
}

Value answer(const ObjectRef& object) {
    if (!object) return std::monostate{};
    return object;
}

ObjectRef argument(const Asked& asked, size_t index) {
    return index < asked.args.size() ? object_in(asked.args[index]) : nullptr;
}

ObjectRef required_node(const Asked& asked, size_t index, const char* name) {
    ObjectRef node = argument(asked, index);
    if (!node) throw_managed("System.ArgumentNullException", std::string("Value cannot be null. (Parameter '") + name + "')");
    return node;
}

int64_t int_argument(const Asked& asked, size_t index) {
    const auto* value = index < asked.args.size() ? std::get_if<int64_t>(&asked.args[index]) : nullptr;
    return value != nullptr ? *value : 0;
}

// The object a collection rule edits and whether its items are a node's
// children (a live view of a composite node) or a collection's own.
ObjectRef holder_of(const ObjectRef& self) { return self->view ? self->view : self; }

ptrdiff_t position_of(std::vector<Value>& items, const ObjectRef& node) {
    for (size_t i = 0; i < items.size(); ++i)
        if (object_in(items[i]) == node) return static_cast<ptrdiff_t>(i);
    return -1;
}

// The position of the first argument among items: an object by identity,
// any other value (a string of a string collection) by equality.
ptrdiff_t position_of_argument(std::vector<Value>& items, const Asked& asked) {
    if (asked.args.empty()) return -1;
    if (ObjectRef node = object_in(asked.args[0])) return position_of(items, node);
    for (size_t i = 0; i < items.size(); ++i)
        if (same_value(items[i], asked.args[0])) return static_cast<ptrdiff_t>(i);
    return -1;
}

void detach(const ObjectRef& node) {
    ObjectRef parent = node->parent.lock();
    node->parent.reset();
    if (!parent) return;
    auto& items = items_of(*parent);
    ptrdiff_t at = position_of(items, node);
    if (at >= 0) items.erase(items.begin() + at);
}

// The document a node was made for, up its parents; else the top of its tree.
ObjectRef document_of(const ObjectRef& node, bool made_for_only) {
    ObjectRef top = node;
    for (ObjectRef n = node; n; n = n->parent.lock()) {
        if (ObjectRef owner = n->owner.lock()) return owner;
        top = n;
    }
    return made_for_only ? nullptr : top;
}

// Puts a node among a holder's items: as a child of a composite node it
// leaves its former parent first, never goes below itself and stays in the
// document it was made for.
void check_placement(const ObjectRef& holder, const ObjectRef& node) {
    for (ObjectRef n = holder; n; n = n->parent.lock())
        if (n == node) throw_managed("System.ArgumentException", "The node is an ancestor of the node it is inserted into.");
    ObjectRef made_for = document_of(node, true);
    if (made_for && made_for != document_of(holder, false))
        throw_managed("System.ArgumentException", "The node was made for another document.");
}

void place(const ObjectRef& holder, bool tree, const ObjectRef& node, const ObjectRef& ref, bool after) {
    auto& items = items_of(*holder);
    if (tree) {
        check_placement(holder, node);
        if (node == ref) return;
    }
    // A document's node-changing callback hears of the insertion around it.
    ObjectRef document = tree ? document_of(holder, false) : nullptr;
    ObjectRef old_parent = tree ? node->parent.lock() : nullptr;
    tzrv::node_changing(document, tzrv::kNodeInserting, node, old_parent, holder);
    if (tree) {
        // The callback may have moved nodes: the tree must still take this one.
        check_placement(holder, node);
        detach(node);
    }
    size_t at = after ? 0 : items.size();
    if (ref) {
        ptrdiff_t found = position_of(items, ref);
        if (found < 0) throw_managed("System.ArgumentException", "The reference node is not a child of this node.");
        at = static_cast<size_t>(found) + (after ? 1 : 0);
    }
    items.insert(items.begin() + static_cast<ptrdiff_t>(at), node);
    if (tree) node->parent = holder;
    tzrv::node_changing(document, tzrv::kNodeInserted, node, old_parent, holder);
}

// A removal from a document's tree, which its node-changing callback hears of.
void remove_from_tree(const ObjectRef& node, const ObjectRef& parent) {
    ObjectRef document = document_of(parent, false);
    tzrv::node_changing(document, tzrv::kNodeRemoving, node, parent, nullptr);
    detach(node);
    tzrv::node_changing(document, tzrv::kNodeRemoved, node, parent, nullptr);
}

ObjectRef child_at(const ObjectRef& self, ptrdiff_t step) {
    ObjectRef parent = self->parent.lock();
    if (!parent) return nullptr;
    auto& items = items_of(*parent);
    ptrdiff_t at = position_of(items, self);
    if (at < 0) return nullptr;
    at += step;
    return at >= 0 && at < static_cast<ptrdiff_t>(items.size()) ? object_in(items[static_cast<size_t>(at)]) : nullptr;
}

ObjectRef copy_of(const ObjectRef& source, bool deep) {
    ObjectRef copy = make_object(source->type);
    copy->text = source->text;
    copy->boxed = source->boxed;
    copy->owner = source->owner;
    // Values are copied; objects a property kept are not shared with the copy.
    for (const auto& [name, value] : source->fields)
        if (!std::holds_alternative<ObjectRef>(value)) copy->fields.emplace(name, value);
    if (deep)
        for (const Value& item : items_of(*source)) {
            ObjectRef child = object_in(item);
            if (!child) {
                copy->items.push_back(item);
                continue;
            }
            ObjectRef child_copy = copy_of(child, true);
            child_copy->parent = copy;
            copy->items.push_back(child_copy);
        }
    return copy;
}

// A property's kept object, made of the declared type on first read.
ObjectRef kept(const ObjectRef& self, const char* field, const TypeInfo* type) {
    ObjectRef object = object_in(self->fields[field]);
    if (!object) {
        object = make_object(result_type(type));
        self->fields[field] = object;
    }
    return object;
}

}  // namespace

std::vector<Value>& items_of(tzref::Object& object) {
    if (!object.view) return object.items;
    if (object.view_of_type == nullptr) return items_of(*object.view);
    object.items.clear();
    for (const Value& item : items_of(*object.view))
        if (is_a(object_in(item), object.view_of_type)) object.items.push_back(item);
    return object.items;
}

namespace {

std::map<std::string, std::string>& element_types() {
    static std::map<std::string, std::string> types;
    return types;
}

// The element type of a collection type or of its nearest base that has one.
const TypeInfo* element_type_of(const TypeInfo* collection) {
    for (const TypeInfo* t = collection; t != nullptr; t = t->base) {
        auto found = element_types().find(t->name);
        if (found != element_types().end()) return find_type(found->second);
    }
    return nullptr;
}

}  // namespace

void define_element_type(const char* collection, const char* element) { element_types()[collection] = element; }

Value answer_self(const Asked& asked) { return asked.self; }

Value answer_narrow(const Asked& asked) { return is_a(asked.self, asked.declared) ? answer(asked.self) : std::monostate{}; }

// A copy keeps the receiver's managed type; its children are copied unless
// the first argument says not to.
Value answer_copy(const Asked& asked) {
    const auto* deep = asked.args.empty() ? nullptr : std::get_if<bool>(&asked.args[0]);
    return copy_of(asked.self, deep == nullptr || *deep);
}

// The nearest node up the receiver's parents of the declared type.
Value answer_parent(const Asked& asked) {
    for (ObjectRef n = asked.self->parent.lock(); n; n = n->parent.lock())
        if (is_a(n, asked.declared)) return n;
    return std::monostate{};
}

// The document a node belongs to: itself or the nearest node up its
// parents that is one, or the document it was made for; a node of neither
// keeps the document the property first answered.
Value answer_owner(const Asked& asked) {
    for (ObjectRef n = asked.self; n; n = n->parent.lock()) {
        if (is_a(n, asked.declared)) return n;
        if (ObjectRef owner = n->owner.lock()) return owner;
    }
    return kept(asked.self, asked.member, asked.declared);
}

// ImportNode(node, children, ...): a copy of the node made for the receiver.
Value answer_import(const Asked& asked) {
    ObjectRef source = argument(asked, 0);
    if (!source) return std::monostate{};
    const auto* deep = asked.args.size() > 1 ? std::get_if<bool>(&asked.args[1]) : nullptr;
    ObjectRef copy = copy_of(source, deep == nullptr || *deep);
    std::function<void(const ObjectRef&)> adopt = [&](const ObjectRef& node) {
        node->owner = asked.self;
        for (const Value& item : node->items)
            if (ObjectRef child = object_in(item)) adopt(child);
    };
    adopt(copy);
    return copy;
}

Value answer_next(const Asked& asked) { return answer(child_at(asked.self, 1)); }

Value answer_previous(const Asked& asked) { return answer(child_at(asked.self, -1)); }

// The first and last child of the declared type.
Value answer_first(const Asked& asked) {
    for (const Value& item : items_of(*asked.self))
        if (is_a(object_in(item), asked.declared)) return item;
    return std::monostate{};
}

Value answer_last(const Asked& asked) {
    auto& items = items_of(*asked.self);
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (is_a(object_in(*it), asked.declared)) return *it;
    return std::monostate{};
}

Value answer_any(const Asked& asked) { return !items_of(*asked.self).empty(); }

namespace {

void descendants(tzref::Object& node, std::vector<Value>& out) {
    for (const Value& item : items_of(node)) {
        out.push_back(item);
        if (ObjectRef child = object_in(item)) descendants(*child, out);
    }
}

}  // namespace

// GetChild(node type, index, deep): the child (or descendant) at the index,
// counted from the end when negative; null out of range or for a node type
// filter, which is not modelled.
Value answer_child(const Asked& asked) {
    if (int_argument(asked, 0) != 0) return std::monostate{};
    const auto* deep = asked.args.size() > 2 ? std::get_if<bool>(&asked.args[2]) : nullptr;
    std::vector<Value> all;
    if (deep != nullptr && *deep)
        descendants(*asked.self, all);
    else
        all = items_of(*asked.self);
    int64_t index = int_argument(asked, 1);
    if (index < 0) index += static_cast<int64_t>(all.size());
    if (index < 0 || index >= static_cast<int64_t>(all.size())) return std::monostate{};
    return all[static_cast<size_t>(index)];
}

// ToArray(): an array of the items as they are now.
Value answer_to_array(const Asked& asked) {
    ObjectRef array = make_object(asked.declared);
    array->items = items_of(*asked.self);
    return array;
}

// The child nodes: a live view of them (a property, or node type ANY not
// deep), a copy of the list of every descendant (ANY, deep). The node
// type filter is not modelled: other node types answer an empty collection.
Value answer_children(const Asked& asked) {
    ObjectRef collection = make_object(result_type(asked.declared));
    int64_t node_type = int_argument(asked, 0);
    const auto* deep = asked.args.size() > 1 ? std::get_if<bool>(&asked.args[1]) : nullptr;
    if (node_type != 0) return collection;
    if (deep == nullptr || !*deep) {
        collection->view = asked.self;
        collection->view_of_type = element_type_of(collection->type);
        return collection;
    }
    descendants(*asked.self, collection->items);
    return collection;
}

Value answer_append(const Asked& asked) {
    ObjectRef node = required_node(asked, 0, "newChild");
    place(asked.self, true, node, nullptr, false);
    return node;
}

Value answer_prepend(const Asked& asked) {
    ObjectRef node = required_node(asked, 0, "newChild");
    place(asked.self, true, node, nullptr, true);
    return node;
}

// A null reference node: after it means first, before it means last.
Value answer_insert_after(const Asked& asked) {
    ObjectRef node = required_node(asked, 0, "newChild");
    place(asked.self, true, node, argument(asked, 1), true);
    return node;
}

Value answer_insert_before(const Asked& asked) {
    ObjectRef node = required_node(asked, 0, "newChild");
    place(asked.self, true, node, argument(asked, 1), false);
    return node;
}

Value answer_remove_child(const Asked& asked) {
    ObjectRef node = required_node(asked, 0, "oldChild");
    if (node->parent.lock() != asked.self)
        throw_managed("System.ArgumentException", "The node to be removed is not a child of this node.");
    remove_from_tree(node, asked.self);
    return node;
}

Value answer_remove(const Asked& asked) {
    if (ObjectRef parent = asked.self->parent.lock())
        remove_from_tree(asked.self, parent);
    return std::monostate{};
}

Value answer_clear(const Asked& asked) {
    ObjectRef holder = holder_of(asked.self);
    std::vector<Value> items = items_of(*asked.self);
    for (const Value& item : items)
        if (ObjectRef node = object_in(item); node && node->parent.lock() == holder) node->parent.reset();
    if (!asked.self->view_of_type) {
        items_of(*holder).clear();
        return std::monostate{};
    }
    // a view of one type takes its own nodes out of the children only
    auto& children = items_of(*holder);
    children.erase(std::remove_if(children.begin(), children.end(),
                                  [&](const Value& item) { return std::find(items.begin(), items.end(), item) != items.end(); }),
                   children.end());
    return std::monostate{};
}

Value answer_index(const Asked& asked) {
    return static_cast<int64_t>(position_of_argument(items_of(*asked.self), asked));
}

Value answer_contains(const Asked& asked) { return position_of_argument(items_of(*asked.self), asked) >= 0; }

// A node collection's own editing: a view edits the viewed node's children.
Value answer_add(const Asked& asked) {
    place(holder_of(asked.self), static_cast<bool>(asked.self->view), required_node(asked, 0, "node"), nullptr, false);
    return std::monostate{};
}

// A plain collection's Add: the item at the end, its position answered.
Value answer_append_item(const Asked& asked) {
    auto& items = items_of(*asked.self);
    items.push_back(asked.args.empty() ? Value{} : asked.args[0]);
    return static_cast<int64_t>(items.size() - 1);
}

ptrdiff_t position_with(const std::vector<Value>& items, const std::string& field, const Value& wanted) {
    for (size_t i = 0; i < items.size(); ++i)
        if (ObjectRef object = object_in(items[i])) {
            auto it = object->fields.find(field);
            if (it != object->fields.end() && same_value(it->second, wanted)) return static_cast<ptrdiff_t>(i);
        }
    return -1;
}

namespace {

// The first item whose field holds the first argument, or null.
Value first_item_with(const Asked& asked, const std::string& field) {
    const auto& items = items_of(*asked.self);
    ptrdiff_t at = position_with(items, field, asked.args.empty() ? Value{} : asked.args[0]);
    return at < 0 ? Value{std::monostate{}} : items[static_cast<size_t>(at)];
}

}  // namespace

// GetByName(name): the first item whose Name is the argument, or null;
// GetBy<Field>(value) alike by that field (GetById: Id).
Value answer_named(const Asked& asked) {
    std::string_view member(asked.member);
    return first_item_with(asked, member.starts_with("GetBy") ? std::string(member.substr(5)) : std::string("Name"));
}

// DataChecksum: a 64-bit checksum (FNV-1a) of the bytes the receiver's Data
// holds, none when it was never set; it fills the whole signed range.
Value answer_checksum(const Asked& asked) {
    uint64_t sum = 14695981039346656037ull;
    auto it = asked.self->fields.find("Data");
    if (it != asked.self->fields.end())
        if (const auto* bytes = std::get_if<std::vector<uint8_t>>(&it->second))
            for (uint8_t b : *bytes) sum = (sum ^ b) * 1099511628211ull;
    return static_cast<int64_t>(sum);
}

// GetEnumerator: an enumerator over the receiver's items.
Value answer_enumerator(const Asked& asked) {
    ObjectRef enumerator = make_object("Tazvel.Reference.Enumerator");
    enumerator->source = asked.self;
    return enumerator;
}

Value answer_insert(const Asked& asked) {
    int64_t index = int_argument(asked, 0);
    ObjectRef node = required_node(asked, 1, "node");
    auto& items = items_of(*asked.self);
    if (index < 0 || index > static_cast<int64_t>(items.size()))
        throw_managed("System.ArgumentOutOfRangeException", "Index was out of range.");
    ObjectRef ref = index < static_cast<int64_t>(items.size()) ? object_in(items[static_cast<size_t>(index)]) : nullptr;
    if (ref != node) place(holder_of(asked.self), static_cast<bool>(asked.self->view), node, ref, false);
    return std::monostate{};
}

Value answer_remove_item(const Asked& asked) {
    ObjectRef node = argument(asked, 0);
    ObjectRef holder = holder_of(asked.self);
    if (node && node->parent.lock() == holder) {
        detach(node);
    } else if (node || !asked.self->view) {
        // a plain collection's item, or a value of a string collection
        auto& items = items_of(*holder);
        ptrdiff_t at = position_of_argument(items, asked);
        if (at >= 0) items.erase(items.begin() + at);
    }
    return std::monostate{};
}

Value answer_remove_at(const Asked& asked) {
    int64_t index = int_argument(asked, 0);
    auto& items = items_of(*asked.self);
    if (index < 0 || index >= static_cast<int64_t>(items.size()))
        throw_managed("System.ArgumentOutOfRangeException", "Index was out of range.");
    Value item = items[static_cast<size_t>(index)];
    ObjectRef node = object_in(item);
    if (node && node->parent.lock() == holder_of(asked.self)) {
        detach(node);
    } else {
        items.erase(items.begin() + index);
    }
    return std::monostate{};
}

// ------------------------------------------------------------ the builder
// A builder writes at the end of its document: into the last paragraph of
// the last section's body, which it makes when the document has none.

namespace {

ObjectRef last_child_of(const ObjectRef& node, const char* type_name) {
    const TypeInfo* type = require_type(type_name);
    auto& items = items_of(*node);
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (ObjectRef child = object_in(*it); is_a(child, type)) return child;
    return nullptr;
}

ObjectRef last_or_new(const ObjectRef& node, const char* type_name) {
    if (ObjectRef found = last_child_of(node, type_name)) return found;
    ObjectRef child = make_object(require_type(type_name));
    place(node, true, child, nullptr, false);
    return child;
}

ObjectRef builder_document(const Asked& asked) {
    ObjectRef document = object_in(asked.self->fields["Document"]);
    if (!document) asked.self->fields["Document"] = document = make_object(require_type("Tazvel.Mirvo.Document"));
    return document;
}

ObjectRef builder_body(const Asked& asked) {
    ObjectRef section = last_or_new(builder_document(asked), "Tazvel.Mirvo.Section");
    return last_or_new(section, "Tazvel.Mirvo.Body");
}

ObjectRef builder_paragraph(const Asked& asked) { return last_or_new(builder_body(asked), "Tazvel.Mirvo.Paragraph"); }

// A run with the argument's text at the end of the paragraph (none for an
// empty or missing text).
void add_run(const ObjectRef& paragraph, const Asked& asked, size_t index) {
    const auto* text = index < asked.args.size() ? std::get_if<std::u16string>(&asked.args[index]) : nullptr;
    if (text == nullptr || text->empty()) return;
    ObjectRef run = make_object(require_type("Tazvel.Mirvo.Run"));
    run->fields["Text"] = *text;
    place(paragraph, true, run, nullptr, false);
}

void write_run(const Asked& asked) { add_run(builder_paragraph(asked), asked, 0); }

}  // namespace

// Write(text): a run with the text at the end of the current paragraph.
Value answer_write(const Asked& asked) {
    write_run(asked);
    return std::monostate{};
}

// InsertParagraph(): ends the current paragraph and starts a new one; the
// answer is the paragraph just ended.
Value answer_paragraph(const Asked& asked) {
    ObjectRef ended = builder_paragraph(asked);
    place(builder_body(asked), true, make_object(require_type("Tazvel.Mirvo.Paragraph")), nullptr, false);
    return ended;
}

// The builder's paragraph or the node of the declared type above it (its
// story, its section).
Value answer_current(const Asked& asked) {
    for (ObjectRef n = builder_paragraph(asked); n; n = n->parent.lock())
        if (is_a(n, asked.declared)) return n;
    return std::monostate{};
}

// The builder's tables: StartTable puts a new table at the end of the body;
// InsertCell adds a cell (with its paragraph) to the open row of the last
// table, opening a new row when none is open; EndRow closes the row and
// EndTable the table, each answering the node it closed (made when the
// builder has none, as the stand-in answers every member).
namespace {

constexpr const char* kRowOpen = "~builder-row-open";

ObjectRef builder_table(const Asked& asked) {
    return last_or_new(builder_body(asked), "Tazvel.Mirvo.Tables.Table");
}

bool row_open(const Asked& asked) {
    const auto* open = std::get_if<bool>(&asked.self->fields[kRowOpen]);
    return open != nullptr && *open;
}

}  // namespace

Value answer_start_table(const Asked& asked) {
    ObjectRef table = make_object(require_type("Tazvel.Mirvo.Tables.Table"));
    place(builder_body(asked), true, table, nullptr, false);
    asked.self->fields[kRowOpen] = false;
    return table;
}

Value answer_insert_cell(const Asked& asked) {
    ObjectRef table = builder_table(asked);
    ObjectRef row = row_open(asked) ? last_or_new(table, "Tazvel.Mirvo.Tables.Row") : nullptr;
    if (!row) {
        row = make_object(require_type("Tazvel.Mirvo.Tables.Row"));
        place(table, true, row, nullptr, false);
        asked.self->fields[kRowOpen] = true;
    }
    ObjectRef cell = make_object(require_type("Tazvel.Mirvo.Tables.Cell"));
    place(row, true, cell, nullptr, false);
    place(cell, true, make_object(require_type("Tazvel.Mirvo.Paragraph")), nullptr, false);
    return cell;
}

Value answer_end_row(const Asked& asked) {
    asked.self->fields[kRowOpen] = false;
    return last_or_new(builder_table(asked), "Tazvel.Mirvo.Tables.Row");
}

Value answer_end_table(const Asked& asked) {
    asked.self->fields[kRowOpen] = false;
    return builder_table(asked);
}

// ------------------------------------------------------------- the fields
// A field inserted is its start, separator and end nodes in a paragraph;
// its start keeps the Field object, which a range's field collection gives
// back. The Field keeps none of its nodes, so no cycle keeps them alive.

namespace {

constexpr const char* kField = "~field";
constexpr const char* kRangeNode = "~range-node";

// The field a member makes: given a field code, of the kind its first word
// names ("TOC \o 1-3" makes a FieldToc), else of the declared result type.
ObjectRef new_field(const Asked& asked) {
    const auto* code = asked.args.empty() ? nullptr : std::get_if<std::u16string>(&asked.args[0]);
    std::string word;
    for (char16_t c : code != nullptr ? std::u16string_view(*code) : std::u16string_view()) {
        if (c == u' ' && word.empty()) continue;
        if (c > 0x7F || !std::isalnum(static_cast<unsigned char>(c))) break;
        word += static_cast<char>(c);
    }
    const TypeInfo* kind = word.empty() ? nullptr : find_type_any_case("Tazvel.Mirvo.Fields.Field" + word);
    if (kind != nullptr && asked.declared != nullptr && kind->is_assignable_to(asked.declared)) return make_object(kind);
    return make_object(result_type(asked.declared));
}

// The field's characters before the reference node among the holder's
// children (at the end for a null reference); the answer is the field.
Value insert_field_at(const Asked& asked, const ObjectRef& holder, const ObjectRef& ref) {
    ObjectRef field = new_field(asked);
    ObjectRef start = make_object(require_type("Tazvel.Mirvo.Fields.FieldStart"));
    start->fields[kField] = field;
    for (const ObjectRef& node : {start, make_object(require_type("Tazvel.Mirvo.Fields.FieldSeparator")),
                                  make_object(require_type("Tazvel.Mirvo.Fields.FieldEnd"))})
        place(holder, true, node, ref, false);
    return field;
}

void fields_under(tzref::Object& node, std::vector<Value>& out) {
    for (const Value& item : items_of(node))
        if (ObjectRef child = object_in(item)) {
            if (ObjectRef field = object_in(child->fields[kField])) out.push_back(field);
            fields_under(*child, out);
        }
}

}  // namespace

// BuildAndInsert(ref node): the field before an inline node in its
// paragraph, or at the end of a paragraph; for null or a node in no tree,
// a field kept nowhere, as every other member answers.
Value answer_build_field(const Asked& asked) {
    ObjectRef ref = argument(asked, 0);
    if (is_a(ref, require_type("Tazvel.Mirvo.Paragraph"))) return insert_field_at(asked, ref, nullptr);
    ObjectRef parent = ref ? ref->parent.lock() : nullptr;
    if (!parent) return make_object(result_type(asked.declared));
    return insert_field_at(asked, parent, ref);
}

namespace {

// The name a merge field's code gives ("MERGEFIELD Name", quoted when it
// holds spaces): the code's second word.
std::u16string merge_field_name(std::u16string_view code) {
    size_t at = code.find_first_not_of(u' ');
    at = at == std::u16string_view::npos ? code.size() : code.find(u' ', at);
    at = at == std::u16string_view::npos ? code.size() : code.find_first_not_of(u' ', at);
    if (at == std::u16string_view::npos) return {};
    if (code[at] == u'"') {
        size_t end = code.find(u'"', at + 1);
        return std::u16string(code.substr(at + 1, end == std::u16string_view::npos ? end : end - at - 1));
    }
    return std::u16string(code.substr(at, code.find(u' ', at) - at));
}

}  // namespace

// InsertField(...): the field at the end of the builder's paragraph. A merge
// field given by its code is named by it, and its name follows the merge
// fields of its document's mail merge (the builder writes in document
// order), which the merge then fills.
Value answer_insert_field(const Asked& asked) {
    ObjectRef paragraph = builder_paragraph(asked);
    Value field = insert_field_at(asked, paragraph, nullptr);
    ObjectRef made = object_in(field);
    const auto* code = asked.args.empty() ? nullptr : std::get_if<std::u16string>(&asked.args[0]);
    if (code != nullptr && is_a(made, require_type("Tazvel.Mirvo.Fields.FieldMergeField"))) {
        std::u16string name = merge_field_name(*code);
        made->fields["FieldName"] = name;
        if (!name.empty())
            kept(document_of(paragraph, false), "MailMerge", require_type("Tazvel.Mirvo.MailMerging.MailMerge"))
                ->items.push_back(name);
    }
    return field;
}

// A node's Range: a new range over the node (not kept by it, so no cycle).
Value answer_range(const Asked& asked) {
    ObjectRef range = make_object(result_type(asked.declared));
    range->fields[kRangeNode] = asked.self;
    return range;
}

// A range's Fields: the fields inserted under its node, in document order,
// as they are now; a range of no node keeps the collection it first made.
Value answer_fields(const Asked& asked) {
    ObjectRef node = object_in(asked.self->fields[kRangeNode]);
    if (!node) return kept(asked.self, asked.member, asked.declared);
    ObjectRef collection = make_object(result_type(asked.declared));
    fields_under(*node, collection->items);
    return collection;
}

// A range's StructuredDocumentTags: the tag nodes and tag range starts
// under its node, in document order, as they are now; a range of no node
// keeps the collection it first made.
Value answer_tags(const Asked& asked) {
    ObjectRef node = object_in(asked.self->fields[kRangeNode]);
    if (!node) return kept(asked.self, asked.member, asked.declared);
    ObjectRef collection = make_object(result_type(asked.declared));
    std::vector<Value> all;
    descendants(*node, all);
    const TypeInfo* tag = require_type("Tazvel.Mirvo.Markup.StructuredDocumentTag");
    const TypeInfo* range_start = require_type("Tazvel.Mirvo.Markup.StructuredDocumentTagRangeStart");
    for (const Value& item : all)
        if (ObjectRef object = object_in(item); is_a(object, tag) || is_a(object, range_start))
            collection->items.push_back(item);
    return collection;
}

// ------------------------------------------------------------- the notes

// InsertFootnote(type, text[, reference mark]): a note of the type at the
// end of the builder's paragraph, holding a paragraph with the text.
Value answer_insert_footnote(const Asked& asked) {
    ObjectRef note = make_object(result_type(asked.declared));
    note->fields["FootnoteType"] = asked.args.empty() ? Value{int64_t{0}} : asked.args[0];
    if (asked.args.size() > 2) note->fields["ReferenceMark"] = asked.args[2];
    place(builder_paragraph(asked), true, note, nullptr, false);
    ObjectRef paragraph = make_object(require_type("Tazvel.Mirvo.Paragraph"));
    place(note, true, paragraph, nullptr, false);
    add_run(paragraph, asked, 1);
    return note;
}

// A document's FootnoteSeparators: the collection it keeps, made on first
// read with one separator of each of the six kinds (0 to 5) in kind order.
Value answer_note_separators(const Asked& asked) {
    ObjectRef collection = object_in(asked.self->fields[asked.member]);
    if (collection) return collection;
    collection = kept(asked.self, asked.member, asked.declared);
    const TypeInfo* separator = require_type("Tazvel.Mirvo.Notes.FootnoteSeparator");
    for (int64_t kind = 0; kind < 6; ++kind) {
        ObjectRef item = make_object(separator);
        item->fields["SeparatorType"] = kind;
        collection->items.push_back(item);
    }
    return collection;
}

// GetByFootnoteSeparatorType(kind): the first separator of that kind, or null.
Value answer_separator_of_type(const Asked& asked) { return first_item_with(asked, "SeparatorType"); }

// Writeln(text), Writeln(): the text, then a new paragraph.
Value answer_writeln(const Asked& asked) {
    write_run(asked);
    answer_paragraph(asked);
    return std::monostate{};
}

}  // namespace tzrk

// --------------------------------------------- work that calls Python back
// A mail merge walks the document's merge fields (the merge object's items,
// field names in document order; "TableStart:<name>" and "TableEnd:<name>"
// bound a region) and asks a Python data source for its records and values;
// with a field-merging callback each field found is handed to it. A
// find-and-replace walks the runs under a range's node and asks a Python
// replacing callback what to do with each match.

namespace tzrk {

namespace {

constexpr std::u16string_view kRegionStart = u"TableStart:";
constexpr std::u16string_view kRegionEnd = u"TableEnd:";

// The value at an index, or null past the end.
const Value& nth(std::span<const Value> values, size_t index) {
    static const Value none;
    return index < values.size() ? values[index] : none;
}

PyObj* python_in(const Value& value) {
    const auto* python = std::get_if<PythonRefPtr>(&value);
    return python != nullptr ? static_cast<PyObj*>((*python)->object) : nullptr;
}

bool flag_in(const Value& value) {
    const auto* flag = std::get_if<bool>(&value);
    return flag != nullptr && *flag;
}

std::u16string text_in(const Value& value) {
    const auto* text = std::get_if<std::u16string>(&value);
    return text != nullptr ? *text : std::u16string();
}

struct Merge {
    ObjectRef self;
    std::vector<std::u16string> names;

    explicit Merge(const ObjectRef& merge) : self(merge) {
        for (const Value& item : items_of(*merge))
            if (const auto* name = std::get_if<std::u16string>(&item)) names.push_back(*name);
    }

    // The position of the end of the region that starts at begin (or the end).
    size_t region_end(size_t begin) const {
        std::u16string end(kRegionEnd);
        end += names[begin].substr(kRegionStart.size());
        for (size_t i = begin + 1; i < names.size(); ++i)
            if (names[i] == end) return i;
        return names.size();
    }

    static bool starts_region(const std::u16string& name) { return name.starts_with(kRegionStart); }
    static bool is_marker(const std::u16string& name) { return starts_region(name) || name.starts_with(kRegionEnd); }

    void field(const std::u16string& table, int64_t record, const std::u16string& name, const Value& value) const {
        PythonRefPtr callback = tzrv::kept_python_of(self, "FieldMergingCallback");
        if (!callback) return;
        ObjectRef args = make_object(require_type("Tazvel.Mirvo.MailMerging.FieldMergingArgs"));
        args->fields["TableName"] = table;
        args->fields["RecordIndex"] = record;
        args->fields["FieldName"] = name;
        args->fields["DocumentFieldName"] = name;
        args->fields["FieldValue"] = value;
        tzrv::call_back(callback, "rwpPy_mtfn_B2BF9F70_IFieldMergingCallback_000_field_merging", {tzrv::handle_arg(args)});
    }

    // One record's fields in [begin, end): a nested region takes its records
    // from the child data source of its name when regions are merged, and
    // is left alone otherwise.
    void record(PyObj* source, const std::u16string& table, int64_t index, size_t begin, size_t end,
                bool regions) const {
        for (size_t i = begin; i < end; ++i) {
            const std::u16string& name = names[i];
            if (starts_region(name)) {
                size_t close = region_end(i);
                if (regions) {
                    std::u16string child_name = name.substr(kRegionStart.size());
                    std::string child_text = utf8(child_name);
                    auto outs = tzrv::call_back(source, "rwpPy_mtfn_F0638FC5_IMailMergeDataSource_000_get_child_data_source",
                                                {tzrv::text_arg(child_text)});
                    if (PyObj* child = python_in(nth(outs, 0))) records(child, child_name, i + 1, close, true);
                }
                i = close;
                continue;
            }
            if (is_marker(name)) continue;
            std::string text = utf8(name);
            auto outs = tzrv::call_back(source, "rwpPy_mtfn_F0638FC5_IMailMergeDataSource_000_get_value",
                                        {tzrv::text_arg(text)});
            if (flag_in(nth(outs, 1))) field(table, index, name, nth(outs, 0));
        }
    }

    void records(PyObj* source, const std::u16string& table, size_t begin, size_t end, bool regions) const {
        for (int64_t index = 0;; ++index) {
            auto more = tzrv::call_back(source, "rwpPy_mtfn_F0638FC5_IMailMergeDataSource_000_move_next", {});
            if (!flag_in(nth(more, 0))) return;
            record(source, table, index, begin, end, regions);
        }
    }

    // The region of a name at the top level: its first and end positions.
    std::pair<size_t, size_t> region(const std::u16string& table) const {
        std::u16string start(kRegionStart);
        start += table;
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == start) return {i + 1, region_end(i)};
        return {names.size(), names.size()};
    }

    // The mail-merge callback hears once that the merge replaced its tags.
    void done() const {
        if (PythonRefPtr callback = tzrv::kept_python_of(self, "MailMergeCallback"))
            tzrv::call_back(callback, "rwpPy_mtfn_2CC62B73_IMailMergeCallback_000_tags_replaced", {});
    }
};

}  // namespace

// Execute(data source): its records over the fields outside the regions;
// Execute(field names, values): one record of those values.
Value answer_merge(const Asked& asked) {
    Merge merge(asked.self);
    if (asked.args.size() == 2) {
        ObjectRef names = object_in(asked.args[0]), values = object_in(asked.args[1]);
        if (!names || !values) throw_managed("System.ArgumentNullException", "Value cannot be null.");
        const auto& given = items_of(*names);
        const auto& given_values = items_of(*values);
        for (const std::u16string& name : merge.names) {
            if (Merge::is_marker(name)) continue;
            for (size_t i = 0; i < given.size() && i < given_values.size(); ++i)
                if (text_in(given[i]) == name) {
                    merge.field(u"", 0, name, given_values[i]);
                    break;
                }
        }
    } else if (PyObj* source = python_in(nth(asked.args, 0))) {
        merge.records(source, u"", 0, merge.names.size(), false);
    }
    merge.done();
    return std::monostate{};
}

// ExecuteWithRegions(data source): its records over the region of its table name.
Value answer_merge_regions(const Asked& asked) {
    Merge merge(asked.self);
    if (PyObj* source = python_in(nth(asked.args, 0))) {
        auto name = tzrv::call_back(source, "rwpPy_pafn_F0638FC5_IMailMergeDataSource_000_get_table_name", {});
        std::u16string table = text_in(nth(name, 0));
        auto [begin, end] = merge.region(table);
        merge.records(source, table, begin, end, true);
    }
    merge.done();
    return std::monostate{};
}

// ExecuteWithRegions(data source root): each top-level region from the data
// source the root gives for its name.
Value answer_merge_root(const Asked& asked) {
    Merge merge(asked.self);
    if (PyObj* root = python_in(nth(asked.args, 0))) {
        for (size_t i = 0; i < merge.names.size(); ++i) {
            if (!Merge::starts_region(merge.names[i])) continue;
            std::u16string table = merge.names[i].substr(kRegionStart.size());
            std::string text = utf8(table);
            size_t close = merge.region_end(i);
            auto outs = tzrv::call_back(root, "rwpPy_mtfn_9E5F6178_IMailMergeDataSourceRoot_000_get_data_source",
                                        {tzrv::text_arg(text)});
            if (PyObj* source = python_in(nth(outs, 0))) merge.records(source, table, i + 1, close, true);
            i = close;
        }
    }
    merge.done();
    return std::monostate{};
}

namespace {

void runs_under(tzref::Object& node, const TypeInfo* run, std::vector<ObjectRef>& out) {
    for (const Value& item : items_of(node))
        if (ObjectRef child = object_in(item)) {
            if (is_a(child, run)) out.push_back(child);
            runs_under(*child, run, out);
        }
}

}  // namespace

// Replace(pattern, replacement[, options]): every match in the text of the
// runs under the range's node, in document order; a replacing callback of
// the options sees each match first and answers replace (with the
// replacement it may have changed), skip or stop. The answer is the number
// of replacements made.
Value answer_replace(const Asked& asked) {
    std::u16string pattern = text_in(nth(asked.args, 0));
    std::u16string given = text_in(nth(asked.args, 1));
    ObjectRef options = asked.args.size() > 2 ? object_in(asked.args[2]) : nullptr;
    // the options' callback as it was when the pass began, kept for the
    // whole pass: the callback may replace itself in the options
    PythonRefPtr callback = tzrv::kept_python_of(options, "ReplacingCallback");
    ObjectRef node = object_in(asked.self->fields[kRangeNode]);
    std::vector<ObjectRef> runs;
    if (node) runs_under(*node, require_type("Tazvel.Mirvo.Run"), runs);
    int64_t count = 0;
    for (const ObjectRef& run : runs) {
        for (size_t from = 0; !pattern.empty();) {
            size_t at = text_in(run->fields["Text"]).find(pattern, from);
            if (at == std::u16string::npos) break;
            std::u16string replacement = given;
            int64_t action = 0;
            if (callback) {
                ObjectRef args = make_object(require_type("Tazvel.Mirvo.Replacing.ReplacingArgs"));
                args->fields["MatchNode"] = run;
                args->fields["MatchEndNode"] = run;
                args->fields["MatchOffset"] = static_cast<int64_t>(at);
                args->fields["Replacement"] = given;
                auto outs = tzrv::call_back(callback, "rwpPy_mtfn_1CDAEBF6_IReplacingCallback_000_replacing",
                                            {tzrv::handle_arg(args)});
                const auto* answered = std::get_if<int64_t>(&nth(outs, 0));
                action = answered != nullptr ? *answered : 0;
                replacement = text_in(args->fields["Replacement"]);
            }
            if (action == 2) return count;
            // the callback may have changed the run's text: the match is looked for again there
            // (a text it shortened may no longer reach the match)
            std::u16string text = text_in(run->fields["Text"]);
            if (action == 1) {
                from = at + pattern.size();
                continue;
            }
            if (at > text.size() || text.compare(at, pattern.size(), pattern) != 0) {
                from = at + 1;
                continue;
            }
            run->fields["Text"] = text.replace(at, pattern.size(), replacement);
            ++count;
            from = at + replacement.size();
        }
    }
    return count;
}

}  // namespace tzrk
