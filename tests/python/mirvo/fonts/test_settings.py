"""Font settings, the shared default instance, fallback and substitution
rules, the font table of a document and the font enumerations."""
import enum
import io
import pathlib

import pytest

from conftest import logged_calls, push_objects

FONTS = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Fonts."
SETTINGS = FONTS + "WrpCs_FontSett_5B6EED4D"
FALLBACK = FONTS + "WrpCs_FontFall_EFD7CBB4"
RULE = FONTS + "WrpCs_FontSubs_0F214EA1"
TABLE = FONTS + "WrpCs_TableSub_EA3FAEC5"
CONFIG = FONTS + "WrpCs_FontConf_0599C59F"
INFO = FONTS + "WrpCs_FontInfo_F858B588"


@pytest.fixture
def fonts(mirvo):
    return mirvo.fonts


@pytest.fixture
def rules(fonts):
    return fonts.FontSettings().substitution_settings


def test_default_instance_is_a_read_only_class_attribute(fonts, tzref, no_leaks):
    tzref.log_enable(True)
    first, second = fonts.FontSettings.default_instance, fonts.FontSettings().default_instance
    assert type(first) is fonts.FontSettings and type(second) is fonts.FontSettings and first is not second
    assert logged_calls(tzref, SETTINGS) == ["getsa_DefaultInstance", "ctor_000_FontSettings()",
                                             "getsa_DefaultInstance"]
    descriptor = fonts.FontSettings.__dict__["default_instance"]
    assert repr(descriptor) == "<attribute 'default_instance' of 'tazvel.mirvo.fonts.FontSettings' objects>"
    assert descriptor.__doc__ is None
    with pytest.raises((AttributeError, TypeError)):
        fonts.FontSettings.default_instance = first
    with pytest.raises(AttributeError):
        first.default_instance = first
    del first, second, descriptor


@pytest.mark.parametrize("args, kwargs", [((1,), {}), ((), {"x": 1})])
def test_font_settings_constructor_takes_nothing(fonts, args, kwargs):
    with pytest.raises(TypeError):
        fonts.FontSettings(*args, **kwargs)


@pytest.mark.parametrize("call, entry", [
    (lambda s: s.set_fonts_folder(None, True), "call_000_SetFontsFolder(null, true)"),
    (lambda s: s.set_fonts_folders(["a", "b"], False), "call_000_SetFontsFolders(['a', 'b'], false)"),
    (lambda s: s.set_fonts_sources([], cache_input_stream=None), "call_001_SetFontsSources([], null)"),
    (lambda s: s.reset_font_sources(), "call_000_ResetFontSources()"),
    (lambda s: s.save_search_cache(io.BytesIO()), "call_000_SaveSearchCache(<python>)"),
])
def test_settings_methods(fonts, tzref, call, entry):
    settings = fonts.FontSettings()
    tzref.log_enable(True)
    call(settings)
    assert logged_calls(tzref, SETTINGS) == [entry]


@pytest.mark.parametrize("call, message", [
    (lambda s: s.set_fonts_folder("f", 1), "can't build bool from 'int'"),
    (lambda s: s.set_fonts_folder(pathlib.Path("f"), True), "can't build String from 'PosixPath'"),
    (lambda s: s.save_search_cache(3), "can't build Stream from 'int'"),
    (lambda s: s.set_fonts_folders(3, True), "can't build Array value from 'int'"),
])
def test_settings_arguments_are_checked_before_the_call(fonts, tzref, call, message):
    settings = fonts.FontSettings()
    tzref.log_enable(True)
    with pytest.raises(TypeError) as caught:
        call(settings)
    assert str(caught.value) == message
    with pytest.raises(TypeError):
        settings.set_fonts_folder("f")
    assert logged_calls(tzref, SETTINGS) == []


@pytest.mark.parametrize("owner, method, value, messages", [
    ("fallback", "load", 3, ["can't build String from 'int'", "can't build Stream from 'int'"]),
    ("fallback", "save", 3, ["can't build Stream from 'int'", "can't build String from 'int'"]),
    ("table", "load", 3, ["can't build String from 'int'", "can't build Stream from 'int'"]),
    ("table", "save", 3, ["can't build String from 'int'", "can't build Stream from 'int'"]),
    ("table", "save", pathlib.Path("x"), ["can't build String from 'PosixPath'", "can't build Stream from 'PosixPath'"]),
])
def test_load_and_save_overload_order(fonts, rules, owner, method, value, messages):
    target = fonts.FontSettings().fallback_settings if owner == "fallback" else rules.table_substitution
    with pytest.raises(TypeError) as caught:
        getattr(target, method)(value)
    assert caught.value.args[0] == messages


