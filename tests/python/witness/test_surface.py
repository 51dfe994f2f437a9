"""The generated manifests held against the expected surface of
reference/surface/: every bound type, member, overload, keyword, kind,
access, enumeration value, reverse-call position, element id of the
generic collections and place in their callback table, each type's
iteration, validity dependencies, implemented interfaces, cast and
immutability words, the order of its static members and its level and
place in its submodule's
registration list, the entry order of the helper hosts, the submodule
tree and the module's words, each
difference named as (type, member, field, expected, found)."""
import json
import os
import sys

import pytest

from conftest import BUILD

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
sys.path.insert(0, os.path.join(ROOT, "tools"))

from tzgen import schema, surface  # noqa: E402
from tzgen.model import PROTOCOL_DEPS  # noqa: E402

MODULES = ("mirvo", "vistrel")
TYPED = ("enum", "class", "iface", "value")


def manifest(module):
    with open(os.path.join(BUILD, "gen", module, "manifest.json"), encoding="utf-8") as f:
        return json.load(f)


def pending(module):
    """Types whose transcription is still to come: listed, never checked."""
    path = os.path.join(ROOT, "reference", "surface", module, "pending.list")
    if not os.path.exists(path):
        return set()
    with open(path, encoding="utf-8") as f:
        return {line.strip() for line in f if line.strip() and not line.startswith("#")}


class Table:
    """A module's surface with the schema's name lookup: a type name is looked
    up in its namespace, then in the module root; `ns.Name` names another."""

    def __init__(self, module, namespaces=None, listed_pending=None):
        self.package = "tazvel." + module
        if namespaces is None:
            namespaces = surface.load(os.path.join(ROOT, "reference", "surface", module))
        self.namespaces = namespaces
        self.types = {}
        self.generics = {}  # element id -> its generic line
        self.pending = pending(module) if listed_pending is None else listed_pending
        self.callbacks = surface.callbacks(self.namespaces)  # (form, id) -> its place
        self.helpers = surface.helpers(self.namespaces)  # managed class -> its entries
        self.submodules = surface.submodules(self.namespaces)  # [(full name, package)] in creation order
        self.words = surface.module_words(self.namespaces)  # the module's words
        for ns in self.namespaces.values():
            for t in ns.types:
                if t.what == "generic":
                    self.generics[t.id] = t
                else:
                    self.types[self.path(t)] = t

    def path(self, t):
        outer = t.place
        return t.namespace.python + ("." + outer if outer else "") + "." + t.name

    def resolve(self, t, name):
        """A type's full name as the manifest writes it: a nested class as
        Outer+Name, as the table names it."""
        ns = t.namespace.python
        for candidate in (ns + "." + name, self.package + "." + name):
            found = self.types.get(candidate.replace("+", "."))
            if found is not None:
                return found.namespace.python + "." + (found.place + "+" if found.place else "") + found.name
            if candidate in self.pending:
                return candidate
        return "?" + name

    def dependency(self, t, dep):
        """A validity dependency as the manifest names it: a type in full, an
        element id's enumerable or a protocol host by its word."""
        if dep.startswith("iterable:") or dep in PROTOCOL_DEPS:
            return dep
        return self.resolve(t, dep)

    def kind(self, t, kind):
        head, _, ref = kind.partition(":")
        if head in ("out", "ref"):
            return head + ":" + self.kind(t, ref)
        if head in ("enum", "class", "iface") and ref:
            return head + ":" + self.resolve(t, ref)
        return kind


def what(e):
    if e["kind"] == "enum":
        return "flag" if e["flag"] else "enum"
    if e["kind"] in ("interface", "generic"):
        return e["kind"]
    if e.get("value"):
        return "value"
    if e.get("ops_interface"):
        return "ifaceclass"
    return "static" if e.get("static") else "class"


def last(key):
    """The entry name of a call-log key (Interop.Class.entry)."""
    return key.rsplit(".", 1)[-1] if key else None


def params(table, t, ps):
    return [(kw, table.kind(t, k)) for kw, k in ps]


