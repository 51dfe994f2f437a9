"""The XML mapping of a structured document tag beyond the shared pattern:
its arguments' names and order of conversion, and what it reads back."""
import pytest

from conftest import logged_calls

MAPPING = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Markup.WrpCs_XmlMappi_40EFE1B6"


@pytest.fixture
def mapping(mirvo, managed):
    return managed(mirvo.markup.XmlMapping, "Tazvel.Mirvo.Markup.XmlMapping")


def test_set_mapping_and_delete(mirvo, mapping, logged, no_leaks):
    mk = mirvo.markup
    part = mk.CustomXmlPart()
    assert mapping.set_mapping(part, "/a/b", None) is False
    assert mapping.set_mapping(prefix_mapping="xmlns:a='urn:a'", x_path="/a", custom_xml_part=None) is False
    assert mapping.delete() is None
    assert logged_calls(logged, MAPPING) == [
        "call_000_SetMapping(Tazvel.Mirvo.Markup.CustomXmlPart, '/a/b', null)",
        "call_000_SetMapping(null, '/a', 'xmlns:a='urn:a'')",
        "call_000_Delete()",
    ]
    del part


@pytest.mark.parametrize("args, kwargs, message", [
    # the part is converted first: the strings after it are not looked at
    (("part", 1, 2), {}, r"^can't build CustomXmlPart value from 'str'$"),
    ((None, 1, "x"), {}, r"^can't build String from 'int'$"),
    ((None, "/a"), {"xpath": "/a"}, None),
    ((None,), {"xpath": "/a", "prefix_mapping": ""}, None),
    ((None, "/a", "", ""), {}, None),
])
def test_set_mapping_refusals(mapping, logged, args, kwargs, message, no_leaks):
    with pytest.raises(TypeError, match=message):
        mapping.set_mapping(*args, **kwargs)
    assert logged_calls(logged, MAPPING) == []


def test_read_back(mirvo, mapping, no_leaks):
    mk = mirvo.markup
    assert type(mapping.custom_xml_part) is mk.CustomXmlPart
    assert mapping.is_mapped is False
    assert [mapping.xpath, mapping.prefix_mappings, mapping.store_item_id] == ["", "", ""]
    for name in ("custom_xml_part", "is_mapped", "xpath", "prefix_mappings", "store_item_id"):
        with pytest.raises(AttributeError):
            setattr(mapping, name, None)
    with pytest.raises(TypeError):
        mapping.delete(None)
