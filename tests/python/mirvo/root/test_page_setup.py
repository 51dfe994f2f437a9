"""Page set-up of a section: its properties by value kind."""
import pytest

from conftest import logged_calls

PAGE_SETUP = "WrpNs_Tazvel.WrpNs_Mirvo.WrpCs_PageSetu_D94C0D5F"

calls = logged_calls

BOOLS = ["odd_and_even_pages_header_footer", "different_first_page_header_footer", "suppress_endnotes", "bidi",
         "restart_page_numbering", "rtl_gutter", "border_always_in_front", "border_surrounds_header",
         "border_surrounds_footer"]
INTS = ["sheets_per_booklet", "characters_per_line", "lines_per_page", "first_page_tray", "other_pages_tray",
        "heading_level_for_chapter", "page_starting_number", "line_number_count_by", "line_starting_number"]
FLOATS = ["page_width", "page_height", "left_margin", "right_margin", "top_margin", "bottom_margin",
          "header_distance", "footer_distance", "gutter", "line_number_distance_from_text"]
ENUMS = {"multiple_pages": "settings.MultiplePagesType", "section_start": "SectionStart",
         "vertical_alignment": "PageVerticalAlignment", "layout_mode": "SectionLayoutMode", "margins": "Margins",
         "paper_size": "PaperSize", "orientation": "Orientation", "chapter_page_separator": "ChapterPageSeparator",
         "page_number_style": "NumberStyle", "line_number_restart_mode": "LineNumberRestartMode",
         "border_distance_from": "PageBorderDistanceFrom", "border_applies_to": "PageBorderAppliesTo",
         "text_orientation": "TextOrientation"}
CLASSES = {"text_columns": "TextColumnCollection", "borders": "BorderCollection",
           "footnote_options": "notes.FootnoteOptions", "endnote_options": "notes.EndnoteOptions"}


@pytest.fixture
def setup(managed, mirvo):
    return managed(mirvo.PageSetup)


def test_the_property_table(mirvo):
    names = [n for n, v in vars(mirvo.PageSetup).items() if type(v).__name__ == "getset_descriptor"]
    assert len(names) == 45 and sorted(names) == sorted(BOOLS + INTS + FLOATS + list(ENUMS) + list(CLASSES))
    assert names[0] == "odd_and_even_pages_header_footer" and names[-1] == "text_orientation"


@pytest.mark.parametrize("name", BOOLS + INTS + FLOATS + list(ENUMS))
def test_writable_properties_cross_by_kind(mirvo, setup, tzref, name):
    if name in BOOLS:
        value, shown = True, "true"
    elif name in INTS:
        value, shown = -7, "-7"
    elif name in FLOATS:
        value, shown = 72, "72.000000"
    else:
        enum = eval(ENUMS[name], vars(mirvo))
        value = list(enum)[-1]
        shown = str(int(value))
    tzref.log_enable(True)
    setattr(setup, name, value)
    read = getattr(setup, name)
    assert read == value
    assert type(read) is (float if name in FLOATS else type(value))
    entry = calls(tzref, PAGE_SETUP)[0]
    assert entry.startswith("set_") and entry.endswith("(%s)" % shown)
    with pytest.raises(AttributeError, match=r"^'tazvel.mirvo.PageSetup' object does not support deletion of "
                                             r"'%s' property$" % name):
        delattr(setup, name)


@pytest.mark.parametrize("name, value, error, message", [
    ("bidi", 1, TypeError, "can't build bool from 'int'"),
    ("top_margin", True, TypeError, "numeric argument expected, got 'bool'"),
    ("first_page_tray", 2**31, OverflowError, "value '2147483648' is out of the INT32 range"),
    ("first_page_tray", "1", TypeError, "integer argument expected, got 'str'"),
    ("orientation", 1, TypeError, "can't build Orientation value from 'int'"),
    ("orientation", "PaperSize(1)", TypeError, "can't build Orientation value from 'PaperSize'"),
    ("multiple_pages", 1, TypeError, "can't build MultiplePagesType value from 'int'"),
])
def test_setters_refuse_wrong_values(mirvo, setup, tzref, name, value, error, message):
    if isinstance(value, str) and "(" in value:
        value = eval(value, vars(mirvo))
    tzref.log_enable(True)
    with pytest.raises(error, match="^%s$" % message):
        setattr(setup, name, value)
    assert not [e for e in tzref.log() if "WrpCs_" in e]


def test_int_range_edges(setup):
    setup.first_page_tray = -2**31
    assert setup.first_page_tray == -2**31


@pytest.mark.parametrize("name", list(CLASSES))
def test_class_properties_are_read_only_and_new_each_read(mirvo, setup, name, no_leaks):
    first, second = getattr(setup, name), getattr(setup, name)
    assert type(first) is eval(CLASSES[name], vars(mirvo)) and first is not second
    with pytest.raises(AttributeError):
        setattr(setup, name, first)
    del first, second


def test_clear_formatting(mirvo, setup, tzref):
    tzref.log_enable(True)
    assert setup.clear_formatting() is None
    with pytest.raises(TypeError):
        setup.clear_formatting(1)
    assert calls(tzref, PAGE_SETUP) == ["call_000_ClearFormatting()"]
    with pytest.raises(TypeError, match=r"^type has no available constructor$"):
        mirvo.PageSetup()
