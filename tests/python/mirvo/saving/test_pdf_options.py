"""PDF save options and the records they hold: signing with a time stamp,
encryption with permission flags, outlines and downsampling."""
import datetime

import pytest

from conftest import logged_calls, run_python

NS = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Saving."
PDF = NS + "WrpCs_PdfSaveO_06C05D7F"
SIGNATURE = NS + "WrpCs_PdfDigit_1BC84530"
TIMESTAMP = NS + "WrpCs_PdfDigit_DAC776EC"
ENCRYPTION = NS + "WrpCs_PdfEncry_5ADFCBBF"
LEVELS = NS + "WrpCs_Bookmark_5AA66316"

calls = logged_calls


@pytest.fixture(scope="module")
def saving(mirvo):
    return mirvo.saving


def test_pdf_options_construct_without_arguments_and_clone(saving, tzref, no_leaks):
    tzref.log_enable(True)
    options = saving.PdfSaveOptions()
    copy = options.clone()
    assert type(copy) is saving.PdfSaveOptions and copy is not options
    assert calls(tzref, PDF) == ["ctor_000_PdfSaveOptions()", "call_000_Clone()"]
    with pytest.raises(TypeError):
        saving.PdfSaveOptions(1)
    assert isinstance(options, saving.FixedPageSaveOptions)
    del options, copy


@pytest.mark.parametrize("prop, interop", [
    ("save_format", PDF), ("jpeg_quality", PDF), ("dml_effects_rendering_mode", PDF),
    ("numeral_format", NS + "WrpCs_FixedPag_D90BB14F"), ("temp_folder", NS + "WrpCs_SaveOpti_BC7E48C7"),
])
def test_declared_again_or_inherited(saving, tzref, prop, interop):
    options = saving.PdfSaveOptions()
    tzref.log_enable(True)
    getattr(options, prop)
    assert [e.split(".")[3] for e in tzref.log() if e.startswith(NS)] == [interop.split(".")[3]]


def test_record_properties(saving, tzref, no_leaks):
    options = saving.PdfSaveOptions()
    tzref.log_enable(True)
    outline = options.outline_options
    assert type(outline) is saving.OutlineOptions and outline is not options.outline_options
    with pytest.raises(AttributeError, match="not writable"):
        options.outline_options = outline
    options.encryption_details = saving.PdfEncryptionDetails("u", "o")
    options.digital_signature_details = None
    options.downsample_options = saving.DownsampleOptions()
    assert type(options.downsample_options) is saving.DownsampleOptions
    assert [e for e in calls(tzref, PDF) if e.startswith("set_")] == [
        "set_EncryptionDetails(Tazvel.Mirvo.Saving.PdfEncryptionDetails)", "set_DigitalSignatureDetails(null)",
        "set_DownsampleOptions(Tazvel.Mirvo.Saving.DownsampleOptions)"]
    for prop, name in (("encryption_details", "PdfEncryptionDetails"),
                       ("digital_signature_details", "PdfDigitalSignatureDetails"),
                       ("downsample_options", "DownsampleOptions")):
        with pytest.raises(TypeError, match="^can't build %s value from 'tazvel.mirvo.saving.OutlineOptions'$" % name):
            setattr(options, prop, outline)
    del options, outline


@pytest.mark.parametrize("prop, value, entry", [
    ("compliance", "PdfCompliance.PDF_A4_UA_2", "set_Compliance(10)"),
    ("page_mode", "PdfPageMode.USE_ATTACHMENTS", "set_PageMode(5)"),
    ("zoom_behavior", "PdfZoomBehavior.FIT_BOX", "set_ZoomBehavior(5)"),
    ("zoom_factor", 150, "set_ZoomFactor(150)"),
    ("attachments_embedding_mode", "PdfAttachmentsEmbeddingMode.DOCUMENT_EMBEDDED_FILES",
     "set_AttachmentsEmbeddingMode(2)"),
    ("header_footer_bookmarks_export_mode", "HeaderFooterBookmarksExportMode.ALL",
     "set_HeaderFooterBookmarksExportMode(2)"),
    ("export_document_structure", True, "set_ExportDocumentStructure(true)"),
])
def test_pdf_properties(saving, tzref, prop, value, entry):
    if isinstance(value, str):
        value = eval(value, vars(saving))
    options = saving.PdfSaveOptions()
    tzref.log_enable(True)
    setattr(options, prop, value)
    assert getattr(options, prop) == value and calls(tzref, PDF)[0] == entry


