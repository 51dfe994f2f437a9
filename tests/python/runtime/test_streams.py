"""Managed streams as Python file objects (_StreamWrapper), the stream converters, and Python file objects
driven by the managed side through the raw-I/O callbacks and the lent _ShlBufferView."""
import io
import sys

import pytest

import _wrapprobe as w
from conftest import resizable, run_python

STREAM = "Tazvel.Braxil.Interop.SiApiStream"
CLOSED = "I/O operation on closed stream"
NOT_SEEKABLE = "the operation supported only for seekable inner streams. the inner stream is not seekable"
NOT_SEEKABLE_FLAG, NOT_READABLE_FLAG, NOT_WRITABLE_FLAG = 1, 2, 4


def stream(data=b"", flags=0, chunk=0):
    """A _StreamWrapper over a new managed memory stream, and its handle (owned by the wrapper)."""
    handle = w.new_stream(data, flags, chunk)
    return w.stream_result(0, handle), handle


def stream_calls(tzref, method):
    """The arguments of the logged calls of one SiApiStream entry."""
    prefix = f"{STREAM}.{method}"
    return [entry[len(prefix):] for entry in tzref.log() if entry.startswith(prefix)]


def strided():
    return memoryview(bytearray(8))[::2]


def closed_bytes_io(data=b""):
    stream = io.BytesIO(data)
    stream.close()
    return stream


# ------------------------------------------------------------------ the types


def test_types_cannot_be_made_or_derived_from_python():
    for name in ("_StreamWrapper", "_ShlBufferView"):
        kind = getattr(w, name)
        assert kind.__module__ == "_wrapprobe._interop"
        with pytest.raises(TypeError):
            kind()
        with pytest.raises(TypeError):
            type("Derived", (kind,), {})
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        w._StreamWrapper()
    assert w._StreamWrapper._velqoru_asserttp() is True


# ------------------------------------------------------------------ reading


def test_read_sizes(tzref, no_leaks):
    data = bytes(range(200))
    for size in ((), (None,), (-5,)):  # to the end
        s, _ = stream(data)
        assert s.read(*size) == data and s.read() == b""
    s, _ = stream(data)
    assert s.readall() == data
    s, _ = stream(data)
    tzref.log_enable(True)
    assert s.read(0) == b""
    assert stream_calls(tzref, "Read") == ["(0)"]
    tzref.log_clear()
    s, _ = stream(data, chunk=7)  # one managed read: a short read gives fewer bytes
    assert s.read(100) == data[:7]
    assert stream_calls(tzref, "Read") == ["(100)"]
    assert s.read(3) == data[7:10] and s.tell() == 10
    with pytest.raises(TypeError, match=r"^read\(\) takes at most 1 argument \(2 given\)$"):
        s.read(1, 2)
    with pytest.raises(TypeError, match="^argument should be integer or None, not 'str'$"):
        s.read("1")


