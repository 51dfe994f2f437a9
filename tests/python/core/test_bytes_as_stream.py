"""BytesAsStream: a seekable raw binary stream over a caller's buffer."""
import array
import io
import sys

import pytest

import tazvel.halvex as halvex
from conftest import resizable

BytesAsStream = halvex.BytesAsStream

CLOSED = "I/O operation on closed stream"
NO_READING = "Stream does not support reading"
NO_WRITING = "Stream does not support writing"
NOT_RW_BYTES = "BytesAsStream() argument must be read-write bytes-like object, not '{}'"
NOT_RW_CONTIGUOUS = "BytesAsStream() argument must be read-write contiguous buffer, not '{}'"


def strided():
    """A memoryview that exports a buffer, but not a contiguous one."""
    return memoryview(bytearray(8))[::2]


def raises(error, text, call, *args):
    with pytest.raises(error) as caught:
        call(*args)
    if text is not None:
        assert str(caught.value) == text
    return caught.value


class ModeText(str):
    pass


# ------------------------------------------------------------ the type


def test_type_is_a_plain_final_type():
    assert BytesAsStream.__name__ == "BytesAsStream"
    assert BytesAsStream.__module__ == "tazvel.halvex"
    with pytest.raises(TypeError):
        type("Sub", (BytesAsStream,), {})
    stream = BytesAsStream(b"")
    with pytest.raises(AttributeError):
        stream.extra = 1
    with pytest.raises(TypeError):
        import weakref

        weakref.ref(stream)


# ------------------------------------------------------------ construction


@pytest.mark.parametrize(
    "mode, readable, writable",
    [
        (None, True, False),
        ("r", True, False),
        ("w", False, True),
        ("rw", True, True),
        ("wr", True, True),
        (ModeText("w"), False, True),
    ],
)
def test_valid_modes(mode, readable, writable):
    args = (bytearray(b"xy"),) if mode is None else (bytearray(b"xy"), mode)
    stream = BytesAsStream(*args)
    assert (stream.readable(), stream.writable()) == (readable, writable)
    assert type(stream.readable()) is bool and stream.seekable() is True
    assert stream.tell() == 0 and stream.closed is False


def test_mode_given_as_keyword_has_no_effect():
    stream = BytesAsStream(bytearray(2), mode="w")
    assert stream.readable() is True and stream.writable() is False
    # not even an invalid one is looked at
    assert BytesAsStream(b"", mode="nonsense").readable() is True


CONSTRUCTION_ERRORS = [
    ((), TypeError, "BytesAsStream() takes at least 1 argument (0 given)"),
    ((b"", "r", 1), TypeError, "BytesAsStream() takes at most 2 arguments (3 given)"),
    ((bytearray(2), 5), TypeError, "BytesAsStream() argument 'mode' must be str, not 'int'"),
    ((bytearray(2), b"r"), TypeError, "BytesAsStream() argument 'mode' must be str, not 'bytes'"),
    ((bytearray(2), "r\0"), ValueError, "embedded null character"),
    ((bytearray(2), ""), ValueError, "invalid mode: ''"),
    ((bytearray(2), "rr"), ValueError, "invalid mode: 'rr'"),
    ((bytearray(2), "ww"), ValueError, "invalid mode: 'ww'"),
    ((bytearray(2), "rwr"), ValueError, "invalid mode: 'rwr'"),
    ((bytearray(2), "a"), ValueError, "invalid mode: 'a'"),
    ((bytearray(2), "r+"), ValueError, "invalid mode: 'r+'"),
    ((bytearray(2), "R"), ValueError, "invalid mode: 'R'"),
    ((bytearray(2), "\ud800"), UnicodeEncodeError, None),
    ((b"ab", "rw"), TypeError, NOT_RW_BYTES.format("bytes")),
    ((b"ab", "w"), TypeError, NOT_RW_BYTES.format("bytes")),
    ((memoryview(b"ab"), "w"), TypeError, NOT_RW_BYTES.format("memoryview")),
    ((None,), TypeError, NOT_RW_BYTES.format("None")),
    ((None, "r"), TypeError, NOT_RW_BYTES.format("None")),
    (("text",), TypeError, NOT_RW_BYTES.format("str")),
    ((5,), TypeError, NOT_RW_BYTES.format("int")),
    ((strided(),), TypeError, NOT_RW_CONTIGUOUS.format("memoryview")),
    ((strided(), "rw"), TypeError, NOT_RW_CONTIGUOUS.format("memoryview")),
]


