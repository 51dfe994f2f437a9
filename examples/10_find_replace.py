"""A find-and-replace whose replacing callback is written in Python: the
document hands it every match with the node and offset where it was found,
and the callback skips a quoted word, capitalises the replacement at the
start of a paragraph and stops the pass after three replacements."""
import tazvel.mirvo as mirvo
from tazvel.mirvo import replacing

import _calls

doc = mirvo.Document()
builder = mirvo.DocumentBuilder(doc)
for line in ("colour charts list every colour.", 'The word "colour" stays as it is quoted.',
             "A colour wheel.", "One colour too many."):
    builder.writeln(line)


class Spelling(replacing.IReplacingCallback):
    def __init__(self, limit):
        self.limit, self.made, self.journal = limit, 0, []

    def replacing(self, args):
        text = args.match_node.as_run().text
        at = args.match_offset
        if self.made == self.limit:
            self.journal.append("stop before %r at %d" % (text, at))
            return replacing.ReplaceAction.STOP
        if text[at - 1:at] == '"':
            self.journal.append("skip the quoted word in %r" % text)
            return replacing.ReplaceAction.SKIP
        if at == 0:
            args.replacement = args.replacement.capitalize()
        self.made += 1
        self.journal.append("%r at %d in %r" % (args.replacement, at, text))
        return replacing.ReplaceAction.REPLACE


callback = Spelling(limit=3)
options = replacing.FindReplaceOptions(callback)
with _calls.logged():
    count = doc.range.replace("colour", "color", options)
_calls.show()
print("(the managed side takes each answer by its value:",
      ", ".join("%s %d" % (action.name, action) for action in replacing.ReplaceAction) + ")")

print("replacements:", count)
print("the callback decided:", *callback.journal, sep="\n  ")
print("the paragraphs now:")
for node in doc.get_child_nodes(mirvo.NodeType.ANY, True):
    paragraph = node.as_paragraph()
    if paragraph is not None and paragraph.count:
        print("  ", "".join(run.as_run().text for run in paragraph))
