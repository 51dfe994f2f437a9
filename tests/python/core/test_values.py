"""Dates, times, durations, decimals, GUIDs and versions, as converters and as the managed side reads and writes them."""
import datetime as dt
import struct
import uuid
from decimal import Decimal

import pytest

UTC1 = dt.timezone(dt.timedelta(hours=1))
KIND_UTC = 1 << 62
DAY = 864000000000
HOUR = 36000000000

# managed read and write table positions
READ_STRING, READ_BOOL, READ_LONG, READ_DECIMAL, READ_DECIMAL_TUPLE = 0, 1, 2, 4, 5
READ_DATETIME, READ_DATE, READ_TIME, READ_DELTA, READ_GUID = 6, 7, 8, 9, 10
WRITE_DECIMAL, WRITE_DATETIME, WRITE_OFFSET, WRITE_DELTA, WRITE_TIMEZONE, WRITE_GUID, WRITE_VERSION = (
    7, 8, 9, 10, 11, 12, 14)


@pytest.fixture(scope="module")
def probe():
    import _probe_a

    _probe_a.start()
    return _probe_a


DATETIME_RANGE = "value too large or too small for .Net DateTime"


@pytest.mark.parametrize(
    "value, expected",
    [
        (dt.datetime(2020, 1, 2, 3, 4, 5, 6), 637135310450000060),
        (dt.datetime(2020, 1, 2, 3, 4, 5, 6, UTC1), 637135274450000060 | KIND_UTC),
        (dt.date(1, 1, 1), 0),
        (dt.date(9999, 12, 31), 3155378112000000000),
        (dt.datetime(9999, 12, 31, 23, 59, 59, 999999), 3155378975999999990),
        (dt.datetime(2024, 2, 29, 12), 638448048000000000),
        (dt.time(12, 0), 432000000000),
        (dt.time(0, 30, tzinfo=UTC1), 846000000000 | KIND_UTC),
        (dt.time(23, 30, tzinfo=dt.timezone(dt.timedelta(hours=-1))), 18000000000 | KIND_UTC),
        (dt.datetime(1, 1, 1, 0, 30, tzinfo=UTC1), (OverflowError, DATETIME_RANGE)),
        (dt.datetime(9999, 12, 31, 23, 30, tzinfo=dt.timezone(-dt.timedelta(hours=1))),
         (OverflowError, DATETIME_RANGE)),
        (dt.timedelta(1), (TypeError, "can't build DateTime from 'datetime.timedelta'")),
        ("2020-01-01", (TypeError, "can't build DateTime from 'str'")),
    ],
)
def test_datetime_converter(probe, value, expected):
    check(probe.conv_datetime, value, expected)


def check(fn, value, expected):
    if isinstance(expected, tuple) and len(expected) == 2 and isinstance(expected[0], type) and issubclass(
            expected[0], BaseException):
        with pytest.raises(expected[0]) as caught:
            fn(value)
        if expected[1] is not None:
            assert str(caught.value) == expected[1]
    else:
        assert fn(value) == expected


class BadOffset(dt.tzinfo):
    def __init__(self, answer):
        self.answer = answer

    def utcoffset(self, _):
        if isinstance(self.answer, Exception):
            raise self.answer
        return self.answer


@pytest.mark.parametrize(
    "tzinfo, error, text",
    [
        (BadOffset("1h"), TypeError, None),  # the interpreter checks utcoffset() of a datetime itself
        (BadOffset(KeyError("tz")), KeyError, None),
    ],
)
def test_user_utcoffset_failures_pass_through(probe, tzinfo, error, text):
    with pytest.raises(error):
        probe.conv_datetime(dt.datetime(2020, 1, 1, tzinfo=tzinfo))


def test_datetimeoffset_converter(probe):
    assert probe.conv_datetimeoffset(dt.datetime(2020, 1, 2, 3, 4, 5, 6, UTC1)) == (637135310450000060, HOUR)
    assert probe.conv_datetimeoffset(dt.time(0, 30, tzinfo=UTC1)) == (18000000000, HOUR)
    with pytest.raises(ValueError, match="^The tzinfo property of a given datetime should not be None$"):
        probe.conv_datetimeoffset(dt.datetime(2020, 1, 1))
    with pytest.raises(ValueError, match="^The tzinfo property of a given time should not be None$"):
        probe.conv_datetimeoffset(dt.time(1))
    with pytest.raises(TypeError, match="^can't build DateTime from 'datetime.date'$"):
        probe.conv_datetimeoffset(dt.date(2020, 1, 1))


TIMESPAN_RANGE = "value too large or too small for .Net TimeSpan"


