"""Fixtures of the rendering tests: the namespace, with the graphics module
loaded for the sizes and bounds the members give."""
import pytest


@pytest.fixture(scope="module")
def rendering(mirvo, vistrel):
    return mirvo.rendering
