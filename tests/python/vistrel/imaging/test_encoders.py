"""EncoderParameter and EncoderParameters: one encoder setting, whose sixteen
value shapes are told apart by the order its constructors are tried in, and
the list of settings an image is saved with."""
import pytest

from conftest import logged_calls, resizable, run_python
from vistrel.capsules import handle_of
from vistrel.imaging.conftest import IMAGING

PARAMETER = IMAGING + "WrpCs_EncoderP_B06F9BE9"
PARAMETERS = IMAGING + "WrpCs_EncoderP_FBC489B5"
ENCODER = "System.Drawing.Imaging.Encoder"
ELEMENT = "System.Drawing.Imaging.EncoderParameter"


def constructed(logged, cls=PARAMETER):
    return [e for e in logged_calls(logged, cls) if e.startswith("ctor_")]


def entry(number, *shown, encoder=ENCODER):
    return "ctor_%03d_EncoderParameter(%s)" % (number, ", ".join((encoder,) + shown))


@pytest.mark.parametrize("args, kwargs, expected", [
    # one integer: the narrowest of 8, 16 and 64 bits that holds it
    ((0,), {}, entry(0, "0")),
    ((255,), {}, entry(0, "255")),
    ((256,), {}, entry(2, "256")),
    ((32767,), {}, entry(2, "32767")),
    ((-1,), {}, entry(2, "-1")),
    ((-32768,), {}, entry(2, "-32768")),
    ((32768,), {}, entry(3, "32768")),
    ((-32769,), {}, entry(3, "-32769")),
    ((2**63 - 1,), {}, entry(3, "9223372036854775807")),
    ((-2**63,), {}, entry(3, "-9223372036854775808")),
    ((), {"value": 7}, entry(0, "7")),
    # an 8-bit integer and a flag
    ((255, True), {}, entry(1, "255", "true")),
    ((), {"value": 0, "undefined": False}, entry(1, "0", "false")),
    # two integers: a fraction within 32 bits, a range beyond or by name
    ((1, 2), {}, entry(4, "1", "2")),
    ((2**31 - 1, -2**31), {}, entry(4, "2147483647", "-2147483648")),
    ((), {"numerator": 3, "denominator": 4}, entry(4, "3", "4")),
    ((1, 2**31), {}, entry(5, "1", "2147483648")),
    ((-2**31 - 1, 2), {}, entry(5, "-2147483649", "2")),
    ((), {"rangebegin": 1, "rangeend": 2}, entry(5, "1", "2")),
    # two fractions under the scalar overload's own names
    ((1, 2, 3, 4), {}, entry(6, "1", "2", "3", "4")),
    ((), {"numerator1": 1, "demoninator1": 2, "numerator2": 3, "demoninator2": 4}, entry(6, "1", "2", "3", "4")),
    # a count, a value type given as a plain integer, and a value
    ((1, 2, 3), {}, entry(15, "1", "2", "3")),
    ((), {"number_of_values": 1, "type": 7, "value": 3}, entry(15, "1", "7", "3")),
    # text, None as a null string
    (("abc",), {}, entry(7, "'abc'")),
    (("",), {}, entry(7, "''")),
    ((None,), {}, entry(7, "null")),
    # buffers, alone or with the flag; None with the flag is a null buffer
    ((b"ab",), {}, entry(8, "<bytes>")),
    ((bytearray(b"ab"),), {}, entry(8, "<bytes>")),
    ((memoryview(b"ab"),), {}, entry(8, "<bytes>")),
    ((b"ab", True), {}, entry(9, "<bytes>", "true")),
    ((None, False), {}, entry(9, "null", "false")),
    # sequences: one is the 16-bit array, never the 64-bit one
    (([1, 2],), {}, entry(10, "[1, 2]")),
    (((1, 2),), {}, entry(10, "[1, 2]")),
    (([],), {}, entry(10, "[]")),
    (([1], [2]), {}, entry(12, "[1]", "[2]")),
    (((1,), [2, 3]), {}, entry(12, "[1]", "[2, 3]")),
    ((), {"rangebegin": [1], "rangeend": [2**40]}, entry(13, "[1]", "[1099511627776]")),
    (([1], [2], [3], [4]), {}, entry(14, "[1]", "[2]", "[3]", "[4]")),
    ((), {"numerator1": [1], "denominator1": [2], "numerator2": [3], "denominator2": [4]},
     entry(14, "[1]", "[2]", "[3]", "[4]")),
])
def test_each_shape_of_value_reaches_its_overload(vistrel, logged, no_leaks, args, kwargs, expected):
    vistrel.imaging.EncoderParameter(vistrel.imaging.Encoder.QUALITY, *args, **kwargs)
    assert constructed(logged) == [expected]