@pytest.mark.parametrize("args, error, text", CONSTRUCTION_ERRORS)
def test_construction_errors(args, error, text):
    raises(error, text, BytesAsStream, *args)


def test_failed_construction_holds_no_view():
    view = strided()
    raises(TypeError, NOT_RW_CONTIGUOUS.format("memoryview"), BytesAsStream, view)
    view.release()  # refuses while an export is alive
    buffer = bytearray(4)
    raises(ValueError, "invalid mode: 'x'", BytesAsStream, buffer, "x")
    assert resizable(buffer)


def test_buffer_with_wide_items_is_seen_as_bytes():
    numbers = array.array("i", [1, 2])
    stream = BytesAsStream(numbers, "rw")
    assert stream.read() == numbers.tobytes()
    stream.seek(0)
    assert stream.write(bytes(range(2 * numbers.itemsize))) == 2 * numbers.itemsize
    assert numbers.tobytes() == bytes(range(2 * numbers.itemsize))


# ------------------------------------------------------------ reading


@pytest.mark.parametrize(
    "calls, results, position",
    [
        ([()], [b"abcdef"], 6),
        ([(None,)], [b"abcdef"], 6),
        ([(-5,)], [b"abcdef"], 6),
        ([(2,), (3,)], [b"ab", b"cde"], 5),
        ([(0,), (1,)], [b"", b"a"], 1),
        ([(4,), (100,), ()], [b"abcd", b"ef", b""], 6),
        ([(True,)], [b"a"], 1),  # any index is accepted
    ],
)
def test_read(calls, results, position):
    stream = BytesAsStream(b"abcdef")
    assert [stream.read(*args) for args in calls] == results
    assert stream.tell() == position


@pytest.mark.parametrize(
    "method, args, error, text",
    [
        ("read", ("2",), TypeError, "argument should be integer or None, not 'str'"),
        ("read", (1.0,), TypeError, "argument should be integer or None, not 'float'"),
        ("read", (1, 2), TypeError, "read() takes at most 1 argument (2 given)"),
        ("read", (2**70,), OverflowError, None),
        ("readline", ([],), TypeError, "argument should be integer or None, not 'list'"),
        ("readline", (1, 2), TypeError, "readline() takes at most 1 argument (2 given)"),
        ("readlines", ("x",), TypeError, "argument should be integer or None, not 'str'"),
        ("readlines", (1, 2), TypeError, "readlines() takes at most 1 argument (2 given)"),
    ],
)
def test_read_argument_errors_keep_position(method, args, error, text):
    stream = BytesAsStream(b"ab\ncd")
    stream.read(1)
    raises(error, text, getattr(stream, method), *args)
    assert stream.tell() == 1


def test_size_is_converted_before_the_stream_is_checked():
    stream = BytesAsStream(bytearray(2), "w")
    raises(TypeError, "argument should be integer or None, not 'str'", stream.read, "x")
    stream.close()
    raises(TypeError, "read() takes at most 1 argument (2 given)", stream.read, 1, 2)


