"""What an unusable host of these types reaches: a collection waits for its
element's enumerable, a node for its base and the node enumerable, the XML
mapping does not wait for the part's type, nor the tag collection for the tag
interface, whose objects it then cannot make."""
import pytest

from conftest import assert_guarded, guard_outcomes, run_python

NS = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Markup."
ENUMERABLE = "Tazvel.Braxil.Generic.SiApiEnumerable_%s.GetEnumerator"


@pytest.mark.parametrize("hidden, names, chained", [
    (ENUMERABLE % "3C961627", ["CustomXmlPartCollection"], True),
    (ENUMERABLE % "958D88C9", ["CustomPartCollection"], True),
    (ENUMERABLE % "9C2D1641", ["CustomXmlPropertyCollection"], True),
    (ENUMERABLE % "B3A70401", ["CustomXmlSchemaCollection"], True),
    (NS + "WrpCs_CustomXm_10BB2539.get_DataChecksum", ["CustomXmlPart"], False),
    (NS + "WrpCs_CustomXm_F0713836.set_Value", ["CustomXmlProperty"], False),
    (NS + "WrpCs_CustomPa_59A4A24D.set_Data", ["CustomPart"], False),
    (NS + "WrpCs_XmlMappi_40EFE1B6.get_StoreItemId", ["XmlMapping"], False),
    (NS + "WrpCs_SdtCalen_4CA1CA90.btp_GetType", ["SdtCalendarType"], False),
    (NS + "WrpCs_SdtType_BED39448.btp_IsAssignable", ["SdtType"], False),
    (ENUMERABLE % "54B1B9AB", ["StructuredDocumentTagCollection"], True),
    (ENUMERABLE % "9D360B78", ["SdtListItemCollection"], True),
    (ENUMERABLE % "9F81C906", ["StructuredDocumentTag", "StructuredDocumentTagRangeStart", "SmartTag"], True),
    ("WrpNs_Tazvel.WrpNs_Mirvo.WrpCs_Node_5537FA29.btp_IsAssignable",
     ["StructuredDocumentTag", "StructuredDocumentTagRangeStart", "StructuredDocumentTagRangeEnd", "SmartTag"], True),
    (NS + "WrpCs_Structur_B9F28BF7.get_WordOpenXMLMinimal", ["StructuredDocumentTag"], False),
    (NS + "WrpCs_SdtListI_C124F9C1.get_Value", ["SdtListItem"], False),
    (NS + "WrpCs_IStructu_E8522990.btp_GetTpExtraBind", ["IStructuredDocumentTag"], False),
])
def test_an_unusable_host_guards_the_type(hidden, names, chained):
    outcomes = guard_outcomes(f"""
        for name in {names!r}:
            cls = getattr(m.markup, name)
            attempts += [cls._type_of, lambda cls=cls: cls._is_assignable(None)]
        """, hidden)
    assert len(outcomes) == 2 * len(names)
    assert_guarded(outcomes, hidden, chained)


def test_the_mapping_does_not_wait_for_the_part_type():
    out = run_python("""
import tazvel.mirvo as m
import _wrapprobe, tzref
mapping = _wrapprobe.wrap_sealed(tzref.new_object("Tazvel.Mirvo.Markup.XmlMapping"), m.markup.XmlMapping)
print(mapping.set_mapping(None, "/a", None), mapping.xpath == "")
for attempt in (lambda: mapping.custom_xml_part, lambda: mapping.set_mapping(mapping, "/a", None)):
    try:
        attempt()
        print("usable")
    except TypeError as error:
        print(error)
""", TZREF_HIDE=NS + "WrpCs_CustomXm_10BB2539.get_DataChecksum")
    out.check()
    lines = out.stdout.splitlines()
    assert lines[0] == "False True"
    assert all("Method 'get_DataChecksum' not found" in line for line in lines[1:]), lines


def test_the_tag_collection_does_not_wait_for_the_interface():
    out = run_python("""
import tazvel.mirvo as m
import tzref
mk = m.markup
doc = m.Document()
m.DocumentBuilder(doc).write("x")
tag = mk.StructuredDocumentTag(doc, mk.SdtType.DATE, mk.MarkupLevel.INLINE)
tag.title = "T"
doc.first_section.body.first_paragraph.append_child(tag)
tags = doc.range.structured_document_tags
print(tags.count, type(mk.StructuredDocumentTagCollection._type_of()).__name__)
live = tzref.live_handles()
for attempt in (lambda: tags[0], lambda: list(tags), lambda: tags.get_by_title("T"), mk.IStructuredDocumentTag._type_of):
    try:
        attempt()
        print("usable")
    except TypeError as error:
        print(error, "|", error.__cause__)
print(tzref.live_handles() == live, type(type("Mine", (mk.IStructuredDocumentTag,), {})()).__name__)
""", TZREF_HIDE=NS + "WrpCs_IStructu_E8522990.get_Color")
    out.check()
    lines = out.stdout.splitlines()
    assert lines[0] == "1 Type" and lines[-1] == "True Mine"
    assert len(lines) == 6 and all("Method 'get_Color' not found" in line and line.endswith("| None")
                                   for line in lines[1:-1]), lines
