"""Runs, sections, stories and their typed collections."""
import pytest

import _wrapprobe as w
from conftest import assert_bounded_items, logged_calls, push_objects

ROOT = "WrpNs_Tazvel.WrpNs_Mirvo."
RUN = ROOT + "WrpCs_Run_E4769465"
RUNS = ROOT + "WrpCs_RunColle_6A629476"
SECTION = ROOT + "WrpCs_Section_FC5F1C2F"
SECTIONS = ROOT + "WrpCs_SectionC_42EC8EF6"
STORY = ROOT + "WrpCs_Story_1619D6C7"
NODE = ROOT + "WrpCs_Node_5537FA29"

calls = logged_calls


@pytest.fixture
def doc(managed, mirvo):
    return managed(mirvo.Document)


# ---------------------------------------------------------------------- Run


@pytest.mark.parametrize("call, entry", [
    ("m.Run(doc)", "ctor_000_Run(Tazvel.Mirvo.Document)"),
    ("m.Run(doc=None)", "ctor_000_Run(null)"),
    ("m.Run(doc, 'text')", "ctor_001_Run(Tazvel.Mirvo.Document, 'text')"),
    ("m.Run(doc=doc, text=None)", "ctor_001_Run(Tazvel.Mirvo.Document, null)"),
])
def test_run_constructors(mirvo, doc, tzref, call, entry, no_leaks):
    tzref.log_enable(True)
    run = eval(call, {"m": mirvo, "doc": doc})
    assert calls(tzref, RUN) == [entry]
    assert type(run) is mirvo.Run and isinstance(run, mirvo.Inline) and w.variant(run)[1]
    del run


def test_run_constructors_all_refused(mirvo, tzref):
    tzref.log_enable(True)
    with pytest.raises(TypeError) as caught:
        mirvo.Run(1)
    assert caught.value.args == (["can't build DocumentBase value from 'int'",
                                  "can't build DocumentBase value from 'int'"],)
    assert not [e for e in tzref.log() if "WrpCs_" in e]


def test_run_members(mirvo, managed, tzref, no_leaks):
    run = managed(mirvo.Run)
    tzref.log_enable(True)
    run.text = "hello"
    assert run.text == "hello"
    run.text = None
    assert run.text is None
    assert run.get_text() == "" and run.accept(None) is False
    assert run.is_phonetic_guide is False and type(run.phonetic_guide) is mirvo.PhoneticGuide
    assert run.node_type is mirvo.NodeType(0)
    assert calls(tzref, RUN) == ["set_Text('hello')", "get_Text", "set_Text(null)", "get_Text",
                                 "call_000_GetText()", "call_000_Accept(null)", "get_IsPhoneticGuide",
                                 "get_PhoneticGuide", "get_NodeType"]
    with pytest.raises(TypeError, match=r"^can't build String from 'int'$"):
        run.text = 5
    with pytest.raises(AttributeError, match=r"^'tazvel.mirvo.Run' object does not support deletion of "
                                             r"'text' property$"):
        del run.text
    for name in ("node_type", "is_phonetic_guide", "phonetic_guide"):
        with pytest.raises(AttributeError):
            setattr(run, name, None)
    # the inline members come from the base
    assert type(run.parent_paragraph) is mirvo.Paragraph and type(run.font) is mirvo.Font
    assert "font" not in vars(mirvo.Run)
    del run


def test_every_phonetic_guide_read_is_a_new_object(mirvo, managed, no_leaks):
    run = managed(mirvo.Run)
    first, second = run.phonetic_guide, run.phonetic_guide
    assert first is not second and first == second
    assert first.base_text == "" and first.ruby_text == ""
    with pytest.raises(AttributeError):
        first.base_text = "x"
    del run, first, second


# ------------------------------------------------------------------ Section


def test_section_constructor(mirvo, doc, tzref, no_leaks):
    tzref.log_enable(True)
    sections = [mirvo.Section(doc), mirvo.Section(doc=None)]
    assert calls(tzref, SECTION) == ["ctor_000_Section(Tazvel.Mirvo.Document)", "ctor_000_Section(null)"]
    with pytest.raises(TypeError, match=r"^can't build DocumentBase value from 'int'$"):
        mirvo.Section(1)  # a single constructor: the parser's own error, no list
    tzref.throw_on(SECTION, "ctor_000_Section", "System.ArgumentNullException", "no document")
    with pytest.raises(RuntimeError, match="no document"):
        mirvo.Section(None)
    del sections


@pytest.mark.parametrize("call, cls, entries", [
    ("s.clone()", "Section", [(SECTION, "call_000_Clone()")]),
    ("s.clone(True)", "Node", [(NODE, "call_000_Clone(true)")]),
    ("s.clone(is_clone_children=False)", "Node", [(NODE, "call_000_Clone(false)")]),
    ("s.clear_headers_footers()", None, [(SECTION, "call_000_ClearHeadersFooters()")]),
    ("s.clear_headers_footers(True)", None, [(SECTION, "call_001_ClearHeadersFooters(true)")]),
    ("s.clear_headers_footers(preserve_watermarks=False)", None, [(SECTION, "call_001_ClearHeadersFooters(false)")]),
])
def test_section_overloads(mirvo, managed, tzref, call, cls, entries, no_leaks):
    section = managed(mirvo.Section)
    tzref.log_enable(True)
    result = eval(call, {"s": section})
    assert result is None if cls is None else type(result) is getattr(mirvo, cls)
    assert [(c, e) for c in (SECTION, NODE) for e in calls(tzref, c)] == entries
    del section, result


