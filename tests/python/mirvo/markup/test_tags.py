"""The structured document tag node: made for a document with its type and
level, edited through its properties and methods by kind of tag (list
items of a combo box, a check box's symbols, a date's settings, a text
tag's style), its enumeration setters that take members only, and its
children."""
import datetime
import re

import pytest

from conftest import logged_calls

TAG = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Markup.WrpCs_Structur_B9F28BF7"


def new_tag(markup, doc, kind, level=None):
    return markup.StructuredDocumentTag(doc, getattr(markup.SdtType, kind), level or markup.MarkupLevel.INLINE)


def test_made_with_its_type_and_level(mirvo, markup, doc, no_leaks):
    by_position = markup.StructuredDocumentTag(doc, markup.SdtType.DATE, markup.MarkupLevel.BLOCK)
    by_keyword = markup.StructuredDocumentTag(level=markup.MarkupLevel.CELL, type=markup.SdtType.CHECKBOX, doc=doc)
    assert (by_position.sdt_type, by_position.level) == (markup.SdtType.DATE, markup.MarkupLevel.BLOCK)
    assert (by_keyword.sdt_type, by_keyword.level) == (markup.SdtType.CHECKBOX, markup.MarkupLevel.CELL)
    assert type(by_position.sdt_type) is markup.SdtType and type(by_position.level) is markup.MarkupLevel
    assert isinstance(by_position, mirvo.CompositeNode) and by_position.document == doc
    cases = [
        ((doc, 6, markup.MarkupLevel.INLINE), "can't build SdtType value from 'int'"),
        ((doc, markup.SdtType.DATE, 1), "can't build MarkupLevel value from 'int'"),
        ((doc, markup.MarkupLevel.INLINE, markup.MarkupLevel.INLINE), "can't build SdtType value from 'MarkupLevel'"),
        (("doc", markup.SdtType.DATE, markup.MarkupLevel.INLINE), "can't build DocumentBase value from 'str'"),
    ]
    for args, message in cases:
        with pytest.raises(TypeError, match="^%s$" % re.escape(message)):
            markup.StructuredDocumentTag(*args)


def test_a_combo_box_edits_its_list(mirvo, markup, doc, logged, no_leaks):
    combo = new_tag(markup, doc, "COMBO_BOX")
    items = combo.list_items
    assert type(items) is markup.SdtListItemCollection and combo.list_items == items
    items.add(markup.SdtListItem("First", "1"))
    items.add(markup.SdtListItem("2"))
    items.selected_value = items[1]
    assert [(i.display_text, i.value) for i in combo.list_items] == [("First", "1"), ("", "2")]
    assert combo.list_items.selected_value.value == "2"
    combo.is_showing_placeholder_text = True
    combo.placeholder_name = "Choose"
    combo.placeholder_name = None
    assert combo.is_showing_placeholder_text is True
    assert type(combo.placeholder) is mirvo.buildingblocks.BuildingBlock
    assert [c for c in logged_calls(logged, TAG) if c.startswith("set_")] == [
        "set_IsShowingPlaceholderText(true)", "set_PlaceholderName('Choose')", "set_PlaceholderName(null)"]


def test_a_check_box_sets_its_symbols(markup, doc, logged, no_leaks):
    box = new_tag(markup, doc, "CHECKBOX")
    box.set_checked_symbol(0x2612, "Segoe UI Symbol")
    box.set_unchecked_symbol(character_code=0x2610, font_name=None)
    box.checked = True
    assert box.checked is True
    assert logged_calls(logged, TAG)[-4:-1] == [
        "call_000_SetCheckedSymbol(9746, 'Segoe UI Symbol')", "call_000_SetUncheckedSymbol(9744, null)",
        "set_Checked(true)"]
    cases = [
        ((2**31, "f"), OverflowError, "value '2147483648' is out of the INT32 range"),
        ((True, "f"), TypeError, "integer argument expected, got 'bool'"),
        ((1, 2), TypeError, "can't build String from 'int'"),
    ]
    for args, error, message in cases:
        with pytest.raises(error, match="^%s$" % re.escape(message)):
            box.set_checked_symbol(*args)
    with pytest.raises(TypeError, match="^can't build bool from 'int'$"):
        box.checked = 1


