"""Loads a schema and completes it: resolves type references, numbers the
host entries in binding order, and validates everything the emitters rely
on."""

import os

from . import kinds
from .schema import Class, Enum, Generic, GenericType, Interface, fail, parse

GROUP_RANK = {"ctor": 0, "method": 1, "static": 1, "sprop": 1, "inherit": 1, "prop": 2, "field": 2, "item": 3}
CLASS_OPS = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"]
VALUE_OPS = ["btp_TypeOf", "btp_CastTo", "btp_CastFrom", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable",
             "btp_GetTpExtraBind", "btp_GetTpExtraTie"]
INTERFACE_OPS = ["btp_TypeOf", "btp_CastTo", "btp_CastAs", "btp_IsAssignable", "btp_GetType", "btp_GetTpExtraBind"]
# A managed interface bound as a sealed class (ops=interface).
INTERFACE_CLASS_OPS = [op for op in INTERFACE_OPS if op != "btp_GetType"]
GENERIC_KINDS = ("iterable", "iterable-type", "iterable-param", "iter", "array", "array-input", "list", "list-input",
                 "ilist")
# The reference runtime's rule words (answer=<word>) and the result each
# needs: "class" any class, "iface" any interface, a simple kind by
# name, a tuple any of them. docs/STAND-IN.md says what each answers.
ANSWERS = {
    "self": "class", "narrow": "class", "copy": "class", "parent": "class", "owner": "class", "next": "class",
    "previous": "class", "first": "class", "last": "class", "children": "class", "append": "class",
    "prepend": "class", "insert-after": "class", "insert-before": "class", "remove-child": "class",
    "paragraph": "class", "import": "class", "any": "bool", "contains": "bool", "index": "int", "remove": "void", "clear": "void",
    "add": "void", "insert": "void", "remove-item": "void", "remove-at": "void", "write": "void",
    "writeln": "void", "child": "class", "current": "class", "to-array": "array", "append-item": ("int", "void"),
    "enumerator": "enumerator", "named": ("class", "iface"), "checksum": "int64",
    "start-table": "class", "insert-cell": "class", "end-row": "class", "end-table": "class",
    "build-field": "class", "insert-field": "class", "range": "class", "fields": "class", "tags": "class",
    "merge": "void", "merge-regions": "void", "merge-root": "void", "replace": "int",
    "insert-footnote": "class", "note-separators": "class", "separator-of-type": "class",
}


def load(folder):
    """The module described in folder, with the modules it uses, completed."""
    module = parse(folder)
    for package, other, where in module.uses:
        if not os.path.exists(os.path.join(other, "module.tzs")):
            fail(where, "uses: no schema in %s" % other)
        used = load(other)
        if used.package != package:
            fail(where, "uses: %s describes %s" % (other, used.package))
        module.foreign.append(used)
    complete(module)
    return module


def complete(module):
    # The value types of the modules this one uses are kinds here, by their
    # name in lower case (color, point, ...).
    module.foreign_kinds = {t.name.lower(): t for used in module.foreign for t in used.types.values()
                            if isinstance(t, Class) and t.value and t.ns.relative == ""}
    submodules = {s.full for s in module.submodules}
    for ns in module.namespaces.values():
        if ns.python not in submodules:
            fail(ns.where, "namespace %s is not a submodule of the module" % ns.python)
        for t in ns.types:
            if isinstance(t, Generic):
                continue
            full = t.full_name
            if full in module.types:
                fail(t.where, "%s described twice (first at %s)" % (full, module.types[full].where))
            module.types[full] = t
    for t in list(module.types.values()):
        if isinstance(t, Enum):
            complete_enum(t)
    for t in module.types.values():
        if isinstance(t, Class):
            resolve_base(module, t)
            resolve_outer(module, t)
    for t in module.types.values():
        if isinstance(t, Class):
            complete_class(module, t)
    for g in module.generics.values():
        complete_generic(module, g)
    complete_callbacks(module)
    check_ids(module)
    complete_by_value(module)
    complete_registration(module)
    complete_reverse_calls(module)


def resolve(module, ns, ref, where, want=None):
    candidates = []
    if "." in ref:
        candidates.append(module.package + "." + ref)
    else:
        candidates.append(ns.python + "." + ref)
        candidates.append(module.package + "." + ref)
    for full in candidates:
        t = module.types.get(full)
        if t is not None:
            if want is not None and not isinstance(t, want):
                fail(where, "%s is not a%s" % (ref, {Enum: "n enumeration", Class: " class", Interface: "n interface"}[want]))
            return t
    fail(where, "unknown type %r" % ref)


