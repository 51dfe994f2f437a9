"""IDeviceContext: a managed interface bound as a sealed class, made only by
casts; its casts and assignability test hand the managed side records."""
import pytest

from conftest import HELPERS, logged_calls, run_python
from vistrel.capsules import table

CONTEXT = "WrpNs_System.WrpNs_Drawing.WrpCs_IDeviceC_D3ABBF68"


@pytest.fixture
def context(vistrel, tzref):
    """A managed device context as a cast of another bound object gives it."""
    import _wrapprobe

    handle = tzref.new_object("System.Drawing.IDeviceContext")
    cast = vistrel.IDeviceContext._cast_as(_wrapprobe.wrap_sealed(handle, vistrel.Brush))
    assert cast.status != 0 and type(cast.value) is vistrel.IDeviceContext
    return cast.value


def test_type_shape(vistrel):
    cls = vistrel.IDeviceContext
    own = [n for n, f in vars(cls).items() if callable(f) and (not n.startswith("__")
                                                                 or n in ("__enter__", "__exit__"))]
    assert own == ["__enter__", "__exit__", "release_hdc"] + HELPERS + ["_velqoru_gettpextrabind"]
    with pytest.raises(TypeError, match=r"^type has no available constructor$"):
        cls()
    with pytest.raises(TypeError):
        type("Derived", (cls,), {})
    name, slots = table(vars(vistrel)["_C_APIT_System.Drawing.IDeviceContext"])
    assert name == "tazvel.vistrel._C_APIT_System.Drawing.IDeviceContext"
    retired = table(vars(vistrel)["_C_APIT_System.Drawing.Pen"])[1]
    assert slots[:2] != retired[:2] and slots[2] is None


def test_casts_and_release(vistrel, tzref, context, no_leaks):
    cls = vistrel.IDeviceContext
    tzref.log_enable(True)
    tzref.log_clear()
    assert context.release_hdc() is None
    assert cls._is_assignable(context) is True and cls._is_assignable(None) is False
    assert cls._is_assignable(1) is False and (cls._cast_as(None).status, cls._cast_as(None).value) == (0, None)
    assert cls._cast_to(vistrel.Pen(vistrel.Color.red)).status == 0 and context._cast_from(1).status == 0
    assert type(cls._velqoru_gettpextrabind()).__name__ != "NoneType"
    assert type(cls._type_of()).__name__ == "Type"
    assert [e for e in logged_calls(tzref, CONTEXT) if not e.startswith("btp")] == ["call_000_ReleaseHdc()"]
    tzref.log_clear()
    cls._cast_as(None), cls._is_assignable(None)  # nothing to ask
    assert logged_calls(tzref, CONTEXT) == []
    cls._cast_to(None)  # a null reference is asked about
    assert [e.split("(")[0] for e in logged_calls(tzref, CONTEXT)] == ["btp_CastTo"]
    with context as entered:
        assert entered is context
    del entered


@pytest.mark.parametrize("value", [None, 1, "x"])
def test_reinterpretation_always_fails(vistrel, value):
    with pytest.raises(TypeError, match=r"^cannot convert from  '%s' to 'tazvel.vistrel.IDeviceContext'$"
                                        % type(value).__name__):
        vistrel.IDeviceContext._reinterpret_obj(value)


def test_an_unbound_entry_makes_the_gated_helpers_fail():
    run_python("""
        import pytest
        import tazvel.vistrel as v
        cls = v.IDeviceContext
        for attempt in (cls._type_of, lambda: cls._cast_to(None), lambda: cls._cast_as(None),
                        lambda: cls._is_assignable(None), cls._velqoru_gettpextrabind):
            for _ in range(2):
                with pytest.raises(TypeError, match="Method 'btp_GetTpExtraBind' not found"):
                    attempt()
        with pytest.raises(TypeError, match="cannot convert from  'NoneType'"):
            cls._reinterpret_obj(None)
    """, TZREF_HIDE="WrpNs_System.WrpNs_Drawing.WrpCs_IDeviceC_D3ABBF68.btp_GetTpExtraBind").check()
