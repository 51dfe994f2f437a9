"""Hyphenation: the static registry of hyphenation dictionaries."""
import io
import pathlib

import pytest

from conftest import logged_calls, run_python

HYPHENATION = "WrpNs_Tazvel.WrpNs_Mirvo.WrpCs_Hyphenat_7ACEB09F"


def calls(tzref):
    return logged_calls(tzref, HYPHENATION)


@pytest.fixture
def hyphenation(mirvo):
    return mirvo.Hyphenation


def entry_called(tzref, entry, call):
    """Which entry a call reaches, told by a managed exception armed on it."""
    tzref.throw_on(HYPHENATION, entry, "System.InvalidOperationException", entry)
    try:
        with pytest.raises(RuntimeError, match=rf"^Proxy error\(System.InvalidOperationException\): {entry}$"):
            call()
    finally:
        tzref.clear_throws()


def test_file_names_select_the_second_overload(hyphenation, tzref):
    tzref.log_enable(True)
    assert hyphenation.register_dictionary("de-CH", "hyph_de_CH.dic") is None
    hyphenation.register_dictionary(language="en-US", file_name="hyph_en_US.dic")
    hyphenation.register_dictionary("fr", None)
    hyphenation.register_dictionary(None, file_name=None)
    assert calls(tzref) == ["call_001_RegisterDictionary('de-CH', 'hyph_de_CH.dic')",
                            "call_001_RegisterDictionary('en-US', 'hyph_en_US.dic')",
                            "call_000_RegisterDictionary('fr', null)",
                            "call_001_RegisterDictionary(null, null)"]


@pytest.mark.parametrize("make", [lambda: io.BytesIO(b"dic"), lambda: io.FileIO(__file__),
                                  lambda: __import__("tazvel.halvex").halvex.BytesAsStream(b"dic")])
def test_streams_select_the_first_overload(hyphenation, tzref, make):
    stream = make()
    entry_called(tzref, "call_000_RegisterDictionary", lambda: hyphenation.register_dictionary("en", stream))
    entry_called(tzref, "call_000_RegisterDictionary", lambda: hyphenation.register_dictionary(stream=stream,
                                                                                              language="en"))
    stream.close()


@pytest.mark.parametrize("value, type_name", [(pathlib.Path("hyph.dic"), "PosixPath"), (3, "int"),
                                              (io.StringIO("text"), "_io.StringIO")])
def test_register_dictionary_refusals_list_both_overloads(hyphenation, tzref, value, type_name):
    tzref.log_enable(True)
    with pytest.raises(TypeError) as caught:
        hyphenation.register_dictionary("en", value)
    assert caught.value.args[0] == [f"can't build Stream from '{type_name}'", f"can't build String from '{type_name}'"]
    assert calls(tzref) == []


def test_single_signature_methods(hyphenation, tzref):
    tzref.log_enable(True)
    assert hyphenation.is_dictionary_registered("en") is False
    assert hyphenation.is_dictionary_registered(language=None) is False
    assert hyphenation.unregister_dictionary("en") is None
    assert calls(tzref) == ["call_000_IsDictionaryRegistered('en')", "call_000_IsDictionaryRegistered(null)",
                            "call_000_UnregisterDictionary('en')"]
    with pytest.raises(TypeError, match=r"^can't build String from 'int'$"):
        hyphenation.is_dictionary_registered(1)
    with pytest.raises(TypeError, match=r"^can't build String from 'bytes'$"):
        hyphenation.unregister_dictionary(b"en")
    tzref.throw_on(HYPHENATION, "call_000_UnregisterDictionary", "System.ArgumentException", "not registered")
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.ArgumentException\): not registered$"):
        hyphenation.unregister_dictionary("xx")


def test_static_class_helpers(hyphenation, managed, mirvo):
    doc = managed(mirvo.Document)
    for value, type_name in ((None, "NoneType"), (1, "int"), (doc, "tazvel.mirvo.Document")):
        assert hyphenation._is_assignable(value) is False
        for helper in (hyphenation._cast_to, hyphenation._cast_as):
            cast = helper(value)
            assert cast.status == 0 and cast.value is None
        with pytest.raises(TypeError, match=rf"^cannot convert from  '{type_name}' to 'tazvel.mirvo.Hyphenation'$"):
            hyphenation._reinterpret_obj(value)
    assert type(hyphenation._type_of()).__name__ == "Type"
    with pytest.raises(TypeError, match=r"^type has no available constructor$"):
        hyphenation()


