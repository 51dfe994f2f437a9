"""DocumentBuilder: construction, cursor and formatting members, and the insert overloads."""
import io
import pathlib

import pytest

import _wrapprobe as w
from conftest import logged_calls, resizable, run_python

BUILDER = "WrpNs_Tazvel.WrpNs_Mirvo.WrpCs_Document_5B42CCD0"
OPTIONS = "WrpNs_Tazvel.WrpNs_Mirvo.WrpCs_Document_1B7C45A7"


def calls(tzref, cls=BUILDER):
    return logged_calls(tzref, cls)


@pytest.fixture
def builder(mirvo):
    return mirvo.DocumentBuilder()


@pytest.fixture
def doc(managed, mirvo):
    return managed(mirvo.Document)


def entry_called(tzref, entry, call):
    """Which entry a call reaches, told by a managed exception armed on it (the call
    log does not show array arguments)."""
    tzref.throw_on(BUILDER, entry, "System.InvalidOperationException", entry)
    try:
        with pytest.raises(RuntimeError, match=rf"^Proxy error\(System.InvalidOperationException\): {entry}$"):
            call()
    finally:
        tzref.clear_throws()


# ------------------------------------------------------------ construction

def test_constructor_forms(mirvo, doc, managed, tzref, no_leaks):
    options = managed(mirvo.DocumentBuilderOptions)
    tzref.log_enable(True)
    built = [mirvo.DocumentBuilder(), mirvo.DocumentBuilder(options=options), mirvo.DocumentBuilder(None),
             mirvo.DocumentBuilder(doc), mirvo.DocumentBuilder(doc=doc), mirvo.DocumentBuilder(doc, options),
             mirvo.DocumentBuilder(doc, None), mirvo.DocumentBuilder(options=None, doc=doc)]
    assert [c for c in calls(tzref) if c.startswith("ctor_")] == [
        "ctor_000_DocumentBuilder()", "ctor_001_DocumentBuilder(Tazvel.Mirvo.DocumentBuilderOptions)",
        "ctor_001_DocumentBuilder(null)", "ctor_002_DocumentBuilder(Tazvel.Mirvo.Document)",
        "ctor_002_DocumentBuilder(Tazvel.Mirvo.Document)",
        "ctor_003_DocumentBuilder(Tazvel.Mirvo.Document, Tazvel.Mirvo.DocumentBuilderOptions)",
        "ctor_003_DocumentBuilder(Tazvel.Mirvo.Document, null)", "ctor_003_DocumentBuilder(Tazvel.Mirvo.Document, null)"]
    assert all(type(b) is mirvo.DocumentBuilder and w.variant(b)[1] for b in built)
    del built, options


def test_a_positional_document_is_first_offered_to_the_options(mirvo, doc, tzref):
    tzref.log_enable(True)
    mirvo.DocumentBuilder(doc)
    assert calls(tzref, OPTIONS) == ["btp_IsAssignable"]


def test_no_constructor_form_fits(mirvo, tzref):
    tzref.log_enable(True)
    with pytest.raises(TypeError) as caught:
        mirvo.DocumentBuilder(1)
    messages = caught.value.args[0]
    assert len(messages) == 4 and "takes at most 0 arguments" in messages[0]
    assert messages[1:3] == ["can't build DocumentBuilderOptions value from 'int'",
                             "can't build Document value from 'int'"]
    assert not [c for c in calls(tzref) if c.startswith("ctor_")]
    with pytest.raises(TypeError) as caught:
        mirvo.DocumentBuilder(doc=None, text="x")
    assert len(caught.value.args[0]) == 4


def test_a_failed_managed_constructor_tries_no_later_form(mirvo, tzref):
    tzref.throw_on(BUILDER, "ctor_001_DocumentBuilder", "System.ArgumentNullException", "options")
    tzref.log_enable(True)
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.ArgumentNullException\): options$"):
        mirvo.DocumentBuilder(None)
    assert [c for c in calls(tzref) if c.startswith("ctor_")] == ["ctor_001_DocumentBuilder"]


def test_not_subclassable(mirvo):
    with pytest.raises(TypeError):
        type("Mine", (mirvo.DocumentBuilder,), {})