def grown(size):
    """The size of a full read buffer after it grows."""
    if size <= 8192:
        return size + 4096
    if size <= 65536:
        return 2 * size
    return size + max(size // 8, 65536)


def expected_asks(total, limit=None):
    """The counts the growing reader asks the managed stream for, over total bytes."""
    cap = limit if limit is not None else float("inf")
    size, count, asks = min(cap, 1024), 0, []
    while True:
        asks.append(size - count)
        got = min(size - count, total - count)
        if got == 0:
            break
        count += got
        if count >= cap:
            break
        if count == size:
            size = min(grown(size), cap)
    return asks


def test_unbounded_reads_grow_by_the_addend_rule(tzref, no_leaks):
    data = bytes(i % 251 for i in range(1_600_000))
    s, _ = stream(data)
    tzref.log_enable(True)
    assert s.read() == data
    asks = [int(call[1:-1]) for call in stream_calls(tzref, "Read")]
    assert asks == expected_asks(len(data))
    assert all(ask > 0 for ask in asks[:-1])  # the buffer never shrinks below what it holds
    assert asks[:7] == [1024, 4096, 4096, 9216, 18432, 36864, 65536]


def test_huge_read_sizes_read_only_what_there_is(tzref, no_leaks):
    data = bytes(i % 253 for i in range(1_500_000))
    for size in (1 << 40, 2**31 + 5, sys.maxsize):  # no up-front buffer of that size
        s, _ = stream(data[:5000])
        assert s.read(size) == data[:5000]
    s, _ = stream(data)
    tzref.log_enable(True)
    assert s.read(1_200_000) == data[:1_200_000] and s.tell() == 1_200_000  # the limit binds
    asks = [int(call[1:-1]) for call in stream_calls(tzref, "Read")]
    assert asks == expected_asks(len(data), 1_200_000) and sum(asks) == 1_200_000


def test_readinto(tzref, no_leaks):
    s, _ = stream(b"0123456789")
    target = bytearray(4)
    assert s.readinto(target) == 4 and target == b"0123"
    assert s.readinto(memoryview(target)[1:3]) == 2 and target == b"0453"
    assert s.readinto(bytearray(20)) == 4  # to the end
    tzref.log_enable(True)
    assert s.readinto(bytearray()) == 0
    assert stream_calls(tzref, "Read") == ["(0)"]  # at least one read
    tzref.log_clear()
    s, _ = stream(b"0123456789", chunk=3)
    target = bytearray(8)
    assert s.readinto(target) == 3 and target[:3] == b"012"  # a short read ends it
    assert stream_calls(tzref, "Read") == ["(8)"]
    for value, text in [
        (None, "readinto argument must be read-write bytes-like object, not 'None'"),
        (b"abc", "readinto argument must be read-write bytes-like object, not 'bytes'"),
        (strided(), "readinto argument must be read-write contiguous buffer, not 'memoryview'"),
    ]:
        with pytest.raises(TypeError) as caught:
            s.readinto(value)
        assert str(caught.value) == text


def test_readline(tzref, no_leaks):
    s, _ = stream(b"ab\ncd")
    tzref.log_enable(True)
    assert s.readline() == b"ab\n"
    assert stream_calls(tzref, "Read") == ["(1024)"]  # all five bytes were read ...
    assert stream_calls(tzref, "Seek") == ["(-2, 1)"]  # ... and the stream steps back before c
    assert s.tell() == 3 and s.read() == b"cd"
    s, _ = stream(b"ab\ncd")
    assert s.readline(1) == b"a" and s.readline(0) == b"" and s.readline(None) == b"b\n"
    assert s.readline() == b"cd" and s.readline() == b""
    long_line = b"x" * 5000 + b"\n"
    s, _ = stream(long_line + b"tail")
    assert s.readline() == long_line and s.tell() == len(long_line)
    assert s.readline(3) == b"tai" and s.readline() == b"l"
    with pytest.raises(TypeError, match=r"^readline\(\) takes at most 1 argument \(2 given\)$"):
        s.readline(1, 2)


def test_readlines_and_iteration(no_leaks):
    data = b"ab\ncd\nef"
    every = [b"ab\n", b"cd\n", b"ef"]
    for hint, lines in [((), every), ((0,), every), ((-1,), every), ((None,), every), ((1,), every[:1]),
                        ((3,), every[:1]), ((4,), every[:2]), ((100,), every)]:
        s, _ = stream(data)
        assert s.readlines(*hint) == lines, hint
    s, _ = stream(data)
    assert iter(s) is s and list(s) == [b"ab\n", b"cd\n", b"ef"]
    assert next(s, None) is None
    s, _ = stream(data)
    assert next(s) == b"ab\n" and s.read() == b"cd\nef"


def test_line_reading_needs_a_seekable_stream(tzref, no_leaks):
    s, _ = stream(b"ab\ncd", NOT_SEEKABLE_FLAG)
    for call in (s.readline, s.readlines, lambda: iter(s)):
        with pytest.raises(TypeError) as caught:
            call()
        assert str(caught.value) == NOT_SEEKABLE
    assert s.seekable() is False
    assert s.read(2) == b"ab" and s.read() == b"\ncd"  # reading does not need it
    s, _ = stream(b"ab\ncd")
    tzref.throw_on(STREAM, "CanSeek", "System.InvalidOperationException", "asked", 1)
    with pytest.raises(TypeError) as caught:
        s.readline()
    assert str(caught.value) == ("the operation supported only for seekable inner streams. an exception was thrown "
                                 "during 'CanSeek' check")
    assert str(caught.value.__cause__) == "Proxy error(System.InvalidOperationException): asked"
    assert s.readline() == b"ab\n"


def test_managed_read_failures_release_the_buffers(tzref, no_leaks):
    s, _ = stream(b"0123456789" * 300)
    target = bytearray(8)
    for call in (s.read, lambda: s.read(5), s.readline, lambda: s.readinto(target), s.readall, s.readlines):
        tzref.throw_on(STREAM, "Read", "System.IO.IOException", "broken", 1)
        with pytest.raises(RuntimeError, match=r"^Proxy error\(System.IO.IOException\): broken$"):
            call()
    assert resizable(target)
    assert s.read(4) == b"0123"  # nothing was consumed by the failed reads
    s, _ = stream(b"ab\ncd")
    tzref.throw_on(STREAM, "Seek", "System.IO.IOException", "no way back", 1)
    with pytest.raises(RuntimeError, match=r"no way back$"):
        s.readline()  # the step back after the line fails


# ------------------------------------------------------------------ writing


def test_write_and_writelines(tzref, no_leaks):
    s, handle = stream()
    tzref.log_enable(True)
    assert s.write(b"abc") == 3 and s.write(bytearray(b"de")) == 2 and s.write(memoryview(b"xfx")[1:2]) == 1
    assert s.write(b"") == 0
    assert stream_calls(tzref, "Write") == ["(3)", "(2)", "(1)", "(0)"]  # one call, also for nothing
    assert w.stream_contents(handle) == b"abcdef"
    assert s.writelines([b"1", bytearray(b"2"), memoryview(b"3")]) is None
    assert w.stream_contents(handle) == b"abcdef123"
    with pytest.raises(TypeError, match="^write argument must be bytes-like object, not 'int'$"):
        s.writelines((x for x in [b"4", 5, b"6"]))
    assert w.stream_contents(handle) == b"abcdef1234"  # the first failure ends it
    for value, text in [
        (None, "write argument must be bytes-like object, not 'None'"),
        ("text", "write argument must be bytes-like object, not 'str'"),
        (strided(), "write argument must be contiguous buffer, not 'memoryview'"),
    ]:
        with pytest.raises(TypeError) as caught:
            s.write(value)
        assert str(caught.value) == text
    source = bytearray(b"zz")
    tzref.throw_on(STREAM, "Write", "System.IO.IOException", "disk full", 1)
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.IO.IOException\): disk full$"):
        s.write(source)
    assert resizable(source)


