"""ReportBuilder: reports built in one call from one data source or a list
of named ones; its options and its context."""
import io
import pathlib

import pytest

from conftest import assert_guarded, guard_outcomes, logged_calls

LOWCODE = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_LowCode."
BUILDER = LOWCODE + "WrpCs_ReportBu_4A8F703A"
CONTEXT = LOWCODE + "WrpCs_ReportBu_A5B57084"
OPTIONS = LOWCODE + "WrpCs_ReportBu_42477375"


@pytest.fixture
def lowcode(mirvo):
    return mirvo.lowcode


# The overloads of build_report: three blocks (one data source, one with its
# name, lists of both), each of the five input/output forms, each form
# followed by its twin with the options appended.
FORMS = [("input_file_name", "output_file_name"),
         ("input_file_name", "output_file_name", "save_format"),
         ("input_file_name", "output_file_name", "save_options"),
         ("input_stream", "output_stream", "save_format"),
         ("input_stream", "output_stream", "save_options")]
BLOCKS = [("data",), ("data", "data_source_name"), ("data", "data_source_names")]
SIGNATURES = [form + block + twin for block in BLOCKS for form in FORMS for twin in ((), ("report_builder_options",))]


def values(mirvo, lowcode, block):
    """A value per keyword and the text the call log shows for it."""
    data = ("source", "'source'") if block < 2 else (["a", 1], "['a', 1]")
    return {"input_file_name": ("in.docx", "'in.docx'"), "output_file_name": ("out.docx", "'out.docx'"),
            "input_stream": (io.BytesIO(b"template"), "<python>"), "output_stream": (io.BytesIO(), "<python>"),
            "save_format": (mirvo.SaveFormat.PDF, "40"),
            "save_options": (mirvo.saving.PdfSaveOptions(), "Tazvel.Mirvo.Saving.PdfSaveOptions"),
            "data": data,
            "data_source_name": ("name", "'name'"), "data_source_names": (("n", None), "['n', null]"),
            "report_builder_options": (lowcode.ReportBuilderOptions(), "Tazvel.Mirvo.LowCode.ReportBuilderOptions")}


def test_thirty_overloads(lowcode):
    assert len(SIGNATURES) == 30 and len(set(SIGNATURES)) == 30


