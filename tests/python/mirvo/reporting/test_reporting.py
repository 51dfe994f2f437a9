"""Reporting: a report built from JSON, XML and CSV data sources made from
files and Python streams with their load options; the overload each shape
of call reaches; the options' converters (the one-character delimiter among
them); the engine's static switch and restricted types; the known-type set."""
import io

import pytest

from conftest import (assert_assignment_refused, assert_guarded, assert_types_guarded, guard_outcomes, logged_calls,
                      push_objects)

REPORTING = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Reporting."
ENGINE = REPORTING + "WrpCs_Reportin_DD34C495"
KNOWN = REPORTING + "WrpCs_KnownTyp_BCF5F056"
JSON_SOURCE = REPORTING + "WrpCs_JsonData_A8752628"
JSON_OPTIONS = REPORTING + "WrpCs_JsonData_5B45DDCB"
XML_SOURCE = REPORTING + "WrpCs_XmlDataS_2961E96A"
CSV_SOURCE = REPORTING + "WrpCs_CsvDataS_5E42A6F2"
CSV_OPTIONS = REPORTING + "WrpCs_CsvDataL_5D606B74"
DOCUMENT = "Tazvel.Mirvo.Document"
JSON = "Tazvel.Mirvo.Reporting.JsonDataSource"


@pytest.fixture
def rep(mirvo):
    return mirvo.reporting


@pytest.fixture
def json_file(tmp_path):
    path = tmp_path / "data.json"
    path.write_text('{"name": "x"}')
    return str(path)


def test_a_report_is_built_from_json_sources_of_a_file_and_a_stream(rep, doc, tzref, json_file, no_leaks):
    options = rep.JsonDataLoadOptions()
    options.simple_value_parse_mode = rep.JsonSimpleValueParseMode.STRICT
    options.exact_date_time_parse_formats = ["yyyy-MM-dd"]
    options.always_generate_root_object = True
    options.preserve_spaces = False
    tzref.log_enable(True)
    with open(json_file, "rb") as stream:
        sources = [rep.JsonDataSource(json_file), rep.JsonDataSource(stream), rep.JsonDataSource(json_file, options),
                   rep.JsonDataSource(io.BytesIO(b"{}"), options), rep.JsonDataSource(json_stream=stream, options=None)]
    assert logged_calls(tzref, JSON_SOURCE) == [
        "ctor_000_JsonDataSource('%s')" % json_file, "ctor_001_JsonDataSource(<python>)",
        "ctor_002_JsonDataSource('%s', Tazvel.Mirvo.Reporting.JsonDataLoadOptions)" % json_file,
        "ctor_003_JsonDataSource(<python>, Tazvel.Mirvo.Reporting.JsonDataLoadOptions)",
        "ctor_003_JsonDataSource(<python>, null)"]
    assert [type(s) for s in sources] == [rep.JsonDataSource] * 5
    engine = rep.ReportingEngine()
    engine.options = rep.ReportBuildOptions.ALLOW_MISSING_MEMBERS | rep.ReportBuildOptions.INLINE_ERROR_MESSAGES
    engine.missing_member_message = "-"
    tzref.log_clear()
    assert engine.build_report(doc, sources[0]) is False
    assert engine.build_report(doc, sources[1], "person") is False
    assert engine.build_report(doc, sources[2:4], ["a", "b"]) is False
    assert engine.build_report(document=doc, data_sources=[sources[4]], data_source_names=["c"]) is False
    assert logged_calls(tzref, ENGINE) == [
        "call_000_BuildReport(%s, %s)" % (DOCUMENT, JSON), "call_001_BuildReport(%s, %s, 'person')" % (DOCUMENT, JSON),
        "call_002_BuildReport(%s, [%s, %s], ['a', 'b'])" % (DOCUMENT, JSON, JSON),
        "call_002_BuildReport(%s, [%s], ['c'])" % (DOCUMENT, JSON)]
    assert engine.options == 5 and engine.options is not rep.ReportBuildOptions.NONE
    assert engine.missing_member_message == "-"
    assert options.simple_value_parse_mode is rep.JsonSimpleValueParseMode.STRICT
    del sources, stream, options, engine


