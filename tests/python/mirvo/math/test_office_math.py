"""Office Math: an equation reached through the document tree, its kind and
paragraph, its justification and display type with their aliases and
refusals, the visitor methods, its children and its renderer."""
import pytest

from conftest import assert_assignment_refused, logged_calls, push_objects

MATH = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Math.WrpCs_OfficeMa_2D80234A"


@pytest.fixture
def paragraph(mirvo, doc):
    return mirvo.Paragraph(doc)


@pytest.fixture
def equation(math, managed, paragraph):
    """An equation appended to a paragraph."""
    node = managed(math.OfficeMath, "Tazvel.Mirvo.Math.OfficeMath")
    paragraph.append_child(node)
    return node


def test_an_equation_is_found_in_its_paragraph_and_edited(mirvo, math, paragraph, equation, tzref, no_leaks):
    del equation
    found = [node.as_office_math() for node in paragraph]
    assert [type(node) for node in found] == [math.OfficeMath]
    node = found[0]
    assert node.parent_paragraph == paragraph and type(node.parent_paragraph) is mirvo.Paragraph
    assert node.math_object_type is math.MathObjectType.O_MATH
    tzref.log_enable(True)
    node.justification = math.OfficeMathJustification.DEFAULT
    node.display_type = math.OfficeMathDisplayType.INLINE
    assert logged_calls(tzref, MATH) == ["set_Justification(1)", "set_DisplayType(1)"]
    assert node.justification is math.OfficeMathJustification.CENTER_GROUP
    assert node.display_type is math.OfficeMathDisplayType.INLINE
    node.justification = math.OfficeMathJustification.INLINE
    assert node.justification is math.OfficeMathJustification.INLINE and int(node.justification) == 7
    del found, node


def test_an_equation_outside_a_paragraph_has_none(math, managed):
    assert managed(math.OfficeMath, "Tazvel.Mirvo.Math.OfficeMath").parent_paragraph is None


def test_enumerations_keep_their_values_and_aliases(math):
    j = math.OfficeMathJustification
    assert j(1) is j.DEFAULT is j.CENTER_GROUP and j.DEFAULT.name == "CENTER_GROUP"
    assert [(m.name, m.value) for m in j] == [("CENTER_GROUP", 1), ("CENTER", 2), ("LEFT", 3), ("RIGHT", 4),
                                              ("INLINE", 7)]
    assert list(j.__members__) == ["CENTER_GROUP", "CENTER", "LEFT", "RIGHT", "INLINE", "DEFAULT"]
    for missing in (0, 5, 6):
        with pytest.raises(ValueError):
            j(missing)
    assert [(m.name, m.value) for m in math.OfficeMathDisplayType] == [("DISPLAY", 0), ("INLINE", 1)]
    kinds = list(math.MathObjectType)
    assert [m.value for m in kinds] == list(range(31))
    assert (kinds[0].name, kinds[21].name, kinds[26].name, kinds[-1].name) == ("O_MATH", "N_ARY",
                                                                                "PRE_SUB_SUPERSCRIPT", "NONE")


@pytest.mark.parametrize("prop, value, error, message", [
    ("justification", 3, TypeError, r"^can't build OfficeMathJustification value from 'int'$"),
    ("justification", "DISPLAY_TYPE", TypeError, r"^can't build OfficeMathJustification value from "),
    ("display_type", "JUSTIFICATION", TypeError, r"^can't build OfficeMathDisplayType value from "),
    ("display_type", None, TypeError, r"^can't build OfficeMathDisplayType value from 'NoneType'$"),
    ("justification", "DELETE", AttributeError,
     r"^'tazvel\.mirvo\.math\.OfficeMath' object does not support deletion of 'justification' property$"),
    ("display_type", "DELETE", AttributeError,
     r"^'tazvel\.mirvo\.math\.OfficeMath' object does not support deletion of 'display_type' property$"),
    ("math_object_type", "KIND", AttributeError, None),
    ("parent_paragraph", None, AttributeError, None),
])
def test_refused_assignments_reach_no_setter(math, equation, tzref, prop, value, error, message):
    value = {"DISPLAY_TYPE": math.OfficeMathDisplayType.INLINE, "JUSTIFICATION": math.OfficeMathJustification.LEFT,
             "KIND": math.MathObjectType.BAR}.get(value, value) if isinstance(value, str) else value
    assert_assignment_refused(tzref, equation, prop, value, error, message)


def test_a_managed_value_without_a_member_fails_the_read(math, equation):
    # An instance of the enumeration that is no member reaches the managed
    # side as its number; the managed side then answers it back.
    equation.justification = int.__new__(math.OfficeMathJustification, 5)
    with pytest.raises(ValueError):
        equation.justification


def test_visitor_methods_take_one_visitor(mirvo, equation, managed, tzref, no_leaks):
    visitor = managed(mirvo.DocumentVisitor)
    tzref.log_enable(True)
    assert equation.accept(visitor) is False
    assert equation.accept(visitor=visitor) is False
    assert equation.accept(None) is False
    assert equation.accept_start(visitor=visitor) is mirvo.VisitorAction.CONTINUE
    assert equation.accept_end(visitor) is mirvo.VisitorAction.CONTINUE
    assert logged_calls(tzref, MATH) == [
        "call_000_Accept(Tazvel.Mirvo.DocumentVisitor)", "call_000_Accept(Tazvel.Mirvo.DocumentVisitor)",
        "call_000_Accept(null)", "call_000_AcceptStart(Tazvel.Mirvo.DocumentVisitor)",
        "call_000_AcceptEnd(Tazvel.Mirvo.DocumentVisitor)"]
    for call in (lambda: equation.accept(), lambda: equation.accept(visitor, visitor),
                 lambda: equation.accept_start(node=visitor)):
        with pytest.raises(TypeError):
            call()
    with pytest.raises(TypeError, match=r"^can't build DocumentVisitor value from 'tazvel\.mirvo\.math\.OfficeMath'$"):
        equation.accept_end(equation)
    del visitor


def test_children_and_renderer(mirvo, math, equation, tzref, no_leaks):
    push_objects(tzref, equation, "Tazvel.Mirvo.Run", ["x", "y"])
    walker = iter(equation)
    assert type(walker).__name__ == "_IterWrapper_9F81C906"
    assert [node.as_run() is not None for node in walker] == [True, True]
    first, second = equation.get_math_renderer(), equation.get_math_renderer()
    assert type(first) is type(second) is mirvo.rendering.OfficeMathRenderer and first is not second
    with pytest.raises(TypeError):
        equation.get_math_renderer(1)
    with pytest.raises(TypeError, match=r"^type has no available constructor$"):
        math.OfficeMath()
    del walker, first, second
