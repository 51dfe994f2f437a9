"""A field and its parts: its code and result, its flags, its characters in the
node tree, its result format, the collections of fields and of general
formats, and the downcasts that reach the members of a field's kind."""
import re

import pytest

from conftest import assert_bounded_items, logged_calls, push_objects, run_python

NS = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Fields."
FIELD = NS + "WrpCs_Field_67D056F0"
FORMAT = NS + "WrpCs_FieldFor_643170F2"
MANAGED = "Tazvel.Mirvo.Fields."


@pytest.fixture(scope="module")
def fields(mirvo):
    return mirvo.fields


@pytest.fixture
def field(fields, managed):
    return managed(fields.Field, MANAGED + "Field")


def test_code_result_and_flags(fields, field, logged, no_leaks):
    assert field.get_field_code() == "" and field.get_field_code(True) == ""
    assert field.get_field_code(include_child_field_codes=False) == ""
    assert field.update() is None and field.update(ignore_merge_format=True) is None
    field.result = None
    field.result = "text"
    field.is_locked = True
    field.locale_id = -1
    assert logged_calls(logged, FIELD) == [
        "call_000_GetFieldCode()", "call_001_GetFieldCode(true)", "call_001_GetFieldCode(false)", "call_000_Update()",
        "call_001_Update(true)", "set_Result(null)", "set_Result('text')", "set_IsLocked(true)", "set_LocaleId(-1)"]
    assert type(field.type) is fields.FieldType and type(field.format) is fields.FieldFormat
    assert type(field.unlink()) is bool


def test_argument_errors(fields, field, no_leaks):
    with pytest.raises(TypeError) as raised:
        field.update(1)
    assert raised.value.args[0] == ["function takes at most 0 arguments (1 given)", "can't build bool from 'int'"]
    cases = [
        ("is_locked", 1, TypeError, "can't build bool from 'int'"),
        ("is_dirty", None, TypeError, "can't build bool from 'NoneType'"),
        ("result", 5, TypeError, "can't build String from 'int'"),
        ("locale_id", 2**31, OverflowError, "value '2147483648' is out of the INT32 range"),
    ]
    for name, value, error, message in cases:
        with pytest.raises(error, match="^%s$" % re.escape(message)):
            setattr(field, name, value)
    for name in ("result", "is_locked", "is_dirty", "locale_id"):
        with pytest.raises(AttributeError, match="^'tazvel.mirvo.fields.Field' object does not support deletion "
                                                 "of '%s' property$" % name):
            delattr(field, name)
    for name in ("start", "separator", "end", "type", "display_result", "format"):
        with pytest.raises(AttributeError):
            setattr(field, name, None)
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        fields.Field()
    del raised


def downcasts(fields):
    """Every downcast of Field with the kind it gives."""
    def snake(name):
        return re.sub(r"([A-Z]+)(?=[A-Z][a-z]|$)|([A-Z][a-z0-9]*)", lambda m: "_" + m.group(0).lower(), name)
    kinds = [name for name, cls in vars(fields).items()
             if isinstance(cls, type) and issubclass(cls, fields.Field) and name != "Field"]
    return [("as" + snake(kind), getattr(fields, kind)) for kind in kinds] + [("as_field", fields.Field)]


def test_downcasts_give_the_kind_or_none(fields, managed, tzref, no_leaks):
    casts = downcasts(fields)
    assert len(casts) == 95
    author = managed(fields.Field, MANAGED + "FieldAuthor")
    for name, kind in casts:
        got = getattr(author, name)()
        if kind in (fields.FieldAuthor, fields.Field):
            assert type(got) is kind and got is not author and isinstance(got, fields.Field), name
            assert got == author
        else:
            assert got is None, name
        with pytest.raises(TypeError, match="takes no arguments"):
            getattr(author, name)(None)
    del author, got


def test_a_downcast_to_an_invalid_kind_releases_the_handle():
    out = run_python(
        """
        import gc, tzref, _wrapprobe as w
        import tazvel.mirvo as m
        f = m.fields
        field = w.wrap_sealed(tzref.new_object("Tazvel.Mirvo.Fields.FieldIf"), f.Field)
        before = tzref.live_handles()
        try:
            field.as_field_if()
        except TypeError as error:
            print("if", error)
        print("author", type(field.as_field_author()))
        print("level", tzref.live_handles() == before, field.get_field_code() == "")
        """,
        TZREF_HIDE=NS + "WrpCs_FieldIf_78F988D6.btp_IsAssignable",
    ).check().stdout.splitlines()
    message = ("While initializing the host for the '%sWrpCs_FieldIf_78F988D6 (Assembly=Selvix.Tazvel.Mirvo)' "
               "type, an error occurred - Method 'btp_IsAssignable' not found (error=-2146233069)" % NS)
    assert out == ["if " + message, "author <class 'NoneType'>", "level True True"]
    assert out[1:] == ["author <class 'NoneType'>", "level True True"]


