"""The picture of a shape: loaded from a Python stream and read back as bytes,
saved to a stream, the stream and file-name overloads of loading and
saving, the byte conversions of the image bytes, and the image size's
constructors."""
import io

import pytest

from conftest import logged_calls as calls

NS = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Drawing."
IMAGE = NS + "WrpCs_ImageDat_D234AF2B"
SIZE = NS + "WrpCs_ImageSiz_E7D0E4E8"
PICTURE = bytes(range(256)) * 40  # more than one read of the stream


@pytest.fixture
def image(shape):
    return shape.image_data


class Broken(io.RawIOBase):
    def readable(self):
        return True

    def readinto(self, buffer):
        raise ValueError("the disk went away")


@pytest.mark.parametrize("stream", ["io.BytesIO(PICTURE)", "BytesAsStream(PICTURE)", "file"])
def test_a_picture_loaded_from_a_python_stream_reads_back_as_bytes(image, tmp_path, stream, no_leaks):
    from tazvel.halvex import BytesAsStream

    path = tmp_path / "picture.bin"
    path.write_bytes(PICTURE)
    with open(path, "rb") as file:
        source = eval(stream, {"io": io, "PICTURE": PICTURE, "BytesAsStream": BytesAsStream, "file": file})
        assert image.set_image(source) is None
    first, second = image.to_byte_array(), image.image_bytes
    assert type(first) is bytearray and first == PICTURE and second == PICTURE and first is not second
    first[0] = 255  # a copy: the picture stays as it was
    assert image.to_byte_array()[0] == 0
    written = io.BytesIO()
    image.save(stream=written)
    assert written.getvalue() == PICTURE
    del source, first, second


def test_a_failing_stream_fails_the_load(image, no_leaks):
    with pytest.raises(ValueError, match="^the disk went away$"):
        image.set_image(Broken())
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.ArgumentNullException\)"):
        image.set_image(None)  # a null stream; the file-name overload is not tried
    assert image.to_byte_array() == bytearray()


@pytest.mark.parametrize("call, entry", [
    ("set_image('picture.png')", "call_001_SetImage('picture.png')"),
    ("set_image(file_name='picture.png')", "call_001_SetImage('picture.png')"),
    ("save('picture.png')", "call_001_Save('picture.png')"),
    ("save(file_name=None)", "call_001_Save(null)"),
    ("fit_image_to_shape()", "call_000_FitImageToShape()"),
])
def test_file_names_reach_the_file_name_overloads(image, tzref, call, entry):
    tzref.log_enable(True)
    assert eval("image." + call, {"image": image}) is None
    assert calls(tzref, IMAGE) == [entry]


@pytest.mark.parametrize("value", ["b'png'", "pathlib.Path('p.png')", "42"])
def test_no_overload_of_loading_or_saving_fits(image, tzref, value):
    import pathlib

    argument = eval(value, {"pathlib": pathlib})
    name = type(argument).__name__
    tzref.log_enable(True)
    for method in (image.set_image, image.save):
        with pytest.raises(TypeError) as raised:
            method(argument)
        assert raised.value.args == (["can't build Stream from '%s'" % name, "can't build String from '%s'" % name],)
    assert not calls(tzref, IMAGE)


@pytest.mark.parametrize("value, stored", [
    (b"abc", b"abc"), (bytearray(b"abc"), b"abc"), (memoryview(b"xabcx")[1:4], b"abc"), (b"", b""), (None, None),
])
def test_image_bytes_take_any_contiguous_buffer(image, value, stored):
    image.image_bytes = value
    back = image.image_bytes
    assert (back is None and stored is None) or (type(back) is bytearray and back == stored)


@pytest.mark.parametrize("value, error, message", [
    ("'abc'", TypeError, "can't build byte[] from 'str'"),
    ("memoryview(b'abcdef')[::2]", BufferError, "buffer is not contiguous"),
])
def test_image_bytes_refuse_what_is_no_byte_buffer(image, tzref, value, error, message):
    tzref.log_enable(True)
    with pytest.raises(error) as raised:
        image.image_bytes = eval(value)
    assert str(raised.value) == message and not calls(tzref, IMAGE)


def test_results_of_their_own_kinds(mirvo, drawing, image):
    assert type(image.image_size) is drawing.ImageSize and type(image.borders) is mirvo.BorderCollection
    assert image.image_type is drawing.ImageType.NO_IMAGE
    streamed = image.to_stream()
    assert streamed is None or type(streamed).__name__ == "_StreamWrapper"
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        drawing.ImageData()


def test_the_image_size_constructors(drawing, tzref, no_leaks):
    S = drawing.ImageSize
    tzref.log_enable(True)
    made = [S(4, 3), S(width_pixels=4, height_pixels=3, horizontal_resolution=96, vertical_resolution=72.5)]
    assert calls(tzref, SIZE) == ["ctor_000_ImageSize(4, 3)", "ctor_001_ImageSize(4, 3, 96.000000, 72.500000)"]
    for args in ((4, 3, 96), (4.0, 3)):
        with pytest.raises(TypeError) as raised:
            S(*args)
        assert len(raised.value.args[0]) == 2
    assert len(calls(tzref, SIZE)) == 2
    del made
