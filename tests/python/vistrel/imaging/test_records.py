"""BitmapData and PropertyItem: the two record classes and their value kinds."""
import pytest

from conftest import logged_calls, run_python
from vistrel.imaging.conftest import IMAGING

BITMAP_DATA = IMAGING + "WrpCs_BitmapDa_D6470927"
PROPERTY_ITEM = IMAGING + "WrpCs_Property_47E53F8F"


@pytest.fixture
def item(vistrel):
    """A property item handed out by an image."""
    return vistrel.Bitmap(2, 2).get_property_item(5)


def test_bitmap_data_properties_reach_their_entries(vistrel, logged, no_leaks):
    pixel_format = vistrel.imaging.PixelFormat
    data = vistrel.imaging.BitmapData()
    data.width, data.height, data.stride, data.reserved = 4, 3, -16, pixel_format.ALPHA
    data.pixel_format = pixel_format.FORMAT_32BPP_ARGB
    assert (data.width, data.height, data.stride, data.reserved) == (4, 3, -16, 0x40000)
    assert data.pixel_format is pixel_format.FORMAT_32BPP_ARGB
    assert [e for e in logged_calls(logged, BITMAP_DATA) if not e.startswith("get_")] == [
        "ctor_000_BitmapData()", "set_Width(4)", "set_Height(3)", "set_Stride(-16)", "set_Reserved(262144)",
        "set_PixelFormat(2498570)"]
    del data


@pytest.mark.parametrize("args, kwargs", [((1,), {}), ((), {"width": 1})])
def test_bitmap_data_takes_no_argument(vistrel, logged, args, kwargs):
    with pytest.raises(TypeError, match=r"takes at most 0 (keyword )?arguments \(1 given\)$"):
        vistrel.imaging.BitmapData(*args, **kwargs)
    assert logged_calls(logged, BITMAP_DATA) == []


@pytest.mark.parametrize("name, value, error, message", [
    ("width", True, TypeError, r"^integer argument expected, got 'bool'$"),
    ("height", 2**31, OverflowError, r"^value '2147483648' is out of the INT32 range$"),
    ("stride", 1.0, TypeError, r"^integer argument expected, got 'float'$"),
    ("reserved", None, TypeError, r"^integer argument expected, got 'NoneType'$"),
    ("pixel_format", 2498570, TypeError, r"^can't build PixelFormat value from 'int'$"),
])
def test_bitmap_data_refusals_leave_the_managed_side_alone(vistrel, logged, name, value, error, message):
    data = vistrel.imaging.BitmapData()
    with pytest.raises(error, match=message):
        setattr(data, name, value)
    assert [e for e in logged_calls(logged, BITMAP_DATA) if e.startswith("set_")] == []


def test_property_item_comes_only_from_the_managed_side(vistrel, item):
    assert type(item) is vistrel.imaging.PropertyItem
    with pytest.raises(TypeError, match=r"^type has no available constructor$"):
        vistrel.imaging.PropertyItem()


def test_property_item_numbers_keep_their_width(vistrel, logged, item):
    item.id, item.len, item.type = -1, 2**31 - 1, -1
    assert (item.id, item.len, item.type) == (-1, 2**31 - 1, -1)
    item.type = -32768
    assert item.type == -32768
    for value in (32768, -32769):
        with pytest.raises(OverflowError, match=r"^value '%d' is out of the INT16 range$" % value):
            item.type = value
    assert [e for e in logged_calls(logged, PROPERTY_ITEM) if e.startswith("set_")] == [
        "set_Id(-1)", "set_Len(2147483647)", "set_Type(-1)", "set_Type(-32768)"]


def test_property_item_value_crosses_as_copies(vistrel, logged, no_leaks):
    item = vistrel.Bitmap(2, 2).get_property_item(5)
    item.value = b"\x01\x02"
    first, second = item.value, item.value
    assert first == second == bytearray(b"\x01\x02") and type(first) is bytearray and first is not second
    first[0] = 9
    assert item.value == bytearray(b"\x01\x02")
    item.value = bytearray(b"\x03")
    item.value = memoryview(b"\x04\x05")
    item.value = None
    assert item.value is None
    assert [e for e in logged_calls(logged, PROPERTY_ITEM) if e.startswith("set_")] == [
        "set_Value(<bytes>)", "set_Value(<bytes>)", "set_Value(<bytes>)", "set_Value(null)"]
    del first, second, item


@pytest.mark.parametrize("value, error, message", [
    ("ab", TypeError, r"^can't build byte\[\] from 'str'$"),
    ([1, 2], TypeError, r"^can't build byte\[\] from 'list'$"),
    (memoryview(b"abcd")[::2], BufferError, r"^buffer is not contiguous$"),
])
def test_property_item_value_refusals(item, value, error, message):
    with pytest.raises(error, match=message):
        item.value = value


@pytest.mark.parametrize("cls, name", [("BitmapData", n) for n in ("width", "height", "stride", "pixel_format",
                                                                    "reserved")]
                         + [("PropertyItem", n) for n in ("id", "len", "type", "value")])
def test_deleting_a_property_names_it(vistrel, item, cls, name):
    target = vistrel.imaging.BitmapData() if cls == "BitmapData" else item
    with pytest.raises(AttributeError, match=r"^'tazvel.vistrel.imaging.%s' object does not support deletion of "
                                             r"'%s' property$" % (cls, name)):
        delattr(target, name)


def test_the_images_take_the_records_back(vistrel, logged, item):
    bitmap = vistrel.Bitmap(2, 2)
    bitmap.set_property_item(item)
    with pytest.raises(TypeError, match=r"^can't build PropertyItem value from 'tazvel.vistrel.imaging.BitmapData'$"):
        bitmap.set_property_item(vistrel.imaging.BitmapData())
    assert vistrel.imaging.BitmapData._is_assignable(item) is False


@pytest.mark.parametrize("name, cls, hidden", [("BitmapData", BITMAP_DATA, "set_Reserved"),
                                               ("PropertyItem", PROPERTY_ITEM, "get_Len")])
def test_a_missing_entry_makes_the_type_unusable(name, cls, hidden):
    run_python("""
        import pytest
        import tazvel.vistrel as v
        for attempt in (v.imaging.%s, lambda: v.imaging.%s._is_assignable(None)):
            with pytest.raises(TypeError, match="Method '%s' not found") as caught:
                attempt()
            assert caught.value.__cause__ is None
    """ % (name, name, hidden), TZREF_HIDE=cls + "." + hidden).check()
