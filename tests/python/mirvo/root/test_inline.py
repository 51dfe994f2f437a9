"""Inline nodes, inline stories, internable attributes, node-changing
arguments, special characters, sub-documents, phonetic guides and
readability statistics."""
import pytest

from conftest import HELPERS, logged_calls, own_attributes, push_objects

ROOT = "WrpNs_Tazvel.WrpNs_Mirvo."
INLINE_STORY = ROOT + "WrpCs_InlineSt_37F023D1"

calls = logged_calls

NOT_CONSTRUCTIBLE = ["Inline", "InlineStory", "InternableComplexAttr", "NodeChangingArgs", "SpecialChar",
                     "SubDocument", "PhoneticGuide", "ReadabilityStatistics"]


@pytest.mark.parametrize("name", NOT_CONSTRUCTIBLE)
def test_not_constructible(mirvo, name):
    with pytest.raises(TypeError, match=r"^type has no available constructor$"):
        getattr(mirvo, name)()


@pytest.mark.parametrize("cls, name, kind", [
    ("Inline", "parent_paragraph", "Paragraph"), ("Inline", "font", "Font"),
    ("InlineStory", "story_type", "StoryType"), ("InlineStory", "parent_paragraph", "Paragraph"),
    ("InlineStory", "first_paragraph", "Paragraph"), ("InlineStory", "last_paragraph", "Paragraph"),
    ("InlineStory", "paragraphs", "ParagraphCollection"), ("InlineStory", "tables", "tables.TableCollection"),
    ("InlineStory", "font", "Font"),
    ("NodeChangingArgs", "node", "Node"), ("NodeChangingArgs", "old_parent", "Node"),
    ("NodeChangingArgs", "new_parent", "Node"), ("NodeChangingArgs", "action", "NodeChangingAction"),
    ("SpecialChar", "node_type", "NodeType"), ("SubDocument", "node_type", "NodeType"),
    ("ReadabilityStatistics", "flesch_reading_easy", "float"),
    ("ReadabilityStatistics", "flesch_kincaid_grade_level", "float"),
    ("PhoneticGuide", "base_text", "str"), ("PhoneticGuide", "ruby_text", "str"),
] + [("Inline", name, "bool") for name in ("is_insert_revision", "is_delete_revision", "is_move_from_revision",
                                           "is_move_to_revision", "is_format_revision")]
  + [("InlineStory", name, "bool") for name in ("is_insert_revision", "is_delete_revision",
                                                "is_move_from_revision", "is_move_to_revision")])
def test_read_only_properties(mirvo, managed, cls, name, kind):
    obj = managed(getattr(mirvo, cls))
    value = getattr(obj, name)
    expected = {"bool": bool, "float": float, "str": str}.get(kind) or eval(kind, vars(mirvo))
    assert type(value) is expected
    with pytest.raises(AttributeError):
        setattr(obj, name, value)


def test_the_inline_story_has_no_format_revision_flag(mirvo):
    assert hasattr(mirvo.Inline, "is_format_revision")
    assert not hasattr(mirvo.InlineStory, "is_format_revision")
    assert own_attributes(mirvo.InternableComplexAttr) == HELPERS


def test_inline_story_ensure_minimum_and_iteration(mirvo, managed, tzref, no_leaks):
    story = managed(mirvo.InlineStory)
    push_objects(tzref, story, "Tazvel.Mirvo.Paragraph", ["p"])
    tzref.log_enable(True)
    assert story.ensure_minimum() is None
    assert calls(tzref, INLINE_STORY) == ["call_000_EnsureMinimum()"]
    assert [type(n) for n in story] == [mirvo.Node]
    with pytest.raises(TypeError):
        story.ensure_minimum(1)
    del story


def test_a_comment_is_an_inline_story(mirvo, managed):
    comment = managed(mirvo.Comment)
    assert isinstance(comment, mirvo.InlineStory)
    assert type(comment.paragraphs) is mirvo.ParagraphCollection


def test_special_char_and_sub_document(mirvo, managed, tzref):
    char = managed(mirvo.SpecialChar)
    sub = managed(mirvo.SubDocument)
    tzref.log_enable(True)
    assert char.accept(None) is False and char.get_text() == "" and sub.accept(None) is False
    assert [e.split("WrpCs_")[1] for e in tzref.log()] == [
        "SpecialC_9CE0B400.call_000_Accept(null)", "SpecialC_9CE0B400.call_000_GetText()",
        "SubDocum_462B44F0.call_000_Accept(null)"]
    assert isinstance(char, mirvo.Inline) and isinstance(sub, mirvo.Node)
    assert type(char.font) is mirvo.Font  # inherited from Inline


def test_internable_attributes_test_and_cast_their_derived_objects(mirvo, managed, no_leaks):
    border = managed(mirvo.Border)
    assert mirvo.InternableComplexAttr._is_assignable(border) is True
    assert mirvo.InternableComplexAttr._is_assignable(managed(mirvo.Node)) is False
    cast = mirvo.InternableComplexAttr._cast_as(border)
    assert cast.status != 0 and type(cast.value) is mirvo.InternableComplexAttr and cast.value == border
    assert issubclass(mirvo.Shading, mirvo.InternableComplexAttr)
    assert issubclass(mirvo.TabStopCollection, mirvo.InternableComplexAttr)
    del border, cast


def test_node_changing_arguments_give_declared_types(mirvo, managed, tzref):
    args = managed(mirvo.NodeChangingArgs)
    node = args.node
    assert type(node) is mirvo.Node and node.as_paragraph() is None  # a new node is no paragraph
    assert args.action is mirvo.NodeChangingAction(0)
