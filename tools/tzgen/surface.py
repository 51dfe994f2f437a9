"""The expected surface: a second, independent description of every bound
type, kept in reference/surface/<module>/<namespace>.surface.

The schema says how a type is bound; the surface says what the bound type
must look like (ids, kinds, entry names in order, keyword names and kinds,
access, enumeration values, reverse-call positions). The tests hold the
manifest the generator writes against it, and the stand-in's entries can be
made from it, so that a wrong schema line shows as a difference instead of
agreeing with itself. Plain text, one line per type or member:

    namespace <python path> managed=<Managed.Namespace>
    module [capsules] [repeat-reads-items]
    submodule <relative path> [package]
    registration <level> <PyName> [<PyName> ...]
    helper <Managed.Helper.Class> <entry> [<entry> ...]
    type <PyName> <ID8> <what> [base=...] [managed=...] [interop=...] [place=...]
         [iter=<ID8>|plain] [deps=<dep>,...] [implements=<Iface>,...]
         [castfrom] [immutable] [capsule=deprecated]
      ctor <entry> (<kw>: <kind>, ...)
      method <py> <entry> (<kw>: <kind>, ...) -> <kind>
      static <py> <entry> (<kw>: <kind>, ...) -> <kind>
      prop <py> <get entry>[,<set entry>] <kind> ro|rw
      sprop <py> <get entry>[,<set entry>] <kind> ro|rw
      field <py> <get entry> <kind>
      item <kind> ro|rw
      member <NAME> <value>|?
      reverse <py> <entry or accessor> @<position>[,<setter position>] (<kw>: <kind>, ...) -> <kind>

A kind names a nested class (`place=<Outer>`) as Outer+Name.
A type's own facts beyond its members are words of its type line: the
element id its iteration slot walks (`iter=`, `plain` for the protocol
iterator), the hosts its validity gate chains to after its own, in test
order (`deps=`: a type of the module, `iterable:<ID8>` for an element id's
enumerable, or a protocol host: enumerable, disposable, icollection,
rocolbase), the interfaces the managed class implements besides its
base's (`implements=`), a value type's managed cast from another object
(`castfrom`), an interface type that cannot be changed (`immutable`) and
the retired capsule pair (`capsule=deprecated`).
The module's namespace (its package) gives the module's own words (every
registered type publishes its capsules; a repetition of a generic array or
list by 0 or less still reads every item) on a `module` line and lists the
submodule tree in creation order, one `submodule` line each, `package` for
one that is a package of its own (its own name as __package__ and a
__path__).
A namespace's `registration` lines give its submodule's registration list:
the types of each level in order, the levels in ascending order (several
lines of one level continue it). A `helper` line gives a helper host's
managed class and its entries in binding order.
An enumeration whose values cross as one byte says `width=uint8`. A member
value `?` is one not transcribed: the member's name and place are checked,
its value is the schema's.
A generic element id is `type <ID8> <ID8> generic element=<kind>
kinds=<k1,k2,...>` (the schema's collection words, kept in the namespace of
the element table, _braxil/_generic.surface) and has no member lines.
The module's callback table (the places through which the managed side
reaches the list, sequence and iterator callbacks of the element ids) is
one unindented line per place in that file, `callback @<position>
pylist|pyseq|pyiter <ID8>`; a place without a line is an empty one.
Standard library only: the generator may read it.
"""

import os

MODULE_WORDS = ("capsules", "repeat-reads-items")
FLAGS = ("castfrom", "immutable")  # type-line words without a value
LISTS = ("kinds", "deps", "implements")  # type-line words whose value is a list
WHATS = ("class", "static", "value", "interface", "enum", "flag", "ifaceclass", "generic")
CALLBACK_FORMS = ("pylist", "pyseq", "pyiter")
MEMBERS = ("ctor", "method", "static", "prop", "sprop", "field", "item", "member", "reverse")


class SurfaceError(Exception):
    pass


class Member:
    """One member line. `entries` holds the managed entry names (a property:
    getter and, when writable, setter); `params` (keyword, kind) pairs."""

    __slots__ = ("what", "py", "entries", "params", "result", "access", "value", "positions", "line")

    def __init__(self, what, line):
        self.what, self.line = what, line
        self.py = None
        self.entries = []
        self.params = []
        self.result = "void"
        self.access = None  # "ro" / "rw" for prop, sprop, item
        self.value = None  # enumeration member value (None: not transcribed, `?`)
        self.positions = []  # reverse-call positions

    @property
    def writable(self):
        return self.access == "rw"

    def __repr__(self):
        return "<%s %s %s>" % (self.what, self.py, ",".join(self.entries))


