"""CustomLineCap and AdjustableArrowCap, GraphicsState and RegionData."""
import pytest

from conftest import logged_calls, run_python
from vistrel.capsules import from_managed, handle_of
from vistrel.drawing2d.conftest import entries

CAP = "WrpNs_System.WrpNs_Drawing.WrpNs_Drawing2D.WrpCs_CustomLi_42D02F03"
ARROW = "WrpNs_System.WrpNs_Drawing.WrpNs_Drawing2D.WrpCs_Adjustab_E913245E"
REGION_DATA = "WrpNs_System.WrpNs_Drawing.WrpNs_Drawing2D.WrpCs_RegionDa_FDB59055"
GP = "System.Drawing.Drawing2D.GraphicsPath"


@pytest.mark.parametrize("make, entry", [
    (lambda d2, p: d2.CustomLineCap(p, p), "ctor_000_CustomLineCap(%s, %s)" % (GP, GP)),
    (lambda d2, p: d2.CustomLineCap(None, p, d2.LineCap.ROUND), "ctor_001_CustomLineCap(null, %s, 2)" % GP),
    (lambda d2, p: d2.CustomLineCap(fill_path=p, stroke_path=None, base_cap=d2.LineCap.FLAT, base_inset=1),
     "ctor_002_CustomLineCap(%s, null, 0, 1.000000)" % GP),
])
def test_custom_cap_constructors(vistrel, logged, make, entry):
    d2 = vistrel.drawing2d
    cap = make(d2, d2.GraphicsPath())
    assert type(cap) is d2.CustomLineCap and entries(logged, CAP, "ctor") == [entry]


def test_custom_cap_refusals(vistrel):
    d2 = vistrel.drawing2d
    path = d2.GraphicsPath()
    with pytest.raises(TypeError) as caught:
        d2.CustomLineCap(path, path, 2)
    assert caught.value.args[0] == ["function takes at most 2 arguments (3 given)",
                                    "can't build LineCap value from 'int'", "can't build LineCap value from 'int'"]


@pytest.mark.parametrize("args, entry", [((1, 2), "ctor_000_AdjustableArrowCap(1.000000, 2.000000)"),
                                         ((1, 2, True), "ctor_001_AdjustableArrowCap(1.000000, 2.000000, true)")])
def test_arrow_cap_constructors(vistrel, logged, args, entry):
    cap = vistrel.drawing2d.AdjustableArrowCap(*args)
    assert isinstance(cap, vistrel.drawing2d.CustomLineCap) and entries(logged, ARROW, "ctor") == [entry]


def test_arrow_cap_refuses_an_int_flag(vistrel):
    with pytest.raises(TypeError) as caught:
        vistrel.drawing2d.AdjustableArrowCap(width=1, height=2, is_filled=1)
    assert caught.value.args[0] == ["function takes at most 2 keyword arguments (3 given)",
                                    "can't build bool from 'int'"]


@pytest.mark.parametrize("given, after", [([[], []], None), ([["a"], ["b", "kept"]], "kept")])
def test_get_stroke_caps_gives_the_caps_back_through_the_lists(vistrel, logged, no_leaks, given, after):
    d2 = vistrel.drawing2d
    cap = d2.AdjustableArrowCap(1, 2)
    start, end = given
    assert cap.get_stroke_caps(start, end) is None
    assert start[0] is d2.LineCap.FLAT and end[0] is d2.LineCap.FLAT and (end[1:] or [None])[0] == after
    assert logged_calls(logged, CAP)[-1] == "call_000_GetStrokeCaps(null, null)"
    both = []
    cap.get_stroke_caps(start_cap=both, end_cap=both)
    assert both == [d2.LineCap.FLAT]
    del cap


def test_stroke_caps_refusals(vistrel):
    d2 = vistrel.drawing2d
    cap = d2.CustomLineCap(None, None)
    untouched = [5]
    with pytest.raises(TypeError, match=r"^argument should be empty list, not 'tuple'$"):
        cap.get_stroke_caps(untouched, ())
    assert untouched == [5]
    with pytest.raises(TypeError, match=r"^can't build LineCap value from 'int'$"):
        cap.set_stroke_caps(d2.LineCap.FLAT, 2)


def test_cap_properties_and_inherited_members(vistrel, logged, no_leaks):
    d2 = vistrel.drawing2d
    arrow = d2.AdjustableArrowCap(1, 2)
    arrow.set_stroke_caps(d2.LineCap.ROUND, end_cap=d2.LineCap.SQUARE)
    arrow.base_cap = d2.LineCap.TRIANGLE
    arrow.stroke_join = d2.LineJoin.BEVEL
    arrow.width_scale = 0.1
    arrow.base_inset = 2
    arrow.width, arrow.height, arrow.middle_inset, arrow.filled = 3, 4, 0.5, True
    assert arrow.base_cap is d2.LineCap.TRIANGLE and arrow.stroke_join is d2.LineJoin.BEVEL
    assert arrow.width_scale == pytest.approx(0.1, abs=1e-7) and arrow.width_scale != 0.1
    assert (arrow.width, arrow.height, arrow.middle_inset, arrow.filled) == (3.0, 4.0, 0.5, True)
    arrow.clone()
    assert entries(logged, CAP, "call") == [
        "call_000_SetStrokeCaps(2, 1)", "call_000_Clone()"]
    for name, value, message in [("filled", 1, "can't build bool from 'int'"),
                                 ("stroke_join", 1, "can't build LineJoin value from 'int'"),
                                 ("base_cap", d2.LineJoin.BEVEL, "can't build LineCap value from 'LineJoin'")]:
        with pytest.raises(TypeError, match="^%s$" % message):
            setattr(arrow, name, value)
    with pytest.raises(AttributeError, match=r"^'tazvel.vistrel.drawing2d.AdjustableArrowCap' object does not "
                                             r"support deletion of 'width_scale' property$"):
        del arrow.width_scale
    del arrow


