"""The drawing2d members that take and give arrays of graphics values: points, rectangles and colours."""
import pytest

from vistrel.drawing2d.conftest import entries

MATRIX = "WrpNs_System.WrpNs_Drawing.WrpNs_Drawing2D.WrpCs_Matrix_A642C68D"
PATH = "WrpNs_System.WrpNs_Drawing.WrpNs_Drawing2D.WrpCs_Graphics_05FC72F6"
ITERATOR = "WrpNs_System.WrpNs_Drawing.WrpNs_Drawing2D.WrpCs_Graphics_87EA2205"
GRADIENT = "WrpNs_System.WrpNs_Drawing.WrpNs_Drawing2D.WrpCs_PathGrad_58037646"
LINEAR = "WrpNs_System.WrpNs_Drawing.WrpNs_Drawing2D.WrpCs_LinearGr_A0C64433"
POINTS = "_ArrayWrapper_9191706B"


def names(tzref, cls, prefix="call"):
    return [e.split("(")[0] for e in entries(tzref, cls, prefix)]


@pytest.fixture
def points(vistrel):
    return [vistrel.PointF(0, 0), vistrel.PointF(1, 0), vistrel.PointF(0, 1)]


@pytest.fixture
def managed_points(vistrel):
    """A managed PointF array, as a path gives its points."""
    return vistrel.drawing2d.GraphicsPath().path_points


def test_matrix_from_a_parallelogram(vistrel, logged, points):
    v, d2 = vistrel, vistrel.drawing2d
    d2.Matrix(v.RectangleF(0, 0, 1, 1), points)
    d2.Matrix(rect=v.Rectangle(0, 0, 1, 1), plgpts=[v.Point(0, 0)] * 3)
    assert names(logged, MATRIX, "ctor") == ["ctor_002_Matrix", "ctor_003_Matrix"]
    with pytest.raises(TypeError) as caught:
        d2.Matrix(True, 0, 0, 1, 0, 0)
    assert len(caught.value.args[0]) == 4


def test_matrix_point_transforms(vistrel, logged, points, managed_points):
    matrix = vistrel.drawing2d.Matrix()
    logged.log_clear()
    matrix.transform_points(points)
    matrix.transform_points(None)
    matrix.transform_points(managed_points)
    matrix.transform_vectors(tuple(points))
    matrix.vector_transform_points([vistrel.Point(1, 2)])
    assert names(logged, MATRIX) == ["call_000_TransformPoints"] * 3 + ["call_000_TransformVectors",
                                                                       "call_000_VectorTransformPoints"]
    with pytest.raises(TypeError) as caught:
        matrix.transform_points(5)
    assert caught.value.args[0] == ["can't build Array value from 'int'"] * 2
    with pytest.raises(TypeError, match=r"^can't build PointF value from 'tazvel.vistrel.Point'$"):
        matrix.transform_points([vistrel.Point(1, 2)])


def test_colour_arrays(vistrel, logged, no_leaks):
    v, d2 = vistrel, vistrel.drawing2d
    linear = d2.LinearGradientBrush(v.PointF(0, 0), v.PointF(1, 1), v.Color.red, v.Color.blue)
    blend = d2.ColorBlend(2)
    for owner in (linear, blend):
        name = "linear_colors" if owner is linear else "colors"
        first, second = getattr(owner, name), getattr(owner, name)
        assert type(first).__name__ == "_ArrayWrapper_3EAB4A39" and first is not second
        setattr(owner, name, [v.Color.red, v.Color.blue])
        setattr(owner, name, None)
        with pytest.raises(TypeError, match=r"^can't build Color value from 'int'$"):
            setattr(owner, name, [v.Color.red, 1])
        with pytest.raises(AttributeError, match=r"does not support deletion of '%s' property$" % name):
            delattr(owner, name)
    del linear, blend, first, second


def test_path_data_points(vistrel, logged, points, no_leaks):
    data = vistrel.drawing2d.PathData()
    data.points = points
    data.types = b"\x00\x01\x01"
    assert type(data.points).__name__ == POINTS and data.types == bytearray(b"\x00\x01\x01")
    other = vistrel.drawing2d.PathData()
    other.points = data.points
    with pytest.raises(AttributeError, match=r"does not support deletion of 'points' property$"):
        del other.points
    del data, other


