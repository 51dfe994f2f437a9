"""Fixtures of the drawing tests: the namespace and a shape in a document."""
import pytest


@pytest.fixture(scope="module")
def drawing(mirvo):
    return mirvo.drawing


@pytest.fixture
def shape(drawing, doc):
    return drawing.Shape(doc, drawing.ShapeType.RECTANGLE)
