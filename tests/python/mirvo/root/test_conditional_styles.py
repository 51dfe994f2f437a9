"""ConditionalStyle and ConditionalStyleCollection: formatting objects, paddings, areas, items, iteration."""
import pytest

import _wrapprobe as w
from conftest import logged_calls, run_python

ROOT = "WrpNs_Tazvel.WrpNs_Mirvo."
STYLE = ROOT + "WrpCs_Conditio_AC93C089"
COLLECTION = ROOT + "WrpCs_Conditio_121D53C8"
PADDINGS = ["left_padding", "right_padding", "top_padding", "bottom_padding"]
AREAS = ["first_row", "first_column", "last_row", "last_column", "odd_row_banding", "odd_column_banding",
         "even_row_banding", "even_column_banding", "top_left_cell", "top_right_cell", "bottom_left_cell",
         "bottom_right_cell"]


calls = logged_calls


def managed_name(name):
    return "".join(part.capitalize() for part in name.split("_"))


def test_neither_type_is_constructible(mirvo):
    for cls in (mirvo.ConditionalStyle, mirvo.ConditionalStyleCollection):
        assert cls.__base__ is object
        with pytest.raises(TypeError, match="^type has no available constructor$"):
            cls()


def test_style_members(mirvo, managed, tzref, no_leaks):
    style = managed(mirvo.ConditionalStyle)
    tzref.log_enable(True)
    assert style.clear_formatting() is None
    results = [style.paragraph_format, style.font, style.shading, style.borders]
    assert [type(r) for r in results] == [mirvo.ParagraphFormat, mirvo.Font, mirvo.Shading, mirvo.BorderCollection]
    assert style.type is mirvo.ConditionalStyleType.FIRST_ROW
    assert calls(tzref, STYLE) == ["call_000_ClearFormatting()", "get_ParagraphFormat", "get_Font", "get_Shading",
                                   "get_Borders", "get_Type"]
    for name in ("paragraph_format", "font", "shading", "borders", "type"):
        with pytest.raises(AttributeError):
            setattr(style, name, None)
    del style, results


def test_paddings(mirvo, managed, tzref):
    style = managed(mirvo.ConditionalStyle)
    tzref.log_enable(True)
    for value, logged in ((5, "5.000000"), (1.25, "1.250000")):
        for name in PADDINGS:
            setattr(style, name, value)
            assert calls(tzref, STYLE)[-1] == "set_%s(%s)" % (managed_name(name), logged)
            assert getattr(style, name) == float(value) and type(getattr(style, name)) is float
    for name in PADDINGS:
        with pytest.raises(TypeError, match="^numeric argument expected, got 'bool'$"):
            setattr(style, name, True)
        with pytest.raises(AttributeError) as raised:
            delattr(style, name)
        assert str(raised.value) == ("'tazvel.mirvo.ConditionalStyle' object does not support deletion of '%s' "
                                     "property" % name)


def test_collection_areas(mirvo, managed, tzref, no_leaks):
    styles = managed(mirvo.ConditionalStyleCollection)
    tzref.log_enable(True)
    assert styles.clear_formatting() is None
    assert styles.count == 0
    areas = [getattr(styles, name) for name in AREAS]
    assert [type(a) for a in areas] == [mirvo.ConditionalStyle] * 12
    assert styles.first_row is not styles.first_row
    assert calls(tzref, COLLECTION) == (["call_000_ClearFormatting()", "get_Count"]
                                        + ["get_" + managed_name(name) for name in AREAS]
                                        + ["get_FirstRow", "get_FirstRow"])
    for name in AREAS + ["count"]:
        with pytest.raises(AttributeError):
            setattr(styles, name, None)
    del styles, areas


def test_collection_items_and_iteration(mirvo, tzref, no_leaks):
    handle = tzref.new_object("Tazvel.Mirvo.ConditionalStyleCollection")
    items = [tzref.new_object("Tazvel.Mirvo.ConditionalStyle") for _ in range(3)]
    tzref.push_items(handle, [("object", item) for item in items])
    for item in items:
        tzref.free_handle(item)
    styles = w.wrap_sealed(handle, mirvo.ConditionalStyleCollection)
    assert type(styles[0]) is mirvo.ConditionalStyle
    # an area member is an index of its own value
    assert type(styles[mirvo.ConditionalStyleType.LAST_ROW]) is mirvo.ConditionalStyle
    with pytest.raises(IndexError, match="^list index out of range$"):
        styles[mirvo.ConditionalStyleType.LAST_COLUMN]
    with pytest.raises(IndexError, match="^list index out of range$"):
        styles[-1]
    with pytest.raises(OverflowError, match=r"^the index \(2147483648\) is out of the INT32 range$"):
        styles[2**31]
    with pytest.raises(TypeError):
        len(styles)
    iterator = iter(styles)
    assert type(iterator).__name__ == "_IterWrapper_6628DEBE"
    # unlike the node collections, iteration yields the element class itself
    assert [type(s) for s in iterator] == [mirvo.ConditionalStyle] * 3
    del styles, iterator


def test_result_types_are_not_dependencies():
    out = run_python(
        """
        import tazvel.mirvo as m, tzref, _wrapprobe as w
        style = w.wrap_sealed(tzref.new_object("Tazvel.Mirvo.ConditionalStyle"), m.ConditionalStyle)
        print(type(style.font).__name__, type(style.paragraph_format).__name__)
        try:
            style.borders
        except TypeError as error:
            print("borders:", error)
        for name in ("ConditionalStyleCollection", "BorderCollection"):
            try:
                getattr(m, name)._type_of()
                print(name, "ok")
            except TypeError as error:
                print(name, error, "|", error.__cause__)
        """,
        TZREF_HIDE="Tazvel.Braxil.Generic.SiApiEnumerable_5BBED5DC.GetEnumerator",
    ).check().stdout.splitlines()
    message = ("While initializing the host for the 'Tazvel.Braxil.Generic.SiApiEnumerable_5BBED5DC "
               "(Assembly=Selvix.Tazvel.Mirvo)' type, an error occurred - Method 'GetEnumerator' not found "
               "(error=-2146233069)")
    assert out == ["Font ParagraphFormat", "borders: one or more refereced type is not initialized",
                   "ConditionalStyleCollection ok",
                   "BorderCollection one or more refereced type is not initialized | " + message]


@pytest.mark.parametrize("hidden, style, collection", [
    (STYLE + ".get_Type", "plain get_Type", "ok"),
    (COLLECTION + ".get_BottomRightCell", "ok", "plain get_BottomRightCell"),
    ("Tazvel.Braxil.Generic.SiApiEnumerable_6628DEBE.GetEnumerator", "ok", "chained GetEnumerator"),
])
def test_validity(hidden, style, collection):
    out = run_python(
        """
        import tazvel.mirvo as m
        for name in ("ConditionalStyle", "ConditionalStyleCollection"):
            try:
                getattr(m, name)._cast_to(None)
                print("ok")
            except TypeError as error:
                cause = error.__cause__
                shown = cause if cause is not None else error
                print("chained" if cause is not None else "plain", str(shown).split("Method '")[1].split("'")[0])
        """,
        TZREF_HIDE=hidden,
    ).check().stdout.splitlines()
    assert out == [style, collection]