@pytest.mark.parametrize(
    "data, calls, results, position",
    [
        (b"a\nb", [(), (), ()], [b"a\n", b"b", b""], 3),
        (b"a\nb", [(0,), ()], [b"", b"a\n"], 2),
        (b"abc\nd", [(2,), (5,)], [b"ab", b"c\n"], 4),
        (b"abc\nd", [(4,)], [b"abc\n"], 4),
        (b"abc\nd", [(-1,), (None,)], [b"abc\n", b"d"], 5),
        (b"\n\n", [(), ()], [b"\n", b"\n"], 2),
        (b"", [()], [b""], 0),
    ],
)
def test_readline(data, calls, results, position):
    stream = BytesAsStream(data)
    assert [stream.readline(*args) for args in calls] == results
    assert stream.tell() == position


def test_iteration_yields_lines_from_the_position():
    stream = BytesAsStream(b"x\na\nb")
    stream.read(2)
    assert iter(stream) is stream
    assert list(stream) == [b"a\n", b"b"]
    assert next(stream, "end") == "end"
    stream.seek(0)
    assert [line for line in stream] == [b"x\n", b"a\n", b"b"]


LINES = b"ab\ncde\nf"  # lines of 3, 4 and 1 bytes


@pytest.mark.parametrize(
    "args, count",
    [((), 3), ((None,), 3), ((0,), 3), ((-1,), 3), ((1,), 1), ((2,), 1), ((3,), 2),
     ((5,), 2), ((6,), 2), ((7,), 3), ((100,), 3)],
)
def test_readlines_hint(args, count):
    stream = BytesAsStream(LINES)
    assert stream.readlines(*args) == [b"ab\n", b"cde\n", b"f"][:count]
    assert stream.tell() == [3, 7, 8][count - 1]


def test_readlines_from_the_middle_and_at_the_end():
    stream = BytesAsStream(LINES)
    stream.read(4)
    assert stream.readlines() == [b"de\n", b"f"]
    assert stream.readlines() == [] and stream.readlines(4) == []


def test_readall():
    stream = BytesAsStream(bytearray(b"hello"))
    stream.read(1)
    assert stream.readall() == b"ello"
    assert stream.readall() == b"" and stream.tell() == 5


def test_readinto_copies_what_is_left():
    stream = BytesAsStream(b"abcdefg")
    stream.seek(4)
    target = bytearray(b"0123456789")
    assert stream.readinto(target) == 3
    assert target == bytearray(b"efg3456789")
    assert stream.readinto(target) == 0 and stream.tell() == 7


def test_readinto_targets():
    stream = BytesAsStream(bytes(range(20)))
    view = memoryview(bytearray(6))
    assert stream.readinto(view[2:4]) == 2 and bytes(view) == b"\0\0\0\1\0\0"
    numbers = array.array("h", [0, 0])
    assert stream.readinto(numbers) == 4 and numbers.tobytes() == bytes([2, 3, 4, 5])
    assert stream.readinto(bytearray()) == 0 and stream.tell() == 6


@pytest.mark.parametrize(
    "target, text",
    [
        (b"abc", "readinto argument must be read-write bytes-like object, not 'bytes'"),
        (memoryview(b"abc"), "readinto argument must be read-write bytes-like object, not 'memoryview'"),
        (None, "readinto argument must be read-write bytes-like object, not 'None'"),
        ([0, 0], "readinto argument must be read-write bytes-like object, not 'list'"),
        (strided(), "readinto argument must be read-write contiguous buffer, not 'memoryview'"),
    ],
)
def test_readinto_bad_targets(target, text):
    stream = BytesAsStream(b"abc")
    raises(TypeError, text, stream.readinto, target)
    assert stream.tell() == 0
    if isinstance(target, memoryview):
        target.release()  # no export left behind


def test_readinto_from_an_overlapping_view():
    size = 4096
    buffer = bytearray(i % 251 for i in range(size))
    expected = buffer[:3] + buffer[: size - 3]
    stream = BytesAsStream(buffer)
    with memoryview(buffer) as view:
        assert stream.readinto(view[3:]) == size - 3
    assert buffer == expected


# ------------------------------------------------------------ writing


