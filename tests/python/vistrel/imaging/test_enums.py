"""The imaging enumerations: members in their order, aliases, flag sets and
the published converter pair."""
import enum

import pytest

from vistrel.root.test_enums import assert_round_trip, converters

# name, base, members (aliases left out), first member and its value, last member and its value
ENUMS = [
    ("ColorAdjustType", enum.IntEnum, 7, ("DEFAULT", 0), ("ANY", 6)),
    ("ColorChannelFlag", enum.IntEnum, 5, ("COLOR_CHANNEL_C", 0), ("COLOR_CHANNEL_LAST", 4)),
    ("ColorMapType", enum.IntEnum, 2, ("DEFAULT", 0), ("BRUSH", 1)),
    ("ColorMatrixFlag", enum.IntEnum, 3, ("DEFAULT", 0), ("ALT_GRAYS", 2)),
    ("ColorMode", enum.IntEnum, 2, ("ARGB_32_MODE", 0), ("ARGB_64_MODE", 1)),
    ("ImageFlags", enum.IntFlag, 14, ("NONE", 0), ("CACHING", 0x20000)),
    ("PaletteFlags", enum.IntFlag, 3, ("HAS_ALPHA", 1), ("HALFTONE", 4)),
    ("EmfPlusRecordType", enum.IntEnum, 248, ("WMF_RECORD_BASE", 0x10000), ("TOTAL", 0x4037)),
    ("EmfType", enum.IntEnum, 3, ("EMF_ONLY", 3), ("EMF_PLUS_DUAL", 5)),
    ("EncoderParameterValueType", enum.IntEnum, 9, ("VALUE_TYPE_BYTE", 1), ("VALUE_TYPE_POINTER", 9)),
    ("EncoderValue", enum.IntEnum, 24, ("COLOR_TYPE_CMYK", 0), ("FRAME_DIMENSION_PAGE", 23)),
    ("ImageCodecFlags", enum.IntFlag, 9, ("ENCODER", 1), ("USER", 0x40000)),
    ("MetafileType", enum.IntEnum, 6, ("INVALID", 0), ("EMF_PLUS_DUAL", 5)),
    ("MetafileFrameUnit", enum.IntEnum, 6, ("PIXEL", 2), ("GDI_COMPATIBLE", 7)),
]


@pytest.fixture
def imaging(vistrel):
    return vistrel.imaging


@pytest.mark.parametrize("name, base, count, first, last", ENUMS)
def test_members_and_round_trip(imaging, name, base, count, first, last):
    cls = getattr(imaging, name)
    members = list(dict.fromkeys(cls.__members__.values()))
    assert issubclass(cls, base) and len(members) == count and cls.__module__ == "tazvel.vistrel.imaging"
    assert (members[0].name, members[0].value) == first and (members[-1].name, members[-1].value) == last
    assert_round_trip(imaging, cls, members, [(1, "int")])


def test_metafile_record_types(imaging):
    record = imaging.EmfPlusRecordType
    assert len(record.__members__) == 253 and len(list(record)) == 248
    assert record(0x4000) is record.EMF_PLUS_RECORD_BASE and record.INVALID is record.EMF_PLUS_RECORD_BASE
    assert record.EMF_PLUS_RECORD_BASE.name == "EMF_PLUS_RECORD_BASE"
    assert (record.MIN, record.MAX, record.EMF_MIN, record.EMF_MAX) == (
        record.HEADER, record.DRAW_DRIVER_STRING, record.EMF_HEADER, record.EMF_CREATE_COLOR_SPACE_W)
    assert record.TOTAL == 0x4037 and record.TOTAL.name == "TOTAL"
    order = list(record)
    assert record.WMF_SET_BK_COLOR == 66049 and order.index(record.WMF_SET_BK_COLOR) < order.index(record.WMF_SET_BK_MODE)
    assert record.WMF_OFFSET_CILP_RGN == 0x10220 and record.EMF_NAMED_ESCPAE == 110
    assert record.WMF_CREATE_REGION == 67327 and max(order) == record.WMF_STRETCH_DIB == 69443
    with pytest.raises(ValueError):
        converters(imaging, record)[1](0x4038)


def test_flag_sets_and_values_without_a_member(imaging):
    flags = imaging.ImageCodecFlags
    to_int, to_python = converters(imaging, flags)
    assert to_int(flags.ENCODER | flags.BUILTIN) == 0x10001
    assert to_python(0x10003) == flags.ENCODER | flags.DECODER | flags.BUILTIN
    empty = to_python(0)
    assert type(empty) is flags and empty == 0 and empty.name is None
    assert imaging.ImageFlags.HAS_REAL_DPI == 4096 and imaging.ImageFlags(0) is imaging.ImageFlags.NONE
    with pytest.raises(ValueError):
        converters(imaging, imaging.MetafileFrameUnit)[1](1)
    with pytest.raises(ValueError):
        converters(imaging, imaging.MetafileType)[1](6)


def test_equal_values_of_two_enumerations_do_not_convert(imaging):
    to_int, _ = converters(imaging, imaging.MetafileType)
    assert imaging.EmfType.EMF_PLUS_ONLY == imaging.MetafileType.EMF_PLUS_ONLY == 4
    with pytest.raises(TypeError, match=r"^can't build MetafileType value from 'EmfType'$"):
        to_int(imaging.EmfType.EMF_PLUS_ONLY)