@pytest.mark.parametrize(
    "value, expected",
    [
        (dt.timedelta(microseconds=-1), -10),
        (dt.timedelta(days=1, seconds=1, microseconds=1), DAY + 10000000 + 10),
        (dt.timedelta(days=10675199, seconds=10085, microseconds=477580), 9223372036854775800),
        (dt.timedelta(days=10675199, seconds=10085, microseconds=477581), (OverflowError, TIMESPAN_RANGE)),
        (-dt.timedelta(days=10675199, seconds=10085, microseconds=477580), -9223372036854775800),
        (-dt.timedelta(days=10675199, seconds=10085, microseconds=477581), (OverflowError, TIMESPAN_RANGE)),
        (dt.timedelta.max, (OverflowError, TIMESPAN_RANGE)),
        (5, (TypeError, "can't build TimeSpan from 'int'")),
    ],
)
def test_timespan_converter(probe, value, expected):
    check(probe.conv_timespan, value, expected)


def read(probe, kind, value):
    result, raw = probe.managed_read(kind, value)
    return result, struct.unpack("<qqqq", raw)


def test_managed_reads_dates_and_times(probe):
    assert read(probe, READ_DATETIME, dt.datetime(2020, 1, 2, 3, 4, 5, 6))[:2] == (1, (637135310450000060, 0, 0, 0))
    result, fields = read(probe, READ_DATETIME, dt.datetime(2020, 1, 2, 3, 4, 5, 6, UTC1))
    assert (result, fields[:2]) == (2, (637135310450000060, HOUR))  # clock time, not shifted
    assert read(probe, READ_DATE, dt.date(9999, 12, 31))[1][0] == 3155378112000000000
    assert read(probe, READ_TIME, dt.time(12))[:2] == (1, (432000000000, 0, 0, 0))
    result, fields = read(probe, READ_TIME, dt.time(0, 30, tzinfo=UTC1))
    assert (result, fields[:2]) == (2, (18000000000, HOUR))
    assert read(probe, READ_DELTA, dt.timedelta(microseconds=-1))[1][0] == -10
    with pytest.raises(OverflowError, match="^value too large or too small for .Net TimeSpan$"):
        probe.managed_read(READ_DELTA, dt.timedelta.max)


def record(*fields):
    return b"".join(struct.pack("<Q" if field >= 2**63 else "<q", field) for field in fields)


def test_managed_writes_dates_and_times(probe):
    naive = probe.managed_write(WRITE_DATETIME, record(637135310450000060, 0))
    assert naive == dt.datetime(2020, 1, 2, 3, 4, 5, 6) and naive.tzinfo is None
    utc = probe.managed_write(WRITE_DATETIME, record(637135310450000060 | KIND_UTC, 0))
    assert utc.tzinfo is dt.timezone.utc
    local = probe.managed_write(WRITE_DATETIME, record(637135310450000060 | (2 << 62), HOUR))
    assert local.utcoffset() == dt.timedelta(hours=1) and local.replace(tzinfo=None) == naive
    assert probe.managed_write(WRITE_DATETIME, record(15, 0)).microsecond == 1  # last tick digit dropped
    offset = probe.managed_write(WRITE_OFFSET, record(637135310450000060 | KIND_UTC, -HOUR))
    assert offset == dt.datetime(2020, 1, 2, 3, 4, 5, 6, dt.timezone(-dt.timedelta(hours=1)))
    assert probe.managed_write(WRITE_DELTA, record(-15)) == dt.timedelta(microseconds=-1)
    assert probe.managed_write(WRITE_DELTA, record(-5)) == dt.timedelta(0)
    assert probe.managed_write(WRITE_DELTA, record(9223372036854775800)) == dt.timedelta(
        days=10675199, seconds=10085, microseconds=477580)


def test_datetimes_round_trip_through_the_calendar(probe):
    for value in (dt.datetime(1, 1, 1), dt.datetime(1600, 2, 29, 1, 2, 3, 4), dt.datetime(1900, 3, 1),
                  dt.datetime(2000, 12, 31, 23, 59, 59, 999999), dt.datetime(2023, 7, 15, 8),
                  dt.datetime(9999, 12, 31, 23, 59, 59, 999999)):
        ticks = probe.conv_datetime(value)
        assert probe.managed_write(WRITE_DATETIME, record(ticks, 0)) == value


def test_managed_writes_time_zones(probe):
    name = "CET".encode("utf-16-le")
    buffer = bytearray(name)  # kept alive for the call
    address = memoryview_address(buffer)
    zone = probe.managed_write(WRITE_TIMEZONE, record(HOUR, address), 3)
    assert zone.tzname(None) == "CET" and zone.utcoffset(None) == dt.timedelta(hours=1)
    plain = probe.managed_write(WRITE_TIMEZONE, record(-HOUR, 0), -1)
    assert plain == dt.timezone(-dt.timedelta(hours=1)) and plain.tzname(None) == "UTC-01:00"
    with pytest.raises(ValueError):
        probe.managed_write(WRITE_TIMEZONE, record(24 * HOUR, 0), -1)


