"""Brush and SolidBrush: construction, disposal, casts and the colour."""
import ctypes

import pytest

from conftest import run_python
from vistrel.capsules import TO_MANAGED, table

BRUSH = "WrpNs_System.WrpNs_Drawing.WrpCs_Brush_7B6438D3"
SOLID = "WrpNs_System.WrpNs_Drawing.WrpCs_SolidBru_BE2F8AFB"


def handle_of(vistrel, obj):
    _, slots = table(vars(vistrel)["_C_APIT_System.Drawing.Brush"])
    out = ctypes.c_void_p()
    assert TO_MANAGED(slots[0])(obj, ctypes.addressof(out)) == 1
    return out.value


@pytest.mark.parametrize("args, kwargs", [((), {}), ((1,), {}), ((), {"x": 1})])
def test_brush_has_no_constructor(vistrel, args, kwargs):
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        vistrel.Brush(*args, **kwargs)


@pytest.mark.parametrize("name", ["Brush", "SolidBrush"])
def test_method_tables_open_with_the_disposable_pair(vistrel, name):
    own = [n for n, f in vars(getattr(vistrel, name)).items() if callable(f) and not n.startswith("__")
           or n in ("__enter__", "__exit__")]
    assert own[:3] == ["__enter__", "__exit__", "clone"] and own[3] == "_type_of" and len(own) == 11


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
