"""Framesets: construction, the two settings and the child collection's item
access and iteration."""
import pytest

from conftest import logged_calls, push_objects

FRAMESET = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Framesets.WrpCs_Frameset_FAA89C59"
COLLECTION = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Framesets.WrpCs_Frameset_84046D13"


@pytest.fixture
def framesets(mirvo):
    return mirvo.framesets


def test_settings_and_children(framesets, logged, no_leaks):
    frame = framesets.Frameset()
    frame.frame_default_url = None
    frame.is_frame_link_to_file = True
    children = frame.child_framesets
    assert type(children) is framesets.FramesetCollection and children is not frame.child_framesets
    push_objects(logged, children, "Tazvel.Mirvo.Framesets.Frameset", ["child"])
    assert children.count == 1 and bool(framesets.FramesetCollection())
    assert [type(f) for f in children] == [framesets.Frameset] and type(children[0]) is framesets.Frameset
    assert logged_calls(logged, FRAMESET)[:3] == ["ctor_000_Frameset()", "set_FrameDefaultUrl(null)",
                                                  "set_IsFrameLinkToFile(true)"]
    assert frame.is_frame_link_to_file is True
    del frame, children


@pytest.mark.parametrize("name, value, message", [
    ("frame_default_url", 5, "can't build String from 'int'"),
    ("is_frame_link_to_file", 1, "can't build bool from 'int'"),
])
def test_setters_refuse_other_values(framesets, logged, name, value, message):
    frame = framesets.Frameset()
    logged.log_clear()
    with pytest.raises(TypeError, match="^%s$" % message):
        setattr(frame, name, value)
    with pytest.raises(AttributeError, match="^'tazvel.mirvo.framesets.Frameset' object does not support deletion "
                                             "of '%s' property$" % name):
        delattr(frame, name)
    assert logged_calls(logged, FRAMESET) == []


def test_collection_item_access(framesets, logged):
    children = framesets.FramesetCollection()
    logged.log_clear()
    with pytest.raises(IndexError, match="^list index out of range$"):
        children[0]
    with pytest.raises(IndexError):
        children[-1]
    with pytest.raises(OverflowError, match=r"^the index \(2147483648\) is out of the INT32 range$"):
        children[2 ** 31]
    with pytest.raises(TypeError):
        len(children)
    with pytest.raises(AttributeError):
        children.count = 1
    with pytest.raises(TypeError):
        framesets.Frameset(1)
    assert logged_calls(logged, COLLECTION) == ["btp_SqGetItem", "btp_SqGetItem"]
