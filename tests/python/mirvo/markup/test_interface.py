"""The tag interface: the tags of a range reached through its collection as
interface objects that are the very managed tags the node tree holds, its
collection's finders and item access, and Python implementations that the
collection gives back as themselves and that the managed side calls back."""
import re

import pytest

from conftest import handle_of, logged_calls, reverse_outcome

IFACE = "tazvel.mirvo.markup.IStructuredDocumentTag"
COLLECTION = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Markup.WrpCs_Structur_A72F3083"


@pytest.fixture
def tagged(mirvo, markup, doc):
    """A document whose paragraph holds a tag node and a tag range start."""
    builder = mirvo.DocumentBuilder(doc)
    builder.write("text")
    paragraph = doc.first_section.body.first_paragraph
    node = markup.StructuredDocumentTag(doc, markup.SdtType.COMBO_BOX, markup.MarkupLevel.INLINE)
    start = markup.StructuredDocumentTagRangeStart(doc, markup.SdtType.PLAIN_TEXT)
    paragraph.append_child(node)
    paragraph.append_child(start)
    node.tag, node.title = "node", "Node"
    start.tag, start.title = "range", "Range"
    return doc, node, start


def test_a_tag_is_one_object_by_both_routes(markup, tagged, tzref, no_leaks):
    doc, node, start = tagged
    tags = doc.range.structured_document_tags
    assert type(tags) is markup.StructuredDocumentTagCollection and tags.count == 2
    through = tags[0]
    assert type(through) is markup.IStructuredDocumentTag
    assert (through.tag, through.sdt_type, through.level) == ("node", markup.SdtType.COMBO_BOX,
                                                            markup.MarkupLevel.INLINE)
    # an edit through either route is seen through the other
    through.title = "Edited"
    node.appearance = markup.SdtAppearance.HIDDEN
    through.lock_contents = True
    assert node.title == "Edited" and through.appearance is markup.SdtAppearance.HIDDEN and node.lock_contents
    assert tzref.type_name_of(handle_of(through)) == "Tazvel.Mirvo.Markup.StructuredDocumentTag"
    cast = markup.StructuredDocumentTag._cast_to(through)
    assert type(cast.value) is markup.StructuredDocumentTag and cast.value == node
    assert markup.StructuredDocumentTagRangeStart._cast_as(through).value is None
    ranged = tags[1]
    assert ranged.tag == "range" and markup.StructuredDocumentTagRangeStart._cast_to(ranged).value == start
    assert type(through.node).__name__ == "Node" and type(through.xml_mapping) is markup.XmlMapping
    del through, ranged, cast


def test_both_kinds_of_tag_node_are_tags_through_the_interface(mirvo, markup, doc, no_leaks):
    node = markup.StructuredDocumentTag(doc, markup.SdtType.CHECKBOX, markup.MarkupLevel.CELL)
    start = markup.StructuredDocumentTagRangeStart(doc, markup.SdtType.BIBLIOGRAPHY)
    for tag in (node, start):
        tag.tag = "by the class"
        assert markup.IStructuredDocumentTag._is_assignable(tag) is True
        for cast in (markup.IStructuredDocumentTag._cast_to, markup.IStructuredDocumentTag._cast_as):
            face = cast(tag).value
            assert type(face) is markup.IStructuredDocumentTag and face.tag == "by the class"
            assert face.sdt_type is tag.sdt_type and face.level is tag.level
            face.lock_contents = True
            assert tag.lock_contents is True and type(tag)._cast_to(face).value == tag
            tag.lock_contents = False
    # the other nodes of the markup namespace are no tags
    others = [markup.StructuredDocumentTagRangeEnd(doc, 1), markup.SmartTag(doc), mirvo.Paragraph(doc)]
    for other in others:
        assert markup.IStructuredDocumentTag._is_assignable(other) is False
        assert markup.IStructuredDocumentTag._cast_as(other).value is None
    del node, start, others


def test_the_collection_finds_and_iterates_interface_objects(markup, tagged, no_leaks):
    doc, node, start = tagged
    tags = doc.range.structured_document_tags
    assert [type(t) for t in tags] == [markup.IStructuredDocumentTag] * 2
    assert [t.tag for t in tags] == ["node", "range"]
    cases = [(tags.get_by_tag, "range", "range"), (tags.get_by_tag, "missing", None), (tags.get_by_tag, None, None),
             (tags.get_by_title, "Node", "node"), (tags.get_by_title, "Range", "range"), (tags.get_by_id, 5, None)]
    for finder, key, found in cases:
        result = finder(key)
        assert (result.tag if result is not None else None) == found, (finder, key)
        assert result is None or type(result) is markup.IStructuredDocumentTag
    with pytest.raises(OverflowError, match="^value '2147483648' is out of the INT32 range$"):
        tags.get_by_id(2**31)
    with pytest.raises(TypeError, match="^can't build String from 'int'$"):
        tags.get_by_title(1)