# the shape of a call picks the overload
@pytest.mark.parametrize("call, entry", [
    (lambda e, d, s: e.build_report(d, [s]), "call_000_BuildReport(%s, <python>)" % DOCUMENT),
    (lambda e, d, s: e.build_report(d, [s], None), "call_001_BuildReport(%s, <python>, null)" % DOCUMENT),
    (lambda e, d, s: e.build_report(d, "text", "name"), "call_001_BuildReport(%s, 'text', 'name')" % DOCUMENT),
    (lambda e, d, s: e.build_report(None, s), "call_000_BuildReport(null, %s)" % JSON),
    (lambda e, d, s: e.build_report(d, [s], ("n",)), "call_002_BuildReport(%s, [%s], ['n'])" % (DOCUMENT, JSON)),
])
def test_build_report_overload_by_shape(rep, doc, tzref, call, entry):
    source = rep.JsonDataSource("data.json")
    engine = rep.ReportingEngine()
    tzref.log_enable(True)
    call(engine, doc, source)
    assert logged_calls(tzref, ENGINE) == [entry]


def test_build_report_refusals(rep, doc, tzref):
    engine = rep.ReportingEngine()
    tzref.log_enable(True)
    with pytest.raises(TypeError) as raised:
        engine.build_report(doc, {})
    assert raised.value.args[0][0] == "unknown variant type" and len(raised.value.args[0]) == 3
    with pytest.raises(TypeError) as raised:
        engine.build_report(5, "s")
    assert raised.value.args[0][0] == "can't build Document value from 'int'"
    assert logged_calls(tzref, ENGINE) == []
    tzref.throw_on(ENGINE, "call_000_BuildReport", "System.InvalidOperationException", "bad template")
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.InvalidOperationException\): bad template$"):
        engine.build_report(doc, "s")
    # the failing form is the one reached: the later ones are not tried
    assert [e.split("(")[0] for e in logged_calls(tzref, ENGINE) if "BuildReport" in e] == ["call_000_BuildReport"]
    with pytest.raises(TypeError):
        rep.ReportingEngine(1)


@pytest.mark.parametrize("args, kwargs, entry", [
    (("a.xml",), {}, "ctor_000_XmlDataSource('a.xml')"),
    ((io.BytesIO(b"<a/>"),), {}, "ctor_001_XmlDataSource(<python>)"),
    (("a.xml", None), {}, "ctor_002_XmlDataSource('a.xml', null)"),
    (("a.xml", "a.xsd"), {}, "ctor_002_XmlDataSource('a.xml', 'a.xsd')"),
    ((io.BytesIO(b""), None), {}, "ctor_003_XmlDataSource(<python>, null)"),
    (("a.xml", "OPTIONS"), {}, "ctor_004_XmlDataSource('a.xml', Tazvel.Mirvo.Reporting.XmlDataLoadOptions)"),
    ((io.BytesIO(b""), "OPTIONS"), {}, "ctor_005_XmlDataSource(<python>, Tazvel.Mirvo.Reporting.XmlDataLoadOptions)"),
    ((), {"xml_stream": io.BytesIO(b""), "options": "OPTIONS"},
     "ctor_005_XmlDataSource(<python>, Tazvel.Mirvo.Reporting.XmlDataLoadOptions)"),
    (("a.xml", "a.xsd", "OPTIONS"), {},
     "ctor_006_XmlDataSource('a.xml', 'a.xsd', Tazvel.Mirvo.Reporting.XmlDataLoadOptions)"),
    ((io.BytesIO(b""), io.BytesIO(b""), None), {}, "ctor_007_XmlDataSource(<python>, <python>, null)"),
])
def test_an_xml_source_takes_the_first_form_of_its_shape(rep, tzref, args, kwargs, entry):
    options = rep.XmlDataLoadOptions()
    options.always_generate_root_object = True
    fill = lambda v: options if isinstance(v, str) and v == "OPTIONS" else v
    tzref.log_enable(True)
    rep.XmlDataSource(*[fill(a) for a in args], **{k: fill(v) for k, v in kwargs.items()})
    assert logged_calls(tzref, XML_SOURCE) == [entry]


