"""Form fields: a form field as a node of the tree, its value given as any
Python value, the form fields of a range and the texts of a drop-down."""
import datetime
import decimal
import uuid

import pytest

from conftest import assert_bounded_items, logged_calls, push_objects

NS = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Fields."
FORM_FIELD = NS + "WrpCs_FormFiel_C16A83F8"
DROP_DOWN = NS + "WrpCs_DropDown_05AF9F93"
MANAGED = "Tazvel.Mirvo.Fields."

VALUES = [None, True, 3, 2.5, "text", b"raw", bytearray(b"x"), memoryview(b"m"), [1], (1,),
          decimal.Decimal("1.5"), uuid.UUID(int=1), datetime.datetime(2024, 1, 2), datetime.date(2024, 1, 2),
          datetime.time(3, 4), datetime.timedelta(1)]


@pytest.fixture(scope="module")
def fields(mirvo):
    return mirvo.fields


def test_a_form_field_is_a_node(fields, mirvo, managed, logged, no_leaks):
    form_field = managed(fields.FormField, MANAGED + "FormField")
    assert isinstance(form_field, mirvo.SpecialChar) and fields.FormField.__base__ is mirvo.SpecialChar
    assert type(form_field.node_type) is mirvo.NodeType and type(form_field.type) is fields.FieldType
    assert form_field.get_text() == ""
    assert form_field.accept(None) is False and form_field.remove_field() is None
    assert "get_NodeType" in logged_calls(logged, FORM_FIELD)
    form_field.text_input_type = fields.TextFormFieldType.NUMBER
    with pytest.raises(TypeError, match="^can't build TextFormFieldType value from 'int'$"):
        form_field.text_input_type = 1
    with pytest.raises(TypeError, match="^can't build DocumentVisitor value from 'int'$"):
        form_field.accept(1)
    with pytest.raises(TypeError, match="takes no arguments"):
        form_field.remove_field(1)
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        fields.FormField()
    assert type(form_field.drop_down_items) is fields.DropDownItemCollection
    assert form_field.drop_down_items is not form_field.drop_down_items


def test_any_python_value_is_a_text_input_value(fields, managed, logged, no_leaks):
    form_field = managed(fields.FormField, MANAGED + "FormField")
    for value in VALUES:
        assert form_field.set_text_input_value(value) is None
    assert form_field.set_text_input_value(new_value=form_field) is None
    calls = [c for c in logged_calls(logged, FORM_FIELD) if c.startswith("call_000_SetTextInputValue")]
    assert len(calls) == len(VALUES) + 1
    with pytest.raises(TypeError, match="^unknown variant type$"):
        form_field.set_text_input_value(object())
    with pytest.raises(TypeError):
        form_field.set_text_input_value()


def test_form_field_collection(fields, tzref, no_leaks):
    import _wrapprobe as w

    collection = push_objects(tzref, w.wrap_sealed(tzref.new_object(MANAGED + "FormFieldCollection"),
                                                   fields.FormFieldCollection), MANAGED + "FormField", ["a", "b"])
    assert type(collection[0]) is fields.FormField
    assert_bounded_items(collection, 2)
    assert [type(f) for f in collection] == [fields.FormField] * 2
    with pytest.raises(TypeError):
        collection["a"]
    with pytest.raises(TypeError):
        del collection[0]
    with pytest.raises(TypeError, match="^can't build String from 'tazvel.mirvo.fields.FormField'$"):
        collection.remove(collection[0])
    collection.remove(form_field="a")
    found = collection.get_by_name(bookmark_name="a")
    assert found is None or type(found) is fields.FormField
    del found
    del collection


def test_drop_down_items(fields, managed, logged, no_leaks):
    items = managed(fields.DropDownItemCollection, MANAGED + "DropDownItemCollection")
    assert type(items.add(value="one")) is int and type(items.contains(value="one")) is bool
    items.insert(index=0, value="zero")
    items.remove(name="one")
    items.index_of(value=None)
    assert logged_calls(logged, DROP_DOWN)[:5] == ["call_000_Add('one')", "call_000_Contains('one')",
                                                   "call_000_Insert(0, 'zero')", "call_000_Remove('one')",
                                                   "call_000_IndexOf(null)"]
    logged.log_clear()
    with pytest.raises(TypeError, match=r"^'tazvel\.mirvo\.fields\.DropDownItemCollection' object does not support "
                                        r"item deletion$"):
        del items[0]
    with pytest.raises(TypeError, match="^can't build String from 'int'$"):
        items[0] = 1
    with pytest.raises(OverflowError, match=r"^the index \(2147483648\) is out of the INT32 range$"):
        items[2**31] = "x"
    assert logged_calls(logged, DROP_DOWN) == []
    with pytest.raises(TypeError):
        len(items)
    del items
