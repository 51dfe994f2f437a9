"""The reference runtime's object model seen through the document module: managed subtypes of declared
results, the same object by two routes, and child nodes that insertions put there."""
import datetime

import pytest

COMPOSITE = "WrpNs_Tazvel.WrpNs_Mirvo.WrpCs_Composit_D09FE0DE"


@pytest.fixture
def halvex(mirvo):
    import tazvel.halvex

    return tazvel.halvex


@pytest.fixture
def paragraph(mirvo, managed):
    return managed(mirvo.Paragraph)


@pytest.fixture
def children(mirvo, managed):
    return [managed(mirvo.Paragraph), managed(mirvo.Body), managed(mirvo.BookmarkStart)]


def managed_name(node):
    return repr(node)  # ToString of a node without text is its managed type's name


# ------------------------------------------------------- managed subtypes


def test_clone_keeps_the_receivers_managed_type(mirvo, halvex, paragraph, no_leaks):
    copy = paragraph.clone(True)
    assert type(copy) is mirvo.Node  # wrapped as declared
    assert managed_name(copy) == "Tazvel.Mirvo.Paragraph"
    assert type(halvex.cast(mirvo.Paragraph, copy)) is mirvo.Paragraph
    assert type(copy.as_paragraph()) is mirvo.Paragraph and copy.as_composite_node() is not None
    assert copy != paragraph  # a new object
    with pytest.raises(ValueError, match="Unable to cast a 'Tazvel.Mirvo.Paragraph'"):
        halvex.cast(mirvo.Document, copy)
    del copy


def test_document_clones(mirvo, halvex, no_leaks):
    doc = mirvo.Document()
    own, inherited = doc.clone(), doc.clone(False)
    assert type(own) is mirvo.Document and own != doc
    assert type(inherited) is mirvo.Node and type(halvex.cast(mirvo.Document, inherited)) is mirvo.Document
    assert inherited.as_document() == halvex.cast(mirvo.Document, inherited)


def test_deep_and_shallow_clones_of_children(mirvo, paragraph, children):
    for child in children:
        paragraph.append_child(child)
    deep, shallow = paragraph.clone(True).as_paragraph(), paragraph.clone(False).as_paragraph()
    assert shallow.count == 0 and shallow.parent_node is None
    copied = list(deep)
    assert [managed_name(c) for c in copied] == [managed_name(c) for c in children]
    assert all(c.parent_node == deep for c in copied)
    assert not any(c == original for c, original in zip(copied, children))
    assert paragraph.count == 3  # the original keeps its children


@pytest.mark.parametrize("method, subtype, narrowed", [
    ("as_paragraph", "Tazvel.Mirvo.Paragraph", "Paragraph"),
    ("as_composite_node", "Tazvel.Mirvo.Body", "CompositeNode"),
    ("as_body", "Tazvel.Mirvo.Paragraph", None),
    ("as_document", "Tazvel.Mirvo.Document", "Document"),
    ("as_run", "Tazvel.Mirvo.BookmarkStart", None),
])
def test_as_members_narrow_by_the_managed_type(mirvo, managed, method, subtype, narrowed):
    node = managed(mirvo.Node, subtype)
    result = getattr(node, method)()
    if narrowed is None:
        assert result is None
    else:
        assert type(result) is getattr(mirvo, narrowed) and result == node


def test_a_test_sets_the_managed_type_of_new_results(mirvo, halvex, managed, tzref, no_leaks):
    node = managed(mirvo.CompositeNode)
    tzref.answer_type(COMPOSITE, "call_000_SelectSingleNode", "Tazvel.Mirvo.Paragraph")
    child = node.select_single_node("//Paragraph")
    assert type(child) is mirvo.Node
    assert type(halvex.cast(mirvo.Paragraph, child)) is mirvo.Paragraph
    assert type(child.as_composite_node()) is mirvo.CompositeNode and child.as_body() is None
    assert managed_name(child.next_pre_order(None)) == "Tazvel.Mirvo.Node"  # other entries as declared
    tzref.answer_type(COMPOSITE, "call_000_SelectSingleNode", None)
    assert managed_name(node.select_single_node("x")) == "Tazvel.Mirvo.Node"
    # a type that is not a subtype of the declared result is refused when the entry answers
    tzref.answer_type(COMPOSITE, "call_000_SelectSingleNode", "Tazvel.Mirvo.Font")
    with pytest.raises(RuntimeError, match=r"InvalidCastException\): Tazvel.Mirvo.Font is not a Tazvel.Mirvo.Node"):
        node.select_single_node("x")
    with pytest.raises(ValueError, match="unknown type No.Such"):
        tzref.answer_type(COMPOSITE, "call_000_SelectSingleNode", "No.Such")
    del node, child


def test_a_node_read_from_a_collection_keeps_its_managed_type(mirvo, halvex, tzref, no_leaks):
    import _wrapprobe

    handle = tzref.new_object("Tazvel.Mirvo.NodeCollection")
    item = tzref.new_object("Tazvel.Mirvo.Paragraph")
    tzref.push_items(handle, [("object", item)])
    tzref.free_handle(item)
    collection = _wrapprobe.wrap_sealed(handle, mirvo.NodeCollection)
    for node in (collection[0], next(iter(collection))):
        assert type(node) is mirvo.Node and type(halvex.cast(mirvo.Paragraph, node)) is mirvo.Paragraph
    del collection, node


