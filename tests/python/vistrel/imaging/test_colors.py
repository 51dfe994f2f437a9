"""ColorMap: the pair of colours of a remap table."""
import pytest

from conftest import logged_calls, run_python
from vistrel.imaging.conftest import IMAGING

COLOR_MAP = IMAGING + "WrpCs_ColorMap_4CABCE58"


def test_color_map_keeps_its_two_colours(vistrel, logged, no_leaks):
    color_map = vistrel.imaging.ColorMap()
    color_map.old_color = vistrel.Color.red
    color_map.new_color = vistrel.Color.from_argb(1, 2, 3, 4)
    first, second = color_map.old_color, color_map.old_color
    assert type(first) is vistrel.Color and first is not second and first == vistrel.Color.red
    assert color_map.new_color.to_argb() == vistrel.Color.from_argb(1, 2, 3, 4).to_argb()
    assert [e for e in logged_calls(logged, COLOR_MAP) if not e.startswith("get_")] == [
        "ctor_000_ColorMap()", "set_OldColor(System.Drawing.Color)", "set_NewColor(System.Drawing.Color)"]
    del first, second


@pytest.mark.parametrize("value", [None, 0xFF0000, "Red", object()])
def test_color_map_refuses_what_is_no_colour(vistrel, value):
    with pytest.raises(TypeError, match=r"^can't build Color value from '%s'$" % type(value).__name__):
        vistrel.imaging.ColorMap().old_color = value


@pytest.mark.parametrize("name", ["old_color", "new_color"])
def test_deleting_a_colour_names_it(vistrel, name):
    with pytest.raises(AttributeError, match=r"^'tazvel.vistrel.imaging.ColorMap' object does not support deletion "
                                             r"of '%s' property$" % name):
        delattr(vistrel.imaging.ColorMap(), name)


def test_color_map_takes_no_argument(vistrel):
    with pytest.raises(TypeError, match=r"takes at most 0 arguments \(1 given\)$") as caught:
        vistrel.imaging.ColorMap(1)
    assert isinstance(caught.value.args[0], str)


def test_a_foreign_object_is_no_color_map(vistrel):
    imaging = vistrel.imaging
    assert imaging.ColorMap._is_assignable(imaging.ColorMap()) is True
    assert imaging.ColorMap._is_assignable(vistrel.drawing2d.Matrix()) is False
    assert imaging.ColorMap._is_assignable(5) is False
    assert imaging.ColorMap._cast_to(5).value is None
    with pytest.raises(TypeError, match=r"^_reinterpret_obj\(\) expects a .Net Object argument, got a int object$"):
        imaging.ColorMap._reinterpret_obj(5)


def test_a_missing_entry_makes_the_color_map_unusable():
    run_python("""
        import pytest
        import tazvel.vistrel as v
        for attempt in (v.imaging.ColorMap, lambda: v.imaging.ColorMap._is_assignable(None)):
            with pytest.raises(TypeError, match="Method 'get_OldColor' not found") as caught:
                attempt()
            assert caught.value.__cause__ is None
    """, TZREF_HIDE=COLOR_MAP + ".get_OldColor").check()


COLOR_MATRIX = IMAGING + "WrpCs_ColorMat_7B56123A"
COEFFICIENTS = ["matrix%d%d" % (row, column) for row in range(5) for column in range(5)]


@pytest.mark.parametrize("args, kwargs, entry", [
    ((), {}, "ctor_000_ColorMatrix()"),
    (([[0.5] * 5] * 5,), {}, "ctor_001_ColorMatrix([%s])" % ", ".join(["[%s]" % ", ".join(["0.500000"] * 5)] * 5)),
    ((), {"new_color_matrix": None}, "ctor_001_ColorMatrix(null)"),
])
def test_color_matrix_constructors(vistrel, logged, args, kwargs, entry):
    vistrel.imaging.ColorMatrix(*args, **kwargs)
    assert logged_calls(logged, COLOR_MATRIX) == [entry]


@pytest.mark.parametrize("value", [5, 1.5, object()])
def test_color_matrix_refusals_list_both_trials(vistrel, value):
    with pytest.raises(TypeError) as caught:
        vistrel.imaging.ColorMatrix(value)
    assert caught.value.args[0] == ["function takes at most 0 arguments (1 given)",
                                    "can't build Array value from '%s'" % type(value).__name__]


def test_color_matrix_has_its_coefficients_row_by_row(vistrel, logged):
    matrix = vistrel.imaging.ColorMatrix()
    assert [name for name in dir(type(matrix)) if name.startswith("matrix")] == COEFFICIENTS
    for index, name in enumerate(COEFFICIENTS):
        setattr(matrix, name, index)
    assert [getattr(matrix, name) for name in COEFFICIENTS] == [float(i) for i in range(25)]
    assert all(type(getattr(matrix, name)) is float for name in COEFFICIENTS)
    assert [e for e in logged_calls(logged, COLOR_MATRIX) if e.startswith("set_")][-1] == "set_Matrix44(24.000000)"


@pytest.mark.parametrize("name", ["matrix00", "matrix34", "matrix44"])
def test_color_matrix_coefficient_refusals(vistrel, name):
    matrix = vistrel.imaging.ColorMatrix()
    with pytest.raises(TypeError, match=r"^numeric argument expected, got 'str'$"):
        setattr(matrix, name, "1")
    with pytest.raises(AttributeError, match=r"^'tazvel.vistrel.imaging.ColorMatrix' object does not support "
                                             r"deletion of '%s' property$" % name):
        delattr(matrix, name)


def test_color_palette_comes_from_the_image(vistrel, no_leaks):
    imaging = vistrel.imaging
    palette = vistrel.Bitmap(2, 2).palette
    assert type(palette) is imaging.ColorPalette
    assert type(palette.flags) is int and type(palette.entries).__name__ == "_ArrayWrapper_3EAB4A39"
    for name in ("flags", "entries"):
        with pytest.raises(AttributeError, match="is not writable"):
            setattr(palette, name, None)
    with pytest.raises(TypeError, match=r"^type has no available constructor$"):
        imaging.ColorPalette()
    assert imaging.ColorMatrix._is_assignable(imaging.ColorMap()) is False
    del palette
