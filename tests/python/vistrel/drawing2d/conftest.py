"""What the drawing2d tests share: the call log, cleared, and the entries of one interop class."""
import pytest

from conftest import logged_calls


@pytest.fixture
def logged(tzref):
    """The reference runtime with its call log on and empty."""
    tzref.log_enable(True)
    tzref.log_clear()
    return tzref


def entries(tzref, cls, prefix=""):
    """The logged entries of one interop class that start with prefix."""
    return [e for e in logged_calls(tzref, cls) if e.startswith(prefix)]
