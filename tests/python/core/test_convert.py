"""Scalar, string and byte conversions, index arguments, handle probes and by-reference parameters."""
import enum
import pathlib

import pytest

import _probe_a as binding  # binding-module form: floats accept integers
import _probe_b as core  # core-module form: floats accept floats only


class Colour(enum.IntEnum):
    RED = 3


class Plain(int):
    pass


class BadIndex:
    def __index__(self):
        raise ZeroDivisionError


INT_ERROR = "integer argument expected, got '{}'"

RANGE_CASES = [
    # converter, value, expected result or (exception, text)
    ("conv_int8", 127, 127),
    ("conv_int8", -128, -128),
    ("conv_int8", 128, (OverflowError, "value '128' is out of the INT8 range")),
    ("conv_uint8", 255, 255),
    ("conv_uint8", 256, (OverflowError, "value '256' is out of the UINT8 range")),
    ("conv_uint8", -1, (OverflowError, None)),  # the interpreter's own text
    ("conv_int16", -32769, (OverflowError, "value '-32769' is out of the INT16 range")),
    ("conv_uint16", 65536, (OverflowError, "value '65536' is out of the UINT16 range")),
    ("conv_int32", 2**31 - 1, 2**31 - 1),
    ("conv_int32", -(2**31) - 1, (OverflowError, "value '-2147483649' is out of the INT32 range")),
    ("conv_int32", 2**64, (OverflowError, None)),
    ("conv_uint32", 2**32 - 1, 2**32 - 1),
    ("conv_uint32", 2**64 - 1, (OverflowError, "value '18446744073709551615' is out of the UINT32 range")),
    ("conv_int64", -(2**63), -(2**63)),
    ("conv_int64", 2**63, (OverflowError, None)),
    ("conv_uint64", 2**64 - 1, 2**64 - 1),
    ("conv_uint64", -1, (OverflowError, None)),
    ("conv_int32", True, (TypeError, INT_ERROR.format("bool"))),
    ("conv_int32", 1.0, (TypeError, INT_ERROR.format("float"))),
    ("conv_int32", None, (TypeError, INT_ERROR.format("NoneType"))),
    ("conv_int32", Plain(4), (TypeError, INT_ERROR.format("Plain"))),
    ("conv_int32", Colour.RED, 3),
    ("conv_uint8", Colour.RED, 3),
    ("conv_bool", True, 1),
    ("conv_bool", False, 0),
    ("conv_bool", 1, (TypeError, "can't build bool from 'int'")),
    ("conv_bool", None, (TypeError, "can't build bool from 'NoneType'")),
]


def check(fn, value, expected):
    if isinstance(expected, tuple):
        error, text = expected
        with pytest.raises(error) as caught:
            fn(value)
        if text is not None:
            assert str(caught.value) == text
    else:
        result = fn(value)
        assert result == expected and type(result) is type(expected)


@pytest.mark.parametrize("name, value, expected", RANGE_CASES)
def test_integer_and_bool_converters(name, value, expected):
    check(getattr(binding, name), value, expected)


FLOAT_ERROR = "numeric argument expected, got '{}'"


@pytest.mark.parametrize(
    "module, value, expected",
    [
        (binding, 2.5, 2.5),
        (binding, 3, 3.0),
        (binding, 2**63, float(2**63)),
        (binding, -(2**63), float(-(2**63))),
        (binding, Colour.RED, 3.0),
        (binding, True, (TypeError, FLOAT_ERROR.format("bool"))),
        (binding, 2**64, (OverflowError, None)),
        (binding, "1", (TypeError, FLOAT_ERROR.format("str"))),
        (core, 2.5, 2.5),
        (core, 3, (TypeError, FLOAT_ERROR.format("int"))),
        (core, True, (TypeError, FLOAT_ERROR.format("bool"))),
    ],
)
def test_double_converter(module, value, expected):
    check(module.conv_double, value, expected)


def test_float_converter_rounds_and_overflows_to_infinity():
    assert binding.conv_float(0.1) == pytest.approx(0.1, rel=1e-7) and binding.conv_float(0.1) != 0.1
    assert binding.conv_float(1e300) == float("inf")


@pytest.mark.parametrize(
    "value, expected",
    [
        ("é", 0x00E9),
        ("€", 0x20AC),
        ("", (TypeError, "string must contain one UTF-16 code unit")),
        ("ab", (TypeError, "string must contain one UTF-16 code unit")),
        ("\U0001F600", (TypeError, "string must contain one UTF-16 code unit")),
        (65, (TypeError, "can't build Char from 'int'")),
        ("\ud800", (UnicodeEncodeError, None)),
    ],
)
def test_char_converter(value, expected):
    check(binding.conv_char, value, expected)


