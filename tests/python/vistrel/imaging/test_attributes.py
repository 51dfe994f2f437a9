"""ImageAttributes: the colour adjustments the image-drawing methods take,
each setting with a form for every category and one for a single category."""
import pytest

from conftest import logged_calls, run_python
from vistrel.capsules import handle_of
from vistrel.imaging.conftest import IMAGING

ATTRIBUTES = IMAGING + "WrpCs_ImageAtt_25837853"

# the settings whose category-free form takes no argument, and the forms of each
CLEARED = ["clear_color_matrix", "clear_threshold", "clear_gamma", "set_no_op", "clear_no_op", "clear_color_key",
           "clear_output_channel", "clear_output_channel_color_profile", "clear_remap_table"]


def entry(name):
    """The managed name of a Python method: clear_no_op -> ClearNoOp."""
    return "".join(part.capitalize() for part in name.split("_"))


@pytest.fixture
def attributes(vistrel, logged):
    made = vistrel.imaging.ImageAttributes()
    logged.log_clear()
    return made


def calls(logged):
    return logged_calls(logged, ATTRIBUTES)


@pytest.mark.parametrize("name", CLEARED)
def test_a_category_picks_the_second_form(vistrel, logged, attributes, name):
    category = vistrel.imaging.ColorAdjustType
    getattr(attributes, name)()
    getattr(attributes, name)(category.BRUSH)
    getattr(attributes, name)(type=category.TEXT)
    assert calls(logged) == ["call_000_%s()" % entry(name), "call_001_%s(2)" % entry(name),
                             "call_001_%s(4)" % entry(name)]


@pytest.mark.parametrize("name", CLEARED)
def test_a_plain_number_is_no_category(vistrel, logged, attributes, name):
    with pytest.raises(TypeError) as caught:
        getattr(attributes, name)(3)
    assert caught.value.args[0] == ["function takes at most 0 arguments (1 given)",
                                    "can't build ColorAdjustType value from 'int'"]
    assert calls(logged) == []


def test_colour_matrices_by_position_and_by_keyword(vistrel, logged, attributes):
    imaging = vistrel.imaging
    matrix, gray = imaging.ColorMatrix(), imaging.ColorMatrix()
    skip, bitmap = imaging.ColorMatrixFlag.SKIP_GRAYS, imaging.ColorAdjustType.BITMAP
    attributes.set_color_matrix(matrix)
    attributes.set_color_matrix(matrix, skip)
    attributes.set_color_matrix(matrix, skip, bitmap)
    attributes.set_color_matrix(new_color_matrix=None, flags=skip)
    attributes.set_color_matrix(new_color_matrix=matrix, mode=skip, type=bitmap)
    attributes.set_color_matrices(matrix, None)
    attributes.set_color_matrices(matrix, gray, skip)
    attributes.set_color_matrices(new_color_matrix=matrix, gray_matrix=gray, mode=skip, type=bitmap)
    shown = "System.Drawing.Imaging.ColorMatrix"
    assert calls(logged) == [
        "call_000_SetColorMatrix(%s)" % shown, "call_001_SetColorMatrix(%s, 1)" % shown,
        "call_002_SetColorMatrix(%s, 1, 1)" % shown, "call_001_SetColorMatrix(null, 1)",
        "call_002_SetColorMatrix(%s, 1, 1)" % shown, "call_000_SetColorMatrices(%s, null)" % shown,
        "call_001_SetColorMatrices(%s, %s, 1)" % (shown, shown),
        "call_002_SetColorMatrices(%s, %s, 1, 1)" % (shown, shown)]


@pytest.mark.parametrize("method, kwargs, messages", [
    ("set_color_matrix", {"mode": "SKIP_GRAYS"}, [
        "function takes at most 1 keyword argument (2 given)",
        "function missing required argument 'flags' (pos 2)",
        "function missing required argument 'type' (pos 3)"]),
    ("set_color_matrix", {"flags": "SKIP_GRAYS", "type": "BITMAP"}, [
        "function takes at most 1 keyword argument (3 given)",
        "function takes at most 2 keyword arguments (3 given)",
        "function missing required argument 'mode' (pos 2)"]),
])
def test_the_flag_is_named_by_the_length_of_the_call(vistrel, logged, attributes, method, kwargs, messages):
    imaging = vistrel.imaging
    members = {"SKIP_GRAYS": imaging.ColorMatrixFlag.SKIP_GRAYS, "BITMAP": imaging.ColorAdjustType.BITMAP}
    with pytest.raises(TypeError) as caught:
        getattr(attributes, method)(new_color_matrix=imaging.ColorMatrix(),
                                    **{k: members[v] for k, v in kwargs.items()})
    assert caught.value.args[0] == messages
    assert calls(logged) == []


