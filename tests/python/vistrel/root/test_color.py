"""Color, KnownColor and ColorTranslator; graphics values in the document module."""
import json
import os

import pytest

from conftest import BUILD, run_python

MANIFEST = json.load(open(os.path.join(BUILD, "gen", "vistrel", "manifest.json")))
KNOWN = next(t for t in MANIFEST["types"] if t["name"] == "KnownColor")


def named_colours(vistrel):
    cls = vistrel.Color
    return [n for n, d in vars(cls).items() if type(d) is vistrel._FieldDescrType and n != "EMPTY"]


def test_the_named_colours_and_their_order(vistrel):
    names = named_colours(vistrel)
    assert len(names) == 141 and names[0] == "transparent" and names[1] == "alice_blue"
    assert names[-1] == "yellow_green" and list(vars(vistrel.Color)).index("EMPTY") > list(vars(vistrel.Color)).index(
        "yellow_green")
    assert names.index("light_green") + 1 == names.index("light_gray")
    # the known colours 27 to 167 carry the same names, with gray before green
    known = [n.lower() for n, v in KNOWN["members"] if 27 <= v <= 167]
    assert sorted(known) == sorted(names)
    assert known.index("light_gray") + 1 == known.index("light_green")
    assert not hasattr(vistrel.Color, "RED") and not hasattr(vistrel.Color, "LightGreen")


@pytest.mark.parametrize("name, argb", [("red", -65536), ("transparent", 0x00FFFFFF), ("black", -16777216),
                                        ("light_gray", -2894893), ("yellow_green", -6632142)])
def test_named_colours_are_known_colours(vistrel, name, argb):
    colour = getattr(vistrel.Color, name)
    assert colour is not getattr(vistrel.Color, name) and colour == getattr(vistrel.Color(), name)
    assert colour.to_argb() == argb and colour.is_known_color and colour.is_named_color and not colour.is_system_color
    assert colour == vistrel.Color.from_known_color(getattr(vistrel.KnownColor, name.upper()))
    assert colour.to_known_color() is getattr(vistrel.KnownColor, name.upper())


def test_known_color_members(vistrel):
    k = vistrel.KnownColor
    assert len(k) == 174 and (k.ACTIVE_BORDER, k.TRANSPARENT, k.YELLOW_GREEN, k.MENU_HIGHLIGHT) == (1, 27, 167, 174)
    assert (k.LIGHT_GRAY, k.LIGHT_GREEN, k.RED) == (95, 96, 141) and k(141) is k.RED
    with pytest.raises(ValueError):
        k(0)
    assert k._velqoru_asserttp() is Ellipsis and k.RED._cast_from(1).status == 0 and k._cast_to(1).status == 0


def test_known_color_helpers(vistrel):
    import tazvel.selvane as selvane

    k = vistrel.KnownColor
    assert type(k._type_of()) is selvane.Type and type(k.RED.get_type()) is selvane.Type
    assert type(k.RED._as_uni_enum()) is selvane.Enum
    assert k._is_assignable(1) is False and k._cast_as(None).status == 0
    with pytest.raises(TypeError, match=r"expects a .Net Object argument, got a int object"):
        k._reinterpret_obj(1)


def test_equality_follows_the_managed_side(vistrel):
    c = vistrel.Color
    # a named colour is not the unnamed colour of the same value, as the managed Equals says
    assert c.red != c.from_argb(255, 255, 0, 0) and c.red.to_argb() == c.from_argb(255, 255, 0, 0).to_argb()
    assert c.from_argb(255, 255, 0, 0) == c.from_argb(-65536) == c(255, 0, 0) == c(255, 255, 0, 0)
    assert hash(c.red) == hash(c.from_name("Red")) and c.red == c.from_name("red")
    assert str(c.red) == "Color [Red]" and str(c.from_argb(1, 2, 3, 4)) == "Color [A=1, R=2, G=3, B=4]"
    assert c.EMPTY != c.from_argb(0) and c().is_empty and not c.from_argb(0).is_empty


@pytest.mark.parametrize("args, kwargs, text", [
    ((-16711936,), {}, "Color [A=255, R=0, G=255, B=0]"),
    ((1, 2, 3, 4), {}, "Color [A=1, R=2, G=3, B=4]"),
    ((128, "Color.red"), {}, "Color [A=128, R=255, G=0, B=0]"),
    ((), {"alpha": 128, "base_color": "Color.red"}, "Color [A=128, R=255, G=0, B=0]"),
    ((1, 2, 3), {}, "Color [A=255, R=1, G=2, B=3]"),
])
def test_from_argb_overloads(vistrel, args, kwargs, text):
    resolve = lambda a: eval(a, vars(vistrel)) if isinstance(a, str) else a
    colour = vistrel.Color.from_argb(*map(resolve, args), **{k: resolve(a) for k, a in kwargs.items()})
    assert str(colour) == text
    assert vistrel.Color.from_argb(colour.to_argb()) == vistrel.Color.from_argb(colour.a, colour.r, colour.g, colour.b)


