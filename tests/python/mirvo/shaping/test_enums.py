"""The shaping enumerations: the direction's alias, the four-character tags
packed into the values of features, axes and scripts, and the glyph flags,
which combine as a flag set and cross in one unsigned byte."""
import enum

import pytest


def tag(text):
    return int.from_bytes(text.encode("ascii"), "big")


@pytest.mark.parametrize("name, flag, names, size", [
    ("Direction", False, 5, 4), ("FontFeature", False, 33, 33), ("GlyphFlags", True, 3, 3),
    ("ScriptShapingLevel", False, 4, 4), ("UnicodeScript", False, 158, 158), ("VariationAxis", False, 5, 5),
])
def test_kinds_and_sizes(shaping, name, flag, names, size):
    e = getattr(shaping, name)
    assert issubclass(e, enum.IntFlag if flag else enum.IntEnum) and (flag or not issubclass(e, enum.IntFlag))
    assert len(e.__members__) == names and len({m.value for m in e.__members__.values()}) == size


def test_the_direction_alias(shaping):
    d = shaping.Direction
    assert d.LTR is d.DEFAULT and d(0).name == "DEFAULT" and [m.name for m in d] == ["DEFAULT", "RTL", "TTB", "BTT"]


def test_tags_pack_into_the_values(shaping):
    s = shaping
    assert s.FontFeature.KERNING == tag("kern") == 1801810542
    assert s.FontFeature.GLYPH_COMPOSITION_DECOMPOSITION == tag("ccmp")
    sets = [m for m in s.FontFeature if m.name.startswith("STYLISTIC_SET")]
    assert [m.value for m in sets] == [tag("ss%02d" % n) for n in range(1, 21)]
    assert list(s.FontFeature)[-1] is s.FontFeature.KERNING
    assert s.VariationAxis.WEIGHT == tag("wght") and [m.name for m in s.VariationAxis][-2:] == ["WEIGHT", "WIDTH"]
    scripts = list(s.UnicodeScript)
    assert [m.value for m in scripts] == sorted(m.value for m in scripts)
    assert (scripts[0], scripts[-1]) == (s.UnicodeScript.ADLAM, s.UnicodeScript.UNKNOWN)
    assert s.UnicodeScript.LATIN == tag("Latn") and s.UnicodeScript.SIGN_WRITING == tag("Sgnw")


def test_the_glyph_flags_combine_and_cross_in_a_byte(shaping, tzref, no_leaks):
    g = shaping.GlyphFlags
    both = g.UNSAFE_TO_BREAK | g.UNSAFE_TO_CONCAT
    assert type(both) is g and both == 3
    boxed = both._as_uni_enum()
    assert g._cast_to(boxed).value is both and g._cast_as(boxed).value is both
    del boxed
    with pytest.raises(OverflowError, match="^value '256' is out of the UINT8 range$"):
        int.__new__(g, 256)._as_uni_enum()


def test_the_wide_tags_keep_their_thirty_two_bits(shaping, tzref, no_leaks):
    top = shaping.UnicodeScript.UNKNOWN
    boxed = top._as_uni_enum()
    assert shaping.UnicodeScript._cast_to(boxed).value is top
    del boxed