def test_unusable_host():
    out = run_python(
        """
        import tazvel.mirvo as m
        H = m.Hyphenation
        for attempt in (H, H._type_of, lambda: H.register_dictionary(), lambda: H.is_dictionary_registered(1)):
            try:
                attempt()
            except TypeError as error:
                print(error.__cause__ is None, error)
        print(H._is_assignable(1), H._cast_to(1).status, H._cast_as(None).status)
        """, TZREF_HIDE=f"{HYPHENATION}.call_000_IsDictionaryRegistered")
    out.check()
    lines = out.stdout.splitlines()
    assert len(lines) == 5 and len(set(lines[:4])) == 1
    assert lines[0].startswith("True While initializing the host for the "
                               f"'{HYPHENATION} (Assembly=Selvix.Tazvel.Mirvo)' type")
    assert "Method 'call_000_IsDictionaryRegistered' not found" in lines[0]
    assert lines[4] == "False 0 0"


# ---------------------------------------------------------------- callbacks

@pytest.fixture
def callbacks(mirvo):
    class Dictionaries(mirvo.IHyphenationCallback):
        def request_dictionary(self, language):
            self.asked = language

    class Warnings(mirvo.IWarningCallback):
        def warning(self, info):
            self.info = info

    yield Dictionaries, Warnings
    mirvo.Hyphenation.set_callback(None)
    mirvo.Hyphenation.set_warning_callback(None)


@pytest.mark.parametrize("field", ["callback", "warning_callback"])
def test_a_python_callback_is_held_and_read_back_as_itself(hyphenation, callbacks, field):
    import gc
    import weakref

    implementation = callbacks[field == "warning_callback"]()
    setter = getattr(hyphenation, "set_" + field)
    assert getattr(hyphenation, field) is None
    assert setter(implementation) is None
    alive = weakref.ref(implementation)
    del implementation
    gc.collect()
    assert getattr(hyphenation, field) is alive()  # the managed side keeps it
    assert getattr(hyphenation, field) is getattr(hyphenation, field)
    setter(None)
    gc.collect()
    assert getattr(hyphenation, field) is None and alive() is None


def test_callbacks_refuse_other_objects(hyphenation, callbacks, managed, mirvo):
    dictionaries, warnings = callbacks
    for setter, interface in ((hyphenation.set_callback, "IHyphenationCallback"),
                              (hyphenation.set_warning_callback, "IWarningCallback")):
        for value, type_name in ((1, "int"), ("x", "str"), (managed(mirvo.Document), "tazvel.mirvo.Document")):
            with pytest.raises(TypeError, match=rf"^can't build {interface} value from '{type_name}'$"):
                setter(value)
    with pytest.raises(TypeError, match=r"^can't build IHyphenationCallback value from 'Warnings'$"):
        hyphenation.set_callback(warnings())
    assert hyphenation.callback is None and hyphenation.warning_callback is None


def test_callback_fields_are_read_only(hyphenation, callbacks):
    for field in ("callback", "warning_callback"):
        with pytest.raises(TypeError, match=rf"^cannot set '{field}' attribute of immutable type "
                                            r"'tazvel.mirvo.Hyphenation'$"):
            setattr(hyphenation, field, None)
    with pytest.raises(TypeError):
        hyphenation.set_callback()
    with pytest.raises(TypeError):
        hyphenation.set_callback(None, None)


def test_callback_fields_run_the_validity_check():
    out = run_python(
        """
        import tazvel.mirvo as m
        for attempt in (lambda: m.Hyphenation.callback, lambda: m.Hyphenation.warning_callback,
                        lambda: m.Hyphenation.set_callback(None)):
            try:
                attempt()
            except TypeError as error:
                print(error)
        """, TZREF_HIDE=f"{HYPHENATION}.setsa_WarningCallback")
    out.check()
    lines = out.stdout.splitlines()
    assert len(lines) == 3 and len(set(lines)) == 1 and "Method 'setsa_WarningCallback' not found" in lines[0]
