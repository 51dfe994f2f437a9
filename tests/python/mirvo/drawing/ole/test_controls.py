"""OLE controls: a control narrowed to its kind, the members a kind takes
from its bases' hosts and those it declares again, the two constructors,
control collections, colours and the control's finished value."""
import pytest

from conftest import assert_bounded_items, assert_guarded, guard_outcomes, logged_calls, push_objects

NS = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Drawing.WrpNs_Ole."
OLE = NS + "WrpCs_OleContr_0C19A273"
FORMS2 = NS + "WrpCs_Forms2Ol_BBD4F7F7"
CHECK_BOX = NS + "WrpCs_CheckBox_21E53E67"
MANAGED = "Tazvel.Mirvo.Drawing.Ole."
KINDS = ["CheckBoxControl", "OptionButtonControl", "TextBoxControl"]

calls = logged_calls


@pytest.fixture(scope="module")
def ole(mirvo):
    return mirvo.drawing.ole


@pytest.mark.parametrize("kind", KINDS)
def test_a_control_is_narrowed_to_its_kind(ole, managed, tzref, kind, no_leaks):
    control = managed(ole.OleControl, MANAGED + kind)
    narrowed = {name: getattr(control, "as_" + name)() for name in
                ("forms2_ole_control", "check_box_control", "option_button_control", "text_box_control")}
    assert type(narrowed["forms2_ole_control"]) is ole.Forms2OleControl
    for name, result in narrowed.items():
        if name == "forms2_ole_control":
            continue
        wanted = getattr(ole, "".join(w.capitalize() for w in name.split("_")).replace("Checkbox", "CheckBox"))
        if wanted.__name__ == kind:
            assert type(result) is wanted and result is not control and str(result) == str(control)
        else:
            assert result is None
    with pytest.raises(TypeError):
        control.as_check_box_control(1)
    del control, narrowed


def test_a_kind_reaches_its_bases_members_through_their_hosts(ole, managed, tzref, no_leaks):
    box = managed(ole.CheckBoxControl, MANAGED + "CheckBoxControl")
    assert isinstance(box, ole.MorphDataControl) and isinstance(box, ole.OleControl)
    tzref.log_enable(True)
    box.caption, box.width, box.name, box.checked = "c", 2, None, True
    assert (box.caption, box.width, box.checked) == ("c", 2.0, True)
    assert type(box.type) is ole.Forms2OleControlType and box.as_text_box_control() is None
    assert calls(tzref, FORMS2) == ["set_Caption('c')", "set_Width(2.000000)", "get_Caption", "get_Width"]
    assert calls(tzref, OLE) == ["set_Name(null)", "call_000_AsTextBoxControl()"]
    assert calls(tzref, CHECK_BOX) == ["set_Checked(true)", "get_Checked", "get_Type"]
    with pytest.raises(AttributeError, match=r"^'tazvel.mirvo.drawing.ole.CheckBoxControl' object does not support "
                                             r"deletion of 'caption' property$"):
        del box.caption
    for name, value, error in (("checked", 1, "can't build bool from 'int'"),
                               ("width", True, "numeric argument expected, got 'bool'"),
                               ("caption", 1, "can't build String from 'int'")):
        with pytest.raises(TypeError, match="^%s$" % error):
            setattr(box, name, value)
    for name in ("value", "enabled", "child_nodes", "type", "is_forms2_ole_control"):
        with pytest.raises(AttributeError):
            setattr(box, name, None)
    del box


def test_the_value_is_the_object_the_managed_side_builds(ole, managed, tzref, no_leaks):
    control = managed(ole.Forms2OleControl, MANAGED + "Forms2OleControl")
    tzref.log_enable(True)
    assert control.value is None   # the stand-in builds no value until one is set
    assert calls(tzref, FORMS2) == ["get_Value"]
    del control


