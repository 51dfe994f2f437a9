"""Brush and SolidBrush: construction, disposal, casts and the colour."""
import pytest

from conftest import logged_calls, run_python
from vistrel.capsules import from_managed, handle_of as capsule_handle_of

BRUSH = "WrpNs_System.WrpNs_Drawing.WrpCs_Brush_7B6438D3"
SOLID = "WrpNs_System.WrpNs_Drawing.WrpCs_SolidBru_BE2F8AFB"


def handle_of(vistrel, obj):
    return capsule_handle_of(vistrel, "System.Drawing.Brush", obj)


@pytest.mark.parametrize("args, kwargs", [((), {}), ((1,), {}), ((), {"x": 1})])
def test_brush_has_no_constructor(vistrel, args, kwargs):
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        vistrel.Brush(*args, **kwargs)


@pytest.mark.parametrize("name, count", [("Brush", 11), ("SolidBrush", 11), ("TextureBrush", 16)])
def test_method_tables_open_with_the_disposable_pair(vistrel, name, count):
    own = [n for n, f in vars(getattr(vistrel, name)).items() if callable(f) and not n.startswith("__")
           or n in ("__enter__", "__exit__")]
    assert own[:2] == ["__enter__", "__exit__"] and "clone" in own and len(own) == count and own[-8] == "_type_of"


def test_solid_brush_colour_and_disposal(vistrel, tzref, no_leaks):
    for brush in (vistrel.SolidBrush(vistrel.Color.red), vistrel.SolidBrush(color=vistrel.Color.red)):
        assert isinstance(brush, vistrel.Brush) and brush.color == vistrel.Color.red
        assert type(brush.color) is vistrel.Color
    brush.color = vistrel.Color.blue
    assert brush.color == vistrel.Color.blue
    handle = handle_of(vistrel, brush)
    with brush as entered:
        assert entered is brush and tzref.is_disposed(handle) == 0
    assert tzref.is_disposed(handle) == 1 and handle_of(vistrel, brush) == handle
    with pytest.raises(KeyError):
        with vistrel.SolidBrush(vistrel.Color.red):
            raise KeyError("propagates")
    del brush, entered


@pytest.mark.parametrize("args, kwargs, message", [
    ((), {}, r"^function missing required argument 'color' \(pos 1\)$"),
    ((None,), {}, r"^can't build Color value from 'NoneType'$"),
    ((1, 2), {}, r"takes at most 1 argument"),
])
def test_solid_brush_refusals_are_the_parse_error(vistrel, args, kwargs, message):
    with pytest.raises(TypeError, match=message):
        vistrel.SolidBrush(*args, **kwargs)


def test_solid_brush_colour_refusals(vistrel):
    brush = vistrel.SolidBrush(vistrel.Color.red)
    with pytest.raises(TypeError, match=r"^can't build Color value from 'NoneType'$"):
        brush.color = None
    with pytest.raises(AttributeError, match=r"^'tazvel.vistrel.SolidBrush' object does not support deletion of "
                                             r"'color' property$"):
        del brush.color


def test_a_brush_from_a_table_is_a_brush_and_casts_to_its_class(vistrel, tzref, no_leaks):
    tzref.answer_type("WrpNs_System.WrpNs_Drawing.WrpCs_Brushes_05E75FF6", "getsa_Red", "System.Drawing.SolidBrush")
    try:
        brush = vistrel.Brushes.red
    finally:
        tzref.answer_type("WrpNs_System.WrpNs_Drawing.WrpCs_Brushes_05E75FF6", "getsa_Red", None)
    assert type(brush) is vistrel.Brush and not isinstance(brush, vistrel.SolidBrush)
    cast = vistrel.SolidBrush._cast_as(brush)
    assert type(cast.value) is vistrel.SolidBrush and handle_of(vistrel, cast.value) != handle_of(vistrel, brush)
    assert vistrel.SolidBrush._is_assignable(brush) is True
    assert vistrel.SolidBrush._cast_as(vistrel.Brushes.blue).value is None
    del brush, cast


def test_clone_hands_back_the_managed_answer(vistrel, tzref):
    tzref.log_enable(True)
    tzref.log_clear()
    vistrel.Brushes.red.clone()
    vistrel.SolidBrush(vistrel.Color.red).clone()
    calls = [c for c in tzref.log() if "call_000_Clone" in c]
    assert calls == [BRUSH + ".call_000_Clone()", SOLID + ".call_000_Clone()"]


def test_a_derived_brush_is_taken_where_a_brush_is(vistrel, tzref):
    tzref.log_enable(True)
    tzref.log_clear()
    brush = vistrel.SolidBrush(vistrel.Color.red)
    assert handle_of(vistrel, brush) and not [c for c in tzref.log() if "btp_IsAssignable" in c]
    with pytest.raises(TypeError, match=r"^can't build Brush value from 'int'$"):
        handle_of(vistrel, 1)


@pytest.mark.parametrize("hidden, message", [
    (BRUSH + ".btp_IsAssignable", "btp_IsAssignable"),
    ("Tazvel.Braxil.Interop.SiApiDisposable.btp_TypeOf", "btp_TypeOf"),
])
def test_an_unbound_dependency_makes_the_solid_brush_unusable(hidden, message):
    run_python("""
        import pytest
        import tazvel.vistrel as v
        with pytest.raises(TypeError, match="one or more refereced type is not initialized") as caught:
            v.SolidBrush(v.Color.red)
        assert %r in str(caught.value.__cause__)
    """ % message, TZREF_HIDE=hidden).check()


