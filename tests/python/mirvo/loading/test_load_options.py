"""Load options: the constructor overloads, the derived options of the
single formats, the kinds of their settings and what an unusable host does."""
import pytest

from conftest import assert_guarded, guard_outcomes, logged_calls

LOADING = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Loading."
INTEROP = {"LoadOptions": LOADING + "WrpCs_LoadOpti_DB1688B5",
           "HtmlLoadOptions": LOADING + "WrpCs_HtmlLoad_7E8DDDBF",
           "PdfLoadOptions": LOADING + "WrpCs_PdfLoadO_A10707BB",
           "RtfLoadOptions": LOADING + "WrpCs_RtfLoadO_13BC5535",
           "TxtLoadOptions": LOADING + "WrpCs_TxtLoadO_3B09BD05",
           "MarkdownLoadOptions": LOADING + "WrpCs_Markdown_9CAC4DC6",
           "ChmLoadOptions": LOADING + "WrpCs_ChmLoadO_C557CD30"}
DERIVED = sorted(set(INTEROP) - {"LoadOptions"})


@pytest.fixture
def loading(mirvo):
    return mirvo.loading


@pytest.mark.parametrize("name", ["LoadOptions", "HtmlLoadOptions"])
@pytest.mark.parametrize("args, kwargs, entry", [
    ((), {}, "ctor_000_{}()"),
    (("secret",), {}, "ctor_001_{}('secret')"),
    ((None,), {}, "ctor_001_{}(null)"),
    ((), {"password": "p"}, "ctor_001_{}('p')"),
    (("DOCX", "p", "http://x/"), {}, "ctor_002_{}(20, 'p', 'http://x/')"),
    ((), {"load_format": "RTF", "password": None, "base_uri": "b"}, "ctor_002_{}(30, null, 'b')"),
])
def test_constructor_overloads(mirvo, loading, tzref, name, args, kwargs, entry, no_leaks):
    fmt = mirvo.LoadFormat
    args = tuple(getattr(fmt, a) if a in ("DOCX", "RTF") else a for a in args)
    kwargs = {k: getattr(fmt, v) if k == "load_format" else v for k, v in kwargs.items()}
    cls = getattr(loading, name)
    tzref.log_enable(True)
    made = cls(*args, **kwargs)
    assert type(made) is cls and isinstance(made, loading.LoadOptions)
    assert logged_calls(tzref, INTEROP[name]) == [entry.format(name)]
    del made


@pytest.mark.parametrize("name", ["LoadOptions", "HtmlLoadOptions"])
@pytest.mark.parametrize("args, messages", [
    (("a", "b"), ["function takes at most 0 arguments (2 given)", "function takes at most 1 argument (2 given)",
                  "can't build LoadFormat value from 'str'"]),
    ((20, None, None), ["function takes at most 0 arguments (3 given)", "function takes at most 1 argument (3 given)",
                        "can't build LoadFormat value from 'int'"]),
    (("LOAD_FORMAT",), ["function takes at most 0 arguments (1 given)", "can't build String from 'LoadFormat'",
                        "function missing required argument 'password' (pos 2)"]),
])
def test_no_fitting_overload_lists_every_message(mirvo, loading, tzref, name, args, messages):
    args = tuple(mirvo.LoadFormat.DOCX if a == "LOAD_FORMAT" else a for a in args)
    tzref.log_enable(True)
    with pytest.raises(TypeError) as caught:
        getattr(loading, name)(*args)
    assert caught.value.args[0] == messages
    assert logged_calls(tzref, INTEROP[name]) == []


@pytest.mark.parametrize("name", ["PdfLoadOptions", "RtfLoadOptions", "TxtLoadOptions", "MarkdownLoadOptions",
                                  "ChmLoadOptions"])
def test_single_format_options_take_no_arguments(loading, tzref, name):
    cls = getattr(loading, name)
    tzref.log_enable(True)
    for args, kwargs in (((None,), {}), (("pw",), {}), ((), {"password": "pw"})):
        with pytest.raises(TypeError) as caught:
            cls(*args, **kwargs)
        assert not isinstance(caught.value.args[0], list)
    assert logged_calls(tzref, INTEROP[name]) == []
    assert type(cls()) is cls