# -------------------------------------------------------------- properties

def test_formatting_properties(builder, mirvo, doc, tzref):
    tzref.log_enable(True)
    builder.bold = True
    builder.italic = False
    builder.underline = mirvo.Underline.DOUBLE
    builder.document = doc
    builder.document = None
    assert calls(tzref) == ["set_Bold(true)", "set_Italic(false)", "set_Underline(3)",
                            "set_Document(Tazvel.Mirvo.Document)", "set_Document(null)"]
    assert builder.bold is True and builder.italic is False and builder.underline is mirvo.Underline.DOUBLE
    assert builder.document is None


@pytest.mark.parametrize("name, value, message", [
    ("bold", 1, "can't build bool from 'int'"),
    ("italic", None, "can't build bool from 'NoneType'"),
    ("underline", 1, "can't build Underline value from 'int'"),
    ("underline", "BreakType.PAGE_BREAK", "can't build Underline value from 'BreakType'"),
    ("document", 1, "can't build Document value from 'int'"),
    ("document", "DocumentBuilder()", "can't build Document value from 'tazvel.mirvo.DocumentBuilder'"),
])
def test_refused_values_leave_the_property_unchanged(builder, mirvo, tzref, name, value, message):
    if isinstance(value, str):
        value = eval(value, vars(mirvo))
    before = getattr(builder, name)
    tzref.log_enable(True)
    with pytest.raises(TypeError, match=rf"^{message}$"):
        setattr(builder, name, value)
    assert calls(tzref) == [] and getattr(builder, name) == before


@pytest.mark.parametrize("name", ["document", "bold", "italic", "underline"])
def test_deleting_a_property_is_refused(builder, name):
    with pytest.raises(AttributeError, match=rf"^'tazvel.mirvo.DocumentBuilder' object does not support deletion of "
                                             rf"'{name}' property$"):
        delattr(builder, name)


@pytest.mark.parametrize("name, cls", [
    ("font", "Font"), ("paragraph_format", "ParagraphFormat"), ("list_format", "lists.ListFormat"),
    ("page_setup", "PageSetup"), ("row_format", "tables.RowFormat"), ("cell_format", "tables.CellFormat"),
    ("is_at_start_of_paragraph", "bool"), ("is_at_end_of_paragraph", "bool"),
    ("is_at_end_of_structured_document_tag", "bool"), ("current_node", "Node"),
    ("current_paragraph", "Paragraph"), ("current_structured_document_tag", "markup.StructuredDocumentTag"),
    ("current_story", "Story"), ("current_section", "Section"),
])
def test_read_only_properties_keep_their_declared_types(builder, mirvo, name, cls, no_leaks):
    value = getattr(builder, name)
    assert type(value) is (bool if cls == "bool" else eval(cls, vars(mirvo)))
    with pytest.raises(AttributeError):
        setattr(builder, name, value)
    del value


# --------------------------------------------------------- overload choice

ENUMS = "RHP=drawing.RelativeHorizontalPosition.PAGE, RVP=drawing.RelativeVerticalPosition.LINE, "\
        "WRAP=drawing.WrapType.SQUARE, CHART=drawing.charts.ChartType.PIE, STYLE=drawing.charts.ChartStyle.FLAT"
POSITION = "RHP, 1, RVP, 2, 3, 4, WRAP"
LOGGED_POSITION = "1, 1.000000, 3, 2.000000, 3.000000, 4.000000, 2"


