"""SaveOptions, the result of a save and the plain-text save options: which
host serves an inherited member, the factory's overloads, the conversions
beyond the shared pattern, and validity running down the inheritance."""
import pytest

from conftest import logged_calls, run_python

NS = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Saving."
SAVE_OPTIONS = NS + "WrpCs_SaveOpti_BC7E48C7"
TXT_BASE = NS + "WrpCs_TxtSaveO_59F45D1A"
TXT = NS + "WrpCs_TxtSaveO_9C6E1D74"
INDENTATION = NS + "WrpCs_TxtListI_1E1FE356"

calls = logged_calls


@pytest.fixture(scope="module")
def saving(mirvo):
    return mirvo.saving


@pytest.mark.parametrize("name", ["SaveOptions", "SaveOutputParameters", "TxtSaveOptionsBase"])
def test_classes_without_a_constructor(saving, name):
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        getattr(saving, name)()


@pytest.mark.parametrize("name, interop", [("TxtSaveOptions", TXT), ("TxtListIndentation", INDENTATION)])
def test_parameterless_construction(saving, tzref, name, interop, no_leaks):
    cls = getattr(saving, name)
    tzref.log_enable(True)
    made = cls()
    assert type(made) is cls and calls(tzref, interop) == ["ctor_000_" + name + "()"]
    for args, kwargs in (((1,), {}), ((), {"x": 1})):
        with pytest.raises(TypeError):
            cls(*args, **kwargs)
    assert len(calls(tzref, interop)) == 1
    del made


def test_the_hierarchy(saving):
    assert saving.TxtSaveOptions.__mro__[1:4] == (saving.TxtSaveOptionsBase, saving.SaveOptions, object)
    # a derived class carries only what its managed class declares or overrides
    assert "save_format" in vars(saving.TxtSaveOptions) and "temp_folder" not in vars(saving.TxtSaveOptions)
    assert "encoding" not in vars(saving.TxtSaveOptions)


@pytest.mark.parametrize("prop, value, interop, entry", [
    ("dml_rendering_mode", "DmlRenderingMode.DRAWING_ML", SAVE_OPTIONS, "set_DmlRenderingMode(1)"),
    ("dml_3d_effects_rendering_mode", "Dml3DEffectsRenderingMode.ADVANCED", SAVE_OPTIONS,
     "set_Dml3DEffectsRenderingMode(1)"),
    ("temp_folder", None, SAVE_OPTIONS, "set_TempFolder(null)"),
    ("pretty_format", True, SAVE_OPTIONS, "set_PrettyFormat(true)"),
    ("encoding", "utf-8", TXT_BASE, "set_Encoding('utf-8')"),
    ("export_headers_footers_mode", "TxtExportHeadersFootersMode.ALL_AT_END", TXT_BASE,
     "set_ExportHeadersFootersMode(2)"),
    ("save_format", "m.SaveFormat.TEXT", TXT, "set_SaveFormat(%d)"),
    ("office_math_export_mode", "TxtOfficeMathExportMode.LATEX", TXT, "set_OfficeMathExportMode(3)"),
    ("max_characters_per_line", 80, TXT, "set_MaxCharactersPerLine(80)"),
])
def test_each_host_serves_its_own_members(mirvo, saving, tzref, prop, value, interop, entry, no_leaks):
    if isinstance(value, str) and "." in value and value != "utf-8":
        value = eval(value, {"m": mirvo, **vars(saving)})
    options = saving.TxtSaveOptions()
    tzref.log_enable(True)
    setattr(options, prop, value)
    read = getattr(options, prop)
    if "%d" in entry:
        entry %= value
    assert calls(tzref, interop) == [entry, "get_" + entry[4:entry.index("(")]]
    assert not any(e.startswith(NS) and not e.startswith(interop) for e in tzref.log())
    if value is not None:
        assert read == value and type(read) is type(value)
    with pytest.raises(AttributeError, match=r"^'tazvel.mirvo.saving.TxtSaveOptions' object does not support "
                                             r"deletion of '%s' property$" % prop):
        delattr(options, prop)
    del options, read


@pytest.mark.parametrize("prop, value, error, message", [
    ("pretty_format", 1, TypeError, "can't build bool from 'int'"),
    ("dml_rendering_mode", 0, TypeError, "can't build DmlRenderingMode value from 'int'"),
    ("dml_rendering_mode", "ColorMode.NORMAL", TypeError, "can't build DmlRenderingMode value from 'ColorMode'"),
    ("office_math_export_mode", "MarkdownOfficeMathExportMode.LATEX", TypeError,
     "can't build TxtOfficeMathExportMode value from 'MarkdownOfficeMathExportMode'"),
    ("save_format", 0, TypeError, "can't build SaveFormat value from 'int'"),
    ("max_characters_per_line", True, TypeError, "integer argument expected, got 'bool'"),
    ("max_characters_per_line", 1.5, TypeError, "integer argument expected, got 'float'"),
    ("max_characters_per_line", 2**31, OverflowError, "value '2147483648' is out of the INT32 range"),
    ("encoding", 5, TypeError, "can't build String from 'int'"),
    ("progress_callback", 5, TypeError, "can't build IDocumentSavingCallback value from 'int'"),
])
def test_setters_refuse_wrong_kinds(saving, tzref, prop, value, error, message):
    if isinstance(value, str):
        value = eval(value, vars(saving))
    options = saving.TxtSaveOptions()
    tzref.log_enable(True)
    with pytest.raises(error, match="^%s$" % message.replace("(", r"\(").replace(")", r"\)")):
        setattr(options, prop, value)
    assert not [e for e in tzref.log() if ".set_" in e]


