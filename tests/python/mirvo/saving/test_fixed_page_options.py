"""The fixed-page save options and image output: the members a derived class
declares again, the byte and single-precision kinds, graphics values, the
layout factories, and the binary and structured flow options beside them."""
import pytest

from conftest import logged_calls, run_python

NS = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Saving."
FIXED = NS + "WrpCs_FixedPag_D90BB14F"
IMAGE = NS + "WrpCs_ImageSav_23ED7B62"
LAYOUT = NS + "WrpCs_MultiPag_BD3E4571"
METAFILE = NS + "WrpCs_Metafile_B47BBAE0"
DOC = NS + "WrpCs_DocSaveO_D414125E"
DOCLING = NS + "WrpCs_DoclingS_488AF4ED"

calls = logged_calls


@pytest.fixture(scope="module")
def saving(mirvo):
    return mirvo.saving


@pytest.fixture
def image(mirvo, saving, tzref):
    made = saving.ImageSaveOptions(mirvo.SaveFormat.PNG)
    yield made
    del made


def test_construction(mirvo, saving, tzref, no_leaks):
    tzref.log_enable(True)
    made = [saving.ImageSaveOptions(save_format=mirvo.SaveFormat.JPEG), saving.MetafileRenderingOptions(),
            saving.DocSaveOptions(), saving.DocSaveOptions(mirvo.SaveFormat.DOC), saving.DoclingSaveOptions()]
    assert calls(tzref, IMAGE) == ["ctor_000_ImageSaveOptions(%d)" % mirvo.SaveFormat.JPEG]
    assert calls(tzref, DOC) == ["ctor_000_DocSaveOptions()", "ctor_001_DocSaveOptions(%d)" % mirvo.SaveFormat.DOC]
    assert calls(tzref, METAFILE) == ["ctor_000_MetafileRenderingOptions()"]
    for cls in (saving.FixedPageSaveOptions, saving.MultiPageLayout):
        with pytest.raises(TypeError, match="^type has no available constructor$"):
            cls()
    with pytest.raises(TypeError, match="missing required argument 'save_format'"):
        saving.ImageSaveOptions()
    with pytest.raises(TypeError) as caught:
        saving.DocSaveOptions(5)
    assert caught.value.args == (["function takes at most 0 arguments (1 given)",
                                  "can't build SaveFormat value from 'int'"],)
    assert isinstance(made[0], saving.FixedPageSaveOptions) and isinstance(made[0], saving.SaveOptions)
    del made


@pytest.mark.parametrize("prop, interop", [
    ("save_format", IMAGE), ("page_set", IMAGE), ("jpeg_quality", IMAGE), ("metafile_rendering_options", IMAGE),
    ("numeral_format", FIXED), ("color_mode", FIXED), ("optimize_output", FIXED), ("page_saving_callback", FIXED),
])
def test_declared_again_or_inherited(image, tzref, prop, interop):
    tzref.log_enable(True)
    getattr(image, prop)
    assert [e.split(".")[3] for e in tzref.log() if e.startswith(NS)] == [interop.split(".")[3]]


def test_metafile_options_are_read_only_on_image_options(saving, image, tzref, no_leaks):
    with pytest.raises(AttributeError, match="not writable"):
        image.metafile_rendering_options = None
    # the fixed-page property itself is writable, and reaches the image options through the base type
    tzref.log_enable(True)
    saving.FixedPageSaveOptions.metafile_rendering_options.__set__(image, saving.MetafileRenderingOptions())
    assert calls(tzref, FIXED) == ["set_MetafileRenderingOptions(Tazvel.Mirvo.Saving.MetafileRenderingOptions)"]


@pytest.mark.parametrize("value, error, message", [
    (256, OverflowError, r"value '256' is out of the UINT8 range"),
    (-1, OverflowError, r".*negative.*"),
    (True, TypeError, r"integer argument expected, got 'bool'"),
])
def test_the_byte_property(image, tzref, value, error, message):
    tzref.log_enable(True)
    image.threshold_for_floyd_steinberg_dithering = 200
    assert image.threshold_for_floyd_steinberg_dithering == 200  # not a signed byte
    with pytest.raises(error, match="^%s$" % message):
        image.threshold_for_floyd_steinberg_dithering = value
    assert calls(tzref, IMAGE) == ["set_ThresholdForFloydSteinbergDithering(200)",
                                   "get_ThresholdForFloydSteinbergDithering"]


def test_single_precision_properties(image, tzref):
    image.scale = 1e39
    assert image.scale == float("inf")  # narrowed without a range test
    image.horizontal_resolution = 96
    assert image.horizontal_resolution == 96.0 and type(image.horizontal_resolution) is float
    with pytest.raises(TypeError, match="^numeric argument expected, got 'bool'$"):
        image.image_contrast = True


def test_graphics_values(vistrel, image, tzref, no_leaks):
    tzref.log_enable(True)
    image.paper_color = vistrel.Color.red
    first, second = image.paper_color, image.paper_color
    assert type(first) is vistrel.Color and first is not second and first == second
    assert "set_PaperColor(System.Drawing.Color)" in calls(tzref, IMAGE)
    with pytest.raises(TypeError, match="^can't build Color value from 'NoneType'$"):
        image.paper_color = None
    with pytest.raises(TypeError, match="^can't build Size value from 'tazvel.vistrel.Color'$"):
        image.image_size = first
    del first, second


