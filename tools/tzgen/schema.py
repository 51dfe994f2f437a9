"""The type schema: the model's classes and the parsing of a schema folder
(model.load completes and validates what is parsed).

A module's schema is a folder: module.tzs (the module and its submodule
tree), registration.tzs (registration order and levels) and one folder per
namespace holding .tzs files of type descriptions. See
docs/SCHEMA.md for the format.
"""

import os
import re

ID_RE = re.compile(r"^[0-9A-F]{8}$")
NAME_RE = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*$")


class SchemaError(Exception):
    pass


class Where:
    def __init__(self, path, line):
        self.path, self.line = path, line

    def __str__(self):
        return "%s:%d" % (self.path, self.line)


def fail(where, message):
    raise SchemaError("%s: %s" % (where, message))


# ------------------------------------------------------------------ model


class Param:
    def __init__(self, name, kind):
        self.name, self.kind = name, kind


class Member:
    """One line of a class: a host entry (or two, for a writable property)
    and its Python face."""

    def __init__(self, what, where, py=None, managed=None, params=(), result="void", writable=False, base=None,
                 options=None, twin=None):
        self.what = what  # ctor method static prop sprop field item inherit
        self.where = where
        self.py, self.managed = py, managed
        self.params = list(params)
        self.result = result
        self.writable = writable
        self.base = base  # inherit: the class whose overloads are appended
        self.twin = twin  # field: the static method that reads it too (empty)
        # Words for the reference runtime only: answer=<rule> (how the entry
        # answers from the object model), keep=<param>:<Field>,... (what a
        # constructor keeps), owner=<param> (the document a constructor
        # makes a node for). The modules never see them.
        options = dict(options or {})
        self.answer = options.pop("answer", None)
        self.keep = options.pop("keep", None)
        self.owner = options.pop("owner", None)
        self.kept = {}  # keep=: parameter -> field
        if options:
            fail(where, "unknown member option(s): " + ", ".join(sorted(options)))
        self.entries = []  # entry names, filled by the model
        self.slot = None  # slot of the first entry
        self.positions = []  # interfaces: reverse-call positions (a property: getter, setter)


class Described:
    """What every described type has: its namespace, name and id. A nested
    class (in=<Outer>) keeps the nesting with "+" in its names."""

    outer_ref = None

    @property
    def nested_name(self):
        return self.outer_ref + "+" + self.name if self.outer_ref else self.name

    @property
    def full_name(self):
        return self.ns.python + "." + self.nested_name

    @property
    def interop_class(self):
        return self.ns.interop_prefix + "WrpCs_" + self.name[:8] + "_" + self.id

    @property
    def managed_name(self):
        return self.ns.managed + "." + self.nested_name


class Enum(Described):
    kind = "enum"

    def __init__(self, ns, name, tid, flag, where, byte=False):
        self.ns, self.name, self.id, self.flag, self.where = ns, name, tid, flag, where
        self.byte = byte  # values cross as one unsigned byte (the width word uint8)
        self.members = []  # (name, value)


class Class(Described):
    kind = "class"

    def __init__(self, ns, name, tid, where, options):
        self.ns, self.name, self.id, self.where = ns, name, tid, where
        self.base_ref = options.pop("base", None)
        # interfaces the managed class implements besides its base's
        self.implements_refs = [r for r in options.pop("implements", "").split(",") if r]
        self.implements = []
        self.static = options.pop("static", False)
        self.grouped = options.pop("order", "binding") == "grouped"
        self.managed_override = options.pop("managed", None)
        self.value = options.pop("value", False)  # a value type (instances of kind 1)
        self.cast_from = options.pop("castfrom", False)  # value types: a managed _cast_from
        self.outer_ref = options.pop("in", None)  # a nested class: its outer class in the namespace
        # capsule=deprecated: the capsule holds the retired converter pair
        # (an interface type bound like a class)
        self.capsule = options.pop("capsule", None)
        if self.capsule not in (None, "deprecated"):
            fail(where, "capsule=deprecated is the only capsule option")
        # ops=interface: a managed interface bound as a sealed class, with
        # the interface's type operations (objects come from casts only)
        ops = options.pop("ops", "class")
        if ops not in ("class", "interface"):
            fail(where, "ops=interface is the only ops option")
        self.interface_ops = ops == "interface"
        self.outer = None
        if self.cast_from and not self.value:
            fail(where, "castfrom is an option of value types")
        if options:
            fail(where, "unknown class option(s): " + ", ".join(sorted(options)))
        self.base = None
        self.members = []
        self.iter = None  # element id, or "plain"
        self.deps = []
        self.entries = []  # binding order
        self.type_ops = {}

    @property
    def managed_name(self):
        return self.managed_override or Described.managed_name.fget(self)

    def ancestors(self):
        c = self.base
        while c is not None:
            yield c
            c = c.base


