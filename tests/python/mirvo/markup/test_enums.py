"""The markup enumerations beyond the shared pattern: the aliases their
member order makes, and the converter's refusal of plain integers."""
import pytest

from conftest import logged_calls

# (enumeration, names, distinct members, aliases: alias -> canonical member)
ENUMS = [
    ("MarkupLevel", 5, 5, {}),
    ("SdtAppearance", 4, 3, {"DEFAULT": "BOUNDING_BOX"}),
    ("SdtCalendarType", 15, 14, {"GREGORIAN": "DEFAULT"}),
    ("SdtDateStorageFormat", 4, 3, {"DEFAULT": "DATE_TIME"}),
    ("SdtType", 17, 17, {}),
]


@pytest.mark.parametrize("name, names, members, aliases", ENUMS, ids=[e[0] for e in ENUMS])
def test_members_and_aliases(mirvo, name, names, members, aliases):
    import enum

    cls = getattr(mirvo.markup, name)
    assert issubclass(cls, enum.IntEnum) and not issubclass(cls, enum.IntFlag)
    assert len(cls.__members__) == names and len(list(cls)) == members
    for alias, canonical in aliases.items():
        assert cls[alias] is cls[canonical] and cls(int(cls[alias])) is cls[canonical]
        assert cls[canonical].name == canonical
    if not aliases:  # values without gaps from 0
        assert [int(m) for m in cls] == list(range(members))


def test_sdt_type_argument(mirvo, doc, logged, no_leaks):
    mk = mirvo.markup
    builder = mirvo.DocumentBuilder(doc)
    logged.log_clear()
    tag = builder.insert_structured_document_tag(mk.SdtType.DATE)
    assert [e for e in logged_calls(logged, "WrpNs_Tazvel.WrpNs_Mirvo.WrpCs_Document_5B42CCD0")
            if "InsertStructuredDocumentTag" in e] == ["call_000_InsertStructuredDocumentTag(6)"]
    for value, shown in ((6, "int"), (mk.MarkupLevel.INLINE, "MarkupLevel"), (None, "NoneType")):
        with pytest.raises(TypeError, match=r"^can't build SdtType value from '%s'$" % shown):
            builder.insert_structured_document_tag(value)
    del builder, tag
