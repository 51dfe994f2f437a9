"""tazvel.mirvo.FileFormatUtil (a static class), the FileFormatInfo that detection
returns and the corrupted-file exception type."""
import io
import pathlib

import pytest

import _wrapprobe as w
from conftest import HELPERS, logged_calls, own_attributes, run_python

UTIL = "WrpNs_Tazvel.WrpNs_Mirvo.WrpCs_FileForm_84AAB969"
INFO = "WrpNs_Tazvel.WrpNs_Mirvo.WrpCs_FileForm_D68EB88B"
CORRUPTED = "WrpNs_Tazvel.WrpNs_Mirvo.WrpCs_FileCorr_605DD0BE"


calls = logged_calls


@pytest.fixture
def log(tzref):
    tzref.log_enable(True)
    tzref.log_clear()
    return tzref


# ------------------------------------------------------------ FileFormatUtil


def static_calls(m):
    stream = w.stream_result(0, w.new_stream(b"PK", 0, 0))
    return [
        (lambda u: u.detect_file_format("in.docx"), "call_000_DetectFileFormat('in.docx')", m.FileFormatInfo),
        (lambda u: u.detect_file_format(None), "call_000_DetectFileFormat(null)", m.FileFormatInfo),
        (lambda u: u.detect_file_format(stream), "call_001_DetectFileFormat(System.IO.MemoryStream)",
         m.FileFormatInfo),
        (lambda u: u.detect_file_format(stream=None), "call_001_DetectFileFormat(null)", m.FileFormatInfo),
        (lambda u: u.content_type_to_load_format("text/html"), "call_000_ContentTypeToLoadFormat('text/html')",
         m.LoadFormat),
        (lambda u: u.content_type_to_save_format(content_type="text/html"),
         "call_000_ContentTypeToSaveFormat('text/html')", m.SaveFormat),
        (lambda u: u.load_format_to_extension(m.LoadFormat.DOCX),
         f"call_000_LoadFormatToExtension({int(m.LoadFormat.DOCX)})", str),
        (lambda u: u.save_format_to_load_format(m.SaveFormat.DOCX),
         f"call_000_SaveFormatToLoadFormat({int(m.SaveFormat.DOCX)})", m.LoadFormat),
        (lambda u: u.load_format_to_save_format(load_format=m.LoadFormat.RTF),
         f"call_000_LoadFormatToSaveFormat({int(m.LoadFormat.RTF)})", m.SaveFormat),
        (lambda u: u.save_format_to_extension(m.SaveFormat.PDF), "call_000_SaveFormatToExtension(40)", str),
        (lambda u: u.extension_to_save_format(extension=".docx"), "call_000_ExtensionToSaveFormat('.docx')",
         m.SaveFormat),
        (lambda u: u.image_type_to_extension(m.drawing.ImageType.PNG), "call_000_ImageTypeToExtension(6)", str),
    ]


def test_static_methods(mirvo, log, no_leaks):
    cases = static_calls(mirvo)
    results = [call(mirvo.FileFormatUtil) for call, _, _ in cases]
    assert calls(log, UTIL) == [entry for _, entry, _ in cases]
    assert [type(result) for result in results] == [kind for _, _, kind in cases]
    del results, cases


def test_static_methods_are_reached_from_the_class_only(mirvo):
    util = mirvo.FileFormatUtil
    assert own_attributes(util)[:9] == [
        "detect_file_format", "content_type_to_load_format", "content_type_to_save_format",
        "load_format_to_extension", "save_format_to_load_format", "load_format_to_save_format",
        "save_format_to_extension", "extension_to_save_format", "image_type_to_extension"]
    assert own_attributes(util)[9:] == HELPERS
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        util()
    with pytest.raises(TypeError):
        type("Derived", (util,), {})


def test_detect_file_format_with_a_python_stream(mirvo):
    # (with the call log off: the log cannot show a Python stream argument)
    assert type(mirvo.FileFormatUtil.detect_file_format(io.BytesIO(b"PK"))) is mirvo.FileFormatInfo


@pytest.mark.parametrize("call, message", [
    (lambda u: u.save_format_to_extension(40), "can't build SaveFormat value from 'int'"),
    (lambda u: u.load_format_to_extension(u), "can't build LoadFormat value from 'type'"),
    (lambda u: u.image_type_to_extension(6), "can't build ImageType value from 'int'"),
    (lambda u: u.content_type_to_load_format(b"text/html"), "can't build String from 'bytes'"),
    (lambda u: u.extension_to_save_format(ext=".docx"), "missing required argument 'extension'"),
])
def test_static_method_refusals(mirvo, log, call, message):
    with pytest.raises(TypeError, match=message):
        call(mirvo.FileFormatUtil)
    assert calls(log, UTIL) == []


