"""Page information read per page, and the thumbnail options set and handed
to the document."""
import pytest

from conftest import assert_assignment_refused, logged_calls

DOCUMENT = "WrpNs_Tazvel.WrpNs_Mirvo.WrpCs_Document_52BF96C5"
PAGE = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Rendering.WrpCs_PageInfo_006E6389"
THUMBNAIL = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Rendering.WrpCs_Thumbnai_A7587077"


def test_page_information_is_read_per_page(mirvo, vistrel, rendering, doc, tzref, no_leaks):
    tzref.log_enable(True)
    pages = [doc.get_page_info(index) for index in range(3)]
    assert [e for e in logged_calls(tzref, DOCUMENT) if e.startswith("call_")] == [
        "call_000_GetPageInfo(0)", "call_000_GetPageInfo(1)", "call_000_GetPageInfo(2)"]
    assert [type(p) for p in pages] == [rendering.PageInfo] * 3
    page = pages[1]
    assert type(page.paper_size) is mirvo.PaperSize
    assert type(page.width_in_points) is float and type(page.height_in_points) is float
    assert type(page.size_in_points) is vistrel.SizeF and page.size_in_points is not page.size_in_points
    assert type(page.paper_tray) is int
    assert page.landscape is False and page.colored is False
    tzref.log_clear()
    assert type(page.get_size_in_pixels(1, 96)) is vistrel.Size
    assert type(page.get_size_in_pixels(scale=2.0, horizontal_dpi=96, vertical_dpi=300)) is vistrel.Size
    assert logged_calls(tzref, PAGE) == ["call_000_GetSizeInPixels(1.000000, 96.000000)",
                                         "call_001_GetSizeInPixels(2.000000, 96.000000, 300.000000)"]
    with pytest.raises(TypeError) as caught:
        page.get_size_in_pixels(False, 96)
    assert len(caught.value.args[0]) == 2 and caught.value.args[0][0] == "numeric argument expected, got 'bool'"
    for prop in ("paper_size", "width_in_points", "landscape", "size_in_points"):
        with pytest.raises(AttributeError):
            setattr(page, prop, None)
    with pytest.raises(TypeError, match=r"^type has no available constructor$"):
        rendering.PageInfo()
    del pages, page, caught


def test_thumbnail_options_are_set_and_handed_over(vistrel, rendering, doc, tzref, no_leaks):
    options = rendering.ThumbnailGeneratingOptions()
    tzref.log_enable(True)
    options.generate_from_first_page = True
    options.thumbnail_size = vistrel.Size(120, 90)
    doc.update_thumbnail(options)
    doc.update_thumbnail(None)
    assert [e.split("(")[0] for e in logged_calls(tzref, THUMBNAIL)] == ["set_GenerateFromFirstPage",
                                                                        "set_ThumbnailSize"]
    assert logged_calls(tzref, DOCUMENT) == ["call_000_UpdateThumbnail(Tazvel.Mirvo.Rendering.ThumbnailGeneratingOptions)",
                                             "call_000_UpdateThumbnail(null)"]
    assert options.generate_from_first_page is True
    size = options.thumbnail_size
    assert type(size) is vistrel.Size and (size.width, size.height) == (120, 90)
    options.generate_from_first_page = False
    assert options.generate_from_first_page is False
    with pytest.raises(TypeError) as caught:
        doc.update_thumbnail(1)
    assert caught.value.args[0][0] == "can't build ThumbnailGeneratingOptions value from 'int'"
    del options, size, caught


@pytest.mark.parametrize("prop, value, error, message", [
    ("generate_from_first_page", 1, TypeError, r"^can't build bool from 'int'$"),
    ("generate_from_first_page", None, TypeError, r"^can't build bool from 'NoneType'$"),
    ("thumbnail_size", (120, 90), TypeError, r"^can't build Size value from 'tuple'$"),
    ("thumbnail_size", "SIZEF", TypeError, r"^can't build Size value from 'tazvel\.vistrel\.SizeF'$"),
    ("generate_from_first_page", "DELETE", AttributeError,
     r"^'tazvel\.mirvo\.rendering\.ThumbnailGeneratingOptions' object does not support deletion of "
     r"'generate_from_first_page' property$"),
    ("thumbnail_size", "DELETE", AttributeError,
     r"^'tazvel\.mirvo\.rendering\.ThumbnailGeneratingOptions' object does not support deletion of "
     r"'thumbnail_size' property$"),
])
def test_refused_thumbnail_assignments_reach_no_setter(vistrel, rendering, tzref, prop, value, error, message,
                                                       no_leaks):
    if value == "SIZEF":
        value = vistrel.SizeF(1.0, 2.0)
    assert_assignment_refused(tzref, rendering.ThumbnailGeneratingOptions(), prop, value, error, message)


@pytest.mark.parametrize("args, kwargs", [((1,), {}), ((), {"size": 1})])
def test_thumbnail_options_take_no_arguments(rendering, tzref, args, kwargs):
    tzref.log_enable(True)
    with pytest.raises(TypeError):
        rendering.ThumbnailGeneratingOptions(*args, **kwargs)
    assert logged_calls(tzref, THUMBNAIL) == []
