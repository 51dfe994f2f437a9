"""Font and FontFamily: the constructor orders, the height and LOGFONT
members, the read-only properties, the family metrics and static values."""
import pytest

from conftest import logged_calls, run_python
from vistrel.capsules import handle_of

FONT = "WrpNs_System.WrpNs_Drawing.WrpCs_Font_8ED31EB6"
FAMILY = "WrpNs_System.WrpNs_Drawing.WrpCs_FontFami_407D7D71"


def constructed(tzref, cls):
    return [e for e in logged_calls(tzref, cls) if e.startswith("ctor")]


@pytest.mark.parametrize("make, entry", [
    (lambda v, f: v.Font(v.Font("A", 1), v.FontStyle.BOLD), "ctor_000_Font(System.Drawing.Font, 1)"),
    (lambda v, f: v.Font(None, v.FontStyle.ITALIC), "ctor_000_Font(null, 2)"),
    (lambda v, f: v.Font(f, 12, v.GraphicsUnit.POINT), "ctor_001_Font(System.Drawing.FontFamily, 12.000000, 3)"),
    (lambda v, f: v.Font("A", 12, v.GraphicsUnit.PIXEL), "ctor_002_Font('A', 12.000000, 2)"),
    (lambda v, f: v.Font(f, 12), "ctor_003_Font(System.Drawing.FontFamily, 12.000000)"),
    (lambda v, f: v.Font(None, 12), "ctor_003_Font(null, 12.000000)"),
    (lambda v, f: v.Font(f, 1.5, v.FontStyle.BOLD), "ctor_004_Font(System.Drawing.FontFamily, 1.500000, 1)"),
    (lambda v, f: v.Font(f, 1, v.FontStyle.BOLD, v.GraphicsUnit.PIXEL),
     "ctor_005_Font(System.Drawing.FontFamily, 1.000000, 1, 2)"),
    (lambda v, f: v.Font(f, 1, v.FontStyle.BOLD, v.GraphicsUnit.PIXEL, 255),
     "ctor_006_Font(System.Drawing.FontFamily, 1.000000, 1, 2, 255)"),
    (lambda v, f: v.Font(f, 1, v.FontStyle.BOLD, v.GraphicsUnit.PIXEL, 0, True),
     "ctor_007_Font(System.Drawing.FontFamily, 1.000000, 1, 2, 0, true)"),
    (lambda v, f: v.Font("A", 12), "ctor_008_Font('A', 12.000000)"),
    (lambda v, f: v.Font(family_name="A", em_size=2, style=v.FontStyle.UNDERLINE), "ctor_009_Font('A', 2.000000, 4)"),
    (lambda v, f: v.Font("A", 2, v.FontStyle.BOLD, v.GraphicsUnit.INCH), "ctor_010_Font('A', 2.000000, 1, 4)"),
    (lambda v, f: v.Font("A", 2, v.FontStyle.BOLD, v.GraphicsUnit.INCH, 1), "ctor_011_Font('A', 2.000000, 1, 4, 1)"),
    (lambda v, f: v.Font("A", 2, v.FontStyle.BOLD, v.GraphicsUnit.INCH, 1, False),
     "ctor_012_Font('A', 2.000000, 1, 4, 1, false)"),
])
def test_font_constructor_order(vistrel, logged, make, entry):
    family = vistrel.FontFamily("A")
    logged.log_clear()
    font = make(vistrel, family)
    assert type(font) is vistrel.Font and constructed(logged, FONT)[-1] == entry


def test_no_fitting_font_constructor(vistrel):
    with pytest.raises(TypeError) as caught:
        vistrel.Font()
    messages = caught.value.args[0]
    assert len(messages) == 13 and messages[0] == "function missing required argument 'prototype' (pos 1)"
    with pytest.raises(TypeError) as caught:
        vistrel.Font("A", 12, 0, 0)  # plain ints are no members
    assert caught.value.args[0][10] == "can't build FontStyle value from 'int'"


def test_font_refuses_a_bool_char_set_and_an_int_vertical_flag(vistrel):
    v = vistrel
    with pytest.raises(TypeError) as caught:
        v.Font("A", 1, v.FontStyle.BOLD, v.GraphicsUnit.PIXEL, True)
    assert caught.value.args[0][11] == "integer argument expected, got 'bool'"
    with pytest.raises(TypeError) as caught:
        v.Font("A", 1, v.FontStyle.BOLD, v.GraphicsUnit.PIXEL, 1, 1)
    assert caught.value.args[0][12] == "can't build bool from 'int'"


def test_font_members(vistrel, logged, no_leaks):
    v = vistrel
    font = v.Font("Serif", 12)
    logged.log_clear()
    assert [font.get_height(None), font.get_height(dpi=96), font.get_height()] == [0.0, 0.0, 0.0]
    font.get_height(graphics=None)
    font.to_log_font([1], None)
    font.to_log_font(log_font=7)
    copy = font.clone()
    made = v.Font.from_log_font(lf=None)
    assert type(made) is v.Font
    assert logged_calls(logged, FONT) == [
        "call_000_GetHeight(null)", "call_001_GetHeight(96.000000)", "call_002_GetHeight()", "call_000_GetHeight(null)",
        "call_000_ToLogFont(<python>, null)", "call_001_ToLogFont(7)", "call_000_Clone()", "call_000_FromLogFont(null)"]
    with pytest.raises(TypeError) as caught:
        font.get_height("x")
    assert caught.value.args[0] == ["can't build Graphics value from 'str'", "numeric argument expected, got 'str'",
                                    "function takes at most 0 arguments (1 given)"]
    with pytest.raises(TypeError) as caught:
        font.to_log_font()
    assert len(caught.value.args[0]) == 2
    del font, copy, made


