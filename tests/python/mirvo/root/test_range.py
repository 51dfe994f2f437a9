"""Document ranges: text, the collections inside, the two replacement overload
sets, field operations, a copy as a document, iteration over nodes."""
import re

import pytest

import _wrapprobe as w
from conftest import logged_calls, push_objects

RANGE = "WrpNs_Tazvel.WrpNs_Mirvo.WrpCs_Range_7A269D62"

calls = logged_calls


@pytest.fixture
def rng(managed, mirvo):
    return managed(mirvo.Range)


@pytest.fixture
def options(managed, mirvo):
    return managed(mirvo.replacing.FindReplaceOptions, "Tazvel.Mirvo.Replacing.FindReplaceOptions")


@pytest.mark.parametrize("call, entry", [
    ("r.replace('a', 'b')", "call_000_Replace('a', 'b')"),
    ("r.replace(None, 'b')", "call_000_Replace(null, 'b')"),
    ("r.replace(replacement='b', pattern='a')", "call_000_Replace('a', 'b')"),
    ("r.replace('a', 'b', None)", "call_001_Replace('a', 'b', null)"),
    ("r.replace('a', 'b', options=o)", "call_001_Replace('a', 'b', Tazvel.Mirvo.Replacing.FindReplaceOptions)"),
    ("r.replace(pattern='a', replacement='b', options=o)",
     "call_001_Replace('a', 'b', Tazvel.Mirvo.Replacing.FindReplaceOptions)"),
    ("r.replace_regex('[a-z]+', 'x')", "call_000_ReplaceRegex('[a-z]+', 'x')"),
    ("r.replace_regex('a', 'b', o)", "call_001_ReplaceRegex('a', 'b', Tazvel.Mirvo.Replacing.FindReplaceOptions)"),
])
def test_replacement_overloads(rng, options, tzref, call, entry):
    tzref.log_enable(True)
    result = eval(call, {"r": rng, "o": options})
    assert result == 0 and type(result) is int
    assert calls(tzref, RANGE) == [entry]


@pytest.mark.parametrize("call, messages", [
    ("r.replace('a')", ["function missing required argument 'replacement' (pos 2)",
                        "function missing required argument 'replacement' (pos 2)"]),
    ("r.replace(1, 'b')", ["can't build String from 'int'", "can't build String from 'int'"]),
    ("r.replace('a', 'b', 3)", ["function takes at most 2 arguments (3 given)",
                                "can't build FindReplaceOptions value from 'int'"]),
    ("r.replace_regex(re.compile('a'), 'b')", ["can't build String from 're.Pattern'",
                                               "can't build String from 're.Pattern'"]),
])
def test_replacement_refused_by_both_overloads(rng, tzref, call, messages):
    tzref.log_enable(True)
    with pytest.raises(TypeError) as caught:
        eval(call, {"r": rng, "re": re})
    assert caught.value.args == (messages,)
    assert not [e for e in tzref.log() if "WrpCs_" in e]


def test_a_managed_failure_does_not_try_the_second_overload(rng, tzref):
    tzref.throw_on(RANGE, "call_000_Replace", "System.ArgumentException", "empty pattern")
    tzref.log_enable(True)
    with pytest.raises(RuntimeError, match="empty pattern"):
        rng.replace("", "b")
    assert calls(tzref, RANGE) == ["call_000_Replace"]


def test_methods_without_arguments(mirvo, rng, tzref, no_leaks):
    tzref.log_enable(True)
    for name in ("delete", "update_fields", "unlink_fields", "normalize_field_types"):
        assert getattr(rng, name)() is None
    doc = rng.to_document()
    assert type(doc) is mirvo.Document and w.variant(doc)[1]
    assert calls(tzref, RANGE) == ["call_000_Delete()", "call_000_UpdateFields()", "call_000_UnlinkFields()",
                                   "call_000_NormalizeFieldTypes()", "call_000_ToDocument()"]
    with pytest.raises(TypeError):
        rng.delete(1)
    del doc


@pytest.mark.parametrize("name, kind", [
    ("text", "str"), ("form_fields", "fields.FormFieldCollection"), ("bookmarks", "BookmarkCollection"),
    ("fields", "fields.FieldCollection"), ("structured_document_tags", "markup.StructuredDocumentTagCollection"),
    ("revisions", "RevisionCollection"),
])
def test_read_only_properties(mirvo, rng, name, kind):
    value = getattr(rng, name)
    assert type(value) is (str if kind == "str" else eval(kind, vars(mirvo)))
    with pytest.raises(AttributeError):
        setattr(rng, name, value)


def test_a_range_iterates_nodes_and_has_no_items(mirvo, rng, tzref, no_leaks):
    push_objects(tzref, rng, "Tazvel.Mirvo.Run", ["r", "r"])
    iterator = iter(rng)
    assert type(iterator) is mirvo._braxil._generic._IterWrapper_9F81C906
    assert [type(n) for n in iterator] == [mirvo.Node, mirvo.Node]
    for refused in (lambda: len(rng), lambda: rng[0]):
        with pytest.raises(TypeError):
            refused()
    with pytest.raises(TypeError, match=r"^type has no available constructor$"):
        mirvo.Range()
    del iterator


def test_a_node_range_is_a_range(mirvo, managed):
    assert type(managed(mirvo.Paragraph).range) is mirvo.Range
