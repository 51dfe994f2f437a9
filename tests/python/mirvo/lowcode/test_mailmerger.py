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


class Endless:
    """A sequence that claims more items than 32 bits count and has all of them."""

    def __len__(self):
        return 2**31

    def __getitem__(self, index):
        return index


def test_a_sequence_too_long_for_the_managed_side_fails_on_its_length(lowcode, tzref):
    # the managed side asks for the length during the call
    with pytest.raises(OverflowError, match=r"^the value of 'length' \(2147483648\) is out of the INT32 range$"):
        lowcode.MailMergeDataSource.create([], Endless())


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


# ------------------------------------------------------------ the mail merger

MERGER = LOWCODE + "WrpCs_MailMerg_AE685386"
MERGER_CONTEXT = LOWCODE + "WrpCs_MailMerg_612C351F"
PROCESSOR = LOWCODE + "WrpCs_Processo_F3C83FB2"


@pytest.fixture
def merger(lowcode):
    return lowcode.MailMerger.create(lowcode.MailMergerContext())


def test_construction(lowcode, tzref, no_leaks):
    with pytest.raises(TypeError, match=r"^type has no available constructor$"):
        lowcode.MailMerger()
    assert issubclass(lowcode.MailMerger, lowcode.Processor)
    assert issubclass(lowcode.MailMergerContext, lowcode.ProcessorContext)
    with pytest.raises(TypeError) as caught:
        lowcode.MailMergerContext(None)
    assert not isinstance(caught.value.args[0], list)
    tzref.log_enable(True)
    context = lowcode.MailMergerContext()
    made = lowcode.MailMerger.create(context)
    assert type(made) is lowcode.MailMerger
    assert type(lowcode.MailMerger.create(context=None)) is lowcode.MailMerger
    assert logged_calls(tzref, MERGER_CONTEXT) == ["ctor_000_MailMergerContext()"]
    assert logged_calls(tzref, MERGER) == ["call_000_Create(Tazvel.Mirvo.LowCode.MailMergerContext)",
                                           "call_000_Create(null)"]
    for value, name in [(5, "int"), (lowcode.MailMergeOptions(), "tazvel.mirvo.lowcode.MailMergeOptions")]:
        with pytest.raises(TypeError, match=r"^can't build MailMergerContext value from '%s'$" % name):
            lowcode.MailMerger.create(value)
    del made, context


def test_context_members(lowcode, tzref, no_leaks):
    context = lowcode.MailMergerContext()
    first, second = context.mail_merge_options, context.mail_merge_options
    assert type(first) is lowcode.MailMergeOptions and first is not second
    with pytest.raises(AttributeError):
        context.mail_merge_options = first
    tzref.log_enable(True)
    assert context.set_simple_data_source(["a"], ("v",)) is None
    context.set_simple_data_source(field_values=None, field_names="ab")
    assert logged_calls(tzref, MERGER_CONTEXT) == ["call_000_SetSimpleDataSource(['a'], ['v'])",
                                                   "call_000_SetSimpleDataSource(['a', 'b'], null)"]
    with pytest.raises(TypeError, match=r"^can't build Array value from 'dict'$"):
        context.set_simple_data_source({}, [])
    with pytest.raises(TypeError, match=r"^unknown variant type$"):
        context.set_simple_data_source([], [Plain()])
    del first, second, context


def test_execute_is_one_function_on_the_class_and_a_new_method_on_each_instance(lowcode, merger, tzref):
    cls = lowcode.MailMerger
    assert cls.execute is cls.execute
    bound = merger.execute
    assert bound is not merger.execute and bound.__self__ is merger
    tzref.log_enable(True)
    assert bound() is None
    assert lowcode.Processor.execute(merger) is None  # the base's own table reaches the same body
    assert logged_calls(tzref, PROCESSOR) == ["call_000_Execute()"] * 2
    assert logged_calls(tzref, MERGER) == []
    with pytest.raises(TypeError, match=r"takes no arguments \(1 given\)$"):
        merger.execute(1)
    del bound


def test_the_descriptor(lowcode, merger):
    descriptor = vars(lowcode.MailMerger)["execute"]
    assert "execute" not in vars(lowcode.Processor) or vars(lowcode.Processor)["execute"] is not descriptor
    assert type(descriptor).__name__ == "_MixMethodDescrType"
    assert repr(descriptor) == "<method 'execute' of 'tazvel.mirvo.lowcode.MailMerger' objects>"
    assert descriptor.__doc__ is None
    assert descriptor.__get__(None, lowcode.MailMerger) is lowcode.MailMerger.execute
    assert descriptor.__get__(merger).__self__ is merger
    with pytest.raises(TypeError, match=r"^descriptor 'execute' for 'tazvel.mirvo.lowcode.MailMerger' objects "
                                        r"doesn't apply to a 'int' object$"):
        descriptor.__get__(5)
    with pytest.raises(TypeError, match=r"^descriptor 'execute' needs a type, not 'int', as arg 2$"):
        descriptor.__get__(None, 5)
    with pytest.raises(AttributeError):
        merger.execute = None