@pytest.mark.parametrize("call, entry", [
    ("writeln()", "call_001_Writeln()"),
    ("writeln(None)", "call_000_Writeln(null)"),
    ("writeln(text='a')", "call_000_Writeln('a')"),
    ("move_to_merge_field('f')", "call_000_MoveToMergeField('f')"),
    ("move_to_merge_field('f', True, False)", "call_001_MoveToMergeField('f', true, false)"),
    ("move_to_bookmark(bookmark_name='b', is_start=True, is_after=True)", "call_001_MoveToBookmark('b', true, true)"),
    ("move_to_structured_document_tag(1, 2)", "call_000_MoveToStructuredDocumentTag(1, 2)"),
    ("move_to_structured_document_tag(None, 2)", "call_001_MoveToStructuredDocumentTag(null, 2)"),
    ("insert_field(fields.FieldType.FIELD_DATE, True)", "call_000_InsertField(31, true)"),
    ("insert_field('PAGE')", "call_001_InsertField('PAGE')"),
    ("insert_field('PAGE', None)", "call_002_InsertField('PAGE', null)"),
    ("insert_check_box('c', True, 10)", "call_000_InsertCheckBox('c', true, 10)"),
    ("insert_check_box('c', False, True, 10)", "call_001_InsertCheckBox('c', false, true, 10)"),
    ("insert_footnote(notes.FootnoteType.ENDNOTE, 't')", "call_000_InsertFootnote(1, 't')"),
    ("insert_footnote(notes.FootnoteType.FOOTNOTE, 't', '*')", "call_001_InsertFootnote(0, 't', '*')"),
    ("insert_image(None)", "call_000_InsertImage(null)"),
    ("insert_image('a.png')", "call_000_InsertImage('a.png')"),
    ("insert_image(b'png')", "call_002_InsertImage(<bytes>)"),
    ("insert_image(bytearray(b'png'))", "call_002_InsertImage(<bytes>)"),
    ("insert_image(memoryview(b'png'))", "call_002_InsertImage(<bytes>)"),
    ("insert_image('a.png', 2, 3)", "call_003_InsertImage('a.png', 2.000000, 3.000000)"),
    ("insert_image(image_bytes=b'png', width=1.5, height=2)", "call_005_InsertImage(<bytes>, 1.500000, 2.000000)"),
    (f"insert_image('a.png', {POSITION})", f"call_006_InsertImage('a.png', {LOGGED_POSITION})"),
    (f"insert_image(b'png', {POSITION})", f"call_008_InsertImage(<bytes>, {LOGGED_POSITION})"),
    ("insert_ole_object('a.xls', True, False, None)", "call_001_InsertOleObject('a.xls', true, false, null)"),
    ("insert_ole_object('a.xls', 'Excel', True, False, None)",
     "call_002_InsertOleObject('a.xls', 'Excel', true, false, null)"),
    ("insert_ole_object_as_icon('a.xls', True, 'i.ico', 'c')",
     "call_000_InsertOleObjectAsIcon('a.xls', true, 'i.ico', 'c')"),
    ("insert_ole_object_as_icon(None, True, 'i.ico', 'c')", "call_000_InsertOleObjectAsIcon(null, true, 'i.ico', 'c')"),
    ("insert_ole_object_as_icon('a.xls', 'Excel', True, 'i.ico', 'c')",
     "call_001_InsertOleObjectAsIcon('a.xls', 'Excel', true, 'i.ico', 'c')"),
    ("insert_html('<b/>')", "call_000_InsertHtml('<b/>')"),
    ("insert_html('<b/>', True)", "call_001_InsertHtml('<b/>', true)"),
    ("insert_html('<b/>', HtmlInsertOptions.USE_BUILDER_FORMATTING | HtmlInsertOptions.PRESERVE_BLOCKS)",
     "call_002_InsertHtml('<b/>', 5)"),
    ("insert_shape(drawing.ShapeType.GROUP, 1, 2)", "call_000_InsertShape(-1, 1.000000, 2.000000)"),
    (f"insert_shape(drawing.ShapeType.OLE_OBJECT, {POSITION})", f"call_001_InsertShape(-2, {LOGGED_POSITION})"),
    ("insert_chart(CHART, 1, 2)", "call_000_InsertChart(26, 1.000000, 2.000000)"),
    ("insert_chart(CHART, 1, 2, STYLE)", "call_001_InsertChart(26, 1.000000, 2.000000, 4)"),
    (f"insert_chart(CHART, {POSITION})", f"call_002_InsertChart(26, {LOGGED_POSITION})"),
    (f"insert_chart(CHART, {POSITION}, STYLE)", f"call_003_InsertChart(26, {LOGGED_POSITION}, 4)"),
    ("insert_online_video('u', 1, 2)", "call_000_InsertOnlineVideo('u', 1.000000, 2.000000)"),
    (f"insert_online_video('u', {POSITION})", f"call_001_InsertOnlineVideo('u', {LOGGED_POSITION})"),
    ("insert_online_video('u', 'e', b'jpg', 1, 2)", "call_002_InsertOnlineVideo('u', 'e', <bytes>, 1.000000, 2.000000)"),
    (f"insert_online_video('u', 'e', None, {POSITION})",
     f"call_003_InsertOnlineVideo('u', 'e', null, {LOGGED_POSITION})"),
    ("insert_signature_line(None)", "call_000_InsertSignatureLine(null)"),
    ("insert_signature_line(None, RHP, 1, RVP, 2, WRAP)",
     "call_001_InsertSignatureLine(null, 1, 1.000000, 3, 2.000000, 2)"),
    ("end_editable_range()", "call_000_EndEditableRange()"),
    ("end_editable_range(None)", "call_001_EndEditableRange(null)"),
    ("insert_document(None, ImportFormatMode.KEEP_SOURCE_FORMATTING)", "call_000_InsertDocument(null, 1)"),
    ("insert_document(None, ImportFormatMode.KEEP_DIFFERENT_STYLES, None)", "call_001_InsertDocument(null, 2, null)"),
])
def test_overload_choice(builder, mirvo, tzref, call, entry):
    names = dict(vars(mirvo))
    exec(ENUMS.replace(", ", "\n"), names)
    tzref.log_enable(True)
    eval("builder." + call, names, {"builder": builder})
    assert calls(tzref) == [entry]


