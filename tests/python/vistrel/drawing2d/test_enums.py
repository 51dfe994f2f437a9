"""The enumerations of the drawing2d submodule: members, aliases, signed values and their converters."""
import enum

import pytest

from conftest import run_python
from vistrel.root.test_enums import assert_round_trip, converters

# name, number of names, number of distinct members, first member and its value, last member and its value
ENUMS = [
    ("CombineMode", 6, 6, ("REPLACE", 0), ("COMPLEMENT", 5)),
    ("CompositingMode", 2, 2, ("SOURCE_OVER", 0), ("SOURCE_COPY", 1)),
    ("CompositingQuality", 6, 6, ("INVALID", -1), ("ASSUME_LINEAR", 4)),
    ("CoordinateSpace", 3, 3, ("WORLD", 0), ("DEVICE", 2)),
    ("FlushIntention", 2, 2, ("FLUSH", 0), ("SYNC", 1)),
    ("InterpolationMode", 9, 9, ("INVALID", -1), ("HIGH_QUALITY_BICUBIC", 7)),
    ("MatrixOrder", 2, 2, ("PREPEND", 0), ("APPEND", 1)),
    ("PixelOffsetMode", 6, 6, ("INVALID", -1), ("HALF", 4)),
    ("QualityMode", 4, 4, ("INVALID", -1), ("HIGH", 2)),
    ("SmoothingMode", 6, 6, ("INVALID", -1), ("ANTI_ALIAS", 4)),
    ("WarpMode", 2, 2, ("PERSPECTIVE", 0), ("BILINEAR", 1)),
    ("DashCap", 3, 3, ("FLAT", 0), ("TRIANGLE", 3)),
    ("DashStyle", 6, 6, ("SOLID", 0), ("CUSTOM", 5)),
    ("FillMode", 2, 2, ("ALTERNATE", 0), ("WINDING", 1)),
    ("HatchStyle", 56, 53, ("HORIZONTAL", 0), ("SOLID_DIAMOND", 52)),
    ("LineCap", 11, 11, ("FLAT", 0), ("ANCHOR_MASK", 240)),
    ("LineJoin", 4, 4, ("MITER", 0), ("MITER_CLIPPED", 3)),
    ("LinearGradientMode", 4, 4, ("HORIZONTAL", 0), ("BACKWARD_DIAGONAL", 3)),
    ("PathPointType", 8, 7, ("START", 0), ("CLOSE_SUBPATH", 128)),
    ("PenAlignment", 5, 5, ("CENTER", 0), ("RIGHT", 4)),
    ("PenType", 5, 5, ("SOLID_COLOR", 0), ("LINEAR_GRADIENT", 4)),
    ("WrapMode", 5, 5, ("TILE", 0), ("CLAMP", 4)),
]


def test_the_submodule_holds_all_of_them_in_registration_order(vistrel):
    d2 = vistrel.drawing2d
    added = [name for name, value in vars(d2).items() if isinstance(value, enum.EnumMeta)]
    assert sorted(added) == sorted(name for name, *_ in ENUMS) and len(added) == 22
    assert added[:3] == ["CombineMode", "CompositingMode", "CompositingQuality"] and added[-1] == "MatrixOrder"


@pytest.mark.parametrize("name, names, count, first, last", ENUMS)
def test_members_and_round_trip(vistrel, name, names, count, first, last):
    d2 = vistrel.drawing2d
    cls = getattr(d2, name)
    members = list(cls)
    assert issubclass(cls, enum.IntEnum) and not issubclass(cls, enum.IntFlag)
    assert cls.__module__ == "tazvel.vistrel.drawing2d" and not hasattr(vistrel, name)
    assert len(cls.__members__) == names and len(members) == count
    assert (members[0].name, members[0].value) == first and (members[-1].name, members[-1].value) == last
    assert_round_trip(d2, cls, members, [(members[0].value, "int"), (None, "NoneType"), (True, "bool"),
                                         (vistrel.GraphicsUnit.PIXEL, "GraphicsUnit")])


def test_aliases_are_the_first_member_of_their_value(vistrel):
    d2 = vistrel.drawing2d
    hatch, path = d2.HatchStyle, d2.PathPointType
    assert hatch.LARGE_GRID is hatch.CROSS and hatch.MAX is hatch.CROSS and hatch.MIN is hatch.HORIZONTAL
    assert path.BEZIER3 is path.BEZIER and path["BEZIER3"] is path.BEZIER
    _, to_python = converters(d2, hatch)
    assert to_python(4).name == "CROSS" and hatch.PERCENT05 == 6 and hatch.PERCENT90 == 17
    assert d2.LineCap(255) is d2.LineCap.CUSTOM and [m.name for m in d2.LineCap][-2:] == ["CUSTOM", "ANCHOR_MASK"]
    assert d2.PixelOffsetMode.NONE == 3 and d2.PixelOffsetMode(0) is d2.PixelOffsetMode.DEFAULT


@pytest.mark.parametrize("name", ["CompositingQuality", "InterpolationMode", "PixelOffsetMode", "QualityMode",
                                  "SmoothingMode"])
def test_invalid_crosses_as_minus_one(vistrel, name):
    cls = getattr(vistrel.drawing2d, name)
    to_int, to_python = converters(vistrel.drawing2d, cls)
    assert to_int(cls.INVALID) == -1 and to_python(-1) is cls.INVALID


@pytest.mark.parametrize("name, value", [("SmoothingMode", 5), ("MatrixOrder", 2), ("DashCap", 1),
                                         ("PathPointType", 129)])
def test_a_value_without_member_is_a_value_error(vistrel, name, value):
    _, to_python = converters(vistrel.drawing2d, getattr(vistrel.drawing2d, name))
    with pytest.raises(ValueError):
        to_python(value)


def test_equal_values_of_two_enumerations_stay_apart(vistrel):
    d2 = vistrel.drawing2d
    to_int, _ = converters(d2, d2.DashCap)
    with pytest.raises(TypeError, match=r"^can't build DashCap value from 'LineCap'$"):
        to_int(d2.LineCap.FLAT)
    combined = d2.PathPointType.LINE | d2.PathPointType.CLOSE_SUBPATH
    assert type(combined) is int and combined == 129
    to_int, _ = converters(d2, d2.PathPointType)
    with pytest.raises(TypeError, match=r"^can't build PathPointType value from 'int'$"):
        to_int(combined)


def test_a_missing_entry_of_one_host_leaves_its_namesake_usable():
    run_python("""
        import pytest
        import tazvel.vistrel as v
        d2 = v.drawing2d
        with pytest.raises(TypeError, match="btp_GetType"):
            d2.CompositingMode.SOURCE_COPY.get_type()
        with pytest.raises(TypeError, match="btp_GetType"):
            d2.CompositingMode._type_of()
        assert d2.CompositingQuality.DEFAULT.get_type() is not None
        assert d2.CompositingMode.SOURCE_COPY._cast_from(None).status == 0 and d2.CompositingMode(1).value == 1
    """, TZREF_HIDE="WrpNs_System.WrpNs_Drawing.WrpNs_Drawing2D.WrpCs_Composit_2EE7109A.btp_GetType").check()
