"""A small document tree built node by node and walked back: sections,
paragraphs and runs, narrowed from the Node objects iteration gives."""
import tazvel.mirvo as mirvo

doc = mirvo.Document()
for title in ("Introduction", "Details"):
    section = mirvo.Section(doc)
    doc.append_child(section)
    for words in (title, "Some text of " + title.lower() + "."):
        paragraph = mirvo.Paragraph(doc)
        section.append_child(paragraph)
        for word in words.split():
            run = mirvo.Run(doc)
            run.text = word + " "
            paragraph.append_child(run)

print("sections:", doc.sections.count)
for number, node in enumerate(doc, 1):
    section = node.as_section()
    print("section", number, "with", section.count, "paragraphs")
    for child in section:
        paragraph = child.as_paragraph()
        runs = [run.as_run().text for run in paragraph]
        print("  paragraph of", len(runs), "runs:", "".join(runs).strip())
