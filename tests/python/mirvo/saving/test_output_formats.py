"""The save options of HTML, fixed HTML, Markdown, XPS, SVG, PostScript, PCL,
fixed and flow XAML and XLSX output: their constructor forms, their own
save_format, what a few members do beyond the shared pattern, a save with
each of them, and validity running down from their bases."""
import pytest

from conftest import logged_calls, run_python

NS = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Saving."
INTEROP = {
    "HtmlSaveOptions": NS + "WrpCs_HtmlSave_49688DCA",
    "HtmlFixedSaveOptions": NS + "WrpCs_HtmlFixe_BFA6F381",
    "MarkdownSaveOptions": NS + "WrpCs_Markdown_2B52E7CA",
    "XpsSaveOptions": NS + "WrpCs_XpsSaveO_AF5D23CF",
    "SvgSaveOptions": NS + "WrpCs_SvgSaveO_36E9CEA9",
    "PsSaveOptions": NS + "WrpCs_PsSaveOp_2F9837B4",
    "PclSaveOptions": NS + "WrpCs_PclSaveO_0331C752",
    "XamlFixedSaveOptions": NS + "WrpCs_XamlFixe_627D2F40",
    "XamlFlowSaveOptions": NS + "WrpCs_XamlFlow_3602A525",
    "XlsxSaveOptions": NS + "WrpCs_XlsxSave_2B3F15AD",
}
# the flow formats' options that declare save_format again too
DECLARING = dict(INTEROP, OdtSaveOptions=NS + "WrpCs_OdtSaveO_FBEE0ED7", OoxmlSaveOptions=NS + "WrpCs_OoxmlSav_2D1FAA22",
                 RtfSaveOptions=NS + "WrpCs_RtfSaveO_7405E216", WordML2003SaveOptions=NS + "WrpCs_WordML20_32CA934C")
FIXED_PAGE = NS + "WrpCs_FixedPag_D90BB14F"
DOCUMENT = "WrpNs_Tazvel.WrpNs_Mirvo.WrpCs_Document_52BF96C5"

# name, base, the SaveFormat member of the second constructor form (None: one form only)
CLASSES = [
    ("HtmlSaveOptions", "SaveOptions", "HTML"),
    ("HtmlFixedSaveOptions", "FixedPageSaveOptions", None),
    ("MarkdownSaveOptions", "TxtSaveOptionsBase", None),
    ("XpsSaveOptions", "FixedPageSaveOptions", "XPS"),
    ("SvgSaveOptions", "FixedPageSaveOptions", None),
    ("PsSaveOptions", "FixedPageSaveOptions", None),
    ("PclSaveOptions", "FixedPageSaveOptions", None),
    ("XamlFixedSaveOptions", "FixedPageSaveOptions", None),
    ("XamlFlowSaveOptions", "SaveOptions", "XAML_FLOW"),
    ("XlsxSaveOptions", "SaveOptions", None),
]
NAMES = [name for name, _, _ in CLASSES]
TWO_FORMS = [(name, fmt) for name, _, fmt in CLASSES if fmt]
ONE_FORM = [name for name, _, fmt in CLASSES if not fmt]

calls = logged_calls


@pytest.fixture(scope="module")
def saving(mirvo):
    return mirvo.saving


@pytest.mark.parametrize("name, base, fmt", CLASSES)
def test_construction_without_arguments(saving, tzref, name, base, fmt, no_leaks):
    cls = getattr(saving, name)
    tzref.log_enable(True)
    made = cls()
    assert type(made) is cls and cls.__bases__ == (getattr(saving, base),)
    assert isinstance(made, saving.SaveOptions)
    assert calls(tzref, INTEROP[name]) == ["ctor_000_%s()" % name]
    del made


@pytest.mark.parametrize("name, fmt", TWO_FORMS)
def test_the_save_format_form(mirvo, saving, tzref, name, fmt, no_leaks):
    cls, member = getattr(saving, name), getattr(mirvo.SaveFormat, fmt)
    tzref.log_enable(True)
    made = [cls(member), cls(save_format=member)]
    assert calls(tzref, INTEROP[name]) == ["ctor_001_%s(%d)" % (name, member)] * 2
    with pytest.raises(TypeError) as caught:
        cls(int(member))
    assert caught.value.args == (["function takes at most 0 arguments (1 given)",
                                  "can't build SaveFormat value from 'int'"],)
    assert len(calls(tzref, INTEROP[name])) == 2
    del made


@pytest.mark.parametrize("name", ONE_FORM)
def test_one_form_classes_take_no_argument(mirvo, saving, tzref, name):
    cls = getattr(saving, name)
    tzref.log_enable(True)
    for args, kwargs in (((mirvo.SaveFormat.HTML,), {}), ((), {"save_format": mirvo.SaveFormat.HTML})):
        with pytest.raises(TypeError, match="takes no arguments|at most 0|no keyword arguments"):
            cls(*args, **kwargs)
    assert calls(tzref, INTEROP[name]) == []


