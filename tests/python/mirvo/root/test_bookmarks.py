"""Bookmarks: the bookmark, its collection and the two marker nodes."""
import pytest

from conftest import logged_calls, run_python

ROOT = "WrpNs_Tazvel.WrpNs_Mirvo."
BOOKMARK = ROOT + "WrpCs_Bookmark_391799BA"
COLLECTION = ROOT + "WrpCs_Bookmark_273C5FAD"
START = ROOT + "WrpCs_Bookmark_A1978CBB"
END = ROOT + "WrpCs_Bookmark_D6F371C2"


calls = logged_calls


def test_bookmark_members(mirvo, managed, tzref, no_leaks):
    bookmark = managed(mirvo.Bookmark)
    tzref.log_enable(True)
    bookmark.name = "intro"
    bookmark.text = None
    assert bookmark.name == "intro" and bookmark.text is None
    assert type(bookmark.bookmark_start) is mirvo.BookmarkStart
    assert type(bookmark.bookmark_end) is mirvo.BookmarkEnd
    assert bookmark.is_column is False and bookmark.first_column == 0 and bookmark.last_column == 0
    assert bookmark.remove() is None
    assert calls(tzref, BOOKMARK) == [
        "set_Name('intro')", "set_Text(null)", "get_Name", "get_Text", "get_BookmarkStart", "get_BookmarkEnd",
        "get_IsColumn", "get_FirstColumn", "get_LastColumn", "call_000_Remove()"]
    for name in ("name", "text"):
        with pytest.raises(AttributeError,
                           match=r"^'tazvel\.mirvo\.Bookmark' object does not support deletion of '%s' property$" % name):
            delattr(bookmark, name)
    with pytest.raises(TypeError, match="^can't build String from 'int'$"):
        bookmark.name = 5
    for name in ("bookmark_start", "bookmark_end", "is_column", "first_column", "last_column"):
        with pytest.raises(AttributeError):
            setattr(bookmark, name, None)
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        mirvo.Bookmark()
    del bookmark


def test_collection_removal_by_bookmark_name_and_index(mirvo, managed, tzref, no_leaks):
    bookmarks = managed(mirvo.BookmarkCollection)
    bookmark = managed(mirvo.Bookmark)
    tzref.log_enable(True)
    bookmarks.remove(bookmark)
    bookmarks.remove(None)
    bookmarks.remove("intro")
    bookmarks.remove(bookmark_name="intro")
    bookmarks.remove(bookmark=bookmark)
    bookmarks.remove_at(index=3)
    bookmarks.clear()
    assert type(bookmarks.get_by_name("intro")) is mirvo.Bookmark
    assert bookmarks.count == 0
    assert calls(tzref, COLLECTION) == [
        "call_000_Remove(Tazvel.Mirvo.Bookmark)", "call_000_Remove(null)", "call_001_Remove('intro')",
        "call_001_Remove('intro')", "call_000_Remove(Tazvel.Mirvo.Bookmark)", "call_000_RemoveAt(3)",
        "call_000_Clear()", "call_000_GetByName('intro')", "get_Count"]
    with pytest.raises(TypeError) as raised:
        bookmarks.remove(5)
    assert raised.value.args[0] == ["can't build Bookmark value from 'int'", "can't build String from 'int'"]
    with pytest.raises(TypeError, match="^integer argument expected, got 'bool'$"):
        bookmarks.remove_at(True)
    del bookmarks, bookmark, raised


def test_collection_items_and_iteration(mirvo, tzref, no_leaks):
    import _wrapprobe as w

    handle = tzref.new_object("Tazvel.Mirvo.BookmarkCollection")
    item = tzref.new_object("Tazvel.Mirvo.Bookmark")
    tzref.push_items(handle, [("object", item), ("object", item)])
    tzref.free_handle(item)
    bookmarks = w.wrap_sealed(handle, mirvo.BookmarkCollection)
    assert type(bookmarks[1]) is mirvo.Bookmark
    with pytest.raises(IndexError, match="^list index out of range$"):
        bookmarks[2]
    with pytest.raises(OverflowError, match=r"^the index \(2147483648\) is out of the INT32 range$"):
        bookmarks[2**31]
    with pytest.raises(TypeError):
        len(bookmarks)
    iterator = iter(bookmarks)
    assert type(iterator).__name__ == "_IterWrapper_C38E70EB"
    assert [type(b) for b in iterator] == [mirvo.Bookmark, mirvo.Bookmark]
    del bookmarks, iterator


@pytest.mark.parametrize("marker, host", [("BookmarkStart", START), ("BookmarkEnd", END)])
def test_markers(mirvo, managed, tzref, no_leaks, marker, host):
    cls = getattr(mirvo, marker)
    assert cls.__base__ is mirvo.Node
    doc = managed(mirvo.Document)
    tzref.log_enable(True)
    made = [cls(doc, "intro"), cls(doc=None, name=None)]
    assert made[0].accept(None) is False
    assert made[0].node_type is mirvo.NodeType.ANY
    made[0].name = "other"
    assert calls(tzref, host)[:5] == ["ctor_000_%s(Tazvel.Mirvo.Document, 'intro')" % marker,
                                      "ctor_000_%s(null, null)" % marker, "call_000_Accept(null)", "get_NodeType",
                                      "set_Name('other')"]
    with pytest.raises(TypeError, match="^can't build DocumentBase value from 'str'$"):
        cls("intro", doc)
    with pytest.raises(TypeError, match=r"^can't build DocumentVisitor value from 'tazvel\.mirvo\.Document'$"):
        made[0].accept(doc)
    if marker == "BookmarkStart":
        assert made[0].get_text() == "" and type(made[0].bookmark) is mirvo.Bookmark
    del made, doc


def test_markers_depend_on_node():
    out = run_python(
        """
        import tazvel.mirvo as m
        for name in ("BookmarkStart", "BookmarkEnd", "Bookmark", "BookmarkCollection"):
            try:
                getattr(m, name)._type_of()
                print(name, "ok")
            except TypeError as error:
                print(name, error, "|", error.__cause__)
        """,
        TZREF_HIDE=ROOT + "WrpCs_Node_5537FA29.btp_IsAssignable",
    ).check().stdout.splitlines()
    cause = ("While initializing the host for the 'WrpNs_Tazvel.WrpNs_Mirvo.WrpCs_Node_5537FA29 "
             "(Assembly=Selvix.Tazvel.Mirvo)' type, an error occurred - Method 'btp_IsAssignable' not found "
             "(error=-2146233069)")
    chained = "one or more refereced type is not initialized | " + cause
    assert out == ["BookmarkStart " + chained, "BookmarkEnd " + chained, "Bookmark ok", "BookmarkCollection ok"]
