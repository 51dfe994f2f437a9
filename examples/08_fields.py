"""Fields built and read back: four fields inserted by their codes with the
document builder and one composed argument by argument with a field
builder, then found again in the document's range. Every member that gives
a field gives a plain Field; its downcasts (as_field_toc, as_field_date,
...) reach the members of its kind over the same managed field. Against
the reference runtime a field inserted by its code is of the kind the
code's first word names and keeps what is set on it; it parses nothing
else of the code and computes no result, and a field builder's field is a
plain Field."""
import tazvel.mirvo as mirvo
from tazvel.mirvo import fields

import _calls

doc = mirvo.Document()
builder = mirvo.DocumentBuilder(doc)
with _calls.logged():
    for label, code in (("Contents", 'TOC \\o "1-3" \\h'), ("See", 'HYPERLINK \\l "details"'),
                        ("Printed", 'DATE \\@ "d MMMM yyyy"'), ("Page", "PAGE")):
        builder.write(label + " ")
        builder.insert_field(code)
        builder.writeln()
    condition = fields.FieldBuilder(fields.FieldType.FIELD_IF)
    for argument in ("1", "=", "1", "same", "different"):
        condition.add_argument(argument)
    condition.build_and_insert(builder.current_paragraph)
_calls.show()

KINDS = ["as_field_toc", "as_field_hyperlink", "as_field_date", "as_field_page", "as_field_if"]
found = list(doc.range.fields)
print("fields in the document:", len(found), "- each a", " and ".join(sorted({type(f).__name__ for f in found})))
for field in found:
    kinds = [cast for cast in KINDS if getattr(field, cast)() is not None]
    print("  a Field that", "is reached by " + kinds[0] if kinds else "none of these downcasts reaches")

toc = found[0].as_field_toc()
toc.entry_level_range = "1-3"
toc.insert_hyperlinks = True
link = found[1].as_field_hyperlink()
link.sub_address = "details"
link.screen_tip = "Go to the details"
print("set through one downcast, read through another:")
print("  TOC levels", found[0].as_field_toc().entry_level_range, "with hyperlinks",
      found[0].as_field_toc().insert_hyperlinks)
print("  HYPERLINK to", repr(found[1].as_field_hyperlink().sub_address), "tip",
      repr(found[1].as_field_hyperlink().screen_tip))
print("  the downcast is a", type(toc).__name__, "and a Field:", isinstance(toc, fields.Field),
      "- another object over the same field:", toc is not found[0] and toc == found[0])
print("  the page field is not a date field:", found[3].as_field_date() is None)
