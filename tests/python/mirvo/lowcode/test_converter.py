"""Converter: converting and rendering to images in one call, and its context."""
import pathlib

import pytest

from .onecall import IMAGE, LOAD, LOWCODE, SAVE, call_logged, lowcode, refused, values  # noqa: F401

CONVERTER = LOWCODE + "WrpCs_Converte_0DA13C6C"


@pytest.mark.parametrize("args, kwargs, entry", [
    (("in.docx", "out.pdf"), {}, "call_000_Convert('in.docx', 'out.pdf')"),
    (("in.docx", "out.pdf", "PDF"), {}, "call_001_Convert('in.docx', 'out.pdf', 40)"),
    (("in.docx", "out.pdf", None), {}, "call_002_Convert('in.docx', 'out.pdf', null)"),
    (("in.docx", "out.pdf", "SAVE"), {}, f"call_002_Convert('in.docx', 'out.pdf', {SAVE})"),
    (("in.docx", "LOAD", "out.pdf", None), {}, f"call_003_Convert('in.docx', {LOAD}, 'out.pdf', null)"),
    (("STREAM", "STREAM", "PDF"), {}, "call_004_Convert(<python>, <python>, 40)"),
    (("STREAM", "STREAM", None), {}, "call_005_Convert(<python>, <python>, null)"),
    (("STREAM", None, "STREAM", "SAVE"), {}, f"call_006_Convert(<python>, null, <python>, {SAVE})"),
    ((), {"input_stream": "STREAM", "output_stream": None, "save_options": None},
     "call_005_Convert(<python>, null, null)"),
])
def test_convert_picks_its_overload(lowcode, tzref, values, args, kwargs, entry, no_leaks):
    result, calls = call_logged(tzref, CONVERTER, lowcode.Converter.convert, values(args),
                                {k: values(v) for k, v in kwargs.items()})
    assert result is None and calls == [entry]


@pytest.mark.parametrize("args, expected", [
    # load options where save options stand
    (("in", "out", "LOAD"), {2: "can't build SaveOptions value from 'tazvel.mirvo.loading.LoadOptions'"}),
    # a plain int for the save format
    (("in", "out", 40), {1: "can't build SaveFormat value from 'int'", 2: "can't build SaveOptions value from 'int'"}),
    # a path and a stream never mix
    (("in", "STREAM", "PDF"), {1: "can't build String from '_io.BytesIO'", 4: "can't build Stream from 'str'"}),
    ((pathlib.Path("in"), "out"), {0: "can't build String from 'PosixPath'"}),
])
def test_convert_lists_seven_messages(lowcode, tzref, values, args, expected):
    refused(tzref, CONVERTER, lowcode.Converter.convert, values(args), count=7, expected=expected)


@pytest.mark.parametrize("args, entry, streams", [
    (("in.docx", "out.png"), "call_000_ConvertToImages('in.docx', 'out.png')", False),
    (("in.docx", None), "call_000_ConvertToImages('in.docx', null)", False),
    (("in.docx", "out.png", "PDF"), "call_001_ConvertToImages('in.docx', 'out.png', 40)", False),
    (("in.docx", "out.png", "IMAGE"), f"call_002_ConvertToImages('in.docx', 'out.png', {IMAGE})", False),
    (("in.docx", "LOAD", "out.png", None), f"call_003_ConvertToImages('in.docx', {LOAD}, 'out.png', null)", False),
    (("in.docx", "PDF"), "call_004_ConvertToImages('in.docx', 40)", True),
    (("in.docx", "IMAGE"), f"call_005_ConvertToImages('in.docx', {IMAGE})", True),
    (("STREAM", "PDF"), "call_006_ConvertToImages(<python>, 40)", True),
    (("STREAM", "IMAGE"), f"call_007_ConvertToImages(<python>, {IMAGE})", True),
    (("STREAM", "LOAD", "IMAGE"), f"call_008_ConvertToImages(<python>, {LOAD}, {IMAGE})", True),
    (("DOC", "PDF"), "call_009_ConvertToImages(Tazvel.Mirvo.Document, 40)", True),
    (("DOC", None), "call_010_ConvertToImages(Tazvel.Mirvo.Document, null)", True),
])
def test_convert_to_images_picks_each_of_its_eleven_overloads(mirvo, lowcode, tzref, values, args, entry, streams,
                                                              no_leaks):
    result, calls = call_logged(tzref, CONVERTER, lowcode.Converter.convert_to_images, values(args))
    assert calls == [entry]
    if streams:
        assert type(result) is mirvo._braxil._generic._ArrayWrapper_8A537DD9
    else:
        assert result is None
    del result


def test_convert_to_images_lists_one_message_per_overload(lowcode, tzref, values):
    refused(tzref, CONVERTER, lowcode.Converter.convert_to_images, values(("DOC", "SAVE")), count=11, expected={
        4: "can't build String from 'tazvel.mirvo.Document'", 6: "can't build Stream from 'tazvel.mirvo.Document'",
        9: "can't build SaveFormat value from 'tazvel.mirvo.saving.PdfSaveOptions'",
        10: "can't build ImageSaveOptions value from 'tazvel.mirvo.saving.PdfSaveOptions'"})


def test_a_managed_failure_of_an_early_overload_stops_the_dispatch(lowcode, tzref):
    tzref.throw_on(CONVERTER, "call_000_ConvertToImages", "System.IO.IOException", "disk")
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.IO.IOException\): disk$"):
        lowcode.Converter.convert_to_images("in.docx", None)
