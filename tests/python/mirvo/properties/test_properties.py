"""Document properties: custom properties of each value type added and read
back, the overload order of add and its refusals, a property's object value
both ways, the collections' item access, and the built-in properties read
and written with their converters' refusals."""
import datetime
import decimal
import enum

import pytest

from conftest import (assert_assignment_refused, assert_bounded_items, assert_types_guarded, guard_outcomes,
                      logged_calls, resizable)

PROPERTIES = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Properties."
CUSTOM = PROPERTIES + "WrpCs_CustomDo_F0017028"
BUILT_IN = PROPERTIES + "WrpCs_BuiltInD_32B1194D"
PROPERTY = PROPERTIES + "WrpCs_Document_CD53AA95"

WHEN = datetime.datetime(2020, 1, 2, 3, 4, 5)
WHEN_TICKS = 637135310450000000
MIDNIGHT_TICKS = 637135200000000000
UTC_MARKER = 1 << 62


class Sized(enum.IntEnum):
    """Enumeration members are ints to the integer and double forms, each
    as far as its range goes."""
    SMALL = 3
    BIG = 2**40


class Counted(int):
    """An int subclass that is no enumeration: no integer form takes it."""


@pytest.fixture
def props(mirvo):
    return mirvo.properties


# value given, the form of add it reaches with the value as the stand-in
# logs it, the property type it is kept as, and its reading back
@pytest.mark.parametrize("value, entry, kind, read", [
    ("text", "call_000_Add('name', 'text')", "STRING", lambda p: p.value == "text"),
    (None, "call_000_Add('name', null)", "STRING", lambda p: p.value is None),
    (7, "call_001_Add('name', 7)", "NUMBER", lambda p: p.value == 7 and p.to_int() == 7),
    (-2**31, "call_001_Add('name', -2147483648)", "NUMBER", lambda p: p.to_int() == -2**31),
    (WHEN, "call_002_Add('name', %d)" % WHEN_TICKS, "DATE_TIME", lambda p: p.to_date_time() == WHEN),
    (WHEN.date(), "call_002_Add('name', %d)" % MIDNIGHT_TICKS, "DATE_TIME",
     lambda p: p.to_date_time() == datetime.datetime(2020, 1, 2)),
    (True, "call_003_Add('name', true)", "BOOLEAN", lambda p: p.value is True and p.to_bool() is True),
    (False, "call_003_Add('name', false)", "BOOLEAN", lambda p: p.to_bool() is False),
    (0.5, "call_004_Add('name', 0.500000)", "DOUBLE", lambda p: p.value == 0.5 and p.to_double() == 0.5),
    (2**31, "call_004_Add('name', 2147483648.000000)", "DOUBLE", lambda p: p.to_double() == 2.0**31),
    (2**64 - 1, "call_004_Add('name', 18446744073709551616.000000)", "DOUBLE", lambda p: p.to_double() == 2.0**64),
    (Sized.SMALL, "call_001_Add('name', 3)", "NUMBER", lambda p: p.to_int() == 3),
    (Sized.BIG, "call_004_Add('name', 1099511627776.000000)", "DOUBLE", lambda p: p.to_double() == 2.0**40),
])
def test_a_custom_property_of_each_value_type_is_added_and_read_back(props, doc, tzref, no_leaks, value, entry, kind,
                                                                      read):
    custom = doc.custom_document_properties
    assert type(custom) is props.CustomDocumentProperties
    tzref.log_enable(True)
    added = custom.add("name", value)
    assert logged_calls(tzref, CUSTOM) == [entry]
    assert type(added) is props.DocumentProperty
    assert added.name == "name" and added.type is getattr(props.PropertyType, kind)
    assert read(added)
    # the collection holds it: by index, by name, by iteration
    assert custom.count == 1
    found = custom.get_by_name("name")
    assert type(found) is props.DocumentProperty and found.name == "name" and read(found)
    assert read(custom[0]) and [p.name for p in custom] == ["name"]
    assert custom.get_by_name("other") is None
    del custom, added, found


def test_add_by_keyword_and_a_link_to_content(props, doc, tzref):
    custom = doc.custom_document_properties
    tzref.log_enable(True)
    custom.add(value=3, name="k")
    linked = custom.add_link_to_content(name="linked", link_source="bookmark")
    assert logged_calls(tzref, CUSTOM) == ["call_001_Add('k', 3)", "call_000_AddLinkToContent('linked', 'bookmark')"]
    assert linked.is_link_to_content is True and linked.link_source == "bookmark" and linked.name == "linked"
    assert [p.name for p in custom] == ["k", "linked"]
    with pytest.raises(TypeError, match=r"^can't build String from 'int'$"):
        custom.add_link_to_content("x", 5)


