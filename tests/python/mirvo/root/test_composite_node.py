"""CompositeNode: child navigation and editing, the visitor hooks, iteration, validity."""
import pytest

from conftest import logged_calls, run_python

HOST = "WrpNs_Tazvel.WrpNs_Mirvo.WrpCs_Composit_D09FE0DE"


def calls(tzref, cls=HOST):
    return logged_calls(tzref, cls)


@pytest.fixture
def node(mirvo, managed, tzref):
    composite = managed(mirvo.CompositeNode)
    tzref.log_enable(True)
    return composite


@pytest.fixture
def child(mirvo, managed):
    return managed(mirvo.BookmarkStart)


def test_not_constructible_and_a_node(mirvo):
    assert mirvo.CompositeNode.__base__ is mirvo.Node
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        mirvo.CompositeNode()


def test_methods_reach_their_entries_with_converted_arguments(mirvo, managed, tzref, no_leaks):
    NodeType = mirvo.NodeType
    node, child = managed(mirvo.CompositeNode), managed(mirvo.BookmarkStart)
    tzref.log_enable(True)
    cases = [
        (lambda: node.get_text(), "call_000_GetText()", str),
        (lambda: node.get_child_nodes(NodeType.PARAGRAPH, True), "call_000_GetChildNodes(8, true)",
         mirvo.NodeCollection),
        (lambda: node.get_child(NodeType.ANY, -1, False), "call_000_GetChild(0, -1, false)", type(None)),
        (lambda: node.select_nodes("//Paragraph"), "call_000_SelectNodes('//Paragraph')", mirvo.NodeList),
        (lambda: node.select_single_node(None), "call_000_SelectSingleNode(null)", mirvo.Node),
        (lambda: node.append_child(child), "call_000_AppendChild(Tazvel.Mirvo.BookmarkStart)", mirvo.Node),
        (lambda: node.prepend_child(child), "call_000_PrependChild(Tazvel.Mirvo.BookmarkStart)", mirvo.Node),
        (lambda: node.insert_after(child, None), "call_000_InsertAfter(Tazvel.Mirvo.BookmarkStart, null)",
         mirvo.Node),
        (lambda: node.insert_before(child, child), "call_000_InsertBefore(Tazvel.Mirvo.BookmarkStart, "
                                                   "Tazvel.Mirvo.BookmarkStart)", mirvo.Node),
        (lambda: node.remove_child(child), "call_000_RemoveChild(Tazvel.Mirvo.BookmarkStart)", mirvo.Node),
        (lambda: node.remove_all_children(), "call_000_RemoveAllChildren()", type(None)),
        (lambda: node.remove_smart_tags(), "call_000_RemoveSmartTags()", type(None)),
        (lambda: node.index_of(child), "call_000_IndexOf(Tazvel.Mirvo.BookmarkStart)", int),
        (lambda: node.accept_start(None), "call_000_AcceptStart(null)", mirvo.VisitorAction),
        (lambda: node.accept_end(None), "call_000_AcceptEnd(null)", mirvo.VisitorAction),
    ]
    for call, entry, result_type in cases:
        tzref.log_clear()
        result = call()
        # results keep their declared type: a child node comes back as Node, never as the argument's class
        assert type(result) is result_type, entry
        assert calls(tzref) == [entry]
    assert node.accept_start(None) is mirvo.VisitorAction.CONTINUE


def test_keyword_names(mirvo, node, child, tzref):
    node.get_child(node_type=mirvo.NodeType.ANY, index=2, is_deep=True)
    node.get_child_nodes(is_deep=False, node_type=mirvo.NodeType.ANY)
    node.select_nodes(xpath="a")
    node.append_child(child)
    node.insert_after(ref_child=child, new_child=child)
    node.remove_child(old_child=child)
    node.index_of(child=None)
    node.accept_end(visitor=None)
    assert calls(tzref) == ["call_000_GetChild(0, 2, true)", "call_000_GetChildNodes(0, false)",
                            "call_000_SelectNodes('a')", "call_000_AppendChild(Tazvel.Mirvo.BookmarkStart)",
                            "call_000_InsertAfter(Tazvel.Mirvo.BookmarkStart, Tazvel.Mirvo.BookmarkStart)",
                            "call_000_RemoveChild(Tazvel.Mirvo.BookmarkStart)", "call_000_IndexOf(null)",
                            "call_000_AcceptEnd(null)"]
    with pytest.raises(TypeError):
        node.get_child(mirvo.NodeType.ANY, 0)  # every parameter is required