def test_enumerations_of_the_same_value_are_told_apart(saving):
    options = saving.PdfSaveOptions()
    with pytest.raises(TypeError, match="^can't build PdfImageCompression value from 'PdfImageColorSpaceExportMode'$"):
        options.image_compression = saving.PdfImageColorSpaceExportMode.AUTO
    with pytest.raises(TypeError, match="^can't build PdfCustomPropertiesExport value from 'PdfAttachmentsEmbeddingMode'$"):
        options.custom_properties_export = saving.PdfAttachmentsEmbeddingMode.NONE
    with pytest.raises(TypeError, match="^can't build PdfTextCompression value from 'int'$"):
        options.text_compression = 1


def test_encryption_details(saving, tzref, no_leaks):
    P = saving.PdfPermissions
    tzref.log_enable(True)
    made = [saving.PdfEncryptionDetails("", ""), saving.PdfEncryptionDetails(None, None),
            saving.PdfEncryptionDetails("u", "o", P.PRINTING | P.CONTENT_COPY),
            saving.PdfEncryptionDetails(user_password="u", owner_password="o", permissions=P.ALLOW_ALL)]
    assert calls(tzref, ENCRYPTION) == ["ctor_000_PdfEncryptionDetails('', '')",
                                        "ctor_000_PdfEncryptionDetails(null, null)",
                                        "ctor_001_PdfEncryptionDetails('u', 'o', 20)",
                                        "ctor_001_PdfEncryptionDetails('u', 'o', 65535)"]
    with pytest.raises(TypeError) as caught:
        saving.PdfEncryptionDetails("u", "o", 20)
    assert caught.value.args[0][1] == "can't build PdfPermissions value from 'int'"
    with pytest.raises(TypeError) as caught:
        saving.PdfEncryptionDetails()
    assert len(caught.value.args[0]) == 2
    made[0].permissions = P.HIGH_RESOLUTION_PRINTING | P.FILL_IN
    assert made[0].permissions == 2052 | 256 and type(made[0].permissions) is P
    del made


def test_signature_details_and_time_stamp(saving, tzref, no_leaks):
    tzref.log_enable(True)
    when = datetime.datetime(2026, 12, 26, 12, 0)
    signature = saving.PdfDigitalSignatureDetails(None, "reason", None, when)
    plain = saving.PdfDigitalSignatureDetails()
    stamp = saving.PdfDigitalSignatureTimestampSettings("https://ts", "user", None, datetime.timedelta(seconds=100))
    saving.PdfDigitalSignatureTimestampSettings("https://ts", "user", "pw")
    entries = calls(tzref, SIGNATURE)
    assert entries[0].startswith("ctor_001_PdfDigitalSignatureDetails(null, 'reason', null, ")
    assert entries[1] == "ctor_000_PdfDigitalSignatureDetails()"
    assert calls(tzref, TIMESTAMP) == ["ctor_002_PdfDigitalSignatureTimestampSettings('https://ts', 'user', null, "
                                       "1000000000)",
                                       "ctor_001_PdfDigitalSignatureTimestampSettings('https://ts', 'user', 'pw')"]
    with pytest.raises(TypeError) as caught:
        saving.PdfDigitalSignatureDetails(None, "reason", None)
    assert len(caught.value.args[0]) == 2
    signature.timestamp_settings = stamp
    signature.hash_algorithm = saving.PdfDigitalSignatureHashAlgorithm.RIPE_MD160
    assert signature.hash_algorithm is saving.PdfDigitalSignatureHashAlgorithm.RIPE_MD160
    with pytest.raises(TypeError, match="^can't build TimeSpan from 'int'$"):
        stamp.timeout = 5
    with pytest.raises(TypeError, match="^can't build DateTime from 'str'$"):
        signature.signature_date = "today"
    with pytest.raises(TypeError, match="^can't build PdfDigitalSignatureTimestampSettings value from 'int'$"):
        signature.timestamp_settings = 5
    del signature, plain, stamp