def check_kind(module, ns, kind, where, argument):
    if kind in module.foreign_kinds:
        return module.foreign_kinds[kind]
    if not kinds.is_known(kind):
        fail(where, "unknown kind %r" % kind)
    head, ref = kinds.split(kind)
    if head in kinds.BY_REFERENCE:
        fail(where, "%s:%s stands for by-reference parameters of methods only" % (head, ref))
    if ref is None:
        declared = kinds.VALUE[head]
        if argument and not declared.argument:
            fail(where, "kind %r cannot be a parameter" % kind)
        if not argument and not declared.result:
            fail(where, "kind %r cannot be a result" % kind)
        return None
    if head == "iterable":
        g = module.generics.get(ref)
        want = {"iterable-type", "iterable-param"} if argument else {"iterable-type"}
        if g is None or not want & set(g.kinds):
            fail(where, "no enumerable generic %s %s" % (ref, "parameters take" if argument else "with a Python type"))
        return g
    if head == "ilist":
        g = module.generics.get(ref)
        if argument:
            fail(where, "ilist:%s stands for results only" % ref)
        if g is None or "ilist" not in g.kinds:
            fail(where, "no ilist generic %s" % ref)
        return g
    if head in kinds.GENERIC:
        g = module.generics.get(ref)
        if g is None or not ({head, head + "-input"} & set(g.kinds)):
            fail(where, "no %s generic %s" % (head, ref))
        return g
    want = {"enum": Enum, "class": Class, "value": Class, "iface": Interface}[head]
    t = resolve(module, ns, ref, where, want)
    if head == "class" and isinstance(t, Interface):
        fail(where, "%s is an interface: use iface:%s" % (ref, ref))
    if getattr(t, "interface_ops", False) and head != "class":
        fail(where, "%s has the interface's operations: use class:%s" % (ref, ref))
    if (head == "value") != bool(getattr(t, "value", False)):
        fail(where, "%s is %sa value type: use %s:%s" % (ref, "" if head == "class" else "not ",
                                                         "class" if head == "value" else "value", ref))
    return t


def complete_enum(e):
    names = set()
    for name, _ in e.members:
        if name in names:
            fail(e.where, "%s: member %s listed twice" % (e.name, name))
        names.add(name)


def resolve_base(module, c):
    c.implements = [resolve(module, c.ns, ref, c.where, Interface) for ref in c.implements_refs]
    if c.base_ref:
        c.base = resolve(module, c.ns, c.base_ref, c.where, Class)
        if c.base.interface_ops:
            fail(c.where, "%s has the interface's operations: it is no base" % c.base.name)
        seen = {c}
        for a in c.ancestors():
            if a in seen:
                fail(c.where, "%s: cyclic base" % c.name)
            seen.add(a)


def resolve_outer(module, c):
    if c.outer_ref is None:
        return
    outer = module.types.get(c.ns.python + "." + c.outer_ref)
    if not isinstance(outer, Class) or isinstance(outer, Interface) or outer.outer_ref:
        fail(c.where, "%s: in=%s names no outer class of its namespace" % (c.name, c.outer_ref))
    if c.value or c.static or isinstance(c, Interface):
        fail(c.where, "%s: only a class can be nested" % c.name)
    c.outer = outer


def registration_key(t):
    """The name a type is listed under: its module and simple name."""
    return t.ns.python + "." + t.name


