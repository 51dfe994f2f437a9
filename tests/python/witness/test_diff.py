"""The witness shown to fail when it should: a small table and a manifest
that agree with it, and per compared field one change of the manifest and
the one difference the comparison must name for it."""

import pytest

from .test_surface import Table, compare  # puts tools/ on the path first
from tzgen import surface  # noqa: E402

SURFACE = """\
namespace tazvel.probe managed=Tazvel.Probe
module capsules
submodule inner package
submodule inner.leaf
submodule other
registration 0 Kind Base IThing Color _IterWrapper_0000000A
registration 1 Item
helper Tazvel.Probe.Helper ToColor FromColor ToPoint FromPoint
callback @0 pyiter 0000000A
type 0000000A 0000000A generic element=int kinds=iterable,iter
type Kind 00000001 enum
  member ONE 1
  member TWO 2
type Base 00000002 class iter=0000000A deps=iterable:0000000A,disposable implements=IThing
  ctor ctor_000_Base (name: str)
  method find call_000_Find (name: str) -> int
  method find call_001_Find (index: int, found: out:int) -> bool
  prop name get_Name,set_Name str rw
  sprop current getsa_Current class:Base ro
  sprop latest getsa_Latest class:Base ro
  field EMPTY getsa_Empty class:Base
  item class:Item ro
type Item 00000003 class base=Base deps=Base
type IThing 00000004 interface immutable
  reverse notify call_000_Notify @0 (value: int) -> void
type Color 00000005 value castfrom capsule=deprecated
"""

KEY = "Tazvel.Probe.WrpCs_"


def klass(name, tid, **fields):
    entry = {"module": "tazvel.probe", "name": name, "id": tid, "level": 0, "kind": "class", "static": False,
             "base": None, "ctors": [], "methods": [], "properties": [], "static_fields": [], "constants": [],
             "items": [], "value": False, "ops_interface": False, "iter": None, "deps": [], "implements": [],
             "cast_from": False, "immutable": False, "capsule": None}
    entry.update(fields)
    return entry


def agreeing_manifest():
    """The manifest the generator would write for SURFACE."""
    base = KEY + "Base_00000002."
    return {
        "types": [
            {"module": "tazvel.probe", "name": "Kind", "id": "00000001", "level": 0, "kind": "enum", "flag": False,
             "members": [["ONE", 1], ["TWO", 2]]},
            klass("Base", "00000002", iter="0000000A", deps=["iterable:0000000A", "disposable"],
                  implements=["tazvel.probe.IThing"],
                  ctors=[{"entry": base + "ctor_000_Base", "params": [["name", "str"]]}],
                  methods=[{"name": "find", "static": False, "overloads": [
                      {"entry": base + "call_000_Find", "params": [["name", "str"]], "result": "int"},
                      {"entry": base + "call_001_Find", "params": [["index", "int"], ["found", "out:int"]],
                       "result": "bool"}]}],
                  properties=[{"name": "name", "writable": True, "full_kind": "str", "get": base + "get_Name",
                               "set": base + "set_Name"}],
                  static_fields=[{"name": "current", "writable": False, "full_kind": "class:tazvel.probe.Base",
                                  "get": base + "getsa_Current", "set": None},
                                 {"name": "latest", "writable": False, "full_kind": "class:tazvel.probe.Base",
                                  "get": base + "getsa_Latest", "set": None}],
                  constants=[{"name": "EMPTY", "full_kind": "class:tazvel.probe.Base", "get": base + "getsa_Empty"}],
                  items=[{"full_kind": "class:tazvel.probe.Item", "writable": False}]),
            klass("IThing", "00000004", kind="interface", immutable=True),
            klass("Color", "00000005", value=True, cast_from=True, capsule="deprecated"),
            {"module": "tazvel.probe", "name": "_IterWrapper_0000000A", "id": "0000000A", "level": 0,
             "kind": "generic"},
            klass("Item", "00000003", level=1, base="tazvel.probe.Base", deps=["tazvel.probe.Base"]),
        ],
        "generics": [{"module": "tazvel.probe", "id": "0000000A", "full_element": "int", "kinds": ["iterable", "iter"]}],
        "generic_callbacks": [{"position": 0, "form": "pyiter", "id": "0000000A"}],
        "reverse_calls": [{"position": 0, "module": "tazvel.probe", "interface": "IThing", "member": "notify",
                           "role": "method", "params": [["value", "int", None]], "result": "void"}],
        "helpers": [{"class": "Tazvel.Probe.Helper", "entries": ["ToColor", "FromColor", "ToPoint", "FromPoint"]}],
        "submodules": [{"name": "tazvel.probe.inner", "package": True}, {"name": "tazvel.probe.inner.leaf", "package": False},
                       {"name": "tazvel.probe.other", "package": False}],
        "module_words": ["capsules"],
    }


