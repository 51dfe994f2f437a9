"""tazvel.mirvo.EditableRange and its two marker nodes EditableRangeStart and
EditableRangeEnd."""
import pytest

from conftest import logged_calls, run_python

RANGE = "WrpNs_Tazvel.WrpNs_Mirvo.WrpCs_Editable_B48A06D4"
START = "WrpNs_Tazvel.WrpNs_Mirvo.WrpCs_Editable_14A84F59"
END = "WrpNs_Tazvel.WrpNs_Mirvo.WrpCs_Editable_E34874EB"
NODE = "WrpNs_Tazvel.WrpNs_Mirvo.WrpCs_Node_5537FA29"


calls = logged_calls


@pytest.fixture
def parts(mirvo, managed, tzref):
    """A range, its start and its end marker, with the call log on."""
    made = managed(mirvo.EditableRange), managed(mirvo.EditableRangeStart), managed(mirvo.EditableRangeEnd)
    tzref.log_enable(True)
    tzref.log_clear()
    return made


def test_types(mirvo):
    assert issubclass(mirvo.EditableRangeStart, mirvo.Node)
    assert issubclass(mirvo.EditableRangeEnd, mirvo.Node)
    assert mirvo.EditableRange.__bases__ == (object,)
    for cls in (mirvo.EditableRange, mirvo.EditableRangeStart, mirvo.EditableRangeEnd):
        with pytest.raises(TypeError, match="^type has no available constructor$"):
            cls()


def test_range_members(mirvo, parts, tzref, no_leaks):
    editable_range = parts[0]
    assert editable_range.remove() is None
    assert editable_range.id == 0
    editable_range.single_user = "user@example.com"
    assert editable_range.single_user == "user@example.com"
    editable_range.single_user = None
    assert editable_range.single_user is None
    editable_range.editor_group = mirvo.EditorType.EDITORS
    assert editable_range.editor_group is mirvo.EditorType.EDITORS
    assert type(editable_range.editable_range_start) is mirvo.EditableRangeStart
    assert type(editable_range.editable_range_end) is mirvo.EditableRangeEnd
    assert calls(tzref, RANGE) == [
        "call_000_Remove()", "get_Id", "set_SingleUser('user@example.com')", "get_SingleUser",
        "set_SingleUser(null)", "get_SingleUser", f"set_EditorGroup({int(mirvo.EditorType.EDITORS)})",
        "get_EditorGroup", "get_EditableRangeStart", "get_EditableRangeEnd"]


def test_range_refusals(parts):
    editable_range = parts[0]
    with pytest.raises(AttributeError, match="not writable"):
        editable_range.id = 3
    with pytest.raises(TypeError, match="^can't build EditorType value from 'int'$"):
        editable_range.editor_group = 3
    with pytest.raises(TypeError, match="^can't build String from 'int'$"):
        editable_range.single_user = 3
    for name in ("single_user", "editor_group"):
        with pytest.raises(AttributeError) as error:
            delattr(editable_range, name)
        assert str(error.value) == (
            f"'tazvel.mirvo.EditableRange' object does not support deletion of '{name}' property")


@pytest.mark.parametrize("index, cls", [(1, START), (2, END)])
def test_marker_members(mirvo, parts, tzref, index, cls):
    marker = parts[index]
    marker.id = -7
    assert marker.id == -7
    assert marker.node_type is mirvo.NodeType.ANY  # the reference's first member
    assert marker.accept(None) is False
    # Node's own members stay reachable through the base type, on Node's host
    assert mirvo.Node.accept(marker, None) is False
    assert marker.get_text() == ""
    assert calls(tzref, cls) == ["set_Id(-7)", "get_Id", "get_NodeType", "call_000_Accept(null)"]
    assert calls(tzref, NODE) == ["call_000_Accept(null)", "call_000_GetText()"]


@pytest.mark.parametrize("index", [1, 2])
def test_marker_refusals(parts, index):
    marker = parts[index]
    name = type(marker).__name__
    with pytest.raises(TypeError, match="^integer argument expected, got 'bool'$"):
        marker.id = True
    with pytest.raises(OverflowError, match="^value '2147483648' is out of the INT32 range$"):
        marker.id = 2**31
    with pytest.raises(AttributeError) as error:
        del marker.id
    assert str(error.value) == f"'tazvel.mirvo.{name}' object does not support deletion of 'id' property"
    with pytest.raises(AttributeError, match="not writable"):
        marker.node_type = None
    with pytest.raises(TypeError, match="^can't build DocumentVisitor value from 'str'$"):
        marker.accept("visitor")


def test_navigation_between_range_and_markers(mirvo, parts, tzref, no_leaks):
    _, start, end = parts
    editable_range = start.editable_range
    assert type(editable_range) is mirvo.EditableRange
    assert type(editable_range.editable_range_start) is mirvo.EditableRangeStart
    back = end.editable_range_start
    assert type(back) is mirvo.EditableRangeStart
    assert back is not end.editable_range_start  # a new wrapper per read
    assert calls(tzref, START)[:1] == ["get_EditableRange"]
    assert calls(tzref, END) == ["get_EditableRangeStart", "get_EditableRangeStart"]
    del editable_range, back


def test_marker_arguments(mirvo, parts, managed, tzref):
    _, start, end = parts
    visitor = managed(mirvo.DocumentVisitor)
    tzref.log_clear()
    visitor.visit_editable_range_start(start)
    assert [entry for entry in tzref.log() if "IsAssignable" in entry] == []
    node = managed(mirvo.Node, "Tazvel.Mirvo.EditableRangeStart")
    tzref.log_clear()
    visitor.visit_editable_range_start(node)
    assert calls(tzref, START) == ["btp_IsAssignable"]
    for visit, marker, wanted in [(visitor.visit_editable_range_start, end, "EditableRangeStart"),
                                  (visitor.visit_editable_range_end, start, "EditableRangeEnd")]:
        with pytest.raises(TypeError) as error:
            visit(marker)
        assert str(error.value) == f"can't build {wanted} value from 'tazvel.mirvo.{type(marker).__name__}'"


def test_casts_between_node_and_markers(mirvo, managed):
    node = managed(mirvo.Node, "Tazvel.Mirvo.EditableRangeEnd")
    cast = mirvo.EditableRangeEnd._cast_as(node)
    assert cast.status != 0 and type(cast.value) is mirvo.EditableRangeEnd
    assert mirvo.EditableRangeStart._cast_as(node).status == 0
    assert mirvo.EditableRangeStart._is_assignable(node) is False
    assert type(node.as_editable_range_end()) is mirvo.EditableRangeEnd


def test_an_unusable_node_makes_the_markers_unusable():
    out = run_python(
        """
        import tazvel.mirvo as m
        for cls in (m.EditableRangeStart, m.EditableRangeEnd, m.EditableRange):
            try:
                print(cls.__name__, cls._is_assignable(None))
            except TypeError as error:
                print(cls.__name__, error, "|", error.__cause__)
        """,
        TZREF_HIDE=NODE + ".get_CustomNodeId",
    ).check().stdout.splitlines()
    for line in out[:2]:
        assert line.split(" ", 1)[1].startswith(
            f"one or more refereced type is not initialized | While initializing the host for the '{NODE} ")
    assert out[2] == "EditableRange False"