def test_detect_file_format_refused_by_both_forms(mirvo):
    with pytest.raises(TypeError) as error:
        mirvo.FileFormatUtil.detect_file_format(pathlib.Path("in.docx"))
    assert error.value.args == (["can't build String from 'PosixPath'", "can't build Stream from 'PosixPath'"],)


def test_managed_failure(mirvo, tzref):
    tzref.throw_on(UTIL, "call_000_ExtensionToSaveFormat", "System.ArgumentException", "unknown extension")
    with pytest.raises(RuntimeError, match="unknown extension"):
        mirvo.FileFormatUtil.extension_to_save_format(".xyz")


def test_static_class_helpers(mirvo, managed, log):
    util = mirvo.FileFormatUtil
    info = managed(mirvo.FileFormatInfo)
    for value, type_name in [(None, "NoneType"), (3, "int"), (info, "tazvel.mirvo.FileFormatInfo")]:
        assert util._is_assignable(value) is False
        for cast in (util._cast_to(value), util._cast_as(value)):
            assert (cast.status, cast.value) == (0, None)
        with pytest.raises(TypeError) as error:
            util._reinterpret_obj(value)
        assert str(error.value) == f"cannot convert from  '{type_name}' to 'tazvel.mirvo.FileFormatUtil'"
    assert calls(log, UTIL) == []  # none of them asks the managed side
    assert type(util._type_of()).__name__ == "Type"
    assert calls(log, UTIL) == ["btp_TypeOf"]


def test_an_unbound_entry_makes_every_static_method_fail():
    out = run_python(
        """
        import tazvel.mirvo as m
        u = m.FileFormatUtil
        for use in (lambda: u.detect_file_format("in.docx"), lambda: u.extension_to_save_format(".docx"),
                    u._type_of, lambda: u.detect_file_format(1)):
            try:
                use()
            except TypeError as error:
                print(error.__cause__ is None, error)
        print(u._is_assignable(None), u._cast_as(None).status)
        """,
        TZREF_HIDE=UTIL + ".call_001_DetectFileFormat",
    ).check().stdout.splitlines()
    for line in out[:4]:  # the gate runs before the arguments are looked at
        assert line.startswith(f"True While initializing the host for the '{UTIL} ")
        assert "Method 'call_001_DetectFileFormat' not found" in line
    assert out[4] == "False 0"


# ------------------------------------------------------------ FileFormatInfo


def test_file_format_info(mirvo, managed, log):
    info = managed(mirvo.FileFormatInfo)
    log.log_clear()
    assert info.load_format is mirvo.LoadFormat.AUTO
    assert (info.is_encrypted, info.has_digital_signature, info.has_macros, info.encoding) == (False, False, False, "")
    assert calls(log, INFO) == ["get_LoadFormat", "get_IsEncrypted", "get_HasDigitalSignature", "get_HasMacros",
                                "get_Encoding"]
    for name in ("load_format", "is_encrypted", "has_digital_signature", "has_macros", "encoding"):
        with pytest.raises(AttributeError, match="not writable"):
            setattr(info, name, None)
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        mirvo.FileFormatInfo()
    assert own_attributes(mirvo.FileFormatInfo) == HELPERS + [
        "load_format", "is_encrypted", "has_digital_signature", "has_macros", "encoding"]


# ----------------------------------------------------- FileCorruptedException


def test_corrupted_file_exception_only_casts(mirvo, managed, log):
    Corrupted = mirvo.FileCorruptedException
    assert own_attributes(Corrupted) == HELPERS
    assert not issubclass(Corrupted, BaseException)
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        Corrupted()
    thrown = managed(mirvo.Node, "Tazvel.Mirvo.FileCorruptedException")
    log.log_clear()
    assert Corrupted._is_assignable(thrown) is True
    assert Corrupted._is_assignable(managed(mirvo.FileFormatInfo)) is False
    cast = Corrupted._cast_to(thrown)
    assert cast.status != 0 and type(cast.value) is Corrupted and cast.value == thrown
    assert calls(log, CORRUPTED)[:3] == ["btp_IsAssignable", "btp_IsAssignable", "btp_CastTo"]
    del cast


def test_thrown_corrupted_file_is_the_bridge_error(mirvo, tzref):
    tzref.throw_on("WrpNs_Tazvel.WrpNs_Mirvo.WrpCs_Document_52BF96C5", "ctor_001_Document",
                   "Tazvel.Mirvo.FileCorruptedException", "the file is corrupted")
    with pytest.raises(RuntimeError, match="the file is corrupted") as error:
        mirvo.Document("broken.docx")
    assert "FileCorruptedException" in str(error.value)