@pytest.mark.parametrize("call, error, message", [
    (lambda m, n: n.get_child_nodes(1, True), TypeError, "can't build NodeType value from 'int'"),
    (lambda m, n: n.get_child_nodes(m.NodeType.ANY, 1), TypeError, "can't build bool from 'int'"),
    (lambda m, n: n.get_child(m.NodeType.ANY, True, True), TypeError, "integer argument expected, got 'bool'"),
    (lambda m, n: n.get_child(m.NodeType.ANY, 2**31, True), OverflowError,
     r"value '2147483648' is out of the INT32 range"),
    (lambda m, n: n.select_single_node(b"x"), TypeError, "can't build String from 'bytes'"),
    (lambda m, n: n.append_child("x"), TypeError, "can't build Node value from 'str'"),
    (lambda m, n: n.accept_start(3), TypeError, "can't build DocumentVisitor value from 'int'"),
])
def test_argument_errors(mirvo, node, tzref, call, error, message):
    with pytest.raises(error, match="^%s$" % message):
        call(mirvo, node)
    assert calls(tzref) == []


def test_node_arguments_take_any_node_the_managed_side_accepts(mirvo, node, managed, tzref):
    # a managed node held by a wrapper of another class goes through the assignability test
    node.append_child(managed(mirvo.Bookmark, "Tazvel.Mirvo.BookmarkStart"))
    assert calls(tzref) == ["call_000_AppendChild(Tazvel.Mirvo.BookmarkStart)"]
    with pytest.raises(TypeError, match=r"^can't build Node value from 'tazvel\.mirvo\.Bookmark'$"):
        node.append_child(managed(mirvo.Bookmark))


def test_properties(mirvo, node, tzref):
    assert node.is_composite is False and node.has_child_nodes is False and node.count == 0
    assert node.first_child is None and node.last_child is None  # no children yet
    assert calls(tzref) == ["get_IsComposite", "get_HasChildNodes", "get_Count", "get_FirstChild", "get_LastChild"]
    for name in ("is_composite", "has_child_nodes", "first_child", "last_child", "count"):
        with pytest.raises(AttributeError):
            setattr(node, name, None)
        with pytest.raises(AttributeError):
            delattr(node, name)


def test_no_sequence_protocol(node):
    with pytest.raises(TypeError):
        len(node)
    with pytest.raises(TypeError):
        node[0]


def test_iteration_yields_node_wrappers(mirvo, tzref, no_leaks):
    import _wrapprobe as w

    handle = tzref.new_object("Tazvel.Mirvo.CompositeNode")
    items = [tzref.new_object("Tazvel.Mirvo.BookmarkStart"), tzref.new_object("Tazvel.Mirvo.CompositeNode")]
    tzref.push_items(handle, [("object", item) for item in items])
    for item in items:
        tzref.free_handle(item)
    node = w.wrap_sealed(handle, mirvo.CompositeNode)
    iterator = iter(node)
    assert type(iterator).__name__ == "_IterWrapper_9F81C906"
    children = list(iterator)
    assert [type(c) for c in children] == [mirvo.Node, mirvo.Node]
    assert [repr(c) for c in children] == ["Tazvel.Mirvo.BookmarkStart", "Tazvel.Mirvo.CompositeNode"]
    del node, iterator, children


VALIDITY = """
import tazvel.mirvo as m
for name in ("CompositeNode", "Story", "InlineStory", "DocumentBase", "Document", "Section", "Node"):
    try:
        getattr(m, name)._type_of()
        print(name, "ok")
    except TypeError as error:
        cause = error.__cause__
        print(name, "chained" if cause is not None else "plain", cause if cause is not None else error)
"""


def missing(cls, method):
    return ("While initializing the host for the 'WrpNs_Tazvel.WrpNs_Mirvo.%s (Assembly=Selvix.Tazvel.Mirvo)' type, "
            "an error occurred - Method '%s' not found (error=-2146233069)" % (cls, method))


@pytest.mark.parametrize("hidden, failing, plain", [
    # the own host: the composite node and every container built on it
    (HOST + ".get_Count", missing("WrpCs_Composit_D09FE0DE", "get_Count"), {"CompositeNode"}),
    # its base
    ("WrpNs_Tazvel.WrpNs_Mirvo.WrpCs_Node_5537FA29.btp_TypeOf", missing("WrpCs_Node_5537FA29", "btp_TypeOf"),
     {"Node"}),
    # the enumerable host of Node elements
    ("Tazvel.Braxil.Generic.SiApiEnumerable_9F81C906.GetEnumerator",
     "While initializing the host for the 'Tazvel.Braxil.Generic.SiApiEnumerable_9F81C906 "
     "(Assembly=Selvix.Tazvel.Mirvo)' type, an error occurred - Method 'GetEnumerator' not found "
     "(error=-2146233069)", set()),
])
def test_an_unusable_dependency_stops_every_container(hidden, failing, plain):
    out = run_python(VALIDITY, TZREF_HIDE=hidden).check().stdout.splitlines()
    expected = []
    for name in ("CompositeNode", "Story", "InlineStory", "DocumentBase", "Document", "Section", "Node"):
        if name == "Node" and "Node" not in plain:
            expected.append("Node ok")
        else:
            expected.append("%s %s %s" % (name, "plain" if name in plain else "chained", failing))
    assert out == expected
