"""GraphicsPath and its iterator: construction, the overload orders of the figure methods, hit tests, results
and the indices the iterator gives back through lists."""
import pytest

from conftest import logged_calls, run_python
from vistrel.capsules import handle_of
from vistrel.drawing2d.conftest import entries

PATH = "WrpNs_System.WrpNs_Drawing.WrpNs_Drawing2D.WrpCs_Graphics_05FC72F6"
ITERATOR = "WrpNs_System.WrpNs_Drawing.WrpNs_Drawing2D.WrpCs_Graphics_87EA2205"


@pytest.fixture
def path(vistrel):
    return vistrel.drawing2d.GraphicsPath()


def calls(tzref, cls=PATH):
    return [e.split("(")[0] for e in logged_calls(tzref, cls) if e.startswith("call")]


def test_constructors(vistrel, logged):
    d2 = vistrel.drawing2d
    d2.GraphicsPath()
    d2.GraphicsPath(d2.FillMode.WINDING)
    d2.GraphicsPath(fill_mode=d2.FillMode.ALTERNATE)
    assert entries(logged, PATH, "ctor") == [
        "ctor_000_GraphicsPath()", "ctor_001_GraphicsPath(1)", "ctor_001_GraphicsPath(0)"]
    with pytest.raises(TypeError) as caught:
        d2.GraphicsPath(1)
    assert caught.value.args[0][1] == "can't build FillMode value from 'int'"


# (method, arguments, entry the overload order reaches)
OVERLOADS = [
    ("add_arc", lambda v: (v.Rectangle(0, 0, 1, 1), 0, 90), "call_000_AddArc"),
    ("add_arc", lambda v: (v.RectangleF(0, 0, 1, 1), 0, 90), "call_001_AddArc"),
    ("add_arc", lambda v: (0, 0, 1, 1, 0, 90), "call_002_AddArc"),
    ("add_arc", lambda v: (0, 0, 10.5, 1, 0, 90), "call_003_AddArc"),
    ("add_bezier", lambda v: tuple(v.Point(i, i) for i in range(4)), "call_000_AddBezier"),
    ("add_bezier", lambda v: tuple(v.PointF(i, i) for i in range(4)), "call_001_AddBezier"),
    ("add_bezier", lambda v: tuple(range(8)), "call_002_AddBezier"),
    ("add_bezier", lambda v: (0.5,) + tuple(range(7)), "call_003_AddBezier"),
    ("add_ellipse", lambda v: (v.RectangleF(0, 0, 1, 1),), "call_000_AddEllipse"),
    ("add_ellipse", lambda v: (0, 0, 1, 1), "call_001_AddEllipse"),
    ("add_ellipse", lambda v: (v.Rectangle(0, 0, 1, 1),), "call_002_AddEllipse"),
    ("add_line", lambda v: (v.Point(0, 0), v.Point(1, 1)), "call_000_AddLine"),
    ("add_line", lambda v: (v.PointF(0, 0), v.PointF(1, 1)), "call_001_AddLine"),
    ("add_line", lambda v: (0, 0, 1, 1), "call_002_AddLine"),
    ("add_line", lambda v: (0, 0, 1, 1.5), "call_003_AddLine"),
    ("add_pie", lambda v: (v.Rectangle(0, 0, 1, 1), 0, 90), "call_000_AddPie"),
    ("add_pie", lambda v: (0, 0, 1, 1, 0, 90), "call_001_AddPie"),
    ("add_pie", lambda v: (0.5, 0, 1, 1, 0, 90), "call_002_AddPie"),
    ("add_rectangle", lambda v: (v.Rectangle(0, 0, 1, 1),), "call_000_AddRectangle"),
    ("add_rectangle", lambda v: (v.RectangleF(0, 0, 1, 1),), "call_001_AddRectangle"),
    ("flatten", lambda v: (), "call_000_Flatten"),
    ("flatten", lambda v: (None,), "call_001_Flatten"),
    ("flatten", lambda v: (v.drawing2d.Matrix(), 0.25), "call_002_Flatten"),
    ("widen", lambda v: (v.Pen(v.Color.red),), "call_000_Widen"),
    ("widen", lambda v: (None, None), "call_001_Widen"),
    ("widen", lambda v: (None, None, 0.5), "call_002_Widen"),
]


@pytest.mark.parametrize("name, args, entry", OVERLOADS)
def test_the_overload_order_decides_the_entry(vistrel, path, logged, name, args, entry):
    assert getattr(path, name)(*args(vistrel)) is None
    assert calls(logged) == [entry]


