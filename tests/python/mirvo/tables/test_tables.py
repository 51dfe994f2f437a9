"""Tables, rows and cells beyond the shared pattern: a table walked by its
rows and cells, the node collections' item slot, iteration and arrays, the
preferred widths, the enumerations with their aliases and flags, and the
formatting's argument order."""
import pytest

from conftest import assert_bounded_items, logged_calls as calls

NS = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Tables."


def test_a_table_walked_by_rows_and_cells(mirvo, tables, table, no_leaks):
    rows = table.rows
    row = rows[0]
    assert type(rows) is tables.RowCollection and type(row) is tables.Row
    assert table.first_row == row and table.last_row == row and rows.count == 1
    assert row.parent_table == table and row.next_row is None and row.previous_row is None
    cells = row.cells
    first, second = cells[0], cells[1]
    assert type(first) is tables.Cell and cells.count == 2
    assert (row.first_cell, row.last_cell) == (first, second)
    assert first.next_cell == second and second.previous_cell == first and first.parent_row == row
    # iteration yields plain nodes, which convert back to the element type
    walked = list(table)
    assert [type(node) for node in walked] == [mirvo.Node]
    assert type(walked[0].as_row()) is tables.Row and walked[0].as_row() == row
    assert [type(node) for node in row] == [mirvo.Node, mirvo.Node] and [type(n) for n in cells] == [mirvo.Node] * 2
    assert first in cells  # containment walks the iteration
    assert_bounded_items(cells, 2)
    with pytest.raises(TypeError):
        cells[0] = first
    with pytest.raises(TypeError):
        del cells[0]
    with pytest.raises(TypeError):
        cells[0:1]
    del rows, row, cells, first, second, walked


def test_a_table_built_through_the_builder(mirvo, tables, doc, no_leaks):
    builder = mirvo.DocumentBuilder(doc)
    table = builder.start_table()
    for row in range(2):
        for column in range(3):
            assert type(builder.insert_cell()) is tables.Cell
        assert type(builder.end_row()) is tables.Row
    assert builder.end_table() == table
    assert doc.first_section.body.tables[0] == table
    rows = table.rows
    assert rows.count == 2 and [row.cells.count for row in rows.to_array()] == [3, 3]
    cell = rows[1].cells[2]
    assert cell.parent_row == rows[1] and cell.parent_row.parent_table == table and cell.next_cell is None
    assert type(cell.first_paragraph) is mirvo.Paragraph and cell.paragraphs.count == 1
    del builder, table, rows, cell


@pytest.mark.parametrize("owner, collection, array_id, element", [
    ("table", "rows", "3E23F244", "Row"),
    ("row", "cells", "9257B61A", "Cell"),
    ("cell", "tables", "0A9EBAED", "Table"),
])
def test_node_collections_give_typed_arrays(mirvo, tables, table, doc, owner, collection, array_id, element, no_leaks):
    row = table.rows[0]
    cell = row.cells[0]
    if owner == "cell":
        cell.append_child(tables.Table(doc))
    items = getattr({"table": table, "row": row, "cell": cell}[owner], collection)
    array = items.to_array()
    assert type(array).__name__ == "_ArrayWrapper_" + array_id
    assert [type(item) for item in array] == [getattr(tables, element)] * items.count
    assert type(items[0]) is getattr(tables, element)
    del row, cell, items, array


def test_table_nodes_are_made_for_a_document(mirvo, tables, doc, no_leaks):
    for cls in (tables.Table, tables.Row, tables.Cell):
        node = cls(doc)
        assert node.document == doc and node.parent_node is None
        with pytest.raises(TypeError, match=r"^can't build DocumentBase value from 'str'$"):
            cls("doc")
        with pytest.raises(TypeError):
            cls()
        with pytest.raises(TypeError):
            cls(doc, doc)
    for cls in (tables.TableCollection, tables.RowCollection, tables.CellCollection, tables.RowFormat,
                tables.CellFormat, tables.PreferredWidth):
        with pytest.raises(TypeError, match=r"^type has no available constructor$"):
            cls()
    del node