def test_csv_sources_and_their_options(rep, tzref, tmp_path):
    path = str(tmp_path / "data.csv")
    tzref.log_enable(True)
    options = rep.CsvDataLoadOptions(True)
    rep.CsvDataSource(path)
    rep.CsvDataSource(path, options)
    rep.CsvDataSource(io.BytesIO(b"a;b"))
    rep.CsvDataSource(csv_stream=io.BytesIO(b"a;b"), options=options)
    assert logged_calls(tzref, CSV_SOURCE) == [
        "ctor_000_CsvDataSource('%s')" % path,
        "ctor_001_CsvDataSource('%s', Tazvel.Mirvo.Reporting.CsvDataLoadOptions)" % path,
        "ctor_002_CsvDataSource(<python>)",
        "ctor_003_CsvDataSource(<python>, Tazvel.Mirvo.Reporting.CsvDataLoadOptions)"]
    assert logged_calls(tzref, CSV_OPTIONS) == ["ctor_001_CsvDataLoadOptions(true)"]
    with pytest.raises(TypeError) as raised:
        rep.CsvDataLoadOptions(1)
    assert raised.value.args[0][1] == "can't build bool from 'int'" and len(raised.value.args[0]) == 2
    with pytest.raises(TypeError) as raised:
        rep.CsvDataSource(path, rep.JsonDataLoadOptions())
    refused = "can't build CsvDataLoadOptions value from 'tazvel.mirvo.reporting.JsonDataLoadOptions'"
    assert refused in raised.value.args[0][1]


def test_none_takes_the_path_form_and_the_plain_options_take_no_argument(rep, tzref):
    tzref.log_enable(True)
    rep.JsonDataSource(None)
    assert logged_calls(tzref, JSON_SOURCE) == ["ctor_000_JsonDataSource(null)"]
    for make in (lambda: rep.JsonDataLoadOptions(1), lambda: rep.XmlDataLoadOptions(always_generate_root_object=True)):
        with pytest.raises(TypeError, match=r"^function takes at most 0"):
            make()


@pytest.mark.parametrize("make", [
    lambda rep, tmp: rep.JsonDataSource(tmp),  # a path object is no str
    lambda rep, tmp: rep.JsonDataSource(open(__file__)),  # a file in text mode is no binary stream
])
def test_a_json_source_refuses_a_path_object_and_a_text_file(rep, tzref, tmp_path, make):
    tzref.log_enable(True)
    with pytest.raises(TypeError) as raised:
        make(rep, tmp_path)
    texts = raised.value.args[0]
    assert len(texts) == 4 and texts[0].startswith("can't build String from")
    assert texts[1].startswith("can't build Stream from")
    assert logged_calls(tzref, JSON_SOURCE) == []


@pytest.mark.parametrize("value, error, message", [
    ("", TypeError, r"^string must contain one UTF-16 code unit$"),
    (";;", TypeError, r"^string must contain one UTF-16 code unit$"),
    ("\U0001F600", TypeError, r"^string must contain one UTF-16 code unit$"),
    ("\ud800", UnicodeEncodeError, r"surrogates not allowed"),  # a lone surrogate has no UTF-16 form
    (59, TypeError, r"^can't build Char from 'int'$"),
    (None, TypeError, r"^can't build Char from 'NoneType'$"),
    ("DELETE", AttributeError, r"does not support deletion of 'PROP' property$"),
])
@pytest.mark.parametrize("prop", ["delimiter", "quote_char", "comment_char"])
def test_the_csv_characters_are_one_code_unit(rep, tzref, value, error, message, prop):
    options = rep.CsvDataLoadOptions()
    assert_assignment_refused(tzref, options, prop, value, error, message.replace("PROP", prop))


