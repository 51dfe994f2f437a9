"""The gradient and hatch brushes: their constructors, transforms, blends and read-only values."""
import pytest

from conftest import logged_calls, run_python
from vistrel.capsules import handle_of
from vistrel.drawing2d.conftest import entries

LINEAR = "WrpNs_System.WrpNs_Drawing.WrpNs_Drawing2D.WrpCs_LinearGr_A0C64433"
HATCH = "WrpNs_System.WrpNs_Drawing.WrpNs_Drawing2D.WrpCs_HatchBru_C5BB326A"


@pytest.fixture
def linear(vistrel):
    v = vistrel
    return v.drawing2d.LinearGradientBrush(v.PointF(0, 0), v.PointF(1, 1), v.Color.red, v.Color.blue)


C, RF, R = "System.Drawing.Color", "System.Drawing.RectangleF", "System.Drawing.Rectangle"


@pytest.mark.parametrize("make, entry", [
    (lambda v, m: m(v.PointF(0, 0), v.PointF(1, 1), v.Color.red, v.Color.blue),
     "ctor_000_LinearGradientBrush(System.Drawing.PointF, System.Drawing.PointF, %s, %s)" % (C, C)),
    (lambda v, m: m(v.Point(0, 0), v.Point(1, 1), v.Color.red, v.Color.blue),
     "ctor_001_LinearGradientBrush(System.Drawing.Point, System.Drawing.Point, %s, %s)" % (C, C)),
    (lambda v, m: m(v.RectangleF(0, 0, 1, 1), v.Color.red, v.Color.blue, v.drawing2d.LinearGradientMode.VERTICAL),
     "ctor_002_LinearGradientBrush(%s, %s, %s, 1)" % (RF, C, C)),
    (lambda v, m: m(v.Rectangle(0, 0, 1, 1), v.Color.red, v.Color.blue, v.drawing2d.LinearGradientMode.VERTICAL),
     "ctor_003_LinearGradientBrush(%s, %s, %s, 1)" % (R, C, C)),
    (lambda v, m: m(v.RectangleF(0, 0, 1, 1), v.Color.red, v.Color.blue, 45),
     "ctor_004_LinearGradientBrush(%s, %s, %s, 45.000000)" % (RF, C, C)),
    (lambda v, m: m(v.RectangleF(0, 0, 1, 1), v.Color.red, v.Color.blue, 45.0, True),
     "ctor_005_LinearGradientBrush(%s, %s, %s, 45.000000, true)" % (RF, C, C)),
    (lambda v, m: m(rect=v.Rectangle(0, 0, 1, 1), color1=v.Color.red, color2=v.Color.blue, angle=45),
     "ctor_006_LinearGradientBrush(%s, %s, %s, 45.000000)" % (R, C, C)),
    (lambda v, m: m(rect=v.Rectangle(0, 0, 1, 1), color1=v.Color.red, color2=v.Color.blue, angle=45,
                    is_angle_scaleable=False),
     "ctor_007_LinearGradientBrush(%s, %s, %s, 45.000000, false)" % (R, C, C)),
])
def test_linear_gradient_constructors(vistrel, logged, make, entry):
    brush = make(vistrel, vistrel.drawing2d.LinearGradientBrush)
    assert isinstance(brush, vistrel.Brush) and entries(logged, LINEAR, "ctor") == [entry]


def test_linear_gradient_without_a_fitting_constructor(vistrel):
    v = vistrel
    with pytest.raises(TypeError) as caught:
        v.drawing2d.LinearGradientBrush(v.RectangleF(0, 0, 1, 1), v.Color.red, v.Color.blue, 45.0, 1)
    messages = caught.value.args[0]
    assert len(messages) == 8 and messages[5] == "can't build bool from 'int'"


def test_linear_gradient_shapes_and_transforms(vistrel, linear, logged):
    d2 = vistrel.drawing2d
    linear.set_sigma_bell_shape(0.5)
    linear.set_sigma_bell_shape(focus=0.5, scale=1)
    linear.set_blend_triangular_shape(0.25)
    linear.set_blend_triangular_shape(0.25, 0.5)
    linear.multiply_transform(None)
    linear.multiply_transform(d2.Matrix(), d2.MatrixOrder.APPEND)
    linear.translate_transform(1, 2)
    linear.scale_transform(sx=2, sy=3, order=d2.MatrixOrder.PREPEND)
    linear.rotate_transform(30)
    linear.reset_transform()
    assert entries(logged, LINEAR, "call") == [
        "call_000_SetSigmaBellShape(0.500000)", "call_001_SetSigmaBellShape(0.500000, 1.000000)",
        "call_000_SetBlendTriangularShape(0.250000)", "call_001_SetBlendTriangularShape(0.250000, 0.500000)",
        "call_000_MultiplyTransform(null)", "call_001_MultiplyTransform(System.Drawing.Drawing2D.Matrix, 1)",
        "call_000_TranslateTransform(1.000000, 2.000000)", "call_001_ScaleTransform(2.000000, 3.000000, 0)",
        "call_000_RotateTransform(30.000000)", "call_000_ResetTransform()"]
    with pytest.raises(TypeError) as caught:
        linear.rotate_transform(30.0, 1)
    assert caught.value.args[0] == ["function takes at most 1 argument (2 given)",
                                    "can't build MatrixOrder value from 'int'"]


