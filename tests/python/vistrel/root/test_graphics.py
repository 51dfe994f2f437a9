"""Graphics: the type, its state, and its drawing of shapes, text, images and icons."""
import types

import pytest

from conftest import logged_calls, run_python
from vistrel.capsules import from_managed, handle_of, table

GRAPHICS = "WrpNs_System.WrpNs_Drawing.WrpCs_Graphics_20782F27"


def entries(tzref):
    return logged_calls(tzref, GRAPHICS)


def no_fit(count, call, *args):
    """The messages of a call that no overload fits: one str per overload."""
    with pytest.raises(TypeError) as caught:
        call(*args)
    messages = caught.value.args[0]
    assert type(messages) is list and len(messages) == count and all(type(m) is str for m in messages)
    return messages


@pytest.fixture
def surface(vistrel, tzref):
    return vistrel.Graphics.from_image(None)


@pytest.fixture
def logged(tzref, surface):
    tzref.log_enable(True)
    tzref.log_clear()
    return tzref


def test_the_type_is_sealed_and_has_no_constructor(vistrel):
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        vistrel.Graphics()
    with pytest.raises(TypeError):
        type("Derived", (vistrel.Graphics,), {})
    bare = vistrel.Graphics.__new__(vistrel.Graphics)
    assert handle_of(vistrel, "System.Drawing.Graphics", bare) is None
    capsule = vars(vistrel)["_C_APIT_System.Drawing.Graphics"]
    assert table(capsule)[0] == "tazvel.vistrel._C_APIT_System.Drawing.Graphics"


def test_method_table_order(vistrel):
    own = [n for n, f in vars(vistrel.Graphics).items() if callable(f) and (not n.startswith("__")
                                                                              or n in ("__enter__", "__exit__"))]
    state = ["flush", "set_clip", "intersect_clip", "exclude_clip", "translate_clip", "is_visible",
             "multiply_transform", "translate_transform", "scale_transform", "rotate_transform"]
    assert own[:12] == ["__enter__", "__exit__"] + state
    assert own[-8:] == ["_type_of", "_cast_to", "_cast_from", "_reinterpret_obj", "_cast_as", "_is_assignable",
                        "get_type", "_velqoru_asserttp"]
    # methods of one signature follow every overloaded one
    singles = ["release_hdc", "reset_clip", "reset_transform", "draw_path", "clear", "measure_character_ranges",
               "draw_image_unscaled_and_clipped", "add_metafile_comment", "draw_icon_unstretched", "end_container",
               "fill_path", "fill_region", "from_image", "get_nearest_color", "restore", "save", "get_context_info"]
    present = [n for n in singles if n in own]
    assert own[-8 - len(present):-8] == present


def test_from_image_and_disposal(vistrel, tzref, no_leaks):
    tzref.log_enable(True)
    tzref.log_clear()
    image = from_managed(tzref, vistrel, "System.Drawing.Image")
    surface = vistrel.Graphics.from_image(image)
    again = surface.from_image(image=None)
    assert type(surface) is vistrel.Graphics and type(again) is vistrel.Graphics
    assert entries(tzref) == ["call_000_FromImage(System.Drawing.Image)", "call_000_FromImage(null)"]
    handle = handle_of(vistrel, "System.Drawing.Graphics", surface)
    with surface as entered:
        assert entered is surface and tzref.is_disposed(handle) == 0
    assert tzref.is_disposed(handle) == 1 and handle_of(vistrel, "System.Drawing.Graphics", surface) == handle
    with pytest.raises(KeyError):
        with again:
            raise KeyError("propagates")
    with pytest.raises(TypeError, match=r"^can't build Image value from 'int'$"):
        vistrel.Graphics.from_image(1)
    del image, surface, again, entered


def test_graphics_parameters(vistrel, tzref, surface):
    assert handle_of(vistrel, "System.Drawing.Graphics", None) is None
    with pytest.raises(TypeError, match=r"^can't build Graphics value from 'int'$"):
        handle_of(vistrel, "System.Drawing.Graphics", 1)
    image = from_managed(tzref, vistrel, "System.Drawing.Image")
    with pytest.raises(TypeError, match=r"^can't build Graphics value from 'tazvel.vistrel.Image'$"):
        handle_of(vistrel, "System.Drawing.Graphics", image)