@pytest.mark.parametrize("factory, args, entry", [
    ("vertical", (1.5,), "call_000_Vertical(1.500000)"),
    ("horizontal", (2,), "call_000_Horizontal(2.000000)"),
    ("grid", (3, 1.0, 0.5), "call_000_Grid(3, 1.000000, 0.500000)"),
    ("tiff_frames", (), "call_000_TiffFrames()"),
    ("single_page", (), "call_000_SinglePage()"),
])
def test_layout_factories(saving, image, tzref, factory, args, entry, no_leaks):
    tzref.log_enable(True)
    layout = getattr(saving.MultiPageLayout, factory)(*args)
    assert type(layout) is saving.MultiPageLayout and calls(tzref, LAYOUT) == [entry]
    if not args:  # a factory without parameters takes no argument at all
        with pytest.raises(TypeError, match=r"^MultiPageLayout.%s\(\) takes no arguments \(1 given\)$" % factory):
            getattr(saving.MultiPageLayout, factory)(None)
    image.page_layout = layout
    image.page_layout = None
    assert calls(tzref, IMAGE) == ["set_PageLayout(Tazvel.Mirvo.Saving.MultiPageLayout)", "set_PageLayout(null)"]
    with pytest.raises(TypeError, match="^can't build MultiPageLayout value from 'PageSet'|PageSet'$"):
        image.page_layout = saving.PageSet(1)
    del layout


def test_layout_grid_keywords_and_colours(saving, vistrel, tzref, no_leaks):
    layout = saving.MultiPageLayout.grid(columns=2, vertical_gap=1, horizontal_gap=3)
    tzref.log_enable(True)
    layout.border_color = vistrel.Color.blue
    layout.border_width = 0.25
    assert layout.border_width == 0.25 and type(layout.back_color) is vistrel.Color
    assert calls(tzref, LAYOUT)[:2] == ["set_BorderColor(System.Drawing.Color)", "set_BorderWidth(0.250000)"]
    with pytest.raises(TypeError):
        saving.MultiPageLayout.grid(2, 1.0)
    del layout


def test_clone_is_an_image_options_object(saving, image, tzref, no_leaks):
    tzref.log_enable(True)
    copy = image.clone()
    assert type(copy) is saving.ImageSaveOptions and copy is not image and calls(tzref, IMAGE) == ["call_000_Clone()"]
    with pytest.raises(TypeError):
        image.clone(1)
    del copy


def test_fixed_page_enumerations_and_callback(saving, image, tzref, no_leaks):
    tzref.log_enable(True)
    image.numeral_format = saving.NumeralFormat.SYSTEM
    image.color_mode = saving.ColorMode.GRAYSCALE
    assert calls(tzref, FIXED) == ["set_NumeralFormat(4)", "set_ColorMode(1)"]
    for prop, name in (("numeral_format", "NumeralFormat"), ("color_mode", "ColorMode")):
        with pytest.raises(TypeError, match="^can't build %s value from 'int'$" % name):
            setattr(image, prop, 1)

    class Pages(saving.IPageSavingCallback):
        def page_saving(self, args):
            pass

    pages = Pages()
    image.page_saving_callback = pages
    assert image.page_saving_callback is pages
    image.page_saving_callback = None
    assert image.page_saving_callback is None
    del pages


@pytest.mark.parametrize("prop, value, entry", [
    ("rendering_mode", "MetafileRenderingMode.BITMAP", "set_RenderingMode(2)"),
    ("emf_plus_dual_rendering_mode", "EmfPlusDualRenderingMode.EMF", "set_EmfPlusDualRenderingMode(2)"),
    ("emulate_rendering_to_size_on_page_resolution", 300, "set_EmulateRenderingToSizeOnPageResolution(300)"),
    ("use_gdi_raster_operations_emulation", True, "set_UseGdiRasterOperationsEmulation(true)"),
])
def test_metafile_rendering_options(saving, tzref, prop, value, entry):
    if isinstance(value, str):
        value = eval(value, vars(saving))
    options = saving.MetafileRenderingOptions()
    tzref.log_enable(True)
    setattr(options, prop, value)
    assert getattr(options, prop) == value and calls(tzref, METAFILE)[0] == entry


def test_doc_and_docling_options(mirvo, saving, tzref, no_leaks):
    doc, docling = saving.DocSaveOptions(), saving.DoclingSaveOptions()
    tzref.log_enable(True)
    doc.save_format = mirvo.SaveFormat.DOT
    doc.save_picture_bullet = False
    doc.digital_signature_details = None
    docling.render_non_image_shapes = True
    assert calls(tzref, DOC) == ["set_SaveFormat(%d)" % mirvo.SaveFormat.DOT, "set_SavePictureBullet(false)",
                                 "set_DigitalSignatureDetails(null)"]
    assert calls(tzref, DOCLING) == ["set_RenderNonImageShapes(true)"]
    with pytest.raises(TypeError, match="^can't build DigitalSignatureDetails value from 'tazvel.mirvo.saving."
                                        "DoclingSaveOptions'$"):
        doc.digital_signature_details = docling
    del doc, docling


def test_fixed_page_validity_runs_down_to_image_options():
    run_python("""
        import tazvel.mirvo as m
        s = m.saving
        try:
            s.ImageSaveOptions(m.SaveFormat.PNG)
        except TypeError as e:
            assert str(e) == "one or more refereced type is not initialized", e
            assert "Method 'get_OptimizeOutput' not found" in str(e.__cause__), e.__cause__
        else:
            raise AssertionError("no error")
        s.MultiPageLayout.single_page()  # depends on nothing
        s.MetafileRenderingOptions()
        s.DocSaveOptions()
    """, TZREF_HIDE=FIXED + ".get_OptimizeOutput").check()