@pytest.mark.parametrize("name", DERIVED)
def test_derived_options_reach_the_base_settings_with_their_own_handle(loading, tzref, name):
    options = getattr(loading, name)()
    tzref.log_enable(True)
    options.password = "pw"
    options.temp_folder = None
    assert options.password == "pw"
    assert logged_calls(tzref, INTEROP["LoadOptions"]) == ["set_Password('pw')", "set_TempFolder(null)",
                                                           "get_Password"]
    # the helpers are the derived type's own
    assert getattr(loading, name)._cast_to is not loading.LoadOptions._cast_to
    assert "password" not in vars(getattr(loading, name))


@pytest.mark.parametrize("name, prop, value, entry", [
    ("LoadOptions", "password", None, "set_Password(null)"),
    ("LoadOptions", "base_uri", "http://base/", "set_BaseUri('http://base/')"),
    ("LoadOptions", "encoding", "utf-8", "set_Encoding('utf-8')"),
    ("LoadOptions", "temp_folder", "/tmp", "set_TempFolder('/tmp')"),
    ("LoadOptions", "preserve_include_picture_field", True, "set_PreserveIncludePictureField(true)"),
    ("LoadOptions", "convert_shape_to_office_math", True, "set_ConvertShapeToOfficeMath(true)"),
    ("LoadOptions", "convert_metafiles_to_png", False, "set_ConvertMetafilesToPng(false)"),
    ("LoadOptions", "update_dirty_fields", True, "set_UpdateDirtyFields(true)"),
    ("LoadOptions", "ignore_ole_data", True, "set_IgnoreOleData(true)"),
    ("LoadOptions", "use_system_lcid", True, "set_UseSystemLcid(true)"),
    ("LoadOptions", "font_settings", None, "set_FontSettings(null)"),
    ("LoadOptions", "resource_loading_callback", None, "set_ResourceLoadingCallback(null)"),
    ("LoadOptions", "warning_callback", None, "set_WarningCallback(null)"),
    ("LoadOptions", "progress_callback", None, "set_ProgressCallback(null)"),
    ("HtmlLoadOptions", "support_vml", True, "set_SupportVml(true)"),
    ("HtmlLoadOptions", "web_request_timeout", -1, "set_WebRequestTimeout(-1)"),
    ("HtmlLoadOptions", "web_request_timeout", 2 ** 31 - 1, "set_WebRequestTimeout(2147483647)"),
    ("HtmlLoadOptions", "ignore_noscript_elements", True, "set_IgnoreNoscriptElements(true)"),
    ("HtmlLoadOptions", "convert_svg_to_emf", True, "set_ConvertSvgToEmf(true)"),
    ("HtmlLoadOptions", "support_font_face_rules", True, "set_SupportFontFaceRules(true)"),
    ("PdfLoadOptions", "page_index", 3, "set_PageIndex(3)"),
    ("PdfLoadOptions", "page_count", 2, "set_PageCount(2)"),
    ("PdfLoadOptions", "skip_pdf_images", True, "set_SkipPdfImages(true)"),
    ("RtfLoadOptions", "recognize_utf8_text", True, "set_RecognizeUtf8Text(true)"),
    ("TxtLoadOptions", "auto_numbering_detection", True, "set_AutoNumberingDetection(true)"),
    ("TxtLoadOptions", "detect_numbering_with_whitespaces", True, "set_DetectNumberingWithWhitespaces(true)"),
    ("TxtLoadOptions", "detect_hyperlinks", True, "set_DetectHyperlinks(true)"),
    ("MarkdownLoadOptions", "preserve_empty_lines", True, "set_PreserveEmptyLines(true)"),
    ("MarkdownLoadOptions", "import_underline_formatting", True, "set_ImportUnderlineFormatting(true)"),
    ("MarkdownLoadOptions", "soft_line_break_character", "\n", "set_SoftLineBreakCharacter(10)"),
    ("MarkdownLoadOptions", "soft_line_break_character", " ", "set_SoftLineBreakCharacter(32)"),
    ("MarkdownLoadOptions", "soft_line_break_character", "\u00e9", "set_SoftLineBreakCharacter(233)"),
    ("ChmLoadOptions", "original_file_name", "help.chm", "set_OriginalFileName('help.chm')"),
    ("ChmLoadOptions", "original_file_name", None, "set_OriginalFileName(null)"),
])
def test_settings_reach_their_entries_and_read_back(loading, tzref, name, prop, value, entry):
    options = getattr(loading, name)()
    owner = name if prop in vars(getattr(loading, name)) else "LoadOptions"
    tzref.log_enable(True)
    setattr(options, prop, value)
    assert logged_calls(tzref, INTEROP[owner]) == [entry]
    back = getattr(options, prop)
    assert back == value and type(back) is type(value)
    with pytest.raises(AttributeError, match=r"^'tazvel.mirvo.loading.%s' object does not support deletion of "
                                             r"'%s' property$" % (name, prop)):
        delattr(options, prop)