class Type:
    __slots__ = ("name", "id", "what", "options", "members", "namespace", "line")

    def __init__(self, name, id_, what, options, namespace, line):
        self.name, self.id, self.what = name, id_, what
        self.options = options
        self.members = []
        self.namespace = namespace
        self.line = line

    KEYS = ("base", "managed", "interop", "place", "element", "kinds", "iter", "deps", "implements", "castfrom",
            "immutable", "capsule")

    def __getattr__(self, key):  # the type line's words (None when absent)
        if key in Type.KEYS:
            return self.options.get(key)
        raise AttributeError(key)

    def of(self, what):
        return [m for m in self.members if m.what == what]

    @property
    def full_name(self):
        return self.namespace.python + "." + self.name

    def __repr__(self):
        return "<type %s %s %s>" % (self.full_name, self.id, self.what)


class Callback:
    """One place of the callback table: the form of the callback (pylist,
    pyseq, pyiter) and the element id it reads."""

    __slots__ = ("position", "form", "id", "namespace", "line")

    def __init__(self, position, form, id_, namespace, line):
        self.position, self.form, self.id, self.namespace, self.line = position, form, id_, namespace, line

    def __repr__(self):
        return "<callback @%d %s %s>" % (self.position, self.form, self.id)


class Registration:
    """One entry of a submodule's registration list: its level and name."""

    __slots__ = ("level", "name", "namespace", "line")

    def __init__(self, level, name, namespace, line):
        self.level, self.name, self.namespace, self.line = level, name, namespace, line

    @property
    def full_name(self):
        return self.namespace.python + "." + self.name

    def __repr__(self):
        return "<registration %d %s>" % (self.level, self.full_name)


class Namespace:
    __slots__ = ("python", "managed", "types", "callbacks", "registrations", "helpers", "submodules", "words",
                 "path")

    def __init__(self, python, managed, path):
        self.python, self.managed, self.path = python, managed, path
        self.types = []
        self.callbacks = []  # the callback table's places, in position order
        self.registrations = []  # the submodule's registration list, in order
        self.helpers = []  # (managed class, [entries in binding order], line)
        self.submodules = []  # the module's submodule tree: (full name, package, line) in creation order
        self.words = None  # the module's words, on the module's own namespace


def split_params(text, where):
    """'(a: str, b: list:1C150A13)' -> [('a', 'str'), ('b', 'list:1C150A13')]."""
    if not (text.startswith("(") and text.endswith(")")):
        raise SurfaceError("%s: parameter list expected, got %r" % (where, text))
    inner = text[1:-1].strip()
    out = []
    for part in inner.split(",") if inner else []:
        name, sep, kind = part.partition(":")
        if not sep:
            raise SurfaceError("%s: parameter %r has no kind" % (where, part.strip()))
        out.append((name.strip(), kind.strip()))
    return out


def take_params(rest, where):
    """Splits '<before> (<params>) <after>' at the parameter list."""
    open_ = rest.find("(")
    close = rest.rfind(")")
    if open_ < 0 or close < open_:
        raise SurfaceError("%s: parameter list expected" % where)
    return rest[:open_].split(), split_params(rest[open_:close + 1], where), rest[close + 1:].split()


def take_result(after, where):
    if not after:
        return "void"
    if len(after) != 2 or after[0] != "->":
        raise SurfaceError("%s: '-> <kind>' expected" % where)
    return after[1]