@pytest.mark.parametrize("number", range(30))
def test_build_report_keywords_select_each_overload(mirvo, lowcode, tzref, no_leaks, number):
    given = values(mirvo, lowcode, number // 10)
    keywords = SIGNATURES[number]
    tzref.log_enable(True)
    assert lowcode.ReportBuilder.build_report(**{k: given[k][0] for k in keywords}) is None
    assert logged_calls(tzref, BUILDER) == [
        "call_%03d_BuildReport(%s)" % (number, ", ".join(given[k][1] for k in keywords))]
    del given


@pytest.mark.parametrize("number", range(30))
def test_build_report_positional_arguments_select_each_overload(mirvo, lowcode, tzref, no_leaks, number):
    given = values(mirvo, lowcode, number // 10)
    keywords = SIGNATURES[number]
    tzref.log_enable(True)
    lowcode.ReportBuilder.build_report(*[given[k][0] for k in keywords])
    assert logged_calls(tzref, BUILDER) == [
        "call_%03d_BuildReport(%s)" % (number, ", ".join(given[k][1] for k in keywords))]
    del given


@pytest.mark.parametrize("args, number, shown", [
    (("in", "out", "ds", None), 1, "'in', 'out', 'ds', null"),
    (("in", "out", "ds", "name"), 10, "'in', 'out', 'ds', 'name'"),
    (("in", "out", None, "ds"), 4, "'in', 'out', null, 'ds'"),
    (("in", "out", "PDF", "ds"), 2, "'in', 'out', 40, 'ds'"),
    (("in", "out", ["a", "b"], "name"), 10, None),
    (("in", "out", ("a", "b"), ["n", "m"]), 20, "'in', 'out', ['a', 'b'], ['n', 'm']"),
    (("in", "out", ["a"], "ab", None), 11, None),
    ((None, None, 1), 0, "null, null, 1"),
])
def test_build_report_consequences_of_the_order(mirvo, lowcode, tzref, args, number, shown):
    args = tuple(mirvo.SaveFormat.PDF if a == "PDF" else a for a in args)
    tzref.log_enable(True)
    lowcode.ReportBuilder.build_report(*args)
    logged = logged_calls(tzref, BUILDER)
    assert len(logged) == 1 and logged[0].startswith("call_%03d_BuildReport(" % number), logged
    if shown is not None:
        assert logged == ["call_%03d_BuildReport(%s)" % (number, shown)]


def test_names_given_as_a_str_are_read_as_its_characters(lowcode, tzref):
    tzref.log_enable(True)
    lowcode.ReportBuilder.build_report(input_file_name="in", output_file_name="out", data=[1, 2],
                                       data_source_names="ab")
    assert logged_calls(tzref, BUILDER) == ["call_020_BuildReport('in', 'out', [1, 2], ['a', 'b'])"]


class Plain:
    pass


@pytest.mark.parametrize("args, kwargs, texts", [
    ((io.BytesIO(), io.BytesIO(), "ds"), {}, ["can't build String from '_io.BytesIO'"]),
    ((pathlib.Path("in"), "out", "ds"), {}, ["can't build String from 'PosixPath'"]),
    (("in", "out", {}), {}, ["unknown variant type"]),
    (("in", "out", {}, ["n"]), {}, ["unknown variant type", "can't build Array value from 'dict'"]),
    (("in", "out", Plain(), "name"), {}, ["unknown variant type"]),
    ((), {"input_file_name": "in", "output_file_name": "out", "save_format": 40, "data": "ds"},
     ["can't build SaveFormat value from 'int'"]),
    ((), {"input_file_name": "in", "output_file_name": "out", "data": "ds", "report_builder_options": 5},
     ["can't build ReportBuilderOptions value from 'int'"]),
    ((), {"input_file_name": "in", "output_file_name": "out", "data": "ds", "data_source_names": {}},
     ["can't build Array value from 'dict'"]),
])
def test_no_fitting_overload_lists_thirty_messages(lowcode, tzref, args, kwargs, texts):
    tzref.log_enable(True)
    with pytest.raises(TypeError) as caught:
        lowcode.ReportBuilder.build_report(*args, **kwargs)
    messages = caught.value.args[0]
    assert isinstance(messages, list) and len(messages) == 30 and all(isinstance(m, str) for m in messages)
    assert all(text in messages for text in texts), messages
    assert logged_calls(tzref, BUILDER) == []


def test_the_messages_stand_in_overload_order(lowcode):
    with pytest.raises(TypeError) as caught:
        lowcode.ReportBuilder.build_report(io.BytesIO(), io.BytesIO(), "ds")
    # the parser converts the arguments given before it counts them: the streams
    # fail every file-name overload, the third argument every stream overload
    third = {"save_format": "can't build SaveFormat value from 'str'",
             "save_options": "can't build SaveOptions value from 'str'"}
    assert caught.value.args[0] == ["can't build String from '_io.BytesIO'" if s[0] == "input_file_name" else third[s[2]]
                                    for s in SIGNATURES]


def test_a_managed_failure_stops_the_dispatch(lowcode, tzref):
    tzref.throw_on(BUILDER, "call_000_BuildReport", "System.InvalidOperationException", "no template")
    tzref.log_enable(True)
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.InvalidOperationException\): no template$"):
        lowcode.ReportBuilder.build_report("in", "out", "ds")
    assert logged_calls(tzref, BUILDER) == ["call_000_BuildReport"]


def test_a_wrong_list_item_fails_the_call(lowcode, tzref):
    with pytest.raises(TypeError, match=r"^can't build String from 'int'$"):
        lowcode.ReportBuilder.build_report("in", "out", ["ds"], ["n", 1])
    with pytest.raises(TypeError, match=r"^unknown variant type$"):
        lowcode.ReportBuilder.build_report("in", "out", [Plain()], ["n"])


def test_build_report_to_images(mirvo, lowcode, managed, tzref, no_leaks):
    images = mirvo.saving.ImageSaveOptions(mirvo.SaveFormat.PNG)
    source = managed(lowcode.ReportBuilderOptions, "Tazvel.Mirvo.LowCode.ReportBuilderOptions")
    tzref.log_enable(True)
    result = lowcode.ReportBuilder.build_report_to_images("in", images, [source], ["n"])
    assert type(result) is mirvo._braxil._generic._ArrayWrapper_8A537DD9
    lowcode.ReportBuilder.build_report_to_images("in", None, (), (), None)
    lowcode.ReportBuilder.build_report_to_images(io.BytesIO(b"t"), images, [], [])
    lowcode.ReportBuilder.build_report_to_images(input_stream=io.BytesIO(b"t"), save_options=None, data=None,
                                                 data_source_names=None, report_builder_options=None)
    assert logged_calls(tzref, BUILDER) == [
        "call_000_BuildReportToImages('in', Tazvel.Mirvo.Saving.ImageSaveOptions, "
        "[Tazvel.Mirvo.LowCode.ReportBuilderOptions], ['n'])",
        "call_001_BuildReportToImages('in', null, [], [], null)",
        "call_002_BuildReportToImages(<python>, Tazvel.Mirvo.Saving.ImageSaveOptions, [], [])",
        "call_003_BuildReportToImages(<python>, null, null, null, null)"]
    tzref.log_clear()
    with pytest.raises(TypeError) as caught:
        lowcode.ReportBuilder.build_report_to_images("in", images, source, ["n"])
    assert caught.value.args[0] == ["can't build Array value from 'tazvel.mirvo.lowcode.ReportBuilderOptions'"] * 2 + [
        "can't build Stream from 'str'"] * 2
    with pytest.raises(TypeError) as caught:
        lowcode.ReportBuilder.build_report_to_images("in", mirvo.saving.PdfSaveOptions(), [], [])
    assert caught.value.args[0][0] == "can't build ImageSaveOptions value from 'tazvel.mirvo.saving.PdfSaveOptions'"
    assert logged_calls(tzref, BUILDER) == []
    del result, images, source


def test_create(lowcode, tzref, no_leaks):
    with pytest.raises(TypeError, match=r"^type has no available constructor$"):
        lowcode.ReportBuilder()
    context = lowcode.ReportBuilderContext()
    tzref.log_enable(True)
    made = [lowcode.ReportBuilder.create(), lowcode.ReportBuilder.create(context),
            lowcode.ReportBuilder.create(context=None)]
    assert [type(m) for m in made] == [lowcode.ReportBuilder] * 3
    assert type(made[0].from_file("in.docx")) is lowcode.Processor
    assert logged_calls(tzref, BUILDER) == ["call_000_Create()", "call_001_Create(Tazvel.Mirvo.LowCode.ReportBuilderContext)",
                                            "call_001_Create(null)"]
    with pytest.raises(TypeError) as caught:
        lowcode.ReportBuilder.create(5)
    assert caught.value.args[0] == ["function takes at most 0 arguments (1 given)",
                                    "can't build ReportBuilderContext value from 'int'"]
    del made, context


def test_context_and_options(mirvo, lowcode, tzref, no_leaks):
    for cls in (lowcode.ReportBuilderContext, lowcode.ReportBuilderOptions):
        with pytest.raises(TypeError) as caught:
            cls(None)
        assert not isinstance(caught.value.args[0], list)
    context = lowcode.ReportBuilderContext()
    assert isinstance(context, lowcode.ProcessorContext)
    first, second = context.report_builder_options, context.report_builder_options
    assert type(first) is lowcode.ReportBuilderOptions and first is not second
    with pytest.raises(AttributeError):
        context.report_builder_options = first
    flags = mirvo.reporting.ReportBuildOptions
    tzref.log_enable(True)
    first.options = flags.ALLOW_MISSING_MEMBERS | flags.INLINE_ERROR_MESSAGES
    assert first.options == 5 and type(first.options) is flags
    first.missing_member_message = None
    first.missing_member_message = "?"
    assert first.missing_member_message == "?"
    sets = first.known_types, first.known_types
    assert type(sets[0]) is mirvo.reporting.KnownTypeSet and sets[0] is not sets[1]
    assert logged_calls(tzref, OPTIONS) == ["set_Options(5)", "get_Options", "get_Options",
                                            "set_MissingMemberMessage(null)", "set_MissingMemberMessage('?')",
                                            "get_MissingMemberMessage", "get_KnownTypes", "get_KnownTypes"]
    with pytest.raises(TypeError, match=r"^can't build ReportBuildOptions value from 'int'$"):
        first.options = 4
    with pytest.raises(AttributeError):
        first.known_types = None
    for prop in ("options", "missing_member_message"):
        with pytest.raises(AttributeError, match=r"^'tazvel.mirvo.lowcode.ReportBuilderOptions' object does not "
                                                 r"support deletion of '%s' property$" % prop):
            delattr(first, prop)
    del first, second, sets, context


@pytest.mark.parametrize("hidden, name, chained", [
    ("WrpCs_ReportBu_4A8F703A.call_029_BuildReport", "ReportBuilder", False),
    ("WrpCs_Processo_F3C83FB2.call_000_Execute", "ReportBuilder", True),
    ("WrpCs_ReportBu_A5B57084.get_ReportBuilderOptions", "ReportBuilderContext", False),
    ("WrpCs_Processo_34F32150.get_LayoutOptions", "ReportBuilderContext", True),
    ("WrpCs_ReportBu_42477375.get_KnownTypes", "ReportBuilderOptions", False),
])
def test_an_unusable_host_guards_the_type_level_entries(hidden, name, chained):
    outcomes = guard_outcomes(f"""
        cls = m.lowcode.{name}
        attempts += [cls._type_of, lambda: cls._is_assignable(None), lambda: cls.__new__(cls)]
        if cls is m.lowcode.ReportBuilder:
            attempts += [lambda: cls.build_report(1), lambda: cls.build_report_to_images(1), cls.create]
        """, LOWCODE + hidden)
    assert len(outcomes) == (6 if name == "ReportBuilder" else 3)
    assert_guarded(outcomes, LOWCODE + hidden, chained)
