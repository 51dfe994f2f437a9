"""A document built with the document builder: fonts and paragraph
properties set and read back, then saved. Against the reference runtime the
managed side keeps what is set and logs what is called."""
import tazvel.mirvo as mirvo

import _calls

doc = mirvo.Document()
builder = mirvo.DocumentBuilder(doc)

font = builder.font
font.name = "Arial"
font.size = 14
font.bold = True
paragraph = builder.paragraph_format
paragraph.alignment = mirvo.ParagraphAlignment.CENTER
paragraph.space_after = 6
paragraph.keep_with_next = True

with _calls.logged():
    builder.writeln("A title")
    builder.insert_break(mirvo.BreakType.PAGE_BREAK)
    builder.write("Body text.")
    result = doc.save("example.docx", mirvo.SaveFormat.DOCX)

print("font:", builder.font.name, builder.font.size, "bold" if builder.font.bold else "regular")
print("paragraph:", builder.paragraph_format.alignment.name, builder.paragraph_format.space_after,
      "keep with next" if builder.paragraph_format.keep_with_next else "")
print("saved, with", type(result).__name__)
_calls.show()
print("document is a", type(doc).__name__, "with the base", type(doc).__mro__[1].__name__)