def expected_methods(table, t):
    """The method groups the manifest lists, as the table gives them: one per
    Python name and form, static properties' setters among them."""
    groups = {}
    order = []
    for m in t.members:
        if m.what in ("method", "static"):
            key = (m.py, m.what == "static")
            if key not in groups:
                groups[key] = []
                order.append(key)
            groups[key].append((m.entries[0], params(table, t, m.params), table.kind(t, m.result)))
    for m in t.members:
        if m.what == "sprop" and m.writable:
            key = ("set_" + m.py, True)
            groups.setdefault(key, []).append((m.entries[1], [("value", table.kind(t, m.result))], "void"))
            if key not in order:
                order.append(key)
    return {k: groups[k] for k in order}


def shared_places(expected, found):
    """Each name both lists hold, in the expected order, with its place
    among those names in each list: a name missing on one side moves no
    other."""
    shared = set(expected) & set(found)
    at = {n: k for k, n in enumerate(n for n in found if n in shared)}
    return [(n, k, at[n]) for k, n in enumerate(n for n in expected if n in shared)]


def table_order(keys):
    """Method groups in method-table order: a mixed method (a class form and
    an instance form of one name) is no entry of the method table but is
    installed by the type's set-up after it, so its forms follow the others."""
    names = [name for name, _ in keys]
    mixed = {name for name in names if names.count(name) > 1}
    return [k for k in keys if k[0] not in mixed] + [k for k in keys if k[0] in mixed]


STATIC_WORDS = {"sprop": "static property", "field": "static field"}


def differ_value(differ, table, t, m, p):
    differ(m.py, "kind", table.kind(t, m.result), p["full_kind"])
    differ(m.py, "access", m.access, "rw" if p["writable"] else "ro")
    differ(m.py, "entries", m.entries, [last(p["get"])] + ([last(p["set"])] if p["set"] else []))


def diff_type(table, t, e, out):
    name = table.path(t)

    def differ(member, field, expected, found):
        if expected != found:
            out.append((name, member, field, expected, found))

    differ("-", "id", t.id, e.get("id"))
    differ("-", "what", t.what, what(e))
    if e["kind"] == "enum":
        differ("-", "width", t.options.get("width"), e.get("width"))
        expected, found = [(m.py, m.value) for m in t.of("member")], [tuple(m) for m in e["members"]]
        differ("-", "member names", [n for n, _ in expected], [n for n, _ in found])
        if sorted(n for n, _ in found) == sorted(n for n, _ in expected):  # in another order: each moved one
            for n, k, place in shared_places([n for n, _ in expected], [n for n, _ in found]):
                differ(n, "place", k, place)
        values = dict(found)
        for n, v in expected:
            if n in values and v is not None:  # None: a value not transcribed
                differ(n, "value", v, values[n])
        return
    base = table.resolve(t, t.base) if t.base else None
    differ("-", "base", base, e.get("base"))
    if t.options.get("rows") == "none":
        return
    differ("-", "iteration", t.iter, e.get("iter"))
    differ("-", "validity dependencies", [table.dependency(t, d) for d in t.deps or []], e.get("deps"))
    differ("-", "implements", [table.resolve(t, i) for i in t.implements or []], e.get("implements"))
    differ("-", "castfrom", bool(t.castfrom), e.get("cast_from"))
    differ("-", "immutable", bool(t.immutable), e.get("immutable"))
    differ("-", "capsule", t.capsule, e.get("capsule"))
    differ("constructor", "overloads", [(m.entries[0], params(table, t, m.params)) for m in t.of("ctor")],
           [(last(c["entry"]), [tuple(p) for p in c["params"]]) for c in e["ctors"]])
    found = {}
    for m in e["methods"]:
        found[(m["name"], m["static"])] = [(last(o["entry"]), [tuple(p) for p in o["params"]], o["result"])
                                           for o in m["overloads"]]
    expected = expected_methods(table, t)
    differ("-", "methods", table_order(list(expected)), table_order(list(found)))
    for key in expected:
        if key in found:
            differ(key[0], "overloads", expected[key], found[key])
    props = {p["name"]: p for p in e["properties"]}
    differ("-", "properties", [m.py for m in t.of("prop")], list(props))
    for m in t.of("prop"):
        p = props.get(m.py)
        if p is not None:
            differ_value(differ, table, t, m, p)
    # a static property (a getset of the type, with its setter method when
    # writable) and a static field (a read-only value installed in the type)
    statics = {p["name"]: ("sprop", p) for p in e["static_fields"]}
    statics.update({c["name"]: ("field", dict(c, writable=False, set=None)) for c in e.get("constants", [])})
    listed = t.of("sprop") + t.of("field")
    differ("-", "static values", sorted(m.py for m in listed), sorted(statics))
    for m in listed:
        if m.py in statics:
            differ(m.py, "static value", STATIC_WORDS[m.what], STATIC_WORDS[statics[m.py][0]])
            differ_value(differ, table, t, m, statics[m.py][1])
    # each kind in its binding order, which is the class's attribute order
    for word, bound in (("sprop", e["static_fields"]), ("field", e.get("constants", []))):
        for n, k, place in shared_places([m.py for m in t.of(word)], [p["name"] for p in bound]):
            differ(n, STATIC_WORDS[word] + " place", k, place)
    differ("-", "item", [(table.kind(t, m.result), m.access) for m in t.of("item")],
           [(i["full_kind"], "rw" if i["writable"] else "ro") for i in e.get("items", [])])