def test_path_constructors_from_points(vistrel, logged, points, managed_points):
    d2 = vistrel.drawing2d
    logged.log_clear()
    d2.GraphicsPath([vistrel.Point(0, 0)], b"\x00")
    d2.GraphicsPath([vistrel.Point(0, 0)], b"\x00", d2.FillMode.WINDING)
    d2.GraphicsPath(managed_points, bytearray(b"\x00"))
    d2.GraphicsPath(pts=managed_points, types=None, fill_mode=d2.FillMode.ALTERNATE)
    assert names(logged, PATH, "ctor") == ["ctor_002_GraphicsPath", "ctor_004_GraphicsPath",
                                           "ctor_003_GraphicsPath", "ctor_005_GraphicsPath"]
    with pytest.raises(TypeError, match=r"^can't build Point value from 'tazvel.vistrel.PointF'$"):
        d2.GraphicsPath(points, b"\x00\x01\x01")
    with pytest.raises(TypeError) as caught:
        d2.GraphicsPath(1.5)
    messages = caught.value.args[0]
    assert len(messages) == 6 and messages[1] == "can't build FillMode value from 'float'"
    assert messages[2:] == ["can't build Array value from 'float'"] * 4
    with pytest.raises(TypeError) as caught:
        d2.GraphicsPath([], memoryview(b"abcd")[::2])
    assert "buffer is not contiguous" in caught.value.args[0]


@pytest.mark.parametrize("name, count", [("add_beziers", 2), ("add_lines", 2), ("add_polygon", 2),
                                         ("add_closed_curve", 2), ("add_curve", 2)])
def test_a_list_takes_the_first_array_overload(vistrel, logged, name, count):
    path = vistrel.drawing2d.GraphicsPath()
    logged.log_clear()
    getattr(path, name)([vistrel.Point(0, 0), vistrel.Point(1, 1)])
    getattr(path, name)(path.path_points)
    entry = "".join(part.capitalize() for part in name.split("_"))
    assert names(logged, PATH) == ["call_000_" + entry, "call_001_" + entry]


def test_curves_rectangles_strings_and_warps(vistrel, logged, points):
    v, d2 = vistrel, vistrel.drawing2d
    path = d2.GraphicsPath()
    logged.log_clear()
    path.add_closed_curve([v.Point(0, 0)], 0.5)
    path.add_curve([v.Point(0, 0)], 0.5)
    path.add_curve(points=[v.Point(0, 0)], offset=0, number_of_segments=1, tension=0.5)
    path.add_rectangles([v.Rectangle(0, 0, 1, 1)])
    path.add_string("text", None, 0, 12, v.Point(0, 0), None)
    path.add_string("text", None, 1, 12, origin=v.PointF(0, 0), format=None)
    path.add_string("text", None, 0, 12, v.Rectangle(0, 0, 1, 1), None)
    path.add_string(s="text", family=None, style=0, em_size=12, layout_rect=v.RectangleF(0, 0, 1, 1), format=None)
    path.warp(points, v.RectangleF(0, 0, 1, 1))
    path.warp(points, v.RectangleF(0, 0, 1, 1), None, d2.WarpMode.BILINEAR, 0.25)
    assert names(logged, PATH) == ["call_002_AddClosedCurve", "call_002_AddCurve", "call_004_AddCurve",
                                   "call_000_AddRectangles"] + ["call_%03d_AddString" % i for i in range(4)] + [
                                   "call_000_Warp", "call_003_Warp"]
    with pytest.raises(TypeError) as caught:
        path.add_string("text", None, 0, 12, layout_rect=v.Point(0, 0), format=None)
    assert len(caught.value.args[0]) == 4
    assert type(path.path_points).__name__ == POINTS


def test_iterator_enumerate_and_copy_data(vistrel, logged, points, no_leaks):
    iterator = vistrel.drawing2d.GraphicsPathIterator(vistrel.drawing2d.GraphicsPath())
    given, types = [points], [b"\x00\x01\x01", "kept"]
    assert iterator.enumerate(given, types) == 0
    assert type(given[0]).__name__ == POINTS and types[1] == "kept"
    given, types = [None], [None]
    assert iterator.copy_data(given, types, 0, 2) == 0 and given == [None]
    assert names(logged, ITERATOR) == ["call_000_Enumerate", "call_000_CopyData"]
    for args, message in [(([], [b""]), "argument should be list contains default value, not 'list'"),
                          (((points,), [b""]), "argument should be list contains default value, not 'tuple'"),
                          (([5], [b""]), "can't build Array value from 'int'"),
                          (([None], ["ab"]), r"can't build byte\[\] from 'str'")]:
        with pytest.raises(TypeError, match="^%s$" % message):
            iterator.enumerate(*args)
    with pytest.raises(TypeError, match=r"^integer argument expected, got 'float'$"):
        iterator.copy_data([None], [None], 0.5, 2)
    del iterator, given, types


