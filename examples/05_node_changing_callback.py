"""A node-changing callback written in Python: the document calls it back
around every insertion and removal in its tree. This one keeps a journal,
and refuses to let the document lose its last section."""
import tazvel.mirvo as mirvo


def kind(node):
    for name in ("section", "paragraph", "run"):
        if getattr(node, "as_" + name)() is not None:
            return name
    return "node"


class Journal(mirvo.INodeChangingCallback):
    def __init__(self):
        self.entries = []

    def node_inserting(self, args):
        pass

    def node_inserted(self, args):
        self.entries.append("inserted a " + kind(args.node))

    def node_removing(self, args):
        if kind(args.node) == "section" and args.old_parent.as_composite_node().count == 1:
            raise PermissionError("a document keeps at least one section")

    def node_removed(self, args):
        self.entries.append("removed a " + kind(args.node))


doc = mirvo.Document()
journal = Journal()
doc.node_changing_callback = journal

for title in ("Introduction", "Details"):
    section = mirvo.Section(doc)
    doc.append_child(section)
    paragraph = mirvo.Paragraph(doc)
    section.append_child(paragraph)
    for word in title.split():
        run = mirvo.Run(doc)
        run.text = word
        paragraph.append_child(run)

first, second = [node.as_section() for node in doc]
doc.remove_child(second)
try:
    doc.remove_child(first)
except RuntimeError as error:
    print("the callback refused:", error)

print("journal:", ", ".join(journal.entries))
for number, node in enumerate(doc, 1):
    section = node.as_section()
    texts = ["".join(run.as_run().text for run in child.as_paragraph()) for child in section]
    print("section", number, "paragraphs:", texts)
