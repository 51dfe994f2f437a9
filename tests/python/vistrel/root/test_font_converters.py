"""The font converters: constructed without arguments, the nested ones
reached on FontConverter, only FontNameConverter disposable."""
import pytest

from vistrel.capsules import handle_of

NESTED = ["FontNameConverter", "FontUnitConverter"]


def test_nested_types_live_on_the_outer_type(vistrel):
    v = vistrel
    for name in NESTED:
        cls = getattr(v.FontConverter, name)
        assert cls.__qualname__ == "FontConverter+" + name and cls.__module__ == "tazvel.vistrel"
        assert not hasattr(v, name) and cls.__bases__ == (object,)
        assert "_C_APIT_System.Drawing.FontConverter+System.Drawing.FontConverter+" + name in vars(v)
    assert repr(v.FontConverter.FontNameConverter()) == "System.Drawing.FontConverter+FontNameConverter"


@pytest.mark.parametrize("path, disposable", [("FontConverter", False), ("FontConverter.FontNameConverter", True),
                                              ("FontConverter.FontUnitConverter", False)])
def test_construction_and_disposal(vistrel, tzref, no_leaks, path, disposable):
    cls = vistrel
    for part in path.split("."):
        cls = getattr(cls, part)
    made = cls()
    assert type(made) is cls and hasattr(made, "__enter__") is disposable
    with pytest.raises(TypeError, match=r"^function takes at most 0 arguments \(1 given\)$"):
        cls(1)
    with pytest.raises(TypeError, match=r"^function takes at most 0 keyword arguments \(1 given\)$"):
        cls(x=1)
    if disposable:
        with made as entered:
            assert entered is made
        del entered
    del made


def test_a_nested_converter_passes_the_outer_converter_only_when_the_managed_side_accepts_it(vistrel, tzref):
    v = vistrel
    name_converter = v.FontConverter.FontNameConverter()
    assert v.FontConverter._is_assignable(name_converter) is False
    with pytest.raises(TypeError, match=r"^can't build FontConverter value from "
                                        r"'tazvel.vistrel.FontConverter\+FontNameConverter'$"):
        handle_of(v, "System.Drawing.FontConverter", name_converter)
    with pytest.raises(TypeError, match=r"^can't build FontUnitConverter value from 'int'$"):
        handle_of(v, "System.Drawing.FontConverter+System.Drawing.FontConverter+FontUnitConverter", 1)