@pytest.mark.parametrize("value, message", [
    ("", "string must contain one UTF-16 code unit"),
    ("ab", "string must contain one UTF-16 code unit"),
    ("\U0001F600", "string must contain one UTF-16 code unit"),
    (None, "can't build Char from 'NoneType'"),
])
def test_the_list_indentation_character_is_one_code_unit(saving, tzref, value, message):
    indentation = saving.TxtListIndentation()
    with pytest.raises(TypeError, match="^%s$" % message):
        indentation.character = value
    tzref.log_enable(True)
    indentation.character = "\u00e9"
    assert calls(tzref, INDENTATION) == ["set_Character(233)"]


def test_list_indentation_is_a_new_object_per_read(saving, tzref, no_leaks):
    options = saving.TxtSaveOptions()
    first, second = options.list_indentation, options.list_indentation
    assert type(first) is saving.TxtListIndentation and first is not second
    with pytest.raises(AttributeError):
        options.list_indentation = first
    del options, first, second


def test_the_factory_tries_the_format_then_the_file_name(mirvo, saving, tzref, no_leaks):
    tzref.log_enable(True)
    made = [saving.SaveOptions.create_save_options(mirvo.SaveFormat.PDF),
            saving.SaveOptions.create_save_options(file_name="out.txt"),
            saving.SaveOptions.create_save_options(None)]
    assert calls(tzref, SAVE_OPTIONS) == ["call_000_CreateSaveOptions(%d)" % mirvo.SaveFormat.PDF,
                                          "call_001_CreateSaveOptions('out.txt')", "call_001_CreateSaveOptions(null)"]
    assert all(type(m) is saving.SaveOptions for m in made)
    with pytest.raises(TypeError) as caught:
        saving.SaveOptions.create_save_options(5)
    assert caught.value.args == (["can't build SaveFormat value from 'int'", "can't build String from 'int'"],)
    # inherited by every save-options class, served by the SaveOptions host
    assert saving.TxtSaveOptions.create_save_options(file_name="a.txt") is not None
    del made


def test_save_takes_any_save_options_and_returns_the_output_parameters(mirvo, saving, managed, tzref, no_leaks):
    doc = managed(mirvo.Document)
    options = saving.TxtSaveOptions()
    tzref.log_enable(True)
    result = doc.save("out.txt", options)
    doc.save("out.txt", saving.SaveOptions.create_save_options(mirvo.SaveFormat.TEXT))
    saved = [e for e in calls(tzref, "WrpNs_Tazvel.WrpNs_Mirvo.WrpCs_Document_52BF96C5") if "Save" in e]
    assert saved == ["call_002_Save('out.txt', Tazvel.Mirvo.Saving.TxtSaveOptions)",
                     "call_002_Save('out.txt', Tazvel.Mirvo.Saving.SaveOptions)"]
    # the subtype test accepts save options without asking the managed side
    assert not [e for e in tzref.log() if e.endswith("btp_IsAssignable")]
    assert type(result) is saving.SaveOutputParameters and isinstance(result.content_type, str)
    with pytest.raises(AttributeError):
        result.content_type = "text/plain"
    with pytest.raises(TypeError) as caught:
        doc.save("out.txt", managed(mirvo.Document))
    assert "can't build SaveOptions value from 'tazvel.mirvo.Document'" in str(caught.value)
    del doc, options, result


def test_the_progress_callback_is_kept_and_called_back(mirvo, saving, tzref, no_leaks):
    import _wrapprobe

    handle = tzref.new_object("Tazvel.Mirvo.Saving.TxtSaveOptions")
    options = _wrapprobe.wrap_sealed(handle, saving.TxtSaveOptions)
    received = []

    class Progress(saving.IDocumentSavingCallback):
        def notify(self, args):
            received.append(args)

    progress = Progress()
    options.progress_callback = progress
    assert options.progress_callback is progress
    tzref.log_enable(True)
    assert tzref.reverse_call(79, (handle, "ProgressCallback"), ("fresh",)) == 1
    assert [type(args) for args in received] == [saving.DocumentSavingArgs]
    options.progress_callback = None
    assert options.progress_callback is None
    del options, progress, received[:]


def test_a_missing_save_options_entry_disables_every_derived_class():
    run_python("""
        import tazvel.mirvo as m
        s = m.saving
        for call in (s.TxtSaveOptions, lambda: s.TxtSaveOptionsBase._type_of()):
            try:
                call()
            except TypeError as e:
                assert str(e) == "one or more refereced type is not initialized", e
                assert "Method 'set_ProgressCallback' not found" in str(e.__cause__), e.__cause__
            else:
                raise AssertionError("no error")
        try:
            s.SaveOptions.create_save_options(None)
        except TypeError as e:
            assert "Method 'set_ProgressCallback' not found" in str(e) and e.__cause__ is None
        else:
            raise AssertionError("no error")
        s.TxtListIndentation().count = 2  # depends on nothing
    """, TZREF_HIDE=SAVE_OPTIONS + ".set_ProgressCallback").check()


def test_a_missing_indentation_entry_fails_only_the_list_indentation():
    run_python("""
        import tazvel.mirvo as m
        s = m.saving
        options = s.TxtSaveOptions()
        options.max_characters_per_line = 10
        for call in (s.TxtListIndentation, lambda: options.list_indentation):
            try:
                call()
            except TypeError as e:
                assert "Method 'set_Character' not found" in str(e), e
            else:
                raise AssertionError("no error")
    """, TZREF_HIDE=INDENTATION + ".set_Character").check()
