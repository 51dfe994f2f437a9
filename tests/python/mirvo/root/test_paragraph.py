"""Paragraphs and the paragraph collection: construction, the three overload
sets, the formatting objects and revision flags, typed items and arrays."""
import pytest

import _wrapprobe as w
from conftest import assert_bounded_items, logged_calls, push_objects

PARAGRAPH = "WrpNs_Tazvel.WrpNs_Mirvo.WrpCs_Paragrap_33359550"
COLLECTION = "WrpNs_Tazvel.WrpNs_Mirvo.WrpCs_Paragrap_3D1C8A39"

calls = logged_calls


@pytest.fixture
def paragraph(managed, mirvo):
    return managed(mirvo.Paragraph)


def test_construction(mirvo, managed, tzref, no_leaks):
    doc = managed(mirvo.Document)
    tzref.log_enable(True)
    made = [mirvo.Paragraph(doc), mirvo.Paragraph(doc=doc), mirvo.Paragraph(None)]
    assert calls(tzref, PARAGRAPH) == ["ctor_000_Paragraph(Tazvel.Mirvo.Document)"] * 2 + ["ctor_000_Paragraph(null)"]
    assert all(type(p) is mirvo.Paragraph and w.variant(p)[1] for p in made)
    assert isinstance(made[0], mirvo.CompositeNode)
    del made, doc


@pytest.mark.parametrize("args, message", [
    ((), r"missing required argument 'doc'|'doc' \(pos 1\)"),
    ((1,), r"^can't build DocumentBase value from 'int'$"),
])
def test_construction_refusals(mirvo, tzref, args, message):
    tzref.log_enable(True)
    with pytest.raises(TypeError, match=message):
        mirvo.Paragraph(*args)
    assert not calls(tzref, PARAGRAPH)  # a single constructor: the parser's own error, no list


@pytest.mark.parametrize("call, entry", [
    ("p.join_runs_with_same_formatting()", "call_000_JoinRunsWithSameFormatting()"),
    ("p.join_runs_with_same_formatting(options)", "call_001_JoinRunsWithSameFormatting(Tazvel.Mirvo.JoinRunsOptions)"),
    ("p.join_runs_with_same_formatting(options=None)", "call_001_JoinRunsWithSameFormatting(null)"),
    ("p.append_field(m.fields.FieldType.FIELD_AUTHOR, True)", "call_000_AppendField(17, true)"),
    ("p.append_field('PAGE')", "call_001_AppendField('PAGE')"),
    ("p.append_field(None)", "call_001_AppendField(null)"),
    ("p.append_field('PAGE', '1')", "call_002_AppendField('PAGE', '1')"),
    ("p.append_field(field_value='1', field_code='PAGE')", "call_002_AppendField('PAGE', '1')"),
    ("p.insert_field(m.fields.FieldType.FIELD_ASK, False, None, True)", "call_000_InsertField(38, false, null, true)"),
    ("p.insert_field('PAGE', None, True)", "call_001_InsertField('PAGE', null, true)"),
    ("p.insert_field('PAGE', '1', p, False)", "call_002_InsertField('PAGE', '1', Tazvel.Mirvo.Paragraph, false)"),
])
def test_overloads_are_picked_by_their_arguments(mirvo, paragraph, managed, tzref, call, entry):
    options = managed(mirvo.JoinRunsOptions)
    tzref.log_enable(True)
    result = eval(call, {"p": paragraph, "m": mirvo, "options": options})
    assert calls(tzref, PARAGRAPH) == [entry]
    if "field" in call:
        assert type(result) is mirvo.fields.Field  # the declared type, whatever field kind was made
    else:
        assert result == 0 and type(result) is int


@pytest.mark.parametrize("call, messages", [
    ("p.join_runs_with_same_formatting(1)",
     ["function takes at most 0 arguments (1 given)", "can't build JoinRunsOptions value from 'int'"]),
    ("p.append_field(1, True)",
     ["can't build FieldType value from 'int'", "function takes at most 1 argument (2 given)",
      "can't build String from 'int'"]),
    ("p.insert_field(1, 2, 3, 4)",
     ["can't build FieldType value from 'int'", "function takes at most 3 arguments (4 given)",
      "can't build String from 'int'"]),
])
def test_every_overload_refused(paragraph, tzref, call, messages):
    tzref.log_enable(True)
    with pytest.raises(TypeError) as caught:
        eval(call, {"p": paragraph})
    assert caught.value.args == (messages,)
    assert not calls(tzref, PARAGRAPH)