@pytest.mark.parametrize("call, entry", [
    (lambda g, v: g.flush(), "call_000_Flush()"),
    (lambda g, v: g.flush(intention=v.drawing2d.FlushIntention.SYNC), "call_001_Flush(1)"),
    (lambda g, v: g.set_clip(None), "call_000_SetClip(null)"),
    (lambda g, v: g.set_clip(g, v.drawing2d.CombineMode.XOR), "call_001_SetClip(System.Drawing.Graphics, 3)"),
    (lambda g, v: g.set_clip(rect=v.Rectangle(1, 2, 3, 4)), "call_002_SetClip(System.Drawing.Rectangle)"),
    (lambda g, v: g.set_clip(v.Rectangle(1, 2, 3, 4), v.drawing2d.CombineMode.UNION),
     "call_003_SetClip(System.Drawing.Rectangle, 2)"),
    (lambda g, v: g.set_clip(rect=v.RectangleF(1, 2, 3, 4)), "call_004_SetClip(System.Drawing.RectangleF)"),
    (lambda g, v: g.set_clip(path=None), "call_006_SetClip(null)"),
    (lambda g, v: g.set_clip(path=None, combine_mode=v.drawing2d.CombineMode.REPLACE), "call_007_SetClip(null, 0)"),
    (lambda g, v: g.set_clip(v.Region(), v.drawing2d.CombineMode.COMPLEMENT),
     "call_008_SetClip(System.Drawing.Region, 5)"),
    (lambda g, v: g.intersect_clip(v.RectangleF(1, 2, 3, 4)), "call_001_IntersectClip(System.Drawing.RectangleF)"),
    (lambda g, v: g.intersect_clip(None), "call_002_IntersectClip(null)"),
    (lambda g, v: g.exclude_clip(v.Rectangle(1, 2, 3, 4)), "call_000_ExcludeClip(System.Drawing.Rectangle)"),
    (lambda g, v: g.translate_clip(1, 2), "call_000_TranslateClip(1.000000, 2.000000)"),
    (lambda g, v: g.translate_clip(2 ** 40, 2), "call_000_TranslateClip(1099511627776.000000, 2.000000)"),
    (lambda g, v: g.is_visible(1, 2), "call_000_IsVisible(1, 2)"),
    (lambda g, v: g.is_visible(1.5, 2), "call_002_IsVisible(1.500000, 2.000000)"),
    (lambda g, v: g.is_visible(point=v.PointF(1, 2)), "call_003_IsVisible(System.Drawing.PointF)"),
    (lambda g, v: g.is_visible(point=v.Point(1, 2)), "call_001_IsVisible(System.Drawing.Point)"),
    (lambda g, v: g.is_visible(1, 2, 3, 4), "call_004_IsVisible(1, 2, 3, 4)"),
    (lambda g, v: g.is_visible(1, 2, 3, 4.5), "call_006_IsVisible(1.000000, 2.000000, 3.000000, 4.500000)"),
    (lambda g, v: g.is_visible(v.RectangleF(1, 2, 3, 4)), "call_007_IsVisible(System.Drawing.RectangleF)"),
    (lambda g, v: g.multiply_transform(None, v.drawing2d.MatrixOrder.APPEND), "call_001_MultiplyTransform(null, 1)"),
    (lambda g, v: g.translate_transform(1, 2), "call_000_TranslateTransform(1.000000, 2.000000)"),
    (lambda g, v: g.scale_transform(sx=1, sy=2, order=v.drawing2d.MatrixOrder.PREPEND),
     "call_001_ScaleTransform(1.000000, 2.000000, 0)"),
    (lambda g, v: g.rotate_transform(90), "call_000_RotateTransform(90.000000)"),
    (lambda g, v: g.begin_container(v.RectangleF(), v.RectangleF(), v.GraphicsUnit.PIXEL),
     "call_002_BeginContainer(System.Drawing.RectangleF, System.Drawing.RectangleF, 2)"),
    (lambda g, v: g.end_container(None), "call_000_EndContainer(null)"),
    (lambda g, v: g.release_hdc(), "call_000_ReleaseHdc()"),
    (lambda g, v: g.reset_clip(), "call_000_ResetClip()"),
    (lambda g, v: g.reset_transform(), "call_000_ResetTransform()"),
    (lambda g, v: g.get_nearest_color(v.Color.red), "call_000_GetNearestColor(System.Drawing.Color)"),
    (lambda g, v: g.restore(gstate=None), "call_000_Restore(null)"),
])
def test_state_overloads(vistrel, surface, logged, call, entry):
    call(surface, vistrel)
    assert [e for e in entries(logged) if not e.startswith("btp_")] == [entry]


@pytest.mark.parametrize("call, count, first", [
    (lambda g, v: g.flush(5), 2, "function takes at most 0 arguments (1 given)"),
    (lambda g, v: g.flush(intention=1), 2, "function takes at most 0 keyword arguments (1 given)"),
    (lambda g, v: g.is_visible(1, 2, 3), 8, "function takes at most 2 arguments (3 given)"),
    (lambda g, v: g.set_clip(1), 9, "can't build Graphics value from 'int'"),
    (lambda g, v: g.set_clip(v.Region()), 9, "can't build Graphics value from 'tazvel.vistrel.Region'"),
    (lambda g, v: g.translate_clip("a", 1), 2, "numeric argument expected, got 'str'"),
    (lambda g, v: g.begin_container(v.Rectangle(), v.RectangleF(), v.GraphicsUnit.PIXEL), 3,
     "function takes at most 0 arguments (3 given)"),
    (lambda g, v: g.rotate_transform(1, 1), 2, "function takes at most 1 argument (2 given)"),
])
def test_no_fitting_overload(vistrel, surface, call, count, first):
    assert no_fit(count, call, surface, vistrel)[0] == first


def test_flush_with_a_plain_int_names_the_enumeration(vistrel, surface):
    with pytest.raises(TypeError) as caught:
        surface.flush(1)
    assert caught.value.args[0][1] == "can't build FlushIntention value from 'int'"


def test_a_managed_failure_ends_the_overload_list(vistrel, surface, logged):
    logged.throw_on(GRAPHICS, "call_000_TranslateClip", "System.InvalidOperationException", "busy", 1)
    with pytest.raises(RuntimeError, match=r"busy"):
        surface.translate_clip(1, 2)
    assert [e.split("(")[0] for e in entries(logged)] == ["call_000_TranslateClip"]