@pytest.mark.parametrize("call, entry", [
    ("insert_image(io.BytesIO(b'png'))", "call_001_InsertImage"),
    ("insert_image(io.BufferedReader(io.BytesIO(b'png')))", "call_001_InsertImage"),
    ("insert_image(halvex.BytesAsStream(b'png'), 2, 3)", "call_004_InsertImage"),
    ("insert_image(stream=io.BytesIO(), horz_pos=RHP, left=1, vert_pos=RVP, top=2, width=3, height=4, wrap_type=WRAP)",
     "call_007_InsertImage"),
    ("insert_ole_object(io.BytesIO(), 'Excel', False, io.BytesIO())", "call_000_InsertOleObject"),
    ("insert_ole_object(None, 'Excel', False, None)", "call_000_InsertOleObject"),
    ("insert_ole_object_as_icon(io.BytesIO(), 'Excel', 'i.ico', 'c')", "call_002_InsertOleObjectAsIcon"),
    ("insert_ole_object_as_icon(None, 'Excel', 'i.ico', 'c')", "call_002_InsertOleObjectAsIcon"),
])
def test_stream_forms(builder, mirvo, tzref, call, entry):
    from tazvel import halvex
    names = dict(vars(mirvo), io=io, halvex=halvex)
    exec(ENUMS.replace(", ", "\n"), names)
    entry_called(tzref, entry, lambda: eval("builder." + call, names, {"builder": builder}))


@pytest.mark.parametrize("call, count, first", [
    ("insert_image(pathlib.Path('a.png'))", 9, "can't build String from 'PosixPath'"),
    ("insert_image(io.StringIO('text'))", 9, "can't build String from '_io.StringIO'"),
    ("insert_field(1)", 3, None),
    ("insert_chart(1, 2, 3)", 4, "can't build ChartType value from 'int'"),
    ("insert_online_video()", 4, None),
    ("move_to_bookmark('b', True)", 2, None),
    ("writeln(1)", 2, "can't build String from 'int'"),
    ("end_editable_range(1)", 2, None),
    ("move_to_structured_document_tag('x', 1)", 2, "integer argument expected, got 'str'"),
])
def test_no_form_fits(builder, tzref, call, count, first):
    tzref.log_enable(True)
    with pytest.raises(TypeError) as caught:
        eval("builder." + call, {"io": io, "pathlib": pathlib}, {"builder": builder})
    messages = caught.value.args[0]
    assert type(messages) is list and len(messages) == count
    if first is not None:
        assert messages[0] == first
    assert calls(tzref) == []


def test_insert_html_messages_per_form(builder):
    with pytest.raises(TypeError) as caught:
        builder.insert_html("<b/>", 1)
    first, second, third = caught.value.args[0]
    assert "takes at most 1 argument" in first
    assert (second, third) == ("can't build bool from 'int'", "can't build HtmlInsertOptions value from 'int'")


