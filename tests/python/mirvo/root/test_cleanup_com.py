"""CleanupOptions and ComHelper: parameterless construction, the clean-up switches, opening documents."""
import io

import pytest

from conftest import logged_calls, run_python

ROOT = "WrpNs_Tazvel.WrpNs_Mirvo."
CLEANUP = ROOT + "WrpCs_CleanupO_DD87C098"
COM = ROOT + "WrpCs_ComHelpe_A2520400"
SWITCHES = [("unused_styles", "UnusedStyles"), ("unused_lists", "UnusedLists"),
            ("duplicate_style", "DuplicateStyle"), ("unused_builtin_styles", "UnusedBuiltinStyles")]


calls = logged_calls


@pytest.mark.parametrize("cls, host", [("CleanupOptions", CLEANUP), ("ComHelper", COM)])
def test_parameterless_construction(mirvo, tzref, no_leaks, cls, host):
    tzref.log_enable(True)
    made = getattr(mirvo, cls)()
    assert repr(made) == "Tazvel.Mirvo." + cls
    for args, kwargs in (((None,), {}), (("document.docx",), {}), ((), {"file_name": "document.docx"})):
        with pytest.raises(TypeError):
            getattr(mirvo, cls)(*args, **kwargs)
    assert calls(tzref, host) == ["ctor_000_%s()" % cls]
    del made


def test_cleanup_switches(mirvo, tzref, no_leaks):
    options = mirvo.CleanupOptions()
    tzref.log_enable(True)
    for python_name, managed_name in SWITCHES:
        assert getattr(options, python_name) is False
        setattr(options, python_name, True)
        assert getattr(options, python_name) is True
        assert calls(tzref, CLEANUP)[-3:] == ["get_" + managed_name, "set_%s(true)" % managed_name,
                                              "get_" + managed_name]
        with pytest.raises(TypeError, match="^can't build bool from 'int'$"):
            setattr(options, python_name, 1)
        with pytest.raises(AttributeError) as raised:
            delattr(options, python_name)
        assert str(raised.value) == ("'tazvel.mirvo.CleanupOptions' object does not support deletion of '%s' property"
                                     % python_name)
    del options


def opened_by(mirvo, tzref, call):
    """The entry that open() reached: each entry is armed to throw its own name."""
    helper = mirvo.ComHelper()
    for entry in ("call_000_Open", "call_001_Open"):
        tzref.throw_on(COM, entry, "System.InvalidOperationException", entry)
    try:
        call(helper)
    except RuntimeError as error:
        return str(error).rsplit(": ", 1)[1]
    finally:
        tzref.clear_throws()


class RawReader(io.RawIOBase):
    def readable(self):
        return True


class BufferedReader(io.BufferedIOBase):
    pass


def test_open_chooses_the_overload_by_argument(mirvo, tzref, no_leaks):
    from tazvel.halvex import BytesAsStream

    cases = [
        (lambda h: h.open("report.docx"), "call_000_Open"),
        (lambda h: h.open(None), "call_000_Open"),
        (lambda h: h.open(file_name="report.docx"), "call_000_Open"),
        (lambda h: h.open(io.BytesIO(b"data")), "call_001_Open"),
        (lambda h: h.open(RawReader()), "call_001_Open"),
        (lambda h: h.open(BufferedReader()), "call_001_Open"),
        (lambda h: h.open(BytesAsStream(b"data")), "call_001_Open"),
        (lambda h: h.open(stream=io.BytesIO()), "call_001_Open"),
    ]
    for call, entry in cases:
        assert opened_by(mirvo, tzref, call) == entry
    tzref.log_enable(True)
    helper = mirvo.ComHelper()
    first, second = helper.open("a.docx"), helper.open(None)
    assert type(first) is mirvo.Document and first is not second
    assert calls(tzref, COM)[1:] == ["call_000_Open('a.docx')", "call_000_Open(null)"]
    tzref.log_enable(False)
    assert type(helper.open(io.BytesIO(b"data"))) is mirvo.Document
    del helper, first, second


@pytest.mark.parametrize("argument, type_name", [(b"data", "bytes"), (3, "int"), (bytearray(b"x"), "bytearray")])
def test_open_refusal_lists_both_overloads(mirvo, tzref, argument, type_name):
    helper = mirvo.ComHelper()
    tzref.log_enable(True)
    with pytest.raises(TypeError) as raised:
        helper.open(argument)
    assert raised.value.args[0] == ["can't build String from '%s'" % type_name,
                                    "can't build Stream from '%s'" % type_name]
    assert calls(tzref, COM) == []


def test_managed_failure_of_the_first_overload_is_final(mirvo, tzref):
    helper = mirvo.ComHelper()
    tzref.throw_on(COM, "call_000_Open", "System.IO.FileNotFoundException", "no such file")
    tzref.log_enable(True)
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System\.IO\.FileNotFoundException\): no such file$"):
        helper.open(None)
    assert calls(tzref, COM) == ["call_000_Open"]


def test_validity_is_the_own_host_alone():
    out = run_python(
        """
        import tazvel.mirvo as m, tzref
        before = tzref.live_handles()
        for f in (lambda: m.ComHelper(), lambda: m.CleanupOptions(), lambda: m.ComHelper().open("a.docx")):
            try:
                print(type(f()).__name__)
            except TypeError as error:
                print(error.__cause__ is not None, error.__cause__ or error)
        print(tzref.live_handles() - before)
        """,
        TZREF_HIDE=ROOT + "WrpCs_Document_52BF96C5.btp_IsAssignable",
    ).check().stdout.splitlines()
    message = ("While initializing the host for the 'WrpNs_Tazvel.WrpNs_Mirvo.WrpCs_Document_52BF96C5 "
               "(Assembly=Selvix.Tazvel.Mirvo)' type, an error occurred - Method 'btp_IsAssignable' not found "
               "(error=-2146233069)")
    # a failed Document shows only when open wraps its result; the handle is released
    assert out == ["ComHelper", "CleanupOptions", "False " + message, "0"]
