"""The enumerations of the text submodule."""
import enum

import pytest

from vistrel.root.test_enums import assert_round_trip

ENUMS = [
    ("GenericFontFamilies", ["SERIF", "SANS_SERIF", "MONOSPACE"], [0, 1, 2]),
    ("HotkeyPrefix", ["NONE", "SHOW", "HIDE"], [0, 1, 2]),
    ("TextRenderingHint", ["SYSTEM_DEFAULT", "SINGLE_BIT_PER_PIXEL_GRID_FIT", "SINGLE_BIT_PER_PIXEL",
                           "ANTI_ALIAS_GRID_FIT", "ANTI_ALIAS", "CLEAR_TYPE_GRID_FIT"], [0, 1, 2, 3, 4, 5]),
]


@pytest.mark.parametrize("name, names, values", ENUMS)
def test_members_live_in_the_submodule(vistrel, name, names, values):
    cls = getattr(vistrel.text, name)
    assert issubclass(cls, enum.IntEnum) and cls.__module__ == "tazvel.vistrel.text"
    assert [m.name for m in cls] == names and [m.value for m in cls] == values
    assert not hasattr(vistrel, name)
    assert_round_trip(vistrel.text, cls, list(cls), [(0, "int")])