class Interface(Class):
    """An interface Python classes implement: methods only."""

    kind = "interface"

    def __init__(self, ns, name, tid, where, options):
        # immutable: from Python 3.10 on the type is an immutable type
        # (its attributes cannot be set or deleted; subclasses can)
        self.immutable = options.pop("immutable", False)
        super().__init__(ns, name, tid, where, options)


class Generic:
    """The collections of one element id."""

    kind = "generic"

    def __init__(self, ns, tid, element, kinds, where):
        self.ns, self.id, self.element, self.kinds, self.where = ns, tid, element, kinds, where

    def wrapper_types(self):
        """The Python types of this id: (name, type object)."""
        out = []
        for word, wrapper in (("iterable-type", "IterableWrapper"), ("iter", "IterWrapper"),
                              ("array", "ArrayWrapper"), ("list", "ListWrapper"), ("ilist", "IListWrapper")):
            if word in self.kinds:
                out.append(("_%s_%s" % (wrapper, self.id), "wrpPygn_tyds_%s_%s" % (self.id, wrapper)))
        return out

    def host_kinds(self):
        """The host classes of this id, by kind word."""
        out = []
        for word, kind in (("iterable", "iterable"), ("iterable-type", "iterable"), ("iterable-param", "iterable"),
                           ("iter", "iter"), ("array", "array"), ("array-input", "array"), ("list", "list"),
                           ("list-input", "list"), ("ilist", "ilist"), ("ilist", "icol")):
            if word in self.kinds and kind not in out:
                out.append(kind)
        return out


class GenericType:
    """One Python type of a generic id, as registration sees it."""

    kind = "generic"

    def __init__(self, generic, name, type_object):
        self.generic, self.name, self.type_object = generic, name, type_object
        self.where = generic.where


class Namespace:
    def __init__(self, module, python, managed, where):
        self.module, self.python, self.managed, self.where = module, python, managed, where
        self.types = []

    @property
    def relative(self):
        """The namespace relative to the module ("" for the root)."""
        base = self.module.package
        return "" if self.python == base else self.python[len(base) + 1:]

    @property
    def interop_prefix(self):
        return "".join("WrpNs_" + part + "." for part in self.managed.split("."))

    @property
    def key(self):
        return self.relative.replace(".", "_") or "root"


class Submodule:
    def __init__(self, full, attribute, parent, package):
        self.full, self.attribute, self.parent, self.package = full, attribute, parent, package


class Module:
    def __init__(self):
        self.package = None
        self.where = None
        self.options = {}
        self.submodules = []  # in creation order, the root first
        self.namespaces = {}  # python path -> Namespace
        self.order = []  # (submodule full name, type name, level, kind, after)
        self.by_value = None  # (helper class, [type names], where): the by-value converters
        self.uses = []  # (package, schema folder, where): modules whose value types are kinds here
        self.foreign = []  # the loaded schemas of uses
        self.types = {}  # full python name -> type
        self.generics = {}  # element id -> Generic
        self.generic_callbacks = []  # (form, element id) in the callback table's order

    def namespace(self, python):
        return self.namespaces.get(python)


# ---------------------------------------------------------------- parsing


def tokens_of(text):
    return text.split()


def parse_options(words, where):
    options = {}
    for word in words:
        if "=" in word:
            key, value = word.split("=", 1)
            options[key] = value
        else:
            options[word] = True
    return options


SIGNATURE_RE = re.compile(r"^(?P<head>[^()]*)\((?P<params>[^()]*)\)\s*(?:->\s*(?P<result>[^\s=]+))?"
                          r"(?P<options>(?:\s+[a-z]+=\S+)*)\s*$")


def parse_params(text, where):
    params = []
    text = text.strip()
    if not text:
        return params
    for item in text.split(","):
        if ":" not in item:
            fail(where, "parameter without kind: %r" % item.strip())
        name, kind = item.split(":", 1)
        name, kind = name.strip(), kind.strip()
        if not NAME_RE.match(name):
            fail(where, "bad parameter name %r" % name)
        params.append(Param(name, kind))
    return params


