"""The field kinds: each a Field made with no arguments, with its kind's own
properties and methods beside everything a Field has."""
import re

import pytest

from conftest import logged_calls

NS = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Fields."
AUTHOR = NS + "WrpCs_FieldAut_6A886AB7"
ASK = NS + "WrpCs_FieldAsk_F6548B7E"

# the kinds that have a method of their own, with its result
OWN_METHODS = [
    ("FieldAddressBlock", "get_field_names", "_ArrayWrapper_B3A70401"),
    ("FieldGreetingLine", "get_field_names", "_ArrayWrapper_B3A70401"),
    ("FieldIf", "evaluate_condition", "FieldIfComparisonResult"),
    ("FieldEQ", "as_office_math", "OfficeMath"),
]


@pytest.fixture(scope="module")
def fields(mirvo):
    return mirvo.fields


def constructible(fields):
    """The kinds whose members are bound: the ones a call makes."""
    kinds = []
    for cls in vars(fields).values():
        if isinstance(cls, type) and issubclass(cls, fields.Field):
            try:
                cls()
            except TypeError as error:
                assert str(error) == "type has no available constructor"
                continue
            kinds.append(cls)
    return kinds


def test_every_kind_is_made_without_arguments(fields, tzref, no_leaks):
    kinds = constructible(fields)
    assert len(kinds) == 47
    for cls in kinds:
        made = cls()
        assert type(made) is cls and isinstance(made, fields.Field) and cls.__base__ is fields.Field
        assert made.get_field_code() == ""
        for args, kwargs in (((1,), {}), ((None,), {}), ((), {"result": "x"})):
            live = tzref.live_handles()
            with pytest.raises(TypeError):
                cls(*args, **kwargs)
            assert tzref.live_handles() == live, cls
        with pytest.raises(TypeError):
            type("Derived", (cls,), {})
    del made


def test_a_failing_constructor_releases_what_it_made(fields, tzref, no_leaks):
    tzref.throw_on(AUTHOR, "ctor_000_FieldAuthor", "System.InvalidOperationException", "no document", 1)
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System\.InvalidOperationException\): no document$"):
        fields.FieldAuthor()
    assert type(fields.FieldAuthor()) is fields.FieldAuthor


def test_kind_properties(fields, logged, no_leaks):
    author, ask = fields.FieldAuthor(), fields.FieldAsk()
    author.author_name = None
    author.author_name = "Ann"
    ask.prompt_once_on_mail_merge = False
    assert logged_calls(logged, AUTHOR)[1:] == ["set_AuthorName(null)", "set_AuthorName('Ann')"]
    assert logged_calls(logged, ASK)[1:] == ["set_PromptOnceOnMailMerge(false)"]
    with pytest.raises(TypeError, match="^can't build String from 'int'$"):
        author.author_name = 5
    with pytest.raises(TypeError, match="^can't build bool from 'int'$"):
        ask.prompt_once_on_mail_merge = 1
    with pytest.raises(AttributeError, match=r"^'tazvel\.mirvo\.fields\.FieldAuthor' object does not support "
                                             r"deletion of 'author_name' property$"):
        del author.author_name
    assert author.result == "" and type(author.start) is fields.FieldStart
    del author, ask


@pytest.mark.parametrize("kind, method, result", OWN_METHODS)
def test_own_methods(fields, mirvo, kind, method, result, no_leaks):
    made = getattr(fields, kind)()
    got = getattr(made, method)()
    assert got is None or type(got).__name__ == result
    with pytest.raises(TypeError, match="takes no arguments"):
        getattr(made, method)(1)
    del made, got


def test_a_kind_goes_where_a_field_is_expected(fields, managed, tzref, no_leaks):
    collection = managed(fields.FieldCollection, "Tazvel.Mirvo.Fields.FieldCollection")
    tzref.log_enable(True)
    collection.remove(fields.FieldIf())
    assert not [entry for entry in tzref.log() if "btp_IsAssignable" in entry]
    cast = fields.FieldIf._cast_to(fields.FieldIf())
    assert cast.status != 0 and type(cast.value) is fields.FieldIf
    del collection, cast