def test_results(vistrel, no_leaks):
    surface = vistrel.Graphics.from_image(None)
    v, d2 = vistrel, vistrel.drawing2d
    state = surface.save()
    container = surface.begin_container()
    framed = surface.begin_container(v.Rectangle(), v.Rectangle(), unit=v.GraphicsUnit.POINT)
    assert type(state) is d2.GraphicsState and type(container) is d2.GraphicsContainer
    assert type(framed) is d2.GraphicsContainer
    surface.restore(state)
    surface.end_container(container)
    assert surface.is_visible(1, 2) is False and surface.is_visible(v.Point(1, 2)) is False
    assert type(surface.get_nearest_color(v.Color.red)) is v.Color
    assert surface.get_context_info() is None
    with pytest.raises(TypeError, match=r"^can't build GraphicsState value from 'tazvel.vistrel.drawing2d."
                                        r"GraphicsContainer'$"):
        surface.restore(container)
    del state, container, framed, surface


def test_metafile_comment(vistrel, surface, logged):
    from conftest import resizable

    data = bytearray(b"abc")
    surface.add_metafile_comment(data)
    surface.add_metafile_comment(None)
    surface.add_metafile_comment(data=b"")
    assert resizable(data) and entries(logged) == ["call_000_AddMetafileComment(<bytes>)",
                                                   "call_000_AddMetafileComment(null)",
                                                   "call_000_AddMetafileComment(<bytes>)"]
    with pytest.raises(TypeError, match=r"^can't build byte\[\] from 'str'$"):
        surface.add_metafile_comment("abc")


def test_property_values(vistrel, tzref, no_leaks):
    surface = vistrel.Graphics.from_image(None)
    tzref.log_enable(True)
    v, d2 = vistrel, vistrel.drawing2d
    for name, member in [("compositing_mode", d2.CompositingMode.SOURCE_COPY),
                         ("compositing_quality", d2.CompositingQuality.INVALID),
                         ("interpolation_mode", d2.InterpolationMode.HIGH_QUALITY_BICUBIC),
                         ("page_unit", v.GraphicsUnit.PIXEL), ("pixel_offset_mode", d2.PixelOffsetMode.NONE),
                         ("smoothing_mode", d2.SmoothingMode.ANTI_ALIAS),
                         ("text_rendering_hint", v.text.TextRenderingHint.ANTI_ALIAS)]:
        setattr(surface, name, member)
        assert getattr(surface, name) is member
    surface.page_scale = 2
    surface.text_contrast = 4
    assert surface.page_scale == 2.0 and type(surface.page_scale) is float and surface.text_contrast == 4
    assert type(surface.clip) is v.Region and type(surface.transform) is d2.Matrix
    surface.clip = None
    surface.transform = None
    surface.rendering_origin = v.Point(3, 4)
    assert [e for e in entries(tzref) if e.startswith("set_")][-5:] == [
        "set_PageScale(2.000000)", "set_TextContrast(4)", "set_Clip(null)", "set_Transform(null)",
        "set_RenderingOrigin(System.Drawing.Point)"]
    assert surface.rendering_origin == v.Point(3, 4)
    assert surface.clip is None and surface.transform is None
    for name in ("clip_bounds", "visible_clip_bounds"):
        assert type(getattr(surface, name)) is v.RectangleF
    assert type(surface.dpi_x) is float and type(surface.dpi_y) is float
    assert surface.is_clip_empty is False and surface.is_visible_clip_empty is False
    del surface


@pytest.mark.parametrize("name, value, error, message", [
    ("page_unit", 2, TypeError, "can't build GraphicsUnit value from 'int'"),
    ("smoothing_mode", 4, TypeError, "can't build SmoothingMode value from 'int'"),
    ("compositing_mode", None, TypeError, "can't build CompositingMode value from 'NoneType'"),
    ("text_rendering_hint", 1, TypeError, "can't build TextRenderingHint value from 'int'"),
    ("text_contrast", 2 ** 31, OverflowError, "value '2147483648' is out of the INT32 range"),
    ("page_scale", "x", TypeError, "numeric argument expected, got 'str'"),
    ("rendering_origin", None, TypeError, "can't build Point value from 'NoneType'"),
    ("clip", 1, TypeError, "can't build Region value from 'int'"),
    ("transform", 1, TypeError, "can't build Matrix value from 'int'"),
])
def test_property_refusals(vistrel, surface, name, value, error, message):
    with pytest.raises(error) as caught:
        setattr(surface, name, value)
    assert str(caught.value) == message


def test_an_enumeration_member_of_another_type_is_refused(vistrel, surface):
    with pytest.raises(TypeError, match=r"^can't build SmoothingMode value from 'PixelOffsetMode'$"):
        surface.smoothing_mode = vistrel.drawing2d.PixelOffsetMode.HIGH_SPEED


@pytest.mark.parametrize("name", ["clip_bounds", "dpi_x", "dpi_y", "is_clip_empty", "is_visible_clip_empty",
                                  "visible_clip_bounds"])
def test_read_only_properties(vistrel, surface, name):
    with pytest.raises(AttributeError):
        setattr(surface, name, getattr(surface, name))
    with pytest.raises(AttributeError):
        delattr(surface, name)


