"""Font: character formatting, its graphics colours, and the font substitution warning."""
import re
import sys
import types

import pytest

import _wrapprobe as w
from conftest import logged_calls, run_python

FONT = "WrpNs_Tazvel.WrpNs_Mirvo.WrpCs_Font_8ED31EB6"


def calls(tzref, cls=FONT):
    return logged_calls(tzref, cls)


@pytest.fixture
def font(managed, mirvo):
    return managed(mirvo.Font)



def test_neither_class_is_constructible(mirvo):
    for cls in (mirvo.Font, mirvo.FontSubstitutionWarningInfo):
        with pytest.raises(TypeError, match=r"^type has no available constructor$"):
            cls()


@pytest.mark.parametrize("name, value, entry", [
    ("name", "Arial", "set_Name('Arial')"),
    ("name_far_east", None, "set_NameFarEast(null)"),
    ("size_bi", 10.5, "set_SizeBi(10.500000)"),
    ("tint_and_shade", -0.25, "set_TintAndShade(-0.250000)"),
    ("bold", True, "set_Bold(true)"),
    ("snap_to_grid", False, "set_SnapToGrid(false)"),
    ("scaling", 150, "set_Scaling(150)"),
    ("locale_id_far_east", -1, "set_LocaleIdFarEast(-1)"),
    ("underline", "Underline.DOUBLE", "set_Underline(3)"),
    ("theme_font_bi", "themes.ThemeFont.MINOR", "set_ThemeFontBi(2)"),
    ("theme_color", "themes.ThemeColor.NONE", "set_ThemeColor(-1)"),
])
def test_values_cross_by_kind(font, mirvo, tzref, name, value, entry):
    if isinstance(value, str) and "." in value:
        value = eval(value, vars(mirvo))
    tzref.log_enable(True)
    setattr(font, name, value)
    assert calls(tzref) == [entry]
    read = getattr(font, name)
    assert read is value if value is None or isinstance(value, bool) or hasattr(value, "name") else read == value
    assert type(read) is type(value)


def test_numbers_and_enumerations_read_as_their_python_kinds(font, mirvo):
    font.size = 12
    assert font.size == 12.0 and type(font.size) is float
    assert font.underline is mirvo.Underline.NONE  # never set: the managed default
    assert type(font.theme_font) is mirvo.themes.ThemeFont
    assert type(font.number_spacing) is mirvo.NumSpacing
    assert type(font.style_identifier) is mirvo.StyleIdentifier


@pytest.mark.parametrize("name, value, error, message", [
    ("bold", 1, TypeError, "can't build bool from 'int'"),
    ("hidden", None, TypeError, "can't build bool from 'NoneType'"),
    ("size", True, TypeError, "numeric argument expected, got 'bool'"),
    ("size", "12", TypeError, "numeric argument expected, got 'str'"),
    ("scaling", 2**31, OverflowError, "value '2147483648' is out of the INT32 range"),
    ("scaling", True, TypeError, "integer argument expected, got 'bool'"),
    ("underline", 1, TypeError, "can't build Underline value from 'int'"),
    ("text_effect", None, TypeError, "can't build TextEffect value from 'NoneType'"),
    ("theme_font", 1, TypeError, "can't build ThemeFont value from 'int'"),
    ("theme_color", 0, TypeError, "can't build ThemeColor value from 'int'"),
    ("name", 5, TypeError, "can't build String from 'int'"),
    ("style", 1, TypeError, "can't build Style value from 'int'"),
])
def test_refused_values_leave_the_property_unchanged(font, tzref, name, value, error, message):
    before = getattr(font, name)
    tzref.log_enable(True)
    with pytest.raises(error, match="^" + message.replace("(", r"\(").replace(")", r"\)") + "$"):
        setattr(font, name, value)
    assert not [c for c in calls(tzref) if c.startswith("set_")]
    assert getattr(font, name) == before


