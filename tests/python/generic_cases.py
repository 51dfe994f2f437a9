"""What every generic wrapper type of a binding module shares, driven by the
module's generated manifest: the registered types with their method tables,
and the collections of class elements."""
import json
import os

import pytest

import _wrapprobe as w
from conftest import BUILD, HELPERS

# Each kind's own methods after the helpers, in method-table order.
KIND_METHODS = {
    "array": ["index", "count", "sort", "reverse", "copy", "contains"],
    "list": ["extend", "append", "insert", "remove", "pop", "clear", "index", "count", "sort", "reverse", "copy",
             "contains"],
    "ilist": ["extend", "insert", "pop", "index", "count", "sort", "reverse", "copy", "append", "remove", "clear",
              "contains"],
    "iter": ["__enter__", "__exit__"],
    "iterable": [],
}


def generics(module):
    """The manifest entries of the module's generic wrapper types."""
    with open(os.path.join(BUILD, "gen", module, "manifest.json")) as f:
        return [t for t in json.load(f)["types"] if t["kind"] == "generic"]


def generic_type(module, entry):
    return getattr(module._braxil._generic, entry["name"])


def element_type(module, entry):
    found = module
    for part in entry["element_type"].split(".")[2:]:
        found = getattr(found, part)
    return found


def maker(module, tzref, entries):
    """make(entry or type name, items): a managed collection of the type with the items."""

    def make(entry, items=()):
        if isinstance(entry, str):
            entry = next(t for t in entries if t["name"] == entry)
        handle = tzref.new_object(entry["managed"])
        if items:
            tzref.push_items(handle, list(items))
        return w.wrap_sealed(handle, generic_type(module, entry))

    return make


def class_elements(tzref):
    """elements(entry, n): n new managed objects of the entry's element class
    as push_items records; their handles are freed afterwards (a fixture)."""
    handles = []

    def elements(entry, n):
        made = [tzref.new_object(entry["element_managed"]) for _ in range(n)]
        handles.extend(made)
        return [("object", h) for h in made]

    yield elements
    for h in handles:
        tzref.free_handle(h)


def check_registered(module, entry):
    """The type's name, base, method table and property; it cannot be made
    or derived from in Python."""
    cls = generic_type(module, entry)
    assert cls.__name__ == entry["name"] and cls.__module__ == module.__name__ + "._braxil._generic"
    assert issubclass(cls, module._braxil._interop._ArrayWrapper) == (entry["collection"] == "array")
    own = [n for n in cls.__dict__ if callable(cls.__dict__[n]) and not n.startswith("__") or n in
           ("__enter__", "__exit__")]
    assert own == HELPERS + KIND_METHODS[entry["collection"]], entry["name"]
    assert ("length" in cls.__dict__) == (entry["collection"] in ("array", "list", "ilist"))
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        cls()
    with pytest.raises(TypeError):
        type("Derived", (cls,), {})


def check_class_elements(module, c, entry):
    """A collection of three class elements: items, slices, copies and
    repetition give the element class; search and stores convert their
    argument with the class's converter; sorting fails as a managed sort of
    objects does."""
    cls = element_type(module, entry)
    first = c[0]
    assert type(first) is cls and type(c[-1]) is cls and c.length == 3
    assert [type(x) for x in c[0:2] + c.copy() + c * 1] == [cls] * 8
    assert [type(x) for x in c] == [cls] * 3
    assert first in c and c.contains(first) and c.count(first) == 1 and c.index(first) == 0
    assert None not in c
    c[2] = first
    assert c.count(first) == 2
    c[1] = None
    assert c[1] is None
    name = cls.__name__
    with pytest.raises(TypeError, match=r"^can't build %s value from 'int'$" % name):
        c[0] = 1
    with pytest.raises(TypeError, match=r"^can't build %s value from 'str'$" % name):
        "x" in c
    with pytest.raises(TypeError, match=r"^can't build %s value from 'int'$" % name):
        c[0:2] = [first, 5]
    with pytest.raises(Exception, match="Failed to compare two elements"):
        c.sort()