def test_capabilities_come_from_the_managed_stream(no_leaks):
    s, _ = stream(b"abc", NOT_WRITABLE_FLAG)
    assert (s.readable(), s.seekable(), s.writable(), s.isatty()) == (True, True, False, False)
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.NotSupportedException\): Stream does not support wr"):
        s.write(b"x")
    s, _ = stream(b"abc", NOT_READABLE_FLAG | NOT_SEEKABLE_FLAG)
    assert (s.readable(), s.seekable(), s.writable()) == (False, False, True)
    with pytest.raises(RuntimeError, match=r"Stream does not support reading.$"):
        s.read()
    with pytest.raises(RuntimeError, match=r"Stream does not support seeking.$"):
        s.tell()


# ---------------------------------------------------------- seek, tell, truncate


def test_seek_and_tell(tzref, no_leaks):
    s, _ = stream(b"0123456789")
    assert s.seek(4) == 4 and s.tell() == 4 and s.read(1) == b"4"
    assert s.seek(-2, 1) == 3 and s.seek(-1, 2) == 9 and s.read() == b"9"
    assert s.seek(20) == 20 and s.read() == b""
    tzref.log_enable(True)
    with pytest.raises(ValueError, match="^negative seek value -1$"):
        s.seek(-1)
    with pytest.raises(ValueError, match=r"^invalid whence \(3, should be 0, 1 or 2\)$"):
        s.seek(0, 3)
    with pytest.raises(TypeError):
        s.seek("1")
    assert stream_calls(tzref, "Seek") == []  # none of those reached the stream
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.IO.IOException\): An attempt was made"):
        s.seek(-30, 1)  # passed on: the managed stream refuses it
    assert stream_calls(tzref, "Seek") == ["(-30, 1)"]
    s.close()
    with pytest.raises(ValueError, match=r"^invalid whence \(3, should be 0, 1 or 2\)$"):
        s.seek(0, 3)  # the arguments are checked first
    with pytest.raises(ValueError, match=f"^{CLOSED}$"):
        s.seek(0)


