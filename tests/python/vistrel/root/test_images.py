"""Image: loading from and saving to streams, the overload choices, the
by-reference bounds, the properties, disposal and the validity guard."""
import io
import pathlib
import uuid

import pytest

from conftest import assert_guarded, guard_outcomes, logged_calls, own_attributes
from tazvel.halvex import BytesAsStream

IMAGE = "WrpNs_System.WrpNs_Drawing.WrpCs_Image_F2A51E93"


def encoded(width, height, pixel_format=0):
    """The stand-in's encoded form of an image, as its Save writes it."""
    return b"TZIM" + b"".join(n.to_bytes(4, "little", signed=True) for n in (width, height, pixel_format))


@pytest.fixture
def image(vistrel):
    return vistrel.Image.from_stream(io.BytesIO(encoded(3, 4)))


@pytest.fixture
def calls(logged):
    return lambda: logged_calls(logged, IMAGE)


@pytest.mark.parametrize("args, kwargs", [((), {}), ((1,), {}), ((), {"filename": "x"})])
def test_image_has_no_constructor(vistrel, args, kwargs):
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        vistrel.Image(*args, **kwargs)


def test_method_table(vistrel):
    names = own_attributes(vistrel.Image)
    methods = [n for n in names if callable(getattr(vistrel.Image, n))]
    assert [n for n in vars(vistrel.Image) if n in ("__enter__", "__exit__")] == ["__enter__", "__exit__"]
    assert methods[:3] == ["from_file", "from_stream", "save"] and methods[16:] == [
        "clone", "_type_of", "_cast_to", "_cast_from", "_reinterpret_obj", "_cast_as", "_is_assignable", "get_type",
        "_velqoru_asserttp"]
    assert [n for n in names if n not in methods] == [
        "tag", "physical_dimension", "size", "width", "height", "horizontal_resolution", "vertical_resolution", "flags",
        "raw_format", "pixel_format", "frame_dimensions_list", "palette", "property_id_list", "property_items"]


@pytest.mark.parametrize("make_stream", [io.BytesIO, lambda: BytesAsStream(bytearray(32), "rw")])
def test_an_image_saved_to_a_python_stream_loads_back(vistrel, no_leaks, make_stream):
    pixel = vistrel.imaging.PixelFormat
    image = vistrel.Image.from_stream(io.BytesIO(encoded(3, 4, pixel.FORMAT_32BPP_ARGB)))
    assert type(image) is vistrel.Image and (image.width, image.height) == (3, 4)
    assert image.pixel_format is pixel.FORMAT_32BPP_ARGB
    stream = make_stream()
    image.save(stream, None)
    image.save(stream=stream, encoder=None, encoder_params=None)
    stream.seek(0)
    first = vistrel.Image.from_stream(stream)
    second = vistrel.Image.from_stream(stream, True, False)
    for loaded in (first, second):
        assert (loaded.width, loaded.height, loaded.pixel_format) == (3, 4, pixel.FORMAT_32BPP_ARGB)
    assert first != second
    del image, first, second, loaded, stream


def test_an_image_saved_to_a_file_object_loads_back(vistrel, tmp_path, no_leaks):
    image = vistrel.Image.from_stream(io.BytesIO(encoded(7, 2)))
    with open(tmp_path / "picture", "wb") as file:
        image.save(file, None)
    assert (tmp_path / "picture").read_bytes() == encoded(7, 2)
    with open(tmp_path / "picture", "rb") as file:
        assert vistrel.Image.from_stream(file, False).size == vistrel.Size(7, 2)
    del image


def test_an_image_saved_to_a_managed_stream_loads_back(vistrel, no_leaks):
    import _wrapprobe as w

    stream = w.stream_result(0, w.new_stream(b"", 0, 0))
    vistrel.Bitmap(3, 9).save(stream, None)
    assert stream.tell() == 16
    stream.seek(0)
    assert vistrel.Image.from_stream(stream).height == 9
    with pytest.raises(RuntimeError, match="Parameter is not valid"):
        vistrel.Image.from_stream(stream)  # at its end
    del stream


def test_stream_failures(vistrel, image):
    class Full(io.RawIOBase):
        def writable(self):
            return True

        def write(self, data):
            raise OSError("disk full")

    with pytest.raises(OSError, match="^disk full$"):
        image.save(Full(), None)
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.ArgumentException\): Parameter is not valid.$"):
        vistrel.Image.from_stream(io.BytesIO(b"not an image"))
    with pytest.raises(RuntimeError, match=r"ArgumentNullException"):
        vistrel.Image.from_stream(None)