TEXTURE = "WrpNs_System.WrpNs_Drawing.WrpCs_TextureB_748FE3B0"


def make_image(vistrel, tzref):
    """An image the managed side made, as a result wraps it."""
    return from_managed(tzref, vistrel, "System.Drawing.Image")


@pytest.fixture
def image(vistrel, tzref):
    return make_image(vistrel, tzref)


def entries(tzref, prefix):
    return logged_calls(tzref, prefix)


@pytest.mark.parametrize("make, entry", [
    (lambda v, i: v.TextureBrush(i), "ctor_000_TextureBrush(System.Drawing.Image)"),
    (lambda v, i: v.TextureBrush(bitmap=i), "ctor_000_TextureBrush(System.Drawing.Image)"),
    (lambda v, i: v.TextureBrush(i, v.drawing2d.WrapMode.CLAMP), "ctor_001_TextureBrush(System.Drawing.Image, 4)"),
    (lambda v, i: v.TextureBrush(i, v.drawing2d.WrapMode.TILE, v.RectangleF(1, 2, 3, 4)),
     "ctor_002_TextureBrush(System.Drawing.Image, 0, System.Drawing.RectangleF)"),
    (lambda v, i: v.TextureBrush(image=i, wrap_mode=v.drawing2d.WrapMode.TILE, dst_rect=v.Rectangle(1, 2, 3, 4)),
     "ctor_003_TextureBrush(System.Drawing.Image, 0, System.Drawing.Rectangle)"),
    (lambda v, i: v.TextureBrush(i, v.RectangleF(1, 2, 3, 4)),
     "ctor_004_TextureBrush(System.Drawing.Image, System.Drawing.RectangleF)"),
    (lambda v, i: v.TextureBrush(i, v.RectangleF(1, 2, 3, 4), None),
     "ctor_005_TextureBrush(System.Drawing.Image, System.Drawing.RectangleF, null)"),
    (lambda v, i: v.TextureBrush(i, v.Rectangle(1, 2, 3, 4)),
     "ctor_006_TextureBrush(System.Drawing.Image, System.Drawing.Rectangle)"),
    (lambda v, i: v.TextureBrush(i, dst_rect=v.Rectangle(1, 2, 3, 4), image_attr=None),
     "ctor_007_TextureBrush(System.Drawing.Image, System.Drawing.Rectangle, null)"),
])
def test_texture_brush_constructors(vistrel, tzref, image, make, entry):
    tzref.log_enable(True)
    tzref.log_clear()
    brush = make(vistrel, image)
    assert isinstance(brush, vistrel.Brush) and [e for e in entries(tzref, TEXTURE) if e.startswith("ctor")] == [entry]


def test_texture_brush_without_a_fitting_signature(vistrel, image):
    with pytest.raises(TypeError) as caught:
        vistrel.TextureBrush(image, 1)
    messages = caught.value.args[0]
    assert len(messages) == 8 and messages[1] == "can't build WrapMode value from 'int'"
    assert messages[4] == "can't build RectangleF value from 'int'"
    with pytest.raises(TypeError) as caught:
        vistrel.TextureBrush(image=image)  # the one-argument form takes bitmap=
    assert len(caught.value.args[0]) == 8


def test_texture_brush_transforms(vistrel, tzref, image):
    order = vistrel.drawing2d.MatrixOrder
    brush = vistrel.TextureBrush(image)
    tzref.log_enable(True)
    tzref.log_clear()
    brush.rotate_transform(1.5)
    brush.rotate_transform(angle=2, order=order.APPEND)
    brush.translate_transform(1, 2)
    brush.scale_transform(1, 2, order.PREPEND)
    brush.multiply_transform(None)
    brush.reset_transform()
    assert entries(tzref, TEXTURE) == [
        "call_000_RotateTransform(1.500000)", "call_001_RotateTransform(2.000000, 1)",
        "call_000_TranslateTransform(1.000000, 2.000000)", "call_001_ScaleTransform(1.000000, 2.000000, 0)", "call_000_MultiplyTransform(null)", "call_000_ResetTransform()"]
    with pytest.raises(TypeError) as caught:
        brush.rotate_transform(1, 1)
    assert caught.value.args[0] == ["function takes at most 1 argument (2 given)",
                                    "can't build MatrixOrder value from 'int'"]


def test_texture_brush_properties(vistrel, tzref, no_leaks):
    brush = vistrel.TextureBrush(make_image(vistrel, tzref))
    wrap = vistrel.drawing2d.WrapMode
    assert brush.wrap_mode is wrap.TILE
    brush.wrap_mode = wrap.CLAMP
    assert brush.wrap_mode is wrap.CLAMP
    with pytest.raises(TypeError, match=r"^can't build WrapMode value from 'int'$"):
        brush.wrap_mode = 1
    assert type(brush.transform) is vistrel.drawing2d.Matrix
    brush.transform = None
    with pytest.raises(TypeError, match=r"^can't build Matrix value from 'int'$"):
        brush.transform = 1
    with pytest.raises(AttributeError, match=r"^'tazvel.vistrel.TextureBrush' object does not support deletion of "
                                             r"'transform' property$"):
        del brush.transform
    first, second = brush.image, brush.image
    assert type(first) is vistrel.Image and first is not second and first == second
    with pytest.raises(AttributeError):
        brush.image = None
    del brush, first, second
