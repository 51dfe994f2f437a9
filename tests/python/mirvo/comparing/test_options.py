"""The comparison options: made without arguments, every option read and
written through its own entry, the enumeration-valued ones taking only their
own members, the advanced options a new object on every read, and the
options handed to a document comparison."""
import datetime

import pytest

from conftest import assert_assignment_refused, logged_calls as calls

NS = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Comparing."
OPTIONS = NS + "WrpCs_CompareO_D2ED448E"
ADVANCED = NS + "WrpCs_Advanced_EC672606"


@pytest.fixture(scope="module")
def comparing(mirvo):
    return mirvo.comparing


def test_the_enumerations(comparing):
    assert [(m.name, m.value) for m in comparing.ComparisonTargetType] == [("CURRENT", 0), ("NEW", 1)]
    assert [(m.name, m.value) for m in comparing.Granularity] == [("CHAR_LEVEL", 0), ("WORD_LEVEL", 1)]


@pytest.mark.parametrize("cls", ["CompareOptions", "AdvancedCompareOptions"])
@pytest.mark.parametrize("args, kwargs", [((1,), {}), ((), {"target": 1}), ((None,), {})])
def test_the_constructors_take_nothing(comparing, tzref, cls, args, kwargs):
    tzref.log_enable(True)
    tzref.log_clear()
    with pytest.raises(TypeError):
        getattr(comparing, cls)(*args, **kwargs)
    assert not [e for e in tzref.log() if "ctor_" in e]


def test_options_reach_their_entries(comparing, tzref, no_leaks):
    c = comparing
    options = c.CompareOptions()
    tzref.log_enable(True)
    tzref.log_clear()
    options.target = c.ComparisonTargetType.NEW
    options.granularity = c.Granularity.CHAR_LEVEL
    options.ignore_dml_unique_id = True
    advanced = options.advanced_options
    advanced.ignore_dml_unique_id = False
    assert options.target is c.ComparisonTargetType.NEW and options.granularity is c.Granularity.CHAR_LEVEL
    assert options.ignore_dml_unique_id is True and advanced.ignore_dml_unique_id is False
    # the two options of one name are two managed members, not related by the binding
    assert calls(tzref, OPTIONS)[:4] == ["set_Target(1)", "set_Granularity(0)", "set_IgnoreDmlUniqueId(true)",
                                         "get_AdvancedOptions"]
    assert calls(tzref, ADVANCED)[0] == "set_IgnoreDmlUniqueId(false)"
    del options, advanced


def test_every_read_of_the_advanced_options_is_a_new_object(comparing, tzref, no_leaks):
    options = comparing.CompareOptions()
    first, second = options.advanced_options, options.advanced_options
    assert type(first) is comparing.AdvancedCompareOptions and first is not second
    with pytest.raises(AttributeError):
        options.advanced_options = first
    del options, first, second


@pytest.mark.parametrize("prop, value, message", [
    ("target", 1, "can't build ComparisonTargetType value from 'int'"),
    ("target", None, "can't build ComparisonTargetType value from 'NoneType'"),
    ("granularity", "ComparisonTargetType.NEW", "can't build Granularity value from 'ComparisonTargetType'"),
    ("ignore_tables", 1, None),
    ("ignore_tables", None, None),
])
def test_wrong_values_are_refused_and_change_nothing(comparing, tzref, prop, value, message):
    if isinstance(value, str):
        value = eval(value, vars(comparing))
    assert_assignment_refused(tzref, comparing.CompareOptions(), prop, value, TypeError,
                              None if message is None else "^%s$" % message)


@pytest.mark.parametrize("cls, prop", [("CompareOptions", "ignore_tables"), ("CompareOptions", "granularity"),
                                       ("AdvancedCompareOptions", "ignore_store_item_id")])
def test_deleting_an_option_names_it(comparing, cls, prop):
    with pytest.raises(AttributeError, match="^'tazvel.mirvo.comparing.%s' object does not support deletion of '%s' "
                                             "property$" % (cls, prop)):
        delattr(getattr(comparing, cls)(), prop)


def test_a_comparison_takes_the_options_or_none(mirvo, comparing, tzref, no_leaks):
    doc, other = mirvo.Document(), mirvo.Document()
    when = datetime.datetime(2024, 1, 2)
    tzref.log_enable(True)
    tzref.log_clear()
    doc.compare(other, "me", when, None)
    doc.compare(other, "me", when, comparing.CompareOptions())
    entries = calls(tzref, "WrpNs_Tazvel.WrpNs_Mirvo.WrpCs_Document_52BF96C5")
    assert [e.split("(")[0] for e in entries] == ["call_001_Compare"] * 2
    assert entries[0].endswith(", null)") and entries[1].endswith(", Tazvel.Mirvo.Comparing.CompareOptions)")
    with pytest.raises(TypeError, match="can't build CompareOptions value from "
                                        "'tazvel.mirvo.comparing.AdvancedCompareOptions'"):
        doc.compare(other, "me", when, comparing.AdvancedCompareOptions())
    del doc, other
