"""Pen: its four constructors, disposal, transforms, line caps and properties."""
import pytest

from conftest import logged_calls, run_python
from vistrel.capsules import handle_of

PEN = "WrpNs_System.WrpNs_Drawing.WrpCs_Pen_46CC5D23"


def entries(tzref):
    return logged_calls(tzref, PEN)


def pen_handle(vistrel, obj):
    return handle_of(vistrel, "System.Drawing.Pen", obj)


@pytest.mark.parametrize("make, entry", [
    (lambda v: v.Pen(v.Color.red), "ctor_000_Pen(System.Drawing.Color)"),
    (lambda v: v.Pen(color=v.Color.red), "ctor_000_Pen(System.Drawing.Color)"),
    (lambda v: v.Pen(v.Color.red, 2), "ctor_001_Pen(System.Drawing.Color, 2.000000)"),
    (lambda v: v.Pen(width=2.5, color=v.Color.red), "ctor_001_Pen(System.Drawing.Color, 2.500000)"),
    (lambda v: v.Pen(v.SolidBrush(v.Color.red)), "ctor_002_Pen(System.Drawing.SolidBrush)"),
    (lambda v: v.Pen(None), "ctor_002_Pen(null)"),
    (lambda v: v.Pen(v.SolidBrush(v.Color.red), 2), "ctor_003_Pen(System.Drawing.SolidBrush, 2.000000)"),
])
def test_constructors(vistrel, tzref, make, entry):
    tzref.log_enable(True)
    tzref.log_clear()
    pen = make(vistrel)
    assert type(pen) is vistrel.Pen and [e for e in entries(tzref) if e.startswith("ctor")] == [entry]


@pytest.mark.parametrize("args", [(), (1, 2, 3), (1,)])
def test_no_fitting_constructor(vistrel, args):
    with pytest.raises(TypeError) as caught:
        vistrel.Pen(*args)
    assert isinstance(caught.value.args[0], list) and len(caught.value.args[0]) == 4


def test_constructor_keeps_colour_and_width(vistrel):
    pen = vistrel.Pen(vistrel.Color.red, 3)
    assert pen.color == vistrel.Color.red and pen.width == 3.0


def test_method_table_and_disposal(vistrel, tzref, no_leaks):
    own = [n for n, f in vars(vistrel.Pen).items() if callable(f) and (not n.startswith("__")
                                                                         or n in ("__enter__", "__exit__"))]
    assert own[:9] == ["__enter__", "__exit__", "multiply_transform", "translate_transform", "scale_transform",
                       "rotate_transform", "clone", "set_line_cap", "reset_transform"] and len(own) == 17
    pen = vistrel.Pen(vistrel.Color.red)
    handle = pen_handle(vistrel, pen)
    with pen as entered:
        assert entered is pen
    assert tzref.is_disposed(handle) == 1 and pen_handle(vistrel, pen) == handle
    del pen, entered


def test_transforms_and_line_caps(vistrel, tzref):
    d2 = vistrel.drawing2d
    pen = vistrel.Pen(vistrel.Color.red)
    tzref.log_enable(True)
    tzref.log_clear()
    pen.translate_transform(1, 2)
    pen.translate_transform(dx=1, dy=2, order=d2.MatrixOrder.APPEND)
    pen.set_line_cap(d2.LineCap.ROUND, d2.LineCap.ARROW_ANCHOR, d2.DashCap.TRIANGLE)
    pen.reset_transform()
    pen.clone()
    assert entries(tzref) == [
        "call_000_TranslateTransform(1.000000, 2.000000)", "call_001_TranslateTransform(1.000000, 2.000000, 1)",
        "call_000_SetLineCap(2, 20, 3)", "call_000_ResetTransform()", "call_000_Clone()"]
    with pytest.raises(TypeError) as caught:
        pen.multiply_transform(None, 1)
    assert caught.value.args[0] == ["function takes at most 1 argument (2 given)",
                                    "can't build MatrixOrder value from 'int'"]
    with pytest.raises(TypeError, match=r"^can't build LineCap value from 'int'$"):
        pen.set_line_cap(0, d2.LineCap.FLAT, d2.DashCap.FLAT)


@pytest.mark.parametrize("name, value, message", [
    ("start_cap", 2, "can't build LineCap value from 'int'"),
    ("dash_cap", None, "can't build DashCap value from 'NoneType'"),
    ("width", True, "numeric argument expected, got 'bool'"),
    ("color", None, "can't build Color value from 'NoneType'"),
    ("brush", 1, "can't build Brush value from 'int'"),
    ("custom_end_cap", 1, "can't build CustomLineCap value from 'int'"),
    ("dash_pattern", iter([1.0]), "can't build Array value from 'list_iterator'"),
])
def test_property_refusals(vistrel, name, value, message):
    with pytest.raises(TypeError, match="^%s$" % message):
        setattr(vistrel.Pen(vistrel.Color.red), name, value)


def test_properties(vistrel, tzref, no_leaks):
    d2 = vistrel.drawing2d
    pen = vistrel.Pen(vistrel.Color.red)
    pen.width = 3
    assert pen.width == 3.0 and type(pen.width) is float
    for name, member in [("start_cap", d2.LineCap.ROUND), ("end_cap", d2.LineCap.CUSTOM),
                         ("dash_cap", d2.DashCap.ROUND), ("line_join", d2.LineJoin.BEVEL),
                         ("alignment", d2.PenAlignment.INSET), ("dash_style", d2.DashStyle.DOT)]:
        setattr(pen, name, member)
        assert getattr(pen, name) is member
    assert pen.pen_type is d2.PenType.SOLID_COLOR
    with pytest.raises(AttributeError):
        pen.pen_type = d2.PenType.HATCH_FILL
    with pytest.raises(AttributeError, match=r"^'tazvel.vistrel.Pen' object does not support deletion of "
                                             r"'dash_style' property$"):
        del pen.dash_style
    pen.brush = vistrel.SolidBrush(vistrel.Color.blue)
    assert type(pen.brush) is vistrel.Brush
    assert type(pen.custom_end_cap) is d2.CustomLineCap and type(pen.transform) is d2.Matrix
    pen.brush = None
    pen.transform = None
    first, second = pen.dash_pattern, pen.dash_pattern
    assert type(first).__name__ == "_ArrayWrapper_A4A4219C" and first is not second
    tzref.log_enable(True)
    tzref.log_clear()
    pen.dash_pattern = [1.0, 2]
    pen.dash_pattern = (1.0, 2.0)
    pen.dash_pattern = None
    assert [e for e in entries(tzref) if e.startswith("set_")] == [
        "set_DashPattern([1.000000, 2.000000])", "set_DashPattern([1.000000, 2.000000])", "set_DashPattern(null)"]
    del pen, first, second


def test_a_pen_parameter_refuses_a_brush(vistrel):
    with pytest.raises(TypeError, match=r"^can't build Pen value from 'tazvel.vistrel.Brush'$"):
        pen_handle(vistrel, vistrel.Brushes.red)
    assert pen_handle(vistrel, None) is None and type(vistrel.Pens.red) is vistrel.Pen


def test_an_unbound_disposable_host_makes_the_pen_unusable():
    run_python("""
        import pytest
        import tazvel.vistrel as v
        with pytest.raises(TypeError, match="one or more refereced type is not initialized") as caught:
            v.Pen(v.Color.red)
        assert "btp_TypeOf" in str(caught.value.__cause__)
    """, TZREF_HIDE="Tazvel.Braxil.Interop.SiApiDisposable.btp_TypeOf").check()