def parse_member(words, rest, where):
    what = words[0]
    m = Member(what, where)
    body = rest[len(what):].strip()
    if what == "ctor":
        before, m.params, after = take_params(body, where)
        m.entries = before
        if after or len(before) != 1:
            raise SurfaceError("%s: ctor <entry> (<params>)" % where)
    elif what in ("method", "static"):
        before, m.params, after = take_params(body, where)
        if len(before) != 2:
            raise SurfaceError("%s: %s <py> <entry> (<params>) -> <kind>" % (where, what))
        m.py, m.entries = before[0], [before[1]]
        m.result = take_result(after, where)
    elif what in ("prop", "sprop"):
        if len(words) != 5 or words[4] not in ("ro", "rw"):
            raise SurfaceError("%s: %s <py> <entries> <kind> ro|rw" % (where, what))
        m.py, m.entries, m.result, m.access = words[1], words[2].split(","), words[3], words[4]
    elif what == "field":
        if len(words) != 4:
            raise SurfaceError("%s: field <py> <entry> <kind>" % where)
        m.py, m.entries, m.result, m.access = words[1], [words[2]], words[3], "ro"
    elif what == "item":
        if len(words) != 3 or words[2] not in ("ro", "rw"):
            raise SurfaceError("%s: item <kind> ro|rw" % where)
        m.result, m.access = words[1], words[2]
    elif what == "member":
        if len(words) != 3:
            raise SurfaceError("%s: member <NAME> <value>|?" % where)
        m.py = words[1]
        if words[2] == "?":
            return m
        try:
            m.value = int(words[2])
        except ValueError:
            raise SurfaceError("%s: member value %r is not an integer" % (where, words[2])) from None
    elif what == "reverse":
        before, m.params, after = take_params(body, where)
        if len(before) != 3 or not before[2].startswith("@"):
            raise SurfaceError("%s: reverse <py> <entry> @<position> (<params>) -> <kind>" % where)
        m.py, m.entries = before[0], [before[1]]
        try:
            m.positions = [int(p) for p in before[2][1:].split(",")]
        except ValueError:
            raise SurfaceError("%s: bad position %r" % (where, before[2])) from None
        m.result = take_result(after, where)
    else:
        raise SurfaceError("%s: unknown line %r" % (where, what))
    return m


def parse_type(words, namespace, where):
    if len(words) < 4:
        raise SurfaceError("%s: type <Name> <ID8> <what> [options]" % where)
    name, id_, what = words[1], words[2], words[3]
    if what not in WHATS:
        raise SurfaceError("%s: unknown type kind %r" % (where, what))
    options = {}
    for word in words[4:]:
        key, sep, value = word.partition("=")
        if not sep and key not in FLAGS:
            raise SurfaceError("%s: option %r is not key=value (or one of %s)" % (where, word, ", ".join(FLAGS)))
        if key in options:
            raise SurfaceError("%s: option %s given twice" % (where, key))
        options[key] = value.split(",") if key in LISTS else value if sep else True
    if what == "generic" and (name != id_ or not options.get("element") or not options.get("kinds")):
        raise SurfaceError("%s: type <ID8> <ID8> generic element=<kind> kinds=<k1,k2,...>" % where)
    return Type(name, id_, what, options, namespace, where)


def parse_callback(words, namespace, where):
    if len(words) != 4 or not words[1].startswith("@") or words[2] not in CALLBACK_FORMS:
        raise SurfaceError("%s: callback @<position> pylist|pyseq|pyiter <ID8>" % where)
    try:
        position = int(words[1][1:])
    except ValueError:
        raise SurfaceError("%s: bad position %r" % (where, words[1])) from None
    for c in namespace.callbacks:
        if c.position >= position:
            raise SurfaceError("%s: callback @%d after @%d (one line per place, in order)" % (where, position, c.position))
        if (c.form, c.id) == (words[2], words[3]):
            raise SurfaceError("%s: callback %s %s is also at @%d" % (where, words[2], words[3], c.position))
    return Callback(position, words[2], words[3], namespace, where)


def parse_registration(words, namespace, where):
    if len(words) < 3:
        raise SurfaceError("%s: registration <level> <PyName> ..." % where)
    try:
        level = int(words[1])
    except ValueError:
        raise SurfaceError("%s: bad level %r" % (where, words[1])) from None
    if namespace.registrations and namespace.registrations[-1].level > level:
        raise SurfaceError("%s: level %d after level %d (levels in ascending order)" % (
            where, level, namespace.registrations[-1].level))
    out = []
    for name in words[2:]:
        if any(r.name == name for r in namespace.registrations + out):
            raise SurfaceError("%s: %s registered twice" % (where, name))
        out.append(Registration(level, name, namespace, where))
    return out


def parse_helper(words, namespace, where):
    if len(words) < 3:
        raise SurfaceError("%s: helper <managed class> <entry> ..." % where)
    if len(set(words[2:])) != len(words) - 2:
        raise SurfaceError("%s: an entry of %s listed twice" % (where, words[1]))
    return (words[1], words[2:], where)


