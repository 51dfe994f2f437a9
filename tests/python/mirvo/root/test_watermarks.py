"""Signature-line options, text watermark options and watermarks."""
import io
import pathlib

import pytest

import _wrapprobe as w
from conftest import logged_calls

ROOT = "WrpNs_Tazvel.WrpNs_Mirvo."
SIGNATURE = ROOT + "WrpCs_Signatur_AF7856F2"
TEXT_OPTIONS = ROOT + "WrpCs_TextWate_7049C351"
WATERMARK = ROOT + "WrpCs_Watermar_85B84BBC"

calls = logged_calls


@pytest.fixture
def watermark(managed, mirvo):
    return managed(mirvo.Watermark)


@pytest.mark.parametrize("name, interop", [("SignatureLineOptions", SIGNATURE),
                                           ("TextWatermarkOptions", TEXT_OPTIONS)])
def test_parameterless_construction(mirvo, tzref, name, interop, no_leaks):
    cls = getattr(mirvo, name)
    tzref.log_enable(True)
    made = cls()
    for args, kwargs in (((1,), {}), ((), {"font_family": "x"}), ((None,), {})):
        with pytest.raises(TypeError):
            cls(*args, **kwargs)
    assert calls(tzref, interop) == ["ctor_000_%s()" % name] and type(made) is cls
    del made


def test_watermarks_are_not_constructible(mirvo):
    with pytest.raises(TypeError, match=r"^type has no available constructor$"):
        mirvo.Watermark()


@pytest.mark.parametrize("name, value, entry", [
    ("signer", "Ann", "set_Signer('Ann')"), ("signer", None, "set_Signer(null)"),
    ("signer_title", "Boss", "set_SignerTitle('Boss')"), ("email", "a@b", "set_Email('a@b')"),
    ("default_instructions", False, "set_DefaultInstructions(false)"),
    ("instructions", "sign", "set_Instructions('sign')"), ("allow_comments", True, "set_AllowComments(true)"),
    ("show_date", True, "set_ShowDate(true)"),
])
def test_signature_line_options(mirvo, tzref, name, value, entry):
    options = mirvo.SignatureLineOptions()
    tzref.log_enable(True)
    setattr(options, name, value)
    assert getattr(options, name) == value and calls(tzref, SIGNATURE)[0] == entry
    with pytest.raises(AttributeError, match=r"^'tazvel.mirvo.SignatureLineOptions' object does not support "
                                             r"deletion of '%s' property$" % name):
        delattr(options, name)


def test_text_watermark_options(mirvo, graphics, tzref, no_leaks):
    options = mirvo.TextWatermarkOptions()
    colour = w.wrap_sealed(tzref.new_object("System.Drawing.Color"), w.Color)
    tzref.log_enable(True)
    options.font_family = "Arial"
    options.color = colour
    options.font_size = 36
    options.is_semitrasparent = False
    options.layout = mirvo.WatermarkLayout.DIAGONAL
    assert calls(tzref, TEXT_OPTIONS) == ["set_FontFamily('Arial')", "set_Color(System.Drawing.Color)",
                                          "set_FontSize(36.000000)", "set_IsSemitrasparent(false)", "set_Layout(315)"]
    assert options.font_size == 36.0 and type(options.font_size) is float
    options.font_size = 0.1
    assert options.font_size == 0.10000000149011612  # single precision both ways
    assert options.layout is mirvo.WatermarkLayout.DIAGONAL and options.font_family == "Arial"
    assert type(options.color) is w.Color and options.color is not options.color
    del options, colour


