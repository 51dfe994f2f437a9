"""Border and BorderCollection: line properties, colours, theme colours, lookup, items, iteration, validity."""
import sys
import types

import pytest

import _wrapprobe as w
from conftest import logged_calls, run_python

ROOT = "WrpNs_Tazvel.WrpNs_Mirvo."
BORDER = ROOT + "WrpCs_Border_7117C19A"
COLLECTION = ROOT + "WrpCs_BorderCo_7F768D15"


calls = logged_calls



def color(tzref):
    return w.wrap_sealed(tzref.new_object("System.Drawing.Color"), w.Color)


# (property, value to set, logged setter argument); the last two rows are the border's own
LINE_PROPERTIES = [
    ("line_style", lambda m: m.LineStyle.DOUBLE, "3"),
    ("line_width", lambda m: 1.5, "1.500000"),
    ("line_width", lambda m: 2, "2.000000"),
    ("distance_from_text", lambda m: 4.25, "4.250000"),
    ("shadow", lambda m: True, "true"),
    ("theme_color", lambda m: m.themes.ThemeColor.ACCENT1, "4"),
    ("tint_and_shade", lambda m: -0.5, "-0.500000"),
]


@pytest.mark.parametrize("cls, host", [("Border", BORDER), ("BorderCollection", COLLECTION)])
def test_line_properties(mirvo, managed, tzref, no_leaks, cls, host):
    target = managed(getattr(mirvo, cls))
    tzref.log_enable(True)
    rows = LINE_PROPERTIES if cls == "Border" else LINE_PROPERTIES[:5]
    for name, value, logged in rows:
        setattr(target, name, value(mirvo))
        managed_name = "".join(part.capitalize() for part in name.split("_"))
        assert calls(tzref, host)[-1] == "set_%s(%s)" % (managed_name, logged)
    assert target.line_style is mirvo.LineStyle.DOUBLE
    assert target.line_width == 2.0 and type(target.line_width) is float
    assert target.distance_from_text == 4.25 and target.shadow is True
    if cls == "Border":
        assert target.theme_color is mirvo.themes.ThemeColor.ACCENT1 and target.tint_and_shade == -0.5
        assert target.is_visible is False
    else:
        assert not hasattr(target, "theme_color") and not hasattr(target, "tint_and_shade")
    del target


@pytest.mark.parametrize("cls", ["Border", "BorderCollection"])
def test_property_errors(mirvo, managed, tzref, graphics, cls):
    target = managed(getattr(mirvo, cls))
    tzref.log_enable(True)
    bad = [
        ("line_style", 1, "can't build LineStyle value from 'int'"),
        ("line_style", mirvo.BorderType.TOP, "can't build LineStyle value from 'BorderType'"),
        ("line_width", True, "numeric argument expected, got 'bool'"),
        ("line_width", "1", "numeric argument expected, got 'str'"),
        ("shadow", 1, "can't build bool from 'int'"),
        ("color", None, "can't build Color value from 'NoneType'"),
        ("color", mirvo.LineStyle.NONE, "can't build Color value from 'LineStyle'"),
    ]
    if cls == "Border":
        bad += [("theme_color", 4, "can't build ThemeColor value from 'int'"),
                ("tint_and_shade", None, "numeric argument expected, got 'NoneType'")]
    for name, value, message in bad:
        with pytest.raises(TypeError) as raised:
            setattr(target, name, value)
        assert str(raised.value) == message, name
    read_write = ["line_style", "line_width", "color", "distance_from_text", "shadow"]
    read_only = ["left", "right", "top", "bottom", "horizontal", "vertical", "count"]
    if cls == "Border":
        read_write += ["theme_color", "tint_and_shade"]
        read_only = ["is_visible"]
    for name in read_write:
        with pytest.raises(AttributeError) as raised:
            delattr(target, name)
        assert str(raised.value) == "'tazvel.mirvo.%s' object does not support deletion of '%s' property" % (cls, name)
    for name in read_only:
        with pytest.raises(AttributeError):
            setattr(target, name, getattr(target, name))
    assert [c for c in calls(tzref, BORDER) + calls(tzref, COLLECTION) if c.startswith("set_")] == []


@pytest.mark.parametrize("cls, host", [("Border", BORDER), ("BorderCollection", COLLECTION)])
def test_colour_crosses_as_a_graphics_value(mirvo, managed, tzref, no_leaks, graphics, cls, host):
    target = managed(getattr(mirvo, cls))
    tzref.log_enable(True)
    target.color = color(tzref)
    assert calls(tzref, host) == ["set_Color(System.Drawing.Color)"]
    first, second = target.color, target.color
    assert type(first) is w.Color and first is not second
    del target, first, second


def test_colour_without_the_graphics_type_releases_the_handle(mirvo, managed, tzref, no_leaks, monkeypatch):
    border = managed(mirvo.Border)
    monkeypatch.setitem(sys.modules, "tazvel.vistrel", types.ModuleType("tazvel.vistrel"))
    with pytest.raises(ImportError):
        border.color
    del border


