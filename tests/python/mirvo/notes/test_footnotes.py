"""Footnotes and endnotes: made for a document or inserted by the document
builder and read back, their mark and numbering edited; a document's footnote
and endnote options set; the notes enumerations with their aliases."""
import pytest

from conftest import assert_assignment_refused, logged_calls

NOTES = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Notes."
FOOTNOTE = NOTES + "WrpCs_Footnote_3F5EE86F"
FOOTNOTE_OPTIONS = NOTES + "WrpCs_Footnote_DFBF0E62"
ENDNOTE_OPTIONS = NOTES + "WrpCs_EndnoteO_32B1CE7F"


def texts_of(note):
    """The texts of the runs of each paragraph of a note."""
    return [[run.as_run().text for run in paragraph.as_paragraph()] for paragraph in note]


def test_notes_inserted_by_the_builder_are_read_back(mirvo, notes, doc, tzref, no_leaks):
    builder = mirvo.DocumentBuilder(doc)
    builder.write("Body text")
    footnote = builder.insert_footnote(notes.FootnoteType.FOOTNOTE, "See the source.")
    endnote = builder.insert_footnote(footnote_type=notes.FootnoteType.ENDNOTE, footnote_text="Later.",
                                      reference_mark="*")
    assert type(footnote) is type(endnote) is notes.Footnote
    assert footnote.footnote_type is notes.FootnoteType.FOOTNOTE
    assert endnote.footnote_type is notes.FootnoteType.ENDNOTE
    assert endnote.reference_mark == "*"
    assert texts_of(footnote) == [["See the source."]] and texts_of(endnote) == [["Later."]]
    # Both notes follow the text in the builder's paragraph.
    found = [node.as_footnote() for node in builder.current_paragraph]
    assert [node is not None for node in found] == [False, True, True]
    assert [note.footnote_type for note in found[1:]] == [notes.FootnoteType.FOOTNOTE, notes.FootnoteType.ENDNOTE]
    assert found[1] == footnote and found[2] == endnote
    del builder, footnote, endnote, found


@pytest.mark.parametrize("args, kwargs, entry", [
    (("DOC", "ENDNOTE"), {}, "ctor_000_Footnote(Tazvel.Mirvo.Document, 1)"),
    ((), {"doc": "DOC", "footnote_type": "FOOTNOTE"}, "ctor_000_Footnote(Tazvel.Mirvo.Document, 0)"),
    ((None, "ENDNOTE"), {}, "ctor_000_Footnote(null, 1)"),
])
def test_a_note_made_for_a_document_keeps_its_kind(notes, doc, tzref, args, kwargs, entry, no_leaks):
    values = {"DOC": doc, "ENDNOTE": notes.FootnoteType.ENDNOTE, "FOOTNOTE": notes.FootnoteType.FOOTNOTE}
    args = tuple(values.get(a, a) for a in args)
    kwargs = {k: values[v] for k, v in kwargs.items()}
    tzref.log_enable(True)
    note = notes.Footnote(*args, **kwargs)
    assert logged_calls(tzref, FOOTNOTE) == [entry]
    assert note.footnote_type is (kwargs["footnote_type"] if kwargs else args[1])
    del values, args, kwargs, note


@pytest.mark.parametrize("args, error, message", [
    (("DOC", 1), TypeError, r"^can't build FootnoteType value from 'int'$"),
    (("DOC", "SEPARATOR"), TypeError, r"^can't build FootnoteType value from "),
    (("DOC",), TypeError, None),
    (("DOC", "ENDNOTE", "ENDNOTE"), TypeError, None),
    ((3, "ENDNOTE"), TypeError, r"^can't build DocumentBase value from 'int'$"),
])
def test_a_bad_constructor_call_reaches_no_managed_constructor(notes, doc, tzref, args, error, message):
    values = {"DOC": doc, "ENDNOTE": notes.FootnoteType.ENDNOTE,
              "SEPARATOR": notes.FootnoteSeparatorType.FOOTNOTE_CONTINUATION_SEPARATOR}
    args = tuple(values.get(a, a) if isinstance(a, str) else a for a in args)
    tzref.log_enable(True)
    with pytest.raises(error, match=message):
        notes.Footnote(*args)
    assert logged_calls(tzref, FOOTNOTE) == []


