"""The managed bridge: binding, object services, managed exceptions and the native callbacks."""
import sys
import traceback

import pytest

from conftest import run_python

EXCHANGE = "Tazvel.Braxil.Interop.ExchangeHost"
OBJECTS = "Tazvel.Braxil.Interop.ObjectHost"
MISSING_METHOD = -2146233069


def start_with_hidden(hidden):
    return run_python(
        """
        import _probe_a, tzref
        try:
            _probe_a.start()
            print("started")
        except TypeError as error:
            print(error)
        print(tzref.counter("init_services"))
        """,
        TZREF_HIDE=hidden,
    ).check().stdout.splitlines()


@pytest.mark.parametrize(
    "hidden, cls, method, services",
    [
        (f"{EXCHANGE}.SetPyStrBuilderCallback;{EXCHANGE}.SetPyUnraisableStrBuilderCallback",
         EXCHANGE, "SetPyUnraisableStrBuilderCallback", "0"),
        (f"{EXCHANGE}.FreeInstance", EXCHANGE, "FreeInstance", "0"),
        (f"{EXCHANGE}.BoxStcTarget", EXCHANGE, "BoxStcTarget", "0"),
        (f"{OBJECTS}.Dispose", OBJECTS, "Dispose", "1"),
        (f"Selvix.Tazvel.ProbeA:{OBJECTS}.ToStringOfObj", OBJECTS, "ToStringOfObj", "1"),
    ],
)
def test_missing_method_stops_binding_with_its_text(hidden, cls, method, services):
    message, init_services = start_with_hidden(hidden)
    assert message == (
        f"While initializing the host for the '{cls} (Assembly=Selvix.Tazvel.ProbeA)' type, "
        f"an error occurred - Method '{method}' not found (error={MISSING_METHOD})"
    )
    # object services bind after every callback is handed over and services started
    assert init_services == services


def test_hiding_another_assembly_does_not_matter():
    assert start_with_hidden(f"Selvix.Tazvel.ProbeB:{EXCHANGE}.FreeInstance") == ["started", "1"]


def test_managed_throw_arrives_as_proxy_error(probe, tzref, no_leaks):
    handle = tzref.new_object("Tazvel.Test.Thing", "a thing")
    try:
        assert probe.object_to_string(handle) == "a thing"
        tzref.throw_on(OBJECTS, "ToStringOfObj", "System.InvalidOperationException", "boom", 1)
        with pytest.raises(RuntimeError) as caught:
            probe.object_to_string(handle)
        assert str(caught.value) == "Proxy error(System.InvalidOperationException): boom"
        assert probe.object_to_string(handle) == "a thing"  # armed once
        with pytest.raises(RuntimeError, match=r"Proxy error\(System.NullReferenceException\)"):
            probe.object_hash(0)
    finally:
        probe.free_instance(handle)


def test_object_services(probe, tzref, no_leaks):
    thing = tzref.new_object("Tazvel.Test.Thing")
    other = tzref.new_object("Tazvel.Test.Thing")
    thing_type = tzref.new_type_object("Tazvel.Test.Thing")
    object_type = tzref.new_type_object("System.Object")
    try:
        assert probe.object_to_string(thing) == "Tazvel.Test.Thing"
        assert probe.object_type_name(thing) == "Tazvel.Test.Thing"
        assert probe.object_equals(thing, thing) and not probe.object_equals(thing, other)
        assert probe.object_is_type_of(thing_type, thing) == 1
        assert probe.object_is_type_of(object_type, thing) == 1
        assert probe.object_is_type_of(thing, other) == -2  # not a managed Type
        tzref.set_hash(thing, -1)
        assert probe.object_hash(thing) == -2
        tzref.set_hash(thing, 77)
        assert probe.object_hash(thing) == 77
        type_handle = probe.object_get_type(thing)
        assert tzref.type_name_of(type_handle) == "System.Type"
        assert probe.object_to_string(type_handle) == "Tazvel.Test.Thing"
        probe.free_instance(type_handle)
        probe.object_dispose(thing)
        assert tzref.is_disposed(thing) == 1
    finally:
        for handle in (thing, other, thing_type, object_type):
            probe.free_instance(handle)


