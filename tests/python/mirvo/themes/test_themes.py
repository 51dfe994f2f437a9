"""A theme beyond the shared pattern: its colours cross as the graphics
module's colours, its font names as strings, and every read is a new object
that asks the managed side again."""
import pytest

from conftest import logged_calls as calls

NS = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Themes."


def test_theme_colours_are_graphics_colours(mirvo, vistrel, tzref, no_leaks):
    themes = mirvo.themes
    theme = themes.Theme()
    colors = theme.colors
    assert type(colors) is themes.ThemeColors and type(theme.major_fonts) is themes.ThemeFonts
    assert theme.colors is not colors  # a new object at every read
    first, second = colors.accent1, colors.accent1
    assert type(first) is vistrel.Color and first is not second
    red = vistrel.Color.red
    tzref.log_enable(True)
    colors.accent2 = red
    assert calls(tzref, NS + "WrpCs_ThemeCol_8A6F8FF5") == ["set_Accent2(System.Drawing.Color)"]
    assert colors.accent2 == red and red.r == 255  # the caller's colour stays usable
    for bad in (None, 0xFF0000, "red"):
        with pytest.raises(TypeError, match=r"^can't build Color value from '%s'$" % type(bad).__name__):
            colors.hyperlink = bad
    with pytest.raises(AttributeError, match=r"^'tazvel.mirvo.themes.ThemeColors' object does not support "
                                             r"deletion of 'hyperlink' property$"):
        del colors.hyperlink
    with pytest.raises(AttributeError):
        theme.colors = colors
    with pytest.raises(TypeError):
        themes.Theme(1)
    for cls in (themes.ThemeColors, themes.ThemeFonts):
        with pytest.raises(TypeError, match=r"^type has no available constructor$"):
            cls()
    del theme, colors, first, second, red


def test_theme_fonts_and_the_document_theme(mirvo, tzref, no_leaks):
    themes = mirvo.themes
    fonts = mirvo.Document().theme.minor_fonts
    fonts.latin = "Body Font"
    assert fonts.latin == "Body Font"
    tzref.log_enable(True)
    fonts.east_asian = None
    assert calls(tzref, NS + "WrpCs_ThemeFon_F48CE257") == ["set_EastAsian(null)"]
    with pytest.raises(TypeError, match=r"^can't build String from 'int'$"):
        fonts.complex_script = 1
    with pytest.raises(AttributeError, match=r"does not support deletion of 'latin' property$"):
        del fonts.latin
    assert themes.ThemeColor(-1) is themes.ThemeColor.NONE and themes.ThemeFont.MINOR == 2
    del fonts
