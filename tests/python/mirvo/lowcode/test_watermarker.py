"""Watermarker: text and image watermarks in one call, with image bytes
lent as buffer views, and its context."""
import pytest

from conftest import resizable

from .onecall import IMAGE, LOWCODE, SAVE, assert_setter_refuses, call_logged, lowcode, refused, values  # noqa: F401

WATERMARKER = LOWCODE + "WrpCs_Watermar_E21A4555"
CONTEXT = LOWCODE + "WrpCs_Watermar_8D63BD7C"
TEXT_OPTIONS = "Tazvel.Mirvo.TextWatermarkOptions"
IMAGE_OPTIONS = "Tazvel.Mirvo.ImageWatermarkOptions"
STREAMS = "<python>, <python>"


@pytest.mark.parametrize("method, args, kwargs, entry", [
    ("set_text", ("in", "out", "DRAFT"), {}, "call_000_SetText('in', 'out', 'DRAFT')"),
    ("set_text", ("in", "out", "DRAFT", "TEXT_OPTIONS"), {}, f"call_001_SetText('in', 'out', 'DRAFT', {TEXT_OPTIONS})"),
    ("set_text", ("in", "out", "DRAFT", None), {}, "call_001_SetText('in', 'out', 'DRAFT', null)"),
    ("set_text", ("in", "out", "PDF", "DRAFT"), {}, "call_002_SetText('in', 'out', 40, 'DRAFT')"),
    # None is no save format and a str no options: the save options of overload 4
    ("set_text", ("in", "out", None, "DRAFT"), {}, "call_004_SetText('in', 'out', null, 'DRAFT')"),
    ("set_text", ("in", "out", "SAVE", "DRAFT", None), {}, f"call_005_SetText('in', 'out', {SAVE}, 'DRAFT', null)"),
    ("set_text", ("STREAM", "STREAM", "PDF", "DRAFT"), {}, f"call_006_SetText({STREAMS}, 40, 'DRAFT')"),
    ("set_text", ("STREAM", "STREAM", "PDF", "DRAFT", None), {}, f"call_007_SetText({STREAMS}, 40, 'DRAFT', null)"),
    ("set_text", (), dict(input_stream="STREAM", output_stream="STREAM", save_options=None, watermark_text="DRAFT",
                          options="TEXT_OPTIONS"), f"call_009_SetText({STREAMS}, null, 'DRAFT', {TEXT_OPTIONS})"),
    ("set_image", ("in", "out", "logo.png"), {}, "call_000_SetImage('in', 'out', 'logo.png')"),
    ("set_image", ("in", "out", "logo.png", "IMAGE_OPTIONS"), {},
     f"call_001_SetImage('in', 'out', 'logo.png', {IMAGE_OPTIONS})"),
    ("set_image", ("in", "out", "SAVE", "logo.png"), {}, f"call_004_SetImage('in', 'out', {SAVE}, 'logo.png')"),
    ("set_image", ("STREAM", "STREAM", "PDF", "STREAM"), {}, f"call_006_SetImage({STREAMS}, 40, <python>)"),
    ("set_image", ("STREAM", "STREAM", None, "STREAM"), {}, f"call_008_SetImage({STREAMS}, null, <python>)"),
    ("set_image", ("STREAM", "STREAM", None, "STREAM", None), {}, f"call_009_SetImage({STREAMS}, null, <python>, null)"),
])
def test_set_text_and_set_image_pick_their_overload(lowcode, tzref, values, method, args, kwargs, entry, no_leaks):
    result, calls = call_logged(tzref, WATERMARKER, getattr(lowcode.Watermarker, method), values(args),
                                {k: values(v) for k, v in kwargs.items()})
    assert result is None and calls == [entry]


@pytest.mark.parametrize("method, args, expected", [
    ("set_text", ("STREAM", "STREAM", 40, "DRAFT"), {6: "can't build SaveFormat value from 'int'",
                                                     8: "can't build SaveOptions value from 'int'"}),
    ("set_image", ("in", "out", b"\x89PNG"), {0: "can't build String from 'bytes'"}),
    ("set_image", ("in", "out", "PDF", "STREAM"), {2: "can't build String from '_io.BytesIO'"}),
])
def test_set_text_and_set_image_list_ten_messages(lowcode, tzref, values, method, args, expected):
    refused(tzref, WATERMARKER, getattr(lowcode.Watermarker, method), values(args), count=10, expected=expected)


