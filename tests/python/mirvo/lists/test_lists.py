"""Lists: a list made from a template or a style, applied to a paragraph and
its levels edited; the overload order of compare_to and add; the enumeration
properties of a level and the level collection's item access."""
import pytest

from conftest import logged_calls, push_objects

LISTS = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Lists."
LIST = LISTS + "WrpCs_List_EF07C4DF"
COLLECTION = LISTS + "WrpCs_ListColl_F1282DE9"
FORMAT = LISTS + "WrpCs_ListForm_0C36E836"
LEVEL = LISTS + "WrpCs_ListLeve_1126EC57"
LEVELS = LISTS + "WrpCs_ListLeve_5F8C74D2"


@pytest.fixture
def lists(mirvo):
    return mirvo.lists



def levels_of(tzref, a_list, count):
    """The list's level collection holding count new managed levels."""
    return push_objects(tzref, a_list.list_levels, "Tazvel.Mirvo.Lists.ListLevel", ["level"] * count)


def test_a_list_is_added_applied_to_a_paragraph_and_its_levels_edited(mirvo, lists, doc, tzref, no_leaks):
    made = doc.lists.add(lists.ListTemplate.NUMBER_DEFAULT)
    assert type(made) is lists.List
    paragraph = mirvo.Paragraph(doc)
    fmt = paragraph.list_format
    assert type(fmt) is lists.ListFormat
    fmt.list = made
    fmt.list_level_number = 2
    fmt.apply_number_default()
    assert type(fmt.list) is lists.List and fmt.list_level_number == 2
    levels = levels_of(tzref, made, 2)
    assert levels.count == 2
    assert [type(level) for level in levels] == [lists.ListLevel, lists.ListLevel]
    level = levels[1]
    tzref.log_enable(True)
    level.alignment = lists.ListLevelAlignment.RIGHT
    level.trailing_character = lists.ListTrailingCharacter.SPACE
    level.number_style = mirvo.NumberStyle(0)
    level.number_format = None
    level.tab_position = 36
    level.start_at = 3
    levels[0] = level
    assert logged_calls(tzref, LEVEL) == ["set_Alignment(2)", "set_TrailingCharacter(1)", "set_NumberStyle(0)",
                                          "set_NumberFormat(null)", "set_TabPosition(36.000000)", "set_StartAt(3)"]
    assert logged_calls(tzref, LEVELS) == ["btp_SqSetItem"]
    assert level.alignment is lists.ListLevelAlignment.RIGHT
    assert level.trailing_character is lists.ListTrailingCharacter.SPACE
    assert level.tab_position == 36.0 and type(level.tab_position) is float
    del made, paragraph, fmt, levels, level


def test_list_template_aliases(lists):
    template = lists.ListTemplate
    assert template.BULLET_DISK is template.BULLET_DEFAULT is template(0)
    assert template.NUMBER_ARABIC_DOT is template.NUMBER_DEFAULT is template(6)
    assert len(list(template)) == 20 and len(template.__members__) == 22
    assert [m.name for m in lists.ListLevelAlignment] == ["LEFT", "CENTER", "RIGHT"]
    assert [m.name for m in lists.ListTrailingCharacter] == ["TAB", "SPACE", "NOTHING"]


@pytest.mark.parametrize("call, entry", [
    (lambda a: a.compare_to(a), "call_000_CompareTo(Tazvel.Mirvo.Lists.List)"),
    (lambda a: a.compare_to(obj=a), "call_000_CompareTo(Tazvel.Mirvo.Lists.List)"),
    (lambda a: a.compare_to(other=a), "call_001_CompareTo(Tazvel.Mirvo.Lists.List)"),
    (lambda a: a.compare_to(None), "call_000_CompareTo(null)"),
    (lambda a: a.compare_to(7), "call_000_CompareTo(7)"),
    (lambda a: a.equals(None), "call_000_Equals(null)"),
    (lambda a: a.has_same_template(a), "call_000_HasSameTemplate(Tazvel.Mirvo.Lists.List)"),
])
def test_list_methods_reach_their_overload(lists, doc, tzref, call, entry):
    a_list = doc.lists.add(lists.ListTemplate.BULLET_DEFAULT)
    tzref.log_enable(True)
    call(a_list)
    assert logged_calls(tzref, LIST) == [entry]


def test_compare_to_lists_both_messages_when_neither_overload_parses(lists, doc, tzref):
    a_list = doc.lists.add(lists.ListTemplate.BULLET_DEFAULT)
    tzref.log_enable(True)
    with pytest.raises(TypeError) as caught:
        a_list.compare_to(object())
    assert isinstance(caught.value.args[0], list) and len(caught.value.args[0]) == 2
    assert caught.value.args[0][1] == "can't build List value from 'object'"
    assert logged_calls(tzref, LIST) == []


@pytest.mark.parametrize("args, kwargs, entry", [
    (("TEMPLATE",), {}, "call_000_Add(13)"),
    ((), {"list_template": "TEMPLATE"}, "call_000_Add(13)"),
    (("STYLE",), {}, "call_001_Add(Tazvel.Mirvo.Style)"),
    ((None,), {}, "call_001_Add(null)"),
    ((), {"list_style": None}, "call_001_Add(null)"),
])
def test_add_tries_the_template_before_the_style(mirvo, lists, doc, tzref, managed, args, kwargs, entry, no_leaks):
    values = {"TEMPLATE": lists.ListTemplate.OUTLINE_NUMBERS, "STYLE": managed(mirvo.Style)}
    args = tuple(values.get(a, a) for a in args)
    kwargs = {k: values.get(v, v) for k, v in kwargs.items()}
    del values
    tzref.log_enable(True)
    made = doc.lists.add(*args, **kwargs)
    assert type(made) is lists.List
    assert logged_calls(tzref, COLLECTION) == [entry]
    del made, args, kwargs