def test_a_note_mark_and_numbering_are_set(mirvo, notes, doc, managed, tzref, no_leaks):
    note = notes.Footnote(doc, notes.FootnoteType.FOOTNOTE)
    visitor = managed(mirvo.DocumentVisitor)
    tzref.log_enable(True)
    note.is_auto = False
    note.reference_mark = "\u2020"
    note.reference_mark = None
    assert note.accept(visitor=visitor) is False
    assert note.accept_start(visitor) is mirvo.VisitorAction.CONTINUE
    assert logged_calls(tzref, FOOTNOTE) == ["set_IsAuto(false)", "set_ReferenceMark('\u2020')",
                                             "set_ReferenceMark(null)",
                                             "call_000_Accept(Tazvel.Mirvo.DocumentVisitor)",
                                             "call_000_AcceptStart(Tazvel.Mirvo.DocumentVisitor)"]
    assert note.is_auto is False and type(note.actual_reference_mark) is str
    del note, visitor


@pytest.mark.parametrize("prop, value, error, message", [
    ("is_auto", 1, TypeError, r"^can't build bool from 'int'$"),
    ("is_auto", None, TypeError, r"^can't build bool from 'NoneType'$"),
    ("reference_mark", 5, TypeError, r"^can't build String from 'int'$"),
    ("is_auto", "DELETE", AttributeError,
     r"^'tazvel\.mirvo\.notes\.Footnote' object does not support deletion of 'is_auto' property$"),
    ("reference_mark", "DELETE", AttributeError,
     r"^'tazvel\.mirvo\.notes\.Footnote' object does not support deletion of 'reference_mark' property$"),
    ("footnote_type", 0, AttributeError, None),
    ("actual_reference_mark", "1", AttributeError, None),
])
def test_refused_note_assignments_reach_no_setter(notes, doc, tzref, prop, value, error, message):
    note = notes.Footnote(doc, notes.FootnoteType.FOOTNOTE)
    assert_assignment_refused(tzref, note, prop, value, error, message)


def test_the_documents_note_options_are_set(mirvo, notes, doc, tzref, no_leaks):
    footnotes, endnotes = doc.footnote_options, doc.endnote_options
    assert type(footnotes) is notes.FootnoteOptions and type(endnotes) is notes.EndnoteOptions
    assert doc.footnote_options is not footnotes and doc.footnote_options == footnotes
    tzref.log_enable(True)
    footnotes.position = notes.FootnotePosition.BENEATH_TEXT
    footnotes.number_style = mirvo.NumberStyle(0)
    footnotes.start_number = -2**31
    footnotes.restart_rule = notes.FootnoteNumberingRule.RESTART_PAGE
    footnotes.columns = 2
    endnotes.position = notes.EndnotePosition.END_OF_DOCUMENT
    endnotes.start_number = 5
    endnotes.restart_rule = notes.FootnoteNumberingRule.DEFAULT
    assert logged_calls(tzref, FOOTNOTE_OPTIONS) == ["set_Position(2)", "set_NumberStyle(0)",
                                                     "set_StartNumber(-2147483648)", "set_RestartRule(2)",
                                                     "set_Columns(2)"]
    assert logged_calls(tzref, ENDNOTE_OPTIONS) == ["set_Position(3)", "set_StartNumber(5)", "set_RestartRule(0)"]
    # Every read asks the managed object again.
    again = doc.footnote_options
    assert (again.position, again.start_number, again.restart_rule, again.columns) == (
        notes.FootnotePosition.BENEATH_TEXT, -2**31, notes.FootnoteNumberingRule.RESTART_PAGE, 2)
    assert endnotes.position is notes.EndnotePosition.END_OF_DOCUMENT
    assert endnotes.restart_rule is notes.FootnoteNumberingRule.CONTINUOUS is notes.FootnoteNumberingRule.DEFAULT
    section_notes = mirvo.Section(doc).page_setup.footnote_options
    assert type(section_notes) is notes.FootnoteOptions
    with pytest.raises(AttributeError):
        endnotes.columns
    del footnotes, endnotes, again, section_notes