def test_truncate(tzref, no_leaks):
    s, handle = stream(b"0123456789")
    s.seek(4)
    tzref.log_enable(True)
    assert s.truncate() == 4 and w.stream_contents(handle) == b"0123"  # at the current position
    assert s.truncate(None) == 4
    assert s.truncate(2) == 2 and w.stream_contents(handle) == b"01" and s.tell() == 2
    assert stream_calls(tzref, "SetLength") == ["(1, 0)", "(1, 0)", "(0, 2)"]
    with pytest.raises(TypeError, match=r"^truncate\(\) takes at most 1 argument \(2 given\)$"):
        s.truncate(1, 2)
    s.close()
    with pytest.raises(TypeError):
        s.truncate("1")  # the argument is converted before the closed check
    with pytest.raises(ValueError, match=f"^{CLOSED}$"):
        s.truncate(1)


# -------------------------------------------------------------- closing


def test_close_and_exit(tzref, no_leaks):
    s, handle = stream(b"abc")
    tzref.log_enable(True)
    assert s.closed is False
    assert s.close() is None and s.close() is None
    assert tzref.log().count(f"{STREAM}.Close") == 1 and s.closed is True
    closed_calls = [s.flush, s.readable, s.seekable, s.writable, s.tell, s.read, s.readall, s.readline, s.readlines,
                    s.isatty, lambda: s.readinto(bytearray(1)), lambda: s.write(b"x"), lambda: s.writelines([]),
                    lambda: iter(s)]
    for call in closed_calls:
        with pytest.raises(ValueError, match=f"^{CLOSED}$"):
            call()
    for target in (s, stream()[0]):
        with pytest.raises(ValueError, match="^fileno method is not supported$"):
            target.fileno()

    s, handle = stream(b"abc")
    with s as entered:
        assert entered is s and tzref.is_disposed(handle) == 0
    assert s.closed is True and tzref.is_disposed(handle) == 1
    assert s.__exit__(None, None, None) is None  # disposes again, no closed check
    with pytest.raises(KeyError):
        with stream()[0]:
            raise KeyError("propagates")

    s, _ = stream()
    tzref.throw_on(STREAM, "Close", "System.IO.IOException", "close failed", 1)
    with pytest.raises(RuntimeError, match="close failed$"):
        s.close()
    assert s.closed is True and s.close() is None


# ---------------------------------------------------------------- converters


def test_stream_argument(tzref, no_leaks):
    s, handle = stream(b"abc")
    assert w.stream_argument(None) == (0, None)
    assert w.stream_argument(s) == (0, handle)
    as_thing = w.wrap_sealed(w.new_stream(b""), w.Thing)
    kind, value = w.stream_argument(as_thing)
    assert kind == 0 and value is not None
    plain = w.wrap_sealed(tzref.new_object("Tazvel.Test.Thing"), w.Thing)
    with pytest.raises(TypeError, match=r"^can't build Stream from '_wrapprobe.Thing'$"):
        w.stream_argument(plain)
    import tazvel.halvex as halvex

    class Raw(io.RawIOBase):
        pass

    for python_stream in (io.BytesIO(b"x"), io.BufferedReader(io.BytesIO(b"x")), Raw(),
                          halvex.BytesAsStream(bytearray(4), "rw")):
        assert w.stream_argument(python_stream) == (2, python_stream)
    for value in (5, b"bytes", [1]):
        with pytest.raises(TypeError, match=f"^can't build Stream from '{type(value).__name__}'$"):
            w.stream_argument(value)

    class Odd:
        @property
        def __class__(self):
            raise KeyError("no class")

    with pytest.raises(KeyError):  # a failing instance test fails the conversion
        w.stream_argument(Odd())


def _exact_files(tmp_path):
    """One object of each exact file type taken as a Python file at once."""
    return [io.BytesIO(), io.FileIO(tmp_path / "f.bin", "w"), io.BufferedReader(io.BytesIO()),
            io.BufferedWriter(io.BytesIO())]