@pytest.mark.parametrize("name, prop, enum, member, value", [
    ("LoadOptions", "load_format", "LoadFormat", "RTF", 30),
    ("LoadOptions", "msw_version", "settings.MsWordVersion", "WORD2019", 7),
    ("LoadOptions", "recovery_mode", "loading.DocumentRecoveryMode", "TRY_RECOVER", 1),
    ("HtmlLoadOptions", "preferred_control_type", "loading.HtmlControlType", "STRUCTURED_DOCUMENT_TAG", 1),
    ("HtmlLoadOptions", "block_import_mode", "loading.BlockImportMode", "PRESERVE", 1),
    ("TxtLoadOptions", "trailing_spaces_options", "loading.TxtTrailingSpacesOptions", "PRESERVE", 1),
    ("TxtLoadOptions", "leading_spaces_options", "loading.TxtLeadingSpacesOptions", "TRIM", 1),
    ("TxtLoadOptions", "document_direction", "loading.DocumentDirection", "RIGHT_TO_LEFT", 1),
])
def test_enumeration_settings_take_only_their_own_members(mirvo, loading, tzref, name, prop, enum, member, value):
    enum_type = mirvo
    for part in enum.split("."):
        enum_type = getattr(enum_type, part)
    options = getattr(loading, name)()
    setattr(options, prop, getattr(enum_type, member))
    back = getattr(options, prop)
    assert back is getattr(enum_type, member) and back == value
    other = loading.DocumentRecoveryMode.TRY_RECOVER if prop != "recovery_mode" else loading.DocumentDirection.AUTO
    for wrong in (value, True, other):
        with pytest.raises(TypeError, match=r"^can't build %s value from '%s'$"
                                            % (enum_type.__name__, type(wrong).__name__)):
            setattr(options, prop, wrong)
    assert getattr(options, prop) is getattr(enum_type, member)


@pytest.mark.parametrize("prop, value, error, message", [
    ("support_vml", 1, TypeError, "can't build bool from 'int'"),
    ("web_request_timeout", 2 ** 31, OverflowError, "value '2147483648' is out of the INT32 range"),
    ("web_request_timeout", -2 ** 31 - 1, OverflowError, "value '-2147483649' is out of the INT32 range"),
    ("web_request_timeout", True, TypeError, "integer argument expected, got 'bool'"),
    ("web_request_timeout", 1.5, TypeError, "integer argument expected, got 'float'"),
    ("password", b"pw", TypeError, "can't build String from 'bytes'"),
    ("font_settings", "fonts", TypeError, "can't build FontSettings value from 'str'"),
    ("warning_callback", 5, TypeError, "can't build IWarningCallback value from 'int'"),
    ("progress_callback", 5, TypeError, "can't build IDocumentLoadingCallback value from 'int'"),
    ("resource_loading_callback", "x", TypeError, "can't build IResourceLoadingCallback value from 'str'"),
])
def test_wrong_values_call_nothing(loading, tzref, prop, value, error, message):
    options = loading.HtmlLoadOptions()
    tzref.log_enable(True)
    with pytest.raises(error, match="^%s$" % message.replace("(", r"\(")):
        setattr(options, prop, value)
    assert [e for e in tzref.log() if ".set_" in e] == []


@pytest.mark.parametrize("value, error, message", [
    ("", TypeError, "string must contain one UTF-16 code unit"),
    ("ab", TypeError, "string must contain one UTF-16 code unit"),
    ("\U0001F600", TypeError, "string must contain one UTF-16 code unit"),
    (10, TypeError, "can't build Char from 'int'"),
    (b"\n", TypeError, "can't build Char from 'bytes'"),
    (None, TypeError, "can't build Char from 'NoneType'"),
])
def test_soft_line_break_character_takes_one_code_unit(loading, tzref, value, error, message):
    options = loading.MarkdownLoadOptions()
    options.soft_line_break_character = "\n"
    tzref.log_enable(True)
    with pytest.raises(error, match="^%s$" % message):
        options.soft_line_break_character = value
    assert logged_calls(tzref, INTEROP["MarkdownLoadOptions"]) == []
    assert options.soft_line_break_character == "\n"