def of(data, name):
    return next(e for e in data["types"] if e["name"] == name)


def swap(items, a, b):
    items[a], items[b] = items[b], items[a]


def moved_type(data):
    """Color registered before IThing."""
    types = data["types"]
    swap(types, types.index(of(data, "IThing")), types.index(of(data, "Color")))


BASE, ITEM, KIND = "tazvel.probe.Base", "tazvel.probe.Item", "tazvel.probe.Kind"

# (what the schema got wrong, the change of the manifest, the difference named)
CASES = [
    ("type id", lambda d: of(d, "Item").update(id="00000009"), (ITEM, "-", "id", "00000003", "00000009")),
    ("type kind", lambda d: of(d, "Color").update(value=False), ("tazvel.probe.Color", "-", "what", "value", "class")),
    ("base", lambda d: of(d, "Item").update(base=None), (ITEM, "-", "base", BASE, None)),
    ("enumeration members", lambda d: of(d, "Kind")["members"].pop(),
     (KIND, "-", "member names", ["ONE", "TWO"], ["ONE"])),
    ("enumeration value", lambda d: of(d, "Kind")["members"][1].__setitem__(1, 3), (KIND, "TWO", "value", 2, 3)),
    ("enumeration width", lambda d: of(d, "Kind").update(width="uint8"), (KIND, "-", "width", None, "uint8")),
    ("constructor keyword", lambda d: of(d, "Base")["ctors"][0].update(params=[["text", "str"]]),
     (BASE, "constructor", "overloads", [("ctor_000_Base", [("name", "str")])], [("ctor_000_Base", [("text", "str")])])),
    ("overloads swapped", lambda d: swap(of(d, "Base")["methods"][0]["overloads"], 0, 1),
     (BASE, "find", "overloads",
      [("call_000_Find", [("name", "str")], "int"), ("call_001_Find", [("index", "int"), ("found", "out:int")], "bool")],
      [("call_001_Find", [("index", "int"), ("found", "out:int")], "bool"), ("call_000_Find", [("name", "str")], "int")])),
    ("out parameter written as a plain one",
     lambda d: of(d, "Base")["methods"][0]["overloads"][1]["params"][1].__setitem__(1, "int"),
     (BASE, "find", "overloads",
      [("call_000_Find", [("name", "str")], "int"), ("call_001_Find", [("index", "int"), ("found", "out:int")], "bool")],
      [("call_000_Find", [("name", "str")], "int"), ("call_001_Find", [("index", "int"), ("found", "int")], "bool")])),
    ("method missing", lambda d: of(d, "Base").update(methods=[]), (BASE, "-", "methods", [("find", False)], [])),
    ("property access", lambda d: of(d, "Base")["properties"][0].update(writable=False, set=None),
     [(BASE, "name", "access", "rw", "ro"), (BASE, "name", "entries", ["get_Name", "set_Name"], ["get_Name"])]),
    ("property kind", lambda d: of(d, "Base")["properties"][0].update(full_kind="int"),
     (BASE, "name", "kind", "str", "int")),
    ("static field written as a static property",
     lambda d: of(d, "Base")["static_fields"].append(dict(of(d, "Base")["constants"].pop(), writable=False, set=None)),
     (BASE, "EMPTY", "static value", "static field", "static property")),
    ("static property written as a static field",
     lambda d: of(d, "Base")["constants"].append(of(d, "Base")["static_fields"].pop(0)),
     (BASE, "current", "static value", "static property", "static field")),
    ("two static properties swapped", lambda d: swap(of(d, "Base")["static_fields"], 0, 1),
     [(BASE, "current", "static property place", 0, 1), (BASE, "latest", "static property place", 1, 0)]),
    ("item element", lambda d: of(d, "Base")["items"][0].update(full_kind="class:tazvel.probe.Base"),
     (BASE, "-", "item", [("class:tazvel.probe.Item", "ro")], [("class:tazvel.probe.Base", "ro")])),
    ("iteration over another element id", lambda d: of(d, "Base").update(iter="0000000B"),
     (BASE, "-", "iteration", "0000000A", "0000000B")),
    ("iteration dropped", lambda d: of(d, "Base").update(iter=None), (BASE, "-", "iteration", "0000000A", None)),
    ("validity dependency dropped", lambda d: of(d, "Item").update(deps=[]),
     (ITEM, "-", "validity dependencies", [BASE], [])),
    ("validity dependencies in another order", lambda d: of(d, "Base")["deps"].reverse(),
     (BASE, "-", "validity dependencies", ["iterable:0000000A", "disposable"], ["disposable", "iterable:0000000A"])),
    ("implements dropped", lambda d: of(d, "Base").update(implements=[]),
     (BASE, "-", "implements", ["tazvel.probe.IThing"], [])),
    ("castfrom dropped", lambda d: of(d, "Color").update(cast_from=False),
     ("tazvel.probe.Color", "-", "castfrom", True, False)),
    ("immutable dropped", lambda d: of(d, "IThing").update(immutable=False),
     ("tazvel.probe.IThing", "-", "immutable", True, False)),
    ("capsule", lambda d: of(d, "Color").update(capsule=None),
     ("tazvel.probe.Color", "-", "capsule", "deprecated", None)),
    ("registration level", lambda d: of(d, "Item").update(level=2), (ITEM, "-", "registration level", 1, 2)),
    ("two types of a submodule swapped in the registration list", moved_type,
     [("tazvel.probe.IThing", "-", "registration place", 2, 3), ("tazvel.probe.Color", "-", "registration place", 3, 2)]),
    ("helper entries swapped", lambda d: swap(d["helpers"][0]["entries"], 1, 3),
     [("Tazvel.Probe.Helper", "FromColor", "helper entry place", 1, 3),
      ("Tazvel.Probe.Helper", "FromPoint", "helper entry place", 3, 1)]),
    ("type not in the table", lambda d: d["types"].append(klass("Extra", "00000006")),
     [("tazvel.probe.Extra", "-", "type", "listed", "missing from the table"),
      ("tazvel.probe.Extra", "-", "registration", "bound", "missing from the registration list")]),
    ("element kind", lambda d: d["generics"][0].update(full_element="str"),
     ("tazvel.probe.0000000A", "-", "element", "int", "str")),
    ("callback place", lambda d: d["generic_callbacks"].insert(0, {"position": 0, "form": "reserved", "id": "-"}) or
     d["generic_callbacks"][1].update(position=1),
     [("tazvel.probe.0000000A", "pyiter", "callback position", 0, 1), ("tazvel.probe", "-", "callback table size", 1, 2)]),
    ("submodule order", lambda d: swap(d["submodules"], 1, 2),
     [("tazvel.probe.inner.leaf", "-", "submodule place", 1, 2), ("tazvel.probe.other", "-", "submodule place", 2, 1)]),
    ("package flag", lambda d: d["submodules"][0].update(package=False),
     ("tazvel.probe.inner", "-", "package", True, False)),
    ("module word", lambda d: d.update(module_words=["capsules", "repeat-reads-items"]),
     ("tazvel.probe", "-", "module words", ["capsules"], ["capsules", "repeat-reads-items"])),
    ("reverse-call arguments", lambda d: d["reverse_calls"][0].update(params=[["count", "int", None]]),
     ("tazvel.probe.IThing @0", "notify", "arguments", [("value", "int")], [("count", "int")])),
]


@pytest.fixture(scope="module")
def table(tmp_path_factory):
    path = tmp_path_factory.mktemp("surface") / "probe.surface"
    path.write_text(SURFACE, encoding="utf-8")
    ns = surface.read(str(path))
    return Table("probe", namespaces={ns.python: ns}, listed_pending=set())


def test_an_agreeing_manifest_has_no_difference(table):
    assert compare(table, agreeing_manifest()) == []


@pytest.mark.parametrize("change, expected", [pytest.param(c, e, id=name) for name, c, e in CASES])
def test_each_wrong_field_is_named(table, change, expected):
    data = agreeing_manifest()
    change(data)
    assert compare(table, data) == (expected if isinstance(expected, list) else [expected])
