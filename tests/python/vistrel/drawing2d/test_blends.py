"""Blend, ColorBlend, PathData and GraphicsContainer: construction, array and byte properties."""
import pytest

from conftest import logged_calls, run_python
from vistrel.drawing2d.conftest import entries

BLEND = "WrpNs_System.WrpNs_Drawing.WrpNs_Drawing2D.WrpCs_Blend_D41B4B92"
COLOR_BLEND = "WrpNs_System.WrpNs_Drawing.WrpNs_Drawing2D.WrpCs_ColorBle_F18AB30E"
PATH_DATA = "WrpNs_System.WrpNs_Drawing.WrpNs_Drawing2D.WrpCs_PathData_C0135292"


@pytest.mark.parametrize("name, cls", [("Blend", BLEND), ("ColorBlend", COLOR_BLEND)])
def test_blend_constructors(vistrel, logged, name, cls):
    make = getattr(vistrel.drawing2d, name)
    make()
    make(3)
    make(count=4)
    assert logged_calls(logged, cls) == ["ctor_000_%s()" % name, "ctor_001_%s(3)" % name, "ctor_001_%s(4)" % name]


@pytest.mark.parametrize("args, second", [
    ((True,), "integer argument expected, got 'bool'"),
    ((2**31,), "value '2147483648' is out of the INT32 range"),
    (("3",), "integer argument expected, got 'str'"),
])
def test_blend_constructor_refusals(vistrel, args, second):
    for cls in (vistrel.drawing2d.Blend, vistrel.drawing2d.ColorBlend):
        with pytest.raises(TypeError) as caught:
            cls(*args)
        assert caught.value.args[0] == ["function takes at most 0 arguments (1 given)", second]


def test_blend_arrays_cross_as_wrappers_lists_and_sequences(vistrel, logged, no_leaks):
    blend, other = vistrel.drawing2d.Blend(), vistrel.drawing2d.Blend()
    first, second = blend.factors, blend.factors
    assert type(first).__name__ == "_ArrayWrapper_A4A4219C" and first is not second
    logged.log_clear()
    blend.factors = [0.0, 0.5, 1]
    blend.factors = (0.0, 1.0)
    blend.factors = None
    blend.positions = other.positions
    blend.positions = b"\x00\x01"
    assert logged_calls(logged, BLEND) == [
        "set_Factors([0.000000, 0.500000, 1.000000])", "set_Factors([0.000000, 1.000000])", "set_Factors(null)",
        "get_Positions", "set_Positions([])", "set_Positions([0.000000, 1.000000])"]
    del first, second


@pytest.mark.parametrize("value", [5, iter([1.0]), object()])
def test_blend_array_refusals(vistrel, value):
    color_blend = vistrel.drawing2d.ColorBlend()
    with pytest.raises(TypeError, match=r"^can't build Array value from '%s'$" % type(value).__name__):
        color_blend.positions = value
    with pytest.raises(TypeError, match=r"^can't build Array value from 'tazvel.vistrel.drawing2d.Blend'$"):
        color_blend.positions = vistrel.drawing2d.Blend()


@pytest.mark.parametrize("value, message", [("ab", "numeric argument expected, got 'str'"),
                                            ([1.0, None], "numeric argument expected, got 'NoneType'")])
def test_an_item_is_refused_when_the_managed_side_reads_it(vistrel, logged, value, message):
    blend = vistrel.drawing2d.Blend()
    with pytest.raises(TypeError, match="^%s$" % message):
        blend.positions = value
    blend.positions = b"\x00\x01"
    assert logged_calls(logged, BLEND)[-1] == "set_Positions([0.000000, 1.000000])"


@pytest.mark.parametrize("cls, name", [("Blend", "factors"), ("Blend", "positions"), ("ColorBlend", "positions"),
                                       ("PathData", "types")])
def test_deleting_a_property_names_it(vistrel, cls, name):
    with pytest.raises(AttributeError, match=r"^'tazvel.vistrel.drawing2d.%s' object does not support deletion of "
                                             r"'%s' property$" % (cls, name)):
        delattr(getattr(vistrel.drawing2d, cls)(), name)