@pytest.mark.parametrize("args, expected", [
    ((5,), entry(0, "5", encoder="null")),
    ((1, 2), entry(4, "1", "2", encoder="null")),
    (("a",), entry(7, "'a'", encoder="null")),
    (([1], [2]), entry(12, "[1]", "[2]", encoder="null")),
])
def test_none_as_encoder_passes_a_null_one(vistrel, logged, args, expected):
    vistrel.imaging.EncoderParameter(None, *args)
    assert constructed(logged) == [expected]


@pytest.mark.parametrize("args", [(0,), (1, 2), (2, True), (1, 2, 3), (1, 2, 3, 4)])
def test_an_enumeration_member_counts_as_its_integer(vistrel, logged, args):
    imaging = vistrel.imaging
    members = tuple(imaging.EncoderValue(value) for value in args[:1]) + args[1:]
    imaging.EncoderParameter(imaging.Encoder.QUALITY, *members)
    imaging.EncoderParameter(imaging.Encoder.QUALITY, *args)
    first, second = constructed(logged)
    assert first == second


BOOL = "integer argument expected, got 'bool'"


@pytest.mark.parametrize("args, kwargs, expected", [
    ((2**64,), {}, {0: "Python int too large to convert to C unsigned long", 8: "can't build byte[] from 'int'",
                    10: "can't build Array value from 'int'"}),
    ((True,), {}, dict([(i, BOOL) for i in range(7)] + [(7, "can't build String from 'bool'"),
                                                          (8, "can't build byte[] from 'bool'"), (15, BOOL)])),
    ((1.5,), {}, {0: "integer argument expected, got 'float'", 14: "can't build Array value from 'float'"}),
    ((300, True), {}, {0: "function takes at most 2 arguments (3 given)", 1: "value '300' is out of the UINT8 range",
                       4: BOOL, 9: "can't build byte[] from 'int'"}),
    ((), {"numerator1": 1, "denominator1": 2, "numerator2": 3, "denominator2": 4},
     {6: "function missing required argument 'demoninator1' (pos 3)", 14: "can't build Array value from 'int'"}),
    (([1], [2], [3]), {}, {14: "function missing required argument 'denominator2' (pos 5)"}),
    ((), {}, {0: "function missing required argument 'value' (pos 2)",
              15: "function missing required argument 'number_of_values' (pos 2)"}),
])
def test_a_value_no_overload_takes_lists_sixteen_messages(vistrel, logged, args, kwargs, expected):
    with pytest.raises(TypeError) as caught:
        vistrel.imaging.EncoderParameter(vistrel.imaging.Encoder.QUALITY, *args, **kwargs)
    messages = caught.value.args[0]
    assert len(caught.value.args) == 1 and len(messages) == 16 and all(type(m) is str for m in messages)
    assert {index: messages[index] for index in expected} == expected
    assert constructed(logged) == []


@pytest.mark.parametrize("make, shown", [
    (lambda imaging: 5, "int"),
    (lambda imaging: "QUALITY", "str"),
    (lambda imaging: imaging.ColorMap(), "tazvel.vistrel.imaging.ColorMap"),
])
def test_a_first_argument_that_is_no_encoder_fails_every_overload(vistrel, logged, make, shown):
    with pytest.raises(TypeError) as caught:
        vistrel.imaging.EncoderParameter(make(vistrel.imaging), 5)
    assert caught.value.args[0] == ["can't build Encoder value from '%s'" % shown] * 16
    assert constructed(logged) == []


@pytest.mark.parametrize("args, kwargs, entry_name, error, message", [
    (([1, 70000],), {}, "ctor_010", OverflowError, r"^value '70000' is out of the INT16 range$"),
    (((-32769,),), {}, "ctor_010", OverflowError, r"^value '-32769' is out of the INT16 range$"),
    (([1, "x"],), {}, "ctor_010", TypeError, r"^integer argument expected, got 'str'$"),
    (([1], [2**31]), {}, "ctor_012", OverflowError, r"^value '2147483648' is out of the INT32 range$"),
    ((), {"rangebegin": [1], "rangeend": [2**64]}, "ctor_013", OverflowError, ""),
    (([1], [2], [3], [True]), {}, "ctor_014", TypeError, r"^integer argument expected, got 'bool'$"),
])
def test_a_bad_element_fails_inside_the_overload_it_reached(vistrel, logged, no_leaks, args, kwargs, entry_name,
                                                            error, message):
    with pytest.raises(error, match=message):
        vistrel.imaging.EncoderParameter(vistrel.imaging.Encoder.QUALITY, *args, **kwargs)
    assert constructed(logged) == [entry_name + "_EncoderParameter"]