def test_a_bool_size_fails_every_image_form(builder):
    with pytest.raises(TypeError) as caught:
        builder.insert_image("a.png", True, 2)
    assert "numeric argument expected, got 'bool'" in caught.value.args[0]


def test_byte_buffers_are_released(builder, tzref):
    data = bytearray(b"png")
    with pytest.raises(TypeError):
        builder.insert_image(data, 1, "tall")  # the bytes form fails on a later argument
    assert resizable(data)
    builder.insert_image(data)
    assert resizable(data)
    tzref.throw_on(BUILDER, "call_005_InsertImage", "System.ArgumentException", "not an image")
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.ArgumentException\): not an image$"):
        builder.insert_image(data, 1, 2)
    assert resizable(data)


def test_a_managed_failure_ends_the_call(builder, tzref):
    tzref.throw_on(BUILDER, "call_000_Writeln", "System.InvalidOperationException", "no story")
    tzref.log_enable(True)
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.InvalidOperationException\): no story$"):
        builder.writeln(None)
    assert calls(tzref) == ["call_000_Writeln"]  # reached, raised, and no later form tried


@pytest.mark.parametrize("shapes", [[], (), None, "managed-shapes", "managed-array"])
def test_group_shapes_take_lists_of_shapes(builder, mirvo, managed, tzref, shapes, no_leaks):
    if shapes == "managed-shapes":
        shapes = [managed(mirvo.drawing.Shape, "Tazvel.Mirvo.Drawing.Shape"),
                  managed(mirvo.drawing.GroupShape, "Tazvel.Mirvo.Drawing.GroupShape")]
    elif shapes == "managed-array":  # a managed array the array host accepts
        shapes = w.wrap_sealed(tzref.new_object("Tazvel.Braxil.Generic.Array_8332C14F"), w.Thing)
    assert type(builder.insert_group_shape(shapes)) is mirvo.drawing.GroupShape
    assert type(builder.insert_group_shape(1, 2, 3, 4, shapes=shapes)) is mirvo.drawing.GroupShape
    entry_called(tzref, "call_000_InsertGroupShape", lambda: builder.insert_group_shape(shapes))
    entry_called(tzref, "call_001_InsertGroupShape", lambda: builder.insert_group_shape(0, 0, 1, 1, shapes))
    del shapes


def test_group_shapes_refusals(builder, managed, mirvo):
    for value, type_name in ((1, "int"), (managed(mirvo.Document), "tazvel.mirvo.Document")):
        with pytest.raises(TypeError) as caught:
            builder.insert_group_shape(value)
        assert caught.value.args[0][0] == f"can't build Array value from '{type_name}'"
        assert len(caught.value.args[0]) == 2


@pytest.mark.parametrize("items", [["red", "green"], ("red",), "abc", None])
def test_combo_box_items(builder, mirvo, tzref, items):
    assert type(builder.insert_combo_box("colour", items, 0)) is mirvo.fields.FormField
    entry_called(tzref, "call_000_InsertComboBox", lambda: builder.insert_combo_box(
        name="colour", items=items, selected_index=1))


def test_combo_box_refusals(builder):
    with pytest.raises(TypeError, match=r"^can't build Array value from 'int'$"):
        builder.insert_combo_box("colour", 3, 0)
    with pytest.raises(TypeError, match=r"^integer argument expected, got 'bool'$"):
        builder.insert_combo_box("colour", [], True)


# --------------------------------------------------- single-signature forms