@pytest.mark.parametrize("which, prop, value, error, message", [
    ("endnote", "position", "BENEATH_TEXT", TypeError, r"^can't build EndnotePosition value from "),
    ("footnote", "position", "END_OF_SECTION", TypeError, r"^can't build FootnotePosition value from "),
    ("footnote", "position", 1, TypeError, r"^can't build FootnotePosition value from 'int'$"),
    ("endnote", "restart_rule", 0, TypeError, r"^can't build FootnoteNumberingRule value from 'int'$"),
    ("footnote", "number_style", 0, TypeError, r"^can't build NumberStyle value from 'int'$"),
    ("footnote", "start_number", True, TypeError, r"^integer argument expected, got 'bool'$"),
    ("endnote", "start_number", 2**31, OverflowError, r"^value '2147483648' is out of the INT32 range$"),
    ("footnote", "columns", 1.0, TypeError, r"^integer argument expected, got 'float'$"),
    ("footnote", "columns", "DELETE", AttributeError,
     r"^'tazvel\.mirvo\.notes\.FootnoteOptions' object does not support deletion of 'columns' property$"),
    ("endnote", "restart_rule", "DELETE", AttributeError,
     r"^'tazvel\.mirvo\.notes\.EndnoteOptions' object does not support deletion of 'restart_rule' property$"),
    ("endnote", "columns", 2, AttributeError, None),
])
def test_refused_option_assignments_reach_no_setter(notes, doc, tzref, which, prop, value, error, message):
    options = doc.footnote_options if which == "footnote" else doc.endnote_options
    if isinstance(value, str) and value != "DELETE":
        value = getattr(notes.FootnotePosition, value, None) or getattr(notes.EndnotePosition, value)
    assert_assignment_refused(tzref, options, prop, value, error, message)


@pytest.mark.parametrize("name, prop", [("FootnoteOptions", "footnote_options"), ("EndnoteOptions", "endnote_options")])
def test_options_are_only_given(notes, doc, name, prop):
    with pytest.raises(TypeError, match=r"^type has no available constructor$"):
        getattr(notes, name)()
    with pytest.raises(TypeError):
        iter(getattr(doc, prop))


def test_notes_enumerations(notes):
    rule = notes.FootnoteNumberingRule
    assert rule.DEFAULT is rule.CONTINUOUS is rule(0) and rule(0).name == "CONTINUOUS"
    assert len(list(rule)) == 3 and list(rule.__members__) == ["CONTINUOUS", "RESTART_SECTION", "RESTART_PAGE",
                                                                "DEFAULT"]
    assert [(m.name, m.value) for m in notes.EndnotePosition] == [("END_OF_SECTION", 0), ("END_OF_DOCUMENT", 3)]
    assert [(m.name, m.value) for m in notes.FootnotePosition] == [("BOTTOM_OF_PAGE", 1), ("BENEATH_TEXT", 2)]
    assert [m.name for m in notes.FootnoteSeparatorType] == [
        "FOOTNOTE_SEPARATOR", "FOOTNOTE_CONTINUATION_SEPARATOR", "FOOTNOTE_CONTINUATION_NOTICE",
        "ENDNOTE_SEPARATOR", "ENDNOTE_CONTINUATION_SEPARATOR", "ENDNOTE_CONTINUATION_NOTICE"]
    assert [m.value for m in notes.FootnoteSeparatorType] == list(range(6))
    assert notes.FootnoteType.ENDNOTE == 1
    for enum, value in ((notes.EndnotePosition, 1), (notes.EndnotePosition, 2), (notes.FootnotePosition, 0),
                        (notes.FootnoteSeparatorType, 6)):
        with pytest.raises(ValueError):
            enum(value)