def test_linear_gradient_properties(vistrel, linear, logged, no_leaks):
    d2 = vistrel.drawing2d
    assert type(linear.rectangle) is vistrel.RectangleF
    with pytest.raises(AttributeError):
        linear.rectangle = vistrel.RectangleF(0, 0, 1, 1)
    assert linear.gamma_correction is False
    linear.gamma_correction = True
    assert linear.gamma_correction is True
    with pytest.raises(TypeError, match=r"^can't build bool from 'int'$"):
        linear.gamma_correction = 1
    first, second = linear.blend, linear.blend
    assert type(first) is d2.Blend and first is not second
    assert type(linear.interpolation_colors) is d2.ColorBlend and type(linear.transform) is d2.Matrix
    linear.blend = d2.Blend()
    linear.interpolation_colors = None
    linear.transform = d2.Matrix()
    assert linear.wrap_mode is d2.WrapMode.TILE
    linear.wrap_mode = d2.WrapMode.TILE_FLIP_X
    assert linear.wrap_mode is d2.WrapMode.TILE_FLIP_X
    with pytest.raises(TypeError, match=r"^can't build WrapMode value from 'int'$"):
        linear.wrap_mode = 1
    with pytest.raises(TypeError, match=r"^can't build Blend value from 'tazvel.vistrel.drawing2d.ColorBlend'$"):
        linear.blend = d2.ColorBlend()
    for name in ("gamma_correction", "blend", "interpolation_colors", "wrap_mode", "transform"):
        with pytest.raises(AttributeError, match=r"^'tazvel.vistrel.drawing2d.LinearGradientBrush' object does not "
                                                 r"support deletion of '%s' property$" % name):
            delattr(linear, name)
    assert entries(logged, LINEAR, "set_") == [
        "set_GammaCorrection(true)", "set_Blend(System.Drawing.Drawing2D.Blend)", "set_InterpolationColors(null)",
        "set_Transform(System.Drawing.Drawing2D.Matrix)", "set_WrapMode(1)"]
    del first, second


@pytest.mark.parametrize("make, entry", [
    (lambda v, d2: d2.HatchBrush(d2.HatchStyle.CROSS, v.Color.red), "ctor_000_HatchBrush(4, System.Drawing.Color)"),
    (lambda v, d2: d2.HatchBrush(d2.HatchStyle.LARGE_GRID, v.Color.red, v.Color.blue),
     "ctor_001_HatchBrush(4, System.Drawing.Color, System.Drawing.Color)"),
    (lambda v, d2: d2.HatchBrush(hatchstyle=d2.HatchStyle.WAVE, fore_color=v.Color.red, back_color=v.Color.blue),
     "ctor_001_HatchBrush(37, System.Drawing.Color, System.Drawing.Color)"),
])
def test_hatch_constructors(vistrel, logged, make, entry):
    brush = make(vistrel, vistrel.drawing2d)
    assert isinstance(brush, vistrel.Brush) and entries(logged, HATCH, "ctor") == [entry]


def test_hatch_refusals_and_values(vistrel, tzref, no_leaks):
    v, d2 = vistrel, vistrel.drawing2d
    with pytest.raises(TypeError) as caught:
        d2.HatchBrush(4, v.Color.red)
    assert caught.value.args[0] == ["can't build HatchStyle value from 'int'", "can't build HatchStyle value from 'int'"]
    brush = d2.HatchBrush(d2.HatchStyle.MAX, v.Color.red, v.Color.blue)
    assert brush.hatch_style is d2.HatchStyle.CROSS
    first, second = brush.foreground_color, brush.foreground_color
    assert first == v.Color.red and first is not second and brush.background_color == v.Color.blue
    for name in ("hatch_style", "foreground_color", "background_color"):
        with pytest.raises(AttributeError):
            setattr(brush, name, None)
    handle = handle_of(v, "System.Drawing.Brush", brush)
    with brush:
        pass
    assert tzref.is_disposed(handle) == 1
    del brush, first, second


def test_the_brushes_are_taken_where_a_brush_is(vistrel, linear, logged):
    v, d2 = vistrel, vistrel.drawing2d
    v.Pen(linear)
    v.Pen(d2.HatchBrush(d2.HatchStyle.CROSS, v.Color.red), 2)
    assert [e for e in logged_calls(logged, "WrpNs_System.WrpNs_Drawing.WrpCs_Pen_46CC5D23")] == [
        "ctor_002_Pen(System.Drawing.Drawing2D.LinearGradientBrush)",
        "ctor_003_Pen(System.Drawing.Drawing2D.HatchBrush, 2.000000)"]
    with pytest.raises(TypeError, match=r"^can't build HatchBrush value from 'tazvel.vistrel.drawing2d."
                                        r"LinearGradientBrush'$"):
        handle_of(d2, "System.Drawing.Drawing2D.HatchBrush", linear)
    logged.log_clear()
    linear.clone()
    d2.HatchBrush(d2.HatchStyle.CROSS, v.Color.red).clone()
    assert [e for e in logged.log() if "Clone" in e] == [LINEAR + ".call_000_Clone()", HATCH + ".call_000_Clone()"]


@pytest.mark.parametrize("hidden", ["WrpNs_System.WrpNs_Drawing.WrpCs_Brush_7B6438D3.btp_IsAssignable",
                                    "Tazvel.Braxil.Interop.SiApiDisposable.btp_TypeOf"])
def test_an_unbound_dependency_makes_the_brushes_unusable(hidden):
    run_python("""
        import pytest
        import tazvel.vistrel as v
        d2 = v.drawing2d
        for make in (lambda: d2.HatchBrush(d2.HatchStyle.CROSS, v.Color.red),
                     lambda: d2.LinearGradientBrush(v.PointF(0, 0), v.PointF(1, 1), v.Color.red, v.Color.red)):
            with pytest.raises(TypeError, match="one or more refereced type is not initialized") as caught:
                make()
            assert %r in str(caught.value.__cause__)
    """ % hidden.rsplit(".", 1)[1], TZREF_HIDE=hidden).check()
