"""The printing types: enumerations, page pieces, printer settings, the
print job and its event arguments, beyond what every member shares."""
import pytest

from conftest import logged_calls, run_python

NS = "WrpNs_System.WrpNs_Drawing.WrpNs_Printing."
SETTINGS = NS + "WrpCs_PrinterS_5675A67B"
CONVERT = NS + "WrpCs_PrinterU_4A031CF6"


@pytest.fixture
def printing(vistrel):
    return vistrel.printing


@pytest.fixture
def calls(tzref):
    tzref.log_enable(True)
    tzref.log_clear()
    return lambda prefix: logged_calls(tzref, prefix)


@pytest.mark.parametrize("name, count, first, last", [
    ("PaperKind", 117, ("CUSTOM", 0), ("PRC_ENVELOPE_NUMBER_10_ROTATED", 118)),
    ("PaperSourceKind", 14, ("UPPER", 1), ("CUSTOM", 257)),
    ("PrinterResolutionKind", 5, ("HIGH", -4), ("CUSTOM", 0)),
    ("PrintRange", 4, ("ALL_PAGES", 0), ("CURRENT_PAGE", 4194304)),
    ("Duplex", 4, ("DEFAULT", -1), ("VERTICAL", 2)),
    ("PrintAction", 3, ("PRINT_TO_FILE", 0), ("PRINT_TO_PRINTER", 2)),
    ("PrinterUnit", 4, ("DISPLAY", 0), ("TENTHS_OF_A_MILLIMETER", 3)),
])
def test_enumerations_keep_their_declaration_order(printing, name, count, first, last):
    import enum

    members = list(getattr(printing, name))
    assert issubclass(getattr(printing, name), enum.IntEnum) and len(members) == count
    assert (members[0].name, members[0].value) == first and (members[-1].name, members[-1].value) == last
    assert getattr(printing, name).__module__ == "tazvel.vistrel.printing"


def test_paper_kind_names_are_taken_as_written(printing):
    kind = printing.PaperKind
    assert kind(9) is kind.A4 and [m.name for m in kind][:5] == ["CUSTOM", "LETTER", "LEGAL", "A4", "C_SHEET"]
    assert kind.JAPANESE_ENVELOPE_KAKU_NUMBER2 == 71 and kind.JAPANESE_ENVELOPE_KAKU_NUMBER_2_ROTATED == 84
    assert 48 not in {m.value for m in kind} and kind.PRC_32K_BIG == 95 and kind.ISO_B4 == 42


@pytest.mark.parametrize("make, entry", [
    (lambda p: p.PaperSize(), "ctor_000_PaperSize()"),
    (lambda p: p.PaperSize("A4", 827, 1169), "ctor_001_PaperSize('A4', 827, 1169)"),
    (lambda p: p.PaperSize(name=None, width=1, height=2), "ctor_001_PaperSize(null, 1, 2)"),
    (lambda p: p.Margins(1, 2, 3, 4), "ctor_001_Margins(1, 2, 3, 4)"),
    (lambda p: p.PageSettings(printer_settings=None), "ctor_001_PageSettings(null)"),
])
def test_constructor_overloads(printing, tzref, calls, make, entry):
    make(printing)
    assert [c[len(NS):].split(".", 1)[1] for c in tzref.log() if c.startswith(NS) and ".ctor_" in c] == [entry]


@pytest.mark.parametrize("make, count, second", [
    (lambda p: p.PaperSize("A4", 1), 2, "function missing required argument 'height' (pos 3)"),
    (lambda p: p.Margins(1, 2, 3.5, 4), 2, "integer argument expected, got 'float'"),
    (lambda p: p.PageSettings(5), 2, "can't build PrinterSettings value from 'int'"),
])
def test_no_constructor_overload_fits(printing, make, count, second):
    with pytest.raises(TypeError) as caught:
        make(printing)
    assert len(caught.value.args[0]) == count and caught.value.args[0][1] == second


@pytest.mark.parametrize("name", ["PaperSource", "PrinterResolution", "MarginsConverter", "PrinterSettings"])
def test_a_single_constructor_refuses_arguments_with_the_parser_error(printing, name):
    with pytest.raises(TypeError, match="takes no arguments|at most 0 arguments"):
        getattr(printing, name)(1)


