"""A tag over a range: its start node with the tag's properties and the
nodes it gives, its end node with its id, and the start's members that
refuse what they cannot take."""
import re

import pytest

from conftest import logged_calls

START = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Markup.WrpCs_Structur_5681461A"
END = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Markup.WrpCs_Structur_21D16395"


def test_start_and_end_are_made_for_a_document(mirvo, markup, doc, logged, no_leaks):
    start = markup.StructuredDocumentTagRangeStart(doc, markup.SdtType.REPEATING_SECTION)
    end = markup.StructuredDocumentTagRangeEnd(doc=doc, id=-7)
    assert start.sdt_type is markup.SdtType.REPEATING_SECTION and end.id == -7
    assert isinstance(start, mirvo.Node) and not isinstance(start, mirvo.CompositeNode)
    assert start.document == doc and end.document == doc
    assert logged_calls(logged, START)[0] == "ctor_000_StructuredDocumentTagRangeStart(Tazvel.Mirvo.Document, 14)"
    assert logged_calls(logged, END)[0] == "ctor_000_StructuredDocumentTagRangeEnd(Tazvel.Mirvo.Document, -7)"
    cases = [
        (markup.StructuredDocumentTagRangeStart, (doc, 14), TypeError, "can't build SdtType value from 'int'"),
        (markup.StructuredDocumentTagRangeStart, (doc,), TypeError, None),
        (markup.StructuredDocumentTagRangeEnd, (doc, 2**31), OverflowError, "value '2147483648' is out of the INT32 range"),
        (markup.StructuredDocumentTagRangeEnd, (doc, "1"), TypeError, "integer argument expected, got 'str'"),
        (markup.StructuredDocumentTagRangeEnd, (1, 1), TypeError, "can't build DocumentBase value from 'int'"),
    ]
    for cls, args, error, message in cases:
        with pytest.raises(error, match=message and "^%s$" % re.escape(message)):
            cls(*args)


def test_the_start_carries_the_tag(mirvo, markup, doc, vistrel, logged, no_leaks):
    start = markup.StructuredDocumentTagRangeStart(doc, markup.SdtType.RICH_TEXT)
    start.tag, start.title, start.placeholder_name = "t", "T", None
    start.appearance = markup.SdtAppearance.DEFAULT
    start.color = vistrel.Color.green
    start.lock_content_control = True
    start.lock_contents = False
    start.is_showing_placeholder_text = True
    assert (start.tag, start.title, start.appearance, start.lock_content_control, start.lock_contents,
            start.is_showing_placeholder_text) == ("t", "T", markup.SdtAppearance.BOUNDING_BOX, True, False, True)
    assert start.color == vistrel.Color.green and type(start.level) is markup.MarkupLevel
    assert type(start.range_end) is markup.StructuredDocumentTagRangeEnd
    assert type(start.xml_mapping) is markup.XmlMapping and type(start.last_child) is mirvo.Node
    assert type(start.word_open_xml) is str and type(start.word_open_xml_minimal) is str
    assert type(start.get_child_nodes(mirvo.NodeType.ANY, True)) is mirvo.NodeCollection
    child = start.append_child(mirvo.Run(doc, "x"))
    assert type(child) is mirvo.Node
    start.remove_all_children()
    start.remove_self_only()
    assert logged_calls(logged, START)[-4:] == ["call_000_GetChildNodes(0, true)",
                                                "call_000_AppendChild(Tazvel.Mirvo.Run)",
                                                "call_000_RemoveAllChildren()", "call_000_RemoveSelfOnly()"]
    cases = [("appearance", 1, TypeError, "can't build SdtAppearance value from 'int'"),
             ("appearance", markup.SdtType.DATE, TypeError, "can't build SdtAppearance value from 'SdtType'"),
             ("lock_contents", 0, TypeError, "can't build bool from 'int'"),
             ("tag", 1, TypeError, "can't build String from 'int'"),
             ("color", "green", TypeError, "can't build Color value from 'str'")]
    for prop, value, error, message in cases:
        with pytest.raises(error, match="^%s$" % re.escape(message)):
            setattr(start, prop, value)
    for prop in ("color", "lock_content_control", "lock_contents", "is_showing_placeholder_text",
                 "placeholder_name", "tag", "title", "appearance"):
        with pytest.raises(AttributeError, match="^'tazvel.mirvo.markup.StructuredDocumentTagRangeStart' object "
                                                 "does not support deletion of '%s' property$" % prop):
            delattr(start, prop)
    with pytest.raises(TypeError, match="^can't build bool from 'int'$"):
        start.get_child_nodes(mirvo.NodeType.ANY, 1)
    with pytest.raises(TypeError, match="^can't build Node value from 'str'$"):
        start.append_child("x")


def test_the_end_and_the_casts(mirvo, markup, doc, no_leaks):
    end = markup.StructuredDocumentTagRangeEnd(doc, 3)
    node = mirvo.Node._cast_to(end).value
    assert type(node) is mirvo.Node
    assert type(node.as_structured_document_tag_range_end()) is markup.StructuredDocumentTagRangeEnd
    assert node.as_structured_document_tag_range_start() is None
    assert markup.StructuredDocumentTagRangeEnd._cast_to(node).value.id == 3
    assert type(end.node_type) is mirvo.NodeType
    with pytest.raises(AttributeError):
        end.id = 4
    with pytest.raises(TypeError):
        iter(end)