def messages(got):
    return ["can't build String from '%s'" % got, "integer argument expected, got '%s'" % got,
            "can't build DateTime from '%s'" % got, "can't build bool from '%s'" % got,
            "numeric argument expected, got '%s'" % got]


# what no form of add takes: the list of the five forms' messages in order
@pytest.mark.parametrize("args, kwargs, expected", [
    (("name", b"raw"), {}, messages("bytes")),
    (("name", decimal.Decimal("1.5")), {}, messages("decimal.Decimal")),
    (("name", [1]), {}, messages("list")),
    (("name", Counted(7)), {}, messages("Counted")),
    (("name", 2**64), {}, [messages("int")[0], "", messages("int")[2], messages("int")[3], ""]),
    ((5, "text"), {}, ["can't build String from 'int'"] * 5),
    (("name",), {}, ["function missing required argument 'value' (pos 2)"] * 5),
    ((), {"name": "n", "other": 1}, ["function missing required argument 'value' (pos 2)"] * 5),
])
def test_a_value_no_form_of_add_takes_is_refused_with_every_message(doc, tzref, args, kwargs, expected):
    custom = doc.custom_document_properties
    tzref.log_enable(True)
    with pytest.raises(TypeError) as raised:
        custom.add(*args, **kwargs)
    messages_given = raised.value.args[0]
    assert len(messages_given) == 5
    for given, wanted in zip(messages_given, expected):
        assert given.startswith(wanted), (given, wanted)
    assert logged_calls(tzref, CUSTOM) == []
    assert custom.count == 0


@pytest.mark.parametrize("value, logged", [
    (None, "null"), ("text", "'text'"), (7, "7"), (True, "true"), (0.25, "0.250000"), (b"raw", "<python>"),
    ([1, "a"], "<python>"),
    # an int of each width the integer reader tells, the unsigned 64 bits too
    (-2**31, "-2147483648"), (2**31, "2147483648"), (-2**63, "-9223372036854775808"),
    (2**63 - 1, "9223372036854775807"), (2**63, "9223372036854775808"), (2**64 - 1, "18446744073709551615"),
])
def test_a_property_value_is_given_through_the_object_conversion_and_read_back(props, managed, tzref, value, logged):
    prop = managed(props.DocumentProperty, "Tazvel.Mirvo.Properties.DocumentProperty")
    tzref.log_enable(True)
    prop.value = value
    assert logged_calls(tzref, PROPERTY) == ["set_Value(%s)" % logged]
    assert prop.value == value and type(prop.value) is type(value)


# a value the object conversion takes but the managed side cannot read: the
# reader's error stays as the cause of the managed failure
@pytest.mark.parametrize("value, error", [
    ("\ud800", r"not a string \(caused by UnicodeEncodeError: 'utf-16' codec can't encode character '\\ud800'"),
    (2**64, r"not an integer \(caused by TypeError: can't build integer value from 'int'\)$"),
    (-2**63 - 1, r"not an integer \(caused by TypeError: can't build integer value from 'int'\)$"),
])
def test_a_property_value_the_managed_side_cannot_read_fails_with_its_cause(props, managed, value, error):
    prop = managed(props.DocumentProperty, "Tazvel.Mirvo.Properties.DocumentProperty")
    prop.value = "kept"
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System\.InvalidCastException\): " + error):
        prop.value = value
    assert prop.value == "kept"


def test_a_property_value_refuses_what_the_object_conversion_does_not_take(props, managed, tzref):
    prop = managed(props.DocumentProperty, "Tazvel.Mirvo.Properties.DocumentProperty")
    assert_assignment_refused(tzref, prop, "value", {}, TypeError, "^unknown variant type$")
    assert_assignment_refused(tzref, prop, "value", "DELETE", AttributeError,
                              r"^'tazvel\.mirvo\.properties\.DocumentProperty' object does not support deletion "
                              r"of 'value' property$")
    for name in ("name", "type", "link_source", "is_link_to_content"):
        with pytest.raises(AttributeError):
            setattr(prop, name, None)


