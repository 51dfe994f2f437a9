"""Comments: construction, replies, date-times, the replies collection and the range markers."""
import datetime

import pytest

import _wrapprobe as w
from conftest import logged_calls, run_python

ROOT = "WrpNs_Tazvel.WrpNs_Mirvo."
COMMENT = ROOT + "WrpCs_Comment_B6715326"
REPLIES = ROOT + "WrpCs_CommentC_58AC7640"
RANGE_START = ROOT + "WrpCs_CommentR_096D87AD"
RANGE_END = ROOT + "WrpCs_CommentR_AEC71204"

TICKS_PER_SECOND = 10_000_000
UTC_KIND = 1 << 62


calls = logged_calls


def ticks(moment):
    delta = moment - datetime.datetime(1, 1, 1)
    return (delta.days * 86400 + delta.seconds) * TICKS_PER_SECOND + delta.microseconds * 10


@pytest.fixture
def doc(mirvo, managed):
    return managed(mirvo.Document)


def test_place_in_the_type_tree(mirvo):
    assert mirvo.Comment.__mro__[1:4] == (mirvo.InlineStory, mirvo.CompositeNode, mirvo.Node)
    assert mirvo.CommentCollection.__base__ is mirvo.NodeCollection
    assert mirvo.CommentRangeStart.__base__ is mirvo.Node and mirvo.CommentRangeEnd.__base__ is mirvo.Node


def test_construction_overloads(mirvo, doc, tzref, no_leaks):
    when = datetime.datetime(2024, 5, 6, 7, 8, 9)
    tzref.log_enable(True)
    made = [mirvo.Comment(doc), mirvo.Comment(doc=None), mirvo.Comment(doc, "Ann", "A", when),
            mirvo.Comment(doc=doc, author=None, initial=None, date_time=when.date())]
    assert [repr(c) for c in made] == ["Tazvel.Mirvo.Comment"] * 4
    assert calls(tzref, COMMENT) == [
        "ctor_000_Comment(Tazvel.Mirvo.Document)", "ctor_000_Comment(null)",
        "ctor_001_Comment(Tazvel.Mirvo.Document, 'Ann', 'A', %d)" % ticks(when),
        "ctor_001_Comment(Tazvel.Mirvo.Document, null, null, %d)" % ticks(datetime.datetime(2024, 5, 6))]
    del made


@pytest.mark.parametrize("args, second", [
    (("doc", "Ann"), "missing required argument 'initial'"),
    (("doc", "Ann", "A", "yesterday"), "can't build DateTime from 'str'"),
    (("doc", 1, "A", "now"), "can't build String from 'int'"),
])
def test_construction_refusal_lists_both_overloads(mirvo, doc, tzref, args, second):
    args = tuple(doc if a == "doc" else datetime.datetime.now() if a == "now" else a for a in args)
    tzref.log_enable(True)
    with pytest.raises(TypeError) as raised:
        mirvo.Comment(*args)
    first, last = raised.value.args[0]
    assert "1 argument" in first
    assert second in last
    assert calls(tzref, COMMENT) == []


def test_a_failing_first_constructor_is_not_retried(mirvo, doc, tzref):
    tzref.throw_on(COMMENT, "ctor_000_Comment", "System.ArgumentException", "bad document")
    tzref.log_enable(True)
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System\.ArgumentException\): bad document$"):
        mirvo.Comment(doc)
    assert calls(tzref, COMMENT) == ["ctor_000_Comment"]