def test_an_exact_file_object_with_a_handle_is_taken_by_its_handle(probe, tzref, no_leaks, tmp_path):
    # the handle comes before the file bases, on the exact types too
    probe.import_tolmu()
    files = _exact_files(tmp_path)
    for file in files:
        assert w.stream_argument(file) == (2, file)
        handle = w.new_stream(b"")
        file._velqoru_handle = probe.safe_handle(handle)
        assert w.stream_argument(file) == (0, handle)
        file._velqoru_handle = probe.safe_handle(tzref.new_object("Tazvel.Test.Thing"))
        with pytest.raises(TypeError, match=rf"^can't build Stream from '{type(file).__module__}\.{type(file).__name__}'$"):
            w.stream_argument(file)
        file._velqoru_handle = 5  # no handle: a Python file again
        assert w.stream_argument(file) == (2, file)
        del file._velqoru_handle
    files[1].close()


# (built-in type, file base it is registered with, call, the entry it runs
# before and after the registration)
REGISTERED = [
    ("str", "RawIOBase", "fonts.FontSettings().fallback_settings.save('f.bin')",
     "FontFall_EFD7CBB4.call_001_Save('f.bin')", "FontFall_EFD7CBB4.call_000_Save(<python>)"),
    ("bytes", "BufferedIOBase", "m.DocumentBuilder().insert_image(b'GIF8')",
     "Document_5B42CCD0.call_002_InsertImage(<bytes>)", "Document_5B42CCD0.call_001_InsertImage(<python>)"),
]


@pytest.mark.parametrize("builtin, base, call, before, after", REGISTERED, ids=[r[0] for r in REGISTERED])
def test_a_builtin_registered_with_a_file_base_runs_the_stream_signature(builtin, base, call, before, after):
    # the overload that takes a stream, first, is tried as soon as the
    # type is one; a registration elsewhere changes nothing
    run_python(f"""
        import collections.abc, io
        import tzref, tazvel.mirvo as m
        fonts = m.fonts

        def entry():
            tzref.log_clear()
            {call}
            return [line for line in tzref.log() if "call_0" in line][-1]

        tzref.log_enable(True)
        assert entry().endswith({before!r}), entry()
        collections.abc.Sequence.register(type("Elsewhere", (), {{}}))
        assert entry().endswith({before!r}), entry()
        io.{base}.register({builtin})
        assert entry().endswith({after!r}), entry()
        """).check()


def test_stream_result(no_leaks):
    token = io.BytesIO()
    assert w.stream_result(2, token) is token
    assert w.stream_result(6, token) is token
    assert w.stream_result(0, None) is None
    s = w.stream_result(0, w.new_stream(b"ab"))
    assert type(s) is w._StreamWrapper and s.read() == b"ab"


# ------------------------------------------------------------ helper methods


def test_helper_methods(tzref, no_leaks):
    wrapper = w._StreamWrapper
    over_stream = w.wrap_sealed(w.new_stream(b"cast"), w.Thing)
    plain = w.wrap_sealed(tzref.new_object("Tazvel.Test.Thing"), w.Thing)
    tzref.log_enable(True)

    assert type(wrapper._type_of()).__name__ == "Type"
    result = wrapper._cast_to(None)
    assert (result.status, result.value) == (1, None)
    cast = wrapper._cast_to(over_stream)
    assert cast.status == 1 and type(cast.value) is wrapper and cast.value.read() == b"cast"
    assert wrapper._cast_to(plain).status == 0
    tzref.log_clear()
    for value in (5, None):
        result = wrapper._cast_as(value)  # no managed object: no managed call
        assert (result.status, result.value) == (0, None)
        assert wrapper._is_assignable(value) is False
    assert tzref.log() == []
    cast = wrapper._cast_as(over_stream)
    assert cast.status == 1 and type(cast.value) is wrapper
    assert wrapper._cast_as(plain).status == 0
    assert stream_calls(tzref, "btp_CastAs") == ["", ""]
    assert wrapper._is_assignable(over_stream) is True and wrapper._is_assignable(plain) is False
    assert wrapper._is_assignable(cast.value) is True
    assert cast.value._cast_from(over_stream).status == 0
    assert type(cast.value.get_type()).__name__ == "Type"

    as_object = w.foreign_result("Object", w.new_stream(b"object"))
    again = wrapper._reinterpret_obj(as_object)
    assert type(again) is wrapper and again.read() == b"object"
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.InvalidCastException\): Unable to cast"):
        wrapper._reinterpret_obj(w.foreign_result("Object", tzref.new_object("Tazvel.Test.Thing")))
    for value, name in [(5, "int"), (None, "NoneType"), (over_stream, "_wrapprobe.Thing")]:
        with pytest.raises(TypeError) as caught:
            wrapper._reinterpret_obj(value)
        assert str(caught.value) == f"_reinterpret_obj() expects a .Net Object argument, got a {name} object"
    tzref.throw_on(STREAM, "btp_CastAs", "System.InvalidOperationException", "cast failed", 1)
    with pytest.raises(RuntimeError, match="cast failed$"):
        wrapper._cast_as(over_stream)
    del cast, again, as_object


