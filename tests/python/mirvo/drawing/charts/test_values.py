"""Chart values: the X and Y factories with their text, number, date, time
span and multilevel arguments, multilevel categories, the live value
collections (bubble sizes as floats), axis bounds, and the enumerations
whose shared names carry different values."""
import datetime

import pytest

from conftest import assert_bounded_items, logged_calls, push_objects

NS = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Drawing.WrpNs_Charts."
X_VALUE = NS + "WrpCs_ChartXVa_2A1C31A9"
Y_VALUE = NS + "WrpCs_ChartYVa_7B7CD4EB"
MANAGED = "Tazvel.Mirvo.Drawing.Charts."
TICKS_2001 = (datetime.date(2001, 2, 3) - datetime.date(1, 1, 1)).days * 864000000000
UTC_BIT = 1 << 62

calls = logged_calls


@pytest.fixture(scope="module")
def charts(mirvo):
    return mirvo.drawing.charts


@pytest.mark.parametrize("factory, value, entry", [
    ("from_string", "a", "FromString('a')"),
    ("from_string", None, "FromString(null)"),
    ("from_double", 2, "FromDouble(2.000000)"),
    ("from_double", 2.5, "FromDouble(2.500000)"),
    ("from_date_time", datetime.date(2001, 2, 3), "FromDateTime(%d)" % TICKS_2001),
    ("from_date_time", datetime.datetime(2001, 2, 3, 1, tzinfo=datetime.timezone(datetime.timedelta(hours=1))),
     "FromDateTime(%d)" % (TICKS_2001 | UTC_BIT)),
    ("from_time_span", datetime.timedelta(seconds=1, microseconds=1), "FromTimeSpan(10000010)"),
    ("from_multilevel_value", None, "FromMultilevelValue(null)"),
])
@pytest.mark.parametrize("cls", ["ChartXValue", "ChartYValue"])
def test_value_factories(charts, tzref, cls, factory, value, entry, no_leaks):
    owner = getattr(charts, cls)
    if not hasattr(owner, factory):
        assert cls == "ChartYValue" and factory in ("from_string", "from_multilevel_value")
        return
    tzref.log_enable(True)
    made = [getattr(owner, factory)(value), getattr(owner, factory)(value=value)]
    instance_form = getattr(made[0], factory)(value)   # a static method, on an instance too
    assert [type(m) for m in made + [instance_form]] == [owner] * 3
    assert calls(tzref, X_VALUE if cls == "ChartXValue" else Y_VALUE) == ["call_000_" + entry] * 3
    del made, instance_form


@pytest.mark.parametrize("factory, value, error", [
    ("from_double", True, "numeric argument expected, got 'bool'"),
    ("from_double", "1", "numeric argument expected, got 'str'"),
    ("from_string", 1, "can't build String from 'int'"),
    ("from_time_span", 1, None),
    ("from_date_time", "2001-02-03", None),
    ("from_multilevel_value", "a", "can't build ChartMultilevelValue value from 'str'"),
])
def test_factories_refuse_wrong_values(charts, factory, value, error, no_leaks):
    with pytest.raises(TypeError) as caught:
        getattr(charts.ChartXValue, factory)(value)
    if error:
        assert str(caught.value) == error
    with pytest.raises(TypeError):
        getattr(charts.ChartXValue, factory)()
    with pytest.raises(TypeError):
        getattr(charts.ChartXValue, factory)(value, value)


def test_a_multilevel_value_round_trips_through_an_x_value(charts, tzref, no_leaks):
    tzref.log_enable(True)
    levels = [charts.ChartMultilevelValue("a", "b", "c"), charts.ChartMultilevelValue("a", level2=None),
              charts.ChartMultilevelValue(level1="a")]
    assert calls(tzref, NS + "WrpCs_ChartMul_75D06742") == [
        "ctor_000_ChartMultilevelValue('a', 'b', 'c')", "ctor_001_ChartMultilevelValue('a', null)",
        "ctor_002_ChartMultilevelValue('a')"]
    x = charts.ChartXValue.from_multilevel_value(levels[0])
    assert type(x.multilevel_value) is charts.ChartMultilevelValue
    assert type(x.value_type) is charts.ChartXValueType
    with pytest.raises(TypeError) as caught:
        charts.ChartMultilevelValue()
    assert len(caught.value.args[0]) == 3
    with pytest.raises(AttributeError):
        x.double_value = 1.0
    del levels, x


def test_bubble_sizes_read_and_write_floats(charts, managed, tzref, no_leaks):
    sizes = managed(charts.BubbleSizeCollection, MANAGED + "BubbleSizeCollection")
    tzref.push_items(__import__("_wrapprobe").variant(sizes)[1], [1, 2])
    assert list(sizes) == [1.0, 2.0] and all(type(s) is float for s in sizes)
    sizes[1] = 3
    sizes[0] = 0.5
    assert (sizes[0], sizes[1]) == (0.5, 3.0)
    with pytest.raises(TypeError, match=r"^numeric argument expected, got 'bool'$"):
        sizes[0] = True
    with pytest.raises(TypeError, match=r"object does not support item deletion$"):
        del sizes[2**40]
    with pytest.raises(IndexError, match=r"^list index out of range$"):
        sizes[2] = 1.0
    assert_bounded_items(sizes, 2)
    sizes.format_code = None
    with pytest.raises(AttributeError, match="does not support deletion of 'format_code' property"):
        del sizes.format_code


