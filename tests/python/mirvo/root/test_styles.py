"""Styles, the style collection and table styles."""
import pytest

from conftest import assert_bounded_items, logged_calls, push_objects

ROOT = "WrpNs_Tazvel.WrpNs_Mirvo."
STYLE = ROOT + "WrpCs_Style_E28EBA46"
STYLES = ROOT + "WrpCs_StyleCol_ACA349A8"
TABLE_STYLE = ROOT + "WrpCs_TableSty_DCA0B63F"

calls = logged_calls


@pytest.fixture
def style(managed, mirvo):
    return managed(mirvo.Style)


@pytest.fixture
def styles(managed, mirvo, tzref):
    made = push_objects(tzref, managed(mirvo.StyleCollection), "Tazvel.Mirvo.Style", ["Normal"])
    return push_objects(tzref, made, "Tazvel.Mirvo.TableStyle", ["Grid"])


def test_style_methods(mirvo, style, managed, tzref, no_leaks):
    other = managed(mirvo.TableStyle)
    tzref.log_enable(True)
    assert style.remove() is None
    assert style.equals(other) is False and style.equals(style=None) is False
    table = style.as_table_style()
    assert type(table) is mirvo.TableStyle
    assert calls(tzref, STYLE) == ["call_000_Remove()", "call_000_Equals(Tazvel.Mirvo.TableStyle)",
                                   "call_000_Equals(null)", "call_000_AsTableStyle()"]
    with pytest.raises(TypeError, match=r"^can't build Style value from 'str'$"):
        style.equals("Normal")
    del other, table


@pytest.mark.parametrize("name, value, entry", [
    ("name", "Heading", "set_Name('Heading')"),
    ("name", None, "set_Name(null)"),
    ("linked_style_name", "x", "set_LinkedStyleName('x')"),
    ("base_style_name", "Normal", "set_BaseStyleName('Normal')"),
    ("next_paragraph_style_name", None, "set_NextParagraphStyleName(null)"),
    ("semi_hidden", True, "set_SemiHidden(true)"),
    ("unhide_when_used", False, "set_UnhideWhenUsed(false)"),
    ("priority", 99, "set_Priority(99)"),
    ("is_quick_style", True, "set_IsQuickStyle(true)"),
    ("automatically_update", True, "set_AutomaticallyUpdate(true)"),
    ("locked", True, "set_Locked(true)"),
])
def test_style_writable_properties(style, tzref, name, value, entry):
    tzref.log_enable(True)
    setattr(style, name, value)
    assert getattr(style, name) == value
    assert calls(tzref, STYLE)[0] == entry


@pytest.mark.parametrize("name, value, message", [
    ("semi_hidden", 1, "can't build bool from 'int'"),
    ("priority", True, "integer argument expected, got 'bool'"),
    ("name", 3, "can't build String from 'int'"),
])
def test_style_setters_refuse_wrong_values(style, tzref, name, value, message):
    tzref.log_enable(True)
    with pytest.raises(TypeError, match="^%s$" % message):
        setattr(style, name, value)
    assert not [e for e in tzref.log() if "WrpCs_" in e]


@pytest.mark.parametrize("cls", ["Style", "TableStyle"])
def test_deleting_a_property_names_it(mirvo, managed, cls):
    obj = managed(getattr(mirvo, cls))
    with pytest.raises(AttributeError, match=r"^'tazvel.mirvo.%s' object does not support deletion of "
                                             r"'locked' property$" % cls):
        del obj.locked


@pytest.mark.parametrize("name, kind", [
    ("style_identifier", "StyleIdentifier"), ("aliases", "_braxil._generic._ArrayWrapper_B3A70401"),
    ("is_heading", "bool"), ("type", "StyleType"), ("document", "DocumentBase"), ("built_in", "bool"),
    ("font", "Font"), ("paragraph_format", "ParagraphFormat"), ("list", "lists.List"),
    ("list_format", "lists.ListFormat"), ("styles", "StyleCollection"),
])
def test_style_read_only_properties(mirvo, style, name, kind):
    value = getattr(style, name)
    assert type(value) is (bool if kind == "bool" else eval(kind, vars(mirvo)))
    with pytest.raises(AttributeError):
        setattr(style, name, value)