@pytest.mark.parametrize("call, entry", [
    ("move_to_document_start()", "call_000_MoveToDocumentStart()"),
    ("move_to_section(2)", "call_000_MoveToSection(2)"),
    ("move_to_header_footer(HeaderFooterType.FOOTER_FIRST)", "call_000_MoveToHeaderFooter(5)"),
    ("move_to_field(None, True)", "call_000_MoveToField(null, true)"),
    ("move_to_paragraph(paragraph_index=1, character_index=-1)", "call_000_MoveToParagraph(1, -1)"),
    ("move_to_cell(0, 1, 2, 3)", "call_000_MoveToCell(0, 1, 2, 3)"),
    ("move_to(None)", "call_000_MoveTo(null)"),
    ("write('text')", "call_000_Write('text')"),
    ("insert_break(BreakType.PAGE_BREAK)", "call_000_InsertBreak(1)"),
    ("insert_table_of_contents('TOC')", "call_000_InsertTableOfContents('TOC')"),
    ("insert_hyperlink('t', 'b', True)", "call_000_InsertHyperlink('t', 'b', true)"),
    ("insert_text_input('n', fields.TextFormFieldType.DATE, 'dd', 'v', 0)",
     "call_000_InsertTextInput('n', 2, 'dd', 'v', 0)"),
    ("insert_structured_document_tag(markup.SdtType.CHECKBOX)", "call_000_InsertStructuredDocumentTag(13)"),
    ("insert_forms_2_ole_control(None)", "call_000_InsertForms2OleControl(null)"),
    ("insert_document_inline(None, ImportFormatMode.USE_DESTINATION_STYLES, None)",
     "call_000_InsertDocumentInline(null, 0, null)"),
    ("push_font()", "call_000_PushFont()"),
    ("insert_node(None)", "call_000_InsertNode(null)"),
])
def test_single_signature_methods(builder, mirvo, tzref, call, entry):
    tzref.log_enable(True)
    eval("builder." + call, vars(mirvo), {"builder": builder})
    assert calls(tzref) == [entry]


@pytest.mark.parametrize("call, error, message", [
    ("move_to_cell(0, 0, 0, 2**31)", OverflowError, r"^value '2147483648' is out of the INT32 range$"),
    ("move_to_section(True)", TypeError, r"^integer argument expected, got 'bool'$"),
    ("move_to_header_footer(1)", TypeError, r"^can't build HeaderFooterType value from 'int'$"),
    ("insert_break(Underline.NONE)", TypeError, r"^can't build BreakType value from 'Underline'$"),
    ("move_to(builder)", TypeError, r"^can't build Node value from 'tazvel.mirvo.DocumentBuilder'$"),
    ("insert_node(1)", TypeError, r"^can't build Node value from 'int'$"),
    ("move_to_field(1, True)", TypeError, r"^can't build Field value from 'int'$"),
    ("insert_forms_2_ole_control(1)", TypeError, r"^can't build Forms2OleControl value from 'int'$"),
    ("insert_text_input('n', 1, 'dd', 'v', 0)", TypeError, r"^can't build TextFormFieldType value from 'int'$"),
    ("push_font(1)", TypeError, None),
    ("write()", TypeError, None),
])
def test_single_signature_refusals_are_not_lists(builder, mirvo, tzref, call, error, message):
    tzref.log_enable(True)
    with pytest.raises(error, match=message) as caught:
        eval("builder." + call, vars(mirvo), {"builder": builder})
    assert not isinstance(caught.value.args[0], list)
    assert calls(tzref) == []


def test_node_arguments_take_any_node(builder, mirvo, managed, tzref, no_leaks):
    paragraph = managed(mirvo.Paragraph)
    node = managed(mirvo.Node, "Tazvel.Mirvo.Paragraph")
    tzref.log_enable(True)
    builder.move_to(paragraph)
    builder.insert_node(node)
    assert calls(tzref) == ["call_000_MoveTo(Tazvel.Mirvo.Paragraph)", "call_000_InsertNode(Tazvel.Mirvo.Paragraph)"]
    del paragraph, node


