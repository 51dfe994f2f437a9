"""Fixtures of the math tests: the namespace."""
import pytest


@pytest.fixture(scope="module")
def math(mirvo):
    return mirvo.math
