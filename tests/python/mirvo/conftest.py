"""Fixtures shared by the document module's namespace tests."""
import pytest


@pytest.fixture
def doc(mirvo):
    """A new document."""
    return mirvo.Document()