@pytest.mark.parametrize("name, value, message", [
    ("is_semitrasparent", 1, "can't build bool from 'int'"),
    ("font_size", "36", "numeric argument expected, got 'str'"),
    ("layout", 1, "can't build WatermarkLayout value from 'int'"),
    ("color", None, "can't build Color value from 'NoneType'"),
    ("font_family", 1, "can't build String from 'int'"),
])
def test_text_watermark_options_refusals(mirvo, graphics, tzref, name, value, message):
    options = mirvo.TextWatermarkOptions()
    tzref.log_enable(True)
    with pytest.raises(TypeError, match="^%s$" % message):
        setattr(options, name, value)
    assert not [e for e in tzref.log() if "WrpCs_" in e]
    with pytest.raises(AttributeError, match=r"^'tazvel.mirvo.TextWatermarkOptions' object does not support "
                                             r"deletion of '%s' property$" % name):
        delattr(options, name)


@pytest.mark.parametrize("call, entry", [
    ("wm.set_text('DRAFT')", "call_000_SetText('DRAFT')"),
    ("wm.set_text(None)", "call_000_SetText(null)"),
    ("wm.set_text('DRAFT', t)", "call_001_SetText('DRAFT', Tazvel.Mirvo.TextWatermarkOptions)"),
    ("wm.set_text(options=t, text='DRAFT')", "call_001_SetText('DRAFT', Tazvel.Mirvo.TextWatermarkOptions)"),
    ("wm.set_text('DRAFT', None)", "call_001_SetText('DRAFT', null)"),
    ("wm.set_image('logo.png', i)", "call_000_SetImage('logo.png', Tazvel.Mirvo.ImageWatermarkOptions)"),
    ("wm.set_image(None, None)", "call_000_SetImage(null, null)"),
    ("wm.set_image(image_stream=io.BytesIO(b'PNG'), options=i)",
     "call_001_SetImage(python stream, Tazvel.Mirvo.ImageWatermarkOptions)"),
    ("wm.remove()", "call_000_Remove()"),
])
def test_watermark_methods(mirvo, watermark, tzref, call, entry):
    text, image = mirvo.TextWatermarkOptions(), mirvo.ImageWatermarkOptions()
    tzref.log_enable(True)
    assert eval(call, {"wm": watermark, "t": text, "i": image, "io": io}) is None
    logged = calls(tzref, WATERMARK)
    assert len(logged) == 1
    if "python stream" in entry:
        assert logged[0].startswith("call_001_SetImage(") and logged[0].endswith(", Tazvel.Mirvo.ImageWatermarkOptions)")
    else:
        assert logged == [entry]


def test_a_binary_file_takes_the_stream_overload(mirvo, watermark, tmp_path, tzref):
    path = tmp_path / "logo.png"
    path.write_bytes(b"PNG")
    tzref.log_enable(True)
    with open(path, "rb") as raw:
        watermark.set_image(raw, None)
    assert calls(tzref, WATERMARK)[0].startswith("call_001_SetImage(")


@pytest.mark.parametrize("call, messages", [
    ("wm.set_image('logo.png')", ["function missing required argument 'options' (pos 2)",
                                  "can't build Stream from 'str'"]),
    ("wm.set_image(pathlib.Path('logo.png'), None)", ["can't build String from 'PosixPath'",
                                                      "can't build Stream from 'PosixPath'"]),
    ("wm.set_text('x', 1)", ["function takes at most 1 argument (2 given)",
                             "can't build TextWatermarkOptions value from 'int'"]),
    ("wm.set_image('x', 1)", ["can't build ImageWatermarkOptions value from 'int'",
                              "can't build Stream from 'str'"]),
])
def test_watermark_overloads_all_refused(watermark, tzref, call, messages):
    tzref.log_enable(True)
    with pytest.raises(TypeError) as caught:
        eval(call, {"wm": watermark, "pathlib": pathlib})
    assert caught.value.args == (messages,)
    assert not [e for e in tzref.log() if "WrpCs_" in e]


def test_watermark_type(mirvo, watermark):
    assert watermark.type is mirvo.WatermarkType(0)
    with pytest.raises(AttributeError):
        watermark.type = mirvo.WatermarkType(0)
