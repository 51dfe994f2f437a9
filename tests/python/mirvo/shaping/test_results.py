"""Glyphs, clusters and axis coordinates: the glyph's 16-bit metrics, the
cluster made from code points and glyphs, its text had on the class for
several clusters and on an instance for itself, and the coordinate's axis
taking only its own members."""
import pytest

from conftest import logged_calls as calls

NS = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Shaping."
CLUSTER = NS + "WrpCs_Cluster_678E01E2"
GLYPH = NS + "WrpCs_Glyph_777D81EA"
AXIS = NS + "WrpCs_Variatio_C549DF4F"


def test_a_glyph_and_its_sixteen_bit_metrics(shaping, tzref, no_leaks):
    tzref.log_enable(True)
    tzref.log_clear()
    glyph = shaping.Glyph(glyph_index=70000, advance=-32768, advance_offset=32767, ascender_offset=0)
    assert calls(tzref, GLYPH) == ["ctor_000_Glyph(70000, -32768, 32767, 0)"]
    assert isinstance(glyph.advance, int) and type(glyph.clone()) is shaping.Glyph
    assert isinstance(glyph.get_width(1000, 12.5), float)
    del glyph


@pytest.mark.parametrize("args, error, message", [
    ((1, 40000, 0, 0), OverflowError, "^value '40000' is out of the INT16 range$"),
    ((1, -32769, 0, 0), OverflowError, "^value '-32769' is out of the INT16 range$"),
    ((1, 1.5, 0, 0), TypeError, None),
    ((1, 0, 0), TypeError, None),
    ((1, 0, 0, 0, 0), TypeError, None),  # the additional advance is read, never given
])
def test_a_glyph_refuses_what_no_short_holds(shaping, tzref, args, error, message):
    tzref.log_enable(True)
    tzref.log_clear()
    with pytest.raises(error, match=message):
        shaping.Glyph(*args)
    assert not calls(tzref, GLYPH)


def test_a_cluster_of_code_points_and_glyphs(shaping, tzref, no_leaks):
    glyph = shaping.Glyph(5, 10, 0, 0)
    tzref.log_enable(True)
    tzref.log_clear()
    cluster = shaping.Cluster([65, 66], (glyph,))
    assert calls(tzref, CLUSTER) == ["ctor_000_Cluster([65, 66], [Tazvel.Mirvo.Shaping.Glyph])"]
    assert type(cluster.codepoints).__name__ == "_ArrayWrapper_1C150A13"
    assert type(cluster.glyphs).__name__ == "_ArrayWrapper_B93E7C19"
    assert type(cluster.deep_clone()) is shaping.Cluster and isinstance(cluster.get_width(em=1000, font_size=9), float)
    with pytest.raises(TypeError, match="^can't build Glyph value from 'int'$"):
        shaping.Cluster([65], [1])
    with pytest.raises(TypeError, match="^can't build Array value from 'int'$"):
        shaping.Cluster(65, [glyph])
    del glyph, cluster


def test_get_string_on_the_class_and_on_an_instance(shaping, tzref, no_leaks):
    cluster = shaping.Cluster([65], [])
    tzref.log_enable(True)
    tzref.log_clear()
    assert isinstance(shaping.Cluster.get_string([cluster, cluster]), str)
    assert isinstance(cluster.get_string(), str)
    assert isinstance(shaping.Cluster.get_string(clusters=None), str)
    assert calls(tzref, CLUSTER) == ["call_000_GetString([Tazvel.Mirvo.Shaping.Cluster, Tazvel.Mirvo.Shaping.Cluster])",
                                     "call_001_GetString()", "call_000_GetString(null)"]
    with pytest.raises(TypeError):
        shaping.Cluster.get_string()
    with pytest.raises(TypeError):
        cluster.get_string([cluster])
    descriptor = vars(shaping.Cluster)["get_string"]
    assert repr(descriptor) == "<method 'get_string' of 'tazvel.mirvo.shaping.Cluster' objects>"
    with pytest.raises(TypeError, match="^descriptor 'get_string' for 'tazvel.mirvo.shaping.Cluster' objects doesn't "
                                        "apply to a 'int' object$"):
        descriptor.__get__(1, int)
    assert "get_string" not in [n for n in vars(shaping.Glyph)]
    del cluster, descriptor


def test_an_axis_coordinate(shaping, tzref, no_leaks):
    with pytest.raises(TypeError):
        shaping.VariationAxisCoordinate(shaping.VariationAxis.WEIGHT)
    coordinate = shaping.VariationAxisCoordinate()
    tzref.log_enable(True)
    tzref.log_clear()
    coordinate.axis = shaping.VariationAxis.WEIGHT
    coordinate.coordinate = 3
    coordinate.coordinate = 0.25
    assert coordinate.axis is shaping.VariationAxis.WEIGHT and coordinate.coordinate == 0.25
    assert calls(tzref, AXIS)[:3] == ["set_Axis(2003265652)", "set_Coordinate(3.000000)", "set_Coordinate(0.250000)"]
    for value, message in ((2003265652, "^can't build VariationAxis value from 'int'$"),
                           (shaping.Direction.RTL, "^can't build VariationAxis value from 'Direction'$")):
        with pytest.raises(TypeError, match=message):
            coordinate.axis = value
    with pytest.raises(AttributeError, match="^'tazvel.mirvo.shaping.VariationAxisCoordinate' object does not "
                                             "support deletion of 'coordinate' property$"):
        del coordinate.coordinate
    del coordinate