def test_deleting_a_property(vistrel, surface):
    with pytest.raises(AttributeError, match=r"^'tazvel.vistrel.Graphics' object does not support deletion of "
                                             r"'clip' property$"):
        del surface.clip


def test_an_unbound_entry_makes_the_type_unusable():
    run_python("""
        import pytest
        import tazvel.vistrel as v
        with pytest.raises(TypeError, match="'call_000_Flush' not found"):
            v.Graphics.from_image(None)
        with pytest.raises(TypeError, match="'call_000_Flush' not found"):
            v.Graphics._type_of()
    """, TZREF_HIDE="WrpNs_System.WrpNs_Drawing.WrpCs_Graphics_20782F27.call_000_Flush").check()


# ------------------------------------------------------------ lines, curves and shapes

@pytest.fixture
def tools(vistrel):
    return vistrel.Pen(vistrel.Color.red), vistrel.SolidBrush(vistrel.Color.blue)


F4 = "1.000000, 2.000000, 3.000000, 4.000000"


@pytest.mark.parametrize("call, entry", [
    (lambda g, v, p, b: g.draw_arc(p, 1, 2, 3, 4, 0, 90), "call_000_DrawArc(System.Drawing.Pen, %s, 0.000000, 90.000000)" % F4),
    (lambda g, v, p, b: g.draw_arc(p, v.RectangleF(), 0, 90), "call_001_DrawArc(System.Drawing.Pen, System.Drawing.RectangleF, 0.000000, 90.000000)"),
    (lambda g, v, p, b: g.draw_arc(p, 1, 2, 3, 4, 0, 90.5), "call_000_DrawArc(System.Drawing.Pen, %s, 0.000000, 90.500000)" % F4),
    (lambda g, v, p, b: g.draw_arc(p, rect=v.Rectangle(), start_angle=0, sweep_angle=1), "call_003_DrawArc(System.Drawing.Pen, System.Drawing.Rectangle, 0.000000, 1.000000)"),
    (lambda g, v, p, b: g.draw_bezier(p, 1, 2, 3, 4, 5, 6, 7, 8), "call_000_DrawBezier(System.Drawing.Pen, %s, 5.000000, 6.000000, 7.000000, 8.000000)" % F4),
    (lambda g, v, p, b: g.draw_bezier(p, *[v.PointF()] * 4), "call_001_DrawBezier(System.Drawing.Pen, %s)" % ", ".join(["System.Drawing.PointF"] * 4)),
    (lambda g, v, p, b: g.draw_bezier(p, *[v.Point()] * 4), "call_002_DrawBezier(System.Drawing.Pen, %s)" % ", ".join(["System.Drawing.Point"] * 4)),
    (lambda g, v, p, b: g.draw_rectangle(p, v.Rectangle()), "call_000_DrawRectangle(System.Drawing.Pen, System.Drawing.Rectangle)"),
    (lambda g, v, p, b: g.draw_rectangle(p, 1, 2, 3, 4), "call_001_DrawRectangle(System.Drawing.Pen, %s)" % F4),
    (lambda g, v, p, b: g.draw_rectangle(p, 1.0, 2, 3, 4), "call_001_DrawRectangle(System.Drawing.Pen, %s)" % F4),
    (lambda g, v, p, b: g.draw_ellipse(None, v.RectangleF()), "call_000_DrawEllipse(null, System.Drawing.RectangleF)"),
    (lambda g, v, p, b: g.draw_ellipse(p, 1, 2, 3, 4), "call_001_DrawEllipse(System.Drawing.Pen, %s)" % F4),
    (lambda g, v, p, b: g.draw_ellipse(p, rect=v.Rectangle()), "call_002_DrawEllipse(System.Drawing.Pen, System.Drawing.Rectangle)"),
    (lambda g, v, p, b: g.draw_pie(p, v.RectangleF(), 0, 90), "call_000_DrawPie(System.Drawing.Pen, System.Drawing.RectangleF, 0.000000, 90.000000)"),
    (lambda g, v, p, b: g.draw_pie(p, 1, 2, 3, 4, 0, 90), "call_001_DrawPie(System.Drawing.Pen, %s, 0.000000, 90.000000)" % F4),
    (lambda g, v, p, b: g.draw_pie(p, v.Rectangle(), 0, 90), "call_002_DrawPie(System.Drawing.Pen, System.Drawing.Rectangle, 0.000000, 90.000000)"),
    (lambda g, v, p, b: g.fill_rectangle(b, v.RectangleF()), "call_000_FillRectangle(System.Drawing.SolidBrush, System.Drawing.RectangleF)"),
    (lambda g, v, p, b: g.fill_rectangle(b, 1, 2, 3, 4), "call_001_FillRectangle(System.Drawing.SolidBrush, %s)" % F4),
    (lambda g, v, p, b: g.fill_rectangle(b, v.Rectangle()), "call_002_FillRectangle(System.Drawing.SolidBrush, System.Drawing.Rectangle)"),
    (lambda g, v, p, b: g.fill_ellipse(brush=None, rect=v.Rectangle()), "call_002_FillEllipse(null, System.Drawing.Rectangle)"),
    (lambda g, v, p, b: g.fill_ellipse(b, 1, 2, 3, 4), "call_001_FillEllipse(System.Drawing.SolidBrush, %s)" % F4),
    (lambda g, v, p, b: g.fill_pie(b, v.Rectangle(), 0, 90), "call_000_FillPie(System.Drawing.SolidBrush, System.Drawing.Rectangle, 0.000000, 90.000000)"),
    (lambda g, v, p, b: g.fill_pie(b, 1, 2, 3, 4, 0, 90), "call_001_FillPie(System.Drawing.SolidBrush, %s, 0.000000, 90.000000)" % F4),
    (lambda g, v, p, b: g.draw_line(p, v.PointF(), v.PointF()), "call_000_DrawLine(System.Drawing.Pen, System.Drawing.PointF, System.Drawing.PointF)"),
    (lambda g, v, p, b: g.draw_line(p, 1, 2, 3, 4), "call_001_DrawLine(System.Drawing.Pen, 1, 2, 3, 4)"),
    (lambda g, v, p, b: g.draw_line(p, pt1=v.Point(), pt2=v.Point()), "call_002_DrawLine(System.Drawing.Pen, System.Drawing.Point, System.Drawing.Point)"),
    (lambda g, v, p, b: g.draw_line(p, 1, 2, 3, 4.5), "call_003_DrawLine(System.Drawing.Pen, 1.000000, 2.000000, 3.000000, 4.500000)"),
    (lambda g, v, p, b: g.draw_line(p, 2 ** 31, 0, 0, 0), "call_003_DrawLine(System.Drawing.Pen, 2147483648.000000, 0.000000, 0.000000, 0.000000)"),
    (lambda g, v, p, b: g.draw_path(p, None), "call_000_DrawPath(System.Drawing.Pen, null)"),
    (lambda g, v, p, b: g.fill_path(b, path=None), "call_000_FillPath(System.Drawing.SolidBrush, null)"),
    (lambda g, v, p, b: g.fill_region(b, None), "call_000_FillRegion(System.Drawing.SolidBrush, null)"),
    (lambda g, v, p, b: g.fill_region(b, v.Region()), "call_000_FillRegion(System.Drawing.SolidBrush, System.Drawing.Region)"),
    (lambda g, v, p, b: g.clear(v.Color.white), "call_000_Clear(System.Drawing.Color)"),
])
def test_shape_overloads(vistrel, surface, tools, logged, call, entry):
    call(surface, vistrel, *tools)
    assert [e for e in entries(logged) if not e.startswith("btp_")] == [entry]