def test_a_failed_managed_call_ends_the_dispatch(paragraph, tzref):
    tzref.throw_on(PARAGRAPH, "call_001_AppendField", "System.ArgumentException", "bad code")
    tzref.log_enable(True)
    with pytest.raises(RuntimeError, match="bad code"):
        paragraph.append_field("PAGE")
    assert calls(tzref, PARAGRAPH) == ["call_001_AppendField"]


def test_visitor_methods_and_text(mirvo, paragraph, managed, tzref):
    visitor = managed(mirvo.DocumentVisitor)
    tzref.log_enable(True)
    assert paragraph.accept(visitor) is False
    assert paragraph.accept_start(visitor=visitor) is mirvo.VisitorAction.CONTINUE
    assert paragraph.accept_end(None) is mirvo.VisitorAction.CONTINUE
    assert paragraph.get_text() == ""
    assert calls(tzref, PARAGRAPH) == ["call_000_Accept(Tazvel.Mirvo.DocumentVisitor)",
                                       "call_000_AcceptStart(Tazvel.Mirvo.DocumentVisitor)",
                                       "call_000_AcceptEnd(null)", "call_000_GetText()"]
    with pytest.raises(TypeError, match=r"^can't build DocumentVisitor value from 'tazvel.mirvo.Paragraph'$"):
        paragraph.accept(paragraph)
    with pytest.raises(TypeError):
        paragraph.get_text(1)


def test_effective_tab_stops_are_an_array_of_tab_stops(mirvo, paragraph, tzref, no_leaks):
    tzref.log_enable(True)
    stops = paragraph.get_effective_tab_stops()
    assert type(stops) is mirvo._braxil._generic._ArrayWrapper_28C4D19B
    assert calls(tzref, PARAGRAPH) == ["call_000_GetEffectiveTabStops()"]
    del stops


@pytest.mark.parametrize("name, kind", [
    ("node_type", "NodeType"), ("parent_story", "type(None)"), ("parent_section", "type(None)"),  # in no story
    ("paragraph_format", "ParagraphFormat"), ("list_format", "lists.ListFormat"),
    ("frame_format", "FrameFormat"), ("list_label", "lists.ListLabel"), ("runs", "RunCollection"),
    ("paragraph_break_font", "Font"),
] + [(name, "bool") for name in (
    "is_in_cell", "is_end_of_cell", "break_is_style_separator", "is_end_of_section", "is_end_of_header_footer",
    "is_end_of_document", "is_insert_revision", "is_delete_revision", "is_move_from_revision",
    "is_move_to_revision", "is_format_revision", "is_list_item")])
def test_read_only_properties(mirvo, paragraph, name, kind):
    value = getattr(paragraph, name)
    assert type(value) is (bool if kind == "bool" else eval(kind, vars(mirvo)))
    with pytest.raises(AttributeError):
        setattr(paragraph, name, value)
    with pytest.raises(AttributeError):
        delattr(paragraph, name)


def test_a_paragraph_iterates_its_child_nodes(mirvo, paragraph, tzref, no_leaks):
    push_objects(tzref, paragraph, "Tazvel.Mirvo.Run", ["r"])
    children = list(paragraph)
    assert [type(c) for c in children] == [mirvo.Node] and type(children[0].as_run()) is mirvo.Run
    del children


@pytest.fixture
def collection(managed, mirvo, tzref):
    return push_objects(tzref, managed(mirvo.ParagraphCollection), "Tazvel.Mirvo.Paragraph", ["one", "two"])


def test_collection_items_and_iteration(mirvo, collection, tzref, no_leaks):
    first = collection[0]
    assert type(first) is mirvo.Paragraph and repr(first) == "one"
    assert [type(n) for n in collection] == [mirvo.Node, mirvo.Node]
    assert collection.count == 2
    assert_bounded_items(collection, 2)
    with pytest.raises(TypeError):
        collection[0] = first
    with pytest.raises(TypeError):
        collection["one"]
    tzref.log_enable(True)
    array = collection.to_array()
    assert type(array) is mirvo._braxil._generic._ArrayWrapper_89CA88FB
    assert calls(tzref, COLLECTION) == ["call_000_ToArray()"]
    del first, array


def test_collection_is_a_node_collection(mirvo, collection, tzref):
    with pytest.raises(TypeError, match=r"^type has no available constructor$"):
        mirvo.ParagraphCollection()
    assert mirvo.ParagraphCollection.add is mirvo.NodeCollection.add
    tzref.log_enable(True)
    collection.remove_at(0)
    assert [e.split(".")[-1] for e in tzref.log()] == ["call_000_RemoveAt(0)"]
    assert "WrpCs_NodeColl_DB2AD005" in tzref.log()[0]