# -------------------------------------------- the same object, two routes


def test_the_builders_document_is_the_document(mirvo, no_leaks):
    doc = mirvo.Document()
    for builder in (mirvo.DocumentBuilder(doc), mirvo.DocumentBuilder(doc, mirvo.DocumentBuilderOptions())):
        assert builder.document == doc and hash(builder.document) == hash(doc)
    assert mirvo.DocumentBuilder().document != doc
    assert doc.document == doc and mirvo.Node.document.__get__(doc) == doc
    del builder


def test_a_node_made_for_a_document_belongs_to_it(mirvo, no_leaks):
    doc = mirvo.Document()
    nodes = [mirvo.Paragraph(doc), mirvo.Body(doc), mirvo.Run(doc, "text"), mirvo.BookmarkStart(doc, "mark"),
             mirvo.Comment(doc, "author", "A", datetime.datetime(2024, 5, 6))]
    assert all(node.document == doc for node in nodes)
    run, mark, comment = nodes[2], nodes[3], nodes[4]
    assert run.text == "text" and mark.name == "mark" and (comment.author, comment.initial) == ("author", "A")
    assert comment.date_time == datetime.datetime(2024, 5, 6)
    # another document takes an imported copy, never the node itself
    other = mirvo.Document()
    with pytest.raises(RuntimeError, match=r"ArgumentException\): The node was made for another document"):
        other.append_child(nodes[0])
    nodes[0].append_child(run)
    copy = other.import_node(nodes[0], True)
    assert type(copy) is mirvo.Node and repr(copy) == "Tazvel.Mirvo.Paragraph" and copy.document == other
    assert other.append_child(copy) == copy and copy.parent_node == other
    assert copy.as_paragraph().first_child.document == other and run.document == doc
    assert other.import_node(nodes[0], False, mirvo.ImportFormatMode(0)).as_paragraph().count == 0
    del doc, nodes, run, mark, comment, other, copy


def test_written_nodes_reach_the_document_by_every_route(mirvo, halvex, no_leaks):
    doc = mirvo.Document()
    builder = mirvo.DocumentBuilder(doc)
    builder.write("Hello")
    section = doc.first_section
    assert type(section) is mirvo.Section and section == doc.last_section == doc.first_child
    assert section.parent_node == doc and section.document == doc
    body = halvex.cast(mirvo.Body, section.first_child)
    assert body == section.body and body.parent_section == section and body.parent_node == section
    paragraph = halvex.cast(mirvo.Paragraph, body.first_child)
    assert type(body.first_paragraph) is mirvo.Paragraph and paragraph == body.first_paragraph == body.last_paragraph
    assert paragraph.parent_story == body and paragraph.parent_section == section
    run = paragraph.first_child
    assert managed_name(run) == "Tazvel.Mirvo.Run"
    assert run.parent_node == paragraph and run.document == doc and paragraph.document == builder.document
    assert list(doc.sections) == [section] and doc.sections[0] == section
    del doc, builder, section, body, paragraph, run


# ------------------------------------------------------ child collections


def test_inserted_nodes_are_found_by_iteration_items_and_counts(mirvo, paragraph, children, no_leaks):
    first, second, third = children
    assert paragraph.append_child(second) == second
    assert paragraph.prepend_child(first) == first
    assert paragraph.insert_after(third, second) == third
    assert list(paragraph) == [first, second, third]
    assert paragraph.count == 3 and paragraph.has_child_nodes is True
    assert paragraph.first_child == first and paragraph.last_child == third
    assert paragraph.index_of(second) == 1 and paragraph.index_of(paragraph) == -1
    assert second.previous_sibling == first and second.next_sibling == third
    assert first.previous_sibling is None and third.next_sibling is None
    assert all(c.parent_node == paragraph for c in children)
    assert [paragraph.get_child(mirvo.NodeType.ANY, i, False) for i in (0, -1, 3)] == [first, third, None]
    view = paragraph.get_child_nodes(mirvo.NodeType.ANY, False)
    assert view.count == 3 and [view[i] for i in range(3)] == children and list(view) == children
    array = view.to_array()
    assert list(array) == children
    # the collection is live: later edits show through it
    assert paragraph.remove_child(second) == second and second.parent_node is None
    assert list(view) == [first, third] and view.count == 2
    third.remove()
    assert list(paragraph) == [first] and third.parent_node is None
    paragraph.remove_all_children()
    assert paragraph.count == 0 and view.count == 0 and first.parent_node is None
    assert paragraph.first_child is None and paragraph.has_child_nodes is False
    assert list(array) == children  # an array keeps the nodes it was made with
    del first, second, third, children, view, array