def test_font_properties(vistrel, no_leaks):
    v = vistrel
    family = v.FontFamily("Serif")
    font = v.Font(family, 12.5, v.FontStyle.BOLD)
    assert font.size == 12.5 and font.style is v.FontStyle.BOLD and font.font_family is not family
    assert type(font.font_family) is v.FontFamily
    other = v.Font("Mono", 3, v.FontStyle.ITALIC, v.GraphicsUnit.INCH, 200, True)
    assert (other.name, other.unit, other.gdi_char_set, other.gdi_vertical_font) == \
        ("Mono", v.GraphicsUnit.INCH, 200, True)
    assert type(other.unit) is v.GraphicsUnit
    assert [font.bold, font.italic, font.strikeout, font.underline, font.is_system_font] == [False] * 5
    assert (font.original_font_name, font.system_font_name, font.height, font.size_in_points) == ("", "", 0, 0.0)
    for name in ("size", "name", "style"):
        with pytest.raises(AttributeError) as caught:
            setattr(font, name, 1)
        assert "deletion" not in str(caught.value)
        with pytest.raises(AttributeError):
            delattr(font, name)
    handle = handle_of(v, "System.Drawing.Font", font)
    with font as entered:
        assert entered is font
    with pytest.raises(TypeError, match=r"^can't build Font value from 'tazvel.vistrel.FontFamily'$"):
        handle_of(v, "System.Drawing.Font", family)
    assert handle is not None
    del family, font, other, entered


@pytest.mark.parametrize("make, entry", [
    (lambda v: v.FontFamily("Serif"), "ctor_000_FontFamily('Serif')"),
    (lambda v: v.FontFamily(None), "ctor_000_FontFamily(null)"),
    (lambda v: v.FontFamily("Serif", v.text.InstalledFontCollection()),
     "ctor_001_FontFamily('Serif', System.Drawing.Text.InstalledFontCollection)"),
    (lambda v: v.FontFamily(name="Serif", font_collection=v.text.PrivateFontCollection()),
     "ctor_001_FontFamily('Serif', System.Drawing.Text.PrivateFontCollection)"),
    (lambda v: v.FontFamily(v.text.GenericFontFamilies.MONOSPACE), "ctor_002_FontFamily(2)"),
])
def test_family_constructors(vistrel, logged, make, entry):
    family = make(vistrel)
    assert type(family) is vistrel.FontFamily and constructed(logged, FAMILY)[-1] == entry


def test_no_fitting_family_constructor(vistrel):
    with pytest.raises(TypeError) as caught:
        vistrel.FontFamily(1)
    assert caught.value.args[0] == ["can't build String from 'int'", "can't build String from 'int'",
                                    "can't build GenericFontFamilies value from 'int'"]


def test_family_members(vistrel, logged, no_leaks):
    v = vistrel
    family = v.FontFamily("Serif")
    logged.log_clear()
    assert family.get_name(1033) == "" and family.name == "Serif"
    assert family.is_style_available(v.FontStyle.BOLD) is False
    assert [family.get_em_height(v.FontStyle.REGULAR), family.get_cell_ascent(style=v.FontStyle.BOLD),
            family.get_cell_descent(v.FontStyle.ITALIC), family.get_line_spacing(v.FontStyle.STRIKEOUT)] == [0] * 4
    assert logged_calls(logged, FAMILY)[:6] == [
        "call_000_GetName(1033)", "get_Name", "call_000_IsStyleAvailable(1)", "call_000_GetEmHeight(0)",
        "call_000_GetCellAscent(1)", "call_000_GetCellDescent(2)"]
    for call, message in [(lambda: family.get_name(1.0), "integer argument expected, got 'float'"),
                          (lambda: family.get_em_height(1), "can't build FontStyle value from 'int'"),
                          (lambda: v.FontFamily.get_families(1), "can't build Graphics value from 'int'")]:
        with pytest.raises(TypeError, match="^%s$" % message):
            call()
    del family


def test_family_static_values(vistrel, logged, no_leaks):
    v = vistrel
    first, second = v.FontFamily.generic_serif, v.FontFamily.generic_serif
    assert type(first) is v.FontFamily and first is not second
    assert type(v.FontFamily.generic_sans_serif) is v.FontFamily
    assert type(v.FontFamily("x").generic_monospace) is v.FontFamily
    families = v.FontFamily.families
    assert type(families).__name__ == "_ArrayWrapper_614F70D3" and len(families) == 0
    assert type(v.FontFamily.get_families(None)).__name__ == "_ArrayWrapper_614F70D3"
    with pytest.raises(TypeError, match="immutable type"):
        v.FontFamily.generic_serif = first
    assert [e for e in logged_calls(logged, FAMILY) if e.startswith(("getsa", "call"))] == [
        "getsa_GenericSerif", "getsa_GenericSerif", "getsa_GenericSansSerif", "getsa_GenericMonospace",
        "getsa_Families", "call_000_GetFamilies(null)"]
    del first, second, families


def test_an_unbound_disposable_host_makes_fonts_unusable():
    run_python("""
        import pytest
        import tazvel.vistrel as v
        for attempt in (lambda: v.Font("A", 1), lambda: v.Font.from_log_font(None), lambda: v.FontFamily("A"),
                        lambda: v.FontFamily.generic_serif, lambda: v.FontFamily.get_families(None)):
            with pytest.raises(TypeError, match="one or more refereced type is not initialized") as caught:
                attempt()
            assert "btp_TypeOf" in str(caught.value.__cause__)
    """, TZREF_HIDE="Tazvel.Braxil.Interop.SiApiDisposable.btp_TypeOf").check()