@pytest.mark.parametrize("call, count, message", [
    (lambda g, v, p, b: g.draw_rectangle(p, True, 2, 3, 4), 3, "numeric argument expected, got 'bool'"),
    (lambda g, v, p, b: g.draw_rectangle(p, v.RectangleF()), 3, "can't build Rectangle value from 'tazvel.vistrel.RectangleF'"),
    (lambda g, v, p, b: g.fill_pie(b, v.RectangleF(), 0, 90), 3, "can't build Rectangle value from 'tazvel.vistrel.RectangleF'"),
    (lambda g, v, p, b: g.draw_ellipse(p, None), 4, "can't build RectangleF value from 'NoneType'"),
    (lambda g, v, p, b: g.draw_arc(p, 1, 2, 3, 4), 4, None),
    (lambda g, v, p, b: g.draw_pie(b, v.RectangleF(), 0, 90), 4, "can't build Pen value from 'tazvel.vistrel.SolidBrush'"),
    (lambda g, v, p, b: g.fill_rectangle(p, v.RectangleF()), 4, "can't build Brush value from 'tazvel.vistrel.Pen'"),
    (lambda g, v, p, b: g.fill_ellipse(b, "x"), 4, None),
    (lambda g, v, p, b: g.draw_line(p, v.PointF(), v.Point()), 4, "can't build PointF value from 'tazvel.vistrel.Point'"),
    (lambda g, v, p, b: g.draw_bezier(p, 1, 2), 3, None),
])
def test_no_fitting_shape_overload(vistrel, surface, tools, call, count, message):
    messages = no_fit(count, call, surface, vistrel, *tools)
    assert message is None or message in messages


@pytest.mark.parametrize("call, error, message", [
    (lambda g, v, p, b: g.clear(None), TypeError, "can't build Color value from 'NoneType'"),
    (lambda g, v, p, b: g.draw_path(p), TypeError, "function missing required argument 'path' (pos 2)"),
    (lambda g, v, p, b: g.fill_region(b, 1), TypeError, "can't build Region value from 'int'"),
    (lambda g, v, p, b: g.fill_path(p, None), TypeError, "can't build Brush value from 'tazvel.vistrel.Pen'"),
])
def test_one_signature_methods_raise_the_parse_error(vistrel, surface, tools, call, error, message):
    with pytest.raises(error) as caught:
        call(surface, vistrel, *tools)
    assert str(caught.value) == message


def test_int_overload_after_a_managed_failure_is_not_tried(vistrel, surface, tools, logged):
    logged.throw_on(GRAPHICS, "call_001_DrawRectangle", "System.ArgumentException", "negative", 1)
    with pytest.raises(RuntimeError, match="negative"):
        surface.draw_rectangle(tools[0], 1, 2, -3, 4)
    assert [e.split("(")[0] for e in entries(logged)] == ["call_001_DrawRectangle"]


# ------------------------------------------------------------ text, images, icons and screen copy