def test_item_access_and_removal(markup, tagged, logged, no_leaks):
    doc, _, _ = tagged
    tags = doc.range.structured_document_tags
    cases = [(2, IndexError, "^list index out of range$"), (-1, IndexError, "^list index out of range$"),
             (2**31, OverflowError, re.escape("the index (2147483648) is out of the INT32 range"))]
    for index, error, message in cases:
        with pytest.raises(error, match=message):
            tags[index]
    # only the indices that fit reached the managed side
    assert logged_calls(logged, COLLECTION).count("btp_SqGetItem") == 2
    with pytest.raises(TypeError):
        tags[0] = None
    with pytest.raises(TypeError):
        del tags[0]
    logged.log_clear()
    tags.remove_at(0)
    tags.remove(7)
    assert [t.tag for t in tags] == ["range"]
    assert logged_calls(logged, COLLECTION)[:2] == ["call_000_RemoveAt(0)", "call_000_Remove(7)"]
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        markup.StructuredDocumentTagCollection()


def stored(name):
    """A property of a Python tag kept in its values."""
    return property(lambda self: self.values[name], lambda self, value: self.values.__setitem__(name, value))


def python_tag(markup, vistrel):
    """A complete Python implementation of the interface, recording what the
    managed side calls and sets."""
    writable = ("tag", "title", "placeholder_name", "appearance", "is_showing_placeholder_text",
                "lock_content_control", "lock_contents", "color")

    class Tag(markup.IStructuredDocumentTag):
        def __init__(self):
            self.seen = []
            self.values = {"tag": "py", "title": "Py", "placeholder_name": None,
                           "appearance": markup.SdtAppearance.TAGS, "is_showing_placeholder_text": False,
                           "lock_content_control": False, "lock_contents": False, "color": vistrel.Color.blue}

        def remove_self_only(self):
            self.seen.append("removed")

        def get_child_nodes(self, node_type, is_deep):
            self.seen.append((node_type, is_deep))
            return None

        locals().update({name: stored(name) for name in writable})
        is_multi_section = property(lambda self: True)
        node = property(lambda self: None)
        id = property(lambda self: 12)
        placeholder = property(lambda self: None)
        level = property(lambda self: markup.MarkupLevel.ROW)
        sdt_type = property(lambda self: markup.SdtType.DATE)
        xml_mapping = property(lambda self: None)
        word_open_xml = property(lambda self: "<w/>")

    return Tag()


def test_a_python_tag_in_the_collection_comes_back_as_itself(markup, vistrel, tagged, tzref, no_leaks):
    doc, _, _ = tagged
    tags = doc.range.structured_document_tags
    mine = python_tag(markup, vistrel)
    tzref.push_items(handle_of(tags), [("python", mine)])
    assert tags[2] is mine and list(tags)[2] is mine and tags.get_by_tag("py") is None
    del tags, mine


def test_the_managed_side_calls_a_python_tag_back(mirvo, markup, vistrel, tzref, no_leaks):
    mine = python_tag(markup, vistrel)
    tzref.log_enable(True)
    reads = [(52, "1"), (54, "12"), (55, "'py'"), (62, "1"), (66, "3"), (67, "6"), (75, "'<w/>'")]
    for position, value in reads:
        assert tzref.reverse_call(position, mine) == 1, position
        assert value in reverse_outcome(tzref), (position, reverse_outcome(tzref))
    for position in (53, 59, 74):  # None gives a null handle
        assert tzref.reverse_call(position, mine) == 1
    sets = [(56, "new", "tag", "new"), (63, 2, "appearance", markup.SdtAppearance.HIDDEN),
            (65, 5, "is_showing_placeholder_text", True), (69, 0, "lock_content_control", False),
            (71, 1, "lock_contents", True), (61, None, "placeholder_name", None)]
    for position, given, prop, expected in sets:
        assert tzref.reverse_call(position, mine, given) == 1, position
        assert getattr(mine, prop) == expected and type(getattr(mine, prop)) is type(expected)
    assert tzref.reverse_call(73, mine, ("fresh",)) == 1 and type(mine.color) is vistrel.Color
    assert tzref.reverse_call(72, mine) == 1
    assert tzref.reverse_call(50, mine) == 1 and tzref.reverse_call(51, mine, 2, 1) == 1
    assert mine.seen == ["removed", (mirvo.NodeType(2), True)] and type(mine.seen[1][0]) is mirvo.NodeType
    del mine