def read(path):
    """One .surface file as a Namespace."""
    namespace = None
    current = None
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            text = line.strip()
            if not text or text.startswith("#"):
                continue
            where = "%s:%d" % (path, number)
            words = text.split()
            if words[0] == "namespace":
                if namespace is not None or len(words) != 3 or not words[2].startswith("managed="):
                    raise SurfaceError("%s: one 'namespace <python> managed=<name>' line first" % where)
                namespace = Namespace(words[1], words[2][len("managed="):], path)
            elif namespace is None:
                raise SurfaceError("%s: the namespace line comes first" % where)
            elif words[0] == "callback" and not line[0].isspace():
                namespace.callbacks.append(parse_callback(words, namespace, where))
                current = None
            elif words[0] == "registration" and not line[0].isspace():
                namespace.registrations += parse_registration(words, namespace, where)
                current = None
            elif words[0] == "module" and not line[0].isspace():
                unknown = [w for w in words[1:] if w not in MODULE_WORDS]
                if unknown or namespace.words is not None or len(set(words)) != len(words):
                    raise SurfaceError("%s: one line module [%s]" % (where, "] [".join(MODULE_WORDS)))
                namespace.words = words[1:]
                current = None
            elif words[0] == "submodule" and not line[0].isspace():
                if len(words) not in (2, 3) or words[2:] not in ([], ["package"]):
                    raise SurfaceError("%s: submodule <relative path> [package]" % where)
                full = namespace.python + "." + words[1]
                if any(full == name for name, _, _ in namespace.submodules):
                    raise SurfaceError("%s: submodule %s listed twice" % (where, words[1]))
                namespace.submodules.append((full, words[2:] == ["package"], where))
                current = None
            elif words[0] == "helper" and not line[0].isspace():
                namespace.helpers.append(parse_helper(words, namespace, where))
                current = None
            elif words[0] == "type" and not line[0].isspace():
                current = parse_type(words, namespace, where)
                namespace.types.append(current)
            elif current is None or not line[0].isspace():
                raise SurfaceError("%s: member line outside a type" % where)
            elif current.what == "generic":
                raise SurfaceError("%s: an element id has no member lines" % where)
            else:
                current.members.append(parse_member(words, text, where))
    if namespace is None:
        raise SurfaceError("%s: no namespace line" % path)
    return namespace


def load(folder):
    """Every .surface file of a module's folder, as {python path: Namespace}."""
    out = {}
    for root, _, files in sorted(os.walk(folder)):
        for name in sorted(files):
            if name.endswith(".surface"):
                ns = read(os.path.join(root, name))
                if ns.python in out:
                    raise SurfaceError("%s: namespace %s is also in %s" % (ns.path, ns.python, out[ns.python].path))
                out[ns.python] = ns
    return out


def types(folder):
    """Every type of a module's surface by its full Python name."""
    return {t.full_name: t for ns in load(folder).values() for t in ns.types}


def callbacks(namespaces):
    """The module's callback table, {(form, element id): Callback}, from the
    namespaces load() gave (one of them holds it)."""
    holders = [ns for ns in namespaces.values() if ns.callbacks]
    if len(holders) > 1:
        raise SurfaceError("%s: the callback table is also in %s" % (holders[1].path, holders[0].path))
    return {(c.form, c.id): c for ns in holders for c in ns.callbacks}


def helpers(namespaces):
    """The module's helper hosts, {managed class: [entries in binding order]},
    from the namespaces load() gave."""
    out, where = {}, {}
    for ns in namespaces.values():
        for cls, entries, line in ns.helpers:
            if cls in out:
                raise SurfaceError("%s: helper %s is also at %s" % (line, cls, where[cls]))
            out[cls], where[cls] = entries, line
    return out


def submodules(namespaces):
    """The module's submodule tree, [(full name, package)] in creation order,
    from the namespaces load() gave (the module's own namespace holds it)."""
    holders = [ns for ns in namespaces.values() if ns.submodules]
    if len(holders) > 1:
        raise SurfaceError("%s: the submodule tree is also in %s" % (holders[1].path, holders[0].path))
    return [(name, package) for ns in holders for name, package, _ in ns.submodules]


def module_words(namespaces):
    """The module's words (sorted), from the namespaces load() gave; None
    when no namespace has a module line."""
    holders = [ns for ns in namespaces.values() if ns.words is not None]
    if len(holders) > 1:
        raise SurfaceError("%s: the module line is also in %s" % (holders[1].path, holders[0].path))
    return sorted(holders[0].words) if holders else None
