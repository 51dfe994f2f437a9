"""Font sources: the constructor overloads of the buildable sources, memory
sources from buffers, sources handed to the settings and read back as their
own kinds, and the warning callback a Python class implements."""
import pathlib

import pytest

from conftest import handle_of, logged_calls, push_objects

FONTS = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Fonts."
INTEROP = {"FileFontSource": FONTS + "WrpCs_FileFont_3590153E", "FolderFontSource": FONTS + "WrpCs_FolderFo_FD2645FC",
           "MemoryFontSource": FONTS + "WrpCs_MemoryFo_AACDB483", "SystemFontSource": FONTS + "WrpCs_SystemFo_F65614C6",
           "FontSourceBase": FONTS + "WrpCs_FontSour_26B14B4C", "FontSettings": FONTS + "WrpCs_FontSett_5B6EED4D"}


@pytest.fixture
def fonts(mirvo):
    return mirvo.fonts


@pytest.mark.parametrize("name, args, kwargs, entry", [
    ("FileFontSource", ("a.ttf",), {}, "ctor_000_FileFontSource('a.ttf')"),
    ("FileFontSource", ("a.ttf", 2), {}, "ctor_001_FileFontSource('a.ttf', 2)"),
    ("FileFontSource", ("a.ttf", 2, "k"), {}, "ctor_002_FileFontSource('a.ttf', 2, 'k')"),
    ("FileFontSource", (), {"file_path": "a", "priority": 1}, "ctor_001_FileFontSource('a', 1)"),
    ("FileFontSource", (None,), {}, "ctor_000_FileFontSource(null)"),
    ("FolderFontSource", ("/f", True), {}, "ctor_000_FolderFontSource('/f', true)"),
    ("FolderFontSource", ("/f", False, 4), {}, "ctor_001_FolderFontSource('/f', false, 4)"),
    ("MemoryFontSource", (b"ab",), {}, "ctor_000_MemoryFontSource(<bytes>)"),
    ("MemoryFontSource", (bytearray(b"ab"), 1), {}, "ctor_001_MemoryFontSource(<bytes>, 1)"),
    ("MemoryFontSource", (memoryview(b"ab"), 1, "k"), {}, "ctor_002_MemoryFontSource(<bytes>, 1, 'k')"),
    ("MemoryFontSource", (None,), {}, "ctor_000_MemoryFontSource(null)"),
    ("SystemFontSource", (), {}, "ctor_000_SystemFontSource()"),
    ("SystemFontSource", (5,), {}, "ctor_001_SystemFontSource(5)"),
    ("SystemFontSource", (), {"priority": 5}, "ctor_001_SystemFontSource(5)"),
])
def test_constructor_overloads(fonts, tzref, name, args, kwargs, entry, no_leaks):
    cls = getattr(fonts, name)
    tzref.log_enable(True)
    made = cls(*args, **kwargs)
    assert type(made) is cls and isinstance(made, fonts.FontSourceBase)
    assert logged_calls(tzref, INTEROP[name]) == [entry]
    del made


@pytest.mark.parametrize("name, args, kwargs, count, first", [
    ("FileFontSource", (pathlib.Path("a"),), {}, 3, "can't build String from 'PosixPath'"),
    ("FileFontSource", ("a",), {"cache_key": "k"}, 3, None),
    ("FolderFontSource", ("/f", 1), {}, 2, "can't build bool from 'int'"),
    ("FolderFontSource", ("/f",), {}, 2, None),
    ("MemoryFontSource", ("text",), {}, 3, "can't build byte[] from 'str'"),
    ("SystemFontSource", (True,), {}, 2, None),
])
def test_no_fitting_overload_lists_every_message(fonts, tzref, name, args, kwargs, count, first):
    tzref.log_enable(True)
    with pytest.raises(TypeError) as caught:
        getattr(fonts, name)(*args, **kwargs)
    messages = caught.value.args[0]
    assert isinstance(messages, list) and len(messages) == count
    if first is not None:
        assert messages[0] == first
    assert logged_calls(tzref, INTEROP[name]) == []


def test_system_source_refuses_a_bool_priority(fonts):
    with pytest.raises(TypeError) as caught:
        fonts.SystemFontSource(True)
    assert caught.value.args[0][1] == "integer argument expected, got 'bool'"


def test_memory_source_holds_no_buffer_after_the_call(fonts, no_leaks):
    data = bytearray(b"font")
    source = fonts.MemoryFontSource(data, 1, "key")
    data.extend(b"more")
    strided = memoryview(b"abcdef")[::2]
    with pytest.raises(TypeError) as caught:
        fonts.MemoryFontSource(strided)
    assert len(caught.value.args[0]) == 3
    data.extend(b"again")
    assert type(source.font_data) is bytearray
    del source


@pytest.mark.parametrize("name", ["FontSourceBase", "StreamFontSource", "PhysicalFontInfo"])
def test_types_without_a_constructor(fonts, name):
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        getattr(fonts, name)()


