"""The streams members read and write, driven as managed code drives them: every saver (an image, a shape's
picture, a node renderer) puts all its bytes in a Python stream that takes fewer at a time and fails where a
write takes none; a managed stream refuses what its flags or its closing take away; every loader gathers short
reads and stops at the end of the data."""
import io

import pytest

import _wrapprobe as w

NOT_READABLE, NOT_WRITABLE = 2, 4
PICTURE = bytes(range(256)) * 20  # more than one read of the loaders


def encoded(width, height, pixel_format=0):
    """The stand-in's encoded form of an image, as its save writes it."""
    return b"TZIM" + b"".join(n.to_bytes(4, "little", signed=True) for n in (width, height, pixel_format))


def managed_stream(data=b"", flags=0, chunk=0):
    """A managed memory stream as a Python file object (which owns the handle), and its handle."""
    handle = w.new_stream(data, flags, chunk)
    return w.stream_result(0, handle), handle


@pytest.fixture
def shape(mirvo):
    return mirvo.drawing.Shape(mirvo.Document(), mirvo.drawing.ShapeType.RECTANGLE)


@pytest.fixture(params=["image", "picture", "renderer"])
def save(request, vistrel, mirvo, shape):
    """save(stream): one saver's save to the stream."""
    if request.param == "image":
        bitmap = vistrel.Bitmap(3, 4)
        return lambda stream: bitmap.save(stream, None)
    if request.param == "picture":
        shape.image_data.image_bytes = PICTURE
        return lambda stream: shape.image_data.save(stream=stream)
    renderer = mirvo.rendering.ShapeRenderer(shape=shape)
    return lambda stream: renderer.save(stream, None)


@pytest.fixture(params=["image", "bitmap", "picture"])
def load(request, vistrel, shape):
    """(data, load(stream) -> what was loaded, what data loads as)."""
    if request.param == "picture":
        def picture(stream):
            shape.image_data.set_image(stream)
            return bytes(shape.image_data.to_byte_array())

        return PICTURE, picture, PICTURE
    make = vistrel.Image.from_stream if request.param == "image" else vistrel.Bitmap
    return encoded(5, 6), lambda stream: make(stream).size, vistrel.Size(5, 6)


class Scripted(io.RawIOBase):
    """A raw stream whose writes take the counts of a script (its last entry
    over and over, at most what they are given; None takes nothing) and
    whose reads give at most as many bytes per call."""

    def __init__(self, script, data=b""):
        self.script, self.written, self.data, self.position = list(script), bytearray(), data, 0

    def _next(self, count):
        answer = self.script.pop(0) if len(self.script) > 1 else self.script[0]
        return answer if answer is None else min(answer, count)

    def readable(self):
        return True

    def writable(self):
        return True

    def write(self, view):
        with memoryview(view) as data:
            taken = self._next(len(data))
            if taken:
                self.written += data[:taken]
        return taken

    def readinto(self, view):
        with memoryview(view) as into:
            given = self._next(min(len(into), len(self.data) - self.position))
            if given:
                into[:given] = self.data[self.position:self.position + given]
                self.position += given
        return given


def saved_bytes(save):
    target = io.BytesIO()
    save(target)
    return target.getvalue()


@pytest.mark.parametrize("script", [[1], [7], [2, 5, 1]])
def test_a_save_gives_a_short_writing_stream_the_rest(save, script, no_leaks):
    expected = saved_bytes(save)
    target = Scripted(script)
    save(target)
    assert bytes(target.written) == expected
    del target


@pytest.mark.parametrize("script, kept", [([0], 0), ([None], 0), ([3, 0], 3), ([1, 1, None], 2)])
def test_a_save_fails_where_a_write_takes_nothing(save, script, kept, no_leaks):
    expected = saved_bytes(save)
    target = Scripted(script)
    with pytest.raises(RuntimeError) as raised:
        save(target)
    assert raised.value.args[0] == "Proxy error(System.IO.IOException): The stream took none of the %d bytes " \
        "written to it." % (len(expected) - kept)
    assert bytes(target.written) == expected[:kept]
    del target


@pytest.mark.parametrize("flags, closed, error, message", [
    (NOT_WRITABLE, False, "NotSupportedException", "Stream does not support writing."),
    (NOT_READABLE, True, "ObjectDisposedException", "Cannot access a closed Stream."),
])
def test_a_managed_stream_refuses_a_save_it_cannot_take(save, flags, closed, error, message, no_leaks):
    target, handle = managed_stream(flags=flags)
    if closed:
        target.close()
    with pytest.raises(RuntimeError) as raised:
        save(target)
    assert raised.value.args[0] == "Proxy error(System.%s): %s" % (error, message)
    assert w.stream_contents(handle) == b""
    del target


def test_a_save_to_a_managed_stream_that_cannot_read_writes_it(save, no_leaks):
    target, handle = managed_stream(flags=NOT_READABLE)
    save(target)
    assert w.stream_contents(handle) == saved_bytes(save)
    del target


@pytest.mark.parametrize("make", [
    lambda data: Scripted([1], data), lambda data: Scripted([3, 1000], data),
    lambda data: managed_stream(data, chunk=1)[0], lambda data: managed_stream(data, chunk=7)[0],
])
def test_a_load_gathers_short_reads(load, make, no_leaks):
    data, read, loaded = load
    source = make(data)
    assert read(source) == loaded
    del source


@pytest.mark.parametrize("make", [
    lambda data: Scripted([4, None], data),  # a raw stream with nothing at hand: the end, as the callback says
    lambda data: managed_stream(data[:4])[0],
])
def test_a_load_stops_at_the_end_of_the_data(load, vistrel, make, no_leaks):
    data, read, loaded = load
    source = make(data)
    if data == PICTURE:
        assert read(source) == PICTURE[:4]
    else:
        with pytest.raises(RuntimeError, match=r"^Proxy error\(System.ArgumentException\): Parameter is not valid.$"):
            read(source)
    del source


def test_a_managed_stream_that_cannot_read_refuses_a_load(load, no_leaks):
    data, read, loaded = load
    source = managed_stream(data, flags=NOT_READABLE)[0]
    with pytest.raises(RuntimeError) as raised:
        read(source)
    assert raised.value.args[0] == "Proxy error(System.NotSupportedException): Stream does not support reading."
    del source