def test_the_csv_characters_cross_as_one_code_unit(rep, tzref):
    options = rep.CsvDataLoadOptions()
    tzref.log_enable(True)
    options.delimiter = ";"
    options.quote_char = "\u00e9"
    options.comment_char = "#"
    options.has_headers = False
    assert logged_calls(tzref, CSV_OPTIONS) == ["set_Delimiter(59)", "set_QuoteChar(233)", "set_CommentChar(35)",
                                                "set_HasHeaders(false)"]
    assert (options.delimiter, options.quote_char, options.comment_char) == (";", "\u00e9", "#")


@pytest.mark.parametrize("prop, value, error, message", [
    ("simple_value_parse_mode", 1, TypeError, r"^can't build JsonSimpleValueParseMode value from 'int'$"),
    ("exact_date_time_parse_formats", 5, TypeError, r"^can't build IEnumerable value from 'int'$"),
    ("always_generate_root_object", 1, TypeError, r"^can't build bool from 'int'$"),
    ("preserve_spaces", "DELETE", AttributeError, r"does not support deletion of 'preserve_spaces' property$"),
])
def test_json_options_refusals(rep, tzref, prop, value, error, message):
    assert_assignment_refused(tzref, rep.JsonDataLoadOptions(), prop, value, error, message)


@pytest.mark.parametrize("value, logged", [(["a", "b"], "['a', 'b']"), ("ab", "['a', 'b']"), (None, "null")])
def test_json_date_formats_take_any_iterable_of_str(rep, tzref, value, logged):
    options = rep.JsonDataLoadOptions()
    tzref.log_enable(True)
    options.exact_date_time_parse_formats = value
    assert logged_calls(tzref, JSON_OPTIONS) == ["set_ExactDateTimeParseFormats(%s)" % logged]


def test_the_engine_options_take_flags_only(rep, tzref):
    engine = rep.ReportingEngine()
    assert_assignment_refused(tzref, engine, "options", 4, TypeError,
                              r"^can't build ReportBuildOptions value from 'int'$")
    assert_assignment_refused(tzref, engine, "missing_member_message", 4, TypeError, r"^can't build String from 'int'$")
    assert_assignment_refused(tzref, engine, "known_types", None, AttributeError)
    flags = rep.ReportBuildOptions
    assert list(flags.__members__) == ["NONE", "ALLOW_MISSING_MEMBERS", "REMOVE_EMPTY_PARAGRAPHS",
                                       "INLINE_ERROR_MESSAGES", "USE_LEGACY_HEADER_FOOTER_VISITING",
                                       "RESPECT_JPEG_EXIF_ORIENTATION", "UPDATE_FIELDS_SYNTAX_AWARE"]
    assert flags(3) == flags.ALLOW_MISSING_MEMBERS | flags.REMOVE_EMPTY_PARAGRAPHS and flags(0) is flags.NONE
    assert list(rep.JsonSimpleValueParseMode.__members__) == ["LOOSE", "STRICT"]


def test_the_reflection_switch_is_a_class_attribute_set_through_its_method(rep, tzref):
    engine_type = rep.ReportingEngine
    tzref.log_enable(True)
    for value in (False, True, False):
        engine_type.set_use_reflection_optimization(value)
        assert engine_type.use_reflection_optimization is value
        assert rep.ReportingEngine().use_reflection_optimization is value  # shared by every engine
    assert logged_calls(tzref, ENGINE)[:2] == ["setsa_UseReflectionOptimization(false)",
                                               "getsa_UseReflectionOptimization"]
    tzref.log_clear()
    for bad in (1, None, "yes"):
        with pytest.raises(TypeError, match=r"^can't build bool from '%s'$" % type(bad).__name__):
            engine_type.set_use_reflection_optimization(bad)
    with pytest.raises(TypeError):
        engine_type.set_use_reflection_optimization()
    with pytest.raises(TypeError):
        engine_type.set_use_reflection_optimization(value=True)
    with pytest.raises(TypeError, match=r"immutable type"):  # changed only through the method
        engine_type.use_reflection_optimization = True
    assert logged_calls(tzref, ENGINE) == []
    assert engine_type.use_reflection_optimization is False