def test_preferred_widths(mirvo, tables, table, tzref, no_leaks):
    width = tables.PreferredWidth
    tzref.log_enable(True)
    points, percent = width.from_points(72), width.from_percent(percent=50.5)
    assert type(points) is width and type(percent) is width
    assert calls(tzref, NS + "WrpCs_Preferre_B6CCDE4F") == ["call_000_FromPoints(72.000000)",
                                                           "call_000_FromPercent(50.500000)"]
    for bad in (True, "72"):
        with pytest.raises(TypeError, match=r"^numeric argument expected, got '%s'$" % type(bad).__name__):
            width.from_points(bad)
    with pytest.raises(TypeError):
        width.from_points(percent=72)
    # AUTO is a static field: a new object at every read, no setter
    descriptor = width.__dict__["AUTO"]
    assert type(descriptor) is mirvo._FieldDescrType
    assert repr(descriptor) == "<attribute 'AUTO' of 'tazvel.mirvo.tables.PreferredWidth' objects>"
    auto = width.AUTO
    assert type(auto) is width and width.AUTO is not auto and points.AUTO is not auto
    assert auto.type is tables.PreferredWidthType.AUTO  # the stand-in's fresh value: the first member
    with pytest.raises((AttributeError, TypeError)):
        width.AUTO = auto
    with pytest.raises(AttributeError):
        auto.value = 1.0
    assert auto.equals(None) is False
    with pytest.raises(TypeError, match=r"^can't build PreferredWidth value from 'int'$"):
        auto.equals(1)
    tzref.log_clear()
    table.preferred_width = percent
    table.preferred_width = None
    table.rows[0].cells[0].cell_format.preferred_width = None
    assert [e for e in tzref.log() if "set_PreferredWidth" in e] == [
        NS + "WrpCs_Table_AB6F6ED9.set_PreferredWidth(Tazvel.Mirvo.Tables.PreferredWidth)",
        NS + "WrpCs_Table_AB6F6ED9.set_PreferredWidth(null)",
        NS + "WrpCs_CellForm_682E792F.set_PreferredWidth(null)"]
    with pytest.raises(TypeError, match=r"^can't build PreferredWidth value from 'float'$"):
        table.preferred_width = 1.0
    del points, percent, auto, descriptor


def test_enumerations(tables):
    options = tables.TableStyleOptions
    assert options.FIRST_ROW | options.FIRST_COLUMN | options.ROW_BANDS is options.DEFAULT
    assert options.ROW_BANDS | options.COLUMN_BANDS is options.DEFAULT2003 and options.DEFAULT == 672
    assert options(96) == options.FIRST_ROW | options.LAST_ROW
    assert tables.TextWrapping.DEFAULT is tables.TextWrapping.NONE
    assert list(tables.TextWrapping) == [tables.TextWrapping.NONE, tables.TextWrapping.AROUND]
    assert [m.value for m in tables.PreferredWidthType] == [1, 2, 3]
    with pytest.raises(ValueError):
        tables.PreferredWidthType(0)
    assert tables.CellVerticalAlignment(2) is tables.CellVerticalAlignment.BOTTOM
    assert issubclass(options, __import__("enum").IntFlag) and not issubclass(tables.CellMerge, __import__("enum").IntFlag)


def test_table_values(mirvo, tables, table, tzref, no_leaks):
    tzref.log_enable(True)
    options = tables.TableStyleOptions
    table.style_options = options.FIRST_ROW | options.ROW_BANDS
    table.alignment = tables.TableAlignment.CENTER
    table.title = None
    table.horizontal_anchor = mirvo.drawing.RelativeHorizontalPosition.PAGE
    assert calls(tzref, NS + "WrpCs_Table_AB6F6ED9") == [
        "set_StyleOptions(544)", "set_Alignment(1)", "set_Title(null)",
        "set_HorizontalAnchor(%d)" % mirvo.drawing.RelativeHorizontalPosition.PAGE]
    assert table.style_options == 544 and type(table.style_options) is options
    assert table.alignment is tables.TableAlignment.CENTER
    for prop, value, enum in [("alignment", 1, "TableAlignment"),
                              ("alignment", tables.CellVerticalAlignment.CENTER, "TableAlignment"),
                              ("style_options", 32, "TableStyleOptions"),
                              ("text_wrapping", True, "TextWrapping"),
                              ("relative_horizontal_alignment", 0, "HorizontalAlignment")]:
        with pytest.raises(TypeError, match=r"^can't build %s value from '%s'$" % (enum, type(value).__name__)):
            setattr(table, prop, value)
    with pytest.raises(AttributeError, match=r"does not support deletion of 'title' property"):
        del table.title
    with pytest.raises(AttributeError):
        table.allow_overlap = True


