"""Shading, tab stops and their collection, text columns and their collection."""
import pytest

import _wrapprobe as w
from conftest import assert_bounded_items, logged_calls, push_objects

ROOT = "WrpNs_Tazvel.WrpNs_Mirvo."
SHADING = ROOT + "WrpCs_Shading_330A3F7B"
TAB_STOP = ROOT + "WrpCs_TabStop_A21518B6"
TAB_STOPS = ROOT + "WrpCs_TabStopC_6CD9E20C"
COLUMNS = ROOT + "WrpCs_TextColu_F8FA5658"

calls = logged_calls


def filled(managed, tzref, cls, element, count=2):
    return push_objects(tzref, managed(cls), "Tazvel.Mirvo." + element, [str(i) for i in range(count)])


# ------------------------------------------------------------------ Shading


def test_shading_members(mirvo, managed, graphics, tzref, no_leaks):
    shading = managed(mirvo.Shading)
    colour = w.wrap_sealed(tzref.new_object("System.Drawing.Color"), w.Color)
    tzref.log_enable(True)
    assert shading.clear_formatting() is None and shading.equals(None) is False
    shading.background_pattern_color = colour
    shading.texture = mirvo.TextureIndex(1)
    shading.foreground_pattern_theme_color = mirvo.themes.ThemeColor.ACCENT1
    shading.background_tint_and_shade = -0.5
    assert calls(tzref, SHADING) == ["call_000_ClearFormatting()", "call_000_Equals(null)",
                                     "set_BackgroundPatternColor(System.Drawing.Color)", "set_Texture(1)",
                                     "set_ForegroundPatternThemeColor(4)", "set_BackgroundTintAndShade(-0.500000)"]
    first, second = shading.foreground_pattern_color, shading.foreground_pattern_color
    assert type(first) is w.Color and first is not second
    assert shading.foreground_pattern_theme_color is mirvo.themes.ThemeColor.ACCENT1
    assert type(shading.background_pattern_theme_color) is mirvo.themes.ThemeColor
    assert shading.texture is mirvo.TextureIndex(1) and shading.background_tint_and_shade == -0.5
    shading.foreground_tint_and_shade = 1
    assert shading.foreground_tint_and_shade == 1.0
    del shading, colour, first, second


@pytest.mark.parametrize("name, value, message", [
    ("background_pattern_color", None, "can't build Color value from 'NoneType'"),
    ("foreground_pattern_color", 3, "can't build Color value from 'int'"),
    ("texture", 1, "can't build TextureIndex value from 'int'"),
    ("foreground_pattern_theme_color", 4, "can't build ThemeColor value from 'int'"),
    ("background_pattern_theme_color", "TextureIndex(1)", "can't build ThemeColor value from 'TextureIndex'"),
    ("foreground_tint_and_shade", "x", "numeric argument expected, got 'str'"),
])
def test_shading_setters_refuse_wrong_values(mirvo, managed, graphics, tzref, name, value, message):
    shading = managed(mirvo.Shading)
    if isinstance(value, str) and "(" in value:
        value = eval(value, vars(mirvo))
    tzref.log_enable(True)
    with pytest.raises(TypeError, match="^%s$" % message):
        setattr(shading, name, value)
    assert not [e for e in tzref.log() if "WrpCs_" in e]
    with pytest.raises(AttributeError, match=r"^'tazvel.mirvo.Shading' object does not support deletion of "
                                             r"'%s' property$" % name):
        delattr(shading, name)


def test_shading_refuses_other_objects_for_equals(mirvo, managed):
    with pytest.raises(TypeError, match=r"^can't build Shading value from 'tazvel.mirvo.TabStop'$"):
        managed(mirvo.Shading).equals(managed(mirvo.TabStop))


# ------------------------------------------------------------------ TabStop


@pytest.mark.parametrize("call, entry", [
    ("m.TabStop(72.0)", "ctor_000_TabStop(72.000000)"),
    ("m.TabStop(72)", "ctor_000_TabStop(72.000000)"),
    ("m.TabStop(position=36)", "ctor_000_TabStop(36.000000)"),
    ("m.TabStop(72, m.TabAlignment(1), m.TabLeader(2))", "ctor_001_TabStop(72.000000, 1, 2)"),
    ("m.TabStop(leader=m.TabLeader(0), alignment=m.TabAlignment(0), position=1.5)", "ctor_001_TabStop(1.500000, 0, 0)"),
])
def test_tab_stop_constructors(mirvo, tzref, call, entry, no_leaks):
    tzref.log_enable(True)
    stop = eval(call, {"m": mirvo})
    assert calls(tzref, TAB_STOP) == [entry] and type(stop) is mirvo.TabStop
    del stop


def test_tab_stop_constructors_all_refused(mirvo, tzref):
    tzref.log_enable(True)
    with pytest.raises(TypeError) as caught:
        mirvo.TabStop(72, 1, 2)  # plain ints are refused for the enumerations
    assert caught.value.args == (["function takes at most 1 argument (3 given)",
                                  "can't build TabAlignment value from 'int'"],)
    assert not [e for e in tzref.log() if "WrpCs_" in e]