@pytest.mark.parametrize("name, count", [("add_arc", 4), ("add_bezier", 4), ("add_ellipse", 4), ("add_line", 4),
                                         ("add_pie", 3), ("add_rectangle", 2), ("flatten", 3), ("widen", 3),
                                         ("is_visible", 8), ("is_outline_visible", 8), ("get_bounds", 3)])
def test_no_fitting_overload_lists_every_message(path, name, count):
    with pytest.raises(TypeError) as caught:
        getattr(path, name)("x", "y", "z", "w", "u", "v", "t", "s", "r")
    assert len(caught.value.args[0]) == count


def test_hit_tests_and_bounds(vistrel, path, logged, no_leaks):
    v = vistrel
    pen = v.Pen(v.Color.red)
    logged.log_clear()
    results = [path.is_visible(v.Point(1, 2)), path.is_visible(point=v.PointF(1, 2)), path.is_visible(1, 2),
               path.is_visible(1.5, 2), path.is_visible(pt=v.Point(1, 2), graphics=None),
               path.is_visible(v.PointF(1, 2), None), path.is_visible(1, 2, None), path.is_visible(1.5, 2, None),
               path.is_outline_visible(v.Point(1, 2), pen), path.is_outline_visible(1.5, 2, None),
               path.is_outline_visible(x=1, y=2, pen=pen, graphics=None)]
    assert all(r is False for r in results)
    assert calls(logged) == ["call_%03d_IsVisible" % i for i in range(8)] + [
        "call_000_IsOutlineVisible", "call_003_IsOutlineVisible", "call_006_IsOutlineVisible"]
    with pytest.raises(TypeError) as caught:
        path.is_visible(layout=v.Point(1, 2))
    assert len(caught.value.args[0]) == 8
    bounds = [path.get_bounds(), path.get_bounds(None), path.get_bounds(matrix=None, pen=pen)]
    assert [type(b) for b in bounds] == [v.RectangleF] * 3 and type(path.get_last_point()) is v.PointF
    del pen, bounds


def test_single_signature_methods(vistrel, path, logged):
    d2 = vistrel.drawing2d
    other = d2.GraphicsPath()
    logged.log_clear()
    path.add_path(other, True)
    path.add_path(adding_path=None, connect=False)
    path.transform(d2.Matrix())
    for name in ("reset", "reverse", "clear_markers", "close_all_figures", "close_figure", "set_markers",
                 "start_figure"):
        assert getattr(path, name)() is None
    path.clone()
    assert entries(logged, PATH, "call")[:3] == [
        "call_000_AddPath(System.Drawing.Drawing2D.GraphicsPath, true)", "call_000_AddPath(null, false)",
        "call_000_Transform(System.Drawing.Drawing2D.Matrix)"]
    assert calls(logged)[3:] == ["call_000_Reset", "call_000_Reverse", "call_000_ClearMarkers",
                                 "call_000_CloseAllFigures", "call_000_CloseFigure", "call_000_SetMarkers",
                                 "call_000_StartFigure", "call_000_Clone"]
    with pytest.raises(TypeError, match=r"^can't build bool from 'int'$"):
        path.add_path(other, 1)
    with pytest.raises(TypeError, match=r"takes no arguments \(1 given\)$"):
        path.reset(1)


def test_properties(vistrel, path, no_leaks):
    d2 = vistrel.drawing2d
    assert path.fill_mode is d2.FillMode.ALTERNATE
    path.fill_mode = d2.FillMode.WINDING
    assert path.fill_mode is d2.FillMode.WINDING
    with pytest.raises(TypeError, match=r"^can't build FillMode value from 'int'$"):
        path.fill_mode = 1
    with pytest.raises(AttributeError, match=r"^'tazvel.vistrel.drawing2d.GraphicsPath' object does not support "
                                             r"deletion of 'fill_mode' property$"):
        del path.fill_mode
    first, second = path.path_data, path.path_data
    assert type(first) is d2.PathData and first is not second
    assert type(path.point_count) is int
    for name in ("path_data", "path_types", "point_count"):
        with pytest.raises(AttributeError):
            setattr(path, name, None)
    del first, second