@pytest.fixture
def things(vistrel, tzref):
    """A font, a string format, a brush, an image and an icon."""
    v = vistrel
    return types.SimpleNamespace(
        font=from_managed(tzref, v, "System.Drawing.Font"), format=v.StringFormat(), brush=v.SolidBrush(v.Color.red),
        image=from_managed(tzref, v, "System.Drawing.Image"), icon=from_managed(tzref, v, "System.Drawing.Icon"))


TEXT = "call_00%d_DrawString('t', System.Drawing.Font, System.Drawing.SolidBrush, %s)"
MEASURE = "call_00%d_MeasureString('t', System.Drawing.Font%s)"


@pytest.mark.parametrize("call, entry", [
    (lambda g, v, t: g.draw_string("t", t.font, t.brush, 10, 20), TEXT % (0, "10.000000, 20.000000")),
    (lambda g, v, t: g.draw_string("t", t.font, t.brush, v.PointF(1, 2)), TEXT % (1, "System.Drawing.PointF")),
    (lambda g, v, t: g.draw_string("t", t.font, t.brush, 1, 2, t.format),
     TEXT % (2, "1.000000, 2.000000, System.Drawing.StringFormat")),
    (lambda g, v, t: g.draw_string("t", t.font, t.brush, v.PointF(), format=t.format),
     TEXT % (3, "System.Drawing.PointF, System.Drawing.StringFormat")),
    (lambda g, v, t: g.draw_string("t", t.font, t.brush, v.RectangleF()), TEXT % (4, "System.Drawing.RectangleF")),
    (lambda g, v, t: g.draw_string("t", t.font, t.brush, layout_rectangle=v.RectangleF(), format=None),
     TEXT % (5, "System.Drawing.RectangleF, null")),
    (lambda g, v, t: g.draw_string(None, None, None, 1, 2), "call_000_DrawString(null, null, null, 1.000000, 2.000000)"),
    (lambda g, v, t: g.measure_string("t", t.font), MEASURE % (4, "")),
    (lambda g, v, t: g.measure_string("t", t.font, 100), MEASURE % (5, ", 100")),
    (lambda g, v, t: g.measure_string("t", t.font, 100, format=t.format), MEASURE % (6, ", 100, System.Drawing.StringFormat")),
    (lambda g, v, t: g.measure_string("t", t.font, v.SizeF()), MEASURE % (2, ", System.Drawing.SizeF")),
    (lambda g, v, t: g.measure_string("t", t.font, v.SizeF(), t.format),
     MEASURE % (3, ", System.Drawing.SizeF, System.Drawing.StringFormat")),
    (lambda g, v, t: g.measure_string("t", t.font, v.PointF(), t.format),
     MEASURE % (1, ", System.Drawing.PointF, System.Drawing.StringFormat")),
    (lambda g, v, t: g.draw_image_unscaled(t.image, v.Point()), "call_000_DrawImageUnscaled(System.Drawing.Image, System.Drawing.Point)"),
    (lambda g, v, t: g.draw_image_unscaled(t.image, 1, 2), "call_001_DrawImageUnscaled(System.Drawing.Image, 1, 2)"),
    (lambda g, v, t: g.draw_image_unscaled(None, rect=v.Rectangle()), "call_002_DrawImageUnscaled(null, System.Drawing.Rectangle)"),
    (lambda g, v, t: g.draw_image_unscaled(t.image, 1, 2, 3, 4), "call_003_DrawImageUnscaled(System.Drawing.Image, 1, 2, 3, 4)"),
    (lambda g, v, t: g.draw_image_unscaled_and_clipped(t.image, v.Rectangle()),
     "call_000_DrawImageUnscaledAndClipped(System.Drawing.Image, System.Drawing.Rectangle)"),
    (lambda g, v, t: g.draw_icon(t.icon, v.Rectangle()), "call_000_DrawIcon(System.Drawing.Icon, System.Drawing.Rectangle)"),
    (lambda g, v, t: g.draw_icon(icon=None, x=1, y=2), "call_001_DrawIcon(null, 1, 2)"),
    (lambda g, v, t: g.draw_icon_unstretched(t.icon, target_rect=v.Rectangle()),
     "call_000_DrawIconUnstretched(System.Drawing.Icon, System.Drawing.Rectangle)"),
    (lambda g, v, t: g.copy_from_screen(v.Point(), v.Point(), v.Size()),
     "call_000_CopyFromScreen(System.Drawing.Point, System.Drawing.Point, System.Drawing.Size)"),
    (lambda g, v, t: g.copy_from_screen(1, 2, 3, 4, v.Size()), "call_001_CopyFromScreen(1, 2, 3, 4, System.Drawing.Size)"),
    (lambda g, v, t: g.copy_from_screen(v.Point(), v.Point(), v.Size(), v.CopyPixelOperation.SOURCE_COPY),
     "call_002_CopyFromScreen(System.Drawing.Point, System.Drawing.Point, System.Drawing.Size, %d)"
     % 13369376),
    (lambda g, v, t: g.copy_from_screen(1, 2, 3, 4, v.Size(), copy_pixel_operation=v.CopyPixelOperation.SOURCE_COPY),
     "call_003_CopyFromScreen(1, 2, 3, 4, System.Drawing.Size, 13369376)"),
])
def test_text_image_overloads(vistrel, surface, things, logged, call, entry):
    call(surface, vistrel, things)
    assert [e for e in entries(logged) if not e.startswith("btp_")] == [entry]