@pytest.mark.parametrize("owner, call, interop, entry", [
    ("fallback", lambda t: t.load("f.xml"), FALLBACK, "call_000_Load('f.xml')"),
    ("fallback", lambda t: t.load(io.BytesIO()), FALLBACK, "call_001_Load(<python>)"),
    ("fallback", lambda t: t.save(io.BytesIO()), FALLBACK, "call_000_Save(<python>)"),
    ("fallback", lambda t: t.save(None), FALLBACK, "call_000_Save(null)"),
    ("fallback", lambda t: t.build_automatic(), FALLBACK, "call_000_BuildAutomatic()"),
    ("table", lambda t: t.save(io.BytesIO()), TABLE, "call_001_Save(<python>)"),
    ("table", lambda t: t.save(None), TABLE, "call_000_Save(null)"),
    ("table", lambda t: t.set_substitutes("A", ["B", "C"]), TABLE, "call_000_SetSubstitutes('A', ['B', 'C'])"),
    ("table", lambda t: t.set_substitutes("A", ("B",)), TABLE, "call_000_SetSubstitutes('A', ['B'])"),
    ("table", lambda t: t.add_substitutes(None, None), TABLE, "call_000_AddSubstitutes(null, null)"),
    ("table", lambda t: t.load_linux_settings(), TABLE, "call_000_LoadLinuxSettings()"),
    ("table", lambda t: t.enabled, RULE, "get_Enabled"),
    ("config", lambda t: t.enabled, CONFIG, "get_Enabled"),
    ("config", lambda t: t.is_font_config_available(), CONFIG, "call_000_IsFontConfigAvailable()"),
])
def test_fallback_and_rule_members(fonts, rules, tzref, owner, call, interop, entry):
    target = {"fallback": lambda: fonts.FontSettings().fallback_settings,
              "table": lambda: rules.table_substitution,
              "config": lambda: rules.font_config_substitution}[owner]()
    tzref.log_enable(True)
    call(target)
    assert logged_calls(tzref, interop) == [entry]


def test_substitution_rules_are_their_declared_types(fonts, rules, no_leaks):
    got = {name: getattr(rules, name) for name in ("table_substitution", "font_info_substitution",
                                                    "default_font_substitution", "font_config_substitution",
                                                    "font_name_substitution")}
    assert {name: type(rule).__name__ for name, rule in got.items()} == {
        "table_substitution": "TableSubstitutionRule", "font_info_substitution": "FontInfoSubstitutionRule",
        "default_font_substitution": "DefaultFontSubstitutionRule",
        "font_config_substitution": "FontConfigSubstitutionRule", "font_name_substitution": "FontNameSubstitutionRule"}
    assert all(isinstance(rule, fonts.FontSubstitutionRule) for rule in got.values())
    assert rules.table_substitution is not got["table_substitution"]
    substitutes = got["table_substitution"].get_substitutes("Arial")
    assert not isinstance(substitutes, list) and list(substitutes) == []
    del got, substitutes


def test_rule_setters(fonts, rules, tzref):
    info_rule = rules.font_info_substitution
    default_rule = rules.default_font_substitution
    tzref.log_enable(True)
    info_rule.enabled = False
    default_rule.default_font_name = None
    with pytest.raises(TypeError, match="^can't build bool from 'int'$"):
        info_rule.enabled = 1
    with pytest.raises(TypeError, match="^can't build String from 'bytes'$"):
        default_rule.default_font_name = b"x"
    with pytest.raises(AttributeError, match="^'tazvel.mirvo.fonts.FontInfoSubstitutionRule' object does not support "
                                             "deletion of 'enabled' property$"):
        del info_rule.enabled
    with pytest.raises(TypeError, match="^can't build Array value from 'int'$"):
        rules.table_substitution.set_substitutes("A", 3)
    with pytest.raises(TypeError):
        rules.table_substitution.add_substitutes("A")
    assert logged_calls(tzref, RULE) == ["set_Enabled(false)"]
    assert logged_calls(tzref, FONTS + "WrpCs_DefaultF_64C8865A") == ["set_DefaultFontName(null)"]


@pytest.mark.parametrize("name", ["FontFallbackSettings", "FontSubstitutionSettings", "FontSubstitutionRule",
                                  "TableSubstitutionRule", "FontInfo", "FontInfoCollection",
                                  "FontEmbeddingLicensingRights"])
def test_types_without_a_constructor(fonts, name):
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        getattr(fonts, name)()


def font_table(mirvo, tzref, count):
    """A document's font table holding count new managed font entries."""
    return push_objects(tzref, mirvo.Document().font_infos, "Tazvel.Mirvo.Fonts.FontInfo", ["font"] * count)