@pytest.mark.parametrize("name", sorted(DECLARING))
def test_save_format_is_the_class_s_own(mirvo, saving, tzref, name, no_leaks):
    made = getattr(saving, name)()
    tzref.log_enable(True)
    made.save_format = mirvo.SaveFormat.PDF
    assert made.save_format is mirvo.SaveFormat.PDF
    assert calls(tzref, DECLARING[name]) == ["set_SaveFormat(%d)" % mirvo.SaveFormat.PDF, "get_SaveFormat"]
    assert "save_format" in vars(type(made))
    with pytest.raises(TypeError, match="^can't build SaveFormat value from 'int'$"):
        made.save_format = 40
    del made


@pytest.mark.parametrize("name", NAMES)
def test_a_save_with_the_options_reaches_the_managed_side_with_them(mirvo, saving, managed, tzref, name, no_leaks):
    doc = managed(mirvo.Document)
    options = getattr(saving, name)()
    tzref.log_enable(True)
    doc.save("out", options)
    saved = [e for e in calls(tzref, DOCUMENT) if "Save" in e]
    assert saved == ["call_002_Save('out', Tazvel.Mirvo.Saving.%s)" % name]
    del doc, options


def test_html_split_criteria_is_a_flag_combination(saving, tzref, no_leaks):
    html = saving.HtmlSaveOptions()
    both = saving.DocumentSplitCriteria.PAGE_BREAK | saving.DocumentSplitCriteria.HEADING_PARAGRAPH
    tzref.log_enable(True)
    html.document_split_criteria = both
    assert html.document_split_criteria == both and type(html.document_split_criteria) is saving.DocumentSplitCriteria
    assert calls(tzref, INTEROP["HtmlSaveOptions"])[0] == "set_DocumentSplitCriteria(%d)" % both
    with pytest.raises(TypeError, match="^can't build CssStyleSheetType value from 'int'$"):
        html.css_style_sheet_type = 1
    html.encoding = None
    assert calls(tzref, INTEROP["HtmlSaveOptions"])[-1] == "set_Encoding(null)"
    with pytest.raises(AttributeError, match="^'tazvel.mirvo.saving.HtmlSaveOptions' object does not support "
                                             "deletion of 'images_folder' property$"):
        del html.images_folder
    del html


def test_fixed_html_margins_are_double(saving, tzref, no_leaks):
    fixed = saving.HtmlFixedSaveOptions()
    tzref.log_enable(True)
    fixed.page_margins = 10
    margins = fixed.page_margins
    assert margins == 10.0 and type(margins) is float
    fixed.page_horizontal_alignment = saving.HtmlFixedPageHorizontalAlignment.LEFT
    # optimize_output is declared again here; the fixed-page base keeps its own entry
    fixed.optimize_output = True
    saving.FixedPageSaveOptions.optimize_output.__set__(fixed, False)
    assert calls(tzref, INTEROP["HtmlFixedSaveOptions"]) == [
        "set_PageMargins(10.000000)", "get_PageMargins", "set_PageHorizontalAlignment(0)", "set_OptimizeOutput(true)"]
    assert calls(tzref, FIXED_PAGE) == ["set_OptimizeOutput(false)"]
    with pytest.raises(TypeError, match="^can't build ExportFontFormat value from 'int'$"):
        fixed.font_format = 0
    del fixed


@pytest.mark.parametrize("name, prop, interface", [
    ("HtmlSaveOptions", "css_saving_callback", "ICssSavingCallback"),
    ("HtmlSaveOptions", "document_part_saving_callback", "IDocumentPartSavingCallback"),
    ("HtmlSaveOptions", "font_saving_callback", "IFontSavingCallback"),
    ("HtmlSaveOptions", "image_saving_callback", "IImageSavingCallback"),
    ("HtmlFixedSaveOptions", "resource_saving_callback", "IResourceSavingCallback"),
    ("MarkdownSaveOptions", "image_saving_callback", "IImageSavingCallback"),
    ("MarkdownSaveOptions", "resource_saving_callback", "IResourceSavingCallback"),
    ("SvgSaveOptions", "resource_saving_callback", "IResourceSavingCallback"),
    ("XamlFixedSaveOptions", "resource_saving_callback", "IResourceSavingCallback"),
    ("XamlFlowSaveOptions", "image_saving_callback", "IImageSavingCallback"),
])
def test_a_python_callback_is_read_back_as_itself(saving, name, prop, interface, no_leaks):
    options = getattr(saving, name)()
    callback = type("Callback", (getattr(saving, interface),), {})()
    setattr(options, prop, callback)
    assert getattr(options, prop) is callback
    setattr(options, prop, None)
    assert getattr(options, prop) is None
    with pytest.raises(TypeError, match="^can't build %s value from 'object'$" % interface):
        setattr(options, prop, object())
    del options, callback


