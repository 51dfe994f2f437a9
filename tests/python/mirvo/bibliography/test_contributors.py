"""The contributors of a source: persons in an editable list that is itself
a contributor, corporate bodies, and the roles of a source, each read back as
the common base whatever fills it."""
import pytest

from conftest import assert_assignment_refused, assert_bounded_items, logged_calls as calls, push_objects

NS = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Bibliography."
PERSONS = NS + "WrpCs_PersonCo_0E86672F"
ROLES = NS + "WrpCs_Contribu_48DFF4A1"
CONTRIBUTOR = NS + "WrpCs_Contribu_0610AAA1"
PERSON = "Tazvel.Mirvo.Bibliography.Person"


@pytest.fixture(scope="module")
def bib(mirvo):
    return mirvo.bibliography


@pytest.fixture
def roles(bib):
    return bib.Source("t1", bib.SourceType.BOOK).contributors


def test_the_class_tree(bib, tzref):
    tzref.log_enable(True)
    tzref.log_clear()
    person = bib.Person("Last", None, middle="Middle")
    assert isinstance(bib.Corporate("ACME"), bib.Contributor) and isinstance(bib.PersonCollection(), bib.Contributor)
    assert not isinstance(person, bib.Contributor)
    assert calls(tzref, NS + "WrpCs_Person_800633AC") == ["ctor_000_Person('Last', null, 'Middle')"]


@pytest.mark.parametrize("args, kwargs, entry", [
    ((), {}, "ctor_000_PersonCollection()"),
    (("LIST",), {}, "ctor_001_PersonCollection([%s, %s])" % (PERSON, PERSON)),
    (("TUPLE",), {}, "ctor_001_PersonCollection([%s, %s])" % (PERSON, PERSON)),
    ((), {"persons": "LIST"}, "ctor_001_PersonCollection([%s, %s])" % (PERSON, PERSON)),
    ((None,), {}, "ctor_001_PersonCollection(null)"),
])
def test_a_person_list_is_made_empty_or_from_persons(bib, tzref, args, kwargs, entry, no_leaks):
    people = [bib.Person("a", "b", "c"), bib.Person("d", None, "f")]
    value = {"LIST": people, "TUPLE": tuple(people)}.get
    tzref.log_enable(True)
    tzref.log_clear()
    made = bib.PersonCollection(*(value(a, a) for a in args), **{k: value(v, v) for k, v in kwargs.items()})
    assert calls(tzref, PERSONS) == [entry]
    del made, people


def test_a_person_list_refuses_what_holds_no_persons(bib, tzref, no_leaks):
    with pytest.raises(TypeError) as error:
        bib.PersonCollection(5)
    messages = error.value.args[0]
    assert messages[1:] == ["can't build IEnumerable value from 'int'", "can't build Array value from 'int'"]
    assert "argument" in messages[0]
    with pytest.raises(TypeError, match="^can't build Person value from 'int'$"):
        bib.PersonCollection([bib.Person("a", "b", "c"), 5])
    with pytest.raises(TypeError):
        bib.Person("last", "first")  # all three names are needed


def test_the_persons_of_a_list(bib, tzref, no_leaks):
    persons = push_objects(tzref, bib.PersonCollection(), PERSON, ["p1", "p2"])
    assert [type(p) for p in persons] == [bib.Person, bib.Person] and persons.count == 2
    assert_bounded_items(persons, 2)
    with pytest.raises(TypeError, match="object does not support item deletion$"):
        del persons[2**40]  # refused before the index is looked at
    with pytest.raises(TypeError, match="^can't build Person value from 'int'$"):
        persons[0] = 1
    someone = bib.Person("a", "b", "c")
    tzref.log_enable(True)
    tzref.log_clear()
    assert persons.add(someone) is None and persons.contains(someone) is False and persons.remove(someone) is False
    assert persons.remove_at(0) is None and persons.clear() is None
    assert calls(tzref, PERSONS) == ["call_000_Add(%s)" % PERSON, "call_000_Contains(%s)" % PERSON,
                                     "call_000_Remove(%s)" % PERSON, "call_000_RemoveAt(0)", "call_000_Clear()"]
    del persons, someone


def test_a_source_with_contributors_of_both_kinds(bib, roles, tzref, no_leaks):
    authors = bib.PersonCollection([bib.Person("Doe", "Jane", None)])
    tzref.log_enable(True)
    tzref.log_clear()
    roles.author = authors
    roles.editor = bib.Corporate("ACME")
    roles.writer = None
    assert calls(tzref, ROLES) == ["set_Author(Tazvel.Mirvo.Bibliography.PersonCollection)",
                                   "set_Editor(Tazvel.Mirvo.Bibliography.Corporate)", "set_Writer(null)"]
    # derived contributors are taken as they are, without a managed type test
    assert not calls(tzref, CONTRIBUTOR)
    author, editor = roles.author, roles.editor
    assert type(author) is bib.Contributor and type(editor) is bib.Contributor
    assert type(author.as_person_collection()) is bib.PersonCollection
    assert type(editor.as_corporate()) is bib.Corporate
    assert roles.writer is None
    del authors, author, editor


@pytest.mark.parametrize("value, message", [
    ("PERSON", "^can't build Contributor value from 'tazvel.mirvo.bibliography.Person'$"),
    (1, "^can't build Contributor value from 'int'$"),
    ("DELETE", "^'tazvel.mirvo.bibliography.ContributorCollection' object does not support deletion of "
               "'translator' property$"),
])
def test_a_role_refuses_what_is_no_contributor(bib, roles, tzref, value, message):
    value = bib.Person("a", "b", "c") if value == "PERSON" else value
    assert_assignment_refused(tzref, roles, "translator", value, AttributeError if value == "DELETE" else TypeError,
                              message)


def test_the_roles_are_walked_not_counted(bib, roles, tzref, no_leaks):
    push_objects(tzref, roles, "Tazvel.Mirvo.Bibliography.Corporate", ["c1", "c2"])
    assert [type(c) for c in roles] == [bib.Contributor] * 2
    with pytest.raises(TypeError):
        len(roles)
    with pytest.raises(AttributeError):
        bib.PersonCollection().count = 3
