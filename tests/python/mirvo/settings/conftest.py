"""The settings tests share their namespace."""
import pytest


@pytest.fixture(scope="module")
def settings(mirvo):
    return mirvo.settings