# --------------------------------------------------------- unusable host


def test_unbound_stream_host_makes_the_wrapper_unusable():
    out = run_python(
        """
        import io, _wrapprobe as w, tzref
        before = tzref.live_handles()
        thing = w.wrap_sealed(w.new_stream(b"x"), w.Thing)
        for attempt in (lambda: w._StreamWrapper(),
                        lambda: w._StreamWrapper._type_of(),
                        lambda: w._StreamWrapper._cast_as(thing),
                        lambda: w._StreamWrapper._is_assignable(thing),
                        lambda: w.stream_argument(thing),
                        lambda: w.stream_result(0, w.new_stream(b"y"))):
            try:
                attempt()
                print("no error")
            except TypeError as error:
                print(error)
        stream = io.BytesIO()
        print(w.stream_argument(None), w.stream_argument(stream)[1] is stream, w.stream_state()[0])
        del thing
        print(tzref.live_handles() - before)
        """,
        TZREF_HIDE=f"{STREAM}.Read",
    ).check().stdout.splitlines()
    message = (f"While initializing the host for the '{STREAM} (Assembly=Selvix.Tazvel.WrapProbe)' type, an error "
               "occurred - Method 'Read' not found (error=-2146233069)")
    assert out == [message] * 6 + ["(0, None) True True", "0"]


def test_usable_host_state():
    assert w.stream_state() == (False, "")


# ------------------------------------------------ raw I/O driven by the managed side


def test_rawio_writes(no_leaks):
    target = io.BytesIO()
    assert w.rawio("write", target, b"hello") == (5, None, None)
    assert w.rawio("write_byte", target, 0x121) == (1, None, None)  # the low byte
    assert target.getvalue() == b"hello!"

    class Recorder(io.RawIOBase):
        def __init__(self, answer):
            self.answer, self.seen = answer, None

        def writable(self):
            return True

        def write(self, view):
            with memoryview(view) as m:
                self.seen = (bytes(m), m.readonly, m.format, m.ndim)
            return self.answer(len(self.seen[0])) if callable(self.answer) else self.answer

    recorder = Recorder(lambda n: n - 1)
    assert w.rawio("write", recorder, b"abc") == (2, None, None)
    assert recorder.seen == (b"abc", True, "B", 1)  # a read-only byte view of the source
    assert w.rawio("write", Recorder(None), b"abc")[:2] == (0, None)  # None: nothing written
    for answer, error, text in [(4, ValueError, "write() returned 4, outside 0 to 3"),
                                (-1, ValueError, "write() returned -1, outside 0 to 3"),
                                (2**40, OverflowError, None), ("3", TypeError, None)]:
        code, _, caught = w.rawio("write", Recorder(answer), b"abc")
        assert code == -1 and type(caught) is error
        if text:
            assert str(caught) == text

    class Scribbler(io.RawIOBase):
        def write(self, view):
            memoryview(view)[0] = 0
            return 1

    source = b"abc"
    code, _, caught = w.rawio("write", Scribbler(), source)
    assert code == -1 and isinstance(caught, TypeError) and source == b"abc"
    code, _, caught = w.rawio("write", closed_bytes_io(), b"x")
    assert code == -1 and isinstance(caught, ValueError)


