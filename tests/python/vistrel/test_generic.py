"""The generic arrays and enumerators of the graphics module: every type as
the manifest lists it, the class-element pattern it shares with the document
module, the value, number, byte-array and identifier elements, and Python
lists and sequences the managed side reads item by item."""
import uuid

import pytest

from conftest import logged_calls
from generic_cases import check_class_elements, check_registered, class_elements, generics, maker

GENERICS = generics("vistrel")
ARRAYS = {t["id"]: t for t in GENERICS if t["collection"] == "array"}
CLASS_ARRAYS = [t for t in ARRAYS.values() if t["element_managed"]]
PEN = "WrpNs_System.WrpNs_Drawing.WrpCs_Pen_46CC5D23"

elements = pytest.fixture(class_elements)


@pytest.fixture
def make(vistrel, tzref, no_leaks):
    return maker(vistrel, tzref, GENERICS)


def test_every_generic_type_is_registered(vistrel):
    assert sorted(ARRAYS) == sorted(["9191706B", "A7DFF705", "728689B6", "7DD81347", "3EAB4A39", "A4A4219C",
                                     "614F70D3", "C41C960F", "F48516E8", "C1D3F585", "923CC0A5", "9480A4A9",
                                     "1C150A13"])
    assert sorted(t["id"] for t in GENERICS if t["collection"] == "iter") == sorted(ARRAYS)
    assert len(GENERICS) == 26
    for entry in GENERICS:
        check_registered(vistrel, entry)


@pytest.mark.parametrize("entry", CLASS_ARRAYS, ids=[t["name"] for t in CLASS_ARRAYS])
def test_class_element_arrays(vistrel, make, elements, entry):
    c = make(entry, elements(entry, 3))
    check_class_elements(vistrel, c, entry)
    assert type(next(iter(c))).__name__ == entry["element_type"].rsplit(".", 1)[1]
    assert type(iter(c)).__name__ == "_IterWrapper_" + entry["id"]
    del c


@pytest.mark.parametrize("element, make_value, other", [
    ("PointF", lambda v: v.PointF(1.5, 2), lambda v: v.PointF(3, 4)),
    ("Color", lambda v: v.Color.red, lambda v: v.Color.blue),
    ("RectangleF", lambda v: v.RectangleF(1, 2, 3, 4), lambda v: v.RectangleF(0, 0, 1, 1)),
])
def test_value_element_arrays(vistrel, make, tzref, element, make_value, other):
    entry = next(t for t in ARRAYS.values() if t["element"] == "value:" + element)
    boxed = [tzref.new_object("System.Drawing." + element) for _ in range(2)]
    c = make(entry, [("object", h) for h in boxed])
    for h in boxed:
        tzref.free_handle(h)
    value, second = make_value(vistrel), other(vistrel)
    c[0] = value
    c[1] = second
    cls = getattr(vistrel, element)
    assert type(c[0]) is cls and c[0] == value and c[0] is not c[0]
    assert list(c) == [value, second] and c[::-1] == [second, value] and value in c and c.index(second) == 1
    for wrong in (None, 1, vistrel.Pen(vistrel.Color.red)):
        with pytest.raises(TypeError, match=r"^can't build %s value from '%s'$" % (element, type(wrong).__name__
                                                                                 if not isinstance(wrong, vistrel.Pen)
                                                                                 else "tazvel.vistrel.Pen")):
            c[0] = wrong
    assert c[0] == value
    del c


def test_single_arrays(make):
    c = make("_ArrayWrapper_A4A4219C", [3, 1, 2])
    assert list(c) == [3.0, 1.0, 2.0] and all(type(x) is float for x in c)
    c[0] = 0.1
    assert c[0] == 0.10000000149011612
    c.sort()
    assert list(c) == [c[0], 1.0, 2.0] and c.index(2) == 2
    with pytest.raises(TypeError, match="^numeric argument expected, got 'str'$"):
        c[0] = "x"
    del c


def test_byte_array_and_identifier_elements(make):
    blobs = make("_ArrayWrapper_728689B6", [0, 0])
    blobs[0] = b"ab"
    blobs[1] = memoryview(b"cd")
    assert bytes(blobs[0]) == b"ab" and bytes(blobs[1]) == b"cd"
    blobs[1] = None
    assert blobs[1] is None
    with pytest.raises(TypeError, match=r"^can't build byte\[\] from 'int'$"):
        blobs[0] = 5
    ids = make("_ArrayWrapper_C1D3F585", [0])
    key = uuid.UUID("00112233-4455-6677-8899-aabbccddeeff")
    ids[0] = key
    assert ids[0] == key and key in ids
    with pytest.raises(TypeError):
        ids[0] = "00112233-4455-6677-8899-aabbccddeeff"
    del blobs, ids


# ------------------------------------- Python collections the managed side reads


class Numbers:
    """A sized sequence that is neither a list nor a tuple."""

    def __len__(self):
        return 2

    def __getitem__(self, index):
        if index >= 2:
            raise IndexError(index)
        return index + 0.5


@pytest.mark.parametrize("value, shown", [
    ([1, 2.5], "[1.000000, 2.500000]"),
    ((1.0,), "[1.000000]"),
    (Numbers(), "[0.500000, 1.500000]"),
    ([], "[]"),
    (None, "null"),
])
def test_python_collections_are_read_item_by_item(vistrel, tzref, no_leaks, value, shown):
    pen = vistrel.Pen(vistrel.Color.red)
    tzref.log_enable(True)
    tzref.log_clear()
    pen.dash_pattern = value
    assert [e for e in logged_calls(tzref, PEN) if e.startswith("set_")] == ["set_DashPattern(%s)" % shown]
    del pen


@pytest.mark.parametrize("value, error", [
    ([1.0, "x"], (TypeError, "^numeric argument expected, got 'str'$")),
    ((1.0, None), (TypeError, "^numeric argument expected, got 'NoneType'$")),
    ((x for x in [1.0]), (TypeError, "^can't build Array value from 'generator'$")),
    ({1.0}, (TypeError, "^can't build Array value from 'set'$")),
    (5, (TypeError, "^can't build Array value from 'int'$")),
])
def test_a_wrong_collection_or_item_fails_and_leaks_nothing(vistrel, tzref, no_leaks, value, error):
    pen = vistrel.Pen(vistrel.Color.red)
    with pytest.raises(error[0], match=error[1]):
        pen.dash_pattern = value
    del pen


def test_a_managed_array_crosses_by_handle(vistrel, tzref, no_leaks):
    pen = vistrel.Pen(vistrel.Color.red)
    pattern = pen.dash_pattern
    tzref.log_enable(True)
    tzref.log_clear()
    pen.dash_pattern = pattern
    assert [e for e in logged_calls(tzref, PEN) if e.startswith("set_")] == ["set_DashPattern([])"]
    region = vistrel.Region()
    with pytest.raises(TypeError, match="^can't build Array value from '.*_ArrayWrapper_C41C960F'$"):
        pen.dash_pattern = region.get_region_scans(None)
    del pen, pattern, region