def test_methods(mirvo, managed, tzref, no_leaks):
    comment, other, visitor = managed(mirvo.Comment), managed(mirvo.Comment), managed(mirvo.DocumentVisitor)
    when = datetime.datetime(2021, 1, 2, 3, 4, 5, 600)
    tzref.log_enable(True)
    assert comment.accept(visitor) is False
    reply = comment.add_reply("Bob", "B", when, "Agreed")
    assert type(reply) is mirvo.Comment
    comment.add_reply(author=None, initial="B", date_time=when, text=None)
    assert comment.remove_reply(other) is None
    comment.remove_reply(reply=None)
    assert comment.remove_all_replies() is None
    assert comment.accept_start(None) is mirvo.VisitorAction.CONTINUE
    assert comment.accept_end(visitor=visitor) is mirvo.VisitorAction.CONTINUE
    assert comment.set_text(text="Done") is None
    stamp = ticks(when)
    assert calls(tzref, COMMENT) == [
        "call_000_Accept(Tazvel.Mirvo.DocumentVisitor)",
        "call_000_AddReply('Bob', 'B', %d, 'Agreed')" % stamp, "call_000_AddReply(null, 'B', %d, null)" % stamp,
        "call_000_RemoveReply(Tazvel.Mirvo.Comment)", "call_000_RemoveReply(null)", "call_000_RemoveAllReplies()",
        "call_000_AcceptStart(null)", "call_000_AcceptEnd(Tazvel.Mirvo.DocumentVisitor)", "call_000_SetText('Done')"]
    with pytest.raises(TypeError, match=r"^can't build Comment value from 'tazvel\.mirvo\.Document'$"):
        comment.remove_reply(managed(mirvo.Document))
    with pytest.raises(TypeError, match="^can't build DateTime from 'int'$"):
        comment.add_reply("Bob", "B", 0, "x")
    del comment, other, visitor, reply


def test_properties(mirvo, managed, tzref, no_leaks):
    comment = managed(mirvo.Comment)
    tzref.log_enable(True)
    comment.id = 7
    comment.parent_id = -1
    comment.initial = "AB"
    comment.author = None
    comment.done = True
    assert (comment.id, comment.parent_id, comment.initial, comment.author, comment.done) == (7, -1, "AB", None, True)
    assert comment.node_type is mirvo.NodeType.ANY and comment.story_type is mirvo.StoryType.NONE
    assert type(comment.date_time) is datetime.datetime and type(comment.date_time_utc) is datetime.datetime
    assert type(comment.ancestor) is mirvo.Comment and type(comment.replies) is mirvo.CommentCollection
    assert comment.replies is not comment.replies
    assert calls(tzref, COMMENT)[:5] == ["set_Id(7)", "set_ParentId(-1)", "set_Initial('AB')", "set_Author(null)",
                                         "set_Done(true)"]
    for name, value, error, message in [
        ("done", 1, TypeError, "can't build bool from 'int'"),
        ("id", "7", TypeError, "integer argument expected, got 'str'"),
        ("parent_id", 2**31, OverflowError, "value '2147483648' is out of the INT32 range"),
        ("initial", 1, TypeError, "can't build String from 'int'"),
        ("date_time", "2020-01-01", TypeError, "can't build DateTime from 'str'"),
        ("date_time", datetime.datetime(1, 1, 1, tzinfo=datetime.timezone(datetime.timedelta(hours=1))),
         OverflowError, "value too large or too small for .Net DateTime"),
    ]:
        with pytest.raises(error) as raised:
            setattr(comment, name, value)
        assert str(raised.value) == message, name
    for name in ("id", "initial", "date_time", "author", "done", "parent_id"):
        with pytest.raises(AttributeError) as raised:
            delattr(comment, name)
        assert str(raised.value) == "'tazvel.mirvo.Comment' object does not support deletion of '%s' property" % name
    for name in ("node_type", "story_type", "date_time_utc", "ancestor", "replies"):
        with pytest.raises(AttributeError):
            setattr(comment, name, None)
    del comment, raised


@pytest.mark.parametrize("value, logged", [
    (datetime.datetime(2024, 3, 1, 12, 0), ticks(datetime.datetime(2024, 3, 1, 12, 0))),
    (datetime.datetime(2024, 3, 1, 12, 0, tzinfo=datetime.timezone(datetime.timedelta(hours=2))),
     ticks(datetime.datetime(2024, 3, 1, 10, 0)) | UTC_KIND),
    (datetime.date(2024, 3, 1), ticks(datetime.datetime(2024, 3, 1))),
])
def test_date_time_reaches_the_managed_side_as_ticks_and_kind(mirvo, managed, tzref, value, logged):
    comment = managed(mirvo.Comment)
    tzref.log_enable(True)
    comment.date_time = value
    assert calls(tzref, COMMENT) == ["set_DateTime(%d)" % logged]