class ExportKeeper(io.RawIOBase):
    """A file object that keeps an export of the view it is lent."""
    export = None

    def readable(self):
        return True

    def writable(self):
        return True

    def readinto(self, view):
        self.export = memoryview(view)
        return 0

    def write(self, view):
        self.export = memoryview(view)
        return len(self.export)


def test_a_kept_export_of_a_stream_view_reaches_no_later_image(vistrel, no_leaks):
    kept = ExportKeeper()
    with pytest.raises(BufferError, match=r"^write\(\) kept an export of the memory it was lent$"):
        vistrel.Bitmap(3, 4).save(kept, None)
    first = kept.export.tobytes()
    assert first[:12] == encoded(3, 4)[:12]
    vistrel.Bitmap(5, 6).save(io.BytesIO(), None)  # the next save's memory
    assert kept.export.tobytes() == first  # the export shows what it was lent, nothing later
    kept.export.release()

    kept = ExportKeeper()
    with pytest.raises(BufferError, match=r"^readinto\(\) kept an export of the memory it was lent$"):
        vistrel.Image.from_stream(kept)

    class Meddler(io.RawIOBase):
        """Reads the image, and writes through the export the last reader kept."""

        def readinto(self, view):
            memoryview(view)[:16] = encoded(5, 6)
            kept.export[:4] = b"XXXX"
            return 16

    assert vistrel.Image.from_stream(Meddler()).size == vistrel.Size(5, 6)
    kept.export.release()


def test_save_overloads(vistrel, image, calls, tmp_path):
    image.save("a.png")
    image.save("a.png", None)
    image.save(None, None)
    image.save(filename="a.png", encoder=None, encoder_params=None)
    image.save(io.BytesIO(), format=None)
    assert [c.split("(")[0] for c in calls()] == [
        "call_000_Save", "call_001_Save", "call_001_Save", "call_002_Save", "call_003_Save"]
    assert calls()[2] == "call_001_Save(null, null)"
    with open(tmp_path / "text", "w") as text, pytest.raises(TypeError) as caught:
        image.save(text, None)
    messages = caught.value.args[0]
    assert len(messages) == 5 and messages[3] == "can't build Stream from '_io.TextIOWrapper'"
    with pytest.raises(TypeError) as caught:
        image.save(io.BytesIO())  # a stream alone matches no overload
    assert len(caught.value.args[0]) == 5


def test_save_add_and_loader_overloads(vistrel, image, calls):
    image.save_add(None)
    image.save_add(image, None)
    vistrel.Image.from_file("a.png")
    vistrel.Image.from_file(None)
    image.from_file("a.png", True)
    assert calls() == ["call_000_SaveAdd(null)", "call_001_SaveAdd(System.Drawing.Bitmap, null)",
                       "call_000_FromFile('a.png')", "call_000_FromFile(null)", "call_001_FromFile('a.png', true)"]
    with pytest.raises(TypeError) as caught:
        vistrel.Image.from_file(pathlib.Path("a.png"))
    assert caught.value.args[0] == ["can't build String from 'PosixPath'"] * 2
    with pytest.raises(TypeError) as caught:
        vistrel.Image.from_file("a.png", 1)
    assert caught.value.args[0] == ["function takes at most 1 argument (2 given)", "can't build bool from 'int'"]


def test_get_bounds_gives_the_unit_back_in_the_list(vistrel, image, calls):
    unit = vistrel.GraphicsUnit
    units = [unit.INCH]
    bounds = image.get_bounds(units)
    assert type(bounds) is vistrel.RectangleF and units == [unit.INCH] and type(units[0]) is unit
    assert calls() == ["call_000_GetBounds(4, null)"]
    assert image.get_bounds(page_unit=[unit.PIXEL, "kept"]) is not None


@pytest.mark.parametrize("value, message", [
    ("unit", r"^argument should be list contains default value, not 'GraphicsUnit'$"),
    ([], r"^argument should be list contains default value, not 'list'$"),
    ((1,), r"^argument should be list contains default value, not 'tuple'$"),
    ([2], r"^can't build GraphicsUnit value from 'int'$"),
])
def test_get_bounds_refusals(vistrel, image, value, message):
    with pytest.raises(TypeError, match=message):
        image.get_bounds(vistrel.GraphicsUnit.PIXEL if value == "unit" else value)