def test_a_path_is_what_regions_take(vistrel, path, logged):
    region = vistrel.Region(path)
    region.union(path)
    assert [e for e in logged_calls(logged, "WrpNs_System.WrpNs_Drawing.WrpCs_Region_FD179D05")] == [
        "ctor_003_Region(System.Drawing.Drawing2D.GraphicsPath)",
        "call_002_Union(System.Drawing.Drawing2D.GraphicsPath)"]
    with pytest.raises(TypeError, match=r"^can't build GraphicsPath value from 'tazvel.vistrel.Region'$"):
        handle_of(vistrel.drawing2d, "System.Drawing.Drawing2D.GraphicsPath", region)


@pytest.fixture
def iterator(vistrel, path):
    return vistrel.drawing2d.GraphicsPathIterator(path)


def test_iterator_construction(vistrel, path, logged):
    d2 = vistrel.drawing2d
    d2.GraphicsPathIterator(path)
    d2.GraphicsPathIterator(path=None)
    assert entries(logged, ITERATOR, "ctor") == [
        "ctor_000_GraphicsPathIterator(System.Drawing.Drawing2D.GraphicsPath)", "ctor_000_GraphicsPathIterator(null)"]
    with pytest.raises(TypeError, match=r"^can't build GraphicsPath value from 'list'$"):
        d2.GraphicsPathIterator([])


@pytest.mark.parametrize("given, after", [([], [0]), ([5], [0]), ([5, "kept"], [0, "kept"])])
def test_next_subpath_gives_the_indices_back_through_the_lists(iterator, logged, no_leaks, given, after):
    end, closed = [], [True, 1]
    assert iterator.next_subpath(given, end, closed) == 0
    assert given == after and end == [0] and closed == [False, 1] and type(closed[0]) is bool
    assert logged_calls(logged, ITERATOR)[-1] == "call_000_NextSubpath(null, null, null)"


def test_iterator_overloads(vistrel, iterator, path, logged, no_leaks):
    closed = []
    assert iterator.next_subpath(path, closed) == 0 and closed == [False]
    assert iterator.next_subpath(path=path, is_closed=closed) == 0
    start, end = [], []
    assert iterator.next_marker(start, end) == 0 and (start, end) == ([0], [0])
    assert iterator.next_marker(path) == 0
    kind = [None]
    assert iterator.next_path_type(kind, start, end) == 0 and kind == [0] and type(kind[0]) is int
    assert iterator.has_curve() is False and iterator.rewind() is None
    assert calls(logged, ITERATOR) == ["call_001_NextSubpath", "call_001_NextSubpath", "call_000_NextMarker",
                                       "call_001_NextMarker", "call_000_NextPathType", "call_000_HasCurve",
                                       "call_000_Rewind"]
    with pytest.raises(TypeError) as caught:
        iterator.next_marker([])
    assert caught.value.args[0] == ["function missing required argument 'end_index' (pos 2)",
                                    "can't build GraphicsPath value from 'list'"]
    with pytest.raises(TypeError) as caught:
        iterator.next_subpath((), [], [])
    assert caught.value.args[0][0] == "argument should be empty list, not 'tuple'"
    assert type(iterator.count) is int and type(iterator.subpath_count) is int
    with pytest.raises(AttributeError):
        iterator.count = 1


def test_a_failed_walk_leaves_the_lists_alone(iterator, tzref, no_leaks):
    tzref.throw_on(ITERATOR, "call_000_NextSubpath", "System.InvalidOperationException", "no path", 1)
    given = [7]
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.InvalidOperationException\): no path$"):
        iterator.next_subpath(given, [], [])
    assert given == [7]


def test_disposal(vistrel, tzref, path, iterator, no_leaks):
    for obj, name in [(path, "GraphicsPath"), (iterator, "GraphicsPathIterator")]:
        handle = handle_of(vistrel.drawing2d, "System.Drawing.Drawing2D." + name, obj)
        with obj as entered:
            assert entered is obj
        assert tzref.is_disposed(handle) == 1
    del entered


@pytest.mark.parametrize("hidden, chained", [
    (ITERATOR + ".btp_IsAssignable", False),
    ("Tazvel.Braxil.Interop.SiApiDisposable.btp_TypeOf", True),
])
def test_an_unbound_host_makes_the_iterator_unusable(hidden, chained):
    run_python("""
        import pytest
        import tazvel.vistrel as v
        path = v.drawing2d.GraphicsPath() if not %r else None
        with pytest.raises(TypeError) as caught:
            v.drawing2d.GraphicsPathIterator(path)
        text = str(caught.value.__cause__ if %r else caught.value)
        assert %r in text
    """ % (chained, chained, hidden.rsplit(".", 1)[1]), TZREF_HIDE=hidden).check()