def test_an_enumeration_of_another_kind_is_refused(font, mirvo):
    with pytest.raises(TypeError, match=r"^can't build Underline value from 'TextEffect'$"):
        font.underline = mirvo.TextEffect.NONE
    with pytest.raises(TypeError, match=r"^can't build ThemeFont value from 'ThemeColor'$"):
        font.theme_font = mirvo.themes.ThemeColor.DARK1


@pytest.mark.parametrize("name", ["auto_color", "line_spacing", "fill", "border", "shading"])
def test_read_only_properties_refuse_assignment(font, name):
    with pytest.raises(AttributeError):
        setattr(font, name, None)


@pytest.mark.parametrize("name", ["bold", "name", "color", "style", "theme_font", "emphasis_mark"])
def test_deleting_a_property_is_refused(font, name):
    with pytest.raises(AttributeError, match=rf"^'tazvel.mirvo.Font' object does not support deletion of '{name}' "
                                             rf"property$"):
        delattr(font, name)


def test_class_properties_wrap_in_their_declared_types(font, mirvo, managed, tzref, no_leaks):
    results = {"fill": mirvo.drawing.Fill, "border": mirvo.Border, "shading": mirvo.Shading,
               "style": mirvo.Style}
    for name, cls in results.items():
        value = getattr(font, name)
        assert type(value) is cls
        assert getattr(font, name) is not value  # every read is a new wrapper
    style = managed(mirvo.Style)
    tzref.log_enable(True)
    font.style = style
    font.style = None
    assert calls(tzref) == ["set_Style(Tazvel.Mirvo.Style)", "set_Style(null)"]
    assert font.style is None
    del style


def test_methods(font, mirvo, tzref):
    tzref.log_enable(True)
    assert font.has_dml_effect(mirvo.TextDmlEffect.SHADOW) is False
    assert font.has_dml_effect(dml_effect_type=mirvo.TextDmlEffect.GLOW) is False
    assert font.clear_formatting() is None
    assert calls(tzref) == ["call_000_HasDmlEffect(2)", "call_000_HasDmlEffect(0)", "call_000_ClearFormatting()"]
    with pytest.raises(TypeError, match=r"^can't build TextDmlEffect value from 'int'$"):
        font.has_dml_effect(1)
    with pytest.raises(TypeError):
        font.has_dml_effect()
    with pytest.raises(TypeError):
        font.clear_formatting(1)


def test_managed_failure_is_raised(font, tzref):
    tzref.throw_on(FONT, "set_Kerning", "System.ArgumentException", "bad kerning")
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.ArgumentException\): bad kerning$"):
        font.kerning = 1.5


# ------------------------------------------------------------------ colours

def test_every_colour_read_is_a_new_graphics_colour(font, graphics, tzref, no_leaks):
    for name in ("color", "auto_color", "underline_color", "highlight_color"):
        first, second = getattr(font, name), getattr(font, name)
        assert type(first) is w.Color and type(second) is w.Color
        assert first is not second and w.variant(first)[1] != w.variant(second)[1]
        del first, second


def test_an_assigned_colour_is_lent_for_the_call(font, graphics, tzref, no_leaks):
    colour = w.wrap_sealed(tzref.new_object("System.Drawing.Color"), w.Color)
    handle = w.variant(colour)[1]
    tzref.log_enable(True)
    font.highlight_color = colour
    assert calls(tzref) == ["set_HighlightColor(System.Drawing.Color)"]
    assert w.variant(colour)[1] == handle and repr(colour)  # still owns its handle
    assert type(font.highlight_color) is w.Color
    del colour


@pytest.mark.parametrize("name", ["color", "underline_color", "highlight_color"])
def test_only_graphics_colours_are_assigned(font, graphics, mirvo, managed, tzref, name):
    tzref.log_enable(True)
    for value, type_name in ((None, "NoneType"), (3, "int"), ("red", "str"),
                             (managed(mirvo.Style), "tazvel.mirvo.Style")):
        with pytest.raises(TypeError, match=rf"^can't build Color value from '{type_name}'$"):
            setattr(font, name, value)
    assert not [c for c in calls(tzref) if c.startswith("set_")]


