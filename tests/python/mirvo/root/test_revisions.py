"""Revisions, revision collections, revision groups and their collection."""
import datetime

import pytest

from conftest import assert_bounded_items, logged_calls, push_objects

ROOT = "WrpNs_Tazvel.WrpNs_Mirvo."
REVISION = ROOT + "WrpCs_Revision_EE790B22"
REVISIONS = ROOT + "WrpCs_Revision_90AC5960"

calls = logged_calls


def filled(managed, tzref, cls, element):
    return push_objects(tzref, managed(cls), "Tazvel.Mirvo." + element, ["a", "b"])


@pytest.mark.parametrize("name", ["Revision", "RevisionCollection", "RevisionGroup", "RevisionGroupCollection"])
def test_not_constructible(mirvo, name):
    with pytest.raises(TypeError, match=r"^type has no available constructor$"):
        getattr(mirvo, name)()


def test_revision_members(mirvo, managed, tzref, no_leaks):
    revision = managed(mirvo.Revision)
    tzref.log_enable(True)
    assert revision.accept() is None and revision.reject() is None
    revision.author = "Ann"
    revision.author = None
    assert calls(tzref, REVISION) == ["call_000_Accept()", "call_000_Reject()", "set_Author('Ann')",
                                      "set_Author(null)"]
    assert revision.author is None
    assert type(revision.revision_type) is mirvo.RevisionType
    assert type(revision.parent_node) is mirvo.Node  # the declared type, whatever the node is
    assert type(revision.parent_style) is mirvo.Style and type(revision.group) is mirvo.RevisionGroup
    for name in ("revision_type", "parent_node", "parent_style", "group"):
        with pytest.raises(AttributeError):
            setattr(revision, name, None)
    for name in ("author", "date_time"):
        with pytest.raises(AttributeError, match=r"^'tazvel.mirvo.Revision' object does not support deletion of "
                                                 r"'%s' property$" % name):
            delattr(revision, name)
    del revision


@pytest.mark.parametrize("value", [datetime.datetime(2024, 5, 6, 7, 8, 9),
                                   datetime.datetime(2024, 5, 6, 7, 8, 9, tzinfo=datetime.timezone.utc)])
def test_revision_date_time(mirvo, managed, value):
    revision = managed(mirvo.Revision)
    revision.date_time = value
    read = revision.date_time
    assert type(read) is datetime.datetime and read == value and (read.tzinfo is None) == (value.tzinfo is None)


def test_revision_date_time_refuses_other_values(mirvo, managed):
    revision = managed(mirvo.Revision)
    with pytest.raises(TypeError, match=r"^can't build DateTime from 'str'$"):
        revision.date_time = "2024-05-06"


def test_accepting_and_rejecting_by_criteria(mirvo, managed, tzref, no_leaks):
    class Criteria(mirvo.IRevisionCriteria):
        def is_match(self, revision):
            return True

    revisions = managed(mirvo.RevisionCollection)
    criteria = Criteria()
    tzref.log_enable(True)
    assert revisions.accept(criteria) == 0 and revisions.reject(criteria=None) == 0
    assert calls(tzref, REVISIONS) == ["call_000_Accept(<python>)", "call_000_Reject(null)"]  # the object itself
    for value, name in ((1, "int"), (revisions, "tazvel.mirvo.RevisionCollection")):
        with pytest.raises(TypeError, match=r"^can't build IRevisionCriteria value from '%s'$" % name):
            revisions.accept(value)
    with pytest.raises(TypeError):
        revisions.reject()
    assert calls(tzref, REVISIONS) == ["call_000_Accept(<python>)", "call_000_Reject(null)"]
    del revisions, criteria


def test_revision_collection(mirvo, managed, tzref, no_leaks):
    revisions = filled(managed, tzref, mirvo.RevisionCollection, "Revision")
    tzref.log_enable(True)
    assert revisions.accept_all() is None and revisions.reject_all() is None
    assert calls(tzref, REVISIONS) == ["call_000_AcceptAll()", "call_000_RejectAll()"]
    assert type(revisions.groups) is mirvo.RevisionGroupCollection and revisions.count == 2
    for name in ("groups", "count"):
        with pytest.raises(AttributeError):
            setattr(revisions, name, None)
    del revisions


@pytest.mark.parametrize("name, element, iterator", [("RevisionCollection", "Revision", "249BB844"),
                                                     ("RevisionGroupCollection", "RevisionGroup", "BBF62DE8")])
def test_collection_items_and_iteration(mirvo, managed, tzref, name, element, iterator, no_leaks):
    collection = filled(managed, tzref, getattr(mirvo, name), element)
    assert type(collection[1]) is getattr(mirvo, element) and repr(collection[1]) == "b"
    assert collection[0] is not collection[0]
    first, second = iter(collection), iter(collection)
    assert type(first).__name__ == "_IterWrapper_" + iterator and first is not second
    assert [repr(x) for x in first] == ["a", "b"] and [type(x) for x in second] == [getattr(mirvo, element)] * 2
    assert collection.count == 2
    assert_bounded_items(collection, 2)
    with pytest.raises(TypeError):
        collection[0] = None
    del collection, first, second


def test_revision_group(mirvo, managed):
    group = managed(mirvo.RevisionGroup)
    assert group.text == "" and group.author == "" and type(group.revision_type) is mirvo.RevisionType
    for name in ("text", "author", "revision_type"):
        with pytest.raises(AttributeError):
            setattr(group, name, None)
