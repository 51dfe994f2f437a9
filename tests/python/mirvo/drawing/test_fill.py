"""Fills and gradient stops: the overload pairs of the fill methods and of the
stop's constructor, the three ways a picture reaches a fill, and the stop
collection's item read and write, iteration and editing methods."""
import io
import pathlib

import pytest

from conftest import assert_bounded_items, logged_calls as calls, push_objects, run_python

NS = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Drawing."
FILL = NS + "WrpCs_Fill_E2640FF3"
STOP = NS + "WrpCs_Gradient_23AC0701"
STOPS = NS + "WrpCs_Gradient_4D010A7C"
COLOR = "System.Drawing.Color"


@pytest.fixture
def fill(shape):
    return shape.fill


@pytest.mark.parametrize("call, entry", [
    ("solid()", "call_000_Solid()"),
    ("solid(red)", "call_001_Solid(%s)" % COLOR),
    ("solid(color=red)", "call_001_Solid(%s)" % COLOR),
    ("patterned(PatternType.CROSS)", "call_000_Patterned(13)"),
    ("patterned(PatternType.NONE, red, red)", "call_001_Patterned(-1, %s, %s)" % (COLOR, COLOR)),
    ("one_color_gradient(GradientStyle.NONE, GradientVariant.VARIANT2, 45)", "call_000_OneColorGradient(-1, 2, 45.000000)"),
    ("one_color_gradient(red, GradientStyle.FROM_CENTER, GradientVariant.NONE, 0.5)",
     "call_001_OneColorGradient(%s, 6, 0, 0.500000)" % COLOR),
    ("two_color_gradient(GradientStyle.HORIZONTAL, GradientVariant.VARIANT1)", "call_000_TwoColorGradient(1, 1)"),
    ("two_color_gradient(color1=red, color2=red, style=GradientStyle.VERTICAL, variant=GradientVariant.VARIANT4)",
     "call_001_TwoColorGradient(%s, %s, 2, 4)" % (COLOR, COLOR)),
    ("set_image('picture.png')", "call_000_SetImage('picture.png')"),
    ("set_image(None)", "call_000_SetImage(null)"),
    ("set_image(io.BytesIO(b'x'))", "call_001_SetImage(<python>)"),
    ("set_image(stream=io.BytesIO(b'x'))", "call_001_SetImage(<python>)"),
    ("set_image(BytesAsStream(b'x'))", "call_001_SetImage(<python>)"),
    ("set_image(b'png')", "call_002_SetImage(<bytes>)"),
    ("set_image(memoryview(bytearray(b'png')))", "call_002_SetImage(<bytes>)"),
    ("preset_textured(PresetTexture.OAK)", "call_000_PresetTextured(12)"),
])
def test_each_overload_reaches_its_own_entry(vistrel, drawing, fill, tzref, call, entry, no_leaks):
    from tazvel.halvex import BytesAsStream

    names = {**vars(drawing), "red": vistrel.Color.red, "io": io, "BytesAsStream": BytesAsStream, "fill": fill}
    tzref.log_enable(True)
    assert eval("fill." + call, names) is None
    assert calls(tzref, FILL) == [entry]
    del names


@pytest.mark.parametrize("call, messages", [
    ("solid(None)", ["function takes at most 0 arguments (1 given)", "can't build Color value from 'NoneType'"]),
    ("set_image(42)", ["can't build String from 'int'", "can't build Stream from 'int'",
                       "can't build byte[] from 'int'"]),
    ("set_image(pathlib.Path('p.png'))", ["can't build String from 'PosixPath'", "can't build Stream from 'PosixPath'",
                                           "can't build byte[] from 'PosixPath'"]),
    ("patterned(1)", ["can't build PatternType value from 'int'"] * 2),
    ("two_color_gradient(GradientVariant.NONE, GradientVariant.NONE)",
     ["can't build GradientStyle value from 'GradientVariant'", "can't build Color value from 'GradientVariant'"]),
])
def test_no_overload_fits(drawing, fill, tzref, call, messages):
    tzref.log_enable(True)
    with pytest.raises(TypeError) as raised:
        eval("fill." + call, {**vars(drawing), "fill": fill, "pathlib": pathlib})
    assert raised.value.args == (messages,)
    assert not calls(tzref, FILL)


def test_the_stop_constructor_overloads(vistrel, drawing, tzref, no_leaks):
    G, red = drawing.GradientStop, vistrel.Color.red
    tzref.log_enable(True)
    made = [G(red, 0.5), G(color=red, position=0.5, transparency=0.25), G(red, 1)]
    assert [type(s) for s in made] == [G] * 3
    assert calls(tzref, STOP) == ["ctor_000_GradientStop(%s, 0.500000)" % COLOR,
                                  "ctor_001_GradientStop(%s, 0.500000, 0.250000)" % COLOR,
                                  "ctor_000_GradientStop(%s, 1.000000)" % COLOR]
    with pytest.raises(TypeError) as raised:
        G(red)
    assert len(raised.value.args[0]) == 2
    with pytest.raises(TypeError) as raised:
        G(None, 0.5)
    assert raised.value.args[0] == ["can't build Color value from 'NoneType'"] * 2
    assert made[0].remove() is None
    del made, red