def diff_reverse(table, data, out):
    """Each reverse-call position: its interface, member, role, arguments and result."""
    by_position = {}
    for t in table.types.values():
        for m in t.of("reverse"):
            roles = ["method"] if m.params or not m.entries[0].startswith("get_") else ["get", "set"]
            for position, role in zip(m.positions, roles if len(m.positions) > 1 else [roles[0]]):
                by_position[position] = (t, m, role)
    interfaces = {t.full_name for t in table.types.values() if t.what == "interface" and t.options.get("rows") != "none"}
    for call in data["reverse_calls"]:
        owner = call["module"] + "." + call["interface"]
        if owner not in interfaces:
            continue
        position = call["position"]
        name = "%s @%d" % (owner, position)
        if position not in by_position:
            out.append((owner, call["member"], "position", None, position))
            continue
        t, m, role = by_position[position]
        found_params = [(p[0], p[1]) for p in call["params"]]
        expected = [(kw, k) for kw, k in m.params] if role != "set" else [("value", m.result)]
        for field, a, b in (("interface", t.full_name, owner), ("member", m.py, call["member"]),
                            ("role", role, call["role"]),
                            ("arguments", expected, found_params),
                            ("result", m.result if role != "set" else "void", call["result"])):
            if a != b:
                out.append((name, m.py, field, a, b))


def diff_generics(table, data, out):
    """Each element id: its element kind, its collections and the Python
    types they give; an id named by its path in the element table's
    namespace (pending.list may name one as still to come)."""
    found = {g["id"]: g for g in data["generics"]}
    wrappers = {}
    for e in data["types"]:
        if e["kind"] == "generic":
            wrappers.setdefault(e["id"], []).append(e)
    for i, t in table.generics.items():
        name = t.namespace.python + "." + i
        g = found.get(i)
        if g is None:
            out.append((name, "-", "id", "listed", "not in the manifest"))
            continue
        element = table.kind(t, t.element)
        for field, expected, got in (("element", element, g["full_element"]),
                                     ("kinds", sorted(t.kinds), sorted(g["kinds"]))):
            if expected != got:
                out.append((name, "-", field, expected, got))
        # the Python types its collections give
        expected = sorted(n for n, _ in schema.Generic(None, i, t.element, t.kinds, t.line).wrapper_types())
        bound = sorted(e["name"] for e in wrappers.get(i, []))
        if expected != bound:
            out.append((name, "-", "wrapper types", expected, bound))
    for i, g in found.items():
        name = g["module"] + "." + i
        if i not in table.generics and name not in table.pending:
            out.append((name, "-", "id", "bound", "missing from the table"))


def diff_callbacks(table, data, out):
    """The callback table: the place of each element id's list, sequence and
    iterator callback, named by the id (as in the element table's namespace)
    and the callback's form; an empty place in the manifest ("reserved")
    stands where the table has no line."""
    found = {(c["form"], c["id"]): c["position"] for c in data["generic_callbacks"] if c["form"] != "reserved"}
    namespace = next((c.namespace.python for c in table.callbacks.values()), table.package + "._braxil._generic")
    keys = sorted(set(table.callbacks) | set(found),
                  key=lambda k: (table.callbacks[k].position if k in table.callbacks else found[k], k))
    for form, i in keys:
        expected = table.callbacks[(form, i)].position if (form, i) in table.callbacks else None
        got = found.get((form, i))
        if expected != got:
            out.append((namespace + "." + i, form, "callback position", expected, got))
    size = max((c.position + 1 for c in table.callbacks.values()), default=0)
    if size != len(data["generic_callbacks"]):
        out.append((namespace, "-", "callback table size", size, len(data["generic_callbacks"])))