def test_write_stops_at_the_end_of_the_buffer():
    buffer = bytearray(b"....")
    stream = BytesAsStream(buffer, "w")
    assert stream.write(b"abcdef") == 4
    assert buffer == bytearray(b"abcd") and len(buffer) == 4
    assert stream.write(b"x") == 0 and stream.tell() == 4
    stream.seek(1)
    assert stream.write(memoryview(b"XY")) == 2 and stream.write(b"") == 0
    assert buffer == bytearray(b"aXYd") and stream.tell() == 3
    assert stream.flush() is None


def test_write_accepts_any_contiguous_bytes_like():
    buffer = bytearray(12)
    stream = BytesAsStream(buffer, "rw")
    assert stream.write(array.array("i", [-1])) == 4
    assert stream.write(bytearray(b"ab")) == 2
    assert stream.write(memoryview(b"0123")[1:3]) == 2
    assert bytes(buffer[:8]) == b"\xff\xff\xff\xffab12"
    stream.seek(0)
    assert stream.read(6) == b"\xff\xff\xff\xffab"


@pytest.mark.parametrize(
    "source, text",
    [
        ("ab", "write argument must be bytes-like object, not 'str'"),
        (None, "write argument must be bytes-like object, not 'None'"),
        (7, "write argument must be bytes-like object, not 'int'"),
        (strided(), "write argument must be contiguous buffer, not 'memoryview'"),
    ],
)
def test_write_bad_sources(source, text):
    buffer = bytearray(b"abcd")
    stream = BytesAsStream(buffer, "w")
    stream.seek(1)
    raises(TypeError, text, stream.write, source)
    assert stream.tell() == 1 and buffer == bytearray(b"abcd")
    if isinstance(source, memoryview):
        source.release()


def test_write_from_an_overlapping_view():
    size = 4096
    buffer = bytearray(i % 251 for i in range(size))
    expected = buffer[:5] + buffer[: size - 5]
    stream = BytesAsStream(buffer, "w")
    stream.seek(5)
    with memoryview(buffer) as view:
        assert stream.write(view[: size - 5]) == size - 5
    assert buffer == expected


def test_writelines():
    buffer = bytearray(8)
    stream = BytesAsStream(buffer, "w")
    assert stream.writelines(iter([b"ab", bytearray(b"cd"), memoryview(b"ef")])) is None
    assert stream.writelines([b"ghij", b"kl"]) is None  # what does not fit is dropped
    assert buffer == bytearray(b"abcdefgh") and stream.tell() == 8


def test_writelines_keeps_what_was_written_before_a_failure():
    buffer = bytearray(6)
    stream = BytesAsStream(buffer, "w")
    raises(TypeError, "write argument must be bytes-like object, not 'str'", stream.writelines,
           [b"ab", "cd", b"ef"])
    assert buffer == bytearray(b"ab\0\0\0\0") and stream.tell() == 2

    def failing():
        yield b"cd"
        raise KeyError("stop")

    raises(KeyError, None, stream.writelines, failing())
    assert buffer == bytearray(b"abcd\0\0") and stream.tell() == 4
    raises(TypeError, None, stream.writelines, 5)


def test_writelines_sees_a_close_from_its_iterable():
    buffer = bytearray(4)
    stream = BytesAsStream(buffer, "w")

    def closing():
        yield b"a"
        stream.close()
        yield b"b"

    raises(ValueError, CLOSED, stream.writelines, closing())
    assert buffer == bytearray(b"a\0\0\0") and resizable(buffer)


# ------------------------------------------------------------ modes


READ_CALLS = [
    ("read", ()),
    ("read", (1,)),
    ("readline", ()),
    ("readall", ()),
    ("readinto", (bytearray(2),)),
    ("readlines", ()),
    ("readlines", (4,)),
    ("__iter__", ()),
    ("__next__", ()),
]
WRITE_CALLS = [("write", (b"x",)), ("writelines", ([b"x"],)), ("flush", ())]