def complete_class(module, c):
    if c.value and (c.static or c.base_ref or isinstance(c, Interface)):
        fail(c.where, "%s: a value type has no base and is no static class or interface" % c.name)
    entries = []
    rank = 0
    overloads = {}  # managed name -> count
    ctors = 0
    py_kinds = {}  # python name -> member kind
    for m in c.members:
        r = GROUP_RANK[m.what]
        if m.what == "sprop" and rank == GROUP_RANK["prop"]:
            r = rank  # static properties bound after the instance ones
        if r < rank:
            fail(m.where, "%s: entry out of binding order (constructors, methods and static members, properties, "
                          "item access)" % c.name)
        rank = r
        inputs = True
        for p in m.params:
            head, inner = kinds.split(p.kind)
            if head in kinds.BY_REFERENCE:
                if m.what not in ("method", "static"):
                    fail(m.where, "only methods have by-reference parameters")
                if isinstance(c, Interface) and head != "out":
                    fail(m.where, "by-reference parameters of interface methods are out:<kind>")
                inputs = False
                # the value given back is a result of the kind; one passed in (ref,
                # or a reverse call's out cell) an argument
                check_kind(module, c.ns, inner, m.where, False)
                if head == "ref" or isinstance(c, Interface):
                    check_kind(module, c.ns, inner, m.where, True)
                continue
            if not inputs and isinstance(c, Interface):
                fail(m.where, "by-reference parameters come after the others")
            check_kind(module, c.ns, p.kind, m.where, True)
        names = [p.name for p in m.params]
        if len(set(names)) != len(names):
            fail(m.where, "duplicate parameter name")
        if m.what == "ctor":
            if c.static:
                fail(m.where, "a static class has no constructor")
            m.entries = ["ctor_%03d_%s" % (ctors, c.name)]
            ctors += 1
        elif m.what in ("method", "static"):
            check_kind(module, c.ns, m.result, m.where, False)
            if c.static and m.what == "method":
                fail(m.where, "a static class has static members only")
            n = overloads.get(m.managed, 0)
            overloads[m.managed] = n + 1
            m.entries = ["call_%03d_%s" % (n, m.managed)]
        elif m.what in ("prop", "sprop"):
            check_kind(module, c.ns, m.result, m.where, False)
            if m.writable:
                check_kind(module, c.ns, m.result, m.where, True)
            if c.static and m.what == "prop":
                fail(m.where, "a static class has static members only")
            prefix = "getsa_" if m.what == "sprop" else "get_"
            m.entries = [prefix + m.managed]
            if m.writable:
                m.entries.append(("setsa_" if m.what == "sprop" else "set_") + m.managed)
        elif m.what == "field":
            check_kind(module, c.ns, m.result, m.where, False)
            m.entries = ["getsa_" + m.managed]
        elif m.what == "item":
            check_kind(module, c.ns, m.result, m.where, False)
            m.entries = ["btp_SqGetItem"] + (["btp_SqSetItem"] if m.writable else [])
        elif m.what == "inherit":
            m.base = resolve(module, c.ns, m.base, m.where, Class)
            if m.base not in list(c.ancestors()):
                fail(m.where, "%s is not a base of %s" % (m.base.name, c.name))
        check_rule_words(c, m)
        if m.py is not None:
            face = {"method": "method", "inherit": "method", "field": "sprop"}.get(m.what, m.what)
            if m.what == "sprop" and m.writable:
                register_name(py_kinds, "set_" + m.py, "static", m.where)
            if m.twin:
                register_name(py_kinds, m.twin, "twin", m.where)
            register_name(py_kinds, m.py, face, m.where)
        if m.entries:
            m.slot = len(entries)
            entries.extend(m.entries)
    if len(set(entries)) != len(entries):
        fail(c.where, "%s: an entry name occurs twice" % c.name)
    if isinstance(c, Interface):
        for m in c.members:
            if m.what not in ("method", "prop"):
                fail(m.where, "an interface has methods and properties only")
            wanted = 2 if m.what == "prop" and m.writable else 1
            if m.positions and len(m.positions) != wanted:
                fail(m.where, "%s needs %d reverse-call position(s)" % (m.py, wanted))
        ops = INTERFACE_OPS
    elif c.value:
        ops = [op for op in VALUE_OPS if op != "btp_CastFrom" or c.cast_from]
    elif c.interface_ops:
        if c.static or c.base_ref or any(m.what == "ctor" for m in c.members):
            fail(c.where, "%s: a class with the interface's operations has no base and no constructor" % c.name)
        ops = INTERFACE_CLASS_OPS
    else:
        ops = ["btp_TypeOf"] if c.static else CLASS_OPS
    c.mixed = [name for name, face in py_kinds.items() if face == "mixed"]
    c.type_ops = {name: len(entries) + i for i, name in enumerate(ops)}
    entries.extend(ops)
    c.entries = entries
    for m in c.members:
        if m.what == "inherit" and not [b for b in m.base.members if b.what == "method" and b.py == m.py]:
            fail(m.where, "%s has no method %s" % (m.base.name, m.py))
    items = [m for m in c.members if m.what == "item"]
    if len(items) > 1:
        fail(items[1].where, "a second item line")
    for dep in c.deps:
        check_dep(module, c, dep)
    if c.iter is not None and c.iter != "plain":
        g = module.generics.get(c.iter)
        if g is None or "iterable" not in g.host_kinds():
            fail(c.where, "%s: no iterable generic %s" % (c.name, c.iter))


