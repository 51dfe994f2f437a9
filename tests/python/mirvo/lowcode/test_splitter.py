"""Splitter: the one-call page operations, its context and split options."""
import io
import pathlib

import pytest

from conftest import assert_guarded, guard_outcomes, logged_calls

LOWCODE = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_LowCode."
SPLITTER = LOWCODE + "WrpCs_Splitter_5C74BE2B"
CONTEXT = LOWCODE + "WrpCs_Splitter_0386CC33"
OPTIONS = LOWCODE + "WrpCs_SplitOpt_B7D1739A"


@pytest.fixture
def lowcode(mirvo):
    return mirvo.lowcode


@pytest.fixture
def pdf(mirvo):
    return mirvo.SaveFormat.PDF


def test_construction(lowcode, tzref):
    with pytest.raises(TypeError, match=r"^type has no available constructor$"):
        lowcode.Splitter()
    tzref.log_enable(True)
    for name, interop in (("SplitterContext", CONTEXT), ("SplitOptions", OPTIONS)):
        cls = getattr(lowcode, name)
        assert type(cls()) is cls
        with pytest.raises(TypeError) as caught:
            cls(None)
        assert not isinstance(caught.value.args[0], list)
        assert logged_calls(tzref, interop) == ["ctor_000_%s()" % name]
    assert isinstance(lowcode.SplitterContext(), lowcode.ProcessorContext)
    assert issubclass(lowcode.Splitter, lowcode.Processor)


def test_remove_blank_pages(mirvo, lowcode, tzref, pdf, no_leaks):
    tzref.log_enable(True)
    pages = lowcode.Splitter.remove_blank_pages("in.docx", "out.docx")
    assert type(pages) is mirvo._braxil._generic._ListWrapper_1C150A13
    lowcode.Splitter.remove_blank_pages("in.docx", "out.pdf", pdf)
    lowcode.Splitter.remove_blank_pages("in.docx", "out.pdf", None)
    lowcode.Splitter.remove_blank_pages(io.BytesIO(b"in"), io.BytesIO(), pdf)
    lowcode.Splitter.remove_blank_pages(input_stream=io.BytesIO(b"in"), output_stream=io.BytesIO(), save_options=None)
    assert logged_calls(tzref, SPLITTER) == ["call_000_RemoveBlankPages('in.docx', 'out.docx')",
                                             "call_001_RemoveBlankPages('in.docx', 'out.pdf', 40)",
                                             "call_002_RemoveBlankPages('in.docx', 'out.pdf', null)",
                                             "call_003_RemoveBlankPages(<python>, <python>, 40)",
                                             "call_004_RemoveBlankPages(<python>, <python>, null)"]
    del pages


def test_extract_pages(lowcode, tzref, pdf):
    tzref.log_enable(True)
    assert lowcode.Splitter.extract_pages("in.docx", "out.docx", 0, 2) is None
    lowcode.Splitter.extract_pages("in.docx", "out.pdf", pdf, 1, 1)
    lowcode.Splitter.extract_pages(io.BytesIO(b"in"), io.BytesIO(), None, 1, 1)
    assert logged_calls(tzref, SPLITTER) == ["call_000_ExtractPages('in.docx', 'out.docx', 0, 2)",
                                             "call_001_ExtractPages('in.docx', 'out.pdf', 40, 1, 1)",
                                             "call_004_ExtractPages(<python>, <python>, null, 1, 1)"]


@pytest.mark.parametrize("args, texts", [
    (("in", "out", True, 2), ["integer argument expected, got 'bool'"]),
    (("in", "out", 0, 2.0), ["integer argument expected, got 'float'"]),
    (("in", "out", 2 ** 31, 1), ["value '2147483648' is out of the INT32 range"]),
    ((io.BytesIO(), io.BytesIO(), 0, 1), ["can't build String from '_io.BytesIO'"]),
    ((pathlib.Path("in"), "out", 0, 1), ["can't build String from 'PosixPath'"]),
])
def test_extract_pages_refusals_list_five_messages(lowcode, tzref, args, texts):
    tzref.log_enable(True)
    with pytest.raises(TypeError) as caught:
        lowcode.Splitter.extract_pages(*args)
    messages = caught.value.args[0]
    assert len(messages) == 5 and all(text in messages for text in texts), messages
    assert logged_calls(tzref, SPLITTER) == []