def test_enumeration_properties_take_only_their_members(printing):
    resolution = printing.PrinterResolution()
    resolution.kind = printing.PrinterResolutionKind.HIGH
    assert resolution.kind is printing.PrinterResolutionKind.HIGH
    with pytest.raises(TypeError, match=r"^can't build PrinterResolutionKind value from 'int'$"):
        resolution.kind = 1
    settings = printing.PrinterSettings()
    with pytest.raises(TypeError, match=r"^can't build Duplex value from 'int'$"):
        settings.duplex = 2
    with pytest.raises(TypeError, match=r"^can't build PrintRange value from 'Duplex'$"):
        settings.print_range = printing.Duplex.SIMPLEX
    settings.print_range = printing.PrintRange.CURRENT_PAGE
    assert settings.print_range is printing.PrintRange.CURRENT_PAGE
    with pytest.raises(AttributeError):
        printing.PaperSize().kind = printing.PaperKind.A4


def test_copies_is_a_16_bit_integer(printing):
    settings = printing.PrinterSettings()
    settings.copies = 32767
    assert settings.copies == 32767
    settings.copies = -1
    assert settings.copies == -1
    with pytest.raises(OverflowError, match=r"^value '32768' is out of the INT16 range$"):
        settings.copies = 32768
    with pytest.raises(TypeError, match=r"^integer argument expected, got 'bool'$"):
        settings.copies = True


def test_measurement_graphics_overloads(vistrel, printing, calls):
    settings, page = printing.PrinterSettings(), printing.PageSettings()
    results = [settings.create_measurement_graphics(), settings.create_measurement_graphics(True),
               settings.create_measurement_graphics(honor_origin_at_margins=False),
               settings.create_measurement_graphics(page), settings.create_measurement_graphics(page, False)]
    assert all(type(r) is vistrel.Graphics for r in results)
    assert [c for c in calls(SETTINGS) if "Measurement" in c] == [
        "call_000_CreateMeasurementGraphics()", "call_001_CreateMeasurementGraphics(true)",
        "call_001_CreateMeasurementGraphics(false)",
        "call_002_CreateMeasurementGraphics(System.Drawing.Printing.PageSettings)",
        "call_003_CreateMeasurementGraphics(System.Drawing.Printing.PageSettings, false)"]
    with pytest.raises(TypeError) as caught:
        settings.create_measurement_graphics(page, 1)
    assert len(caught.value.args[0]) == 4 and caught.value.args[0][3] == "can't build bool from 'int'"
    assert settings.is_direct_printing_supported(image_format=None) is False
    assert calls(SETTINGS)[-1] == "call_001_IsDirectPrintingSupported(null)"


def test_installed_printers_is_read_again_on_every_access(printing, calls):
    settings = printing.PrinterSettings()
    first, second = printing.PrinterSettings.installed_printers, settings.installed_printers
    assert first is not second and type(first) is printing.PrinterSettings.StringCollection
    assert calls(SETTINGS).count("getsa_InstalledPrinters") == 2
    with pytest.raises(TypeError, match="immutable type"):
        printing.PrinterSettings.installed_printers = None


@pytest.mark.parametrize("name", ["PaperSizeCollection", "PaperSourceCollection", "PrinterResolutionCollection",
                                  "StringCollection"])
def test_nested_collections_live_in_printer_settings(vistrel, printing, name):
    nested = getattr(printing.PrinterSettings, name)
    assert not hasattr(printing, name) and nested.__name__ == "PrinterSettings+" + name
    assert nested.__module__ == "tazvel.vistrel.printing"
    capsule = "_C_APIT_System.Drawing.Printing.PrinterSettings+System.Drawing.Printing.PrinterSettings+" + name
    assert capsule in vars(printing)


def test_unit_conversion_overloads(vistrel, printing, calls):
    unit = printing.PrinterUnit
    convert = printing.PrinterUnitConvert.convert
    assert type(convert(100, unit.DISPLAY, unit.THOUSANDTHS_OF_AN_INCH)) is float  # an int takes the double form
    point = vistrel.Point(1, 2)
    assert type(convert(value=point, from_unit=unit.DISPLAY, to_unit=unit.DISPLAY)) is vistrel.Point
    assert point == vistrel.Point(1, 2)
    assert type(convert(vistrel.Size(1, 2), unit.DISPLAY, unit.DISPLAY)) is vistrel.Size
    assert type(convert(vistrel.Rectangle(1, 2, 3, 4), unit.DISPLAY, unit.DISPLAY)) is vistrel.Rectangle
    assert type(convert(printing.Margins(), unit.DISPLAY, unit.DISPLAY)) is printing.Margins
    assert [c.split("(")[0] for c in calls(CONVERT)] == [
        "call_000_Convert", "call_002_Convert", "call_003_Convert", "call_004_Convert", "call_005_Convert"]
    with pytest.raises(TypeError) as caught:
        convert(1.0, 0, 1)
    assert len(caught.value.args[0]) == 6 and "can't build PrinterUnit value from 'int'" in caught.value.args[0]
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        printing.PrinterUnitConvert()