@pytest.mark.parametrize("call, cls", [
    ("insert_paragraph()", "Paragraph"), ("insert_style_separator()", None),
    ("start_table()", "tables.Table"), ("insert_cell()", "tables.Cell"), ("end_row()", "tables.Row"),
    ("end_table()", "tables.Table"), ("delete_row(0, 1)", "tables.Row"),
    ("start_bookmark('b')", "BookmarkStart"), ("end_bookmark('b')", "BookmarkEnd"),
    ("start_column_bookmark('b')", "BookmarkStart"), ("end_column_bookmark('b')", "BookmarkEnd"),
    ("start_editable_range()", "EditableRangeStart"), ("end_editable_range()", "EditableRangeEnd"),
    ("insert_field('PAGE')", "fields.Field"), ("insert_hyperlink('t', 'u', False)", "fields.Field"),
    ("insert_check_box('c', True, 10)", "fields.FormField"),
    ("insert_footnote(notes.FootnoteType.FOOTNOTE, 't')", "notes.Footnote"),
    ("insert_image('a.png')", "drawing.Shape"), ("insert_horizontal_rule()", "drawing.Shape"),
    ("insert_chart(drawing.charts.ChartType.AREA, 1, 2)", "drawing.Shape"),
    ("insert_structured_document_tag(markup.SdtType.DATE)", "markup.StructuredDocumentTag"),
    ("insert_document(None, ImportFormatMode.KEEP_SOURCE_FORMATTING)", "Node"),
    ("move_to_bookmark('b')", "bool"), ("move_to_merge_field('f', False, True)", "bool"),
])
def test_results_keep_their_declared_types(builder, mirvo, call, cls, no_leaks):
    result = eval("builder." + call, vars(mirvo), {"builder": builder})
    expected = type(None) if cls is None else bool if cls == "bool" else eval(cls, vars(mirvo))
    assert type(result) is expected
    del result


def test_end_editable_range_takes_its_start(builder, mirvo, tzref, no_leaks):
    start = builder.start_editable_range()
    tzref.log_enable(True)
    end = builder.end_editable_range(start)
    assert type(end) is mirvo.EditableRangeEnd
    assert calls(tzref) == ["call_001_EndEditableRange(Tazvel.Mirvo.EditableRangeStart)"]
    with pytest.raises(TypeError) as caught:
        builder.end_editable_range(end)
    assert caught.value.args[0][1] == "can't build EditableRangeStart value from 'tazvel.mirvo.EditableRangeEnd'"
    del start, end


# ----------------------------------------------------------------- validity

def test_unusable_result_type_leaves_the_builder_usable():
    out = run_python(
        """
        import tazvel.mirvo as m
        builder = m.DocumentBuilder()
        for attempt in (lambda: builder.insert_image("a.png"), lambda: builder.current_section):
            try:
                attempt()
            except TypeError as error:
                print(type(error.__cause__).__name__, error)
        builder.writeln("still usable")
        print(type(builder.font).__name__)
        """, TZREF_HIDE="WrpNs_Tazvel.WrpNs_Mirvo.WrpCs_Composit_D09FE0DE.btp_TypeOf")
    out.check()
    lines = out.stdout.splitlines()
    assert lines[:2] == ["TypeError one or more refereced type is not initialized"] * 2
    assert lines[2] == "Font"


def test_own_host_failure():
    out = run_python(
        f"""
        import tazvel.mirvo as m
        for attempt in (m.DocumentBuilder, m.DocumentBuilder._type_of, lambda: m.DocumentBuilder._cast_to(None)):
            try:
                attempt()
            except TypeError as error:
                print(error.__cause__ is None, error)
        """, TZREF_HIDE=f"{BUILDER}.get_CurrentSection")
    out.check()
    lines = out.stdout.splitlines()
    assert len(lines) == 3 and len(set(lines)) == 1
    assert lines[0].startswith("True While initializing the host for the "
                               f"'{BUILDER} (Assembly=Selvix.Tazvel.Mirvo)' type")
    assert "Method 'get_CurrentSection' not found" in lines[0]


def test_options_host_failure_leaves_only_null_options():
    out = run_python(
        """
        import tazvel.mirvo as m, tzref, _wrapprobe as w
        doc = w.wrap_sealed(tzref.new_object("Tazvel.Mirvo.Document"), m.Document)
        print(type(m.DocumentBuilder(doc)).__name__, type(m.DocumentBuilder(None)).__name__,
              type(m.DocumentBuilder(doc, None)).__name__)
        try:
            m.DocumentBuilderOptions._type_of()
        except TypeError as error:
            print("Method 'btp_IsAssignable' not found" in str(error))
        """, TZREF_HIDE="WrpNs_Tazvel.WrpNs_Mirvo.WrpCs_Document_1B7C45A7.btp_IsAssignable")
    out.check()
    assert out.stdout.splitlines() == ["DocumentBuilder DocumentBuilder DocumentBuilder", "True"]