def test_colours_are_the_graphics_modules_colours(ole, managed, vistrel, tzref, no_leaks):
    control = managed(ole.Forms2OleControl, MANAGED + "Forms2OleControl")
    control.fore_color = vistrel.Color.red
    first, second = control.fore_color, control.fore_color
    assert type(first) is vistrel.Color and first is not second
    for wrong, name in ((None, "NoneType"), ("red", "str")):
        with pytest.raises(TypeError, match=r"^can't build Color value from '%s'$" % name):
            control.back_color = wrong
    del control, first, second


@pytest.mark.parametrize("cls", ["CommandButtonControl", "Forms2OleControlCollection"])
def test_the_two_constructors_take_no_arguments(ole, tzref, cls, no_leaks):
    tzref.log_enable(True)
    made = getattr(ole, cls)()
    assert calls(tzref, NS + {"CommandButtonControl": "WrpCs_CommandB_F3B004EF",
                              "Forms2OleControlCollection": "WrpCs_Forms2Ol_250EFBD7"}[cls]) == ["ctor_000_%s()" % cls]
    for args, kwargs in (((1,), {}), ((), {"x": 1})):
        with pytest.raises(TypeError):
            getattr(ole, cls)(*args, **kwargs)
    assert len(tzref.log()) == 1
    del made


@pytest.mark.parametrize("cls", ["OleControl", "Forms2OleControl", "MorphDataControl"] + KINDS)
def test_no_other_control_is_constructible_or_subclassable(ole, cls):
    with pytest.raises(TypeError, match=r"^type has no available constructor$"):
        getattr(ole, cls)()
    with pytest.raises(TypeError):
        type("Sub", (getattr(ole, cls),), {})


def test_collection_items_are_forms2_controls_whatever_their_kind(ole, managed, tzref, no_leaks):
    controls = push_objects(tzref, ole.Forms2OleControlCollection(), MANAGED + "CheckBoxControl", ["a", "b"])
    assert [type(c) for c in controls] == [ole.Forms2OleControl] * 2
    assert type(controls[0]) is ole.Forms2OleControl and controls.count == 2
    assert type(ole.CheckBoxControl._cast_to(controls[1]).value) is ole.CheckBoxControl
    assert_bounded_items(controls, 2)
    with pytest.raises(TypeError):
        controls[0] = None
    command = ole.CommandButtonControl()
    assert type(command.child_nodes) is ole.Forms2OleControlCollection
    del controls, command


@pytest.mark.parametrize("hidden, names, chained", [
    (NS + "WrpCs_OleContr_0C19A273.get_Name", ["OleControl"], False),
    (NS + "WrpCs_OleContr_0C19A273.get_Name", ["Forms2OleControl", "MorphDataControl", "CommandButtonControl"] + KINDS, True),
    (NS + "WrpCs_CheckBox_21E53E67.get_Checked", ["CheckBoxControl"], False),
    ("Tazvel.Braxil.Generic.SiApiEnumerable_2FF710A5.GetEnumerator", ["Forms2OleControlCollection"], True),
])
def test_an_unusable_host_fails_its_type_and_the_kinds_below_it(hidden, names, chained):
    outcomes = guard_outcomes(f"""
        for name in {names!r}:
            cls = getattr(m.drawing.ole, name)
            attempts += [cls._type_of, lambda cls=cls: cls._is_assignable(None), lambda cls=cls: cls.__new__(cls)]
        """, hidden)
    assert len(outcomes) == 3 * len(names)
    assert_guarded(outcomes, hidden, chained)


def test_a_kind_that_cannot_bind_leaves_the_others_usable():
    outcomes = guard_outcomes("""
        import tzref, _wrapprobe
        control = _wrapprobe.wrap_sealed(tzref.new_object("Tazvel.Mirvo.Drawing.Ole.CheckBoxControl"), m.drawing.ole.OleControl)
        attempts += [control.as_check_box_control, control.as_text_box_control, m.drawing.ole.TextBoxControl._type_of,
                     m.drawing.ole.CommandButtonControl]
        """, NS + "WrpCs_CheckBox_21E53E67.get_Checked")
    assert outcomes[1:] == [None, None, None]
    assert "Method 'get_Checked' not found" in outcomes[0][0] and outcomes[0][1] == "None"