@pytest.mark.parametrize("make, entry", [
    (lambda v, d2, pts: d2.PathGradientBrush(pts), "ctor_000_PathGradientBrush"),
    (lambda v, d2, pts: d2.PathGradientBrush(tuple(pts)), "ctor_000_PathGradientBrush"),
    (lambda v, d2, pts: d2.PathGradientBrush(pts, wrap_mode=d2.WrapMode.CLAMP), "ctor_001_PathGradientBrush"),
    (lambda v, d2, pts: d2.PathGradientBrush(None), "ctor_000_PathGradientBrush"),
    (lambda v, d2, pts: d2.PathGradientBrush(d2.GraphicsPath()), "ctor_004_PathGradientBrush"),
    (lambda v, d2, pts: d2.PathGradientBrush(path=None), "ctor_004_PathGradientBrush"),
])
def test_path_gradient_constructors(vistrel, logged, points, make, entry):
    brush = make(vistrel, vistrel.drawing2d, points)
    assert isinstance(brush, vistrel.Brush) and names(logged, GRADIENT, "ctor") == [entry]


def test_path_gradient_refusals(vistrel, points):
    d2 = vistrel.drawing2d
    with pytest.raises(TypeError) as caught:
        d2.PathGradientBrush(p for p in points)
    messages = caught.value.args[0]
    assert len(messages) == 5 and messages[0] == "can't build Array value from 'generator'"
    with pytest.raises(TypeError) as caught:
        d2.PathGradientBrush()
    assert len(caught.value.args[0]) == 5
    with pytest.raises(TypeError, match=r"^can't build PointF value from 'tazvel.vistrel.Point'$"):
        d2.PathGradientBrush([vistrel.Point(0, 0)])


def test_path_gradient_members(vistrel, logged, points, no_leaks):
    v, d2 = vistrel, vistrel.drawing2d
    brush = d2.PathGradientBrush(points)
    logged.log_clear()
    brush.set_sigma_bell_shape(0.5)
    brush.set_blend_triangular_shape(focus=0.5, scale=1)
    brush.multiply_transform(None, d2.MatrixOrder.APPEND)
    brush.translate_transform(1, 2)
    brush.scale_transform(1, 2, d2.MatrixOrder.PREPEND)
    brush.rotate_transform(angle=30)
    brush.reset_transform()
    brush.clone()
    assert names(logged, GRADIENT) == [
        "call_000_SetSigmaBellShape", "call_001_SetBlendTriangularShape", "call_001_MultiplyTransform",
        "call_000_TranslateTransform", "call_001_ScaleTransform", "call_000_RotateTransform",
        "call_000_ResetTransform", "call_000_Clone"]
    brush.center_color = v.Color.red
    assert brush.center_color == v.Color.red and type(brush.center_color) is v.Color
    brush.center_point = v.PointF(1, 2)
    brush.focus_scales = v.PointF(0.5, 0.5)
    assert brush.center_point == v.PointF(1, 2) and type(brush.focus_scales) is v.PointF
    brush.surround_colors = [v.Color.blue]
    assert type(brush.surround_colors).__name__ == "_ArrayWrapper_3EAB4A39"
    assert type(brush.rectangle) is v.RectangleF
    with pytest.raises(AttributeError):
        brush.rectangle = v.RectangleF(0, 0, 1, 1)
    brush.blend, brush.interpolation_colors, brush.transform = d2.Blend(), None, d2.Matrix()
    assert type(brush.blend) is d2.Blend and brush.interpolation_colors is None
    assert type(brush.transform) is d2.Matrix
    brush.wrap_mode = d2.WrapMode.TILE_FLIP_XY
    assert brush.wrap_mode is d2.WrapMode.TILE_FLIP_XY
    for name, value, message in [("wrap_mode", 3, "can't build WrapMode value from 'int'"),
                                 ("center_color", None, "can't build Color value from 'NoneType'"),
                                 ("center_point", None, "can't build PointF value from 'NoneType'"),
                                 ("focus_scales", v.Point(1, 1), "can't build PointF value from 'tazvel.vistrel.Point'")]:
        with pytest.raises(TypeError, match="^%s$" % message):
            setattr(brush, name, value)
    with pytest.raises(AttributeError, match=r"^'tazvel.vistrel.drawing2d.PathGradientBrush' object does not "
                                             r"support deletion of 'surround_colors' property$"):
        del brush.surround_colors
    v.Pen(brush)
    del brush