def test_rawio_reads(no_leaks):
    source = io.BytesIO(b"abcdef")
    assert w.rawio("read", source, 4) == (4, b"abcd", None)
    assert w.rawio("read", source, 4) == (2, b"ef\xee\xee", None)  # the rest stays untouched
    assert w.rawio("read", source, 4) == (0, b"\xee" * 4, None)
    source = io.BytesIO(b"\x00\xff")
    assert [w.rawio("readbyte", source)[0] for _ in range(3)] == [0, 255, -1]

    class Answer(io.RawIOBase):
        def __init__(self, answer):
            self.answer = answer

        def readinto(self, view):
            if isinstance(self.answer, Exception):
                raise self.answer
            return self.answer

    assert w.rawio("read", Answer(None), 3)[0::2] == (0, None)
    code, _, caught = w.rawio("readbyte", Answer(None))
    assert code == -2 and type(caught) is OSError and str(caught) == "no bytes are available for reading"
    for call, count, failure in [("read", 3, -1), ("readbyte", None, -2)]:
        args = (count,) if count else ()
        for answer, error in [(4, ValueError), (-2, ValueError), ("1", TypeError), (KeyError("raised"), KeyError)]:
            code, _, caught = w.rawio(call, Answer(answer), *args)
            assert code == failure and type(caught) is error, (call, answer)
    code, _, caught = w.rawio("read", Answer(4), 3)
    assert str(caught) == "readinto() returned 4, outside 0 to 3"


def test_lent_views_end_with_the_call(no_leaks):
    class Keeper(io.RawIOBase):
        def __init__(self, keep_export):
            self.keep_export, self.view, self.export, self.shape = keep_export, None, None, None

        def readinto(self, view):
            self.view = view
            with memoryview(view) as m:
                self.shape = (m.nbytes, m.readonly)
                m[:1] = b"h"
            if self.keep_export:
                self.export = memoryview(view)
            return 1

    keeper = Keeper(keep_export=False)
    assert w.rawio("read", keeper, 3) == (1, b"h\xee\xee", None)
    assert keeper.shape == (3, False)
    assert type(keeper.view) is w._ShlBufferView
    with pytest.raises(BufferError):  # the memory is no longer lent
        memoryview(keeper.view)

    keeper = Keeper(keep_export=True)
    code, _, caught = w.rawio("read", keeper, 3)
    assert code == -1 and type(caught) is BufferError
    assert str(caught) == "readinto() kept an export of the memory it was lent"
    keeper.export.release()
    with pytest.raises(BufferError):
        memoryview(keeper.view)

    class WriteKeeper(io.RawIOBase):
        def write(self, view):
            self.export = memoryview(view)
            return len(self.export)

    code, _, caught = w.rawio("write", WriteKeeper(), b"abc")
    assert code == -1 and type(caught) is BufferError
    code, _, caught = w.rawio("readbyte", Keeper(keep_export=True))
    assert code == -2 and type(caught) is BufferError


def test_a_kept_export_never_reaches_the_callers_memory(no_leaks):
    """The view lends memory of its own: an export kept past its call shows what that call saw and wrote, never
    the caller's memory of a later call, and writing through it later lands nowhere the caller reads."""
    class Keeper(io.RawIOBase):
        def readinto(self, view):
            self.export = memoryview(view)
            self.export[:1] = b"h"
            return 1

        def write(self, view):
            self.export = memoryview(view)
            return len(self.export)

    reader, writer = Keeper(), Keeper()
    assert w.rawio("read", reader, 3)[0] == -1 and w.rawio("write", writer, b"abc")[0] == -1
    assert w.rawio("read", io.BytesIO(b"xyz"), 3) == (3, b"xyz", None)  # later calls of the same size
    assert w.rawio("write", io.BytesIO(), b"uvw") == (3, None, None)
    assert reader.export.tobytes() == b"h\0\0" and writer.export.tobytes() == b"abc"

    class Meddler(io.RawIOBase):
        def readinto(self, view):
            memoryview(view)[:] = b"ok!"
            reader.export[:] = b"bad"
            return 3

    assert w.rawio("read", Meddler(), 3) == (3, b"ok!", None)
    assert reader.export.tobytes() == b"bad"
    reader.export.release()
    writer.export.release()


