"""The saving enumerations: members, kinds, the helper methods and their
host's validity."""
import enum

import pytest

from conftest import run_python

HELPERS = ["_type_of", "_cast_to", "_cast_from", "_reinterpret_obj", "_as_uni_enum", "_cast_as",
           "_is_assignable", "get_type", "_velqoru_asserttp"]

# name, is a flag enumeration, member count, first and last member in definition order
ENUMS = [
    ("ColorMode", False, 2, ("NORMAL", 0), ("GRAYSCALE", 1)),
    ("CompressionLevel", False, 4, ("NORMAL", 0), ("SUPER_FAST", 3)),
    ("CssStyleSheetType", False, 3, ("INLINE", 0), ("EXTERNAL", 2)),
    ("Dml3DEffectsRenderingMode", False, 2, ("BASIC", 0), ("ADVANCED", 1)),
    ("DmlEffectsRenderingMode", False, 3, ("SIMPLIFIED", 0), ("FINE", 2)),
    ("DmlRenderingMode", False, 2, ("FALLBACK", 0), ("DRAWING_ML", 1)),
    ("DocumentSplitCriteria", True, 5, ("NONE", 0), ("HEADING_PARAGRAPH", 8)),
    ("EmfPlusDualRenderingMode", False, 3, ("EMF_PLUS_WITH_FALLBACK", 0), ("EMF", 2)),
    ("ExportFontFormat", False, 2, ("WOFF", 0), ("TTF", 1)),
    ("ExportHeadersFootersMode", False, 4, ("NONE", 0), ("FIRST_PAGE_HEADER_FOOTER_PER_SECTION", 3)),
    ("ExportListLabels", False, 3, ("AUTO", 0), ("BY_HTML_TAGS", 2)),
    ("HeaderFooterBookmarksExportMode", False, 3, ("NONE", 0), ("ALL", 2)),
    ("HtmlElementSizeOutputMode", False, 3, ("ALL", 0), ("NONE", 2)),
    ("HtmlFixedPageHorizontalAlignment", False, 3, ("LEFT", 0), ("RIGHT", 2)),
    ("HtmlMetafileFormat", False, 3, ("PNG", 0), ("EMF_OR_WMF", 2)),
    ("HtmlOfficeMathOutputMode", False, 3, ("IMAGE", 0), ("TEXT", 2)),
    ("HtmlVersion", False, 2, ("XHTML", 0), ("HTML5", 1)),
    ("ImageBinarizationMethod", False, 2, ("THRESHOLD", 0), ("FLOYD_STEINBERG_DITHERING", 1)),
    ("ImageColorMode", False, 3, ("NONE", 0), ("BLACK_AND_WHITE", 2)),
    ("ImagePixelFormat", False, 11, ("FORMAT_16BPP_RGB_555", 0), ("FORMAT_1BPP_INDEXED", 10)),
    ("ImlRenderingMode", False, 2, ("FALLBACK", 0), ("INK_ML", 1)),
    ("MarkdownEmptyParagraphExportMode", False, 3, ("EMPTY_LINE", 0), ("NONE", 2)),
    ("MarkdownExportAsHtml", True, 3, ("NONE", 0), ("NON_COMPATIBLE_TABLES", 2)),
    ("MarkdownLinkExportMode", False, 3, ("AUTO", 0), ("REFERENCE", 2)),
    ("MarkdownListExportMode", False, 2, ("MARKDOWN_SYNTAX", 0), ("PLAIN_TEXT", 1)),
    ("MarkdownOfficeMathExportMode", False, 5, ("TEXT", 0), ("MARK_IT_DOWN", 4)),
    ("MetafileRenderingMode", False, 3, ("VECTOR_WITH_FALLBACK", 0), ("BITMAP", 2)),
    ("NumeralFormat", False, 5, ("EUROPEAN", 0), ("SYSTEM", 4)),
    ("OdtSaveMeasureUnit", False, 2, ("CENTIMETERS", 0), ("INCHES", 1)),
    ("OoxmlCompliance", False, 3, ("ECMA376_2006", 0), ("ISO29500_2008_STRICT", 2)),
    ("PdfAttachmentsEmbeddingMode", False, 3, ("NONE", 0), ("DOCUMENT_EMBEDDED_FILES", 2)),
    ("PdfCompliance", False, 13, ("PDF17", 0), ("PDF_UA2", 12)),
    ("PdfCustomPropertiesExport", False, 3, ("NONE", 0), ("METADATA", 2)),
    ("PdfDigitalSignatureHashAlgorithm", False, 4, ("SHA256", 0), ("RIPE_MD160", 3)),
    ("PdfFontEmbeddingMode", False, 3, ("EMBED_ALL", 0), ("EMBED_NONE", 2)),
    ("PdfImageColorSpaceExportMode", False, 2, ("AUTO", 0), ("SIMPLE_CMYK", 1)),
    ("PdfImageCompression", False, 2, ("AUTO", 0), ("JPEG", 1)),
    ("PdfPageLayout", False, 6, ("SINGLE_PAGE", 0), ("TWO_PAGE_RIGHT", 5)),
    ("PdfPageMode", False, 6, ("USE_NONE", 0), ("USE_ATTACHMENTS", 5)),
    ("PdfPermissions", True, 10, ("DISALLOW_ALL", 0), ("HIGH_RESOLUTION_PRINTING", 2052)),
    ("PdfTextCompression", False, 2, ("NONE", 0), ("FLATE", 1)),
    ("PdfZoomBehavior", False, 6, ("NONE", 0), ("FIT_BOX", 5)),
    ("SvgTextOutputMode", False, 3, ("USE_SVG_FONTS", 0), ("USE_PLACED_GLYPHS", 2)),
    ("TableContentAlignment", False, 4, ("AUTO", 0), ("RIGHT", 3)),
    ("TiffCompression", False, 5, ("NONE", 0), ("CCITT4", 4)),
    ("TxtExportHeadersFootersMode", False, 3, ("NONE", 0), ("ALL_AT_END", 2)),
    ("TxtOfficeMathExportMode", False, 2, ("TEXT", 0), ("LATEX", 3)),
    ("XlsxDateTimeParsingMode", False, 2, ("USE_CURRENT_LOCALE", 0), ("AUTO", 1)),
    ("XlsxSectionMode", False, 2, ("MULTIPLE_WORKSHEETS", 0), ("SINGLE_WORKSHEET", 1)),
    ("Zip64Mode", False, 3, ("NEVER", 0), ("ALWAYS", 2)),
]


