"""Headers and footers: the story of one kind and the headers and footers of a section."""
import pytest

import _wrapprobe as w
from conftest import logged_calls, run_python

HEADER_FOOTER = "WrpNs_Tazvel.WrpNs_Mirvo.WrpCs_HeaderFo_EFEA9563"
COLLECTION = "WrpNs_Tazvel.WrpNs_Mirvo.WrpCs_HeaderFo_F1FBE42C"


calls = logged_calls


@pytest.fixture
def doc(managed, mirvo):
    return managed(mirvo.Document)


@pytest.fixture
def collection(managed, mirvo, tzref):
    """A collection holding a primary header and a primary footer."""
    made = managed(mirvo.HeaderFooterCollection)
    items = [tzref.new_object("Tazvel.Mirvo.HeaderFooter", text) for text in ("header", "footer")]
    tzref.push_items(w.variant(made)[1], [("object", item) for item in items])
    for item in items:
        tzref.free_handle(item)
    return made


def test_construction(mirvo, doc, tzref, no_leaks):
    tzref.log_enable(True)
    header = mirvo.HeaderFooter(doc, mirvo.HeaderFooterType.HEADER_PRIMARY)
    footer = mirvo.HeaderFooter(header_footer_type=mirvo.HeaderFooterType.FOOTER_PRIMARY, doc=doc)
    base = mirvo.HeaderFooter(None, mirvo.HeaderFooterType.FOOTER_FIRST)
    assert calls(tzref, HEADER_FOOTER) == ["ctor_000_HeaderFooter(Tazvel.Mirvo.Document, 1)",
                                           "ctor_000_HeaderFooter(Tazvel.Mirvo.Document, 3)",
                                           "ctor_000_HeaderFooter(null, 5)"]
    assert all(type(x) is mirvo.HeaderFooter and w.variant(x)[1] for x in (header, footer, base))
    assert isinstance(header, mirvo.Story) and isinstance(header, mirvo.CompositeNode)
    del header, footer, base


@pytest.mark.parametrize("args, message", [
    (("doc", 1), r"^can't build HeaderFooterType value from 'int'$"),
    ((1, "HEADER_EVEN"), r"^can't build DocumentBase value from 'int'$"),
    (("doc",), None),
    (("doc", "HEADER_EVEN", "HEADER_EVEN"), None),
])
def test_construction_refusals(mirvo, doc, tzref, args, message):
    args = [doc if a == "doc" else getattr(mirvo.HeaderFooterType, a) if isinstance(a, str) else a for a in args]
    tzref.log_enable(True)
    with pytest.raises(TypeError, match=message):
        mirvo.HeaderFooter(*args)
    assert not calls(tzref, HEADER_FOOTER)  # a single constructor: the parser's own error, no list


def test_members(mirvo, managed, tzref, no_leaks):
    header = managed(mirvo.HeaderFooter)
    visitor = managed(mirvo.DocumentVisitor)
    tzref.log_enable(True)
    assert header.accept(visitor) is False
    assert header.accept_start(visitor=visitor) is mirvo.VisitorAction.CONTINUE
    assert header.accept_end(None) is mirvo.VisitorAction.CONTINUE
    assert calls(tzref, HEADER_FOOTER) == ["call_000_Accept(Tazvel.Mirvo.DocumentVisitor)",
                                           "call_000_AcceptStart(Tazvel.Mirvo.DocumentVisitor)",
                                           "call_000_AcceptEnd(null)"]
    with pytest.raises(TypeError, match=r"^can't build DocumentVisitor value from 'tazvel.mirvo.HeaderFooter'$"):
        header.accept(header)
    assert header.node_type is mirvo.NodeType(0)
    assert type(header.header_footer_type) is mirvo.HeaderFooterType
    assert type(header.parent_section) is mirvo.Section
    assert header.is_header is False
    header.is_linked_to_previous = True
    assert header.is_linked_to_previous is True
    with pytest.raises(TypeError, match=r"^can't build bool from 'int'$"):
        header.is_linked_to_previous = 0
    assert header.is_linked_to_previous is True
    with pytest.raises(AttributeError, match=r"^'tazvel.mirvo.HeaderFooter' object does not support deletion of "
                                             r"'is_linked_to_previous' property$"):
        del header.is_linked_to_previous
    for name in ("node_type", "parent_section", "header_footer_type", "is_header"):
        with pytest.raises(AttributeError):
            setattr(header, name, None)
    del header, visitor


def test_a_header_iterates_its_child_nodes(mirvo, managed, tzref, no_leaks):
    header = managed(mirvo.HeaderFooter)
    child = tzref.new_object("Tazvel.Mirvo.Paragraph", "p")
    tzref.push_items(w.variant(header)[1], [("object", child)])
    tzref.free_handle(child)
    children = list(header)
    assert [type(c) for c in children] == [mirvo.Node] and repr(children[0]) == "p"
    del header, children


def test_item_access(mirvo, collection, tzref, no_leaks):
    first, second = collection[0], collection[1]
    assert type(first) is mirvo.HeaderFooter and (repr(first), repr(second)) == ("header", "footer")
    nodes = list(collection)  # iteration goes through the node enumerable, not item access
    assert [type(n) for n in nodes] == [mirvo.Node, mirvo.Node]
    assert nodes[0] == first and nodes[1] == second
    for index in (2, -1):
        with pytest.raises(IndexError, match=r"^list index out of range$"):
            collection[index]
    with pytest.raises(OverflowError, match=r"^the index \(2147483648\) is out of the INT32 range$"):
        collection[2**31]
    with pytest.raises(TypeError):
        len(collection)
    with pytest.raises(TypeError):
        collection[0] = first
    del first, second, nodes