@pytest.mark.parametrize("method, args", READ_CALLS)
def test_reading_needs_r(method, args):
    stream = BytesAsStream(bytearray(b"a\nb"), "w")
    raises(ValueError, NO_READING, getattr(stream, method), *args)
    assert stream.tell() == 0


@pytest.mark.parametrize("method, args", WRITE_CALLS)
def test_writing_needs_w(method, args):
    data = b"abc"
    stream = BytesAsStream(data)
    raises(ValueError, NO_WRITING, getattr(stream, method), *args)
    assert stream.tell() == 0 and data == b"abc"


def test_write_checks_the_mode_before_the_argument():
    stream = BytesAsStream(bytearray(2))
    raises(ValueError, NO_WRITING, stream.write, None)
    raises(ValueError, NO_WRITING, stream.writelines, 5)
    raises(ValueError, NO_READING, BytesAsStream(bytearray(2), "w").readinto, None)


# ------------------------------------------------------------ seeking


@pytest.mark.parametrize(
    "start, args, result",
    [
        (0, (3,), 3),
        (0, (5,), 5),
        (0, (0, 2), 5),
        (4, (-2, 2), 3),
        (1, (2, 1), 3),
        (3, (-3, 1), 0),
        (2, (0, 1), 2),
        (2, (True, False), 1),
        (0, (-1,), (ValueError, "Seeking is attempted before the beginning of the stream -1")),
        (0, (6,), (ValueError, "Seeking is attempted after the ending of the stream 6")),
        (0, (1, 2), (ValueError, "Seeking is attempted after the ending of the stream 6")),
        (0, (-6, 2), (ValueError, "Seeking is attempted before the beginning of the stream -1")),
        (2, (-3, 1), (ValueError, "Seeking is attempted before the beginning of the stream -1")),
        (2, (4, 1), (ValueError, "Seeking is attempted after the ending of the stream 6")),
        (2, (-sys.maxsize - 1, 1),
         (ValueError, f"Seeking is attempted before the beginning of the stream {-sys.maxsize + 1}")),
        # a sum that overflows lies beyond the end
        (2, (sys.maxsize, 1), (ValueError, f"Seeking is attempted after the ending of the stream {sys.maxsize}")),
        (0, (sys.maxsize, 2), (ValueError, f"Seeking is attempted after the ending of the stream {sys.maxsize}")),
        (0, (0, 3), (ValueError, "invalid whence (3, should be 0, 1 or 2)")),
        (0, (0, -1), (ValueError, "invalid whence (-1, should be 0, 1 or 2)")),
        (0, (2**70,), (OverflowError, None)),
        (0, ("1",), (TypeError, None)),
        (0, (1.5,), (TypeError, None)),
        (0, (), (TypeError, None)),
        (0, (0, 0, 0), (TypeError, None)),
    ],
)
def test_seek(start, args, result):
    stream = BytesAsStream(b"01234")
    stream.seek(start)
    if isinstance(result, tuple):
        raises(*result, stream.seek, *args)
        assert stream.tell() == start
    else:
        assert stream.seek(*args) == result
        assert stream.tell() == result
        assert stream.read() == b"01234"[result:]


class Index:
    def __init__(self, value):
        self.value = value

    def __index__(self):
        return self.value


class Int(int):
    pass