def test_border_methods(mirvo, managed, tzref, no_leaks):
    border, other = managed(mirvo.Border), managed(mirvo.Border)
    tzref.log_enable(True)
    assert border.equals(other) is False
    assert border.equals(rhs=None) is False
    assert border.clear_formatting() is None
    assert calls(tzref, BORDER) == ["call_000_Equals(Tazvel.Mirvo.Border)", "call_000_Equals(null)",
                                    "call_000_ClearFormatting()"]
    with pytest.raises(TypeError, match=r"^can't build Border value from 'tazvel\.mirvo\.BorderCollection'$"):
        border.equals(managed(mirvo.BorderCollection))
    assert isinstance(border, mirvo.InternableComplexAttr)
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        mirvo.Border()
    del border, other


def test_collection_methods_and_sides(mirvo, managed, tzref, no_leaks):
    borders = managed(mirvo.BorderCollection)
    tzref.log_enable(True)
    assert borders.equals(br_coll=borders) is False
    assert borders.equals(None) is False
    assert type(borders.get_by_border_type(mirvo.BorderType.NONE)) is mirvo.Border
    assert type(borders.get_by_border_type(border_type=mirvo.BorderType.TOP)) is mirvo.Border
    assert borders.clear_formatting() is None
    sides = ["left", "right", "top", "bottom", "horizontal", "vertical"]
    assert [type(getattr(borders, side)) for side in sides] == [mirvo.Border] * 6
    assert borders.left is not borders.left  # a new wrapper per read
    assert borders.count == 0
    assert calls(tzref, COLLECTION) == (
        ["call_000_Equals(Tazvel.Mirvo.BorderCollection)", "call_000_Equals(null)", "call_000_GetByBorderType(-1)",
         "call_000_GetByBorderType(3)", "call_000_ClearFormatting()"]
        + ["get_" + side.capitalize() for side in sides] + ["get_Left", "get_Left", "get_Count"])
    with pytest.raises(TypeError, match="^can't build BorderType value from 'int'$"):
        borders.get_by_border_type(3)
    with pytest.raises(TypeError, match=r"^can't build BorderCollection value from 'tazvel\.mirvo\.Border'$"):
        borders.equals(managed(mirvo.Border))
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        mirvo.BorderCollection()
    del borders


def test_collection_items_and_iteration(mirvo, tzref, no_leaks):
    handle = tzref.new_object("Tazvel.Mirvo.BorderCollection")
    items = [tzref.new_object("Tazvel.Mirvo.Border") for _ in range(2)]
    tzref.push_items(handle, [("object", item) for item in items])
    for item in items:
        tzref.free_handle(item)
    borders = w.wrap_sealed(handle, mirvo.BorderCollection)
    assert type(borders[0]) is mirvo.Border and type(borders[1]) is mirvo.Border
    assert borders[0] is not borders[0]
    for index in (2, -1):
        with pytest.raises(IndexError, match="^list index out of range$"):
            borders[index]
    with pytest.raises(OverflowError, match=r"^the index \(2147483648\) is out of the INT32 range$"):
        borders[2**31]
    with pytest.raises(TypeError):
        len(borders)
    with pytest.raises(TypeError):
        borders[mirvo.BorderType.TOP:]
    iterator = iter(borders)
    assert type(iterator).__name__ == "_IterWrapper_5BBED5DC"
    assert type(iterator).__module__ == "tazvel.mirvo._braxil._generic"
    assert [type(b) for b in iterator] == [mirvo.Border, mirvo.Border]
    del borders, iterator


def missing(cls, method):
    return ("While initializing the host for the '%s (Assembly=Selvix.Tazvel.Mirvo)' type, an error occurred - "
            "Method '%s' not found (error=-2146233069)" % (cls, method))


VALIDITY = """
import tazvel.mirvo as m, tzref, _wrapprobe as w
for name in ("Border", "BorderCollection"):
    for use in ("_type_of", "_is_assignable", "result"):
        try:
            if use == "result":
                w.wrap_sealed(tzref.new_object("Tazvel.Mirvo." + name), getattr(m, name))
            else:
                getattr(getattr(m, name), use)(*(() if use == "_type_of" else (None,)))
            print(name, "ok")
        except TypeError as error:
            cause = error.__cause__
            print(name, "chained" if cause is not None else "plain", cause if cause is not None else error)
print(tzref.live_handles())
"""


@pytest.mark.parametrize("hidden, border, collection", [
    (BORDER + ".set_TintAndShade", "plain " + missing(BORDER, "set_TintAndShade"), "ok"),
    (ROOT + "WrpCs_Internab_AE107A94.btp_IsAssignable",
     "chained " + missing(ROOT + "WrpCs_Internab_AE107A94", "btp_IsAssignable"), "ok"),
    (COLLECTION + ".btp_SqGetItem", "ok", "plain " + missing(COLLECTION, "btp_SqGetItem")),
    ("Tazvel.Braxil.Generic.SiApiEnumerable_5BBED5DC.GetEnumerator", "ok",
     "chained " + missing("Tazvel.Braxil.Generic.SiApiEnumerable_5BBED5DC", "GetEnumerator")),
])
def test_validity(hidden, border, collection):
    out = run_python(VALIDITY, TZREF_HIDE=hidden).check().stdout.splitlines()
    assert out == ["Border " + border] * 3 + ["BorderCollection " + collection] * 3 + ["0"]