def test_pixel_format_helpers_are_static(vistrel, image, calls):
    pixel = vistrel.imaging.PixelFormat
    assert vistrel.Image.get_pixel_format_size(pixel.FORMAT_24BPP_RGB) == 0
    assert vistrel.Image.is_alpha_pixel_format(pixfmt=pixel.ALPHA) is False
    assert image.is_extended_pixel_format(pixel.EXTENDED) is False
    assert vistrel.Image.is_canonical_pixel_format(pixel.DONT_CARE) is False
    assert calls() == ["call_000_GetPixelFormatSize(137224)", "call_000_IsAlphaPixelFormat(262144)",
                       "call_000_IsExtendedPixelFormat(1048576)", "call_000_IsCanonicalPixelFormat(0)"]
    with pytest.raises(TypeError, match=r"^can't build PixelFormat value from 'int'$"):
        vistrel.Image.get_pixel_format_size(32)
    assert pixel.DONT_CARE is pixel.UNDEFINED and len(pixel) == 22


def test_members_with_plain_arguments(vistrel, image, calls):
    guid = uuid.UUID("00112233-4455-6677-8899-aabbccddeeff")
    assert type(image.get_encoder_parameter_list(guid)) is vistrel.imaging.EncoderParameters
    image.rotate_flip(vistrel.RotateFlipType.ROTATE_90_FLIP_X)
    image.remove_property_item(7)
    assert image.get_frame_count(None) == 0 and image.select_active_frame(None, frame_index=2) == 0
    assert type(image.get_property_item(1)) is vistrel.imaging.PropertyItem
    image.set_property_item(None)
    assert calls() == ["call_000_GetEncoderParameterList('00112233-4455-6677-8899-aabbccddeeff')",
                       "call_000_RotateFlip(5)", "call_000_RemovePropertyItem(7)", "call_000_GetFrameCount(null)",
                       "call_000_SelectActiveFrame(null, 2)", "call_000_GetPropertyItem(1)",
                       "call_000_SetPropertyItem(null)"]
    with pytest.raises(TypeError, match=r"^can't build Guid from 'str'$"):
        image.get_encoder_parameter_list(str(guid))
    with pytest.raises(TypeError, match=r"^can't build RotateFlipType value from 'int'$"):
        image.rotate_flip(1)
    with pytest.raises(OverflowError, match=r"^value '2147483648' is out of the INT32 range$"):
        image.remove_property_item(2**31)
    with pytest.raises(TypeError, match=r"^can't build FrameDimension value from 'tazvel.vistrel.Image'$"):
        image.get_frame_count(image)


def test_properties(vistrel, image):
    generic = vistrel._braxil._generic
    assert type(image.flags) is int and type(image.horizontal_resolution) is float
    assert type(image.vertical_resolution) is float
    assert type(image.physical_dimension) is vistrel.SizeF and image.size == vistrel.Size(3, 4)
    assert type(image.raw_format) is vistrel.imaging.ImageFormat
    assert type(image.frame_dimensions_list) is generic._ArrayWrapper_C1D3F585
    assert type(image.property_id_list) is generic._ArrayWrapper_1C150A13
    assert type(image.property_items) is generic._ArrayWrapper_923CC0A5
    assert type(image.palette) is vistrel.imaging.ColorPalette
    image.palette = None
    with pytest.raises(TypeError, match=r"^can't build ColorPalette value from 'int'$"):
        image.palette = 1
    with pytest.raises(AttributeError):
        image.width = 1
    for name in ("tag", "palette"):
        with pytest.raises(AttributeError, match=r"^'tazvel.vistrel.Image' object does not support deletion of '%s' "
                                                 r"property$" % name):
            delattr(image, name)


@pytest.mark.parametrize("value", [None, 1, 2.5, "text", True, uuid.UUID(int=5)])
def test_tag_keeps_a_python_value(image, value):
    image.tag = value
    assert image.tag == value and type(image.tag) is type(value)


def test_tag_refuses_what_has_no_managed_form(image):
    with pytest.raises(TypeError, match="^unknown variant type$"):
        image.tag = {}


def test_clone_and_disposal(vistrel, image, tzref, calls):
    image.clone()
    assert calls() == ["call_000_Clone()"]
    with pytest.raises(TypeError):
        image.clone(1)
    from vistrel.capsules import handle_of

    handle = handle_of(vistrel, "System.Drawing.Image", image)
    with image as entered:
        assert entered is image and tzref.is_disposed(handle) == 0
    assert tzref.is_disposed(handle) == 1 and handle_of(vistrel, "System.Drawing.Image", image) == handle
    with pytest.raises(KeyError):
        with vistrel.Image.from_stream(io.BytesIO(encoded(1, 1))):
            raise KeyError("propagates")