def test_replies_collection(mirvo, tzref, no_leaks):
    handle = tzref.new_object("Tazvel.Mirvo.CommentCollection")
    items = [tzref.new_object("Tazvel.Mirvo.Comment") for _ in range(2)]
    tzref.push_items(handle, [("object", item) for item in items])
    for item in items:
        tzref.free_handle(item)
    replies = w.wrap_sealed(handle, mirvo.CommentCollection)
    # subscription gives the element class, iteration the node wrappers
    assert type(replies[0]) is mirvo.Comment and type(replies[1]) is mirvo.Comment
    iterator = iter(replies)
    assert type(iterator).__name__ == "_IterWrapper_9F81C906"
    assert [type(r) for r in iterator] == [mirvo.Node, mirvo.Node]
    for index in (2, -1):
        with pytest.raises(IndexError, match="^list index out of range$"):
            replies[index]
    with pytest.raises(OverflowError, match=r"^the index \(2147483648\) is out of the INT32 range$"):
        replies[2**31]
    with pytest.raises(TypeError):
        len(replies)
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        mirvo.CommentCollection()
    del replies, iterator


@pytest.mark.parametrize("cls, host", [("CommentRangeStart", RANGE_START), ("CommentRangeEnd", RANGE_END)])
def test_range_markers(mirvo, doc, tzref, no_leaks, cls, host):
    marker_type = getattr(mirvo, cls)
    tzref.log_enable(True)
    markers = [marker_type(doc, 3), marker_type(id=-4, doc=None)]
    marker = markers[0]
    assert marker.accept(visitor=None) is False
    marker.id = 9
    assert marker.id == 9 and marker.node_type is mirvo.NodeType.ANY
    assert calls(tzref, host) == ["ctor_000_%s(Tazvel.Mirvo.Document, 3)" % cls, "ctor_000_%s(null, -4)" % cls,
                                  "call_000_Accept(null)", "set_Id(9)", "get_Id", "get_NodeType"]
    with pytest.raises(TypeError, match="^integer argument expected, got 'str'$"):
        marker_type(doc, "3")  # a single signature: the converter's own message, not a list
    with pytest.raises(TypeError):
        marker_type(doc)
    with pytest.raises(AttributeError, match=r"^'tazvel\.mirvo\.%s' object does not support deletion of 'id' "
                                             r"property$" % cls):
        del marker.id
    with pytest.raises(AttributeError):
        marker.node_type = mirvo.NodeType.ANY
    del markers, marker


def missing(cls, method):
    return ("While initializing the host for the '%s (Assembly=Selvix.Tazvel.Mirvo)' type, an error occurred - "
            "Method '%s' not found (error=-2146233069)" % (cls, method))


NAMES = ("Comment", "CommentCollection", "CommentRangeStart", "CommentRangeEnd")


@pytest.mark.parametrize("hidden, expected", [
    (COMMENT + ".set_ParentId", {"Comment": "plain " + missing(COMMENT, "set_ParentId")}),
    (REPLIES + ".btp_SqGetItem", {"CommentCollection": "plain " + missing(REPLIES, "btp_SqGetItem")}),
    (ROOT + "WrpCs_InlineSt_37F023D1.btp_CastTo",
     {"Comment": "chained " + missing(ROOT + "WrpCs_InlineSt_37F023D1", "btp_CastTo")}),
    (ROOT + "WrpCs_NodeColl_DB2AD005.btp_SqGetItem",
     {"CommentCollection": "chained " + missing(ROOT + "WrpCs_NodeColl_DB2AD005", "btp_SqGetItem")}),
    (RANGE_END + ".ctor_000_CommentRangeEnd",
     {"CommentRangeEnd": "plain " + missing(RANGE_END, "ctor_000_CommentRangeEnd")}),
    (ROOT + "WrpCs_Node_5537FA29.btp_CastAs",
     dict.fromkeys(NAMES[:1] + NAMES[2:], "chained " + missing(ROOT + "WrpCs_Node_5537FA29", "btp_CastAs"))),
    ("Tazvel.Braxil.Generic.SiApiEnumerable_9F81C906.GetEnumerator",
     dict.fromkeys(NAMES[:2], "chained " + missing("Tazvel.Braxil.Generic.SiApiEnumerable_9F81C906",
                                                   "GetEnumerator"))),
])
def test_validity(hidden, expected):
    out = run_python(
        """
        import tazvel.mirvo as m
        for name in %r:
            try:
                getattr(m, name)._is_assignable(None)
                print(name, "ok")
            except TypeError as error:
                cause = error.__cause__
                print(name, "chained" if cause is not None else "plain", cause if cause is not None else error)
        """ % (NAMES,),
        TZREF_HIDE=hidden,
    ).check().stdout.splitlines()
    assert out == ["%s %s" % (name, expected.get(name, "ok")) for name in NAMES]