def test_the_property_collections_index_by_32_bit_index_only(props, doc, tzref):
    for collection in (doc.custom_document_properties, doc.built_in_document_properties):
        assert_bounded_items(collection, 0)
        with pytest.raises(TypeError):
            collection["title"]
        with pytest.raises(OverflowError, match=r"^value '2147483648' is out of the INT32 range$"):
            collection.remove_at(2**31)
        with pytest.raises(TypeError, match=r"^can't build String from 'bytes'$"):
            collection.contains(b"x")
    custom = doc.custom_document_properties
    custom.add("a", 1)
    custom.add("b", "x")
    assert [type(p) for p in custom] == [props.DocumentProperty] * 2
    # membership walks the items and compares each with the operand
    elsewhere = type(doc)().custom_document_properties.add("b", "x")
    assert custom.get_by_name("b") in custom and elsewhere not in custom
    assert_bounded_items(custom, 2)
    with pytest.raises(TypeError):
        props.DocumentPropertyCollection()


def test_a_collection_finds_and_removes_its_properties_by_name_and_index(props, doc, tzref, no_leaks):
    custom = doc.custom_document_properties
    for name, value in (("a", 1), ("b", "x"), ("c", 0.5)):
        custom.add(name, value)
    tzref.log_enable(True)
    assert [custom.contains(n) for n in ("a", "b", "c", "x", None)] == [True, True, True, False, False]
    assert [custom.index_of(n) for n in ("a", "b", "c", "x")] == [0, 1, 2, -1]
    assert logged_calls(tzref, PROPERTIES + "WrpCs_Document_D3F21056")[:2] == ["call_000_Contains('a')",
                                                                                "call_000_Contains('b')"]
    custom.remove("b")
    custom.remove("x")  # no property of the name: nothing to remove
    assert [p.name for p in custom] == ["a", "c"] and custom.count == 2 and custom.index_of("c") == 1
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System\.ArgumentOutOfRangeException\)"):
        custom.remove_at(2)
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System\.ArgumentOutOfRangeException\)"):
        custom.remove_at(-1)
    custom.remove_at(0)
    assert [p.name for p in custom] == ["c"] and custom[0].value == 0.5
    custom.add("d", True)
    custom.clear()
    assert custom.count == 0 and list(custom) == [] and not custom.contains("c")


def test_the_enumerations(props):
    security = props.DocumentSecurity
    both = security.READ_ONLY_RECOMMENDED | security.PASSWORD_PROTECTED
    assert both == 3 and security(3) == both and isinstance(both, security)
    assert list(security.__members__) == ["NONE", "PASSWORD_PROTECTED", "READ_ONLY_RECOMMENDED", "READ_ONLY_ENFORCED",
                                          "READ_ONLY_EXCEPT_ANNOTATIONS"]
    kind = props.PropertyType
    assert kind(3) is kind.NUMBER and (kind.STRING_ARRAY, kind.OBJECT_ARRAY) == (5, 6)
    assert [m.value for m in kind] == list(range(9))
    with pytest.raises(ValueError):
        kind(9)


UTC = datetime.timezone.utc

# property, value set, the setter's logged argument, what reading gives back
BUILT_IN_VALUES = [
    ("author", "someone", "'someone'", "someone"),
    ("title", None, "null", None),
    ("pages", 12, "12", 12),
    ("words", -2**31, "-2147483648", -2**31),
    ("links_up_to_date", True, "true", True),
    ("created_time", WHEN, str(WHEN_TICKS), WHEN),
    ("last_printed", WHEN.date(), str(MIDNIGHT_TICKS), datetime.datetime(2020, 1, 2)),
    ("thumbnail", bytearray(b"ab"), "<bytes>", bytearray(b"ab")),  # its view is released after the call
    ("thumbnail", memoryview(b"cd"), "<bytes>", bytearray(b"cd")),
    ("thumbnail", None, "null", None),
    ("titles_of_parts", ["a", "b"], "['a', 'b']", None),
    ("titles_of_parts", ("a",), "['a']", None),
    ("heading_pairs", [1, "x"], "[1, 'x']", None),
]


@pytest.mark.parametrize("name, value, logged, back", BUILT_IN_VALUES)
def test_built_in_properties_are_written_and_read(props, doc, tzref, name, value, logged, back):
    built_in = doc.built_in_document_properties
    assert type(built_in) is props.BuiltInDocumentProperties
    tzref.log_enable(True)
    setattr(built_in, name, value)
    assert logged_calls(tzref, BUILT_IN) == ["set_%s(%s)" % ("".join(w.title() for w in name.split("_")), logged)]
    if isinstance(value, bytearray):
        assert resizable(value)
    got = getattr(built_in, name)
    if back is not None or value is None:
        assert got == back and type(got) is type(back)