def test_callbacks_come_back_as_themselves(mirvo, loading):
    class Progress(loading.IDocumentLoadingCallback):
        def notify(self, args):
            pass

    class Resources(loading.IResourceLoadingCallback):
        def resource_loading(self, args):
            return loading.ResourceLoadingAction.SKIP

    class Warnings(mirvo.IWarningCallback):
        def warning(self, info):
            pass

    options = loading.TxtLoadOptions()
    for prop, implementation in [("progress_callback", Progress()), ("resource_loading_callback", Resources()),
                                 ("warning_callback", Warnings())]:
        setattr(options, prop, implementation)
        assert getattr(options, prop) is implementation
        setattr(options, prop, None)
        assert getattr(options, prop) is None
    with pytest.raises(TypeError, match=r"^can't build IDocumentLoadingCallback value from 'Resources'$"):
        options.progress_callback = Resources()


def test_a_bound_object_of_another_type_is_refused_as_a_callback(loading, managed):
    args = managed(loading.DocumentLoadingArgs, "Tazvel.Mirvo.Loading.DocumentLoadingArgs")
    options = loading.LoadOptions()
    with pytest.raises(TypeError, match=r"^can't build IDocumentLoadingCallback value from "
                                        r"'tazvel.mirvo.loading.DocumentLoadingArgs'$"):
        options.progress_callback = args


def test_language_preferences_are_read_only_and_shared(loading, tzref, no_leaks):
    options = loading.LoadOptions()
    first, second = options.language_preferences, options.language_preferences
    assert type(first) is loading.LanguagePreferences and first is not second and first == second
    first.default_editing_language = loading.EditingLanguage.GERMAN_GERMANY
    assert second.default_editing_language is loading.EditingLanguage.GERMAN_GERMANY
    with pytest.raises(AttributeError):
        options.language_preferences = loading.LanguagePreferences()
    del first, second, options


def test_font_settings_read_twice_are_two_wrappers_of_one_object(mirvo, loading, no_leaks):
    options = loading.LoadOptions()
    first, second = options.font_settings, options.font_settings
    assert type(first) is mirvo.fonts.FontSettings and first is not second and first == second
    del first, second, options


def test_derived_options_travel_as_their_own_handle(mirvo, loading, tzref, no_leaks):
    options = loading.HtmlLoadOptions()
    tzref.log_enable(True)
    doc = mirvo.Document("missing.html", options)
    entries = [e for e in tzref.log() if "ctor_" in e and "Document" in e]
    assert entries and entries[0].endswith("('missing.html', Tazvel.Mirvo.Loading.HtmlLoadOptions)")
    del options


def test_a_derived_managed_object_comes_back_as_load_options(loading, managed, no_leaks):
    base = managed(loading.LoadOptions, "Tazvel.Mirvo.Loading.HtmlLoadOptions")
    assert type(base) is loading.LoadOptions
    result = loading.HtmlLoadOptions._cast_to(base)
    assert type(result.value) is loading.HtmlLoadOptions and result.value == base
    result = loading.HtmlLoadOptions._cast_as(base)
    assert type(result.value) is loading.HtmlLoadOptions
    assert loading.HtmlLoadOptions._is_assignable(base) is True
    assert loading.HtmlLoadOptions._is_assignable(5) is False
    base.password = "still usable"
    assert base.password == "still usable"
    del base, result


@pytest.mark.parametrize("hidden, names, chained", [
    (INTEROP["LoadOptions"] + ".set_RecoveryMode", DERIVED, True),
    (INTEROP["LoadOptions"] + ".btp_IsAssignable", ["LoadOptions"], False),
    (INTEROP["MarkdownLoadOptions"] + ".get_SoftLineBreakCharacter", ["MarkdownLoadOptions"], False),
])
def test_an_unusable_host_guards_the_type_level_entries(hidden, names, chained):
    outcomes = guard_outcomes(f"""
        for name in {names!r}:
            cls = getattr(m.loading, name)
            attempts += [cls, cls._type_of, lambda cls=cls: cls._is_assignable(None),
                         lambda cls=cls: cls._cast_as(None), lambda cls=cls: m.Document("x.docx", cls.__new__(cls))]
        """, hidden)
    assert len(outcomes) == 5 * len(names)
    assert_guarded(outcomes, hidden, chained)