def test_controllers(vistrel, printing, calls):
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        printing.PrintController()
    standard, preview = printing.StandardPrintController(), printing.PreviewPrintController()
    assert isinstance(standard, printing.PrintController) and isinstance(preview, printing.PrintController)
    standard.is_preview, preview.is_preview
    assert calls(NS + "WrpCs_PrintCon_C868BEDC") == ["get_IsPreview"]  # the base's getter for the standard one
    assert calls(NS + "WrpCs_PreviewP_025E53E5")[-1] == "get_IsPreview"
    document = printing.PrintDocument()
    document.print_controller = standard
    read = document.print_controller
    assert type(read) is printing.PrintController and read == standard
    assert type(printing.StandardPrintController._cast_to(read).value) is printing.StandardPrintController
    query = printing.QueryPageSettingsEventArgs(page_settings=None)
    standard.on_start_print(document=document, e=query)
    assert type(standard.on_start_page(None, None)) is vistrel.Graphics
    with pytest.raises(TypeError, match=r"^can't build PrintPageEventArgs value from 'int'$"):
        standard.on_start_page(document, 5)


def test_print_document_in_a_with_block(printing, tzref):
    from vistrel.capsules import handle_of

    document = printing.PrintDocument()
    handle = handle_of(printing, "System.Drawing.Printing.PrintDocument", document)
    with document as entered:
        assert entered is document
    assert tzref.is_disposed(handle) == 1
    with pytest.raises(KeyError):
        with printing.PrintDocument():
            raise KeyError("propagates")
    document.document_name = None
    with pytest.raises(TypeError, match=r"^can't build String from 'int'$"):
        document.document_name = 5
    with pytest.raises(TypeError, match=r"^can't build bool from 'int'$"):
        document.origin_at_margins = 1


def test_event_arguments(vistrel, printing):
    assert isinstance(printing.PrintEventArgs().print_action, printing.PrintAction)
    query = printing.QueryPageSettingsEventArgs(printing.PageSettings())
    assert isinstance(query.print_action, printing.PrintAction) and isinstance(query, printing.PrintEventArgs)
    with pytest.raises(TypeError):
        printing.QueryPageSettingsEventArgs()
    bounds = vistrel.Rectangle(1, 2, 3, 4)
    page = printing.PrintPageEventArgs(graphics=None, margin_bounds=bounds, page_bounds=bounds, page_settings=None)
    first, second = page.margin_bounds, page.margin_bounds
    assert type(first) is vistrel.Rectangle and first is not second and first == second
    with pytest.raises(TypeError, match=r"^can't build Rectangle value from 'NoneType'$"):
        printing.PrintPageEventArgs(None, None, bounds, None)
    page.cancel = True
    with pytest.raises(TypeError, match=r"^can't build bool from 'int'$"):
        page.has_more_pages = 1
    with pytest.raises(AttributeError):
        page.page_settings = None
    exception = printing.InvalidPrinterException(printing.PrinterSettings())
    assert not isinstance(exception, BaseException)
    with pytest.raises(TypeError, match="exceptions must derive from BaseException"):
        raise exception


def test_preview_page_info(vistrel, printing):
    with pytest.raises(TypeError, match=r"^can't build Size value from 'NoneType'$"):
        printing.PreviewPageInfo(None, None)
    info = printing.PreviewPageInfo(image=None, physical_size=vistrel.Size(3, 4))
    assert type(info.image) is vistrel.Image
    first, second = info.physical_size, info.physical_size
    assert type(first) is vistrel.Size and first is not second and first == second
    with pytest.raises(AttributeError):
        info.physical_size = vistrel.Size(1, 1)


def test_an_unbound_base_makes_the_derived_types_unusable():
    run_python("""
        import pytest
        import tazvel.vistrel as v
        p = v.printing
        for make in (p.StandardPrintController, p.PreviewPrintController):
            with pytest.raises(TypeError, match="one or more refereced type is not initialized") as caught:
                make()
            assert "get_IsPreview" in str(caught.value.__cause__)
    """, TZREF_HIDE="WrpNs_System.WrpNs_Drawing.WrpNs_Printing.WrpCs_PrintCon_C868BEDC.get_IsPreview").check()