def test_security_takes_flags_only_and_reads_them_back(props, doc, tzref):
    built_in = doc.built_in_document_properties
    security = props.DocumentSecurity
    tzref.log_enable(True)
    built_in.security = security.READ_ONLY_ENFORCED
    built_in.security = security.READ_ONLY_RECOMMENDED | security.PASSWORD_PROTECTED
    assert logged_calls(tzref, BUILT_IN) == ["set_Security(4)", "set_Security(3)"]
    assert built_in.security == security.READ_ONLY_RECOMMENDED | security.PASSWORD_PROTECTED


def test_an_aware_time_is_given_as_utc(doc, tzref):
    built_in = doc.built_in_document_properties
    tzref.log_enable(True)
    plus_one = datetime.timezone(datetime.timedelta(hours=1))
    built_in.last_saved_time = datetime.datetime(2020, 1, 2, 4, 4, 5, tzinfo=plus_one)
    (entry,) = logged_calls(tzref, BUILT_IN)
    assert entry.startswith("set_LastSavedTime(") and int(entry[18:-1]) == WHEN_TICKS | UTC_MARKER


@pytest.mark.parametrize("name, value, error, message", [
    ("pages", True, TypeError, r"^integer argument expected, got 'bool'$"),
    ("pages", 2**31, OverflowError, r"^value '2147483648' is out of the INT32 range$"),
    ("links_up_to_date", 1, TypeError, r"^can't build bool from 'int'$"),
    ("security", 4, TypeError, r"^can't build DocumentSecurity value from 'int'$"),
    ("title", b"x", TypeError, r"^can't build String from 'bytes'$"),
    ("created_time", "2020", TypeError, r"^can't build DateTime from 'str'$"),
    ("thumbnail", 5, TypeError, r"^can't build byte\[\] from 'int'$"),
    ("thumbnail", memoryview(b"abcd")[::2], BufferError, r"^buffer is not contiguous$"),
    ("titles_of_parts", 5, TypeError, r"^can't build Array value from 'int'$"),
    ("heading_pairs", 5, TypeError, r"^can't build Array value from 'int'$"),
    ("author", "DELETE", AttributeError,
     r"^'tazvel\.mirvo\.properties\.BuiltInDocumentProperties' object does not support deletion of 'author' property$"),
    ("titles_of_parts", "DELETE", AttributeError, r"deletion of 'titles_of_parts' property$"),
    ("scale_crop", True, AttributeError, None),
    ("shared_document", True, AttributeError, None),
    ("hyperlinks_changed", True, AttributeError, None),
])
def test_built_in_properties_refuse_with_their_converters_texts(doc, tzref, name, value, error, message):
    assert_assignment_refused(tzref, doc.built_in_document_properties, name, value, error, message)


def test_built_in_read_only_flags_read_as_bool(doc):
    built_in = doc.built_in_document_properties
    assert [getattr(built_in, n) for n in ("scale_crop", "shared_document", "hyperlinks_changed")] == [False] * 3
    assert built_in.get_by_name("Title") is None and built_in.count == 0


@pytest.mark.parametrize("hidden, names, chained", [
    (PROPERTIES + "WrpCs_Document_D3F21056.get_Count", ["DocumentPropertyCollection"], False),
    (PROPERTIES + "WrpCs_Document_D3F21056.get_Count", ["BuiltInDocumentProperties", "CustomDocumentProperties"], True),
    ("Tazvel.Braxil.Generic.SiApiEnumerable_28B3770E.GetEnumerator",
     ["DocumentPropertyCollection", "BuiltInDocumentProperties", "CustomDocumentProperties"], True),
    (CUSTOM + ".call_004_Add", ["CustomDocumentProperties"], False),
    (PROPERTY + ".set_Value", ["DocumentProperty"], False),
])
def test_an_unusable_host_guards_its_type_and_the_sets_below_it(hidden, names, chained):
    assert_types_guarded("properties", names, hidden, chained)


def test_a_document_whose_property_set_cannot_bind_refuses_to_give_it():
    outcomes = guard_outcomes("""
        doc = m.Document()
        attempts += [lambda: doc.custom_document_properties, lambda: doc.built_in_document_properties]
        """, BUILT_IN + ".set_Words")
    assert outcomes[0] is None
    assert "Method 'set_Words' not found" in outcomes[1][0]