def test_restricted_types_belong_to_the_engine_type(rep, mirvo, tzref):
    tzref.log_enable(True)
    rep.ReportingEngine.set_restricted_types(None)
    rep.ReportingEngine.set_restricted_types(types=[mirvo.Document])
    assert logged_calls(tzref, ENGINE)[0] == "call_000_SetRestrictedTypes(null)"
    assert type(rep.ReportingEngine.get_restricted_types()).__name__ == "_ArrayWrapper_5E200E95"
    with pytest.raises(TypeError, match=r"^can't build Array value from 'int'$"):
        rep.ReportingEngine.set_restricted_types(5)


def test_the_known_type_set(rep, mirvo, tzref, no_leaks):
    engine = rep.ReportingEngine()
    known = engine.known_types
    assert type(known) is rep.KnownTypeSet and engine.known_types is not known
    tzref.log_enable(True)
    known.add(mirvo.Document)
    known.remove(type=mirvo.Document)
    known.clear()
    assert logged_calls(tzref, KNOWN) == ["call_000_Add(System.Type)", "call_000_Remove(System.Type)",
                                          "call_000_Clear()"]
    with pytest.raises(TypeError, match=r"^can't build Type value from 'str'$"):
        known.add("Document")
    with pytest.raises(TypeError):
        len(known)
    assert known.count == 0 and list(known) == []
    push_objects(tzref, known, "System.Type", ["first", "second"])
    assert known.count == 2
    items = list(known)
    assert [type(t).__name__ for t in items] == ["Type", "Type"]
    assert type(items[0]).__module__.startswith("tazvel.selvane")
    with pytest.raises(TypeError, match=r"^type has no available constructor$"):
        rep.KnownTypeSet()
    del engine, known, items


@pytest.mark.parametrize("hidden, chained", [
    (ENGINE + ".setsa_UseReflectionOptimization", False),
    (ENGINE + ".btp_IsAssignable", False),
])
def test_an_unusable_engine_guards_its_creation_and_its_static_members(hidden, chained):
    outcomes = guard_outcomes("""
        cls = m.reporting.ReportingEngine
        attempts += [cls, lambda: cls.use_reflection_optimization, lambda: cls.set_use_reflection_optimization(True),
                     cls.get_restricted_types, lambda: cls.set_restricted_types(None), cls._type_of]
        """, hidden)
    assert len(outcomes) == 6
    assert_guarded(outcomes, hidden, chained)


@pytest.mark.parametrize("hidden, names, chained", [
    ("Tazvel.Braxil.Generic.SiApiEnumerable_5E200E95.GetEnumerator", ["KnownTypeSet"], True),
    (CSV_OPTIONS + ".get_CommentChar", ["CsvDataLoadOptions"], False),
    (JSON_SOURCE + ".ctor_003_JsonDataSource", ["JsonDataSource"], False),
])
def test_an_unusable_host_guards_its_type(hidden, names, chained):
    assert_types_guarded("reporting", names, hidden, chained)


def test_an_options_converter_of_an_unusable_type_refuses_another_bound_object():
    # the converter meets a bound object of another type: its type's gate runs
    # and the binding error stands among the overloads' messages
    outcomes = guard_outcomes("""
        options = m.reporting.JsonDataLoadOptions()
        attempts += [lambda: m.reporting.XmlDataSource("a.xml", options),
                     lambda: m.reporting.XmlDataSource("a.xml", None)]
        """, REPORTING + "WrpCs_XmlDataL_12576758.get_AlwaysGenerateRootObject")
    assert "Method 'get_AlwaysGenerateRootObject' not found" in outcomes[0][0]
    assert outcomes[1] is None  # None needs no options type: the schema path form takes it
