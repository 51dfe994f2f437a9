"""Body and AbsolutePositionTab: construction, members, iteration, validity."""
import pytest

from conftest import logged_calls, run_python

BODY = "WrpNs_Tazvel.WrpNs_Mirvo.WrpCs_Body_D57EBDA5"
TAB = "WrpNs_Tazvel.WrpNs_Mirvo.WrpCs_Absolute_C495D99A"


calls = logged_calls


def test_place_in_the_type_tree(mirvo):
    assert mirvo.Body.__mro__[1:5] == (mirvo.Story, mirvo.CompositeNode, mirvo.Node, object)
    assert mirvo.AbsolutePositionTab.__mro__[1:5] == (mirvo.SpecialChar, mirvo.Inline, mirvo.Node, object)


@pytest.mark.parametrize("doc_type, logged", [
    ("Document", "Tazvel.Mirvo.Document"),
    ("DocumentBase", "Tazvel.Mirvo.DocumentBase"),
])
def test_construction_from_a_document(mirvo, managed, tzref, no_leaks, doc_type, logged):
    doc = managed(getattr(mirvo, doc_type))
    tzref.log_enable(True)
    bodies = [mirvo.Body(doc), mirvo.Body(doc=doc), mirvo.Body(None)]
    assert [repr(b) for b in bodies] == ["Tazvel.Mirvo.Body"] * 3  # each holds a managed body
    assert calls(tzref, BODY) == ["ctor_000_Body(%s)" % logged] * 2 + ["ctor_000_Body(null)"]
    del bodies


def test_construction_errors(mirvo, managed, tzref):
    doc = managed(mirvo.Document)
    tzref.log_enable(True)
    with pytest.raises(TypeError, match=r"^can't build DocumentBase value from 'str'$"):
        mirvo.Body("document.docx")
    with pytest.raises(TypeError, match=r"^can't build DocumentBase value from 'tazvel\.mirvo\.Body'$"):
        mirvo.Body(managed(mirvo.Body))
    for args, kwargs in (((), {}), ((doc, doc), {}), ((), {"document": doc})):
        with pytest.raises(TypeError):
            mirvo.Body(*args, **kwargs)
    assert calls(tzref, BODY) == []


def test_members(mirvo, managed, tzref, no_leaks):
    body = managed(mirvo.Body)
    visitor = managed(mirvo.DocumentVisitor)
    tzref.log_enable(True)
    assert body.accept(visitor) is False
    assert body.accept_start(visitor=visitor) is mirvo.VisitorAction.CONTINUE
    assert body.accept_end(None) is mirvo.VisitorAction.CONTINUE
    assert body.ensure_minimum() is None
    assert body.node_type is mirvo.NodeType.ANY
    assert body.parent_section is None  # a body no section holds
    assert calls(tzref, BODY) == [
        "call_000_Accept(Tazvel.Mirvo.DocumentVisitor)", "call_000_AcceptStart(Tazvel.Mirvo.DocumentVisitor)",
        "call_000_AcceptEnd(null)", "call_000_EnsureMinimum()", "get_NodeType", "get_ParentSection"]
    with pytest.raises(TypeError, match=r"^can't build DocumentVisitor value from 'tazvel\.mirvo\.Body'$"):
        body.accept(body)
    for name in ("node_type", "parent_section"):
        with pytest.raises(AttributeError):
            setattr(body, name, None)
    # inherited composite-node members call the composite node's host with the body's handle
    tzref.log_clear()
    assert body.count == 0
    assert tzref.log()[0] == "WrpNs_Tazvel.WrpNs_Mirvo.WrpCs_Composit_D09FE0DE.get_Count"
    del body, visitor


def test_iterating_a_body_yields_node_wrappers(mirvo, tzref, no_leaks):
    import _wrapprobe as w

    handle = tzref.new_object("Tazvel.Mirvo.Body")
    child = tzref.new_object("Tazvel.Mirvo.Body")
    tzref.push_items(handle, [("object", child), ("object", child)])
    tzref.free_handle(child)
    children = list(w.wrap_sealed(handle, mirvo.Body))
    assert [type(c) for c in children] == [mirvo.Node, mirvo.Node]
    assert mirvo.Body._cast_as(children[0]).value is not None  # the helpers narrow them
    del children


def test_absolute_position_tab(mirvo, managed, tzref, no_leaks):
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        mirvo.AbsolutePositionTab()
    tab = mirvo.AbsolutePositionTab._cast_as(managed(mirvo.Node, "Tazvel.Mirvo.AbsolutePositionTab")).value
    assert type(tab) is mirvo.AbsolutePositionTab
    tzref.log_enable(True)
    assert tab.accept(None) is False
    assert calls(tzref, TAB) == ["call_000_Accept(null)"]
    assert mirvo.AbsolutePositionTab._cast_as(managed(mirvo.Node)).status == 0
    del tab


VALIDITY = """
import tazvel.mirvo as m, tzref, _wrapprobe as w
for name in ("Body", "AbsolutePositionTab"):
    for use in ("call", "result"):
        try:
            if use == "call":
                getattr(m, name)._type_of()
            else:
                w.wrap_sealed(tzref.new_object("Tazvel.Mirvo." + name), getattr(m, name))
            print(name, use, "ok")
        except TypeError as error:
            cause = error.__cause__
            print(name, use, "chained" if cause is not None else "plain", cause if cause is not None else error)
print(tzref.live_handles())
"""


def missing(cls, method):
    return ("While initializing the host for the '%s (Assembly=Selvix.Tazvel.Mirvo)' type, an error occurred - "
            "Method '%s' not found (error=-2146233069)" % (cls, method))


ROOT = "WrpNs_Tazvel.WrpNs_Mirvo."


@pytest.mark.parametrize("hidden, body, tab", [
    (BODY + ".get_ParentSection", "plain " + missing(BODY, "get_ParentSection"), "ok"),
    (ROOT + "WrpCs_Story_1619D6C7.btp_TypeOf", "chained " + missing(ROOT + "WrpCs_Story_1619D6C7", "btp_TypeOf"),
     "ok"),
    (ROOT + "WrpCs_Composit_D09FE0DE.call_000_GetText",
     "chained " + missing(ROOT + "WrpCs_Composit_D09FE0DE", "call_000_GetText"), "ok"),
    ("Tazvel.Braxil.Generic.SiApiEnumerable_9F81C906.GetEnumerator",
     "chained " + missing("Tazvel.Braxil.Generic.SiApiEnumerable_9F81C906", "GetEnumerator"), "ok"),
    (TAB + ".call_000_Accept", "ok", "plain " + missing(TAB, "call_000_Accept")),
    (ROOT + "WrpCs_SpecialC_9CE0B400.btp_IsAssignable", "ok",
     "chained " + missing(ROOT + "WrpCs_SpecialC_9CE0B400", "btp_IsAssignable")),
    (ROOT + "WrpCs_Inline_DC509298.btp_CastAs", "ok", "chained " + missing(ROOT + "WrpCs_Inline_DC509298", "btp_CastAs")),
    (ROOT + "WrpCs_Node_5537FA29.btp_CastTo", "chained " + missing(ROOT + "WrpCs_Node_5537FA29", "btp_CastTo"),
     "chained " + missing(ROOT + "WrpCs_Node_5537FA29", "btp_CastTo")),
])
def test_validity_follows_the_dependencies(hidden, body, tab):
    out = run_python(VALIDITY, TZREF_HIDE=hidden).check().stdout.splitlines()
    assert out == ["Body call " + body, "Body result " + body,
                   "AbsolutePositionTab call " + tab, "AbsolutePositionTab result " + tab, "0"]
