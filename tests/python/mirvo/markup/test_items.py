"""The list items of a combo-box or drop-down tag (made by display text and
value or by value alone), their collection with its selected item, and the
smart tag node with its element, namespace and custom XML properties."""
import re

import pytest

from conftest import logged_calls

ITEM = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Markup.WrpCs_SdtListI_C124F9C1"
ITEMS = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Markup.WrpCs_SdtListI_6F43F538"
SMART = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Markup.WrpCs_SmartTag_FE5C08BF"


@pytest.fixture
def list_items(markup, doc):
    tag = markup.StructuredDocumentTag(doc, markup.SdtType.DROP_DOWN_LIST, markup.MarkupLevel.INLINE)
    return tag.list_items


def test_a_list_item_is_made_by_either_constructor(markup, logged, no_leaks):
    cases = [
        (("Shown", "kept"), {}, "ctor_000_SdtListItem('Shown', 'kept')", "kept"),
        ((), {"display_text": "Shown", "value": "kept"}, "ctor_000_SdtListItem('Shown', 'kept')", "kept"),
        (("kept",), {}, "ctor_001_SdtListItem('kept')", "kept"),
        ((), {"value": "kept"}, "ctor_001_SdtListItem('kept')", "kept"),
        ((None, None), {}, "ctor_000_SdtListItem(null, null)", None),
        ((None,), {}, "ctor_001_SdtListItem(null)", None),
    ]
    for args, kwargs, entry, value in cases:
        logged.log_clear()
        item = markup.SdtListItem(*args, **kwargs)
        assert logged_calls(logged, ITEM) == [entry] and item.value == value
    with pytest.raises(TypeError) as raised:
        markup.SdtListItem(display_text="Shown")
    assert raised.value.args[0] == ["function missing required argument 'value' (pos 2)",
                                    "function missing required argument 'value' (pos 1)"]
    with pytest.raises(TypeError) as raised:
        markup.SdtListItem(1)
    assert raised.value.args[0] == ["can't build String from 'int'"] * 2
    item = markup.SdtListItem("a", "b")
    for prop in ("display_text", "value"):
        with pytest.raises(AttributeError):
            setattr(item, prop, "c")


def test_combo_box_items_are_added_selected_and_removed(markup, list_items, logged, no_leaks):
    first, second, third = markup.SdtListItem("One", "1"), markup.SdtListItem("2"), markup.SdtListItem("Three", "3")
    for item in (first, second, third):
        list_items.add(item)
    assert list_items.count == 3 and [i.value for i in list_items] == ["1", "2", "3"]
    assert all(type(i) is markup.SdtListItem for i in list_items) and list_items[2] == third
    list_items.selected_value = list_items[1]
    assert list_items.selected_value == second
    list_items.remove_at(0)
    assert [i.display_text for i in list_items] == ["", "Three"]
    list_items.selected_value = None
    assert list_items.selected_value is None
    list_items.add(None)
    list_items.clear()
    assert list_items.count == 0 and list(list_items) == []
    calls = logged_calls(logged, ITEMS)
    assert "set_SelectedValue(null)" in calls and "call_000_Add(null)" in calls and "call_000_Clear()" in calls
    with pytest.raises(TypeError, match="^can't build SdtListItem value from 'str'$"):
        list_items.add("One")
    with pytest.raises(TypeError, match="^can't build SdtListItem value from 'str'$"):
        list_items.selected_value = "1"
    with pytest.raises(AttributeError, match="^'tazvel.mirvo.markup.SdtListItemCollection' object does not support "
                                             "deletion of 'selected_value' property$"):
        del list_items.selected_value


def test_list_item_access(markup, list_items, logged, no_leaks):
    list_items.add(markup.SdtListItem("only"))
    cases = [(1, IndexError, "^list index out of range$"), (-1, IndexError, "^list index out of range$"),
             (2**31, OverflowError, re.escape("the index (2147483648) is out of the INT32 range")),
             (-2**31 - 1, OverflowError, re.escape("the index (-2147483649) is out of the INT32 range"))]
    logged.log_clear()
    for index, error, message in cases:
        with pytest.raises(error, match=message):
            list_items[index]
    # only the indices that fit reached the managed side
    assert logged_calls(logged, ITEMS).count("btp_SqGetItem") == 2
    with pytest.raises(TypeError):
        list_items[0] = markup.SdtListItem("x")
    with pytest.raises(OverflowError, match="^value '2147483648' is out of the INT32 range$"):
        list_items.remove_at(2**31)
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        markup.SdtListItemCollection()


def test_smart_tag_properties(mirvo, markup, doc, logged, no_leaks):
    smart = markup.SmartTag(doc)
    assert isinstance(smart, mirvo.CompositeNode) and smart.document == doc
    smart.element = "place"
    smart.uri = "urn:places"
    smart.uri = None
    assert smart.element == "place" and type(smart.node_type) is mirvo.NodeType
    assert type(smart.properties) is markup.CustomXmlPropertyCollection
    assert logged_calls(logged, SMART)[1:4] == ["set_Element('place')", "set_Uri('urn:places')", "set_Uri(null)"]
    run = mirvo.Run(doc, "Paris")
    smart.append_child(run)
    assert list(smart) == [run]
    for prop in ("element", "uri"):
        with pytest.raises(AttributeError, match="^'tazvel.mirvo.markup.SmartTag' object does not support deletion "
                                                 "of '%s' property$" % prop):
            delattr(smart, prop)
        with pytest.raises(TypeError, match="^can't build String from 'int'$"):
            setattr(smart, prop, 1)
    with pytest.raises(AttributeError):
        smart.properties = None
    with pytest.raises(TypeError, match="^can't build DocumentBase value from 'str'$"):
        markup.SmartTag("doc")