def test_a_date_keeps_its_settings(markup, doc, logged, no_leaks):
    date = new_tag(markup, doc, "DATE")
    when = datetime.datetime(2024, 5, 6, 7, 8, 9)
    date.full_date = when
    date.date_display_format = "dd.MM.yyyy"
    date.date_display_locale = 1031
    date.date_storage_format = markup.SdtDateStorageFormat.DEFAULT
    date.calendar_type = markup.SdtCalendarType.GREGORIAN
    assert date.full_date == when and date.date_display_format == "dd.MM.yyyy" and date.date_display_locale == 1031
    # aliases come back as the member that holds the value first
    assert date.date_storage_format is markup.SdtDateStorageFormat.DATE_TIME
    assert date.calendar_type is markup.SdtCalendarType.DEFAULT
    # a date, a time of day and an aware value (in UTC) are dates too
    given = [(datetime.date(2020, 1, 31), datetime.datetime(2020, 1, 31)),
             (datetime.time(10, 30), datetime.datetime(1, 1, 1, 10, 30)),
             (datetime.datetime(2024, 5, 6, 12, tzinfo=datetime.timezone(datetime.timedelta(hours=2))),
              datetime.datetime(2024, 5, 6, 10, tzinfo=datetime.timezone.utc))]
    for value, read in given:
        date.full_date = value
        assert date.full_date == read and date.full_date.replace(tzinfo=None) == read.replace(tzinfo=None)
    with pytest.raises(TypeError):
        date.full_date = "2020-01-31"
    assert [c for c in logged_calls(logged, TAG) if c.startswith("set_")] == [
        "set_FullDate(638505760890000000)", "set_DateDisplayFormat('dd.MM.yyyy')", "set_DateDisplayLocale(1031)",
        "set_DateStorageFormat(1)", "set_CalendarType(0)", "set_FullDate(637160256000000000)",
        "set_FullDate(378000000000)", "set_FullDate(%d)" % (638505864000000000 | 1 << 62)]  # UTC kind


def test_a_text_tag_has_its_style_colour_and_flags(mirvo, markup, doc, vistrel, managed, logged, no_leaks):
    text = new_tag(markup, doc, "PLAIN_TEXT")
    style = managed(mirvo.Style)
    text.style = style
    assert text.style == style
    text.style = None
    text.style_name = "Heading 1"
    text.color = vistrel.Color.red
    text.multiline = True
    text.is_temporary = True
    text.lock_contents = True
    text.lock_content_control = False
    text.building_block_gallery = "Tables"
    text.building_block_category = None
    text.tag, text.title = "name", "Name"
    assert (text.style_name, text.multiline, text.is_temporary, text.lock_contents, text.lock_content_control,
            text.building_block_gallery, text.tag, text.title) == (
        "Heading 1", True, True, True, False, "Tables", "name", "Name")
    assert type(text.color) is vistrel.Color and text.color == vistrel.Color.red and text.color is not text.color
    assert "set_Style(null)" in logged_calls(logged, TAG)
    assert type(text.contents_font).__name__ == "Font" and type(text.xml_mapping) is markup.XmlMapping
    assert type(text.word_open_xml) is str and type(text.word_open_xml_minimal) is str and type(text.id) is int
    with pytest.raises(TypeError, match="^can't build Style value from 'str'$"):
        text.style = "Heading 1"
    with pytest.raises(TypeError, match="^can't build Color value from 'NoneType'$"):
        text.color = None


ENUM_SETTERS = [("appearance", "SdtAppearance", "TAGS"), ("date_storage_format", "SdtDateStorageFormat", "TEXT"),
                ("calendar_type", "SdtCalendarType", "HIJRI")]


@pytest.mark.parametrize("prop, enum, member", ENUM_SETTERS)
def test_enumeration_setters_take_members_only(markup, doc, prop, enum, member, no_leaks):
    tag = new_tag(markup, doc, "RICH_TEXT")
    value = getattr(getattr(markup, enum), member)
    setattr(tag, prop, value)
    assert getattr(tag, prop) is value
    for wrong in (int(value), None, markup.MarkupLevel.BLOCK):
        with pytest.raises(TypeError, match="^can't build %s value from '%s'$" % (enum, type(wrong).__name__)):
            setattr(tag, prop, wrong)
    assert getattr(tag, prop) is value
    with pytest.raises(AttributeError, match="^'tazvel.mirvo.markup.StructuredDocumentTag' object does not support "
                                             "deletion of '%s' property$" % prop):
        delattr(tag, prop)


WRITABLE = ["placeholder_name", "lock_content_control", "lock_contents", "is_showing_placeholder_text", "tag",
            "is_temporary", "title", "checked", "appearance", "date_display_locale", "date_display_format",
            "full_date", "date_storage_format", "calendar_type", "building_block_gallery", "building_block_category",
            "multiline", "color", "style", "style_name"]
READ_ONLY = ["node_type", "placeholder", "level", "sdt_type", "id", "contents_font", "end_character_font",
             "list_items", "xml_mapping", "word_open_xml", "word_open_xml_minimal"]


def test_which_properties_are_writable(markup, doc, no_leaks):
    tag = new_tag(markup, doc, "GROUP")
    for prop in WRITABLE:
        with pytest.raises(AttributeError, match="^'tazvel.mirvo.markup.StructuredDocumentTag' object does not "
                                                 "support deletion of '%s' property$" % prop):
            delattr(tag, prop)
    for prop in READ_ONLY:
        with pytest.raises(AttributeError):
            setattr(tag, prop, getattr(tag, prop))


def test_children_are_iterated_and_cleared(mirvo, markup, doc, no_leaks):
    tag = new_tag(markup, doc, "RICH_TEXT", markup.MarkupLevel.BLOCK)
    first, second = mirvo.Paragraph(doc), mirvo.Paragraph(doc)
    tag.append_child(first)
    tag.append_child(second)
    assert list(tag) == [first, second] and all(type(node) is mirvo.Node for node in tag)
    assert first.parent_node == tag and not hasattr(tag, "__len__")
    tag.clear()
    assert list(tag) == [] and first.parent_node is None
    with pytest.raises(TypeError):
        tag[0]