def test_add_with_neither_form_lists_both_messages(doc, tzref):
    tzref.log_enable(True)
    with pytest.raises(TypeError) as caught:
        doc.lists.add(3)
    assert caught.value.args[0] == ["can't build ListTemplate value from 'int'", "can't build Style value from 'int'"]
    assert logged_calls(tzref, COLLECTION) == []


@pytest.mark.parametrize("name, value, message", [
    ("alignment", 1, "can't build ListLevelAlignment value from 'int'"),
    ("trailing_character", 0, "can't build ListTrailingCharacter value from 'int'"),
    ("number_style", 0, "can't build NumberStyle value from 'int'"),
    ("tab_position", True, "numeric argument expected, got 'bool'"),
    ("is_legal", 1, None),
    ("linked_style", 5, "can't build Style value from 'int'"),
])
def test_level_setters_refuse_other_values(tzref, doc, lists, name, value, message):
    level = levels_of(tzref, doc.lists.add(lists.ListTemplate.BULLET_DEFAULT), 1)[0]
    tzref.log_enable(True)
    with pytest.raises(TypeError) as caught:
        setattr(level, name, value)
    if message is not None:
        assert str(caught.value) == message
    assert logged_calls(tzref, LEVEL) == []


@pytest.mark.parametrize("target, name", [
    ("level", "start_at"), ("level", "alignment"), ("level", "linked_style"), ("format", "list"),
    ("format", "list_level_number"), ("list", "is_restart_at_each_section"),
])
def test_deleting_a_writable_property_names_it(mirvo, lists, doc, tzref, target, name):
    a_list = doc.lists.add(lists.ListTemplate.BULLET_DEFAULT)
    obj = {"level": lambda: levels_of(tzref, a_list, 1)[0], "format": lambda: mirvo.Paragraph(doc).list_format,
           "list": lambda: a_list}[target]()
    with pytest.raises(AttributeError) as caught:
        delattr(obj, name)
    assert str(caught.value) == f"'tazvel.mirvo.lists.{type(obj).__name__}' object does not support deletion " \
                                f"of '{name}' property"


def test_read_only_members(lists, doc):
    a_list = doc.lists.add(lists.ListTemplate.BULLET_DEFAULT)
    with pytest.raises(AttributeError):
        a_list.list_id = 3
    for obj in (doc.lists, a_list.list_levels):
        with pytest.raises(TypeError):
            len(obj)
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        lists.List()


def test_list_format_refuses_a_plain_value(mirvo, doc, tzref):
    fmt = mirvo.Paragraph(doc).list_format
    tzref.log_enable(True)
    with pytest.raises(TypeError, match=r"^can't build List value from 'int'$"):
        fmt.list = 3
    fmt.list = None
    assert logged_calls(tzref, FORMAT) == ["set_List(null)"]


def test_get_effective_value_is_static(mirvo, lists, tzref):
    tzref.log_enable(True)
    assert lists.ListLevel.get_effective_value(1, mirvo.NumberStyle(0), None) == ""
    assert lists.ListLevel.get_effective_value(index=2, number_style=mirvo.NumberStyle(0),
                                               custom_number_style_format="x") == ""
    with pytest.raises(TypeError, match="^can't build NumberStyle value from 'int'$"):
        lists.ListLevel.get_effective_value(1, 0, None)
    with pytest.raises(TypeError):
        lists.ListLevel.get_effective_value(1, mirvo.NumberStyle(0))
    assert logged_calls(tzref, LEVEL) == ["call_000_GetEffectiveValue(1, 0, null)",
                                          "call_000_GetEffectiveValue(2, 0, 'x')"]


def test_item_access_errors(lists, doc, tzref):
    levels = levels_of(tzref, doc.lists.add(lists.ListTemplate.BULLET_DEFAULT), 1)
    level = levels[0]
    tzref.log_enable(True)
    with pytest.raises(OverflowError, match=r"^the index \(2147483648\) is out of the INT32 range$"):
        levels[2 ** 31] = 5
    with pytest.raises(TypeError, match=r"^'tazvel.mirvo.lists.ListLevelCollection' object does not support item "
                                        r"deletion$"):
        del levels[0]
    with pytest.raises(TypeError, match=r"^can't build ListLevel value from 'int'$"):
        levels[0] = 5
    with pytest.raises(IndexError, match="^list index out of range$"):
        levels[3]
    with pytest.raises(IndexError, match="^list index out of range$"):
        doc.lists[0]
    with pytest.raises(OverflowError, match=r"^the index \(2147483648\) is out of the INT32 range$"):
        doc.lists[2 ** 31]
    assert logged_calls(tzref, LEVELS) == ["btp_SqGetItem"]
    assert logged_calls(tzref, COLLECTION) == ["btp_SqGetItem"]
    del level


def test_get_list_by_list_id_and_add_copy(lists, doc, tzref):
    collection = doc.lists
    a_list = collection.add_single_level_list(lists.ListTemplate.BULLET_TICK)
    tzref.log_enable(True)
    assert type(collection.add_copy(a_list)) is lists.List
    found = collection.get_list_by_list_id(list_id=4)
    assert found is None or type(found) is lists.List
    assert logged_calls(tzref, COLLECTION) == ["call_000_AddCopy(Tazvel.Mirvo.Lists.List)",
                                               "call_000_GetListByListId(4)"]
