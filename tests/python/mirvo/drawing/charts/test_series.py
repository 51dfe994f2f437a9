"""Series: a collection adds series from Python sequences (the managed side
reads their items), a series takes its points as X and Y values, and a
data point is reached through its class and through the data-point
interface that points and series share."""
import datetime

import pytest

from conftest import assert_bounded_items, assert_guarded, guard_outcomes, logged_calls, push_objects

NS = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Drawing.WrpNs_Charts."
SERIES_COLLECTION = NS + "WrpCs_ChartSer_3C75DAB8"
SERIES = NS + "WrpCs_ChartSer_92368BD5"
POINT = NS + "WrpCs_ChartDat_3D64A4A8"
INTERFACE = NS + "WrpCs_IChartDa_6471F370"
MANAGED = "Tazvel.Mirvo.Drawing.Charts."

calls = logged_calls


@pytest.fixture(scope="module")
def charts(mirvo):
    return mirvo.drawing.charts


@pytest.fixture
def collection(charts, managed):
    return managed(charts.ChartSeriesCollection, MANAGED + "ChartSeriesCollection")


@pytest.mark.parametrize("call, entry", [
    (lambda c: c.add("S", ["a", None], [1.5, 2]), "call_000_Add('S', ['a', null], [1.500000, 2.000000])"),
    (lambda c: c.add("S", ("a",), (1,), [True]), "call_001_Add('S', ['a'], [1.000000], [true])"),
    (lambda c: c.add(series_name=None, categories=None, values=range(2)), "call_000_Add(null, null, [0.000000, 1.000000])"),
    (lambda c: c.add_double("S", [1, 2], [3.5]), "call_000_AddDouble('S', [1.000000, 2.000000], [3.500000])"),
    (lambda c: c.add_double("S", [1]), "call_001_AddDouble('S', [1.000000])"),
    (lambda c: c.add_date("S", [datetime.date(2001, 2, 3)], [4]), "call_000_AddDate('S', [631167552000000000], [4.000000])"),
    (lambda c: c.add_bubbles("S", [1], [2], [3]), "call_000_AddBubbles('S', [1.000000], [2.000000], [3.000000])"),
])
def test_a_series_is_added_from_python_sequences_and_read_back(charts, collection, tzref, call, entry, no_leaks):
    tzref.log_enable(True)
    series = call(collection)
    assert type(series) is charts.ChartSeries
    assert calls(tzref, SERIES_COLLECTION) == [entry]
    series.name = "S"
    assert series.name == "S" and calls(tzref, SERIES) == ["set_Name('S')", "get_Name"]
    del series


def test_multilevel_categories_are_read_by_the_managed_side(charts, collection, tzref, no_leaks):
    tzref.log_enable(True)
    levels = charts.ChartMultilevelValue("a", "b")
    series = collection.add_multilevel_value("S", [levels, None], [1])
    assert type(series) is charts.ChartSeries
    assert calls(tzref, SERIES_COLLECTION) == [
        "call_000_AddMultilevelValue('S', [Tazvel.Mirvo.Drawing.Charts.ChartMultilevelValue, null], [1.000000])"]
    with pytest.raises(TypeError, match=r"^can't build ChartMultilevelValue value from 'str'$"):
        collection.add_multilevel_value("S", ["a"], [1])
    del levels, series


@pytest.mark.parametrize("args, error", [
    (("S", ["a"], [True]), "numeric argument expected, got 'bool'"),   # an item, read by the managed side
    (("S", [1], [1.0]), "can't build String from 'int'"),
    (("S", ["a"], [1.0], [1]), "can't build bool from 'int'"),
])
def test_a_refused_item_fails_the_call_with_its_converter_text(collection, args, error, no_leaks):
    with pytest.raises(TypeError, match="^%s$" % error):
        collection.add(*args)


def test_arrays_refuse_what_is_no_sequence(collection):
    with pytest.raises(TypeError) as caught:
        collection.add("S", iter(["a"]), {1.0})
    assert caught.value.args == (["can't build Array value from 'list_iterator'",
                                  "can't build Array value from 'list_iterator'"],)


def test_series_collection_items_and_iteration(charts, collection, tzref, no_leaks):
    push_objects(tzref, collection, MANAGED + "ChartSeries", ["first", "second"])
    assert [type(s) for s in collection] == [charts.ChartSeries] * 2
    assert str(collection[1]) == "second"
    assert_bounded_items(collection, 2)