def memoryview_address(buffer):
    import ctypes

    return ctypes.addressof((ctypes.c_char * len(buffer)).from_buffer(buffer))


DECIMAL_TOO_LARGE = "value too large for .Net decimal"


def magnitude(value):
    return (value & 0xFFFFFFFF, (value >> 32) & 0xFFFFFFFF, value >> 64)


@pytest.mark.parametrize(
    "value, expected",
    [
        (Decimal("1.5"), (15, 0, 0, 1 << 16)),
        (Decimal("-1.5"), (15, 0, 0, (1 << 31) | (1 << 16))),
        (Decimal("-0.00"), (0, 0, 0, 0)),
        (Decimal("0E+1000000"), (0, 0, 0, 0)),  # zero needs no scaling at all
        (Decimal("1E+28"), (*magnitude(10**28), 0)),
        (Decimal("1E+29"), (OverflowError, DECIMAL_TOO_LARGE)),
        (Decimal("79228162514264337593543950335"), (0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0)),
        (Decimal("79228162514264337593543950336"), (OverflowError, DECIMAL_TOO_LARGE)),
        (Decimal("79228162514264337593543950335.5"), (OverflowError, DECIMAL_TOO_LARGE)),
        (Decimal("5E-29"), (0, 0, 0, 0)),
        (Decimal("1.5E-28"), (2, 0, 0, 28 << 16)),
        (Decimal("2.5E-28"), (2, 0, 0, 28 << 16)),
        (Decimal("2.6E-28"), (3, 0, 0, 28 << 16)),
        (Decimal("5.1E-29"), (0, 0, 0, 0)),
        (Decimal("7.9228162514264337593543950336"), (*magnitude(7922816251426433759354395034), 27 << 16)),
        (Decimal("0.1234567890123456789012345678901"), (*magnitude(1234567890123456789012345679), 28 << 16)),
        (Decimal("1E-1000000000000000000"), (0, 0, 0, 0)),
        (Decimal("Infinity"), (OverflowError, "value too large for .Net 'Decimal'")),
        (Decimal("NaN"), (OverflowError, "value is not a number")),
        (Decimal("sNaN"), (OverflowError, "value is not a number")),
        (Decimal("1.5").as_tuple(), (15, 0, 0, 1 << 16)),
        (1.5, (TypeError, "can't build Decimal from 'float'")),
    ],
)
def test_decimal_converter(probe, value, expected):
    check(probe.conv_decimal, value, expected)


class FakeTuple:
    def __init__(self, sign, digits, exponent):
        self.sign, self.digits, self.exponent = sign, digits, exponent


@pytest.mark.parametrize(
    "value, error, text",
    [
        (FakeTuple(0, (1,), "x"), TypeError, "can't build 'Decimal' from exponent value 'x'"),
        (FakeTuple(0, (1,), 1.0), TypeError, "unknown exponent type 'float'"),
        (FakeTuple(0, (1, 12), 0), ValueError, None),
        (FakeTuple(0, (-1,), 0), ValueError, None),
        (FakeTuple(2, (1,), 0), ValueError, None),
        (FakeTuple(0, (1,), 2**70), OverflowError, None),
        (FakeTuple(0, None, 0), TypeError, None),
    ],
)
def test_decimal_tuple_refusals(probe, value, error, text):
    with pytest.raises(error) as caught:
        probe.managed_read(READ_DECIMAL_TUPLE, value)
    if text is not None:
        assert str(caught.value) == text


class ClearingDigit:
    """A digit whose __index__ clears the list of digits it stands in."""

    def __init__(self, digits, value):
        self.digits, self.value = digits, value

    def __index__(self):
        self.digits.clear()
        return self.value


def test_decimal_digits_that_clear_their_list(probe):
    # the digits are read as they were when the reading began
    digits = []
    digits[:] = [ClearingDigit(digits, 4), ClearingDigit(digits, 2)]
    assert probe.managed_read(READ_DECIMAL_TUPLE, FakeTuple(0, digits, -1))[1][:4] == b"\x2a\x00\x00\x00"


class OnceDigit:
    """A digit whose __index__ answers its value once, then fails or answers another."""

    def __init__(self, value, later):
        self.value, self.later, self.reads = value, later, 0

    def __index__(self):
        self.reads += 1
        if self.reads == 1:
            return self.value
        if isinstance(self.later, BaseException):
            raise self.later
        return self.later


@pytest.mark.parametrize("later", [ZeroDivisionError("read again"), 12, 7], ids=["raises", "out of range", "another"])
def test_each_decimal_digit_is_read_once(probe, later):
    digits = (OnceDigit(4, later), OnceDigit(2, later))
    assert probe.managed_read(READ_DECIMAL_TUPLE, FakeTuple(0, digits, -1))[1][:4] == b"\x2a\x00\x00\x00"
    assert [digit.reads for digit in digits] == [1, 1]


