"""A document's custom XML parts beyond the shared pattern: the collection
edited, searched by id, cloned and iterated; a part's id, data and its
64-bit checksum; the schema list of strings; the custom XML properties;
and the item protocol of every collection of these types, with content."""
import pytest

from conftest import assert_bounded_items, logged_calls, resizable

PARTS = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Markup.WrpCs_CustomXm_7E60B32F"
PART = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Markup.WrpCs_CustomXm_10BB2539"


def new_part(mk, id, data=None):
    part = mk.CustomXmlPart()
    part.id = id
    part.data = data
    return part


def test_parts_of_a_document_added_found_cloned_and_iterated(mirvo, doc, logged, no_leaks):
    mk = mirvo.markup
    parts = doc.custom_xml_parts
    assert type(parts) is mk.CustomXmlPartCollection and parts.count == 0
    first, second = new_part(mk, "{A}", b"<a/>"), new_part(mk, "{B}", b"<b/>")
    assert parts.add(first) is None
    assert parts.add(part=second) is None
    assert parts.count == 2 and [p.id for p in parts] == ["{A}", "{B}"]
    assert all(type(p) is mk.CustomXmlPart for p in parts)
    found = parts.get_by_id("{B}")
    assert type(found) is mk.CustomXmlPart and found == second and found.data == bytearray(b"<b/>")
    assert parts.get_by_id(id="{none}") is None
    # a clone holds copies: the same ids and data, other objects
    copy = parts.clone()
    assert type(copy) is mk.CustomXmlPartCollection and copy.count == 2
    assert [(p.id, bytes(p.data)) for p in copy] == [("{A}", b"<a/>"), ("{B}", b"<b/>")]
    assert copy[0] != first and copy.get_by_id("{A}") != first
    copy.remove_at(0)
    assert copy.count == 1 and parts.count == 2
    # the second form makes the part from an id and XML text and gives it back
    logged.log_clear()
    made = parts.add("{C}", "<c/>")
    assert type(made) is mk.CustomXmlPart
    assert logged_calls(logged, PARTS) == ["call_001_Add('{C}', '<c/>')"]
    made = parts.add(xml=None, id="{D}")
    assert type(made) is mk.CustomXmlPart
    parts.remove_at(index=0)
    assert [p.id for p in parts] == ["{B}"]
    parts.clear()
    assert parts.count == 0 and list(parts) == []
    doc.custom_xml_parts = copy
    assert [p.id for p in doc.custom_xml_parts] == ["{B}"]
    del parts, first, second, found, copy, made


def test_adding_a_part_wrongly(mirvo, doc, logged, no_leaks):
    mk = mirvo.markup
    parts = doc.custom_xml_parts
    # neither form takes an int: one error naming both refusals, in order
    with pytest.raises(TypeError) as refused:
        parts.add(5)
    assert refused.value.args == (["can't build CustomXmlPart value from 'int'", "can't build String from 'int'"],)
    with pytest.raises(TypeError):
        parts.add(mk.CustomXmlPart(), "<x/>")
    # a null part reaches the managed side, which refuses it
    logged.log_clear()
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.ArgumentNullException\)"):
        parts.add(None)
    assert logged_calls(logged, PARTS) == ["call_000_Add(null)"]
    assert parts.count == 0
    with pytest.raises(TypeError, match=r"^can't build String from 'bytes'$"):
        parts.get_by_id(b"{A}")
    with pytest.raises(TypeError):
        parts.clone(True)
    with pytest.raises(TypeError, match=r"^can't build CustomXmlPartCollection value from 'list'$"):
        doc.custom_xml_parts = []
    del parts


@pytest.mark.parametrize("value, sent", [
    (b"<a/>", b"<a/>"),
    (bytearray(b"<b/>"), b"<b/>"),
    (memoryview(b"<c/>"), b"<c/>"),
    (memoryview(b"x<d/>y")[1:-1], b"<d/>"),
])
def test_part_data_takes_contiguous_buffers(mirvo, value, sent, no_leaks):
    part = mirvo.markup.CustomXmlPart()
    part.data = value
    assert type(part.data) is bytearray and part.data == sent


@pytest.mark.parametrize("value, error, message", [
    ("<a/>", TypeError, r"^can't build byte\[\] from 'str'$"),
    (5, TypeError, r"^can't build byte\[\] from 'int'$"),
    (memoryview(b"abcdef")[::2], BufferError, r"^buffer is not contiguous$"),
])
def test_part_data_refuses_other_values(mirvo, logged, value, error, message, no_leaks):
    part = mirvo.markup.CustomXmlPart()
    logged.log_clear()
    with pytest.raises(error, match=message):
        part.data = value
    assert logged_calls(logged, PART) == []


@pytest.mark.parametrize("name, cls", [("CustomXmlPart", PART),
                                       ("CustomPart", "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Markup.WrpCs_CustomPa_59A4A24D")])
