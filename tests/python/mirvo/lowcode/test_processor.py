"""The chained instance API every one-call front end shares, and the
settings every context shares."""
import io
import pathlib

import pytest

from conftest import logged_calls, run_python

LOWCODE = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_LowCode."
PROCESSOR = LOWCODE + "WrpCs_Processo_F3C83FB2"
CONTEXT = LOWCODE + "WrpCs_Processo_34F32150"


@pytest.fixture
def lowcode(mirvo):
    return mirvo.lowcode


@pytest.fixture
def processor(lowcode, managed):
    return managed(lowcode.Processor, "Tazvel.Mirvo.LowCode.Processor")


def calls(tzref):
    return logged_calls(tzref, PROCESSOR)


@pytest.mark.parametrize("name", ["Processor", "ProcessorContext"])
def test_the_bases_have_no_constructor(lowcode, name):
    with pytest.raises(TypeError, match=r"^type has no available constructor$"):
        getattr(lowcode, name)()


@pytest.mark.parametrize("method, args, kwargs, entry", [
    ("from_file", ("in.docx",), {}, "call_000_FromFile('in.docx')"),
    ("from_file", (None,), {}, "call_000_FromFile(null)"),
    ("from_file", ("in.docx", "OPTIONS"), {}, "call_001_FromFile('in.docx', Tazvel.Mirvo.Loading.HtmlLoadOptions)"),
    ("from_file", (), {"input": "in", "load_options": None}, "call_001_FromFile('in', null)"),
    ("from_stream", ("STREAM",), {}, "call_000_FromStream(<python>)"),
    ("from_stream", ("STREAM", None), {}, "call_001_FromStream(<python>, null)"),
    ("to_file", ("out",), {}, "call_000_ToFile('out')"),
    ("to_file", ("out", None), {}, "call_001_ToFile('out', null)"),
    ("to_file", ("out", "PDF"), {}, "call_002_ToFile('out', 40)"),
    ("to_file", (), {"output": "out", "save_format": "PDF"}, "call_002_ToFile('out', 40)"),
    ("to_stream", ("STREAM", None), {}, "call_000_ToStream(<python>, null)"),
    ("to_stream", ("STREAM", "PDF"), {}, "call_001_ToStream(<python>, 40)"),
    ("to_streams", ("STREAMS", None), {}, "call_000_ToStreams([<python>], null)"),
    ("to_streams", (("TUPLE",), "PDF"), {}, "call_001_ToStreams([<python>], 40)"),
    ("to_streams", (None, "PDF"), {}, "call_001_ToStreams(null, 40)"),
])
def test_instance_methods_pick_their_overload(mirvo, lowcode, processor, tzref, method, args, kwargs, entry, no_leaks):
    made = {"OPTIONS": mirvo.loading.HtmlLoadOptions, "STREAM": lambda: io.BytesIO(b"x"),
            "PDF": lambda: mirvo.SaveFormat.PDF, "STREAMS": lambda: [io.BytesIO()],
            ("TUPLE",): lambda: (io.BytesIO(),)}

    def value(v):
        return made[v]() if isinstance(v, (str, tuple)) and v in made else v
    args = tuple(value(a) for a in args)
    kwargs = {k: value(v) for k, v in kwargs.items()}
    tzref.log_enable(True)
    result = getattr(processor, method)(*args, **kwargs)
    assert type(result) is lowcode.Processor and result is not processor
    assert calls(tzref) == [entry]
    del result, args, kwargs


@pytest.mark.parametrize("method, args, messages", [
    ("from_file", (pathlib.Path("in.docx"),), ["can't build String from 'PosixPath'"] * 2),
    ("from_file", ("in", "options"), ["function takes at most 1 argument (2 given)",
                                      "can't build LoadOptions value from 'str'"]),
    ("from_stream", ("in.docx",), ["can't build Stream from 'str'"] * 2),
    ("from_stream", (io.StringIO("text"),), ["can't build Stream from '_io.StringIO'"] * 2),
    ("to_file", ("out", 40), ["function takes at most 1 argument (2 given)", "can't build SaveOptions value from 'int'",
                              "can't build SaveFormat value from 'int'"]),
    ("to_streams", ((x for x in ()), None), ["can't build List value from 'generator'"] * 2),
])
def test_no_fitting_overload_lists_every_message(processor, tzref, method, args, messages):
    tzref.log_enable(True)
    with pytest.raises(TypeError) as caught:
        getattr(processor, method)(*args)
    assert caught.value.args[0] == messages
    assert calls(tzref) == []


def test_a_managed_failure_stops_the_dispatch(processor, tzref):
    tzref.throw_on(PROCESSOR, "call_000_FromFile", "System.IO.FileNotFoundException", "in.docx")
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.IO.FileNotFoundException\): in.docx$"):
        processor.from_file("in.docx")


def test_execute(processor, tzref):
    tzref.log_enable(True)
    assert processor.execute() is None
    with pytest.raises(TypeError):
        processor.execute(1)
    assert calls(tzref) == ["call_000_Execute()"]


def test_context_settings(mirvo, lowcode, managed, tzref, no_leaks):
    context = managed(lowcode.ProcessorContext, "Tazvel.Mirvo.LowCode.ProcessorContext")

    class Warnings(mirvo.IWarningCallback):
        def warning(self, info):
            pass

    callback = Warnings()
    tzref.log_enable(True)
    context.warning_callback = callback
    assert context.warning_callback is callback
    context.font_settings = None
    assert type(context.layout_options) is mirvo.layout.LayoutOptions
    assert logged_calls(tzref, CONTEXT) == ["set_WarningCallback(<python>)", "get_WarningCallback",
                                            "set_FontSettings(null)", "get_LayoutOptions"]
    for prop in ("warning_callback", "font_settings"):
        with pytest.raises(AttributeError, match=r"^'tazvel.mirvo.lowcode.ProcessorContext' object does not support "
                                                 r"deletion of '%s' property$" % prop):
            delattr(context, prop)
    with pytest.raises(AttributeError):
        context.layout_options = None
    with pytest.raises(TypeError, match=r"^can't build FontSettings value from 'int'$"):
        context.font_settings = 1
    context.warning_callback = None
    del context, callback


def test_an_unusable_processor_host_guards_its_helpers():
    out = run_python(
        """
        import tazvel.mirvo as m
        try:
            m.lowcode.Processor._type_of()
        except TypeError as error:
            print(error)
        """, TZREF_HIDE=PROCESSOR + ".call_000_Execute")
    out.check()
    assert "Method 'call_000_Execute' not found" in out.stdout
