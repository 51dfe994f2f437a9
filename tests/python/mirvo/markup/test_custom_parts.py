"""The custom parts of a document package beyond the shared pattern: a
part's values, and its collection edited, cloned and iterated."""
import pytest

from conftest import logged_calls

PARTS = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Markup.WrpCs_CustomPa_87E9B651"


def new_part(mk, name, data=b""):
    part = mk.CustomPart()
    part.name = name
    part.relationship_type = "urn:rel"
    part.content_type = "application/xml"
    part.data = data
    return part


def test_part_values(mirvo, no_leaks):
    mk = mirvo.markup
    part = new_part(mk, "/custom/a.xml", memoryview(b"<a/>"))
    assert (part.name, part.relationship_type, part.content_type) == ("/custom/a.xml", "urn:rel", "application/xml")
    assert type(part.data) is bytearray and part.data == b"<a/>"
    for value in (True, False):
        part.is_external = value
        assert part.is_external is value
    with pytest.raises(TypeError, match=r"^can't build bool from 'int'$"):
        part.is_external = 1
    with pytest.raises(TypeError, match=r"^can't build byte\[\] from 'str'$"):
        part.data = "<a/>"
    copy = part.clone()
    assert type(copy) is mk.CustomPart and copy != part
    assert (copy.name, bytes(copy.data), copy.is_external) == ("/custom/a.xml", b"<a/>", False)
    for name in ("name", "relationship_type", "is_external", "content_type", "data"):
        with pytest.raises(AttributeError, match=r"^'tazvel.mirvo.markup.CustomPart' object does not support "
                                                 r"deletion of '%s' property$" % name):
            delattr(part, name)
    for cls in (mk.CustomPart, mk.CustomPartCollection):
        with pytest.raises(TypeError):
            cls(None)
    del part, copy


def test_package_parts_edited(mirvo, doc, logged, no_leaks):
    mk = mirvo.markup
    parts = doc.package_custom_parts
    assert type(parts) is mk.CustomPartCollection and parts.count == 0
    first, second = new_part(mk, "a"), new_part(mk, "b")
    parts.add(first)
    parts.add(part=second)
    assert [p.name for p in parts] == ["a", "b"] and all(type(p) is mk.CustomPart for p in parts)
    parts[0] = second
    assert parts[0] == second and parts.count == 2
    copy = parts.clone()
    assert type(copy) is mk.CustomPartCollection and [p.name for p in copy] == ["b", "b"] and copy[0] != second
    parts.remove_at(index=1)
    assert [p.name for p in parts] == ["b"] and copy.count == 2
    logged.log_clear()
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.ArgumentNullException\)"):
        parts.add(None)
    assert logged_calls(logged, PARTS) == ["call_000_Add(null)"]
    with pytest.raises(TypeError, match=r"^can't build CustomPart value from 'tazvel.mirvo.markup.CustomXmlPart'$"):
        parts.add(mk.CustomXmlPart())
    parts.clear()
    assert parts.count == 0
    # a collection made from Python takes parts and becomes the document's
    own = mk.CustomPartCollection()
    own.add(first)
    doc.package_custom_parts = own
    assert [p.name for p in doc.package_custom_parts] == ["a"]
    with pytest.raises(TypeError, match=r"^can't build CustomPartCollection value from 'tazvel.mirvo.markup.CustomXmlPartCollection'$"):
        doc.package_custom_parts = mk.CustomXmlPartCollection()
    del parts, first, second, copy, own