def read_lines(path):
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.split("#", 1)[0].rstrip()
            if line.strip():
                yield Where(path, number), line


# capsules: every registered type publishes its capsules; reverse-calls=<N>:
# the size of the reverse-call table; repeat-reads-items: a repetition of a
# generic array or list by 0 or less still reads every item once.
MODULE_OPTIONS = {"capsules", "reverse-calls", "repeat-reads-items"}


def parse_module_file(module, path):
    for where, line in read_lines(path):
        words = tokens_of(line)
        if words[0] == "module":
            module.package = words[1]
            module.where = where
            module.options = parse_options(words[2:], where)
            unknown = sorted(set(module.options) - MODULE_OPTIONS)
            if unknown:
                fail(where, "unknown module option(s): " + ", ".join(unknown))
            module.submodules.append(Submodule(module.package, None, None, True))
        elif words[0] == "submodule":
            relative = words[1]
            options = parse_options(words[2:], where)
            full = module.package + "." + relative
            parent = full.rsplit(".", 1)[0]
            if parent not in [s.full for s in module.submodules]:
                fail(where, "submodule %s before its parent" % full)
            module.submodules.append(Submodule(full, relative.rsplit(".", 1)[-1], parent, bool(options.get("package"))))
        elif words[0] == "uses":
            if len(words) != 3:
                fail(where, "uses <package> <schema folder, relative to this one>")
            module.uses.append((words[1], os.path.normpath(os.path.join(os.path.dirname(path), words[2])), where))
        elif words[0] == "byvalue":
            if len(words) < 3 or module.by_value is not None:
                fail(where, "one line byvalue <helper class> <value type>...")
            module.by_value = (words[1], words[2:], where)
        else:
            fail(where, "unknown line %r" % words[0])


def parse_registration(module, path):
    sub = None
    for where, line in read_lines(path):
        words = tokens_of(line)
        if words[0] == "submodule":
            sub = words[1]
            continue
        if sub is None:
            fail(where, "type before its submodule")
        name, level, kind = words[0], int(words[1]), words[2]
        options = parse_options(words[3:], where)
        module.order.append((sub, name, level, kind, options.get("after"), where))


def parse_type_file(module, path):
    ns = None
    current = None
    for where, line in read_lines(path):
        indented = line[0].isspace()
        words = tokens_of(line)
        if not indented:
            current = None
            head = words[0]
            if head == "namespace":
                python = words[1]
                options = parse_options(words[2:], where)
                ns = module.namespaces.get(python)
                if ns is None:
                    ns = Namespace(module, python, options.get("managed", ""), where)
                    if not ns.managed:
                        fail(where, "namespace without managed=")
                    module.namespaces[python] = ns
                elif options.get("managed", ns.managed) != ns.managed:
                    fail(where, "namespace %s declared with another managed name" % python)
                continue
            if ns is None:
                fail(where, "type before the namespace line")
            if head == "enum":
                if len(words) not in (4, 5) or words[3] not in ("IntEnum", "IntFlag") or words[4:] not in ([], ["uint8"]):
                    fail(where, "enum <Name> <ID> IntEnum|IntFlag [uint8]")
                current = Enum(ns, words[1], words[2], words[3] == "IntFlag", where, words[4:] == ["uint8"])
            elif head == "class":
                current = Class(ns, words[1], words[2], where, parse_options(words[3:], where))
            elif head == "interface":
                current = Interface(ns, words[1], words[2], where, parse_options(words[3:], where))
            elif head == "callback":
                if len(words) != 3 or words[1] not in ("pylist", "pyseq", "pyiter", "reserved"):
                    fail(where, "callback pylist|pyseq|pyiter|reserved <ID>")
                if words[1] != "reserved" and [c for c in module.generic_callbacks if c[:2] == (words[1], words[2])]:
                    fail(where, "callback %s %s listed twice" % (words[1], words[2]))
                module.generic_callbacks.append((words[1], words[2], where))
                continue
            elif head == "generic":
                if len(words) < 4:
                    fail(where, "generic <ID> <element kind> <collection kinds>")
                current = Generic(ns, words[1], words[2], words[3:], where)
                if current.id in module.generics:
                    fail(where, "generic %s described twice" % current.id)
                module.generics[current.id] = current
                ns.types.append(current)
                current = None
                continue
            else:
                fail(where, "unknown line %r" % head)
            check_name(current, where)
            ns.types.append(current)
            continue
        if current is None:
            fail(where, "member line outside a type")
        if isinstance(current, Enum):
            m = re.match(r"^\s+([A-Za-z_][A-Za-z0-9_]*)\s*=\s*(-?\d+)$", line)
            if not m:
                fail(where, "enum member: NAME = value")
            value = int(m.group(2))
            if current.byte and not 0 <= value < 2**8:
                fail(where, "enum value outside the unsigned 8-bit range")
            if not -2**31 <= value < 2**31:
                fail(where, "enum value outside the signed 32-bit range")
            current.members.append((m.group(1), value))
        else:
            parse_member(current, words, line.strip(), where)