@pytest.mark.parametrize("value, shown", [(0.5, "0.500000"), (1, "1.000000"), (-2, "-2.000000")])
def test_threshold_and_gamma_are_32_bit_floats(attributes, logged, value, shown):
    attributes.set_threshold(value)
    attributes.set_gamma(gamma=value)
    assert calls(logged) == ["call_000_SetThreshold(%s)" % shown, "call_000_SetGamma(%s)" % shown]


@pytest.mark.parametrize("value", [True, "1", None])
def test_threshold_and_gamma_refuse_what_is_no_number(attributes, logged, value):
    for method in (attributes.set_threshold, attributes.set_gamma):
        with pytest.raises(TypeError) as caught:
            method(value)
        assert caught.value.args[0] == ["numeric argument expected, got '%s'" % type(value).__name__] * 2
    assert calls(logged) == []


def test_colour_keys_and_output_channels(vistrel, logged, attributes):
    imaging, color = vistrel.imaging, vistrel.Color
    attributes.set_color_key(color.red, color.blue)
    attributes.set_color_key(color_low=color.red, color_high=color.blue, type=imaging.ColorAdjustType.PEN)
    attributes.set_output_channel(imaging.ColorChannelFlag.COLOR_CHANNEL_K)
    attributes.set_output_channel(imaging.ColorChannelFlag.COLOR_CHANNEL_C, imaging.ColorAdjustType.BITMAP)
    attributes.set_output_channel_color_profile("profile.icc")
    attributes.set_output_channel_color_profile(None, imaging.ColorAdjustType.BITMAP)
    shown = "System.Drawing.Color"
    assert calls(logged) == [
        "call_000_SetColorKey(%s, %s)" % (shown, shown), "call_001_SetColorKey(%s, %s, 3)" % (shown, shown),
        "call_000_SetOutputChannel(3)", "call_001_SetOutputChannel(0, 1)",
        "call_000_SetOutputChannelColorProfile('profile.icc')", "call_001_SetOutputChannelColorProfile(null, 1)"]


@pytest.mark.parametrize("call, messages", [
    (lambda a, v: a.set_color_key(v.Color.red, None), ["can't build Color value from 'NoneType'"] * 2),
    (lambda a, v: a.set_color_key(v.Color.red), [
        "function missing required argument 'color_high' (pos 2)",
        "function missing required argument 'color_high' (pos 2)"]),
    (lambda a, v: a.set_output_channel(1), ["can't build ColorChannelFlag value from 'int'"] * 2),
    (lambda a, v: a.set_output_channel_color_profile(b"x.icc"), ["can't build String from 'bytes'"] * 2),
    (lambda a, v: a.set_wrap_mode(v.drawing2d.WrapMode.TILE, None), [
        "function takes at most 1 argument (2 given)", "can't build Color value from 'NoneType'",
        "can't build Color value from 'NoneType'"]),
    (lambda a, v: a.set_wrap_mode(v.drawing2d.WrapMode.TILE, v.Color.red, 1), [
        "function takes at most 1 argument (3 given)", "function takes at most 2 arguments (3 given)",
        "can't build bool from 'int'"]),
    (lambda a, v: a.set_wrap_mode(0), ["can't build WrapMode value from 'int'"] * 3),
])
def test_refusals_list_every_form(vistrel, logged, attributes, call, messages):
    with pytest.raises(TypeError) as caught:
        call(attributes, vistrel)
    assert caught.value.args[0] == messages
    assert calls(logged) == []


def test_wrap_modes(vistrel, logged, attributes):
    tile, red = vistrel.drawing2d.WrapMode.TILE_FLIP_X, vistrel.Color.red
    attributes.set_wrap_mode(tile)
    attributes.set_wrap_mode(tile, red)
    attributes.set_wrap_mode(mode=tile, color=red, clamp=True)
    assert calls(logged) == ["call_000_SetWrapMode(1)", "call_001_SetWrapMode(1, System.Drawing.Color)",
                             "call_002_SetWrapMode(1, System.Drawing.Color, true)"]


def test_remap_tables_cross_as_the_managed_side_reads_them(vistrel, logged, attributes, no_leaks):
    imaging = vistrel.imaging
    maps = [imaging.ColorMap(), None]
    logged.log_clear()
    attributes.set_remap_table(maps)
    attributes.set_remap_table(tuple(maps), imaging.ColorAdjustType.BITMAP)
    attributes.set_remap_table(None)
    attributes.set_brush_remap_table(map=maps[:1])
    attributes.clear_brush_remap_table()
    shown = "System.Drawing.Imaging.ColorMap"
    assert calls(logged) == [
        "call_000_SetRemapTable([%s, null])" % shown, "call_001_SetRemapTable([%s, null], 1)" % shown,
        "call_000_SetRemapTable(null)", "call_000_SetBrushRemapTable([%s])" % shown,
        "call_000_ClearBrushRemapTable()"]
    del maps