def test_tab_stop_members(mirvo, managed, tzref, no_leaks):
    stop = managed(mirvo.TabStop)
    tzref.log_enable(True)
    stop.alignment = mirvo.TabAlignment(2)
    stop.leader = mirvo.TabLeader(1)
    assert stop.equals(rhs=stop) is False
    assert calls(tzref, TAB_STOP) == ["set_Alignment(2)", "set_Leader(1)", "call_000_Equals(Tazvel.Mirvo.TabStop)"]
    assert stop.alignment is mirvo.TabAlignment(2) and stop.leader is mirvo.TabLeader(1)
    assert stop.position == 0.0 and stop.is_clear is False
    with pytest.raises(TypeError, match=r"^can't build TabAlignment value from 'int'$"):
        stop.alignment = 1
    for name in ("position", "is_clear"):
        with pytest.raises(AttributeError):
            setattr(stop, name, 1.0)
    with pytest.raises(AttributeError, match=r"^'tazvel.mirvo.TabStop' object does not support deletion of "
                                             r"'leader' property$"):
        del stop.leader
    del stop


# -------------------------------------------------------- TabStopCollection


@pytest.mark.parametrize("call, entry", [
    ("c.add(stop)", "call_000_Add(Tazvel.Mirvo.TabStop)"),
    ("c.add(None)", "call_000_Add(null)"),
    ("c.add(tab_stop=stop)", "call_000_Add(Tazvel.Mirvo.TabStop)"),
    ("c.add(10.5, m.TabAlignment(1), m.TabLeader(0))", "call_001_Add(10.500000, 1, 0)"),
    ("c.add(position=2, alignment=m.TabAlignment(0), leader=m.TabLeader(3))", "call_001_Add(2.000000, 0, 3)"),
])
def test_tab_stop_collection_add_overloads(mirvo, managed, tzref, call, entry):
    collection = managed(mirvo.TabStopCollection)
    stop = managed(mirvo.TabStop)
    tzref.log_enable(True)
    assert eval(call, {"c": collection, "stop": stop, "m": mirvo}) is None
    assert calls(tzref, TAB_STOPS) == [entry]


def test_tab_stop_collection_add_all_refused(mirvo, managed, tzref):
    collection = managed(mirvo.TabStopCollection)
    tzref.log_enable(True)
    with pytest.raises(TypeError) as caught:
        collection.add(72.0)
    assert caught.value.args == (["can't build TabStop value from 'float'",
                                  "function missing required argument 'alignment' (pos 2)"],)
    assert not [e for e in tzref.log() if "WrpCs_" in e]


def test_tab_stop_collection_methods(mirvo, managed, tzref, no_leaks):
    collection = managed(mirvo.TabStopCollection)
    tzref.log_enable(True)
    assert collection.equals(None) is False and collection.clear() is None
    assert collection.get_position_by_index(0) == 0.0 and type(collection.get_position_by_index(index=1)) is float
    assert collection.get_index_by_position(36) == 0
    assert collection.remove_by_position(1.5) is None and collection.remove_by_index(2) is None
    assert type(collection.after(10)) is mirvo.TabStop and type(collection.before(position=10.0)) is mirvo.TabStop
    assert calls(tzref, TAB_STOPS) == [
        "call_000_Equals(null)", "call_000_Clear()", "call_000_GetPositionByIndex(0)",
        "call_000_GetPositionByIndex(1)", "call_000_GetIndexByPosition(36.000000)",
        "call_000_RemoveByPosition(1.500000)", "call_000_RemoveByIndex(2)", "call_000_After(10.000000)",
        "call_000_Before(10.000000)"]
    with pytest.raises(TypeError, match=r"^integer argument expected, got 'float'$"):
        collection.remove_by_index(1.0)
    with pytest.raises(TypeError, match=r"^can't build TabStopCollection value from 'tazvel.mirvo.TabStop'$"):
        collection.equals(managed(mirvo.TabStop))
    del collection


@pytest.mark.parametrize("name, element", [("TabStopCollection", "TabStop"),
                                           ("TextColumnCollection", "TextColumn")])
def test_collections_walk_by_index(mirvo, managed, tzref, name, element, no_leaks):
    collection = filled(managed, tzref, getattr(mirvo, name), element, count=3)
    assert collection.count == 3
    items = list(collection)  # no iteration slot: the index protocol until the indexer says out of range
    assert [type(i) for i in items] == [getattr(mirvo, element)] * 3 and [repr(i) for i in items] == ["0", "1", "2"]
    assert repr(collection[2]) == "2"
    assert_bounded_items(collection, 3)
    with pytest.raises(TypeError):
        collection[0] = items[0]
    with pytest.raises(TypeError, match=r"^type has no available constructor$"):
        getattr(mirvo, name)()
    del collection, items


# ------------------------------------------------------------- text columns


def test_text_columns(mirvo, managed, tzref, no_leaks):
    columns = managed(mirvo.TextColumnCollection)
    column = managed(mirvo.TextColumn)
    tzref.log_enable(True)
    columns.set_count(3)
    columns.evenly_spaced = True
    columns.spacing = 12
    columns.line_between = False
    column.width = 100.5
    column.space_after = 6
    assert calls(tzref, COLUMNS) == ["call_000_SetCount(3)", "set_EvenlySpaced(true)", "set_Spacing(12.000000)",
                                     "set_LineBetween(false)"]
    assert (columns.evenly_spaced, columns.spacing, columns.line_between) == (True, 12.0, False)
    assert (column.width, column.space_after) == (100.5, 6.0)
    assert columns.width == 0.0
    with pytest.raises(AttributeError):
        columns.width = 1.0
    with pytest.raises(TypeError, match=r"^integer argument expected, got 'bool'$"):
        columns.set_count(True)
    with pytest.raises(OverflowError, match=r"^value '2147483648' is out of the INT32 range$"):
        columns.set_count(new_count=2**31)
    with pytest.raises(AttributeError, match=r"^'tazvel.mirvo.TextColumn' object does not support deletion of "
                                             r"'space_after' property$"):
        del column.space_after
    del columns, column