def test_char_results_and_unicode_bytes():
    assert binding.char_to_str(0x20AC) == "€"
    with pytest.raises(UnicodeDecodeError):
        binding.char_to_str(0xD800)
    units, first, data = binding.ucol_unicode_bytes("ab")
    assert (units, first) == (2, ord("a")) and data[:2] in (b"\xff\xfe", b"\xfe\xff")
    assert binding.ucol_unicode_bytes("")[:2] == (0, None)
    assert binding.ucol_unicode_bytes("\U0001F600")[0] == 2
    with pytest.raises(TypeError, match="can't build Char from 'bytes'"):
        binding.ucol_unicode_bytes(b"x")


@pytest.mark.parametrize(
    "value, expected",
    [
        (None, (-1, 0, None)),
        ("abc", (3, 1, b"abc")),
        ("a€", (2, 2, "a€".encode("utf-16-le"))),
        ("\U0001F600", (1, 4, "\U0001F600".encode("utf-32-le"))),
        ("", (0, 1, b"")),
        # the code points next to the surrogate range pass
        ("\ud7ff\ue000", (2, 2, "\ud7ff\ue000".encode("utf-16-le"))),
        ("\ud7ff\U0010ffff", (2, 4, "\ud7ff\U0010ffff".encode("utf-32-le"))),
        ("\U0001d800" * 70, (70, 4, "\U0001d800".encode("utf-32-le") * 70)),  # low half like a surrogate
    ],
)
def test_string_view_reads_interpreter_storage(value, expected):
    assert binding.conv_string(value) == expected


@pytest.mark.parametrize(
    "convert, value, position",
    [
        ("conv_string", "\ud800", 0),
        ("conv_string", "a\udfff", 1),
        ("conv_string", "\ud83d\ude00", 0),  # a pair written as two code points
        ("conv_string", "\U0001F600x\udc00", 2),  # four-byte storage
        ("conv_string", "é" * 200 + "\udbff", 200),  # past the first blocks scanned
        ("conv_strorpath", "x\ud800", 1),
        ("conv_strorpath", b"x/\xff", 2),  # decoded with surrogate escapes
        ("conv_strorpath", pathlib.Path("\udcff"), 0),
    ],
    ids=lambda value: ascii(value)[:24] if isinstance(value, (str, bytes)) else None,
)
def test_string_view_refuses_surrogate_code_points(convert, value, position):
    # the managed side could not give them back: refused as a char is
    with pytest.raises(UnicodeEncodeError) as refused:
        getattr(binding, convert)(value)
    error = refused.value
    assert (error.encoding, error.start, error.end, error.reason) == ("utf-16", position, position + 1,
                                                                      "surrogates not allowed")
    with pytest.raises(UnicodeEncodeError) as encoded:  # the text of the interpreter's encoder
        error.object.encode("utf-16")
    assert str(error) == str(encoded.value)


@pytest.mark.parametrize("wide", ["\u0101", "\U0001F600"], ids=["two-byte", "four-byte"])
def test_string_view_finds_a_lone_surrogate_anywhere(wide):
    # strings of every short length and around the scan's blocks, in the
    # interpreter's own storage, with one surrogate at each position
    for length in list(range(1, 41)) + [63, 64, 65, 127, 128, 129, 1000]:
        text = (wide + "x" * length)[:length]
        assert binding.conv_string(text)[0] == length
        positions = range(length) if length <= 129 else [0, 1, 255, 256, 511, 512, 998, 999]
        for position in positions:
            with pytest.raises(UnicodeEncodeError) as refused:
                binding.conv_string(text[:position] + "\udc80" + text[position + 1:])
            assert (refused.value.start, refused.value.end) == (position, position + 1)