def test_part_data_lets_the_buffer_go(mirvo, tzref, name, cls, no_leaks):
    # the view the setter takes is released after the call, after a call
    # the managed side failed and after a view it refused
    part = getattr(mirvo.markup, name)()
    data = bytearray(b"abcdef")
    part.data = data
    assert resizable(data)
    tzref.throw_on(cls, "set_Data", "System.IO.IOException", "full")
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.IO.IOException\): full$"):
        part.data = data
    assert resizable(data)
    tzref.clear_throws()
    view = memoryview(data)[::2]
    with pytest.raises(BufferError, match=r"^buffer is not contiguous$"):
        part.data = view
    view.release()
    assert resizable(data) and bytes(part.data) == b"abcdef"


def test_part_properties(mirvo, logged, no_leaks):
    mk = mirvo.markup
    part = mk.CustomXmlPart()
    part.id = "{1}"
    part.data = None  # a byte-array record without data
    assert logged_calls(logged, PART)[-1] == "set_Data(null)"
    assert part.id == "{1}"
    assert type(part.schemas) is mk.CustomXmlSchemaCollection
    copy = part.clone()
    assert type(copy) is mk.CustomXmlPart and copy != part and copy.id == "{1}"
    for name in ("id", "data"):
        with pytest.raises(AttributeError, match=r"^'tazvel.mirvo.markup.CustomXmlPart' object does not support "
                                                 r"deletion of '%s' property$" % name):
            delattr(part, name)
    for name in ("schemas", "data_checksum"):
        with pytest.raises(AttributeError):
            setattr(part, name, None)
    with pytest.raises(TypeError, match=r"^can't build String from 'int'$"):
        part.id = 1
    with pytest.raises(TypeError):
        mk.CustomXmlPart("{1}")
    del part, copy


def test_the_checksum_spans_64_bits(mirvo, no_leaks):
    part = mirvo.markup.CustomXmlPart()
    sums = set()
    for data in (None, b"", b"<a/>", b"<a>1</a>", b"<a>2</a>", bytes(range(256))):
        part.data = data
        checksum = part.data_checksum
        assert type(checksum) is int and -2**63 <= checksum < 2**63
        sums.add(checksum)
    # the stand-in's checksums fill the whole signed range: they reach
    # beyond 32 bits, both signs, and come back unchanged
    assert any(s >= 2**31 for s in sums) and any(s < -2**31 for s in sums)
    assert len(sums) == 5  # no data and empty data agree
    part.data = b"<a/>"
    assert part.data_checksum == part.clone().data_checksum


def test_schema_list_read_and_edited(mirvo, logged, no_leaks):
    mk = mirvo.markup
    schemas = mk.CustomXmlPart().schemas
    assert schemas.count == 0 and list(schemas) == []
    schemas.add("urn:a")
    schemas.add(value="urn:b")
    schemas.add("urn:c")
    assert schemas.count == 3 and list(schemas) == ["urn:a", "urn:b", "urn:c"]
    assert [schemas.index_of("urn:b"), schemas.index_of(value="urn:x")] == [1, -1]
    schemas.remove(name="urn:a")
    assert list(schemas) == ["urn:b", "urn:c"]
    copy = schemas.clone()
    assert type(copy) is mk.CustomXmlSchemaCollection and list(copy) == ["urn:b", "urn:c"]
    schemas[0] = "urn:z"
    assert schemas[0] == "urn:z" and list(copy) == ["urn:b", "urn:c"]
    # a null string is a string collection's item too
    schemas[1] = None
    assert schemas[1] is None
    with pytest.raises(TypeError, match=r"^can't build String from 'int'$"):
        schemas[0] = 5
    with pytest.raises(TypeError, match=r"^can't build String from 'int'$"):
        schemas.add(5)
    schemas.remove_at(0)
    assert list(schemas) == [None]
    schemas.clear()
    assert schemas.count == 0
    with pytest.raises(TypeError):
        schemas.remove(value="urn:b")
    del schemas, copy


def test_custom_xml_properties(mirvo, managed, logged, no_leaks):
    mk = mirvo.markup
    first = mk.CustomXmlProperty("a", "urn:u", "1")
    second = mk.CustomXmlProperty(value="2", uri="urn:v", name="b")
    assert (second.name, second.uri, second.value) == ("b", "urn:v", "2")
    second.uri, second.value = None, "3"
    assert (second.uri, second.value) == (None, "3")
    with pytest.raises(AttributeError):
        first.name = "c"
    with pytest.raises(TypeError):
        mk.CustomXmlProperty()
    with pytest.raises(TypeError):
        mk.CustomXmlProperty("a", "urn:u")
    with pytest.raises(TypeError, match=r"^can't build String from 'int'$"):
        mk.CustomXmlProperty("a", 1, "1")
    properties = managed(mk.CustomXmlPropertyCollection, "Tazvel.Mirvo.Markup.CustomXmlPropertyCollection")
    properties.add(first)
    properties.add(property=second)
    assert properties.count == 2 and [p.name for p in properties] == ["a", "b"]
    assert properties.get_by_name("b") == second and properties.get_by_name(name="x") is None
    assert type(properties[0]) is mk.CustomXmlProperty and properties[0] == first
    with pytest.raises(TypeError, match=r"^can't build CustomXmlProperty value from 'str'$"):
        properties.add("a")
    logged.log_clear()
    assert type(properties.contains("a")) is bool and type(properties.index_of_key(name="a")) is int
    properties.remove("a")
    assert logged_calls(logged, "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Markup.WrpCs_CustomXm_1EC6F584") == [
        "call_000_Contains('a')", "call_000_IndexOfKey('a')", "call_000_Remove('a')"]
    properties.remove_at(0)
    assert [p.name for p in properties] == ["b"]
    properties.clear()
    assert properties.count == 0
    del first, second, properties