def test_insertion_positions_and_moves(mirvo, managed, paragraph, children):
    first, second, third = children
    paragraph.insert_before(first, None)  # no reference node: last
    paragraph.insert_after(second, None)  # no reference node: first
    paragraph.insert_before(third, first)
    assert list(paragraph) == [second, third, first]
    # a node that has a parent moves: it leaves its former parent
    other = managed(mirvo.Body)
    other.append_child(third)
    assert list(paragraph) == [second, first] and list(other) == [third] and third.parent_node == other
    paragraph.append_child(second)
    assert list(paragraph) == [first, second]


@pytest.mark.parametrize("edit, error", [
    (lambda p, c: p.append_child(None), r"ArgumentNullException\): Value cannot be null. \(Parameter 'newChild'\)"),
    (lambda p, c: p.insert_after(c[0], c[1]), r"ArgumentException\): The reference node is not a child"),
    (lambda p, c: p.remove_child(c[2]), r"ArgumentException\): The node to be removed is not a child"),
    (lambda p, c: p.append_child(p), r"ArgumentException\): The node is an ancestor"),
    (lambda p, c: (p.append_child(c[1]), c[1].append_child(p)), r"The node is an ancestor"),
])
def test_edits_that_would_break_the_tree_are_refused(mirvo, paragraph, children, edit, error):
    with pytest.raises(RuntimeError, match=error):
        edit(paragraph, children)
    assert all(c.parent_node in (None, paragraph) for c in children)


def test_a_child_node_collection_edits_the_children(mirvo, paragraph, children, no_leaks):
    first, second, third = children
    view = paragraph.get_child_nodes(mirvo.NodeType.ANY, False)
    view.add(first)
    view.add(third)
    view.insert(1, second)
    assert list(paragraph) == [first, second, third] and second.parent_node == paragraph
    assert view.contains(third) is True and view.index_of(third) == 2
    view.remove(first)
    view.remove_at(0)
    assert list(paragraph) == [third] and first.parent_node is None and second.parent_node is None
    with pytest.raises(RuntimeError, match="ArgumentOutOfRangeException"):
        view.remove_at(1)
    view.clear()
    assert paragraph.count == 0 and third.parent_node is None
    del first, second, third, children, view


def test_deep_child_nodes_and_the_unmodelled_type_filter(mirvo, paragraph, children):
    body = children[1]
    paragraph.append_child(body)
    body.append_child(children[0])
    deep = paragraph.get_child_nodes(mirvo.NodeType.ANY, True)
    assert list(deep) == [body, children[0]]
    assert paragraph.get_child(mirvo.NodeType.ANY, 1, True) == children[0]
    assert paragraph.get_child(mirvo.NodeType.PARAGRAPH, 0, True) is None
    assert paragraph.get_child_nodes(mirvo.NodeType.PARAGRAPH, False).count == 0


def test_typed_child_collections_hold_the_children_of_their_type(mirvo, managed, no_leaks):
    doc = mirvo.Document()
    paragraph, run, mark = mirvo.Paragraph(doc), mirvo.Run(doc, "a"), mirvo.BookmarkStart(doc, "m")
    later = mirvo.Run(doc, "b")
    for node in (run, mark, later):
        paragraph.append_child(node)
    runs = paragraph.runs
    assert type(runs) is mirvo.RunCollection and runs.count == 2 and paragraph.count == 3
    assert type(runs[1]) is mirvo.Run and runs[1] == later and runs[1].text == "b" and list(runs) == [run, later]
    assert runs.index_of(later) == 1 and runs.contains(mark) is False
    runs.insert(1, mirvo.Run(doc, "c"))  # before the second run, after the bookmark
    assert [repr(n) for n in paragraph] == ["Tazvel.Mirvo.Run", "Tazvel.Mirvo.BookmarkStart", "Tazvel.Mirvo.Run",
                                            "Tazvel.Mirvo.Run"] and runs[1].text == "c"
    runs.clear()
    assert list(paragraph) == [mark] and runs.count == 0 and run.parent_node is None
    body = mirvo.Body(doc)
    body.append_child(paragraph)
    assert list(body.paragraphs) == [paragraph] and body.tables.count == 0
    del doc, paragraph, run, mark, later, runs, body


def test_builder_writes_runs_and_paragraphs(mirvo, no_leaks):
    doc = mirvo.Document()
    builder = mirvo.DocumentBuilder(doc)
    builder.write("Hello")
    first = builder.current_paragraph
    assert first.parent_node == builder.current_story and builder.current_section == doc.first_section
    builder.write("")  # no run for empty text
    builder.writeln(" world")
    ended = builder.insert_paragraph()
    builder.writeln()
    body = doc.first_section.first_child.as_body()
    paragraphs = list(body)
    assert len(paragraphs) == 4 and type(ended) is mirvo.Paragraph and ended == paragraphs[1]
    assert paragraphs[0] == first and builder.current_paragraph == paragraphs[3]
    assert [p.as_paragraph().count for p in paragraphs] == [2, 0, 0, 0]
    runs = paragraphs[0].as_paragraph().runs
    assert [runs[i].text for i in range(runs.count)] == ["Hello", " world"]
    assert doc.count == 1 and doc.get_child_nodes(mirvo.NodeType.ANY, True).count == 8
    del doc, builder, body, paragraphs, ended, first, runs