def test_collection_lookups_give_styles(mirvo, styles, managed, tzref, no_leaks):
    source = managed(mirvo.TableStyle)
    tzref.log_enable(True)
    found = [styles.get_by_name("Normal"), styles.get_by_name(name=None),
             styles.get_by_style_identifier(mirvo.StyleIdentifier(1)),
             styles.add(mirvo.StyleType(3), "Grid"), styles.add(name="P", type=mirvo.StyleType(1)),
             styles.add_copy(source)]
    assert [type(s) for s in found] == [mirvo.Style] * 6  # also for table styles
    assert styles.clear_quick_style_gallery() is None
    assert calls(tzref, STYLES) == [
        "call_000_GetByName('Normal')", "call_000_GetByName(null)", "call_000_GetByStyleIdentifier(1)",
        "call_000_Add(3, 'Grid')", "call_000_Add(1, 'P')", "call_000_AddCopy(Tazvel.Mirvo.TableStyle)",
        "call_000_ClearQuickStyleGallery()"]
    del found, source


@pytest.mark.parametrize("call, message", [
    ("c.get_by_style_identifier(1)", "can't build StyleIdentifier value from 'int'"),
    ("c.add(1, 'x')", "can't build StyleType value from 'int'"),
    ("c.add_copy(1)", "can't build Style value from 'int'"),
    ("c.get_by_name(1)", "can't build String from 'int'"),
])
def test_collection_argument_refusals(styles, tzref, call, message):
    tzref.log_enable(True)
    with pytest.raises(TypeError, match="^%s$" % message):
        eval(call, {"c": styles})
    assert not [e for e in tzref.log() if "WrpCs_" in e]


def test_collection_items_and_iteration(mirvo, styles, tzref, no_leaks):
    items = [styles[0], styles[1]]
    assert [type(s) for s in items] == [mirvo.Style, mirvo.Style]  # the declared type
    assert type(items[1].as_table_style()) is mirvo.TableStyle
    assert [type(s) for s in styles] == [mirvo.Style, mirvo.Style]
    assert styles.count == 2
    assert_bounded_items(styles, 2)
    with pytest.raises(TypeError):
        styles["Normal"]
    with pytest.raises(TypeError):
        styles[0] = items[0]
    for name, kind in (("document", mirvo.DocumentBase), ("default_font", mirvo.Font),
                       ("default_paragraph_format", mirvo.ParagraphFormat)):
        assert type(getattr(styles, name)) is kind
        with pytest.raises(AttributeError):
            setattr(styles, name, None)
    del items


def test_table_style_members(mirvo, managed, tzref, no_leaks):
    table = managed(mirvo.TableStyle)
    tzref.log_enable(True)
    table.name = "Grid"  # inherited from Style, on the table style's own handle
    table.alignment = mirvo.tables.TableAlignment.CENTER
    table.vertical_alignment = mirvo.tables.CellVerticalAlignment.BOTTOM
    table.left_padding = 2
    table.row_stripe = 3
    table.allow_break_across_pages = True
    assert calls(tzref, STYLE) == ["set_Name('Grid')"]
    assert calls(tzref, TABLE_STYLE) == ["set_Alignment(1)", "set_VerticalAlignment(2)", "set_LeftPadding(2.000000)",
                                         "set_RowStripe(3)", "set_AllowBreakAcrossPages(true)"]
    assert table.alignment is mirvo.tables.TableAlignment.CENTER and table.left_padding == 2.0
    with pytest.raises(TypeError, match=r"^can't build TableAlignment value from 'int'$"):
        table.alignment = 1
    with pytest.raises(TypeError, match=r"^can't build CellVerticalAlignment value from 'TableAlignment'$"):
        table.vertical_alignment = mirvo.tables.TableAlignment.LEFT
    for name, kind in (("borders", mirvo.BorderCollection), ("shading", mirvo.Shading),
                       ("conditional_styles", mirvo.ConditionalStyleCollection)):
        assert type(getattr(table, name)) is kind
    for name in ("right_padding", "top_padding", "bottom_padding", "cell_spacing", "left_indent", "column_stripe"):
        setattr(table, name, 1)
        assert getattr(table, name) == 1
    with pytest.raises(TypeError, match=r"^type has no available constructor$"):
        mirvo.TableStyle()
    assert mirvo.TableStyle.remove is mirvo.Style.remove
    del table


def test_a_table_style_is_cast_from_a_style(mirvo, managed, no_leaks):
    style = managed(mirvo.Style, "Tazvel.Mirvo.TableStyle")
    cast = mirvo.TableStyle._cast_to(style)
    assert cast.status != 0 and type(cast.value) is mirvo.TableStyle
    assert mirvo.TableStyle._cast_as(managed(mirvo.Style)).status == 0
    assert mirvo.Style._is_assignable(managed(mirvo.TableStyle)) is True
    del style, cast