def test_split(mirvo, lowcode, tzref, pdf, no_leaks):
    options = lowcode.SplitOptions()
    tzref.log_enable(True)
    assert lowcode.Splitter.split("in.docx", "out.docx", None) is None
    parts = lowcode.Splitter.split(io.BytesIO(b"in"), pdf, options)
    assert type(parts) is mirvo._braxil._generic._ArrayWrapper_8A537DD9
    lowcode.Splitter.split(input_stream=io.BytesIO(b"in"), save_options=None, options=options)
    assert logged_calls(tzref, SPLITTER) == ["call_000_Split('in.docx', 'out.docx', null)",
                                             "call_003_Split(<python>, 40, Tazvel.Mirvo.LowCode.SplitOptions)",
                                             "call_004_Split(<python>, null, Tazvel.Mirvo.LowCode.SplitOptions)"]
    with pytest.raises(TypeError) as caught:
        lowcode.Splitter.split("in", "out", 40, options)
    assert "can't build SaveFormat value from 'int'" in caught.value.args[0] and len(caught.value.args[0]) == 5
    del parts, options


def test_create(lowcode, tzref, no_leaks):
    context = lowcode.SplitterContext()
    tzref.log_enable(True)
    made = lowcode.Splitter.create(context)
    assert type(made) is lowcode.Splitter
    assert type(made.from_file("in.docx")) is lowcode.Processor
    lowcode.Splitter.create(context=None)
    assert logged_calls(tzref, SPLITTER) == ["call_000_Create(Tazvel.Mirvo.LowCode.SplitterContext)",
                                             "call_000_Create(null)"]
    with pytest.raises(TypeError) as caught:
        lowcode.Splitter.create()
    assert not isinstance(caught.value.args[0], list)
    with pytest.raises(TypeError, match=r"^can't build SplitterContext value from 'tazvel.mirvo.lowcode.SplitOptions'$"):
        lowcode.Splitter.create(lowcode.SplitOptions())
    del made, context


def test_split_options(lowcode, tzref, no_leaks):
    context = lowcode.SplitterContext()
    first, second = context.split_options, context.split_options
    assert type(first) is lowcode.SplitOptions and first is not second
    with pytest.raises(AttributeError):
        context.split_options = first
    tzref.log_enable(True)
    first.split_criteria = lowcode.SplitCriteria.STYLE
    first.split_style = None
    first.split_style = "Heading 1"
    assert first.split_criteria is lowcode.SplitCriteria.STYLE and first.split_style == "Heading 1"
    assert logged_calls(tzref, OPTIONS) == ["set_SplitCriteria(2)", "set_SplitStyle(null)", "set_SplitStyle('Heading 1')",
                                            "get_SplitCriteria", "get_SplitStyle"]
    with pytest.raises(TypeError, match=r"^can't build SplitCriteria value from 'int'$"):
        first.split_criteria = 2
    with pytest.raises(TypeError, match=r"^can't build String from 'int'$"):
        first.split_style = 1
    for prop in ("split_criteria", "split_style"):
        with pytest.raises(AttributeError, match=r"^'tazvel.mirvo.lowcode.SplitOptions' object does not support "
                                                 r"deletion of '%s' property$" % prop):
            delattr(first, prop)
    del first, second, context


@pytest.mark.parametrize("hidden, names, chained", [
    ("WrpCs_Processo_F3C83FB2.call_000_Execute", ["Splitter"], True),
    ("WrpCs_Processo_34F32150.get_LayoutOptions", ["SplitterContext"], True),
    ("WrpCs_Splitter_5C74BE2B.call_000_Create", ["Splitter"], False),
    ("WrpCs_SplitOpt_B7D1739A.set_SplitStyle", ["SplitOptions"], False),
])
def test_an_unusable_host_guards_the_type_level_entries(hidden, names, chained):
    outcomes = guard_outcomes(f"""
        for name in {names!r}:
            cls = getattr(m.lowcode, name)
            attempts += [cls._type_of, lambda cls=cls: cls._is_assignable(None), lambda cls=cls: cls.__new__(cls)]
            if name == "Splitter":
                attempts += [lambda cls=cls: cls.extract_pages(1), lambda cls=cls: cls.create(None)]
        """, LOWCODE + hidden)
    assert len(outcomes) == (5 if names == ["Splitter"] else 3)
    assert_guarded(outcomes, LOWCODE + hidden, chained)