def test_kinds_depend_on_field():
    out = run_python(
        """
        import tazvel.mirvo as m
        for name in ("Field", "FieldAuthor", "FieldXE", "FieldCollection"):
            try:
                getattr(m.fields, name)._type_of()
                print(name, "ok")
            except TypeError as error:
                print(name, error, "|", error.__cause__)
        """,
        TZREF_HIDE=FIELD + ".get_LocaleId",
    ).check().stdout.splitlines()
    message = ("While initializing the host for the '%s (Assembly=Selvix.Tazvel.Mirvo)' type, an error occurred - "
               "Method 'get_LocaleId' not found (error=-2146233069)" % FIELD)
    chained = "one or more refereced type is not initialized | " + message
    assert out == ["Field %s | None" % message, "FieldAuthor " + chained, "FieldXE " + chained, "FieldCollection ok"]


def test_field_characters(fields, mirvo, field, logged, no_leaks):
    parts = [(field.start, fields.FieldStart), (field.separator, fields.FieldSeparator), (field.end, fields.FieldEnd)]
    for char, cls in parts:
        assert type(char) is cls and isinstance(char, fields.FieldChar) and isinstance(char, mirvo.SpecialChar)
        assert isinstance(char, mirvo.Node) and type(char.get_field()) is fields.Field
        assert type(char.node_type) is mirvo.NodeType and type(char.field_type) is fields.FieldType
        assert char.accept(visitor=None) is False
        with pytest.raises(TypeError, match="^can't build DocumentVisitor value from 'int'$"):
            char.accept(1)
        with pytest.raises(TypeError, match="^can't build bool from 'int'$"):
            char.is_locked = 1
        with pytest.raises(AttributeError, match="does not support deletion of 'is_dirty' property$"):
            del char.is_dirty
        with pytest.raises(TypeError, match="^type has no available constructor$"):
            cls()
    assert type(parts[0][0].field_data) in (bytes, bytearray) and parts[2][0].has_separator in (True, False)
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        fields.FieldChar()
    del parts, char


def test_field_collection(fields, mirvo, tzref, no_leaks):
    import _wrapprobe as w

    collection = push_objects(tzref, w.wrap_sealed(tzref.new_object(MANAGED + "FieldCollection"),
                                                   fields.FieldCollection), MANAGED + "FieldAuthor", ["a", "b"])
    assert type(collection[0]) is fields.Field and collection[0] is not collection[0]
    assert_bounded_items(collection, 2)
    assert [type(f) for f in collection] == [fields.Field, fields.Field]
    author = collection[1].as_field_author()
    tzref.log_enable(True)
    collection.remove(author)
    collection.remove(None)
    assert logged_calls(tzref, NS + "WrpCs_FieldCol_C9C26CF9") == ["call_000_Remove(Tazvel.Mirvo.Fields.FieldAuthor)",
                                                                    "call_000_Remove(null)"]
    assert not any("btp_IsAssignable" in entry for entry in tzref.log())
    with pytest.raises(TypeError, match="^can't build Field value from 'int'$"):
        collection.remove(1)
    with pytest.raises(TypeError, match="^can't build Field value from 'tazvel.mirvo.fields.FieldCollection'$"):
        collection.remove(collection)
    with pytest.raises(TypeError, match="takes no arguments"):
        collection.clear(1)
    with pytest.raises(TypeError):
        collection[0] = author
    del collection, author


def test_result_format_and_general_formats(fields, managed, logged, no_leaks):
    result_format = managed(fields.FieldFormat, MANAGED + "FieldFormat")
    result_format.numeric_format = None
    result_format.date_time_format = "dd"
    assert logged_calls(logged, FORMAT) == ["set_NumericFormat(null)", "set_DateTimeFormat('dd')"]
    with pytest.raises(AttributeError, match="does not support deletion of 'date_time_format' property$"):
        del result_format.date_time_format
    with pytest.raises(AttributeError):
        result_format.general_formats = None
    formats = result_format.general_formats
    assert type(formats) is fields.GeneralFormatCollection
    roman = fields.GeneralFormat.UPPERCASE_ROMAN
    formats.add(roman)
    formats.remove(item=roman)
    formats.remove_at(index=0)
    with pytest.raises(TypeError, match="^can't build GeneralFormat value from 'int'$"):
        formats.add(int(roman))
    with pytest.raises(TypeError, match="^integer argument expected, got 'bool'$"):
        formats.remove_at(True)
    assert_bounded_items(formats, 0)
    assert list(formats) == []
    del result_format, formats
