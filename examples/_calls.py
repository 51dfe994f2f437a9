"""What the examples share: a window on the managed calls the reference
runtime logs, which stands in for the managed libraries here."""
import contextlib
import re

import tzref

# A reverse call's function: rwpPy_<form>_<id>_<interface>_<number>_<member>.
REVERSE = re.compile(r"rwpPy_[a-z]+_[0-9A-F]{8}_([A-Za-z0-9]+)_[0-9]{3}_(\w+)$")


@contextlib.contextmanager
def logged():
    """Logs the managed calls made inside the block (and only those)."""
    tzref.log_clear()
    tzref.log_enable(True)
    try:
        yield
    finally:
        tzref.log_enable(False)


def show(kinds=("call_", "ctor_")):
    """Prints, in the order they were made, the logged entries whose names
    start with one of kinds (a constructor, a method, "set_" for a property
    set, "get_" for a read), the disposals, and the calls the managed side
    made back into Python, each as it returned, with what it gave back."""
    print("managed calls:")
    for entry in tzref.log():
        target, paren, arguments = entry.partition("(")
        owner, _, name = target.rpartition(".")
        if owner == "Tazvel.Reference.ReverseCall":
            # logged as it returns: (status, the values given back or the error, kept cells)
            interface, member = REVERSE.match(name).groups()
            status, _, rest = arguments.partition(", ")
            given = rest.rpartition(", kept ")[0]
            outcome = ("returned " + given).strip() if status == "1" else "failed: " + given
            print("   %s.%s in Python %s" % (interface, member, outcome))
        elif owner == "Tazvel.Braxil.Interop.ObjectHost" and name == "Dispose" or \
                owner.startswith("WrpNs_") and name.startswith(kinds):
            print("  ", name + paren + arguments)