def check_name(t, where):
    if not NAME_RE.match(t.name):
        fail(where, "bad type name %r" % t.name)
    if not ID_RE.match(t.id):
        fail(where, "type id %r is not eight hexadecimal digits" % t.id)


POSITIONS_RE = re.compile(r"\s@(\d+(?:,\d+)?)$")


def parse_member(cls, words, text, where):
    positions = POSITIONS_RE.search(text)
    if positions:
        text = text[:positions.start()].rstrip()
        words = tokens_of(text)
    parse_member_line(cls, words, text, where)
    if positions:
        if not isinstance(cls, Interface) or cls.members[-1].what not in ("method", "prop"):
            fail(where, "only interface methods and properties have reverse-call positions")
        cls.members[-1].positions = [int(p) for p in positions.group(1).split(",")]


def parse_member_line(cls, words, text, where):
    what = words[0]
    if text.startswith("ctor("):
        what = "ctor"
    if what == "ctor":
        m = SIGNATURE_RE.match(text[len("ctor"):])
        if not m or m.group("head").strip() or m.group("result"):
            fail(where, "ctor(<params>)")
        cls.members.append(Member("ctor", where, params=parse_params(m.group("params"), where),
                                  options=parse_options(m.group("options").split(), where)))
    elif what in ("method", "static"):
        m = SIGNATURE_RE.match(text[len(what):])
        head = m.group("head").split() if m else []
        if not m or len(head) != 2:
            fail(where, "%s <py_name> <Managed>(<params>) [-> <kind>]" % what)
        cls.members.append(Member(what, where, py=head[0], managed=head[1], params=parse_params(m.group("params"), where),
                                  result=m.group("result") or "void",
                                  options=parse_options(m.group("options").split(), where)))
    elif what in ("prop", "sprop"):
        if len(words) < 5 or words[4] not in ("ro", "rw") or any("=" not in w for w in words[5:]):
            fail(where, "%s <py_name> <Managed> <kind> ro|rw [answer=<rule>]" % what)
        cls.members.append(Member(what, where, py=words[1], managed=words[2], result=words[3], writable=words[4] == "rw",
                                  options=parse_options(words[5:], where)))
    elif what == "field":
        if len(words) not in (4, 5) or (len(words) == 5 and words[4] != "empty"):
            fail(where, "field <PY_NAME> <Managed> <kind> [empty]")
        cls.members.append(Member("field", where, py=words[1], managed=words[2], result=words[3],
                                  twin="empty" if len(words) == 5 else None))
    elif what == "item":
        if len(words) not in (2, 3) or (len(words) == 3 and words[2] != "rw"):
            fail(where, "item <kind> [rw]")
        cls.members.append(Member("item", where, result=words[1], writable=len(words) == 3))
    elif what == "inherit":
        if len(words) != 3:
            fail(where, "inherit <py_name> <BaseClass>")
        cls.members.append(Member("inherit", where, py=words[1], base=words[2]))
    elif what == "iter":
        if len(words) != 2:
            fail(where, "iter <element id>|plain")
        cls.iter = words[1]
    elif what == "deps":
        cls.deps.extend(words[1:])
    else:
        fail(where, "unknown member line %r" % what)


def parse(folder):
    """One module's schema folder as written; model.load adds the modules
    it uses and completes it."""
    module = Module()
    parse_module_file(module, os.path.join(folder, "module.tzs"))
    reg = os.path.join(folder, "registration.tzs")
    if os.path.exists(reg):
        parse_registration(module, reg)
    for root, dirs, files in sorted(os.walk(folder)):
        dirs.sort()
        for name in sorted(files):
            if name.endswith(".tzs") and root != folder:
                parse_type_file(module, os.path.join(root, name))
    return module
