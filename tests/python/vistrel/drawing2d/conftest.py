"""What the drawing2d tests share: the entries of one interop class."""
from conftest import logged_calls


def entries(tzref, cls, prefix=""):
    """The logged entries of one interop class that start with prefix."""
    return [e for e in logged_calls(tzref, cls) if e.startswith(prefix)]
