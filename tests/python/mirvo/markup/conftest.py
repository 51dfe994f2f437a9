"""Fixtures of the markup namespace's tests."""
import pytest


@pytest.fixture(scope="module")
def markup(mirvo):
    return mirvo.markup