# Plain ints are read in place; everything else goes through the
# interpreter's parser, whose texts are the method's.
@pytest.mark.parametrize(
    "args, result",
    [
        ((Index(3),), 3),
        ((Int(2), Index(1)), 4),
        ((-1, Int(2)), 6),
        ((True, True), 3),
        ((), (TypeError, "function takes at least 1 argument (0 given)")),
        ((0, 0, 0), (TypeError, "function takes at most 2 arguments (3 given)")),
        (("1",), (TypeError, "'str' object cannot be interpreted as an integer")),
        ((None,), (TypeError, "'NoneType' object cannot be interpreted as an integer")),
        ((1.5,), (TypeError, "'float' object cannot be interpreted as an integer")),
        ((0, 1.0), (TypeError, "'float' object cannot be interpreted as an integer")),
        ((2**70,), (OverflowError, "Python int too large to convert to C ssize_t")),
        ((-(2**70),), (OverflowError, "Python int too large to convert to C ssize_t")),
        ((0, 2**40), (OverflowError, "signed integer is greater than maximum")),
        ((0, -(2**40)), (OverflowError, "signed integer is less than minimum")),
        ((0, 2**70), (OverflowError, "Python int too large to convert to C long")),
    ],
)
def test_seek_arguments(args, result):
    stream = BytesAsStream(b"0123456")
    stream.seek(2)
    if isinstance(result, tuple):
        raises(*result, stream.seek, *args)
        assert stream.tell() == 2
    else:
        assert stream.seek(*args) == result and stream.tell() == result


@pytest.mark.parametrize(
    "method, args, kwargs",
    [
        ("read", (), {"size": 1}),
        ("readline", (1,), {"size": 1}),
        ("readlines", (), {"hint": 1}),
        ("seek", (0,), {"whence": 1}),
        ("seek", (), {"offset": 0}),
        ("truncate", (), {"size": 0}),
        ("__exit__", (), {"exc_type": None}),
    ],
)
def test_arguments_are_positional_only(method, args, kwargs):
    buffer = bytearray(b"ab\ncd")
    stream = BytesAsStream(buffer, "rw")
    stream.read(1)
    with pytest.raises(TypeError) as caught:
        getattr(stream, method)(*args, **kwargs)
    assert str(caught.value) == "BytesAsStream.%s() takes no keyword arguments" % method
    assert stream.tell() == 1 and stream.closed is False


def test_whence_is_checked_before_the_stream():
    stream = BytesAsStream(b"01234")
    stream.close()
    raises(ValueError, "invalid whence (3, should be 0, 1 or 2)", stream.seek, 0, 3)
    raises(ValueError, CLOSED, stream.seek, 0, 2)


def test_seek_to_the_end_then_read():
    stream = BytesAsStream(bytearray(b"xyz"), "rw")
    assert stream.seek(0, 2) == 3
    assert stream.read() == b"" and stream.readline() == b"" and stream.write(b"a") == 0


# ------------------------------------------------------------ closing


ALWAYS_REFUSED = [
    ("fileno", (), "fileno method is not supported"),
    ("truncate", (), "truncate method is not supported"),
    ("truncate", (3, "ignored"), "truncate method is not supported"),
]


@pytest.mark.parametrize("close_first", [False, True])
@pytest.mark.parametrize("method, args, text", ALWAYS_REFUSED)
def test_fileno_and_truncate_are_refused(close_first, method, args, text):
    buffer = bytearray(b"abc")
    stream = BytesAsStream(buffer, "rw")
    if close_first:
        stream.close()
    raises(ValueError, text, getattr(stream, method), *args)
    assert buffer == bytearray(b"abc")


def test_isatty_and_seekable():
    stream = BytesAsStream(b"")
    assert stream.isatty() is False and stream.seekable() is True


OPEN_ONLY_CALLS = READ_CALLS + WRITE_CALLS + [
    ("seek", (0,)),
    ("tell", ()),
    ("readable", ()),
    ("writable", ()),
    ("seekable", ()),
    ("isatty", ()),
]


@pytest.mark.parametrize("method, args", OPEN_ONLY_CALLS)
def test_closed_stream_refuses(method, args):
    stream = BytesAsStream(bytearray(b"a\nb"), "rw")
    stream.close()
    raises(ValueError, CLOSED, getattr(stream, method), *args)


@pytest.mark.parametrize("method, args", OPEN_ONLY_CALLS)
def test_uninitialised_stream_counts_as_closed(method, args):
    stream = BytesAsStream.__new__(BytesAsStream)
    raises(ValueError, CLOSED, getattr(stream, method), *args)


