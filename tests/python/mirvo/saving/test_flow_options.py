"""The save options of the flow formats (ODT, OOXML, RTF, 2003 XML) and the
signing details they hold: constructor overloads and the class-valued
property (their own save_format is checked with the other formats')."""
import pytest

from conftest import logged_calls, run_python

NS = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Saving."
INTEROP = {"OdtSaveOptions": NS + "WrpCs_OdtSaveO_FBEE0ED7", "OoxmlSaveOptions": NS + "WrpCs_OoxmlSav_2D1FAA22",
           "RtfSaveOptions": NS + "WrpCs_RtfSaveO_7405E216", "WordML2003SaveOptions": NS + "WrpCs_WordML20_32CA934C"}
DETAILS = NS + "WrpCs_DigitalS_C1038210"

calls = logged_calls


@pytest.fixture(scope="module")
def saving(mirvo):
    return mirvo.saving


@pytest.mark.parametrize("name, args, kwargs, entry", [
    ("OdtSaveOptions", (), {}, "ctor_000_OdtSaveOptions()"),
    ("OdtSaveOptions", ("secret",), {}, "ctor_001_OdtSaveOptions('secret')"),
    ("OdtSaveOptions", (None,), {}, "ctor_001_OdtSaveOptions(null)"),
    ("OdtSaveOptions", (), {"save_format": "ODT"}, "ctor_002_OdtSaveOptions(%d)"),
    ("OoxmlSaveOptions", (), {}, "ctor_000_OoxmlSaveOptions()"),
    ("OoxmlSaveOptions", (), {"save_format": "DOCX"}, "ctor_001_OoxmlSaveOptions(%d)"),
    ("OoxmlSaveOptions", ("DOCM",), {}, "ctor_001_OoxmlSaveOptions(%d)"),
    ("RtfSaveOptions", (), {}, "ctor_000_RtfSaveOptions()"),
    ("WordML2003SaveOptions", (), {}, "ctor_000_WordML2003SaveOptions()"),
])
def test_constructor_forms(mirvo, saving, tzref, name, args, kwargs, entry, no_leaks):
    formats = [getattr(mirvo.SaveFormat, v) for v in list(args) + list(kwargs.values()) if v in ("ODT", "DOCX", "DOCM")]
    if name == "OoxmlSaveOptions" and args:
        args = tuple(formats)
    kwargs = {k: getattr(mirvo.SaveFormat, v) for k, v in kwargs.items()}
    tzref.log_enable(True)
    made = getattr(saving, name)(*args, **kwargs)
    assert calls(tzref, INTEROP[name]) == [entry % tuple(formats) if formats else entry]
    assert isinstance(made, saving.SaveOptions)
    del made


@pytest.mark.parametrize("name, messages", [
    ("OdtSaveOptions", ["function takes at most 0 arguments (1 given)", "can't build String from 'int'",
                        "can't build SaveFormat value from 'int'"]),
    ("OoxmlSaveOptions", ["function takes at most 0 arguments (1 given)", "can't build SaveFormat value from 'int'"]),
])
def test_no_constructor_form_fits(saving, tzref, name, messages):
    tzref.log_enable(True)
    with pytest.raises(TypeError) as caught:
        getattr(saving, name)(5)
    assert caught.value.args == (messages,) and calls(tzref, INTEROP[name]) == []


@pytest.mark.parametrize("name", ["RtfSaveOptions", "WordML2003SaveOptions"])
def test_parameterless_classes_refuse_a_save_format(mirvo, saving, name):
    with pytest.raises(TypeError):
        getattr(saving, name)(save_format=mirvo.SaveFormat.RTF)