@pytest.mark.parametrize("name", ["CustomXmlPropertyCollection", "CustomXmlSchemaCollection", "XmlMapping"])
def test_types_only_managed_results_make(mirvo, name):
    with pytest.raises(TypeError, match=r"^type has no available constructor$"):
        getattr(mirvo.markup, name)()


def filled_parts(mk, doc):
    parts = doc.custom_xml_parts
    for id in ("{A}", "{B}"):
        parts.add(new_part(mk, id))
    return parts, new_part(mk, "{N}")


def filled_custom_parts(mk, doc):
    parts = doc.package_custom_parts
    for name in ("a", "b"):
        part = mk.CustomPart()
        part.name = name
        parts.add(part)
    return parts, mk.CustomPart()


def filled_schemas(mk, doc):
    schemas = mk.CustomXmlPart().schemas
    schemas.add("urn:a")
    schemas.add("urn:b")
    return schemas, "urn:n"


def filled_properties(mk, doc):
    import _wrapprobe
    import tzref

    properties = _wrapprobe.wrap_sealed(tzref.new_object("Tazvel.Mirvo.Markup.CustomXmlPropertyCollection"),
                                        mk.CustomXmlPropertyCollection)
    for name in ("a", "b"):
        properties.add(mk.CustomXmlProperty(name, "urn:u", name))
    return properties, None


# (collection with two items, its Python type name, the element's refusal
# of an int, or None for a collection whose items cannot be set)
COLLECTIONS = [
    (filled_parts, "CustomXmlPartCollection", "can't build CustomXmlPart value from 'int'"),
    (filled_custom_parts, "CustomPartCollection", "can't build CustomPart value from 'int'"),
    (filled_schemas, "CustomXmlSchemaCollection", "can't build String from 'int'"),
    (filled_properties, "CustomXmlPropertyCollection", None),
]


@pytest.mark.parametrize("fill, name, refusal", COLLECTIONS, ids=[c[1] for c in COLLECTIONS])
def test_item_access_with_content(mirvo, doc, logged, fill, name, refusal, no_leaks):
    mk = mirvo.markup
    items, new = fill(mk, doc)
    before = list(items)
    assert len(before) == 2 and items[0] == before[0] and items[1] == before[1]
    # the end the managed indexer reports; -1 reaches it as it is (no
    # length slot turns it into the last item)
    assert_bounded_items(items, 2)
    # an index beyond 32 bits is refused before the indexer is called and,
    # on assignment, before the value is converted
    logged.log_clear()
    for index in (2**31, -2**31 - 1):
        overflow = r"^the index \(%d\) is out of the INT32 range$" % index
        with pytest.raises(OverflowError, match=overflow):
            items[index]
        if refusal is not None:
            with pytest.raises(OverflowError, match=overflow):
                items[index] = 5
    assert [e for e in logged.log() if ".btp_Sq" in e] == []
    if refusal is None:
        with pytest.raises(TypeError, match=r"^'tazvel.mirvo.markup.%s' object does not support item assignment$" % name):
            items[0] = new
        with pytest.raises(TypeError, match=r"^'tazvel.mirvo.markup.%s' object doesn't support item deletion$" % name):
            del items[0]
        return
    items[1] = new
    assert items[1] == new and items[0] == before[0] and items.count == 2
    with pytest.raises(IndexError, match=r"^list index out of range$"):
        items[2] = new
    with pytest.raises(IndexError, match=r"^list index out of range$"):
        items[-1] = new
    with pytest.raises(OverflowError, match=r"^the index \(2147483648\) is out of the INT32 range$"):
        items[2**31] = new
    with pytest.raises(OverflowError, match=r"^the index \(-2147483649\) is out of the INT32 range$"):
        items[-2**31 - 1] = new
    with pytest.raises(TypeError, match="^%s$" % refusal.replace("[", r"\[")):
        items[0] = 5
    # deletion is refused before the index is looked at
    for index in (0, -7, 2**40):
        with pytest.raises(TypeError, match=r"^'tazvel.mirvo.markup.%s' object does not support item deletion$" % name):
            del items[index]
    assert items.count == 2 and items[0] == before[0]
    del items, new, before