def test_a_wrong_item_of_a_remap_table_stops_the_call(vistrel, logged, attributes):
    with pytest.raises(TypeError, match=r"^can't build ColorMap value from 'int'$"):
        attributes.set_remap_table([vistrel.imaging.ColorMap(), 5])
    with pytest.raises(TypeError, match=r"^can't build ColorMap value from 'str'$"):
        attributes.set_brush_remap_table(("x",))
    with pytest.raises(TypeError) as caught:
        attributes.set_remap_table(5)
    assert caught.value.args[0] == ["can't build Array value from 'int'"] * 2
    with pytest.raises(TypeError, match=r"^can't build Array value from 'int'$"):
        attributes.set_brush_remap_table(5)


def test_a_palette_is_adjusted_in_place(vistrel, logged, attributes, no_leaks):
    imaging = vistrel.imaging
    palette = vistrel.Bitmap(2, 2).palette
    logged.log_clear()
    assert attributes.get_adjusted_palette(palette, imaging.ColorAdjustType.BRUSH) is None
    assert attributes.get_adjusted_palette(palette=None, type=imaging.ColorAdjustType.ANY) is None
    assert calls(logged) == ["call_000_GetAdjustedPalette(System.Drawing.Imaging.ColorPalette, 2)",
                             "call_000_GetAdjustedPalette(null, 6)"]
    # one signature: its refusal is raised as it is, not listed
    with pytest.raises(TypeError, match=r"^function missing required argument 'type' \(pos 2\)$"):
        attributes.get_adjusted_palette(palette)
    with pytest.raises(TypeError, match=r"^can't build ColorPalette value from 'tazvel.vistrel.imaging.ImageAttributes'$"):
        attributes.get_adjusted_palette(attributes, imaging.ColorAdjustType.BRUSH)
    del palette


@pytest.mark.parametrize("args, kwargs", [((1,), {}), ((), {"map": None})])
def test_the_constructor_and_the_argument_free_methods_take_nothing(vistrel, logged, attributes, args, kwargs):
    with pytest.raises(TypeError, match=r"takes at most 0 (keyword )?arguments \(1 given\)$"):
        vistrel.imaging.ImageAttributes(*args, **kwargs)
    for method in (attributes.clone, attributes.clear_brush_remap_table):
        with pytest.raises(TypeError, match=r"takes no (keyword )?arguments"):
            method(*args, **kwargs)
    assert calls(logged) == []


def test_a_managed_exception_ends_the_trials(vistrel, logged, attributes):
    logged.throw_on(ATTRIBUTES, "call_000_SetGamma", "System.ArgumentException", "bad gamma")
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.ArgumentException\): bad gamma$"):
        attributes.set_gamma(-1)
    assert calls(logged) == ["call_000_SetGamma"]


def test_clone_hands_back_what_the_managed_side_built(attributes, logged):
    assert attributes.clone() is None
    assert calls(logged) == ["call_000_Clone()"]


def test_with_disposes_the_managed_object(vistrel, tzref, no_leaks):
    with vistrel.imaging.ImageAttributes() as attributes:
        handle = handle_of(vistrel.imaging, "System.Drawing.Imaging.ImageAttributes", attributes)
        assert tzref.is_disposed(handle) == 0
    assert tzref.is_disposed(handle) == 1
    del attributes


def test_drawing_takes_image_attributes(vistrel, logged, no_leaks):
    attributes = vistrel.imaging.ImageAttributes()
    brush = vistrel.TextureBrush(vistrel.Bitmap(2, 2), vistrel.Rectangle(0, 0, 1, 1), attributes)
    assert type(brush) is vistrel.TextureBrush
    assert vistrel.imaging.ImageAttributes._is_assignable(attributes) is True
    assert vistrel.imaging.ImageAttributes._is_assignable(brush) is False
    del brush, attributes


def test_the_state_depends_on_the_disposable_host_alone():
    run_python("""
        import pytest
        import tazvel.vistrel as v
        # the types its methods take have their own states
        attributes = v.imaging.ImageAttributes()
        attributes.set_gamma(1)
        with pytest.raises(TypeError, match="Method 'ctor_000_ColorMatrix' not found"):
            attributes.set_color_matrix(v.imaging.ColorMatrix())
    """, TZREF_HIDE=IMAGING + "WrpCs_ColorMat_7B56123A.ctor_000_ColorMatrix").check()
    run_python("""
        import pytest
        import tazvel.vistrel as v
        with pytest.raises(TypeError, match="Method 'call_000_GetAdjustedPalette' not found") as caught:
            v.imaging.ImageAttributes()
        assert caught.value.__cause__ is None
    """, TZREF_HIDE=ATTRIBUTES + ".call_000_GetAdjustedPalette").check()
