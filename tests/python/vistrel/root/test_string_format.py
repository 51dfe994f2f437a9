"""StringFormat: its four constructors, tab stops given back through a list,
character ranges, digit substitution, its properties and static values."""
import pytest

from conftest import logged_calls, run_python

FORMAT = "WrpNs_System.WrpNs_Drawing.WrpCs_StringFo_F3B2FF57"


def entries(tzref):
    return logged_calls(tzref, FORMAT)


@pytest.mark.parametrize("make, entry", [
    (lambda v: v.StringFormat(), "ctor_000_StringFormat()"),
    (lambda v: v.StringFormat(v.StringFormatFlags.NO_WRAP), "ctor_001_StringFormat(4096)"),
    (lambda v: v.StringFormat(options=v.StringFormatFlags.NO_CLIP, language=1033), "ctor_002_StringFormat(16384, 1033)"),
    (lambda v: v.StringFormat(v.StringFormat()), "ctor_003_StringFormat(System.Drawing.StringFormat)"),
    (lambda v: v.StringFormat(None), "ctor_003_StringFormat(null)"),
])
def test_constructors(vistrel, logged, make, entry):
    made = make(vistrel)
    assert type(made) is vistrel.StringFormat and entries(logged)[-1] == entry


def test_a_plain_int_fits_no_constructor(vistrel):
    with pytest.raises(TypeError) as caught:
        vistrel.StringFormat(4096)
    assert caught.value.args[0] == ["function takes at most 0 arguments (1 given)",
                                    "can't build StringFormatFlags value from 'int'",
                                    "can't build StringFormatFlags value from 'int'",
                                    "can't build StringFormat value from 'int'"]


@pytest.mark.parametrize("given, after", [([], [0.0]), ([7.0], [0.0]), ([7.0, "kept"], [0.0, "kept"])])
def test_get_tab_stops_gives_the_offset_back_through_the_list(vistrel, logged, no_leaks, given, after):
    made = vistrel.StringFormat()
    stops = made.get_tab_stops(given)
    assert type(stops).__name__ == "_ArrayWrapper_A4A4219C" and given == after
    assert type(given[0]) is float and entries(logged)[-1] == "call_000_GetTabStops(null)"
    assert made.get_tab_stops(first_tab_offset=given) is not None
    del made, stops


@pytest.mark.parametrize("value, name", [((), "tuple"), (7.0, "float"), (None, "NoneType"),
                                         (type("Items", (list,), {})(), "Items")])
def test_get_tab_stops_takes_exactly_a_list(vistrel, value, name):
    with pytest.raises(TypeError, match=r"^argument should be empty list, not '%s'$" % name):
        vistrel.StringFormat().get_tab_stops(value)


def test_a_failed_call_leaves_the_list_alone(vistrel, tzref, no_leaks):
    made = vistrel.StringFormat()
    given = [7.0]
    tzref.throw_on(FORMAT, "call_000_GetTabStops", "System.InvalidOperationException", "no stops", 1)
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.InvalidOperationException\): no stops$"):
        made.get_tab_stops(given)
    assert given == [7.0]
    del made


def test_tab_stops_ranges_and_digit_substitution(vistrel, logged):
    v = vistrel
    made = v.StringFormat()
    logged.log_clear()
    made.set_tab_stops(0, [1.0, 2.0])
    made.set_tab_stops(first_tab_offset=1.5, tab_stops=None)
    made.set_measurable_character_ranges([v.CharacterRange(1, 2)])
    made.set_measurable_character_ranges(None)
    made.set_digit_substitution(1033, v.StringDigitSubstitute.NATIONAL)
    assert entries(logged) == ["call_000_SetTabStops(0.000000, [1.000000, 2.000000])",
                               "call_000_SetTabStops(1.500000, null)",
                               "call_000_SetMeasurableCharacterRanges([System.Drawing.CharacterRange])",
                               "call_000_SetMeasurableCharacterRanges(null)", "call_000_SetDigitSubstitution(1033, 2)"]
    for call, message in [(lambda: made.set_tab_stops(True, []), "numeric argument expected, got 'bool'"),
                          (lambda: made.set_tab_stops(0, 1.0), "can't build Array value from 'float'"),
                          (lambda: made.set_measurable_character_ranges(1), "can't build Array value from 'int'"),
                          (lambda: made.set_digit_substitution(1.0, v.StringDigitSubstitute.NONE),
                           "integer argument expected, got 'float'"),
                          (lambda: made.set_digit_substitution(1, 1),
                           "can't build StringDigitSubstitute value from 'int'")]:
        with pytest.raises(TypeError, match="^%s$" % message.replace("(", r"\(").replace(")", r"\)")):
            call()


def test_properties(vistrel, tzref):
    v = vistrel
    made = v.StringFormat()
    for name, member in [("format_flags", v.StringFormatFlags.NO_WRAP | v.StringFormatFlags.NO_CLIP),
                         ("alignment", v.StringAlignment.FAR), ("line_alignment", v.StringAlignment.CENTER),
                         ("hotkey_prefix", v.text.HotkeyPrefix.SHOW), ("trimming", v.StringTrimming.WORD)]:
        setattr(made, name, member)
        assert getattr(made, name) is member or getattr(made, name) == member
        assert type(getattr(made, name)) is type(member)
    assert made.digit_substitution_method is v.StringDigitSubstitute.USER
    assert made.digit_substitution_language == 0
    with pytest.raises(TypeError, match=r"^can't build StringAlignment value from 'int'$"):
        made.alignment = 1
    with pytest.raises(AttributeError, match=r"^'tazvel.vistrel.StringFormat' object does not support deletion of "
                                             r"'trimming' property$"):
        del made.trimming
    with pytest.raises(AttributeError):
        made.digit_substitution_language = 1


def test_static_values_and_disposal(vistrel, tzref, no_leaks):
    v = vistrel
    first, second = v.StringFormat.generic_default, v.StringFormat.generic_default
    assert type(first) is v.StringFormat and first is not second
    assert type(v.StringFormat().generic_typographic) is v.StringFormat
    made = v.StringFormat()
    with made as entered:
        assert entered is made
    del first, second, made, entered


def test_an_unbound_entry_makes_the_type_unusable():
    run_python("""
        import pytest
        import tazvel.vistrel as v
        for attempt in (v.StringFormat, lambda: v.StringFormat.generic_default):
            with pytest.raises(TypeError, match="Method 'call_000_GetTabStops' not found"):
                attempt()
    """, TZREF_HIDE="WrpNs_System.WrpNs_Drawing.WrpCs_StringFo_F3B2FF57.call_000_GetTabStops").check()