def test_images_are_taken_where_an_image_is(vistrel, image):
    from vistrel.capsules import handle_of

    assert handle_of(vistrel, "System.Drawing.Image", None) is None
    with pytest.raises(TypeError, match=r"^can't build Image value from 'str'$"):
        handle_of(vistrel, "System.Drawing.Image", "image")
    assert type(vistrel.TextureBrush(image).image) is vistrel.Image


@pytest.mark.parametrize("hidden, chained", [
    (IMAGE + ".btp_IsAssignable", False),
    ("Tazvel.Braxil.Interop.SiApiDisposable.btp_TypeOf", True),
])
def test_an_unbound_entry_makes_the_image_unusable(hidden, chained):
    outcomes = guard_outcomes("""
        import io
        import tazvel.vistrel as v
        attempts += [lambda: v.Image.from_stream(io.BytesIO()), lambda: v.Image.get_pixel_format_size(
            v.imaging.PixelFormat.GDI), lambda: v.Image._type_of(), lambda: v.Image()]
    """, hidden)
    assert_guarded(outcomes, hidden, chained)


BITMAP = "WrpNs_System.WrpNs_Drawing.WrpCs_Bitmap_F62F7BDE"


@pytest.fixture
def bitmap_calls(logged):
    return lambda: logged_calls(logged, BITMAP)


def test_bitmap_is_an_image(vistrel):
    assert vistrel.Bitmap.__bases__ == (vistrel.Image,)
    methods = [n for n in own_attributes(vistrel.Bitmap) if callable(getattr(vistrel.Bitmap, n))]
    assert methods[:7] == ["clone", "make_transparent", "lock_bits", "unlock_bits", "get_pixel", "set_pixel",
                           "set_resolution"] and len(methods) == 15
    assert list(vars(vistrel.Bitmap))[list(vars(vistrel.Bitmap)).index("__enter__") + 1] == "__exit__"


def test_a_bitmap_saved_to_a_stream_is_made_again_from_it(vistrel, no_leaks):
    pixel = vistrel.imaging.PixelFormat
    bitmap = vistrel.Bitmap(5, 6, pixel.FORMAT_24BPP_RGB)
    stream = io.BytesIO()
    bitmap.save(stream, None)
    stream.seek(0)
    again = vistrel.Bitmap(stream)
    assert type(again) is vistrel.Bitmap and (again.width, again.height) == (5, 6)
    assert again.pixel_format is pixel.FORMAT_24BPP_RGB and again.size == vistrel.Size(5, 6)
    loaded = vistrel.Image.from_stream(io.BytesIO(stream.getvalue()))
    assert type(loaded) is vistrel.Image and type(vistrel.Bitmap._cast_as(loaded).value) is vistrel.Bitmap
    with pytest.raises(RuntimeError, match="Parameter is not valid"):
        vistrel.Bitmap(io.BytesIO(b""), True)
    del bitmap, again, loaded


def test_pixels_are_read_and_written(vistrel):
    bitmap = vistrel.Bitmap(width=2, height=3)
    bitmap.set_pixel(1, 2, vistrel.Color.red)
    assert bitmap.get_pixel(1, 2) == vistrel.Color.red and type(bitmap.get_pixel(1, 2)) is vistrel.Color
    assert bitmap.get_pixel(x=0, y=0) == vistrel.Color.empty()
    with pytest.raises(RuntimeError, match=r"ArgumentOutOfRangeException.*Parameter 'y'"):
        bitmap.get_pixel(0, 3)
    with pytest.raises(OverflowError, match=r"^value '2147483648' is out of the INT32 range$"):
        bitmap.get_pixel(2**31, 0)
    with pytest.raises(TypeError, match=r"^can't build Color value from 'NoneType'$"):
        bitmap.set_pixel(0, 0, None)


