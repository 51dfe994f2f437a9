"""The static tables: standard and system brushes, pens, colours, fonts and icons."""
import json
import os

import pytest

from conftest import BUILD, run_python

MANIFEST = {t["name"]: t for t in json.load(open(os.path.join(BUILD, "gen", "vistrel", "manifest.json")))["types"]}

# name, result type, member count, some members in their order, static method
TABLES = [
    ("Brushes", "Brush", 141, ["transparent", "alice_blue", "light_goldenrod_yellow", "light_green", "light_gray",
                                "sea_shell", "yellow_green"], None),
    ("Pens", "Pen", 141, ["transparent", "firebrick", "midnight_blue", "yellow_green"], None),
    ("SystemColors", "Color", 33, ["active_border", "control", "control_dark", "control_dark_dark", "control_light",
                                    "control_light_light", "control_text", "inactive_border", "inactive_caption",
                                    "window_text"], None),
    ("SystemBrushes", "Brush", 33, ["control", "control_light_light", "control_light", "control_dark",
                                     "control_dark_dark", "control_text", "inactive_caption", "inactive_border"],
     "from_system_color"),
    ("SystemPens", "Pen", 33, ["control", "control_text", "control_dark", "control_dark_dark", "control_light",
                                "control_light_light", "inactive_border", "inactive_caption"], "from_system_color"),
    ("SystemFonts", "Font", 8, ["caption_font", "default_font", "dialog_font", "icon_title_font", "menu_font",
                                 "message_box_font", "small_caption_font", "status_font"], "get_font_by_name"),
    ("SystemIcons", "Icon", 10, ["application", "asterisk", "error", "exclamation", "hand", "information", "question",
                                  "warning", "win_logo", "shield"], None),
]
HELPERS = ["_type_of", "_cast_to", "_cast_from", "_reinterpret_obj", "_cast_as", "_is_assignable", "get_type",
           "_velqoru_asserttp"]


def fields_of(vistrel, cls):
    return [n for n, d in vars(cls).items() if type(d) is vistrel._FieldDescrType]


@pytest.mark.parametrize("name, result, count, members, method", TABLES)
def test_members_in_their_order(vistrel, no_leaks, name, result, count, members, method):
    cls = getattr(vistrel, name)
    fields = fields_of(vistrel, cls)
    assert len(fields) == count and fields == MANIFEST[name]["fields"]
    assert [f for f in fields if f in members] == members
    own = [n for n, f in vars(cls).items() if callable(f) and not n.startswith("__") and n not in fields]
    assert own == ([method] if method else []) + HELPERS
    first, second = getattr(cls, members[0]), getattr(cls, members[0])
    assert type(first) is getattr(vistrel, result) and first is not second
    descriptor = vars(cls)[members[0]]
    assert repr(descriptor) == "<attribute '%s' of 'tazvel.vistrel.%s' objects>" % (members[0], name)
    assert descriptor.__doc__ is None
    with pytest.raises(TypeError):
        setattr(cls, members[0], None)
    with pytest.raises(TypeError):
        type("Derived", (cls,), {})
    assert not [n for n in vars(vistrel) if n.startswith("_C_API") and n.endswith("." + name)]


@pytest.mark.parametrize("name", [t[0] for t in TABLES])
def test_static_class_helpers(vistrel, name):
    import tazvel.selvane as selvane

    cls = getattr(vistrel, name)
    with pytest.raises(TypeError, match=r"^type has no available constructor$"):
        cls()
    with pytest.raises(TypeError, match=r"^type has no available constructor$"):
        cls(1, key=2)
    assert cls._cast_to(1).status == 0 and cls._cast_as(vistrel.Color.red).status == 0
    assert cls._is_assignable(cls.__new__(cls)) is False and cls._velqoru_asserttp() is True
    with pytest.raises(TypeError, match=r"^cannot convert from  'int' to 'tazvel.vistrel.%s'$" % name):
        cls._reinterpret_obj(5)
    assert type(cls._type_of()) is selvane.Type
    instance = cls.__new__(cls)
    assert instance._cast_from(1).status == 0
    first = fields_of(vistrel, cls)[0]
    assert type(getattr(instance, first)) is type(getattr(cls, first))


def test_system_colours_are_colour_values(vistrel):
    control = vistrel.SystemColors.control
    assert type(control) is vistrel.Color and control == vistrel.SystemColors.control
    assert hash(control) == hash(vistrel.SystemColors.control) and control.is_system_color
    assert control == vistrel.Color.from_known_color(vistrel.KnownColor.CONTROL)


@pytest.mark.parametrize("name, result", [("SystemBrushes", "Brush"), ("SystemPens", "Pen")])
def test_from_system_color(vistrel, no_leaks, name, result):
    cls = getattr(vistrel, name)
    assert type(cls.from_system_color(vistrel.SystemColors.window)) is getattr(vistrel, result)
    assert type(cls.from_system_color(c=vistrel.Color.red)) is getattr(vistrel, result)
    with pytest.raises(TypeError, match=r"^can't build Color value from 'NoneType'$"):
        cls.from_system_color(None)
    for args, kwargs in (((), {}), ((1, 2), {}), ((), {"color": vistrel.Color.red})):
        with pytest.raises(TypeError):
            cls.from_system_color(*args, **kwargs)


def test_get_font_by_name(vistrel, tzref):
    fonts = vistrel.SystemFonts
    tzref.log_enable(True)
    assert type(fonts.get_font_by_name(None)) is vistrel.Font
    assert "WrpNs_System.WrpNs_Drawing.WrpCs_SystemFo_484B4D5C.call_000_GetFontByName(null)" in tzref.log()
    assert type(fonts.get_font_by_name(system_font_name="MenuFont")) is vistrel.Font
    with pytest.raises(TypeError, match=r"^can't build String from 'int'$"):
        fonts.get_font_by_name(5)
    with pytest.raises(TypeError):
        fonts.get_font_by_name(name="MenuFont")


def test_a_missing_entry_fails_every_gated_use():
    run_python("""
        import pytest, tazvel.vistrel as v
        for use in (lambda: v.Brushes.transparent, v.Brushes, v.Brushes._type_of):
            with pytest.raises(TypeError, match="Method 'getsa_Teal' not found") as raised:
                use()
            assert raised.value.__cause__ is None and raised.value.__context__ is None
        assert v.Brushes._cast_to(1).status == 0 and v.Brushes._is_assignable(1) is False
        assert type(v.Pens.teal) is v.Pen
    """, TZREF_HIDE="WrpNs_System.WrpNs_Drawing.WrpCs_Brushes_05E75FF6.getsa_Teal").check()


def test_an_invalid_result_type_fails_the_read_and_releases_the_handle():
    run_python("""
        import gc, pytest, tzref, tazvel.vistrel as v
        gc.collect()
        before = tzref.live_handles()
        with pytest.raises(TypeError, match="WrpCs_Pen_46CC5D23"):
            v.Pens.red
        with pytest.raises(TypeError, match="WrpCs_Pen_46CC5D23"):
            v.SystemPens.from_system_color(v.Color.red)
        gc.collect()
        assert tzref.live_handles() == before
        assert type(v.Brushes.red) is v.Brush
    """, TZREF_HIDE="WrpNs_System.WrpNs_Drawing.WrpCs_Pen_46CC5D23.btp_TypeOf").check()