def diff_registration(table, data, out):
    """Each submodule's registration list: every registered type's level and
    its place among the types both lists hold (a type missing on one side
    is named once and moves no other)."""
    found = {}
    for e in data["types"]:
        found.setdefault(e["module"], []).append((e["name"], e["level"]))
    expected = {ns.python: [(r.name, r.level) for r in ns.registrations] for ns in table.namespaces.values()
                if ns.registrations}
    for sub in sorted(set(found) | set(expected)):
        listed, bound = expected.get(sub, []), found.get(sub, [])
        levels, names = dict(bound), [n for n, _ in listed]
        for n, _ in bound:
            if n not in names:
                out.append((sub + "." + n, "-", "registration", "bound", "missing from the registration list"))
        for n in names:
            if n not in levels:
                out.append((sub + "." + n, "-", "registration", "registered", "not in the manifest"))
        for n, level in listed:
            if n in levels and levels[n] != level:
                out.append((sub + "." + n, "-", "registration level", level, levels[n]))
        for n, k, place in shared_places(names, [n for n, _ in bound]):
            if place != k:
                out.append((sub + "." + n, "-", "registration place", k, place))


def diff_helpers(table, data, out):
    """The helper hosts the schema orders: each entry's place in its host's
    binding order."""
    found = {h["class"]: h["entries"] for h in data.get("helpers", [])}
    for cls in sorted(set(found) | set(table.helpers)):
        listed, bound = table.helpers.get(cls), found.get(cls)
        if listed is None or bound is None:
            out.append((cls, "-", "helper", "listed" if listed else None, "bound" if bound else None))
            continue
        if sorted(listed) != sorted(bound):
            out.append((cls, "-", "helper entries", listed, bound))
            continue
        for entry, k, place in shared_places(listed, bound):
            if place != k:
                out.append((cls, entry, "helper entry place", k, place))


def diff_submodules(table, data, out):
    """The submodule tree: each submodule's place in creation order (among
    those both lists hold) and whether it is a package."""
    listed, found = dict(table.submodules), {s["name"]: s["package"] for s in data.get("submodules", [])}
    for name in found:
        if name not in listed:
            out.append((name, "-", "submodule", "created", "missing from the table"))
    for name in listed:
        if name not in found:
            out.append((name, "-", "submodule", "listed", "not in the manifest"))
    for name, k, place in shared_places([n for n, _ in table.submodules], list(found)):
        if place != k:
            out.append((name, "-", "submodule place", k, place))
        if listed[name] != found[name]:
            out.append((name, "-", "package", listed[name], found[name]))


def diff_module(table, data, out):
    """The module's words (capsules, repeat-reads-items)."""
    if table.words != data.get("module_words"):
        out.append((table.package, "-", "module words", table.words, data.get("module_words")))


def differences(module):
    return compare(Table(module), manifest(module))


def compare(table, data):
    """Every difference between a module's table and its manifest."""
    skip = table.pending
    out = []
    for e in data["types"]:
        if e["kind"] == "generic":
            continue
        name = ".".join([e["module"]] + ([e["outer"]] if "outer" in e else []) + [e["name"]])
        if name in skip:
            continue
        t = table.types.get(name)
        if t is None:
            out.append((name, "-", "type", "listed", "missing from the table"))
            continue
        diff_type(table, t, e, out)
    bound = {".".join([e["module"]] + ([e["outer"]] if "outer" in e else []) + [e["name"]]) for e in data["types"]}
    for name in sorted(set(table.types) - bound):
        out.append((name, "-", "type", "bound", "not in the manifest"))
    diff_reverse(table, data, out)
    diff_generics(table, data, out)
    diff_callbacks(table, data, out)
    diff_registration(table, data, out)
    diff_helpers(table, data, out)
    diff_submodules(table, data, out)
    diff_module(table, data, out)
    return out


@pytest.mark.parametrize("module", MODULES)
def test_manifest_matches_the_expected_surface(module):
    out = differences(module)
    assert not out, "%d differences (type, member, field, expected, found):\n%s" % (
        len(out), "\n".join(repr(d) for d in out))
