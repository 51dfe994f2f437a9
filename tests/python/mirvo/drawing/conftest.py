"""Fixtures of the drawing tests: the namespace, a document and a shape in it."""
import pytest


@pytest.fixture(scope="module")
def drawing(mirvo):
    return mirvo.drawing


@pytest.fixture
def doc(mirvo):
    return mirvo.Document()


@pytest.fixture
def shape(drawing, doc):
    return drawing.Shape(doc, drawing.ShapeType.RECTANGLE)