def test_a_colour_read_without_the_graphics_type_releases_the_managed_colour(font, tzref, no_leaks, monkeypatch):
    monkeypatch.setitem(sys.modules, "tazvel.vistrel", types.ModuleType("tazvel.vistrel"))
    with pytest.raises(ImportError):
        font.color
    with pytest.raises(ImportError):
        font.color = w.wrap_sealed(tzref.new_object("System.Drawing.Color"), w.Color)


@pytest.mark.parametrize("stand_in", [type("Color", (), {}), w.Point])
def test_a_colour_crosses_only_as_the_graphics_colour_type(font, graphics, tzref, no_leaks, stand_in):
    """A class of its own or another graphics type put in place of the colour
    type is refused both ways; the managed colour read is released."""
    graphics.Color = stand_in
    message = "^" + re.escape(f"tazvel.vistrel.Color must be the module's bound type, not {stand_in!r}") + "$"
    with pytest.raises(TypeError, match=message):
        font.color
    for value in (stand_in.__new__(stand_in), w.wrap_sealed(tzref.new_object("System.Drawing.Color"), w.Color)):
        with pytest.raises(TypeError, match=message):
            font.color = value
    graphics.Color = w.Color
    assert type(font.color) is w.Color


# ------------------------------------------------------------ the warning info

def test_warning_info_narrows_to_font_substitution(mirvo, managed, tzref, no_leaks):
    info = managed(mirvo.WarningInfo, "Tazvel.Mirvo.FontSubstitutionWarningInfo")
    cast = mirvo.FontSubstitutionWarningInfo._cast_to(info)
    assert cast.status != 0
    narrowed = cast.value
    assert type(narrowed) is mirvo.FontSubstitutionWarningInfo and isinstance(narrowed, mirvo.WarningInfo)
    assert narrowed.reason is mirvo.FontSubstitutionReason.ALTERNATIVE_NAME
    assert narrowed.requested_family_name == "" and narrowed.requested_bold is False
    assert narrowed.requested_italic is False
    assert type(narrowed.resolved_font) is mirvo.fonts.PhysicalFontInfo
    assert mirvo.FontSubstitutionWarningInfo._cast_to(managed(mirvo.WarningInfo)).status == 0
    for name in ("reason", "requested_family_name", "requested_bold", "requested_italic", "resolved_font"):
        with pytest.raises(AttributeError):
            setattr(narrowed, name, None)
    del info, cast, narrowed


def test_font_host_without_an_entry_is_unusable():
    out = run_python(
        f"""
        import tazvel.mirvo as m, tzref, _wrapprobe as w
        handle = tzref.new_object("Tazvel.Mirvo.Font")
        for attempt in (lambda: w.wrap_sealed(handle, m.Font), m.Font._type_of, m.Font):
            try:
                attempt()
            except TypeError as error:
                print(error.__cause__ is None, error)
        print(tzref.type_name_of(handle))
        """, TZREF_HIDE=f"{FONT}.set_Size")
    out.check()
    lines = out.stdout.splitlines()
    assert len(lines) == 4 and len(set(lines[:3])) == 1
    assert lines[0].startswith(f"True While initializing the host for the '{FONT} (Assembly=Selvix.Tazvel.Mirvo)' "
                               "type, an error occurred - Method 'set_Size' not found (error=")
    assert lines[3] == "None"  # the result's handle was released


def test_font_substitution_warning_info_needs_its_base():
    out = run_python(
        """
        import tazvel.mirvo as m
        try:
            m.FontSubstitutionWarningInfo._type_of()
        except TypeError as error:
            print(error)
            print(error.__cause__)
        """, TZREF_HIDE="WrpNs_Tazvel.WrpNs_Mirvo.WrpCs_WarningI_79031A69.btp_TypeOf")
    out.check()
    first, cause = out.stdout.splitlines()
    assert first == "one or more refereced type is not initialized"
    assert "WrpCs_WarningI_79031A69" in cause and "Method 'btp_TypeOf' not found" in cause