@pytest.mark.parametrize("wide", ["\uac00", "\U0001d9ff"], ids=["two-byte", "four-byte"])
def test_string_view_finds_a_lone_surrogate_in_text_close_to_the_surrogates(wide):
    # long text whose code points (or their low halves) lie just below the
    # surrogates, such as Hangul: the scan cannot clear it a block at a time
    for length in (80, 150, 333, 1000):
        text = wide * length
        assert binding.conv_string(text)[0] == length
        for position in sorted({0, 7, 8, 9, 64, 65, length // 2, length - 9, length - 8, length - 1}):
            with pytest.raises(UnicodeEncodeError) as refused:
                binding.conv_string(text[:position] + "\udfff" + text[position + 1:])
            assert (refused.value.start, refused.value.end) == (position, position + 1)


def test_string_refusals_and_paths():
    with pytest.raises(TypeError, match="can't build String from 'bytes'"):
        binding.conv_string(b"abc")
    assert binding.conv_strorpath(None) == (-1, None)
    assert binding.conv_strorpath("x/y") == (3, False)
    assert binding.conv_strorpath(pathlib.Path("x/y")) == (3, True)  # decoded into a temporary
    assert binding.conv_strorpath(b"x/y") == (3, True)
    with pytest.raises(TypeError):
        binding.conv_strorpath(12)


def test_byte_buffers():
    assert binding.conv_bytes(None) == (0, None)
    assert binding.conv_bytes(b"") == (1, b"")
    assert binding.conv_bytes(bytearray(b"xyz")) == (1, b"xyz")
    assert binding.conv_bytes(memoryview(b"abcdef")[1:3]) == (1, b"bc")
    with pytest.raises(BufferError, match="^buffer is not contiguous$") as caught:
        binding.conv_bytes(memoryview(b"abcdef")[::2])
    assert caught.value.held is True  # the caller still releases the view
    with pytest.raises(TypeError, match="can't build byte\\[\\] from 'str'"):
        binding.conv_bytes("text")


def test_read_callbacks():
    cases = [(-(2**31), (1, -(2**31))), (2**31 - 1, (1, 2**31 - 1)), (2**31, (2, 2**31)),
             (-(2**31) - 1, (2, -(2**31) - 1)), (2**63, (3, -(2**63))), (2**64 - 1, (3, -1)), (True, (1, 1))]
    for value, expected in cases:
        assert binding.read_vers_long(value) == expected, value
    for value in (2**64, -(2**63) - 1, "1", 1.5):
        with pytest.raises(TypeError, match=f"can't build integer value from '{type(value).__name__}'"):
            binding.read_vers_long(value)
    assert binding.read_double(3) == 3.0
    with pytest.raises(TypeError):
        binding.read_double("x")
    assert binding.read_bool([]) == 0 and binding.read_bool([0]) == 1


def test_write_callbacks():
    assert binding.write_values() == (True, -(2**31), 2**32 - 1, -(2**63), 2**64 - 1, 0.5, "€", 80)


def test_index_arguments():
    assert binding.conv_ssize(5) == 5 and binding.conv_ssize(Colour.RED) == 3
    with pytest.raises(OverflowError):
        binding.conv_ssize(2**70)
    with pytest.raises(TypeError, match="'NoneType' object cannot be interpreted as an integer"):
        binding.conv_ssize(None)
    with pytest.raises(ZeroDivisionError):
        binding.conv_ssize(BadIndex())
    assert binding.conv_optional_ssize(None) == -12345  # the caller's default
    assert binding.conv_optional_ssize(7) == 7
    with pytest.raises(TypeError, match="^argument should be integer or None, not 'float'$"):
        binding.conv_optional_ssize(2.5)


def test_protocol_probes():
    assert binding.has_length_iter([]) == (True, True)
    assert binding.has_length_iter({}) == (True, True)
    assert binding.has_length_iter(iter([])) == (False, True)
    assert binding.has_length_iter(5) == (False, False)


def test_by_reference_and_out_parameters():
    values = [21]
    binding.conv_byref_int32(values)
    assert values == [42]
    for bad, name in (([], "list"), ((1,), "tuple"), (None, "NoneType")):
        with pytest.raises(TypeError, match=f"^argument should be list contains default value, not '{name}'$"):
            binding.conv_byref_int32(bad)
    with pytest.raises(TypeError, match="integer argument expected"):
        binding.conv_byref_int32(["x"])
    out = []
    binding.conv_out_param(out, "result")
    assert out == ["result"]
    out = ["old", "kept"]
    binding.conv_out_param(out, "new")
    assert out == ["new", "kept"]
    with pytest.raises(TypeError, match="^argument should be empty list, not 'tuple'$"):
        binding.conv_out_param((), 1)


class Subclass(list):
    pass


def test_out_parameter_needs_exact_list():
    with pytest.raises(TypeError, match="not 'Subclass'"):
        binding.conv_out_param(Subclass(), 1)


def test_integer_check():
    assert binding.long_check(3) == 1
    assert binding.long_check(True) == 0
    assert binding.long_check(Plain(2)) == 0
    assert binding.long_check(Colour.RED) == 1
    assert binding.long_check("3") == 0