def test_a_series_takes_its_points_as_values(charts, managed, tzref, no_leaks):
    series = managed(charts.ChartSeries, MANAGED + "ChartSeries")
    x, y = charts.ChartXValue.from_string("a"), charts.ChartYValue.from_double(2)
    tzref.log_enable(True)
    series.add(x)
    series.add(x, y)
    series.add(x_value=x, y_value=None, bubble_size=3)
    series.insert(0, x, y, 1.5)
    assert series.is_total(1) is False
    assert calls(tzref, SERIES) == [
        "call_000_Add(Tazvel.Mirvo.Drawing.Charts.ChartXValue)",
        "call_001_Add(Tazvel.Mirvo.Drawing.Charts.ChartXValue, Tazvel.Mirvo.Drawing.Charts.ChartYValue)",
        "call_002_Add(Tazvel.Mirvo.Drawing.Charts.ChartXValue, null, 3.000000)",
        "call_002_Insert(0, Tazvel.Mirvo.Drawing.Charts.ChartXValue, Tazvel.Mirvo.Drawing.Charts.ChartYValue, 1.500000)",
        "call_000_IsTotal(1)"]
    with pytest.raises(TypeError) as caught:
        series.add(y)   # a Y value is no X value
    assert caught.value.args[0][0] == "can't build ChartXValue value from 'tazvel.mirvo.drawing.charts.ChartYValue'"
    del series, x, y


@pytest.mark.parametrize("cls, interop", [("ChartDataPoint", POINT), ("ChartSeries", SERIES)])
def test_a_data_point_through_its_class_and_through_the_interface(charts, managed, tzref, cls, interop, no_leaks):
    point = managed(getattr(charts, cls), MANAGED + cls)
    tzref.log_enable(True)
    point.explosion = 7
    point.invert_if_negative = True
    assert type(point.marker) is charts.ChartMarker
    as_interface = charts.IChartDataPoint._cast_to(point).value
    assert type(as_interface) is charts.IChartDataPoint
    as_interface.bubble_3d = False
    assert as_interface.explosion == 7 and type(as_interface.marker) is charts.ChartMarker  # the same object
    assert calls(tzref, interop) == ["set_Explosion(7)", "set_InvertIfNegative(true)", "get_Marker"]
    assert calls(tzref, INTERFACE) == ["btp_CastTo", "set_Bubble3D(false)", "get_Explosion", "get_Marker"]
    assert not issubclass(getattr(charts, cls), charts.IChartDataPoint)
    for target in (point, as_interface):
        with pytest.raises(TypeError, match=r"^can't build bool from 'int'$"):
            target.bubble_3d = 1
        with pytest.raises(OverflowError):
            target.explosion = 2**31
    del point, as_interface


def test_a_python_class_implements_the_data_point(charts, managed, tzref, no_leaks):
    marker = managed(charts.ChartMarker, MANAGED + "ChartMarker")

    class Point(charts.IChartDataPoint):
        explosion, invert_if_negative, bubble_3d = 4, True, False

        @property
        def marker(self):
            return marker

    point = Point()
    tzref.log_enable(True)
    for position, args in ((19, ()), (20, (9,)), (21, ()), (22, (0,)), (23, ()), (24, ()), (25, (1,))):
        assert tzref.reverse_call(position, point, *args) == 1, position
    assert (point.explosion, point.invert_if_negative, point.bubble_3d) == (9, False, True)
    Point.marker = property(lambda self: "m")
    assert tzref.reverse_call(23, point) == 0
    assert "can't build ChartMarker value from 'str'" in tzref.log()[-1]
    del point, marker, Point


def test_data_point_collection(charts, managed, tzref, no_leaks):
    points = managed(charts.ChartDataPointCollection, MANAGED + "ChartDataPointCollection")
    push_objects(tzref, points, MANAGED + "ChartDataPoint", ["p0"])
    tzref.log_enable(True)
    assert points.has_default_format(data_point_index=0) is False
    points.copy_format(0, destination_index=1)
    assert calls(tzref, NS + "WrpCs_ChartDat_63F6777D") == ["call_000_HasDefaultFormat(0)", "call_000_CopyFormat(0, 1)"]
    assert [type(p) for p in points] == [charts.ChartDataPoint]
    assert_bounded_items(points, 1)
    with pytest.raises(TypeError):
        points[0] = None


@pytest.mark.parametrize("hidden, names, chained", [
    ("Tazvel.Braxil.Generic.SiApiEnumerable_AF4AB271.GetEnumerator", ["ChartSeriesCollection"], True),
    ("Tazvel.Braxil.Generic.SiApiEnumerable_23DE84C0.GetEnumerator", ["BubbleSizeCollection"], True),
    (NS + "WrpCs_ChartSer_92368BD5.get_Explosion", ["ChartSeries"], False),
    (NS + "WrpCs_IChartDa_6471F370.get_Marker", ["IChartDataPoint"], False),
])
def test_an_unusable_host_guards_the_type_level_entries(hidden, names, chained):
    outcomes = guard_outcomes(f"""
        for name in {names!r}:
            cls = getattr(m.drawing.charts, name)
            attempts += [cls._type_of, lambda cls=cls: cls._is_assignable(None)]
        """, hidden)
    assert len(outcomes) == 2 * len(names)
    assert_guarded(outcomes, hidden, chained)