@pytest.fixture
def stops(drawing, fill, tzref):
    """The stop collection of a fill with three managed stops."""
    collection = fill.gradient_stops
    assert type(collection) is drawing.GradientStopCollection
    return push_objects(tzref, collection, "Tazvel.Mirvo.Drawing.GradientStop", ["s0", "s1", "s2"])


def test_stops_are_read_and_written_by_index(vistrel, drawing, stops, tzref, no_leaks):
    G = drawing.GradientStop
    assert stops.count == 3 and [repr(stops[i]) for i in range(3)] == ["s0", "s1", "s2"]
    assert all(type(stops[i]) is G for i in range(3)) and stops[0] is not stops[0]
    assert_bounded_items(stops, 3)
    new = G(vistrel.Color.blue, 0.75)
    stops[1] = new
    assert stops[1] == new and stops[1] is not new and repr(stops[2]) == "s2"
    stops[2] = None  # a null stop: the managed collection decides
    assert stops[2] is None
    with pytest.raises(TypeError, match=r"^can't build GradientStop value from 'int'$"):
        stops[0] = 5
    with pytest.raises(OverflowError, match=r"^the index \(2147483648\) is out of the INT32 range$"):
        stops[2**31] = new
    with pytest.raises(IndexError, match=r"^list index out of range$"):
        stops[3] = new
    for index in (0, 2**31):  # deletion is refused before the index is looked at
        with pytest.raises(TypeError, match=r"^'tazvel.mirvo.drawing.GradientStopCollection' object does not "
                                            r"support item deletion$"):
            del stops[index]
    del new


def test_stops_iterate_through_their_own_iterator(drawing, stops, no_leaks):
    walker = iter(stops)
    assert type(walker).__name__ == "_IterWrapper_7F1E89F8" and iter(walker) is walker
    walked = list(walker)
    assert [repr(s) for s in walked] == ["s0", "s1", "s2"]
    assert all(type(s) is drawing.GradientStop for s in walked)
    assert stops[1] in stops
    with pytest.raises(TypeError):
        len(stops)
    del walker, walked


def test_stops_are_edited_by_their_methods(vistrel, drawing, stops, tzref, no_leaks):
    G = drawing.GradientStop
    stop = G(vistrel.Color.green, 0.1)
    tzref.log_enable(True)
    added = stops.add(stop)
    inserted = stops.insert(index=0, gradient_stop=stop)
    assert type(added) is G and added is not stop and type(inserted) is G
    assert type(stops.remove_at(-1)) is G and stops.remove(None) in (True, False)
    assert calls(tzref, STOPS) == ["call_000_Add(Tazvel.Mirvo.Drawing.GradientStop)",
                                   "call_000_Insert(0, Tazvel.Mirvo.Drawing.GradientStop)",
                                   "call_000_RemoveAt(-1)", "call_000_Remove(null)"]
    for call in (lambda: stops.insert(2**31, stop), lambda: stops.remove_at(-2**31 - 1)):
        with pytest.raises(OverflowError, match=r"^value '-?\d+' is out of the INT32 range$"):
            call()
    with pytest.raises(TypeError, match=r"^can't build GradientStop value from 'tazvel.mirvo.drawing.Fill'$"):
        stops.add(stop_fill(drawing))
    del stop, added, inserted


def stop_fill(drawing):
    """A bound object of another class, which the stop host refuses."""
    import tzref

    from _wrapprobe import wrap_sealed

    return wrap_sealed(tzref.new_object("Tazvel.Mirvo.Drawing.Fill"), drawing.Fill)


def test_reads_give_new_objects(fill, no_leaks):
    first, second = fill.gradient_stops, fill.gradient_stops
    assert first is not second and first == second
    assert fill.color is not fill.color
    del first, second


def test_the_collection_depends_on_its_iterator_host():
    run_python("""
        import tazvel.mirvo as m
        d = m.drawing
        fill = d.Shape(m.Document(), d.ShapeType.RECTANGLE).fill
        try:
            fill.gradient_stops
        except TypeError as e:
            assert str(e) == "one or more refereced type is not initialized", e
            assert "Method 'GetEnumerator' not found" in str(e.__cause__), e.__cause__
        else:
            raise AssertionError("no error")
        assert type(d.GradientStop(fill.color, 0.5)) is d.GradientStop  # the stops themselves keep working
    """, TZREF_HIDE="Tazvel.Braxil.Generic.SiApiEnumerable_7F1E89F8.GetEnumerator").check()