@pytest.mark.parametrize("call, messages", [
    ("s.clone(1)", ["function takes at most 0 arguments (1 given)", "can't build bool from 'int'"]),
    ("s.clear_headers_footers(None)", ["function takes at most 0 arguments (1 given)",
                                       "can't build bool from 'NoneType'"]),
])
def test_section_overloads_all_refused(mirvo, managed, tzref, call, messages):
    section = managed(mirvo.Section)
    tzref.log_enable(True)
    with pytest.raises(TypeError) as caught:
        eval(call, {"s": section})
    assert caught.value.args == (messages,)
    assert not [e for e in tzref.log() if "WrpCs_" in e]


def test_section_members(mirvo, managed, tzref, no_leaks):
    section = managed(mirvo.Section)
    other = managed(mirvo.Section)
    visitor = managed(mirvo.DocumentVisitor)
    tzref.log_enable(True)
    assert section.accept(visitor) is False
    assert section.accept_start(visitor) is mirvo.VisitorAction.CONTINUE
    assert section.accept_end(visitor=None) is mirvo.VisitorAction.CONTINUE
    assert section.prepend_content(other) is None
    assert section.append_content(source_section=None) is None
    for name in ("clear_content", "delete_header_footer_shapes", "ensure_minimum"):
        assert getattr(section, name)() is None
    assert calls(tzref, SECTION) == [
        "call_000_Accept(Tazvel.Mirvo.DocumentVisitor)", "call_000_AcceptStart(Tazvel.Mirvo.DocumentVisitor)",
        "call_000_AcceptEnd(null)", "call_000_PrependContent(Tazvel.Mirvo.Section)", "call_000_AppendContent(null)",
        "call_000_ClearContent()", "call_000_DeleteHeaderFooterShapes()", "call_000_EnsureMinimum()"]
    with pytest.raises(TypeError, match=r"^can't build Section value from 'tazvel.mirvo.DocumentVisitor'$"):
        section.append_content(visitor)
    assert section.body is None  # no body appended yet
    assert type(section.headers_footers) is mirvo.HeaderFooterCollection
    assert type(section.page_setup) is mirvo.PageSetup
    assert section.node_type is mirvo.NodeType(0)
    section.protected_for_forms = True
    assert section.protected_for_forms is True
    with pytest.raises(TypeError, match=r"^can't build bool from 'int'$"):
        section.protected_for_forms = 1
    with pytest.raises(AttributeError, match=r"^'tazvel.mirvo.Section' object does not support deletion of "
                                             r"'protected_for_forms' property$"):
        del section.protected_for_forms
    for name in ("node_type", "body", "headers_footers", "page_setup"):
        with pytest.raises(AttributeError):
            setattr(section, name, None)
    del section, other, visitor


# --------------------------------------------------------------- collections


@pytest.mark.parametrize("name, element, array", [("RunCollection", "Run", "8EA6BF33"),
                                                  ("SectionCollection", "Section", "06568978")])
def test_typed_collections(mirvo, managed, tzref, name, element, array, no_leaks):
    collection = push_objects(tzref, managed(getattr(mirvo, name)), "Tazvel.Mirvo." + element, ["a", "b"])
    assert type(collection[1]) is getattr(mirvo, element) and repr(collection[1]) == "b"
    assert [type(n) for n in collection] == [mirvo.Node, mirvo.Node]
    assert collection.count == 2
    assert_bounded_items(collection, 2)
    with pytest.raises(TypeError):
        collection[0] = None
    assert type(collection.to_array()).__name__ == "_ArrayWrapper_" + array
    with pytest.raises(TypeError, match=r"^type has no available constructor$"):
        getattr(mirvo, name)()
    assert issubclass(getattr(mirvo, name), mirvo.NodeCollection)
    del collection


def test_negative_indices_reach_the_managed_side(mirvo, managed, tzref):
    collection = managed(mirvo.SectionCollection)
    tzref.log_enable(True)
    with pytest.raises(IndexError):
        collection[-1]
    assert calls(tzref, SECTIONS) == ["btp_SqGetItem"]


# -------------------------------------------------------------------- Story


def test_story_members(mirvo, managed, tzref, no_leaks):
    story = managed(mirvo.Story)
    tzref.log_enable(True)
    assert type(story.append_paragraph("text")) is mirvo.Paragraph
    assert type(story.append_paragraph(text=None)) is mirvo.Paragraph
    assert story.delete_shapes() is None
    assert calls(tzref, STORY) == ["call_000_AppendParagraph('text')", "call_000_AppendParagraph(null)",
                                   "call_000_DeleteShapes()"]
    with pytest.raises(TypeError, match=r"^can't build String from 'int'$"):
        story.append_paragraph(1)
    assert type(story.story_type) is mirvo.StoryType
    assert story.first_paragraph is None and story.last_paragraph is None  # no paragraph appended yet
    assert type(story.paragraphs) is mirvo.ParagraphCollection
    assert type(story.tables) is mirvo.tables.TableCollection
    with pytest.raises(TypeError, match=r"^type has no available constructor$"):
        mirvo.Story()
    # a header is a story: the story members reach it through the base
    header = managed(mirvo.HeaderFooter)
    assert header.first_paragraph is None
    del story, header