def test_sources_set_and_read_back_as_their_own_kinds(fonts, tzref, no_leaks):
    settings = fonts.FontSettings()
    folder = fonts.FolderFontSource("/fonts", True)
    memory = fonts.MemoryFontSource(b"data")
    system = fonts.SystemFontSource()
    tzref.log_enable(True)
    settings.set_fonts_sources([folder, memory, system])
    settings.set_fonts_sources((folder,), None)
    assert logged_calls(tzref, INTEROP["FontSettings"]) == [
        "call_000_SetFontsSources([Tazvel.Mirvo.Fonts.FolderFontSource, Tazvel.Mirvo.Fonts.MemoryFontSource, "
        "Tazvel.Mirvo.Fonts.SystemFontSource])",
        "call_001_SetFontsSources([Tazvel.Mirvo.Fonts.FolderFontSource], null)"]
    held = settings.get_fonts_sources()
    assert not isinstance(held, list)
    tzref.push_items(handle_of(held), [("object", handle_of(s)) for s in (folder, memory, system)])
    back = list(held)
    assert [type(s) for s in back] == [fonts.FontSourceBase] * 3
    as_folder = back[0].as_folder_font_source()
    assert type(as_folder) is fonts.FolderFontSource and as_folder is not back[0].as_folder_font_source()
    assert back[0].as_file_font_source() is None and back[0].as_memory_font_source() is None
    assert type(back[1].as_memory_font_source()) is fonts.MemoryFontSource
    assert type(back[2].as_system_font_source()) is fonts.SystemFontSource
    assert back[2].as_stream_font_source() is None
    settings.set_fonts_sources(held)
    assert held.__len__() == 3
    del settings, folder, memory, system, held, back, as_folder


@pytest.mark.parametrize("value, message", [
    (3, "can't build Array value from 'int'"),
])
def test_set_fonts_sources_refuses_other_values(fonts, tzref, value, message):
    settings = fonts.FontSettings()
    with pytest.raises(TypeError) as caught:
        settings.set_fonts_sources(value)
    assert caught.value.args[0] == [message, message]


def test_a_source_item_that_is_no_source_fails_the_call(fonts):
    settings = fonts.FontSettings()
    with pytest.raises(TypeError, match="^can't build FontSourceBase value from 'str'$"):
        settings.set_fonts_sources(["folder"])


def test_base_members_act_on_a_derived_source(mirvo, fonts, tzref, no_leaks):
    class Warnings(mirvo.IWarningCallback):
        def warning(self, info):
            pass

    source = fonts.FileFontSource("a.ttf")
    callback = Warnings()
    tzref.log_enable(True)
    source.warning_callback = callback
    assert source.warning_callback is callback
    assert source.type is fonts.FontSourceType.FONT_FILE
    assert source.priority == 0
    fonts_list = source.get_available_fonts()
    source.warning_callback = None
    assert logged_calls(tzref, INTEROP["FontSourceBase"]) == [
        "set_WarningCallback(<python>)", "get_WarningCallback", "get_Priority", "call_000_GetAvailableFonts()",
        "set_WarningCallback(null)"]
    assert logged_calls(tzref, INTEROP["FileFontSource"]) == ["get_Type"]
    assert type(fonts_list).__name__ == "_IListWrapper_01C7B512" and len(fonts_list) == 0
    with pytest.raises(AttributeError, match="^'tazvel.mirvo.fonts.FileFontSource' object does not support deletion "
                                             "of 'warning_callback' property$"):
        del source.warning_callback
    with pytest.raises(TypeError, match="^can't build IWarningCallback value from 'int'$"):
        source.warning_callback = 3
    for name in ("priority", "file_path"):
        with pytest.raises(AttributeError):
            setattr(source, name, 1)
    del source, callback, fonts_list


def test_system_font_folders_are_a_static_array(fonts, mirvo):
    folders = fonts.SystemFontSource.get_system_font_folders()
    assert type(folders).__name__ == "_ArrayWrapper_B3A70401"
    assert type(fonts.SystemFontSource().get_system_font_folders()) is type(folders)
    with pytest.raises(TypeError):
        fonts.SystemFontSource.get_system_font_folders(1)


def test_available_fonts_are_physical_font_infos(fonts, tzref, no_leaks):
    found = push_objects(tzref, fonts.FolderFontSource("/f", False).get_available_fonts(),
                         "Tazvel.Mirvo.Fonts.PhysicalFontInfo", ["Arial", "Serif"])
    infos = list(found)
    assert [type(info) for info in infos] == [fonts.PhysicalFontInfo] * 2 and [repr(i) for i in infos] == ["Arial",
                                                                                                          "Serif"]
    assert type(found[0]) is fonts.PhysicalFontInfo
    rights = infos[0].embedding_licensing_rights
    assert type(rights) is fonts.FontEmbeddingLicensingRights and rights.bitmap_embedding_only is False
    with pytest.raises(TypeError, match="^can't build PhysicalFontInfo value from 'str'$"):
        found.append("Arial")
    del found, infos, rights
