"""Region: construction, the combining operations, visibility tests and results."""
import pytest

from conftest import logged_calls
from vistrel.capsules import from_managed, handle_of

REGION = "WrpNs_System.WrpNs_Drawing.WrpCs_Region_FD179D05"


def entries(tzref):
    return logged_calls(tzref, REGION)


def region_handle(vistrel, obj):
    return handle_of(vistrel, "System.Drawing.Region", obj)


@pytest.fixture
def graphics_obj(vistrel, tzref):
    return from_managed(tzref, vistrel, "System.Drawing.Graphics")


@pytest.mark.parametrize("make, entry", [
    (lambda v: v.Region(), "ctor_000_Region()"),
    (lambda v: v.Region(v.RectangleF(1, 2, 3, 4)), "ctor_001_Region(System.Drawing.RectangleF)"),
    (lambda v: v.Region(rect=v.Rectangle(1, 2, 3, 4)), "ctor_002_Region(System.Drawing.Rectangle)"),
    (lambda v: v.Region(None), "ctor_003_Region(null)"),
    (lambda v: v.Region(rgn_data=None), "ctor_004_Region(null)"),
])
def test_constructors(vistrel, logged, make, entry):
    region = make(vistrel)
    assert type(region) is vistrel.Region and [e for e in entries(logged) if e.startswith("ctor")] == [entry]


def test_no_fitting_constructor(vistrel):
    with pytest.raises(TypeError) as caught:
        vistrel.Region(1)
    assert len(caught.value.args[0]) == 5


@pytest.mark.parametrize("name", ["intersect", "union", "xor", "exclude", "complement"])
def test_combining_operations(vistrel, logged, name):
    v = vistrel
    region, other = v.Region(), v.Region()
    method = getattr(region, name)
    logged.log_clear()
    method(v.RectangleF(1, 2, 3, 4))
    method(v.Rectangle(1, 2, 3, 4))
    method(None)
    method(region=other)
    entry = name.capitalize()
    assert entries(logged) == ["call_000_%s(System.Drawing.RectangleF)" % entry,
                               "call_001_%s(System.Drawing.Rectangle)" % entry, "call_002_%s(null)" % entry,
                               "call_003_%s(System.Drawing.Region)" % entry]
    with pytest.raises(TypeError) as caught:
        method(1)
    assert len(caught.value.args[0]) == 4 and caught.value.args[0][3] == "can't build Region value from 'int'"


def test_integer_arguments_select_the_float_overloads(vistrel, logged, graphics_obj):
    v = vistrel
    region = v.Region()
    logged.log_clear()
    region.translate(1, 2)
    region.is_visible(1, 2)
    region.is_visible(1, 2, graphics_obj)
    region.is_visible(1, 2, 3, 4)
    region.is_visible(1, 2, 3, 4, graphics_obj)
    region.is_visible(point=v.PointF(1, 2), g=graphics_obj)
    region.is_visible(v.Point(1, 2))
    region.is_visible(v.Rectangle(1, 2, 3, 4), None)
    calls = [e.split("(")[0] for e in entries(logged)]
    assert calls == ["call_000_Translate", "call_000_IsVisible", "call_002_IsVisible", "call_004_IsVisible",
                     "call_006_IsVisible", "call_003_IsVisible", "call_009_IsVisible", "call_014_IsVisible"]
    with pytest.raises(TypeError) as caught:
        region.is_visible("x")
    assert len(caught.value.args[0]) == 15


def test_results(vistrel, tzref, no_leaks):
    v = vistrel
    region = v.Region()
    copy = region.clone()
    assert type(copy) is v.Region and region_handle(v, copy) != region_handle(v, region)
    assert type(region.get_bounds(None)) is v.RectangleF
    assert region.is_empty(None) is False and region.is_infinite(g=None) is False
    assert region.equals(copy, None) is False
    assert type(region.get_region_data()) is v.drawing2d.RegionData
    scans = region.get_region_scans(None)
    assert type(scans).__name__ == "_ArrayWrapper_C41C960F"
    region.make_empty()
    region.make_infinite()
    region.transform(None)
    with pytest.raises(TypeError, match=r"^can't build Matrix value from 'int'$"):
        region.transform(1)
    handle = region_handle(v, copy)
    with copy as entered:
        assert entered is copy
    assert tzref.is_disposed(handle) == 1
    del region, copy, entered, scans