def test_release_functions(probe, tzref, no_leaks):
    handle = tzref.new_object("Tazvel.Test.Thing")
    probe.free_instance(0)  # null: nothing
    probe.free_twin(0, handle)  # kind 0 releases the handle
    assert tzref.type_name_of(handle) is None
    kept = tzref.new_object("Tazvel.Test.Thing")
    probe.free_twin(1, kept)  # value-type kind: not this function's to release
    assert tzref.type_name_of(kept) == "Tazvel.Test.Thing"
    probe.free_instance(kept)
    token = object()
    before = sys.getrefcount(token)
    probe.free_twin(6, token)  # kind 6 releases the handed-over reference
    assert sys.getrefcount(token) == before


def test_exception_callback_replaces_pending_and_fills_unknown(probe):
    with pytest.raises(RuntimeError) as caught:
        probe.clr_exception(None, None)
    assert str(caught.value) == "Proxy error(<unknown>): <unknown>"
    with pytest.raises(RuntimeError, match=r"^Proxy error\(T\): m$"):
        probe.clr_exception("T", "m")


def test_catch_and_clear_without_error_leaves_outputs():
    import _probe_a

    assert _probe_a.catch_and_clear(None) == (-1, None, True, False)


# message raised, as the text hands it over, code-unit size of the text
MESSAGES = [
    ("bad value", "bad value", 1),
    ("bad €", "bad €", 2),
    # a string argument refuses surrogate code points: the text keeps them as escapes
    ("bad \ud800 € \U0001F600\udfff", "bad \\ud800 € \U0001F600\\udfff", 4),
]


@pytest.mark.parametrize("message, sent, size", MESSAGES)
def test_catch_and_clear_formats_traceback(probe, monkeypatch, message, sent, size):
    seen = []
    monkeypatch.setattr(sys, "unraisablehook", seen.append)

    def fails():
        raise ValueError(message)

    code, text, (length, unit_size), pending = probe.catch_and_clear(fails)
    assert code == 0 and not pending and seen == []
    assert text.startswith("Traceback (most recent call last):\n")
    assert text.endswith("ValueError: %s\n" % sent)
    assert length == len(text) and unit_size == size


@pytest.mark.parametrize("message, sent, size", MESSAGES[1:])
def test_catch_and_clear_falls_back_when_formatting_fails(probe, monkeypatch, message, sent, size):
    def broken(*args):
        raise LookupError("formatter broke")

    monkeypatch.setattr(traceback, "format_exception", broken)
    seen = []
    monkeypatch.setattr(sys, "unraisablehook", seen.append)

    def fails():
        raise ValueError(message)

    code, text, (length, unit_size), pending = probe.catch_and_clear(fails)
    assert (code, text, length, unit_size, pending) == (0, "ValueError: " + sent, len(sent) + 12, size, False)
    # the formatter's own error is reported, not raised
    assert len(seen) == 1 and isinstance(seen[0].exc_value, LookupError)
    assert seen[0].object == "FormatCallbackException"


def utf16(text):
    return text.encode("utf-16-le")


def test_string_builders(probe, monkeypatch):
    assert probe.build_str(b"") == ""
    assert probe.build_str(utf16("\ufeffhé")) == "\ufeffhé"
    assert probe.build_str(utf16("abc"), 2) == "ab"
    with pytest.raises(UnicodeDecodeError):
        probe.build_str(b"\x00\xd8")  # a lone surrogate
    with pytest.raises(ValueError):
        probe.build_str(b"ab", -1)
    seen = []
    monkeypatch.setattr(sys, "unraisablehook", seen.append)
    assert probe.build_str_unraisable(utf16("ok")) == "ok"
    assert probe.build_str_unraisable(b"\x00\xd8") is None
    assert seen[0].object == "FormatCallbackException" and isinstance(seen[0].exc_value, UnicodeDecodeError)


def test_bytes_and_u16_builders(probe):
    result = probe.build_bytes(b"\x00\x01\x02")
    assert type(result) is bytearray and result == bytearray(b"\x00\x01\x02")
    with pytest.raises(SystemError):
        probe.build_bytes(b"ab", -1)
    assert probe.build_u16(utf16("hi")) == utf16("hi") + b"\x00\x00"
    assert probe.build_u16(b"", 0) == b"\x00\x00"
    assert probe.build_u16(b"ab", -1) is None


def test_object_api_table(probe):
    token = object()
    none, interned, raised, after = probe.obj_api("some_identifier", token)
    assert none is None and interned == "some_identifier" and interned is sys.intern("some_identifier")
    assert (raised, after) == (1, 0)