def check_rule_words(c, m):
    if m.answer is not None:
        need = ANSWERS.get(m.answer)
        if need is None:
            fail(m.where, "unknown rule word answer=%s" % m.answer)
        if m.what not in ("method", "prop") or m.writable or isinstance(c, Interface):
            fail(m.where, "answer= is for methods and read-only properties")
        head, _ = kinds.split(m.result)
        need = need if isinstance(need, tuple) else (need,)
        if head not in need:
            fail(m.where, "answer=%s needs a %s result" % (m.answer, " or ".join(need)))
    if (m.keep is not None or m.owner is not None) and m.what != "ctor":
        fail(m.where, "keep= and owner= are for constructors")
    names = [p.name for p in m.params]
    if m.keep is not None:
        for item in m.keep.split(","):
            param, _, field = item.partition(":")
            if param not in names or not field or not field[0].isupper():
                fail(m.where, "keep=<parameter>:<Field>,...: no parameter %r" % param)
        m.kept = {item.split(":")[0]: item.split(":")[1] for item in m.keep.split(",")}
    if m.owner is not None:
        if m.owner not in names or m.owner in m.kept:
            fail(m.where, "owner=<parameter>: no parameter %r, or one kept" % m.owner)
        m.kept[m.owner] = "^"  # the node's document link, not a field


def register_name(py_kinds, name, face, where):
    """A Python name is one member, one overload set, or (static and
    instance lines of one name) a mixed method."""
    known = py_kinds.get(name)
    if known is None:
        py_kinds[name] = face
    elif {known, face} <= {"method", "static", "mixed"} and known != face:
        py_kinds[name] = "mixed"
    elif known != face or face in ("prop", "sprop"):
        fail(where, "Python name %r used twice" % name)


# Dependencies on the runtime's protocol hosts. A class that depends on
# icollection is a collection (length, membership, concatenation,
# repetition, contains/count/copy); one that depends on rocolbase derives
# from the runtime's read-only collection base. Each names the protocol
# host whose exported state it consults.
PROTOCOL_DEPS = {"enumerable": "iterable", "disposable": "idisposable", "icollection": "icollection",
                 "rocolbase": "rocolbase"}


def check_dep(module, c, dep):
    if dep in PROTOCOL_DEPS:
        return
    if dep.startswith("iterable:"):
        g = module.generics.get(dep.split(":", 1)[1])
        if g is None or "iterable" not in g.host_kinds():
            fail(c.where, "%s: dependency on an undescribed iterable %s" % (c.name, dep))
        return
    resolve(module, c.ns, dep, c.where, Class)


def complete_generic(module, g):
    for k in g.kinds:
        if k not in GENERIC_KINDS:
            fail(g.where, "unknown collection kind %r" % k)
    iterable = [k for k in g.kinds if k.startswith("iterable")]
    if len(iterable) > 1:
        fail(g.where, "one iterable kind per id")
    if ("iter" in g.kinds) != bool(iterable):
        fail(g.where, "an iterable comes with its iterator")
    if {"array", "list", "ilist"} & set(g.kinds) and not iterable:
        fail(g.where, "an array or list type iterates through the iterable of its id")
    for k in ("array", "list"):
        if k in g.kinds and k + "-input" in g.kinds:
            fail(g.where, "a%s %s is full or input-only" % ("n" if k == "array" else "", k))
    check_kind(module, g.ns, g.element, g.where, False)


def complete_callbacks(module):
    """The callback table: each id has the collection its callbacks read."""
    checked = []
    for form, i, where in module.generic_callbacks:
        if form == "reserved":  # a place kept for an element not bound yet
            checked.append((form, i))
            continue
        g = module.generics.get(i)
        if g is None:
            fail(where, "callback for an undescribed generic %s" % i)
        want = ("iterable-param", "iterable-type") if form == "pyiter" else ("array", "array-input")
        if not set(want) & set(g.kinds):
            fail(where, "%s callback for %s, which has no %s" % (form, i, " or ".join(want)))
        checked.append((form, i))
    module.generic_callbacks = checked


def check_ids(module):
    seen = {}
    for t in module.types.values():
        other = seen.get(t.id)
        if other is not None:
            fail(t.where, "type id %s already used by %s" % (t.id, other.name))
        seen[t.id] = t