NAMES, VALUES = ["name"], ["value"]


@pytest.mark.parametrize("args, kwargs, entry", [
    (("in", "out", NAMES, VALUES), {}, "call_000_Execute('in', 'out', ['name'], ['value'])"),
    ((None, None, NAMES, VALUES), {}, "call_000_Execute(null, null, ['name'], ['value'])"),
    (("in", "out", "PDF", NAMES, VALUES), {}, "call_001_Execute('in', 'out', 40, ['name'], ['value'])"),
    (("in", "out", "PDF", NAMES, VALUES, "MMO"), {}, "call_002_Execute('in', 'out', 40, ['name'], ['value'], "
                                                     "Tazvel.Mirvo.LowCode.MailMergeOptions)"),
    (("in", "out", "SAVE", NAMES, VALUES), {}, "call_003_Execute('in', 'out', Tazvel.Mirvo.Saving.PdfSaveOptions, "
                                               "['name'], ['value'])"),
    (("in", "out", None, NAMES, VALUES), {}, "call_003_Execute('in', 'out', null, ['name'], ['value'])"),
    (("in", "out", None, NAMES, VALUES, None), {}, "call_004_Execute('in', 'out', null, ['name'], ['value'], null)"),
    ((None, None, None, NAMES, VALUES), {}, "call_003_Execute(null, null, null, ['name'], ['value'])"),
    (("IN", "OUT", "PDF", NAMES, VALUES), {}, "call_005_Execute(<python>, <python>, 40, ['name'], ['value'])"),
    (("IN", "OUT", "PDF", NAMES, VALUES, None), {}, "call_006_Execute(<python>, <python>, 40, ['name'], ['value'], "
                                                    "null)"),
    (("IN", "OUT", "SAVE", NAMES, VALUES), {}, "call_007_Execute(<python>, <python>, "
                                               "Tazvel.Mirvo.Saving.PdfSaveOptions, ['name'], ['value'])"),
    ((), {"input_stream": "IN", "output_stream": "OUT", "save_options": None, "field_names": NAMES,
          "field_values": VALUES}, "call_007_Execute(<python>, <python>, null, ['name'], ['value'])"),
    (("IN", "OUT", None, NAMES, VALUES, "MMO"), {}, "call_008_Execute(<python>, <python>, null, ['name'], ['value'], "
                                                    "Tazvel.Mirvo.LowCode.MailMergeOptions)"),
    ((), {"input_file_name": "in", "output_file_name": "out", "save_format": "PDF", "field_names": (),
          "field_values": [], "mail_merge_options": None}, "call_002_Execute('in', 'out', 40, [], [], null)"),
])
def test_the_class_form_picks_its_overload(mirvo, lowcode, tzref, no_leaks, args, kwargs, entry):
    import io

    made = {"PDF": lambda: mirvo.SaveFormat.PDF, "SAVE": mirvo.saving.PdfSaveOptions, "MMO": lowcode.MailMergeOptions,
            "IN": lambda: io.BytesIO(b"template"), "OUT": io.BytesIO}

    def value(v):
        return made[v]() if isinstance(v, str) and v in made else v
    args = tuple(value(a) for a in args)
    kwargs = {k: value(v) for k, v in kwargs.items()}
    tzref.log_enable(True)
    assert lowcode.MailMerger.execute(*args, **kwargs) is None
    assert logged_calls(tzref, MERGER) == [entry]
    assert logged_calls(tzref, PROCESSOR) == []
    del args, kwargs


def test_two_streams_and_the_lists_fit_no_overload(lowcode, tzref):
    import io

    tzref.log_enable(True)
    with pytest.raises(TypeError) as caught:
        lowcode.MailMerger.execute(io.BytesIO(), io.BytesIO(), NAMES, VALUES)
    # the parser converts the arguments given before it counts them
    assert caught.value.args[0] == ["can't build String from '_io.BytesIO'"] * 5 + [
        "can't build SaveFormat value from 'list'"] * 2 + ["can't build SaveOptions value from 'list'"] * 2
    assert tzref.log() == []


def test_an_instance_given_to_the_class_form_is_offered_as_its_input(lowcode, merger, tzref):
    tzref.log_enable(True)
    with pytest.raises(TypeError) as caught:
        lowcode.MailMerger.execute(merger)
    assert len(caught.value.args[0]) == 9
    assert logged_calls(tzref, PROCESSOR) == []