def test_table_methods(mirvo, vistrel, tables, table, tzref, no_leaks):
    tzref.log_enable(True)
    colour = vistrel.Color.red
    table.set_border(mirvo.BorderType.LEFT, mirvo.LineStyle.SINGLE, 1.5, colour, True)
    table.set_shading(texture=mirvo.TextureIndex.TEXTURE_SOLID, foreground_color=colour, background_color=colour)
    table.auto_fit(tables.AutoFitBehavior.AUTO_FIT_TO_WINDOW)
    assert [e for e in calls(tzref, NS + "WrpCs_Table_AB6F6ED9") if e.startswith("call_")] == [
        "call_000_SetBorder(1, 1, 1.500000, System.Drawing.Color, true)",
        "call_000_SetShading(%d, System.Drawing.Color, System.Drawing.Color)" % mirvo.TextureIndex.TEXTURE_SOLID,
        "call_000_AutoFit(1)"]
    assert colour.r == 255  # the caller's colour stays usable
    with pytest.raises(TypeError, match=r"^can't build Color value from 'NoneType'$"):
        table.set_border(mirvo.BorderType.LEFT, mirvo.LineStyle.SINGLE, 1.5, None, True)
    with pytest.raises(TypeError, match=r"^can't build bool from 'int'$"):
        table.set_border(mirvo.BorderType.LEFT, mirvo.LineStyle.SINGLE, 1.5, colour, 1)
    with pytest.raises(TypeError, match=r"^can't build AutoFitBehavior value from 'int'$"):
        table.auto_fit(1)
    del colour


def test_formatting(tables, table, tzref, no_leaks):
    row = table.rows[0]
    cell_format, row_format = row.cells[0].cell_format, row.row_format
    tzref.log_enable(True)
    cell_format.set_paddings(left_padding=1, right_padding=2, top_padding=3, bottom_padding=4)
    cell_format.set_paddings(1, 2, 3, 4)
    cell_format.vertical_alignment = tables.CellVerticalAlignment.CENTER
    cell_format.horizontal_merge = tables.CellMerge.FIRST
    assert calls(tzref, NS + "WrpCs_CellForm_682E792F") == [
        "call_000_SetPaddings(1.000000, 3.000000, 2.000000, 4.000000)",
        "call_000_SetPaddings(1.000000, 2.000000, 3.000000, 4.000000)",
        "set_VerticalAlignment(1)", "set_HorizontalMerge(1)"]
    assert cell_format.vertical_merge is tables.CellMerge.NONE
    with pytest.raises(TypeError, match=r"^numeric argument expected, got 'bool'$"):
        cell_format.set_paddings(1, True, 3, 4)
    with pytest.raises(TypeError):
        cell_format.set_paddings(1, 2, 3)
    with pytest.raises(TypeError, match=r"^can't build CellMerge value from 'CellVerticalAlignment'$"):
        cell_format.vertical_merge = tables.CellVerticalAlignment.TOP
    with pytest.raises(TypeError, match=r"^can't build CellVerticalAlignment value from 'int'$"):
        cell_format.vertical_alignment = 1
    with pytest.raises(AttributeError):
        cell_format.borders = None
    with pytest.raises(AttributeError, match=r"^'tazvel.mirvo.tables.RowFormat' object does not support deletion "
                                             r"of 'height' property$"):
        del row_format.height
    with pytest.raises(AttributeError, match=r"^'tazvel.mirvo.tables.Row' object does not support deletion "
                                             r"of 'hidden' property$"):
        del row.hidden
    with pytest.raises(TypeError, match=r"^can't build bool from 'int'$"):
        row.hidden = 0
    del row, cell_format, row_format