@pytest.mark.parametrize("prop, value, entry", [
    ("compliance", "OoxmlCompliance.ISO29500_2008_STRICT", "set_Compliance(2)"),
    ("compression_level", "CompressionLevel.SUPER_FAST", "set_CompressionLevel(3)"),
    ("zip_64_mode", "Zip64Mode.ALWAYS", "set_Zip64Mode(2)"),
    ("keep_legacy_control_chars", True, "set_KeepLegacyControlChars(true)"),
    ("password", None, "set_Password(null)"),
])
def test_ooxml_properties(saving, tzref, prop, value, entry, no_leaks):
    if isinstance(value, str):
        value = eval(value, vars(saving))
    options = saving.OoxmlSaveOptions()
    tzref.log_enable(True)
    setattr(options, prop, value)
    if value is not None:
        assert getattr(options, prop) is value
    assert calls(tzref, INTEROP["OoxmlSaveOptions"])[0] == entry
    with pytest.raises(TypeError, match="^can't build CompressionLevel value from 'Zip64Mode'$"):
        options.compression_level = saving.Zip64Mode.NEVER
    del options


def test_odt_measure_unit_and_strict_schema(saving, tzref, no_leaks):
    options = saving.OdtSaveOptions()
    tzref.log_enable(True)
    options.measure_unit = saving.OdtSaveMeasureUnit.INCHES
    options.is_strict_schema11 = True
    assert options.measure_unit is saving.OdtSaveMeasureUnit.INCHES and options.is_strict_schema11 is True
    assert calls(tzref, INTEROP["OdtSaveOptions"])[:2] == ["set_MeasureUnit(1)", "set_IsStrictSchema11(true)"]
    with pytest.raises(TypeError, match="^can't build OdtSaveMeasureUnit value from 'int'$"):
        options.measure_unit = 1
    del options


@pytest.mark.parametrize("name", ["OdtSaveOptions", "OoxmlSaveOptions"])
def test_the_signature_details_property(saving, tzref, name, no_leaks):
    options = getattr(saving, name)()
    details = saving.DigitalSignatureDetails(sign_options=None, certificate_holder=None)
    tzref.log_enable(True)
    options.digital_signature_details = details
    first, second = options.digital_signature_details, options.digital_signature_details
    assert type(first) is saving.DigitalSignatureDetails and first is not details and first is not second
    assert first == second
    options.digital_signature_details = None
    assert calls(tzref, INTEROP[name])[0] == "set_DigitalSignatureDetails(Tazvel.Mirvo.Saving.DigitalSignatureDetails)"
    assert calls(tzref, INTEROP[name])[-1] == "set_DigitalSignatureDetails(null)"
    for value, shown in ((5, "int"), (saving.PageRange(1, 2), "tazvel.mirvo.saving.PageRange")):
        with pytest.raises(TypeError, match="^can't build DigitalSignatureDetails value from '%s'$" % shown):
            options.digital_signature_details = value
    del options, details, first, second


def test_signature_details_construction(saving, tzref, no_leaks):
    tzref.log_enable(True)
    details = saving.DigitalSignatureDetails(None, None)
    assert calls(tzref, DETAILS) == ["ctor_000_DigitalSignatureDetails(null, null)"]
    with pytest.raises(TypeError, match="missing required argument 'certificate_holder'"):
        saving.DigitalSignatureDetails()
    with pytest.raises(TypeError, match="^can't build CertificateHolder value from 'int'$"):
        saving.DigitalSignatureDetails(1, None)
    with pytest.raises(TypeError, match="^can't build SignOptions value from 'str'$"):
        details.sign_options = "x"
    details.certificate_holder = None
    assert details.certificate_holder is None or type(details.certificate_holder).__name__ == "CertificateHolder"
    del details


def test_a_missing_entry_of_the_base_disables_the_flow_options():
    run_python("""
        import tazvel.mirvo as m
        s = m.saving
        for cls in (s.OdtSaveOptions, s.OoxmlSaveOptions, s.RtfSaveOptions, s.WordML2003SaveOptions):
            try:
                cls()
            except TypeError as e:
                assert str(e) == "one or more refereced type is not initialized", e
                assert "Method 'btp_IsAssignable' not found" in str(e.__cause__)
            else:
                raise AssertionError(cls)
        s.DigitalSignatureDetails(None, None)  # a record depends on no other class
    """, TZREF_HIDE=NS + "WrpCs_SaveOpti_BC7E48C7.btp_IsAssignable").check()
