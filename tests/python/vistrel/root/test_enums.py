"""The enumerations of the drawing surface and of text layout."""
import ctypes
import enum

import pytest

from conftest import run_python
from vistrel.capsules import TO_MANAGED, TO_PYTHON_INT, table

# name, base, number of distinct members, first member and its value, last member and its value
ENUMS = [
    ("ContentAlignment", enum.IntEnum, 9, ("TOP_LEFT", 1), ("BOTTOM_RIGHT", 1024)),
    ("GraphicsUnit", enum.IntEnum, 7, ("WORLD", 0), ("MILLIMETER", 6)),
    ("RotateFlipType", enum.IntEnum, 8, ("ROTATE_NONE_FLIP_NONE", 0), ("ROTATE_270_FLIP_X", 7)),
    ("CopyPixelOperation", enum.IntEnum, 17, ("BLACKNESS", 66), ("WHITENESS", 16711778)),
    ("FontStyle", enum.IntFlag, 5, ("REGULAR", 0), ("STRIKEOUT", 8)),
    ("StringAlignment", enum.IntEnum, 3, ("NEAR", 0), ("FAR", 2)),
    ("StringDigitSubstitute", enum.IntEnum, 4, ("USER", 0), ("TRADITIONAL", 3)),
    ("StringFormatFlags", enum.IntFlag, 9, ("DIRECTION_RIGHT_TO_LEFT", 1), ("NO_CLIP", 16384)),
    ("StringTrimming", enum.IntEnum, 6, ("NONE", 0), ("ELLIPSIS_PATH", 5)),
    ("StringUnit", enum.IntEnum, 8, ("WORLD", 0), ("EM", 32)),
]


MANAGED_NAMESPACES = {"tazvel.vistrel": "System.Drawing", "tazvel.vistrel.text": "System.Drawing.Text",
                      "tazvel.vistrel.drawing2d": "System.Drawing.Drawing2D",
                      "tazvel.vistrel.imaging": "System.Drawing.Imaging"}


def converters(module, cls):
    _, slots = table(vars(module)["_C_APIT_%s.%s" % (MANAGED_NAMESPACES[module.__name__], cls.__name__)])
    to_managed, to_python = TO_MANAGED(slots[0]), TO_PYTHON_INT(slots[1])

    def to_int(value):
        out = ctypes.c_int32(12345)
        assert to_managed(value, ctypes.addressof(out)) == 1
        return out.value

    return to_int, to_python


def assert_round_trip(module, cls, members, refused):
    """Each member converts to its value and back to itself; each refused
    (value, type name) fails with the enumeration's message."""
    to_int, to_python = converters(module, cls)
    for member in members:
        assert to_int(member) == member.value and to_python(member.value) is member
    for value, shown in refused:
        with pytest.raises(TypeError, match=r"^can't build %s value from '%s'$" % (cls.__name__, shown)):
            to_int(value)


@pytest.mark.parametrize("name, base, count, first, last", ENUMS)
def test_members_and_round_trip(vistrel, name, base, count, first, last):
    cls = getattr(vistrel, name)
    members = list(dict.fromkeys(cls.__members__.values()))  # a flag's iteration leaves its zero out
    assert issubclass(cls, base) and len(members) == count
    assert (members[0].name, members[0].value) == first and (members[-1].name, members[-1].value) == last
    other = vistrel.ContentAlignment if name != "ContentAlignment" else vistrel.GraphicsUnit
    assert_round_trip(vistrel, cls, members, [(1, "int"), (None, "NoneType"), (list(other)[0], other.__name__)])


def test_aliases_and_signed_values(vistrel):
    r = vistrel.RotateFlipType
    assert r.ROTATE_180_FLIP_XY is r.ROTATE_NONE_FLIP_NONE and r.ROTATE_NONE_FLIP_Y is r.ROTATE_180_FLIP_X
    assert len(r.__members__) == 16
    _, to_python = converters(vistrel, r)
    assert to_python(6).name == "ROTATE_180_FLIP_X"
    c = vistrel.CopyPixelOperation
    to_int, to_python = converters(vistrel, c)
    assert c.NO_MIRROR_BITMAP == -2147483648 and to_int(c.NO_MIRROR_BITMAP) == -2147483648
    assert to_python(-2147483648) is c.NO_MIRROR_BITMAP and c.SOURCE_COPY == 0x00CC0020
    assert vistrel.GraphicsUnit.PIXEL + 1 == 3


@pytest.mark.parametrize("name, value", [("ContentAlignment", 3), ("StringUnit", 7), ("GraphicsUnit", 7)])
def test_a_value_without_member(vistrel, name, value):
    _, to_python = converters(vistrel, getattr(vistrel, name))
    with pytest.raises(ValueError):
        to_python(value)


def test_flags_combine_and_zero(vistrel):
    f = vistrel.StringFormatFlags
    to_int, to_python = converters(vistrel, f)
    assert to_int(f.NO_WRAP | f.LINE_LIMIT) == 12288
    empty = to_python(0)
    assert type(empty) is f and empty == 0 and to_int(empty) == 0
    style = vistrel.FontStyle
    to_int, to_python = converters(vistrel, style)
    assert to_python(3) == style.BOLD | style.ITALIC and to_int(style.BOLD | style.UNDERLINE) == 5


def test_names_none_are_ordinary_members(vistrel):
    assert vistrel.StringDigitSubstitute.NONE == 1 and vistrel.StringTrimming.NONE == 0
    assert vistrel.StringTrimming.NONE is not None


def test_helpers_without_the_managed_side(vistrel):
    g = vistrel.GraphicsUnit
    assert g._cast_to(5).status == 0 and g._cast_to(5).value is None
    assert g._is_assignable(None) is False and g.PIXEL._cast_from(None).value is None
    assert g._velqoru_asserttp() is Ellipsis and g.PIXEL._velqoru_asserttp() is Ellipsis
    with pytest.raises(TypeError, match=r"^_reinterpret_obj\(\) expects a \.Net Object argument, got a int object$"):
        g._reinterpret_obj(5)


def test_an_unbound_host_refuses_the_gated_helpers_only():
    run_python("""
        import pytest
        import tazvel.vistrel as v
        g = v.GraphicsUnit
        for call in (g._type_of, lambda: g._cast_to(None), lambda: g.PIXEL.get_type()):
            with pytest.raises(TypeError, match="btp_CastAs"):
                call()
        assert g.PIXEL + 1 == 3 and g.PIXEL._cast_from(1).status == 0 and g._velqoru_asserttp() is Ellipsis
    """, TZREF_HIDE="WrpNs_System.WrpNs_Drawing.WrpCs_Graphics_F6866C74.btp_CastAs").check()