def test_a_throwing_constructor_is_not_followed_by_another(vistrel, logged, no_leaks):
    logged.throw_on(PARAMETER, "ctor_000_EncoderParameter", "System.ArgumentException", "bad value", 1)
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.ArgumentException\): bad value$"):
        vistrel.imaging.EncoderParameter(vistrel.imaging.Encoder.QUALITY, 5)
    assert constructed(logged) == ["ctor_000_EncoderParameter"]


@pytest.mark.parametrize("make, works", [
    (lambda buffer: ((buffer,), {}), True),
    (lambda buffer: ((buffer, True), {}), True),
    # the flag overloads take the view, then refuse the int
    (lambda buffer: ((buffer, 5), {}), False),
    (lambda buffer: ((), {"value": buffer, "undefined": 5}), False),
])
def test_the_buffer_view_is_released(vistrel, no_leaks, make, works):
    buffer = bytearray(b"abc")
    args, kwargs = make(buffer)
    try:
        vistrel.imaging.EncoderParameter(vistrel.imaging.Encoder.QUALITY, *args, **kwargs)
    except TypeError as error:
        assert not works and "can't build bool from 'int'" in error.args[0]
    else:
        assert works
    assert resizable(buffer)


def test_encoder_property_reads_and_writes_the_encoder(vistrel, logged, no_leaks):
    imaging = vistrel.imaging
    parameter = imaging.EncoderParameter(imaging.Encoder.QUALITY, 1)
    first, second = parameter.encoder, parameter.encoder
    assert type(first) is imaging.Encoder and first is not second
    parameter.encoder = imaging.Encoder.COMPRESSION
    parameter.encoder = None
    assert parameter.encoder is None
    with pytest.raises(TypeError, match=r"^can't build Encoder value from 'int'$"):
        parameter.encoder = 5
    with pytest.raises(AttributeError, match=r"^'tazvel.vistrel.imaging.EncoderParameter' object does not support "
                                             r"deletion of 'encoder' property$"):
        del parameter.encoder
    assert [e for e in logged_calls(logged, PARAMETER) if e.startswith("set_")] == [
        "set_Encoder(%s)" % ENCODER, "set_Encoder(null)"]
    del first, second, parameter


def test_value_types_and_count_are_read_only(vistrel, logged):
    imaging = vistrel.imaging
    parameter = imaging.EncoderParameter(imaging.Encoder.QUALITY, 1, 2, 3)
    assert type(parameter.type) is imaging.EncoderParameterValueType
    assert type(parameter.value_type) is imaging.EncoderParameterValueType
    assert type(parameter.number_of_values) is int
    for name in ("type", "value_type", "number_of_values"):
        with pytest.raises(AttributeError, match="is not writable"):
            setattr(parameter, name, imaging.EncoderParameterValueType.VALUE_TYPE_LONG)
    assert [e for e in logged_calls(logged, PARAMETER) if e.startswith("get_")] == [
        "get_Type", "get_ValueType", "get_NumberOfValues"]


@pytest.mark.parametrize("args, kwargs, expected", [
    ((), {}, "ctor_001_EncoderParameters()"),
    ((3,), {}, "ctor_000_EncoderParameters(3)"),
    ((), {"count": -2**31}, "ctor_000_EncoderParameters(-2147483648)"),
])
def test_parameter_list_constructors(vistrel, logged, no_leaks, args, kwargs, expected):
    vistrel.imaging.EncoderParameters(*args, **kwargs)
    assert constructed(logged, PARAMETERS) == [expected]


@pytest.mark.parametrize("args, kwargs, expected", [
    ((None,), {}, ["integer argument expected, got 'NoneType'", "function takes at most 0 arguments (1 given)"]),
    ((2**31,), {}, ["value '2147483648' is out of the INT32 range", "function takes at most 0 arguments (1 given)"]),
    ((1, 2), {}, ["function takes at most 1 argument (2 given)", "function takes at most 0 arguments (2 given)"]),
    ((), {"size": 1}, ["function missing required argument 'count' (pos 1)",
                       "function takes at most 0 keyword arguments (1 given)"]),
])
def test_parameter_list_refusals_list_both_trials(vistrel, logged, args, kwargs, expected):
    with pytest.raises(TypeError) as caught:
        vistrel.imaging.EncoderParameters(*args, **kwargs)
    assert caught.value.args == (expected,)
    assert constructed(logged, PARAMETERS) == []