@pytest.mark.parametrize("make, entry", [
    (lambda v, i: v.Bitmap("a.bmp"), "ctor_000_Bitmap('a.bmp')"),
    (lambda v, i: v.Bitmap("a.bmp", False), "ctor_001_Bitmap('a.bmp', false)"),
    (lambda v, i: v.Bitmap(2, 3), "ctor_003_Bitmap(2, 3)"),
    (lambda v, i: v.Bitmap(2, 3, None), "ctor_004_Bitmap(2, 3, null)"),
    (lambda v, i: v.Bitmap(2, 3, v.imaging.PixelFormat.GDI), "ctor_005_Bitmap(2, 3, 131072)"),
    (lambda v, i: v.Bitmap(i), "ctor_006_Bitmap(System.Drawing.Bitmap)"),
    (lambda v, i: v.Bitmap(i, v.Size(1, 2)), "ctor_007_Bitmap(System.Drawing.Bitmap, System.Drawing.Size)"),
    (lambda v, i: v.Bitmap(original=i, width=1, height=2), "ctor_008_Bitmap(System.Drawing.Bitmap, 1, 2)"),
    (lambda v, i: v.Bitmap(v.Image, "icon.bmp"), "ctor_010_Bitmap(System.Type, 'icon.bmp')"),
])
def test_bitmap_constructors(vistrel, tzref, bitmap_calls, make, entry):
    original = vistrel.Bitmap(1, 1)
    tzref.log_clear()
    made = make(vistrel, original)
    assert type(made) is vistrel.Bitmap and [c for c in bitmap_calls() if c.startswith("ctor")][-1] == entry


def test_bitmap_constructor_refusals(vistrel):
    with pytest.raises(TypeError) as caught:
        vistrel.Bitmap()
    assert len(caught.value.args[0]) == 11
    with pytest.raises(TypeError) as caught:
        vistrel.Bitmap(2, 3, 4)  # neither a surface nor a pixel format
    messages = caught.value.args[0]
    assert messages[4] == "can't build Graphics value from 'int'" and messages[5] == "can't build PixelFormat value from 'int'"
    with pytest.raises(TypeError) as caught:
        vistrel.Bitmap("a.bmp", 1)
    assert caught.value.args[0][1] == "can't build bool from 'int'"


def test_bitmap_members(vistrel, bitmap_calls, tzref):
    pixel, lock = vistrel.imaging.PixelFormat, vistrel.imaging.ImageLockMode
    bitmap = vistrel.Bitmap(4, 4)
    tzref.log_clear()
    assert type(bitmap.clone(vistrel.RectangleF(0, 0, 1, 1), pixel.GDI)) is vistrel.Bitmap
    assert type(bitmap.clone(rect=vistrel.Rectangle(0, 0, 1, 1), format=pixel.ALPHA)) is vistrel.Bitmap
    bitmap.clone()
    bitmap.make_transparent()
    bitmap.make_transparent(vistrel.Color.red)
    data = bitmap.lock_bits(vistrel.Rectangle(0, 0, 1, 1), lock.READ_WRITE, pixel.GDI)
    assert type(data) is vistrel.imaging.BitmapData
    bitmap.lock_bits(vistrel.Rectangle(0, 0, 1, 1), lock.READ_ONLY, pixel.GDI, bitmap_data=data)
    bitmap.unlock_bits(bitmapdata=data)
    bitmap.set_resolution(96, y_dpi=72.5)
    assert [c.split("(")[0] for c in bitmap_calls()] == [
        "call_000_Clone", "call_001_Clone", "call_000_MakeTransparent", "call_001_MakeTransparent", "call_000_LockBits",
        "call_001_LockBits", "call_000_UnlockBits", "call_000_SetResolution"]
    assert "WrpNs_System.WrpNs_Drawing.WrpCs_Image_F2A51E93.call_000_Clone()" in tzref.log()
    with pytest.raises(TypeError) as caught:
        bitmap.clone(1)
    assert caught.value.args[0] == ["can't build RectangleF value from 'int'", "can't build Rectangle value from 'int'",
                                    "function takes at most 0 arguments (1 given)"]
    with pytest.raises(TypeError) as caught:
        bitmap.lock_bits(vistrel.Rectangle(0, 0, 1, 1), 3, pixel.GDI)
    assert caught.value.args[0][0] == "can't build ImageLockMode value from 'int'"
    with pytest.raises(TypeError, match="bitmapdata"):
        bitmap.unlock_bits(bitmap_data=data)


def test_an_unbound_image_makes_the_bitmap_unusable():
    hidden = IMAGE + ".btp_IsAssignable"
    outcomes = guard_outcomes("""
        import tazvel.vistrel as v
        attempts += [lambda: v.Bitmap(1, 1), lambda: v.Bitmap._type_of()]
    """, hidden)
    assert_guarded(outcomes, hidden, True)