def test_a_pen_takes_an_arrow_cap_and_gives_back_a_custom_cap(vistrel, logged, no_leaks):
    d2 = vistrel.drawing2d
    pen, arrow = vistrel.Pen(vistrel.Color.red), d2.AdjustableArrowCap(1, 2)
    logged.log_clear()
    pen.custom_end_cap = arrow
    assert not [e for e in logged.log() if "btp_IsAssignable" in e]
    back = pen.custom_end_cap
    assert type(back) is d2.CustomLineCap
    assert type(d2.AdjustableArrowCap._cast_as(back).value) is d2.AdjustableArrowCap
    with pytest.raises(TypeError, match=r"^can't build AdjustableArrowCap value from 'tazvel.vistrel.drawing2d."
                                        r"CustomLineCap'$"):
        handle_of(d2, "System.Drawing.Drawing2D.AdjustableArrowCap", d2.CustomLineCap(None, None))
    handle = handle_of(d2, "System.Drawing.Drawing2D.CustomLineCap", arrow)
    with arrow:
        pass
    assert logged.is_disposed(handle) == 1
    del pen, arrow, back


@pytest.mark.parametrize("hidden, arrow_chained, cap_usable", [
    (CAP + ".set_WidthScale", True, False),
    (ARROW + ".set_Filled", False, True),
])
def test_an_unbound_cap_host(hidden, arrow_chained, cap_usable):
    run_python("""
        import pytest
        import tazvel.vistrel as v
        d2 = v.drawing2d
        with pytest.raises(TypeError) as caught:
            d2.AdjustableArrowCap(1, 2)
        if %r:
            assert str(caught.value) == "one or more refereced type is not initialized"
            assert "set_WidthScale" in str(caught.value.__cause__)
        else:
            assert "set_Filled" in str(caught.value) and caught.value.__cause__ is None
        if %r:
            d2.CustomLineCap(None, None)
        else:
            with pytest.raises(TypeError, match="set_WidthScale"):
                d2.CustomLineCap(None, None)
    """ % (arrow_chained, cap_usable), TZREF_HIDE=hidden).check()


def wrap(vistrel, tzref, name):
    d2 = vistrel.drawing2d
    return from_managed(tzref, d2, "System.Drawing.Drawing2D." + name)


@pytest.mark.parametrize("name", ["GraphicsState", "RegionData"])
@pytest.mark.parametrize("args, kwargs", [((), {}), ((1,), {}), ((), {"data": b""})])
def test_state_and_region_data_come_only_from_the_managed_side(vistrel, name, args, kwargs):
    with pytest.raises(TypeError, match=r"^type has no available constructor$"):
        getattr(vistrel.drawing2d, name)(*args, **kwargs)


def test_region_data_bytes(vistrel, tzref, logged, no_leaks):
    data = vistrel.Region().get_region_data()
    assert type(data) is vistrel.drawing2d.RegionData
    data.data = b"\x01\x02"
    first, second = data.data, data.data
    assert first == bytearray(b"\x01\x02") and first is not second
    first[0] = 9
    assert data.data == bytearray(b"\x01\x02")
    data.data = memoryview(bytearray(b"\x03"))
    data.data = None
    for value, error, message in [("ab", TypeError, r"^can't build byte\[\] from 'str'$"),
                                  (memoryview(b"abcd")[::2], BufferError, r"^buffer is not contiguous$")]:
        with pytest.raises(error, match=message):
            data.data = value
    with pytest.raises(AttributeError, match=r"^'tazvel.vistrel.drawing2d.RegionData' object does not support "
                                             r"deletion of 'data' property$"):
        del data.data
    assert entries(logged, REGION_DATA, "set_") == [
        "set_Data(<bytes>)", "set_Data(<bytes>)", "set_Data(null)"]
    logged.log_clear()
    vistrel.Region(data)
    assert logged_calls(logged, "WrpNs_System.WrpNs_Drawing.WrpCs_Region_FD179D05") == [
        "ctor_004_Region(System.Drawing.Drawing2D.RegionData)"]
    del data, first, second


def test_a_state_is_an_opaque_token(vistrel, tzref, no_leaks):
    d2 = vistrel.drawing2d
    state = wrap(vistrel, tzref, "GraphicsState")
    data = wrap(vistrel, tzref, "RegionData")
    assert type(state) is d2.GraphicsState and not hasattr(state, "__enter__")
    assert [n for n in vars(d2.GraphicsState) if not n.startswith("_") and n != "get_type"] == []
    assert d2.GraphicsState._is_assignable(data) is False and d2.GraphicsState._is_assignable(object()) is False
    assert d2.GraphicsState._is_assignable(state) is True
    del state, data
