"""FrameFormat: the read-only frame properties of a paragraph."""
import pytest

PROPERTIES = {
    "height_rule": "HeightRule",
    "height": float,
    "horizontal_distance_from_text": float,
    "horizontal_position": float,
    "relative_horizontal_position": "drawing.RelativeHorizontalPosition",
    "relative_vertical_position": "drawing.RelativeVerticalPosition",
    "vertical_distance_from_text": float,
    "vertical_position": float,
    "width": float,
    "vertical_alignment": "drawing.VerticalAlignment",
    "horizontal_alignment": "drawing.HorizontalAlignment",
    "is_frame": bool,
}


@pytest.fixture
def frame(managed, mirvo):
    return managed(mirvo.FrameFormat)


@pytest.mark.parametrize("name", PROPERTIES)
def test_properties_read_as_their_kinds_and_refuse_assignment(frame, mirvo, name):
    kind = PROPERTIES[name]
    if isinstance(kind, str):
        kind = eval(kind, vars(mirvo))
    assert type(getattr(frame, name)) is kind
    with pytest.raises(AttributeError):
        setattr(frame, name, getattr(frame, name))
    with pytest.raises(AttributeError):
        delattr(frame, name)


def test_enumerations_of_the_drawing_namespace_keep_their_members(frame, mirvo):
    # the managed default is each enumeration's first member; aliases read as their canonical member
    assert frame.relative_vertical_position is mirvo.drawing.RelativeVerticalPosition.MARGIN
    assert frame.horizontal_alignment.name == "NONE"


def test_not_constructible(mirvo):
    with pytest.raises(TypeError, match=r"^type has no available constructor$"):
        mirvo.FrameFormat()