def complete_by_value(module):
    """The value types the module's helper host converts by value, in its
    entry order (To<Type>, From<Type> per type)."""
    module.by_value_types = []
    if module.by_value is None:
        return
    helper, names, where = module.by_value
    for name in names:
        t = module.types.get(module.package + "." + name)
        if not isinstance(t, Class) or not t.value:
            fail(where, "byvalue: %s is no value type of the module root" % name)
        if t in module.by_value_types:
            fail(where, "byvalue: %s listed twice" % name)
        module.by_value_types.append(t)
    module.by_value_entries = [e for t in module.by_value_types for e in ("To" + t.name, "From" + t.name)]


def complete_registration(module):
    """Orders the described types as the registration file lists them and
    checks their levels against the described bases."""
    listed = {}
    for sub, name, level, kind, after, where in module.order:
        key = sub + "." + name
        if key in listed:
            fail(where, "%s listed twice" % key)
        listed[key] = (level, kind, after, where)
    described = {}
    for t in module.types.values():
        described[registration_key(t)] = t
    for g in module.generics.values():
        for name, type_object in g.wrapper_types():
            described[module.package + "._braxil._generic." + name] = GenericType(g, name, type_object)
    for full, t in described.items():
        if full not in listed:
            fail(t.where, "%s is described but not in the registration order" % full)
        level, kind, after, where = listed[full]
        expected = {"enum": "enum", "flag": "enum", "type": "class", "interface": "interface"}.get(kind)
        tk = "interface" if isinstance(t, Interface) else "class" if isinstance(t, (Class, GenericType)) else "enum"
        if expected != tk:
            fail(where, "%s is registered as %s but described as %s" % (full, kind, tk))
        if isinstance(t, Enum) and (kind == "flag") != t.flag:
            fail(t.where, "%s: IntEnum/IntFlag differs from the registration order" % full)
        parents = []
        if isinstance(t, Class) and t.base is not None:
            parents.append(registration_key(t.base))
        if isinstance(t, Class) and t.outer is not None:
            parents.append(registration_key(t.outer))
        if after:
            parents.append(module.package + "." + after)
        for p in parents:
            if p in described and listed[p][0] >= level:
                fail(where, "%s (level %d) does not come after %s" % (full, level, p))
        if not parents and level != 0:
            fail(where, "%s has no registration parent but level %d" % (full, level))
    rows = []
    for index, (sub, name, level, _, _, _) in enumerate(module.order):
        t = described.get(sub + "." + name)
        if t is not None:
            rows.append((level, index, sub, t))
    rows.sort(key=lambda row: row[:2])
    module.registrations = [(sub, t, level) for level, _, sub, t in rows]


def reverse_calls(module):
    """The reverse calls in table order: (position, interface, member, role),
    role "method", "get" or "set"."""
    calls = []
    for t in module.types.values():
        if isinstance(t, Interface):
            for m in t.members:
                roles = ["method"] if m.what == "method" else ["get", "set"]
                for position, role in zip(m.positions, roles):
                    calls.append((position, t, m, role))
    return sorted(calls, key=lambda call: call[0])


def complete_reverse_calls(module):
    """The reverse-call table: every position of 0 .. reverse-calls - 1 taken
    exactly once."""
    calls = reverse_calls(module)
    size = int(module.options.get("reverse-calls", 0))
    seen = {}
    for position, t, m, _ in calls:
        if position in seen:
            fail(m.where, "reverse-call position %d already taken by %s" % (position, seen[position]))
        if position >= size:
            fail(m.where, "reverse-call position %d outside the table of %d" % (position, size))
        seen[position] = "%s.%s" % (t.name, m.py)
    missing = [p for p in range(size) if p not in seen]
    if missing:
        fail(module.where, "no reverse call at position(s) %s" % ", ".join(map(str, missing)))
    for _, t, m, role in calls:
        check_reverse_kinds(module, t, m, role)
    module.reverse_calls = calls


def check_reverse_kinds(module, t, m, role):
    """Every value of a reverse call has the form its kind crosses in (an
    argument given to the Python member, an out value it gives back)."""
    if role == "method":
        values = [(kinds.split(p.kind)[1], False) if p.kind.startswith("out:") else (p.kind, True) for p in m.params]
    else:
        values = []
    if role == "set":
        values.append((m.result, True))
    elif m.result != "void":
        values.append((m.result, False))
    for kind, argument in values:
        head, ref = ("value", None) if kind in module.foreign_kinds else kinds.split(kind)
        if head == "class" and resolve(module, t.ns, ref, m.where, Class).interface_ops:
            head = "class-record"
        if kinds.reverse_form(head, argument) is None:
            fail(m.where, kinds.no_reverse_form(kind, argument))