def test_a_python_tag_that_gives_wrong_values_fails_its_calls(markup, vistrel, tzref, no_leaks):
    class Partial(markup.IStructuredDocumentTag):
        level = property(lambda self: 2)
        sdt_type = property(lambda self: markup.MarkupLevel.ROW)
        is_multi_section = property(lambda self: 1)
        id = property(lambda self: 2**31)
        node = property(lambda self: "node")
        title = property(lambda self: 5)
        color = property(lambda self: None)

    class Flag(markup.IStructuredDocumentTag):
        id = property(lambda self: True)

    partial = Partial()
    tzref.log_enable(True)
    cases = [(66, "can't build MarkupLevel value from 'int'"), (67, "can't build SdtType value from 'MarkupLevel'"),
             (52, "can't build bool from 'int'"), (54, "value '2147483648' is out of the INT32 range"),
             (53, "can't build Node value from 'str'"),
             (57, "can't build String from 'int'"), (72, "can't build Color value from 'NoneType'"),
             (55, "'tag' abstract property should be implemented in subclasses"),
             (50, "'remove_self_only' abstract method should be implemented in subclasses")]
    for position, message in cases:
        assert tzref.reverse_call(position, partial) == 0, position
        assert message in reverse_outcome(tzref), (position, reverse_outcome(tzref))
    assert tzref.reverse_call(54, Flag()) == 0
    assert "integer argument expected, got 'bool'" in reverse_outcome(tzref)
    del partial


def test_the_child_nodes_a_python_tag_gives(mirvo, markup, doc, tzref, no_leaks):
    builder = mirvo.DocumentBuilder(doc)
    builder.write("text")
    children = doc.first_section.body.get_child_nodes(mirvo.NodeType.ANY, True)
    paragraph = doc.first_section.body.first_paragraph

    class Tag(markup.IStructuredDocumentTag):
        def __init__(self, answer):
            self.answer = answer

        def get_child_nodes(self, node_type, is_deep):
            if isinstance(self.answer, Exception):
                raise self.answer
            return self.answer

    tzref.log_enable(True)
    # status, then the handle or the error, then the cells the record kept
    cases = [(children, "1, Tazvel.Mirvo.NodeCollection, kept 3"), (None, "1, null, kept 3"),
             (paragraph, "0, TypeError: can't build NodeCollection value from 'tazvel.mirvo.Paragraph', kept 3"),
             ([], "0, TypeError: can't build NodeCollection value from 'list', kept 3"),
             (LookupError("no children"), "0, LookupError: no children, kept 2")]
    for answer, outcome in cases:
        assert tzref.reverse_call(51, Tag(answer), 0, 1) == int(outcome[0]), answer
        assert reverse_outcome(tzref) == outcome
    # a node type without a member fails before the method is called
    assert tzref.reverse_call(51, Tag(children), 12345, 1) == 0
    assert reverse_outcome(tzref) == "0, ValueError: 12345 is not a valid NodeType, kept 0"
    del children, paragraph


def test_the_interface_is_not_made_and_an_unbound_one_refuses(markup, no_leaks):
    with pytest.raises(TypeError, match=re.escape("Can't directly instantiate the '%s' abstract class. '%s' must be "
                                                  "subclassed." % (IFACE, IFACE))):
        markup.IStructuredDocumentTag()

    class Empty(markup.IStructuredDocumentTag):
        pass

    empty = Empty()
    with pytest.raises(NotImplementedError, match="^'get_child_nodes' abstract method should be implemented in "
                                                  "subclasses$"):
        empty.get_child_nodes()
    for prop in ("tag", "level", "color", "word_open_xml"):
        with pytest.raises(NotImplementedError, match="^'%s' abstract property should be implemented in "
                                                      "subclasses$" % prop):
            getattr(empty, prop)
    with pytest.raises(NotImplementedError, match="^'title' abstract property"):
        empty.title = "x"
    with pytest.raises(AttributeError, match="does not support deletion of 'appearance' property$"):
        del empty.appearance