@pytest.mark.parametrize("call, count, message", [
    (lambda g, v, t: g.draw_string(1, t.font, t.brush, 1, 2), 6, "can't build String from 'int'"),
    (lambda g, v, t: g.draw_string("t", t.font, t.brush, 1, "2"), 6, "numeric argument expected, got 'str'"),
    (lambda g, v, t: g.measure_string("t", t.font, 100.5), 7, "integer argument expected, got 'float'"),
    (lambda g, v, t: g.measure_string("t", t.font, v.SizeF(), t.format, (), []), 7,
     "argument should be empty list, not 'tuple'"),
    (lambda g, v, t: g.measure_string("t", 1), 7, "can't build Font value from 'int'"),
    (lambda g, v, t: g.draw_image_unscaled(t.image, 1.5, 2.0), 4, "integer argument expected, got 'float'"),
    (lambda g, v, t: g.draw_image_unscaled(1, v.Point()), 4, "can't build Image value from 'int'"),
    (lambda g, v, t: g.draw_icon(t.icon, v.RectangleF()), 2, "can't build Rectangle value from 'tazvel.vistrel.RectangleF'"),
    (lambda g, v, t: g.draw_icon(t.image, v.Rectangle()), 2, "can't build Icon value from 'tazvel.vistrel.Image'"),
    (lambda g, v, t: g.copy_from_screen(v.Point(), v.Point(), v.Size(), 1), 4, "can't build CopyPixelOperation value from 'int'"),
    (lambda g, v, t: g.copy_from_screen(v.Point(), v.Point(), v.SizeF()), 4, "can't build Size value from 'tazvel.vistrel.SizeF'"),
])
def test_no_fitting_text_image_overload(vistrel, surface, things, call, count, message):
    assert message in no_fit(count, call, surface, vistrel, things)


def test_draw_string_messages_in_overload_order(vistrel, surface, things):
    with pytest.raises(TypeError) as caught:
        surface.draw_string(1, things.font, things.brush, 1, 2)
    messages = caught.value.args[0]
    assert [m == "can't build String from 'int'" for m in messages] == [True, False, True, True, False, True]


@pytest.mark.parametrize("call, error, message", [
    (lambda g, v, t: g.draw_image_unscaled_and_clipped(t.image, v.RectangleF()), TypeError,
     "can't build Rectangle value from 'tazvel.vistrel.RectangleF'"),
    (lambda g, v, t: g.draw_icon_unstretched(None), TypeError, "function missing required argument 'target_rect' (pos 2)"),
])
def test_one_signature_text_image_methods_raise_the_parse_error(vistrel, surface, things, call, error, message):
    with pytest.raises(error) as caught:
        call(surface, vistrel, things)
    assert str(caught.value) == message


def test_measure_string_results(vistrel, tzref, no_leaks):
    surface = vistrel.Graphics.from_image(None)
    things = types.SimpleNamespace(font=from_managed(tzref, vistrel, "System.Drawing.Font"),
                                   format=vistrel.StringFormat())
    size = surface.measure_string("t", things.font)
    assert type(size) is vistrel.SizeF
    fitted, lines = [], []
    size = surface.measure_string("t", things.font, vistrel.SizeF(10, 10), things.format, fitted, lines)
    assert type(size) is vistrel.SizeF and fitted == [0] and lines == [0]
    fitted, lines = [5, 6], [7]
    surface.measure_string(text="t", font=things.font, layout_area=vistrel.SizeF(), string_format=None,
                           characters_fitted=fitted, lines_filled=lines)
    assert fitted == [0, 6] and lines == [0]
    tzref.throw_on(GRAPHICS, "call_000_MeasureString", "System.ArgumentException", "no room", 1)
    fitted, lines = [5], [7]
    with pytest.raises(RuntimeError, match="no room"):
        surface.measure_string("t", things.font, vistrel.SizeF(), None, fitted, lines)
    assert fitted == [5] and lines == [7]
    del surface, size, things


@pytest.mark.parametrize("call, entry", [
    (lambda g, v, t: g.draw_image(t.image, v.PointF()), "call_000_DrawImage(System.Drawing.Image, System.Drawing.PointF)"),
    (lambda g, v, t: g.draw_image(t.image, 1, 2), "call_001_DrawImage(System.Drawing.Image, 1.000000, 2.000000)"),
    (lambda g, v, t: g.draw_image(t.image, rect=v.RectangleF()), "call_002_DrawImage(System.Drawing.Image, System.Drawing.RectangleF)"),
    (lambda g, v, t: g.draw_image(t.image, 1, 2, 3, 4), "call_003_DrawImage(System.Drawing.Image, %s)" % F4),
    (lambda g, v, t: g.draw_image(None, v.Point()), "call_004_DrawImage(null, System.Drawing.Point)"),
    (lambda g, v, t: g.draw_image(t.image, v.Rectangle()), "call_006_DrawImage(System.Drawing.Image, System.Drawing.Rectangle)"),
])
def test_draw_image_overloads(vistrel, surface, things, logged, call, entry):
    call(surface, vistrel, things)
    assert [e for e in entries(logged) if not e.startswith("btp_")] == [entry]


def test_no_fitting_draw_image_overload(vistrel, surface, things):
    with pytest.raises(TypeError) as caught:
        surface.draw_image(1, vistrel.Point())
    messages = caught.value.args[0]
    assert type(messages) is list and messages[0] == "can't build Image value from 'int'"