def test_managed_decimal_read_and_write(probe):
    result, raw = probe.managed_read(READ_DECIMAL, Decimal("-1.5"))
    assert result == 1 and struct.unpack("<IIII", raw[:16]) == (15, 0, 0, (1 << 31) | (1 << 16))
    assert probe.managed_read(READ_DECIMAL_TUPLE, FakeTuple(0, (4, 2), -1))[1][:4] == b"\x2a\x00\x00\x00"
    cases = [((0, 0, 0, 2 << 16), "0.00"), ((0, 0, 0, (1 << 31) | (2 << 16)), "-0.00"),
             ((15, 0, 0, 1 << 16), "1.5"), ((0xFFFFFFFF,) * 3 + (0,), "79228162514264337593543950335"),
             ((1, 0, 0, 28 << 16), "1E-28")]
    for fields, text in cases:
        written = probe.managed_write(WRITE_DECIMAL, struct.pack("<IIII", *fields))
        assert isinstance(written, Decimal) and str(written) == text


def test_decimals_round_trip(probe):
    for text in ("0", "1", "-123.456", "0.0000000000000000000000000001", "79228162514264337593543950335",
                 "-7922816251426433759354395033.5", "1000000000000000000000000000"):
        fields = probe.conv_decimal(Decimal(text))
        assert probe.managed_write(WRITE_DECIMAL, struct.pack("<IIII", *fields)) == Decimal(text)


class ShortUuid(uuid.UUID):
    @property
    def bytes_le(self):
        return b"short"


def test_guids(probe):
    value = uuid.UUID("00112233-4455-6677-8899-aabbccddeeff")
    assert probe.conv_uuid(value) == value.bytes_le
    with pytest.raises(TypeError, match="^can't build Guid from 'str'$"):
        probe.conv_uuid(str(value))
    assert probe.managed_read(READ_GUID, value)[1][:16] == value.bytes_le
    assert probe.managed_write(WRITE_GUID, value.bytes_le) == value
    # a subclass answering a short bytes_le is refused, not read past its end
    with pytest.raises(ValueError, match="16 bytes"):
        probe.conv_uuid(ShortUuid(int=1))
    with pytest.raises(RuntimeError, match="16 bytes"):
        probe.managed_read(READ_GUID, ShortUuid(int=1))


@pytest.mark.parametrize(
    "value, expected",
    [
        (None, (-1, (0, 0, 0, 0), None)),
        ((1, 2), (2, (1, 2, 0, 0), (1, 2))),
        ((1, 2, 3, 4), (4, (1, 2, 3, 4), (1, 2, 3, 4))),
        ((True, 0), (2, (1, 0, 0, 0), (1, 0))),
        ((2**31 - 1, 0), (2, (2**31 - 1, 0, 0, 0), (2**31 - 1, 0))),
        ((2**31, 0), (OverflowError, "value '2147483648' is out of the INT32 range")),
        ((2**64, 0), (OverflowError, None)),
        ((1,), (ValueError, "a version number tuple must contains at least 2 and at most 4 elements (1 given)")),
        ((1, 2, 3, 4, 5),
         (ValueError, "a version number tuple must contains at least 2 and at most 4 elements (5 given)")),
        ([1, 2], (TypeError, "a tuple or None is required, not 'list'")),
        ((1, -2), (ValueError, "an element of a version number tuple must be greater or equal zero, not -2")),
        ((1, 2.0), (ValueError, "an element of a version number tuple must be integer, not float")),
    ],
)
def test_version_converter_and_writer(probe, value, expected):
    check(probe.conv_version, value, expected)


def test_managed_version_writer(probe):
    assert probe.managed_write(WRITE_VERSION, struct.pack("<iiiii", 3, 1, 2, 3, 0)) == (1, 2, 3)
    assert probe.managed_write(WRITE_VERSION, struct.pack("<iiiii", -1, 0, 0, 0, 0)) is None


def test_managed_scalar_reads(probe):
    assert probe.managed_read(READ_BOOL, [1])[0] == 1
    result, raw = probe.managed_read(READ_LONG, 2**63)
    assert (result, struct.unpack("<Q", raw[:8])[0]) == (3, 2**63)
    with pytest.raises(TypeError, match="can't build integer value from 'str'"):
        probe.managed_read(READ_LONG, "1")


@pytest.mark.parametrize("value", [None, 5, b"bytes", object()])
def test_managed_string_read_refuses_other_objects(probe, value):
    with pytest.raises(TypeError, match=rf"^can't build String from '{type(value).__name__}'$"):
        probe.managed_read(READ_STRING, value)
    assert probe.managed_read(READ_STRING, "ab\u20ac")[0] == 1