def test_field_list_refusals_in_the_class_form(lowcode, tzref):
    with pytest.raises(TypeError) as caught:
        lowcode.MailMerger.execute("in", "out", {}, VALUES)
    assert caught.value.args[0] == ["can't build Array value from 'dict'"] + [
        "can't build SaveFormat value from 'dict'"] * 2 + ["can't build SaveOptions value from 'dict'"] * 2 + [
        "can't build Stream from 'str'"] * 4
    tzref.log_enable(True)
    with pytest.raises(TypeError, match=r"^unknown variant type$"):
        lowcode.MailMerger.execute("in", "out", NAMES, [Plain()])  # overload 0 parses, the items fail in the call
    assert logged_calls(tzref, MERGER) == ["call_000_Execute"]


def test_a_managed_failure_stops_the_class_form(lowcode, tzref):
    tzref.throw_on(MERGER, "call_000_Execute", "System.IO.FileNotFoundException", "in")
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.IO.FileNotFoundException\): in$"):
        lowcode.MailMerger.execute("in", "out", NAMES, VALUES)


def test_execute_to_images(mirvo, lowcode, tzref, no_leaks):
    import io

    images = mirvo.saving.ImageSaveOptions(mirvo.SaveFormat.PNG)
    tzref.log_enable(True)
    result = lowcode.MailMerger.execute_to_images("in", images, NAMES, VALUES)
    assert type(result) is mirvo._braxil._generic._ArrayWrapper_8A537DD9
    lowcode.MailMerger.execute_to_images("in", None, NAMES, VALUES, lowcode.MailMergeOptions())
    lowcode.MailMerger.execute_to_images(io.BytesIO(b"t"), images, NAMES, VALUES)
    lowcode.MailMerger.execute_to_images(input_stream=io.BytesIO(b"t"), save_options=images, field_names=NAMES,
                                         field_values=VALUES, mail_merge_options=None)
    shown = "Tazvel.Mirvo.Saving.ImageSaveOptions, ['name'], ['value']"
    assert logged_calls(tzref, MERGER) == [
        "call_000_ExecuteToImages('in', %s)" % shown,
        "call_001_ExecuteToImages('in', null, ['name'], ['value'], Tazvel.Mirvo.LowCode.MailMergeOptions)",
        "call_002_ExecuteToImages(<python>, %s)" % shown, "call_003_ExecuteToImages(<python>, %s, null)" % shown]
    tzref.log_clear()
    with pytest.raises(TypeError) as caught:
        lowcode.MailMerger.execute_to_images("in", mirvo.saving.PdfSaveOptions(), NAMES, VALUES)
    assert caught.value.args[0] == ["can't build ImageSaveOptions value from 'tazvel.mirvo.saving.PdfSaveOptions'"] * 2 + [
        "can't build Stream from 'str'"] * 2
    assert logged_calls(tzref, MERGER) == []
    del result, images


def test_an_unusable_merger_host_guards_its_class_level_entries():
    hidden = MERGER + ".call_000_Create"
    outcomes = guard_outcomes("""
        cls = m.lowcode.MailMerger
        attempts += [lambda: cls.execute("in", "out", [], []), lambda: cls.execute_to_images("in", None, [], []),
                     lambda: cls.create(None), cls._type_of, lambda: cls._cast_as(None), lambda: cls.__new__(cls)]
        """, hidden)
    assert len(outcomes) == 6
    assert_guarded(outcomes, hidden, False)
    # the base and the other front ends keep working
    assert guard_outcomes("attempts += [m.lowcode.Processor._type_of, m.lowcode.Splitter._type_of]", hidden) == [
        None, None]


@pytest.mark.parametrize("hidden, chained", [
    ("WrpCs_Processo_F3C83FB2.call_000_Execute", True),
    ("WrpCs_Processo_34F32150.get_LayoutOptions", True),
    ("WrpCs_MailMerg_612C351F.get_MailMergeOptions", False),
])
def test_the_bases_guard_the_merger_types(hidden, chained):
    name = "MailMerger" if "F3C83FB2" in hidden else "MailMergerContext"
    outcomes = guard_outcomes(f"""
        cls = m.lowcode.{name}
        attempts += [cls._type_of, lambda: cls._is_assignable(None), lambda: cls.__new__(cls)]
        if cls is m.lowcode.MailMerger:
            attempts += [lambda: cls.execute("in", "out", [], []), lambda: cls.create(None)]
        """, LOWCODE + hidden)
    assert_guarded(outcomes, LOWCODE + hidden, chained)
