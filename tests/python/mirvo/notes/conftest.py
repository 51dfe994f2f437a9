"""Fixtures of the notes tests: the namespace."""
import pytest


@pytest.fixture(scope="module")
def notes(mirvo):
    return mirvo.notes
