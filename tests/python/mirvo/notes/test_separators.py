"""Footnote separators: a document's separators walked and found by kind, a
new collection empty, the kind refused when it is not a separator kind, and
the story members a separator inherits."""
import operator

import pytest

from conftest import assert_assignment_refused, logged_calls

NOTES = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Notes."
SEPARATOR = NOTES + "WrpCs_Footnote_A226EC99"
COLLECTION = NOTES + "WrpCs_Footnote_6C3AF1EE"


def test_a_documents_separators_are_found_by_kind(notes, doc, tzref, no_leaks):
    separators = doc.footnote_separators
    assert type(separators) is notes.FootnoteSeparatorCollection
    walker = iter(separators)
    assert type(walker).__name__ == "_IterWrapper_9DA24DB2"
    walked = list(walker)
    assert [type(s) for s in walked] == [notes.FootnoteSeparator] * 6
    assert [s.separator_type for s in walked] == list(notes.FootnoteSeparatorType)
    tzref.log_enable(True)
    for kind in notes.FootnoteSeparatorType:
        found = separators.get_by_footnote_separator_type(kind)
        assert type(found) is notes.FootnoteSeparator and found.separator_type is kind
    found = separators.get_by_footnote_separator_type(separator_type=notes.FootnoteSeparatorType.ENDNOTE_SEPARATOR)
    again = doc.footnote_separators.get_by_footnote_separator_type(notes.FootnoteSeparatorType.ENDNOTE_SEPARATOR)
    assert found is not again and found == again == walked[3]
    assert logged_calls(tzref, COLLECTION) == ["call_000_GetByFootnoteSeparatorType(%d)" % k for k in range(6)] + [
        "call_000_GetByFootnoteSeparatorType(3)"] * 2
    del separators, walker, walked, found, again


def test_a_new_collection_has_no_separators(notes, tzref):
    tzref.log_enable(True)
    empty = notes.FootnoteSeparatorCollection()
    assert logged_calls(tzref, COLLECTION) == ["ctor_000_FootnoteSeparatorCollection()"]
    assert empty.get_by_footnote_separator_type(notes.FootnoteSeparatorType.FOOTNOTE_SEPARATOR) is None
    assert list(empty) == []
    for call in (lambda: len(empty), lambda: empty[0], lambda: operator.setitem(empty, 0, None)):
        with pytest.raises(TypeError):
            call()
    for args, kwargs in (((1,), {}), ((), {"kind": 1})):
        with pytest.raises(TypeError):
            notes.FootnoteSeparatorCollection(*args, **kwargs)


@pytest.mark.parametrize("kind, message", [
    (3, r"^can't build FootnoteSeparatorType value from 'int'$"),
    ("ENDNOTE", r"^can't build FootnoteSeparatorType value from "),
    (None, r"^can't build FootnoteSeparatorType value from 'NoneType'$"),
])
def test_a_lookup_takes_only_a_separator_kind(notes, doc, tzref, kind, message):
    separators = doc.footnote_separators
    if kind == "ENDNOTE":
        kind = notes.FootnoteType.ENDNOTE
    tzref.log_enable(True)
    with pytest.raises(TypeError, match=message):
        separators.get_by_footnote_separator_type(kind)
    assert logged_calls(tzref, COLLECTION) == []


def test_a_separator_is_a_story(mirvo, notes, doc, managed, tzref, no_leaks):
    separator = next(iter(doc.footnote_separators))
    assert isinstance(separator, mirvo.Story)
    paragraph = separator.append_paragraph("---")
    assert type(paragraph) is mirvo.Paragraph
    visitor = managed(mirvo.DocumentVisitor)
    tzref.log_enable(True)
    assert separator.accept(visitor=visitor) is False
    assert separator.accept_end(visitor) is mirvo.VisitorAction.CONTINUE
    assert type(separator.node_type) is mirvo.NodeType
    assert logged_calls(tzref, SEPARATOR) == ["call_000_Accept(Tazvel.Mirvo.DocumentVisitor)",
                                              "call_000_AcceptEnd(Tazvel.Mirvo.DocumentVisitor)", "get_NodeType"]
    for prop in ("node_type", "separator_type"):
        assert_assignment_refused(tzref, separator, prop, notes.FootnoteSeparatorType.ENDNOTE_SEPARATOR,
                                  AttributeError)
    with pytest.raises(TypeError, match=r"^type has no available constructor$"):
        notes.FootnoteSeparator()
    del separator, paragraph, visitor