def test_xps_options_records(saving, tzref, no_leaks):
    xps = saving.XpsSaveOptions()
    first, second = xps.outline_options, xps.outline_options
    assert type(first) is saving.OutlineOptions and first is not second and first == second
    with pytest.raises(AttributeError):
        xps.outline_options = first
    tzref.log_enable(True)
    xps.digital_signature_details = saving.DigitalSignatureDetails(None, None)
    xps.digital_signature_details = None
    xps.compression_level = saving.CompressionLevel.MAXIMUM
    assert calls(tzref, INTEROP["XpsSaveOptions"]) == [
        "set_DigitalSignatureDetails(Tazvel.Mirvo.Saving.DigitalSignatureDetails)", "set_DigitalSignatureDetails(null)",
        "set_CompressionLevel(%d)" % saving.CompressionLevel.MAXIMUM]
    with pytest.raises(TypeError, match="^can't build DigitalSignatureDetails value from "
                                        "'tazvel.mirvo.saving.PdfDigitalSignatureDetails'$"):
        xps.digital_signature_details = saving.PdfDigitalSignatureDetails()
    with pytest.raises(TypeError, match="^can't build CompressionLevel value from 'int'$"):
        xps.compression_level = 1
    del xps, first, second


@pytest.mark.parametrize("args, kwargs", [
    (("Arial Bold", "Helvetica-Bold"), {}),
    ((), {"font_pcl_name": "Helvetica-Bold", "font_full_name": "Arial Bold"}),
])
def test_pcl_printer_fonts(saving, tzref, args, kwargs, no_leaks):
    pcl = saving.PclSaveOptions()
    tzref.log_enable(True)
    assert pcl.add_printer_font(*args, **kwargs) is None
    pcl.add_printer_font(None, None)
    assert calls(tzref, INTEROP["PclSaveOptions"]) == ["call_000_AddPrinterFont('Arial Bold', 'Helvetica-Bold')",
                                                       "call_000_AddPrinterFont(null, null)"]
    with pytest.raises(TypeError):
        pcl.add_printer_font("Arial Bold")
    with pytest.raises(TypeError, match="^can't build String from 'bytes'$"):
        pcl.add_printer_font("Arial Bold", b"x")
    assert len(calls(tzref, INTEROP["PclSaveOptions"])) == 2
    del pcl


@pytest.mark.parametrize("name", ["SvgSaveOptions", "PsSaveOptions", "PclSaveOptions", "XamlFixedSaveOptions"])
def test_metafile_options_can_be_set_on_the_other_fixed_formats(saving, tzref, name, no_leaks):
    options = getattr(saving, name)()
    tzref.log_enable(True)
    options.metafile_rendering_options = saving.MetafileRenderingOptions()
    assert calls(tzref, FIXED_PAGE) == ["set_MetafileRenderingOptions(Tazvel.Mirvo.Saving.MetafileRenderingOptions)"]
    del options


def test_markdown_and_xlsx_enumerations(saving, tzref, no_leaks):
    markdown, xlsx = saving.MarkdownSaveOptions(), saving.XlsxSaveOptions()
    every = saving.MarkdownExportAsHtml(0)
    for member in saving.MarkdownExportAsHtml:
        every |= member
    markdown.export_as_html = every
    assert markdown.export_as_html == every
    markdown.encoding = "utf-8"  # the plain-text base serves what it declares
    with pytest.raises(TypeError, match="^can't build XlsxSectionMode value from 'CompressionLevel'$"):
        xlsx.section_mode = saving.CompressionLevel.NORMAL
    del markdown, xlsx


def test_a_missing_entry_disables_only_its_class():
    run_python("""
        import tazvel.mirvo as m
        s = m.saving
        try:
            s.HtmlSaveOptions()
        except TypeError as e:
            assert "Method 'set_Encoding' not found" in str(e) and e.__cause__ is None, e
        else:
            raise AssertionError("no error")
        s.HtmlFixedSaveOptions().encoding = "utf-8"
    """, TZREF_HIDE=INTEROP["HtmlSaveOptions"] + ".set_Encoding").check()


def test_binding_stops_at_the_first_missing_entry():
    # the second constructor is missing, so even the first form fails
    run_python("""
        import tazvel.mirvo as m
        try:
            m.saving.XamlFlowSaveOptions()
        except TypeError as e:
            assert "Method 'ctor_001_XamlFlowSaveOptions' not found" in str(e), e
        else:
            raise AssertionError("no error")
    """, TZREF_HIDE=INTEROP["XamlFlowSaveOptions"] + ".ctor_001_XamlFlowSaveOptions").check()


def test_an_unusable_fixed_page_base_disables_the_fixed_formats():
    run_python("""
        import tazvel.mirvo as m
        s = m.saving
        for name in ("HtmlFixedSaveOptions", "XpsSaveOptions", "SvgSaveOptions", "PsSaveOptions",
                     "PclSaveOptions", "XamlFixedSaveOptions"):
            try:
                getattr(s, name)()
            except TypeError as e:
                assert str(e) == "one or more refereced type is not initialized", e
                assert "Method 'set_OptimizeOutput' not found" in str(e.__cause__), e.__cause__
            else:
                raise AssertionError("no error for " + name)
        s.HtmlSaveOptions()
        s.MarkdownSaveOptions()
    """, TZREF_HIDE=FIXED_PAGE + ".set_OptimizeOutput").check()
