"""The shaping tests share their namespace."""
import pytest


@pytest.fixture(scope="module")
def shaping(mirvo):
    return mirvo.shaping