@pytest.mark.parametrize("value", [2 ** 31, 1.5, True])
def test_from_argb_refuses_every_overload(vistrel, value):
    with pytest.raises(TypeError) as raised:
        vistrel.Color.from_argb(value)
    assert len(raised.value.args[0]) == 4
    if value == 2 ** 31:
        assert raised.value.args[0][0] == "value '2147483648' is out of the INT32 range"


def test_components_and_names(vistrel, tzref):
    c = vistrel.Color.from_argb(200, 255, 128, 0)
    assert (c.a, c.r, c.g, c.b) == (200, 255, 128, 0) and c.to_argb() < 0 and c.name == "c8ff8000"
    assert vistrel.Color.red.name == "Red" and vistrel.Color.from_name("nothing").name == "nothing"
    assert abs(c.get_brightness() - 0.5) < 1e-6 and c.get_saturation() == 1.0 and abs(c.get_hue() - 30.12) < 0.01
    for name in ("r", "a", "name", "is_empty"):
        with pytest.raises(AttributeError):
            setattr(c, name, 1)
    with pytest.raises(AttributeError):
        del c.r
    with pytest.raises(TypeError, match=r"^can't build KnownColor value from 'int'$"):
        vistrel.Color.from_known_color(141)
    with pytest.raises(TypeError, match=r"^can't build String from 'int'$"):
        vistrel.Color.from_name(1)
    tzref.log_enable(True)
    assert type(vistrel.Color.from_name(None)) is vistrel.Color
    assert "WrpNs_System.WrpNs_Drawing.WrpCs_Color_18668428.call_000_FromName" in tzref.log()
    with pytest.raises(TypeError, match=r"^can't build Color value from 'NoneType'$"):
        c.equals(None)
    with pytest.raises(ValueError):
        c.to_known_color()  # no known colour: 0 is no member
    with pytest.raises(RuntimeError, match=r"Proxy error\(System.ArgumentException\)"):
        vistrel.Color.from_argb(256, 0, 0)


def test_color_translator(vistrel):
    t, c = vistrel.ColorTranslator, vistrel.Color
    assert t.to_html(c.red) == t.to_html(c=c.red) == "Red" and t.to_html(c.from_argb(1, 2, 3)) == "#010203"
    assert t.from_html("#102030") == c.from_argb(16, 32, 48) and t.from_html("#abc") == c.from_argb(0xAA, 0xBB, 0xCC)
    assert t.from_html("red") == c.red and t.from_html(None).is_empty
    with pytest.raises(RuntimeError, match=r"^Proxy error"):
        t.from_html("#nothing")
    win32 = t.to_win32(c.from_argb(1, 2, 3))
    assert win32 == 0x030201 and t.from_win32(win_32_color=win32) == c.from_argb(1, 2, 3)
    assert t.from_ole(t.to_ole(c.from_argb(9, 8, 7))) == c.from_argb(9, 8, 7)
    with pytest.raises(TypeError):
        t.from_win32(win32color=1)
    with pytest.raises(TypeError, match=r"^integer argument expected, got 'bool'$"):
        t.from_ole(True)
    with pytest.raises(OverflowError):
        t.from_ole(2 ** 31)
    with pytest.raises(TypeError, match=r"^can't build Color value from 'NoneType'$"):
        t.to_html(None)
    with pytest.raises(TypeError, match=r"^can't build String from 'int'$"):
        t.from_html(1)
    with pytest.raises(TypeError, match=r"^type has no available constructor$"):
        t()
    assert t._cast_to(1).status == t._cast_as(c.red).status == 0 and t._is_assignable(c.red) is False
    with pytest.raises(TypeError, match=r"^cannot convert from  'int' to 'tazvel.vistrel.ColorTranslator'$"):
        t._reinterpret_obj(1)
    assert t._velqoru_asserttp() is True
    assert not any(n.endswith("ColorTranslator") for n in vars(vistrel) if n.startswith("_C_API"))


def test_document_colours_round_trip(vistrel, mirvo, no_leaks):
    doc = mirvo.Document()
    doc.page_color = vistrel.Color.red
    read = doc.page_color
    assert type(read) is vistrel.Color and read == vistrel.Color.red and read is not doc.page_color
    doc.page_color = vistrel.Color.from_argb(1, 2, 3, 4)
    assert doc.page_color.to_argb() == vistrel.Color.from_argb(1, 2, 3, 4).to_argb()
    with pytest.raises(TypeError, match=r"^can't build Color value from 'tazvel.vistrel.Point'$"):
        doc.page_color = vistrel.Point()


def test_a_missing_colour_entry():
    run_python("""
        import pytest, tazvel.vistrel as v
        for use in (lambda: v.Color.red, v.Color, lambda: v.Color.from_argb(1)):
            with pytest.raises(TypeError, match="Method 'getsa_Teal' not found"):
                use()
        assert v.KnownColor.RED == 141 and v.ColorTranslator._is_assignable(1) is False
        with pytest.raises(TypeError, match="getsa_Teal"):
            v.ColorTranslator.to_html(v.SystemColors.control)
    """, TZREF_HIDE="WrpNs_System.WrpNs_Drawing.WrpCs_Color_18668428.getsa_Teal").check()