@pytest.fixture(scope="module")
def saving(mirvo):
    return mirvo.saving


@pytest.mark.parametrize("name, flag, size, first, last", ENUMS)
def test_members_kind_and_helpers(saving, name, flag, size, first, last):
    e = getattr(saving, name)
    assert issubclass(e, enum.IntFlag if flag else enum.IntEnum)
    assert flag or not issubclass(e, enum.IntFlag)
    members = list(e.__members__.items())
    assert len(members) == size
    assert flag or len(list(e)) == size  # no value has a second name
    assert (members[0][0], members[0][1].value) == first
    assert (members[-1][0], members[-1][1].value) == last
    assert (e.__module__, e.__qualname__) == ("tazvel.mirvo.saving", name)
    assert all(h in vars(e) for h in HELPERS) and not any(h in e.__members__ for h in HELPERS)
    assert e._velqoru_asserttp() is Ellipsis


def test_the_namespace_holds_the_fifty(saving):
    names = [n for n, v in vars(saving).items() if isinstance(v, type) and issubclass(v, enum.Enum)]
    assert sorted(names) == sorted(row[0] for row in ENUMS)


def test_irregular_values(saving):
    P = saving.PdfPermissions
    assert list(P.__members__)[:2] == ["DISALLOW_ALL", "ALLOW_ALL"]
    assert list(P.__members__).index("PRINTING") > list(P.__members__).index("DOCUMENT_ASSEMBLY")
    assert (P.ALLOW_ALL, P.CONTENT_COPY_FOR_ACCESSIBILITY, P.HIGH_RESOLUTION_PRINTING) == (65535, 512, 2052)
    assert P.HIGH_RESOLUTION_PRINTING & P.PRINTING is P.PRINTING
    combined = P.PRINTING | P.CONTENT_COPY
    assert type(combined) is P and combined == 20
    T = saving.TxtOfficeMathExportMode
    assert T(3) is T.LATEX and T.LATEX == saving.MarkdownOfficeMathExportMode.LATEX
    for value in (1, 2):
        with pytest.raises(ValueError):
            T(value)
    D = saving.DocumentSplitCriteria
    assert D(12) == D.SECTION_BREAK | D.HEADING_PARAGRAPH and D(9) == D.PAGE_BREAK | D.HEADING_PARAGRAPH
    C = saving.PdfCompliance
    assert C(12) is C.PDF_UA2 and C.PDF_A4_UA_2 == 10 and list(C).index(C.PDF_A4_UA_2) == 10
    assert saving.HtmlElementSizeOutputMode.NONE == 2 and saving.MarkdownEmptyParagraphExportMode.NONE == 2
    assert saving.ImagePixelFormat(10) is saving.ImagePixelFormat.FORMAT_1BPP_INDEXED
    for e, value in ((saving.HtmlVersion, 2), (saving.CompressionLevel, 4), (saving.ColorMode, 7)):
        with pytest.raises(ValueError):
            e(value)
    html = saving.MarkdownExportAsHtml
    assert html(3) == html.TABLES | html.NON_COMPATIBLE_TABLES and html(0) is html.NONE