def test_uninitialised_stream_survives_the_rest():
    stream = BytesAsStream.__new__(BytesAsStream)
    assert stream.closed is False
    raises(ValueError, "fileno method is not supported", stream.fileno)
    with pytest.raises(ValueError, match=CLOSED):
        for _ in stream:
            pass
    assert stream.__enter__() is stream and stream.__exit__(None, None, None) is None
    assert stream.close() is None and stream.closed is True


def test_close_releases_the_buffer():
    buffer = bytearray(b"abc")
    stream = BytesAsStream(buffer, "rw")
    with pytest.raises(BufferError):
        buffer.append(1)
    refs = sys.getrefcount(buffer)
    assert stream.close() is None
    assert stream.closed is True and sys.getrefcount(buffer) == refs - 1
    assert resizable(buffer)
    assert stream.close() is None and stream.closed is True
    with pytest.raises(AttributeError):
        stream.closed = False


def test_dropping_an_open_stream_releases_the_buffer():
    buffer = bytearray(b"abc")
    stream = BytesAsStream(buffer, "w")
    del stream
    assert resizable(buffer)


def test_with_block():
    buffer = bytearray(4)
    with BytesAsStream(buffer, "w") as stream:
        assert stream.closed is False
        stream.write(b"ok")
    assert stream.closed is True and buffer[:2] == b"ok" and resizable(buffer)
    assert stream.__enter__() is stream  # closed or not


def test_with_block_does_not_swallow_errors():
    buffer = bytearray(4)
    with pytest.raises(KeyError):
        with BytesAsStream(buffer) as stream:
            raise KeyError("inside")
    assert stream.closed is True and resizable(buffer)
    assert stream.__exit__() is None and stream.__exit__(1, 2, 3, 4) is None


# ------------------------------------------------------------ initialising again


def test_init_again_lets_go_of_the_first_buffer():
    first, second = bytearray(b"first"), bytearray(b"second\nline")
    stream = BytesAsStream(first, "rw")
    stream.read(3)
    refs = sys.getrefcount(first)
    stream.__init__(second)
    assert sys.getrefcount(first) == refs - 1 and resizable(first)
    assert stream.tell() == 0 and stream.writable() is False
    assert stream.readline() == b"second\n"
    raises(ValueError, NO_WRITING, stream.write, b"x")
    assert not resizable(second)
    stream.close()
    assert resizable(second)


def test_init_again_opens_a_closed_stream():
    buffer = bytearray(b"abc")
    stream = BytesAsStream(buffer)
    stream.close()
    stream.__init__(buffer, "w")
    assert stream.closed is False and stream.writable() is True and stream.readable() is False
    assert stream.write(b"XY") == 2 and buffer == bytearray(b"XYc")


@pytest.mark.parametrize(
    "args, error",
    [((), TypeError), ((b"abc", "rw"), TypeError), ((bytearray(1), "q"), ValueError), ((strided(),), TypeError)],
)
def test_failed_init_again_leaves_a_dead_stream(args, error):
    buffer = bytearray(b"abc")
    stream = BytesAsStream(buffer, "rw")
    with pytest.raises(error):
        stream.__init__(*args)
    assert resizable(buffer)
    raises(ValueError, CLOSED, stream.read)
    raises(ValueError, CLOSED, stream.tell)
    assert stream.close() is None


# ------------------------------------------------------------ with the io layer


def test_serves_as_the_raw_stream_of_the_buffered_classes():
    reader = io.BufferedReader(BytesAsStream(b"ab\ncd\n" * 1000), buffer_size=64)
    assert reader.readline() == b"ab\n" and len(reader.readlines()) == 1999
    buffer = bytearray(8)
    with io.BufferedWriter(BytesAsStream(buffer, "w")) as writer:
        writer.write(b"0123")
        writer.seek(2)
        writer.write(b"xy")
    assert buffer == bytearray(b"01xy\0\0\0\0") and resizable(buffer)
