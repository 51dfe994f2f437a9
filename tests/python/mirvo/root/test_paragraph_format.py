"""Paragraph formatting: values of each kind kept through the managed side,
and the refusals of the wrong kinds."""
import pytest


@pytest.fixture
def fmt(mirvo, managed):
    return managed(mirvo.ParagraphFormat)


@pytest.mark.parametrize("name, value, expected", [
    ("alignment", "ParagraphAlignment.CENTER", None),
    ("keep_together", True, True),
    ("left_indent", 12, 12.0),
    ("style_name", "Heading 1", "Heading 1"),
    ("outline_level", "OutlineLevel.BODY_TEXT", None),
    ("lines_to_drop", 3, 3),
])
def test_values_round_trip(mirvo, fmt, name, value, expected):
    if isinstance(value, str) and "." in value and value[0].isupper():
        enum_name, member = value.split(".")
        value = expected = getattr(getattr(mirvo, enum_name), member)
    setattr(fmt, name, value)
    got = getattr(fmt, name)
    assert got == expected and type(got) is type(expected)


@pytest.mark.parametrize("name, value, error, message", [
    ("alignment", 1, TypeError, "can't build ParagraphAlignment value from 'int'"),
    ("keep_together", 1, TypeError, "can't build bool from 'int'"),
    ("left_indent", True, TypeError, "numeric argument expected, got 'bool'"),
    ("style", 5, TypeError, "can't build Style value from 'int'"),
    ("lines_to_drop", 2**31, OverflowError, "value '2147483648' is out of the INT32 range"),
])
def test_wrong_kinds_are_refused(fmt, name, value, error, message):
    with pytest.raises(error, match="^" + message.replace("(", r"\(").replace(")", r"\)") + "$"):
        setattr(fmt, name, value)


def test_deletion_read_only_and_construction(mirvo, fmt):
    with pytest.raises(AttributeError, match="does not support deletion of 'alignment' property"):
        del fmt.alignment
    with pytest.raises(AttributeError):
        fmt.is_heading = True
    with pytest.raises(TypeError, match="type has no available constructor"):
        mirvo.ParagraphFormat()
    assert type(fmt.borders) is mirvo.BorderCollection and type(fmt.shading) is mirvo.Shading