@pytest.mark.parametrize("args, entry", [
    (("in", "IMAGE", "DRAFT"), f"call_000_SetWatermarkToImages('in', {IMAGE}, 'DRAFT')"),
    (("in", None, None), "call_000_SetWatermarkToImages('in', null, null)"),
    (("STREAM", None, "DRAFT", "TEXT_OPTIONS"), f"call_003_SetWatermarkToImages(<python>, null, 'DRAFT', {TEXT_OPTIONS})"),
    (("in", "IMAGE", b"\x89PNG"), f"call_004_SetWatermarkToImages('in', {IMAGE}, <bytes>)"),
    (("in", None, bytearray(b"\x89PNG")), "call_004_SetWatermarkToImages('in', null, <bytes>)"),
    (("in", None, memoryview(b"\x89PNG")), "call_004_SetWatermarkToImages('in', null, <bytes>)"),
    (("in", None, b"", "IMAGE_OPTIONS"), f"call_005_SetWatermarkToImages('in', null, <bytes>, {IMAGE_OPTIONS})"),
    (("STREAM", None, "STREAM"), "call_006_SetWatermarkToImages(<python>, null, <python>)"),
    (("STREAM", None, "STREAM", None), "call_007_SetWatermarkToImages(<python>, null, <python>, null)"),
])
def test_set_watermark_to_images_tells_text_from_image(mirvo, lowcode, tzref, values, args, entry, no_leaks):
    result, calls = call_logged(tzref, WATERMARKER, lowcode.Watermarker.set_watermark_to_images, values(args))
    assert calls == [entry] and type(result) is mirvo._braxil._generic._ArrayWrapper_8A537DD9
    del result


@pytest.mark.parametrize("args, expected", [
    # image bytes never go with a stream, an image stream never with a file name
    (("STREAM", "IMAGE", b"\x89PNG"), {2: "can't build String from 'bytes'", 6: "can't build Stream from 'bytes'"}),
    (("in", "IMAGE", "STREAM"), {0: "can't build String from '_io.BytesIO'",
                                 4: "can't build byte[] from '_io.BytesIO'"}),
    (("in", "SAVE", "DRAFT"), {0: "can't build ImageSaveOptions value from 'tazvel.mirvo.saving.PdfSaveOptions'",
                               2: "can't build Stream from 'str'",
                               4: "can't build ImageSaveOptions value from 'tazvel.mirvo.saving.PdfSaveOptions'",
                               6: "can't build Stream from 'str'"}),
])
def test_set_watermark_to_images_lists_eight_messages(lowcode, tzref, values, args, expected):
    refused(tzref, WATERMARKER, lowcode.Watermarker.set_watermark_to_images, values(args), count=8,
            expected=expected)


def test_image_bytes_are_lent_for_the_call_only(lowcode, tzref):
    image = bytearray(b"\x89PNG")
    lowcode.Watermarker.set_watermark_to_images("in", None, image)
    assert resizable(image)
    # overload 5 takes the view, then fails on the options: the view goes before the next overload
    tzref.log_enable(True)
    with pytest.raises(TypeError) as caught:
        lowcode.Watermarker.set_watermark_to_images("in", None, image, "not options")
    assert caught.value.args[0][5] == "can't build ImageWatermarkOptions value from 'str'"
    assert resizable(image)
    # and when the managed side fails
    tzref.throw_on(WATERMARKER, "call_004_SetWatermarkToImages", "System.ArgumentException", "no image")
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.ArgumentException\): no image$"):
        lowcode.Watermarker.set_watermark_to_images("in", None, image)
    assert resizable(image)


def test_a_buffer_without_a_contiguous_view_is_refused(lowcode, tzref):
    strided = memoryview(b"abcdef")[::2]
    with pytest.raises(TypeError) as caught:
        lowcode.Watermarker.set_watermark_to_images("in", None, strided)
    assert caught.value.args[0][4] in ("can't get internal buffer", "buffer is not contiguous")
    context = lowcode.WatermarkerContext()
    with pytest.raises(BufferError):
        context.image_watermark = strided
    strided.release()  # no view of it is held any more


def test_context_properties(mirvo, lowcode, tzref, no_leaks):
    context = lowcode.WatermarkerContext()
    image = bytearray(b"\x89PNG")
    tzref.log_enable(True)
    context.image_watermark = image
    assert resizable(image)
    context.image_watermark = None
    context.text_watermark = "DRAFT"
    context.text_watermark = None
    assert [c[len(CONTEXT) + 1:] for c in tzref.log() if c.startswith(CONTEXT)] == [
        "set_ImageWatermark(<bytes>)", "set_ImageWatermark(null)", "set_TextWatermark('DRAFT')",
        "set_TextWatermark(null)"]
    context.image_watermark = b"\x89PNG"
    assert type(context.image_watermark) is bytearray and context.image_watermark == b"\x89PNG"
    for name, kind in (("image_watermark_options", mirvo.ImageWatermarkOptions),
                       ("text_watermark_options", mirvo.TextWatermarkOptions)):
        first, second = getattr(context, name), getattr(context, name)
        assert type(first) is kind and first is not second
        with pytest.raises(AttributeError):
            setattr(context, name, first)
    del first, second, context


@pytest.mark.parametrize("name, value, text", [
    ("image_watermark", "logo.png", "can't build byte[] from 'str'"),
    ("text_watermark", b"DRAFT", "can't build String from 'bytes'"),
])
def test_context_refusals(lowcode, tzref, name, value, text):
    context = lowcode.WatermarkerContext()
    assert_setter_refuses(tzref, CONTEXT, context, name, value, TypeError, text)
    with pytest.raises(AttributeError, match=r"^'tazvel.mirvo.lowcode.WatermarkerContext' object does not support "
                                             r"deletion of '%s' property$" % name):
        delattr(context, name)