def test_rawio_positions(no_leaks):
    file = io.BytesIO(b"0123456789")
    assert w.rawio("seek", file, 3) == (3, None, None)
    assert w.rawio("seek", file, -1, 2) == (9, None, None)
    assert w.rawio("tell", file) == (9, None, None)
    code, _, caught = w.rawio("seek", file, -1, 0)
    assert code == -1 and isinstance(caught, ValueError)
    code, _, caught = w.rawio("tell", closed_bytes_io())
    assert code == -1 and isinstance(caught, ValueError)
    assert w.rawio("length", file) == (10, None, None) and file.tell() == 9  # the position is kept

    file = io.BytesIO(bytes(100))
    file.seek(50)
    assert w.rawio("truncate", file, 10) == (0, None, None)
    assert file.tell() == 10 and len(file.getvalue()) == 10  # never beyond the end
    file.seek(5)
    assert w.rawio("truncate", file, 8) == (0, None, None) and file.tell() == 5

    class NoTell(io.BytesIO):
        def tell(self):
            raise OSError("no tell")

    assert w.rawio("truncate", NoTell(b"abc"), 1) == (0, None, None)  # truncated all the same
    code, _, caught = w.rawio("truncate", io.BufferedReader(io.BytesIO(b"abc")), 1)
    assert code == -1 and isinstance(caught, io.UnsupportedOperation)


def test_rawio_capabilities_and_length(no_leaks):
    file = io.BytesIO(b"abc")
    assert [w.rawio(name, file)[0] for name in ("readable", "writable", "seekable")] == [1, 1, 1]
    reader = io.BufferedReader(io.BytesIO(b"abc"))
    assert [w.rawio(name, reader)[0] for name in ("readable", "writable", "seekable")] == [1, 0, 1]
    for name in ("readable", "writable", "seekable"):
        assert w.rawio(name, closed_bytes_io()) == (0, None, None)  # not asked when closed
    assert w.rawio("length", closed_bytes_io()) == (-3, None, None)

    class Odd(io.RawIOBase):
        def __init__(self, closed=False, seekable=True):
            self._closed, self._seekable = closed, seekable

        @property
        def closed(self):
            if isinstance(self._closed, Exception):
                raise self._closed
            return self._closed

        def seekable(self):
            if isinstance(self._seekable, Exception):
                raise self._seekable
            return self._seekable

        def readable(self):
            raise KeyError("readable")

    assert w.rawio("length", Odd(seekable=False)) == (-2, None, None)
    for name in ("readable", "seekable", "length"):
        for closed in (KeyError("closed"), 0):
            code, _, caught = w.rawio(name, Odd(closed=closed))
            assert code == -1 and type(caught) is TypeError
            assert str(caught) == "An error occurred while checking if the stream is closed"
            assert caught.__cause__ is not None
    code, _, caught = w.rawio("readable", Odd())
    assert code == -1 and type(caught) is KeyError
    for seekable in (KeyError("seekable"), "yes"):
        code, _, caught = w.rawio("length", Odd(seekable=seekable))
        assert code == -1 and str(caught) == "While calculating the length of the stream, an error occurred."
        assert caught.__cause__ is not None

    class BadSeek(io.BytesIO):
        def seek(self, *args):
            if args[1:] == (2,):
                raise OSError("no end")
            return super().seek(*args)

    code, _, caught = w.rawio("length", BadSeek(b"abc"))
    assert code == -1 and type(caught.__cause__) is OSError


def test_rawio_flush_and_close(no_leaks):
    class Flaky(io.BytesIO):
        def flush(self):
            raise OSError("flush failed")

        def close(self):
            super().close()
            raise OSError("close failed")

    assert w.rawio("flush", io.BytesIO()) == (0, None, None)
    code, _, caught = w.rawio("flush", Flaky())
    assert code == -1 and str(caught) == "flush failed"

    file = io.BytesIO()
    assert w.rawio("close", file) == (0, None, None) and file.closed
    seen = []
    old_hook = sys.unraisablehook
    sys.unraisablehook = lambda report: seen.append((str(report.exc_value), report.object))
    try:
        flaky = Flaky()
        assert w.rawio("close", flaky) == (0, None, None)  # the failure is never the caller's
        assert seen == [("close failed", flaky)]
        pending = KeyError("pending")
        for target in (io.BytesIO(), Flaky()):
            _, _, caught = w.rawio("close", target, pending)
            assert caught is pending and target.closed
    finally:
        sys.unraisablehook = old_hook
    assert len(seen) == 2


def test_managed_side_drains_python_streams(no_leaks):
    import tazvel.halvex as halvex

    data = bytes(range(256)) * 4
    for source in (io.BytesIO(data), io.BufferedReader(io.BytesIO(data)), halvex.BytesAsStream(data)):
        assert w.rawio("drain", source, 100) == (0, data, None)
    code, _, caught = w.rawio("drain", closed_bytes_io(data), 100)
    assert code == -1 and isinstance(caught, ValueError)