def test_path_data_types_are_copies(vistrel, logged, no_leaks):
    data = vistrel.drawing2d.PathData()
    with pytest.raises(TypeError, match=r"takes at most 0 arguments \(1 given\)$"):
        vistrel.drawing2d.PathData(1)
    data.types = b"\x00\x01\x81"
    first, second = data.types, data.types
    assert first == bytearray(b"\x00\x01\x81") and type(first) is bytearray and first is not second
    first[0] = 9
    assert data.types == bytearray(b"\x00\x01\x81")
    data.types = bytearray(b"\x01")
    data.types = memoryview(b"\x00\x03")
    data.types = None
    assert data.types is None
    assert entries(logged, PATH_DATA, "set_") == [
        "set_Types(<bytes>)", "set_Types(<bytes>)", "set_Types(<bytes>)", "set_Types(null)"]
    del first, second


@pytest.mark.parametrize("value, error, message", [
    (memoryview(b"abcd")[::2], BufferError, r"^buffer is not contiguous$"),
    ([0, 1], TypeError, r"^can't build byte\[\] from 'list'$"),
    ("ab", TypeError, r"^can't build byte\[\] from 'str'$"),
])
def test_path_data_type_refusals(vistrel, value, error, message):
    with pytest.raises(error, match=message):
        vistrel.drawing2d.PathData().types = value


def test_graphics_container_comes_only_from_the_managed_side(vistrel, tzref, no_leaks):
    from vistrel.capsules import from_managed

    d2 = vistrel.drawing2d
    with pytest.raises(TypeError, match=r"^type has no available constructor$"):
        d2.GraphicsContainer()
    container = from_managed(tzref, d2, "System.Drawing.Drawing2D.GraphicsContainer")
    assert type(container) is d2.GraphicsContainer and not hasattr(container, "__enter__")
    assert d2.GraphicsContainer._is_assignable(container) is True and d2.Blend._is_assignable(container) is False
    del container


@pytest.mark.parametrize("name, hidden", [("Blend", "WrpCs_Blend_D41B4B92.set_Positions"),
                                          ("PathData", "WrpCs_PathData_C0135292.btp_IsAssignable")])
def test_a_missing_entry_is_the_own_message_unchained(name, hidden):
    run_python("""
        import pytest
        import tazvel.vistrel as v
        for attempt in range(2):
            with pytest.raises(TypeError, match="Method '%s' not found") as caught:
                v.drawing2d.%s()
            assert caught.value.__cause__ is None
    """ % (hidden.rsplit(".", 1)[1], name),
               TZREF_HIDE="WrpNs_System.WrpNs_Drawing.WrpNs_Drawing2D." + hidden).check()


class Claimed:
    """A sequence whose items never end, with the length it claims."""

    def __init__(self, length):
        self.length = length

    def __len__(self):
        if self.length is None:
            raise KeyError("no length")
        return self.length

    def __getitem__(self, index):
        return 1.0


def test_a_sequence_longer_than_any_managed_array_is_refused(vistrel, logged):
    blend = vistrel.drawing2d.Blend()
    logged.log_clear()
    # the managed side reads the length during the call
    with pytest.raises(OverflowError, match=r"^the value of 'length' \(2147483648\) is out of the INT32 range$"):
        blend.factors = Claimed(2**31)
    with pytest.raises(KeyError, match="no length"):
        blend.positions = Claimed(None)
    assert logged_calls(logged, BLEND) == ["set_Factors", "set_Positions"]
    logged.log_clear()
    # the managed side reads the items it was told of: more than it can hold
    # fail as its allocation does
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.OutOfMemoryException\)"):
        blend.factors = Claimed(2**31 - 1)
    blend.factors = Claimed(2)
    assert logged_calls(logged, BLEND) == ["set_Factors", "set_Factors([1.000000, 1.000000])"]