def test_negative_indices_reach_the_managed_side(collection, tzref):
    tzref.log_enable(True)
    with pytest.raises(IndexError):
        collection[-2]
    assert calls(tzref, COLLECTION) == ["btp_SqGetItem"]


def test_link_to_previous(mirvo, collection, tzref):
    tzref.log_enable(True)
    assert collection.link_to_previous(True) is None
    collection.link_to_previous(mirvo.HeaderFooterType.FOOTER_EVEN, True)
    collection.link_to_previous(is_link_to_previous=False)
    collection.link_to_previous(header_footer_type=mirvo.HeaderFooterType.HEADER_PRIMARY, is_link_to_previous=False)
    assert calls(tzref, COLLECTION) == ["call_000_LinkToPrevious(true)", "call_001_LinkToPrevious(2, true)",
                                        "call_000_LinkToPrevious(false)", "call_001_LinkToPrevious(1, false)"]
    with pytest.raises(TypeError) as caught:
        collection.link_to_previous(1)
    assert caught.value.args[0] == ["can't build bool from 'int'", "can't build HeaderFooterType value from 'int'"]


def test_headers_and_footers_by_kind(mirvo, collection, tzref, no_leaks):
    tzref.log_enable(True)
    found = collection.get_by_header_footer_type(mirvo.HeaderFooterType.HEADER_FIRST)
    assert type(found) is mirvo.HeaderFooter
    assert calls(tzref, COLLECTION) == ["call_000_GetByHeaderFooterType(4)"]
    with pytest.raises(TypeError, match=r"^can't build HeaderFooterType value from 'int'$"):
        collection.get_by_header_footer_type(4)
    for name in ("header_even", "header_primary", "footer_even", "footer_primary", "header_first", "footer_first"):
        assert type(getattr(collection, name)) is mirvo.HeaderFooter
        with pytest.raises(AttributeError):
            setattr(collection, name, None)
    del found


def test_to_array_gives_the_array_of_headers_and_footers(mirvo, collection, tzref, no_leaks):
    tzref.log_enable(True)
    array = collection.to_array()
    assert calls(tzref, COLLECTION) == ["call_000_ToArray()"]
    assert type(array) is mirvo._braxil._generic._ArrayWrapper_55C7BE00
    item = tzref.new_object("Tazvel.Mirvo.HeaderFooter", "first")
    tzref.push_items(w.variant(array)[1], [("object", item)])  # a live wrapper of the managed array
    tzref.free_handle(item)
    assert len(array) == 1
    with pytest.raises(TypeError):
        collection.to_array(1)
    del array


def test_collection_is_not_constructible(mirvo):
    with pytest.raises(TypeError, match=r"^type has no available constructor$"):
        mirvo.HeaderFooterCollection()
    assert issubclass(mirvo.HeaderFooterCollection, mirvo.NodeCollection)


def test_header_footer_converter(mirvo, managed, no_leaks):
    doc = managed(mirvo.Document)
    assert mirvo.HeaderFooter._is_assignable(managed(mirvo.Node, "Tazvel.Mirvo.HeaderFooter")) is True
    assert mirvo.HeaderFooter._is_assignable(doc) is False
    cast = mirvo.HeaderFooter._cast_as(managed(mirvo.Node, "Tazvel.Mirvo.HeaderFooter"))
    assert cast.status != 0 and type(cast.value) is mirvo.HeaderFooter
    assert mirvo.HeaderFooter._cast_as(doc).status == 0
    del doc, cast


@pytest.mark.parametrize("hidden, target", [
    ("WrpNs_Tazvel.WrpNs_Mirvo.WrpCs_Story_1619D6C7.btp_TypeOf", "HeaderFooter"),
    ("WrpNs_Tazvel.WrpNs_Mirvo.WrpCs_Composit_D09FE0DE.btp_IsAssignable", "HeaderFooter"),
    ("WrpNs_Tazvel.WrpNs_Mirvo.WrpCs_NodeColl_DB2AD005.btp_SqGetItem", "HeaderFooterCollection"),
    ("Tazvel.Braxil.Generic.SiApiEnumerable_9F81C906.GetEnumerator", "HeaderFooterCollection"),
])
def test_unusable_dependency_makes_the_class_unusable(hidden, target):
    out = run_python(
        f"""
        import tazvel.mirvo as m
        for attempt in (m.{target}._type_of, lambda: m.{target}._is_assignable(None)):
            try:
                attempt()
            except TypeError as error:
                print(error)
                print(error.__cause__)
        """, TZREF_HIDE=hidden)
    out.check()
    lines = out.stdout.splitlines()
    assert len(lines) == 4 and lines[:2] == lines[2:]
    assert lines[0] == "one or more refereced type is not initialized"
    assert f"Method '{hidden.rsplit('.', 1)[1]}' not found" in lines[1]


def test_own_host_failure_is_not_chained():
    out = run_python(
        """
        import tazvel.mirvo as m
        try:
            m.HeaderFooterCollection._type_of()
        except TypeError as error:
            print(error.__cause__ is None, error)
        print(type(m.HeaderFooter._type_of()).__name__)
        """, TZREF_HIDE=f"{COLLECTION}.get_HeaderFirst")
    out.check()
    first, second = out.stdout.splitlines()
    assert first.startswith("True While initializing the host for the") and "'get_HeaderFirst'" in first
    assert second == "Type"