def first_entry(tzref):
    return [e for e in entries(tzref) if not e.startswith("btp_")][0].split("(")[0]


@pytest.mark.parametrize("call, entry", [
    (lambda g, v, p, b: g.draw_polygon(p, []), "call_000_DrawPolygon"),
    (lambda g, v, p, b: g.draw_polygon(p, (v.PointF(1, 2),)), "call_000_DrawPolygon"),
    (lambda g, v, p, b: g.draw_lines(p, [v.PointF(), v.PointF()]), "call_000_DrawLines"),
    (lambda g, v, p, b: g.draw_lines(p, None), "call_000_DrawLines"),
    (lambda g, v, p, b: g.draw_beziers(p, [v.Point()]), "call_000_DrawBeziers"),
    (lambda g, v, p, b: g.draw_curve(p, [v.PointF()]), "call_000_DrawCurve"),
    (lambda g, v, p, b: g.draw_curve(p, [v.PointF()], 0.5), "call_001_DrawCurve"),
    (lambda g, v, p, b: g.draw_curve(p, [v.PointF()], 1), "call_001_DrawCurve"),
    (lambda g, v, p, b: g.draw_curve(p, [v.PointF()], 1, 2), "call_002_DrawCurve"),
    (lambda g, v, p, b: g.draw_curve(p, [v.PointF()], 1, 2, 0.5), "call_003_DrawCurve"),
    (lambda g, v, p, b: g.draw_closed_curve(p, [], 0.5, v.drawing2d.FillMode.WINDING), "call_001_DrawClosedCurve"),
    (lambda g, v, p, b: g.draw_rectangles(p, [v.RectangleF()]), "call_000_DrawRectangles"),
    (lambda g, v, p, b: g.fill_rectangles(b, rects=[v.RectangleF()]), "call_000_FillRectangles"),
    (lambda g, v, p, b: g.fill_polygon(b, [], v.drawing2d.FillMode.ALTERNATE), "call_001_FillPolygon"),
    (lambda g, v, p, b: g.fill_polygon(b, [], fill_mode=v.drawing2d.FillMode.WINDING), "call_001_FillPolygon"),
    (lambda g, v, p, b: g.fill_closed_curve(b, []), "call_000_FillClosedCurve"),
    (lambda g, v, p, b: g.fill_closed_curve(b, [], v.drawing2d.FillMode.WINDING, 0.5), "call_002_FillClosedCurve"),
    (lambda g, v, p, b: g.transform_points(v.drawing2d.CoordinateSpace.WORLD, v.drawing2d.CoordinateSpace.PAGE,
                                           [v.PointF()]), "call_000_TransformPoints"),
])
def test_array_overloads(vistrel, surface, tools, logged, call, entry):
    call(surface, vistrel, *tools)
    assert first_entry(logged) == entry


def test_a_list_is_read_by_the_element_type_of_the_chosen_overload(vistrel, surface, tools, logged):
    v = vistrel
    surface.draw_polygon(tools[0], [v.PointF(1, 2), v.PointF(3, 4)])
    assert entries(logged)[-1].startswith("call_000_DrawPolygon(System.Drawing.Pen, [")
    # the PointF overload wins for any list: Point items are refused when the managed side reads them
    with pytest.raises(TypeError, match=r"^can't build PointF value from 'tazvel.vistrel.Point'$"):
        surface.draw_polygon(tools[0], [v.Point(1, 2)])
    surface.draw_beziers(tools[0], [v.Point(1, 2)])
    with pytest.raises(TypeError, match=r"^can't build Point value from 'tazvel.vistrel.PointF'$"):
        surface.draw_beziers(tools[0], [v.PointF(1, 2)])


@pytest.mark.parametrize("call, count, message", [
    (lambda g, v, p, b: g.draw_polygon(p, iter([])), 2, "can't build Array value from 'list_iterator'"),
    (lambda g, v, p, b: g.draw_lines(p, 5), 2, "can't build Array value from 'int'"),
    (lambda g, v, p, b: g.draw_closed_curve(p, [], 0.5, 1), 4, "can't build FillMode value from 'int'"),
    (lambda g, v, p, b: g.fill_polygon(b, [], fillmode=v.drawing2d.FillMode.WINDING), 4, None),
    (lambda g, v, p, b: g.draw_curve(p, [], "x"), 7, None),
    (lambda g, v, p, b: g.fill_closed_curve(b, [], 0.5), 6, "can't build FillMode value from 'float'"),
    (lambda g, v, p, b: g.draw_rectangles(b, []), 2, "can't build Pen value from 'tazvel.vistrel.SolidBrush'"),
    (lambda g, v, p, b: g.transform_points(1, 2, []), 2, "can't build CoordinateSpace value from 'int'"),
])
def test_no_fitting_array_overload(vistrel, surface, tools, call, count, message):
    messages = no_fit(count, call, surface, vistrel, *tools)
    assert message is None or message in messages


def test_measure_character_ranges(vistrel, surface, things, tzref):
    ranges = surface.measure_character_ranges("t", things.font, vistrel.RectangleF(), things.format)
    assert type(ranges).__name__ == "_ArrayWrapper_F48516E8"
    with pytest.raises(TypeError, match=r"^can't build RectangleF value from 'tazvel.vistrel.Rectangle'$"):
        surface.measure_character_ranges("t", things.font, vistrel.Rectangle(), things.format)