def test_font_table_is_indexed_iterated_and_searched(mirvo, fonts, tzref, no_leaks):
    table = font_table(mirvo, tzref, 2)
    assert table.count == 2
    assert [type(info) for info in table] == [fonts.FontInfo, fonts.FontInfo]
    assert type(table[1]) is fonts.FontInfo
    with pytest.raises(IndexError, match="^list index out of range$"):
        table[2]
    with pytest.raises(OverflowError, match=r"^the index \(2147483648\) is out of the INT32 range$"):
        table[2 ** 31]
    with pytest.raises(TypeError):
        len(table)
    with pytest.raises(TypeError):
        table[0] = table[1]
    tzref.log_enable(True)
    assert type(table.get_by_name(None)) is fonts.FontInfo
    assert table.contains(None) is False
    assert logged_calls(tzref, FONTS + "WrpCs_FontInfo_06A018C6") == ["call_000_GetByName(null)",
                                                                      "call_000_Contains(null)"]
    with pytest.raises(TypeError, match="^can't build bool from 'int'$"):
        table.embed_system_fonts = 1
    del table


@pytest.mark.parametrize("name, value, message", [
    ("pitch", 1, "can't build FontPitch value from 'int'"),
    ("pitch", "FAMILY", "can't build FontPitch value from 'FontFamily'"),
    ("family", 1, "can't build FontFamily value from 'int'"),
    ("is_true_type", 1, "can't build bool from 'int'"),
    ("charset", True, None),
    ("panose", "text", None),
])
def test_font_info_setters_refuse_other_values(mirvo, fonts, tzref, name, value, message):
    info = font_table(mirvo, tzref, 1)[0]
    value = fonts.FontFamily.ROMAN if value == "FAMILY" else value
    tzref.log_enable(True)
    with pytest.raises(TypeError) as caught:
        setattr(info, name, value)
    if message is not None:
        assert str(caught.value) == message
    assert logged_calls(tzref, INFO) == []


def test_font_info_members(mirvo, fonts, tzref, no_leaks):
    info = font_table(mirvo, tzref, 1)[0]
    tzref.log_enable(True)
    info.pitch = fonts.FontPitch.FIXED
    info.alt_name = None
    info.panose = None
    info.panose = b"\x01\x02"
    info.get_embedded_font(fonts.EmbeddedFontFormat.OPEN_TYPE, fonts.EmbeddedFontStyle.BOLD_ITALIC)
    info.get_embedded_font_as_open_type(style=fonts.EmbeddedFontStyle.REGULAR)
    assert logged_calls(tzref, INFO) == ["set_Pitch(1)", "set_AltName(null)", "set_Panose(null)",
                                         "set_Panose(<bytes>)", "call_000_GetEmbeddedFont(1, 3)",
                                         "call_000_GetEmbeddedFontAsOpenType(0)"]
    assert info.pitch is fonts.FontPitch.FIXED
    assert info.family is fonts.FontFamily.AUTO
    with pytest.raises(TypeError, match="^can't build EmbeddedFontFormat value from 'int'$"):
        info.get_embedded_font(0, 0)
    with pytest.raises(TypeError, match="^can't build EmbeddedFontFormat value from 'EmbeddedFontStyle'$"):
        info.get_embedded_font(fonts.EmbeddedFontStyle.BOLD, fonts.EmbeddedFontStyle.BOLD)
    with pytest.raises(AttributeError, match="^'tazvel.mirvo.fonts.FontInfo' object does not support deletion of "
                                             "'pitch' property$"):
        del info.pitch
    for name in ("name", "embedding_licensing_rights"):
        with pytest.raises(AttributeError):
            setattr(info, name, None)
    rights = info.embedding_licensing_rights
    assert rights.embedding_usage_permissions is fonts.FontEmbeddingUsagePermissions.INSTALLABLE
    assert rights.no_subsetting is False
    del info, rights


def test_font_enumerations(fonts):
    style = fonts.EmbeddedFontStyle
    assert list(style.__members__) == ["REGULAR", "BOLD", "ITALIC", "BOLD_ITALIC"]
    assert style.BOLD | style.ITALIC is style.BOLD_ITALIC is style(3)
    assert [(m.name, m.value) for m in fonts.FontSourceType] == [
        ("FONT_FILE", 0), ("FONTS_FOLDER", 1), ("MEMORY_FONT", 2), ("SYSTEM_FONTS", 3), ("FONT_STREAM", 4)]
    assert not issubclass(fonts.FontEmbeddingUsagePermissions, enum.Flag) and issubclass(style, enum.IntFlag)