def settings(imaging):
    """A list of settings and two settings to put in it."""
    return (imaging.EncoderParameters(), imaging.EncoderParameter(imaging.Encoder.QUALITY, 90),
            imaging.EncoderParameter(imaging.Encoder.COMPRESSION, "lzw"))


def test_param_takes_settings_and_gives_a_new_array_each_read(vistrel, logged, no_leaks):
    params, quality, compression = settings(vistrel.imaging)
    params.param = [quality, compression]
    first, second = params.param, params.param
    assert type(first).__name__ == "_ArrayWrapper_7DD81347" and first is not second
    assert len(first) == 2 and all(type(item) is vistrel.imaging.EncoderParameter for item in first)
    params.param = (quality,)
    params.param = first
    params.param = None
    assert params.param is None
    assert [e for e in logged_calls(logged, PARAMETERS) if e.startswith("set_")] == [
        "set_Param([%s, %s])" % (ELEMENT, ELEMENT), "set_Param([%s])" % ELEMENT,
        "set_Param([%s, %s])" % (ELEMENT, ELEMENT), "set_Param(null)"]
    del first, second, params, quality, compression


@pytest.mark.parametrize("make, listed, message", [
    (lambda imaging, setting: [setting, 5], True, r"^can't build EncoderParameter value from 'int'$"),
    (lambda imaging, setting: [setting, imaging.Encoder.QUALITY], True,
     r"^can't build EncoderParameter value from 'tazvel.vistrel.imaging.Encoder'$"),
    (lambda imaging, setting: 5, False, r"^can't build Array value from 'int'$"),
    (lambda imaging, setting: setting, False,
     r"^can't build Array value from 'tazvel.vistrel.imaging.EncoderParameter'$"),
])
def test_param_refusals(vistrel, logged, no_leaks, make, listed, message):
    params, quality, _ = settings(vistrel.imaging)
    value = make(vistrel.imaging, quality)
    with pytest.raises(TypeError, match=message):
        params.param = value
    # a wrong item of a list is found while the managed side reads it
    assert [e for e in logged_calls(logged, PARAMETERS) if e.startswith("set_")] == (["set_Param"] if listed else [])
    del params, quality, value


def test_deleting_param_names_it(vistrel):
    with pytest.raises(AttributeError, match=r"^'tazvel.vistrel.imaging.EncoderParameters' object does not support "
                                             r"deletion of 'param' property$"):
        del vistrel.imaging.EncoderParameters().param


def test_with_disposes_both_and_keeps_the_handles(vistrel, logged, no_leaks):
    imaging = vistrel.imaging
    with imaging.EncoderParameter(imaging.Encoder.QUALITY, 5) as parameter, imaging.EncoderParameters() as params:
        handles = [handle_of(imaging, ELEMENT, parameter), handle_of(imaging, ELEMENT + "s", params)]
        assert [logged.is_disposed(h) for h in handles] == [0, 0]
    assert [logged.is_disposed(h) for h in handles] == [1, 1]
    assert handles == [handle_of(imaging, ELEMENT, parameter), handle_of(imaging, ELEMENT + "s", params)]
    assert parameter.__exit__(None, None, None) is None
    del parameter, params


@pytest.mark.parametrize("name, args", [("EncoderParameter", "None, 5"), ("EncoderParameters", "")])
@pytest.mark.parametrize("hidden, outcome", [
    ("Tazvel.Braxil.Interop.SiApiDisposable.btp_TypeOf", "chained"),
    ("{own}.btp_IsAssignable", "own"),
    # the encoder they take is no dependency of theirs
    (IMAGING + "WrpCs_Encoder_79D5F134.btp_IsAssignable", "usable"),
])
def test_an_unbound_host_makes_the_settings_unusable(name, args, hidden, outcome):
    own = PARAMETER if name == "EncoderParameter" else PARAMETERS
    run_python("""
        import pytest
        import tazvel.vistrel as v
        make = lambda: v.imaging.%s(%s)
        outcome = %r
        if outcome == "usable":
            make()
        else:
            with pytest.raises(TypeError) as caught:
                make()
            if outcome == "chained":
                assert str(caught.value) == "one or more refereced type is not initialized"
                assert "btp_TypeOf" in str(caught.value.__cause__)
            else:
                assert "btp_IsAssignable" in str(caught.value) and caught.value.__cause__ is None
    """ % (name, args, outcome), TZREF_HIDE=hidden.format(own=own)).check()