def test_outline_and_downsample_options(saving, tzref, no_leaks):
    outline, downsample = saving.OutlineOptions(), saving.DownsampleOptions()
    outline.headings_outline_levels = 3
    downsample.resolution = 150
    assert outline.headings_outline_levels == 3 and downsample.resolution == 150
    with pytest.raises(TypeError, match="^integer argument expected, got 'bool'$"):
        downsample.resolution = True
    with pytest.raises(TypeError, match="^can't build bool from 'int'$"):
        downsample.downsample_images = 1
    with pytest.raises(OverflowError):
        downsample.resolution = 2**31
    with pytest.raises(AttributeError, match="not writable"):
        outline.bookmarks_outline_levels = None
    del outline, downsample


@pytest.fixture
def levels(saving, tzref):
    import _wrapprobe

    made = saving.BookmarksOutlineLevelCollection()
    tzref.push_items(_wrapprobe.variant(made)[1], [2, 3])
    yield made
    del made


def test_outline_levels_by_name(levels, tzref):
    tzref.log_enable(True)
    assert levels.add("intro", 2) is None and levels.add(outline_level=1, name=None) is None
    assert type(levels.contains("intro")) is bool and type(levels.get_by_name(name="intro")) is int
    assert levels.index_of_key("intro") == 0
    assert levels.remove("intro") is None and levels.remove_at(0) is None and levels.clear() is None
    assert calls(tzref, LEVELS) == [
        "call_000_Add('intro', 2)", "call_000_Add(null, 1)", "call_000_Contains('intro')", "call_000_GetByName('intro')",
        "call_000_IndexOfKey('intro')", "call_000_Remove('intro')", "call_000_RemoveAt(0)", "call_000_Clear()"]
    with pytest.raises(TypeError):
        levels.clear(1)
    with pytest.raises(TypeError, match="^can't build String from 'int'$"):
        levels.add(1, 2)


def test_outline_levels_are_the_items(saving, levels, tzref):
    assert (levels[0], levels[1], list(levels), levels.count) == (2, 3, [2, 3], 2)
    levels[1] = 4
    assert levels[1] == 4
    with pytest.raises(TypeError, match="^integer argument expected, got 'str'$"):
        levels[0] = "x"
    with pytest.raises(IndexError, match="^list index out of range$"):
        levels[2]
    with pytest.raises(TypeError, match="^'tazvel.mirvo.saving.BookmarksOutlineLevelCollection' object does not "
                                        "support item deletion$"):
        del levels[0]
    with pytest.raises(TypeError):
        len(levels)
    outline = saving.OutlineOptions()
    assert type(outline.bookmarks_outline_levels) is saving.BookmarksOutlineLevelCollection
    del outline


def test_pdf_options_depend_on_the_fixed_page_state():
    run_python("""
        import tazvel.mirvo as m
        s = m.saving
        try:
            s.PdfSaveOptions()
        except TypeError as e:
            assert str(e) == "one or more refereced type is not initialized", e
        else:
            raise AssertionError("no error")
        s.PdfEncryptionDetails("u", "o")  # a record depends on no other class
    """, TZREF_HIDE=NS + "WrpCs_FixedPag_D90BB14F.btp_TypeOf").check()
