"""Mail merge in one call: its options, the simple data source, the two
field lists and how their items reach the managed side."""
import datetime
import decimal

import pytest

import _wrapprobe
from conftest import assert_guarded, guard_outcomes, logged_calls

LOWCODE = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_LowCode."
OPTIONS = LOWCODE + "WrpCs_MailMerg_34083240"
SOURCE = LOWCODE + "WrpCs_MailMerg_C1B437A2"


@pytest.fixture
def lowcode(mirvo):
    return mirvo.lowcode


class Plain:
    pass


def test_options_construction_and_flags(mirvo, lowcode, tzref, no_leaks):
    with pytest.raises(TypeError) as caught:
        lowcode.MailMergeOptions(None)
    assert not isinstance(caught.value.args[0], list)
    options = lowcode.MailMergeOptions()
    cleanup = mirvo.mailmerging.MailMergeCleanupOptions
    tzref.log_enable(True)
    options.cleanup_options = cleanup.REMOVE_EMPTY_PARAGRAPHS | cleanup.REMOVE_UNUSED_FIELDS
    assert options.cleanup_options == 5 and type(options.cleanup_options) is cleanup
    options.region_start_tag = None
    options.trim_whitespaces = True
    assert options.trim_whitespaces is True and options.region_start_tag is None
    assert logged_calls(tzref, OPTIONS) == ["set_CleanupOptions(5)", "get_CleanupOptions", "get_CleanupOptions",
                                            "set_RegionStartTag(null)", "set_TrimWhitespaces(true)",
                                            "get_TrimWhitespaces", "get_RegionStartTag"]
    tzref.log_clear()
    for prop, value, text in [("cleanup_options", 5, "can't build MailMergeCleanupOptions value from 'int'"),
                              ("cleanup_options", mirvo.SaveFormat.PDF,
                               "can't build MailMergeCleanupOptions value from 'SaveFormat'"),
                              ("trim_whitespaces", 1, "can't build bool from 'int'"),
                              ("region_end_tag", b"x", "can't build String from 'bytes'")]:
        with pytest.raises(TypeError) as caught:
            setattr(options, prop, value)
        assert str(caught.value) == text
    assert logged_calls(tzref, OPTIONS) == []
    with pytest.raises(AttributeError, match=r"^'tazvel.mirvo.lowcode.MailMergeOptions' object does not support "
                                             r"deletion of 'region_end_tag' property$"):
        del options.region_end_tag
    del options


def test_data_source_comes_from_create(lowcode, tzref, no_leaks):
    with pytest.raises(TypeError, match=r"^type has no available constructor$"):
        lowcode.MailMergeDataSource()
    tzref.log_enable(True)
    source = lowcode.MailMergeDataSource.create(["name"], ["value"])
    assert type(source) is lowcode.MailMergeDataSource
    source = lowcode.MailMergeDataSource.create(field_values=None, field_names=None)
    assert logged_calls(tzref, SOURCE) == ["call_000_Create(['name'], ['value'])", "call_000_Create(null, null)"]
    with pytest.raises(TypeError) as caught:
        lowcode.MailMergeDataSource.create(["name"])
    assert not isinstance(caught.value.args[0], list)
    del source


WHEN = datetime.datetime(2020, 1, 2, 3, 4, 5)


@pytest.mark.parametrize("names, values, shown", [
    (("a", "b"), [None, 1], "['a', 'b'], [null, 1]"),
    ("ab", (), "['a', 'b'], []"),
    ([None], [2.5, "x", True], "[null], [2.500000, 'x', true]"),
    ([], [decimal.Decimal("1.5"), WHEN, datetime.date(2020, 1, 2)], None),
])
def test_field_lists_are_read_item_by_item(lowcode, tzref, no_leaks, names, values, shown):
    tzref.log_enable(True)
    lowcode.MailMergeDataSource.create(names, values)
    logged = logged_calls(tzref, SOURCE)
    assert len(logged) == 1 and logged[0].startswith("call_000_Create(")
    if shown is not None:
        assert logged == ["call_000_Create(%s)" % shown]


@pytest.mark.parametrize("names, values, error", [
    ({}, [], "^can't build Array value from 'dict'$"),
    ((n for n in "ab"), [], "^can't build Array value from 'generator'$"),
    ([], 5, "^can't build Array value from 'int'$"),
    (["a", 1], [], "^can't build String from 'int'$"),
    (["a"], [Plain()], "^unknown variant type$"),
    ([b"a"], [Plain()], "^can't build String from 'bytes'$"),  # the names are read first; the call stops there
])
def test_field_lists_refusals(lowcode, tzref, no_leaks, names, values, error):
    with pytest.raises(TypeError, match=error):
        lowcode.MailMergeDataSource.create(names, values)


def test_managed_arrays_pass_their_handles(mirvo, lowcode, managed, tzref, no_leaks):
    generic = mirvo._braxil._generic
    names = managed(generic._ArrayWrapper_B3A70401, "Tazvel.Braxil.Generic.Array_B3A70401")
    tzref.push_items(_wrapprobe.variant(names)[1], ["n"])
    values = managed(generic._ArrayWrapper_AB001DF4, "Tazvel.Braxil.Generic.Array_AB001DF4")
    tzref.log_enable(True)
    lowcode.MailMergeDataSource.create(names, values)
    assert logged_calls(tzref, SOURCE) == ["call_000_Create(['n'], [])"]
    # a string array given for the values is asked the object array's type test
    tzref.log_clear()
    with pytest.raises(TypeError, match=r"^can't build Array value from '.*_ArrayWrapper_B3A70401'$"):
        lowcode.MailMergeDataSource.create(names, names)
    assert tzref.log() == ["Tazvel.Braxil.Generic.SiApiArray_AB001DF4.btp_IsAssignable"]
    del names, values


@pytest.mark.parametrize("hidden, names", [
    ("WrpCs_MailMerg_34083240.set_RetainFirstSectionStart", ["MailMergeOptions"]),
    ("WrpCs_MailMerg_C1B437A2.call_000_Create", ["MailMergeDataSource"]),
])
def test_an_unusable_host_guards_the_type_level_entries(hidden, names):
    outcomes = guard_outcomes(f"""
        for name in {names!r}:
            cls = getattr(m.lowcode, name)
            attempts += [cls._type_of, lambda cls=cls: cls._is_assignable(None), lambda cls=cls: cls.__new__(cls),
                         lambda cls=cls: cls._cast_as(None)]
            if name == "MailMergeDataSource":
                attempts += [lambda cls=cls: cls.create(1)]
        """, LOWCODE + hidden)
    assert_guarded(outcomes, LOWCODE + hidden, False)