@pytest.mark.parametrize("cls, element, other", [
    ("ChartXValueCollection", "ChartXValue", "ChartYValue"),
    ("ChartYValueCollection", "ChartYValue", "ChartXValue"),
])
def test_value_collections_assign_their_own_values(charts, managed, tzref, cls, element, other, no_leaks):
    values = push_objects(tzref, managed(getattr(charts, cls), MANAGED + cls), MANAGED + element, ["v0"])
    assert type(values[0]) is getattr(charts, element) and [str(v) for v in values] == ["v0"]
    values[0] = getattr(charts, element).from_double(1)
    values[0] = None
    assert values[0] is None
    with pytest.raises(TypeError, match=r"^can't build %s value from 'tazvel.mirvo.drawing.charts.%s'$" % (element, other)):
        values[0] = getattr(charts, other).from_double(1)
    assert_bounded_items(values, 1)


def test_axis_bound_constructors(charts, tzref, no_leaks):
    tzref.log_enable(True)
    made = [charts.AxisBound(), charts.AxisBound(2.5), charts.AxisBound(3), charts.AxisBound(value=1),
            charts.AxisBound(datetime.date(2001, 2, 3)), charts.AxisBound(datetime=datetime.datetime(2001, 2, 3))]
    assert calls(tzref, NS + "WrpCs_AxisBoun_04A6C2B0") == [
        "ctor_000_AxisBound()", "ctor_001_AxisBound(2.500000)", "ctor_001_AxisBound(3.000000)",
        "ctor_001_AxisBound(1.000000)", "ctor_002_AxisBound(%d)" % TICKS_2001, "ctor_002_AxisBound(%d)" % TICKS_2001]
    with pytest.raises(TypeError) as caught:
        charts.AxisBound(True)
    messages = caught.value.args[0]
    assert messages[1:] == ["numeric argument expected, got 'bool'", "can't build DateTime from 'bool'"]
    scaling = charts.AxisScaling()
    scaling.minimum = made[1]
    scaling.maximum = None
    with pytest.raises(TypeError, match=r"^can't build AxisBound value from 'float'$"):
        scaling.minimum = 5.0
    with pytest.raises(TypeError, match=r"^can't build AxisScaleType value from 'int'$"):
        scaling.type = 1
    with pytest.raises(TypeError):
        charts.AxisScaling(1)
    del made, scaling


def test_enumerations_keep_their_own_values(charts, mirvo):
    assert (charts.ChartType.BOX_AND_WHISKER, charts.ChartSeriesType.BOX_AND_WHISKER) == (39, 40)
    assert (charts.ChartType.FUNNEL, charts.ChartSeriesType.FUNNEL, charts.ChartShapeType.FUNNEL) == (41, 42, 176)
    assert (charts.ChartXValueType.DOUBLE, charts.ChartYValueType.DOUBLE) == (1, 0)
    assert (charts.MarkerSymbol.NONE, charts.LegendPosition.NONE) == (5, 0)
    assert len(charts.ChartShapeType) == 188 and charts.ChartShapeType(187) is charts.ChartShapeType.CHART_X
    with pytest.raises(ValueError):
        charts.ChartShapeType(188)
    assert charts.AxisTickLabelPosition.DEFAULT is charts.AxisTickLabelPosition.NEXT_TO_AXIS
    assert type(charts.LegendPosition.TOP | charts.LegendPosition.LEFT) is int
    assert mirvo.drawing.ole.Forms2OleControlType(10) is mirvo.drawing.ole.Forms2OleControlType.COMMAND_BUTTON


def test_a_series_group_takes_only_its_own_series_type(charts, managed, tzref, no_leaks):
    groups = managed(charts.ChartSeriesGroupCollection, MANAGED + "ChartSeriesGroupCollection")
    tzref.log_enable(True)
    assert type(groups.add(charts.ChartSeriesType.PIE)) is charts.ChartSeriesGroup
    assert calls(tzref, NS + "WrpCs_ChartSer_83551D5E") == ["call_000_Add(26)"]
    for wrong, name in ((charts.ChartType.PIE, "ChartType"), (26, "int")):
        with pytest.raises(TypeError, match=r"^can't build ChartSeriesType value from '%s'$" % name):
            groups.add(wrong)
    legend = managed(charts.ChartLegend, MANAGED + "ChartLegend")
    legend.position = charts.LegendPosition.TOP
    with pytest.raises(TypeError, match=r"^can't build LegendPosition value from 'int'$"):
        legend.position = 4
    del groups, legend