def test_helpers_reach_their_own_interop_class(saving, tzref, no_leaks):
    # several interop classes share the eight-character part of the name
    tzref.log_enable(True)
    for e in (saving.MarkdownExportAsHtml, saving.MarkdownListExportMode):
        member = list(e)[1]
        boxed = member._as_uni_enum()
        assert type(boxed).__name__ == "Enum" and e._cast_to(boxed).value is member
        assert e._cast_as(None).status == 0 and e._is_assignable(None) is False
        del boxed
    prefix = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Saving.WrpCs_Markdown_"
    classes = [entry.split(".")[3] for entry in tzref.log() if entry.startswith(prefix)]
    assert classes == ["WrpCs_Markdown_916EBC3B"] * 2 + ["WrpCs_Markdown_3FE41CAE"] * 2


def test_a_missing_entry_stops_binding_there_and_keeps_failing():
    run_python("""
        import tazvel.mirvo as m
        s = m.saving
        C = s.ColorMode
        assert C.NORMAL._cast_from(object()).status == 0 and C._velqoru_asserttp() is Ellipsis
        for call in (C._type_of, C._type_of, lambda: C._cast_to(None), C.GRAYSCALE.get_type):
            try:
                call()
            except TypeError as e:
                assert "Method 'btp_AsUniEnum' not found" in str(e), e
            else:
                raise AssertionError("no error")
        # the neighbours keep their own hosts
        assert type(s.CompressionLevel._type_of()).__name__ == "Type"
    """, TZREF_HIDE="WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Saving.WrpCs_ColorMod_6BFBC0BE.btp_AsUniEnum").check()


def test_a_missing_get_type_makes_the_whole_type_invalid():
    run_python("""
        import tazvel.mirvo as m
        try:
            m.saving.PdfPermissions._type_of()
        except TypeError as e:
            assert "Method 'btp_GetType' not found" in str(e), e
        else:
            raise AssertionError("no error")
    """, TZREF_HIDE="WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Saving.WrpCs_PdfPermi_1F91EE92.btp_GetType").check()
