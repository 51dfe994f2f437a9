"""Emits the reference runtime's side of a module's bound types: the
managed type hierarchy and one entry per host entry, each a row of data
(reference/interop/entries.h) that the stand-in's precompiled functions
answer. The entries are in units as the module's (emit_module.units)
plus one for the generic collections and one for the rule words' answers;
reference.cpp lists the managed types, bases first, as data and has each
unit add its entries."""

import os
import re

from . import kinds, surface
from .emit_module import HEADER, cpp_string, foreign_helper, units
from .schema import Class, Enum, Interface, SchemaError


class Table:
    """The expected-surface table of a module (reference/surface/<module>),
    as the stand-in answers from it: its types by full Python name, their
    managed and interop names resolved from the table's own lines.

    A type the table lists with rows=none (its members still to be
    transcribed) takes its members from the schema, an enumeration member
    whose value is `?` the schema's value of that name, a type pending.list
    names all of it; a described type the table neither lists nor names
    pending stops the generator. An element id of the generic collections
    is a `generic` line, by its id; pending.list names one still to come as
    <namespace>.<id>. The stand-in calls the list, sequence and iterator
    callbacks at the table's places (`callback` lines)."""

    def __init__(self, package, folder, module=None):
        self.package, self.folder, self.module = package, folder, module
        self.types = {}
        self.generics = {}  # element id -> its generic line
        namespaces = surface.load(folder)
        self.callbacks = surface.callbacks(namespaces)  # (form, element id) -> its place
        for ns in namespaces.values():
            for t in ns.types:
                if t.what == "generic":
                    self.generics[t.id] = t
                else:
                    self.types[table_name(t)] = t
        self.pending = set()
        listing = os.path.join(folder, "pending.list")
        if os.path.exists(listing):
            with open(listing, encoding="utf-8") as f:
                self.pending = {line.strip() for line in f if line.strip() and not line.startswith("#")}
        self.made = {}  # full name -> the type as the stand-in makes it

    def of(self, c):
        """The type as the stand-in makes it, for a described type."""
        full = c.full_name
        if full not in self.made:
            t = self.types.get(full)
            if t is None and full not in self.pending:
                raise SchemaError("%s: %s %s is neither in the surface table %s nor in its pending.list" % (
                    c.where, c.kind, full, self.folder))
            if t is None:
                t = from_schema(c, identity(c))
            elif t.options.get("rows") == "none":
                t = from_schema(c, t)
            elif isinstance(c, Enum) and any(r.value is None for r in t.of("member")):
                t = untranscribed_values(c, t)
            self.made[full] = t
        return self.made[full]

    def element(self, g):
        """(element kind, namespace that names its type, line) of a
        described element id: the table's, or the schema's while the id is
        pending."""
        t = self.generics.get(g.id)
        if t is not None:
            return t.element, t.namespace.python, t.line
        if g.ns.python + "." + g.id not in self.pending:
            raise SchemaError("%s: generic %s is neither in the surface table %s nor in its pending.list" % (
                g.where, g.id, self.folder))
        return g.element, g.ns.python, g.where

    def find(self, ns, ref):
        """A type named in the table: in the namespace, then the module
        root; ns.Name for another namespace. None when not found."""
        candidates = [self.package + "." + ref] if "." in ref else [ns + "." + ref, self.package + "." + ref]
        for full in candidates:
            if full in self.types or full in self.pending:
                if self.module is not None and full in self.module.types:
                    return self.of(self.module.types[full])
                return self.types.get(full)
        return None

    def resolve(self, ns, ref, where):
        t = self.find(ns, ref)
        if t is None:
            raise SchemaError("%s: unknown type %r in the surface table" % (where, ref))
        return t

    def full_name(self, ns, ref):
        """The full name of a type the table names (a pending one as named)."""
        t = self.find(ns, ref)
        if t is not None:
            return table_name(t)
        candidates = [self.package + "." + ref] if "." in ref else [ns + "." + ref, self.package + "." + ref]
        return next((c for c in candidates if c in self.pending), "?" + ref)

    def base(self, t):
        """A table type's base in the table, or None."""
        ref = t.options.get("base")
        return self.resolve(t.namespace.python, ref, t.line) if ref else None

    def owner(self, t, row):
        """The type whose entry a row of t is: an overload t inherits repeats
        an entry name of its own, and is its nearest base's with that name."""
        if not row.entries or not any(r.entries == row.entries for r in t.members[:t.members.index(row)]):
            return t
        base = self.base(t)
        while base is not None and not any(r.py == row.py and r.entries == row.entries for r in base.members):
            base = self.base(base)
        return base or t


def table_name(t):
    """A table type's full Python name (a nested one as Outer+Name)."""
    outer = t.options.get("place")
    return t.namespace.python + "." + (outer + "+" if outer else "") + t.name


def identity(c):
    """A described type's table line, made from the schema (pending types)."""
    ns = surface.Namespace(c.ns.python, c.ns.managed, str(c.where))
    if isinstance(c, Enum):
        return surface.Type(c.name, c.id, "flag" if c.flag else "enum", {"width": "uint8"} if c.byte else {}, ns,
                            str(c.where))
    what = ("interface" if isinstance(c, Interface) else "value" if c.value else "static" if c.static
            else "ifaceclass" if c.interface_ops else "class")
    options = {key: value for key, value in (("base", c.base_ref), ("managed", c.managed_override),
                                             ("place", c.outer_ref)) if value}
    return surface.Type(c.name, c.id, what, options, ns, str(c.where))


def schema_words(c):
    """The type-line words the stand-in uses, from a described class (a type
    still to be transcribed): its implemented interfaces and cast rule."""
    return {key: value for key, value in (("implements", list(c.implements_refs)), ("castfrom", c.cast_from))
            if value}


def from_schema(c, t):
    """A table type whose member lines are the schema's (still to be
    transcribed): the same lines the table will hold."""
    made = surface.Type(t.name, t.id, t.what, dict(t.options), t.namespace, t.line)
    made.options.pop("rows", None)
    if not isinstance(c, Enum):  # the type's own words go with its rows
        for key in ("implements", "castfrom"):
            made.options.pop(key, None)
        made.options.update(schema_words(c))

    def row(what, m, **fields):
        r = surface.Member(what, str(m.where))
        for key, value in fields.items():
            setattr(r, key, value)
        return r

    if isinstance(c, Enum):
        made.members = [row("member", c, py=name, value=value) for name, value in c.members]
        return made
    for m in c.members:
        params = [(p.name, p.kind) for p in m.params]
        access = "rw" if m.writable else "ro"
        if m.what == "inherit":  # the base's overloads, after the own ones
            made.members += [row("method", b, py=b.py, entries=b.entries, params=[(p.name, p.kind) for p in b.params],
                                 result=b.result) for b in m.base.members if b.what == "method" and b.py == m.py]
        elif m.what == "ctor":
            made.members.append(row("ctor", m, entries=m.entries, params=params))
        elif m.what in ("method", "static"):
            made.members.append(row(m.what, m, py=m.py, entries=m.entries, params=params, result=m.result))
        else:  # prop, sprop, field, item
            made.members.append(row(m.what, m, py=m.py, entries=m.entries, result=m.result, access=access))
        if m.positions:
            made.members.append(row("reverse", m, py=m.py, entries=m.entries[:1], positions=m.positions,
                                    params=params if m.what == "method" else [], result=m.result))
    return made


def untranscribed_values(c, t):
    """An enumeration whose table leaves some values untranscribed (`?`):
    those members take the schema's value of the same name."""
    made = surface.Type(t.name, t.id, t.what, t.options, t.namespace, t.line)
    values = dict(c.members)
    for r in t.of("member"):
        if r.value is None:
            if r.py not in values:
                raise SchemaError("%s: %s.%s has no value in the schema" % (r.line, t.name, r.py))
            copy = surface.Member("member", r.line)
            copy.py, copy.value = r.py, values[r.py]
            r = copy
        made.members.append(r)
    return made


def managed_name(t):
    outer = t.options.get("place")
    return t.options.get("managed") or t.namespace.managed + "." + (outer + "+" if outer else "") + t.name


def interop_class(t):
    if "interop" in t.options:
        return t.options["interop"]
    prefix = "".join("WrpNs_" + part + "." for part in t.namespace.managed.split("."))
    return prefix + "WrpCs_" + t.name[:8] + "_" + t.id


def member_name(entry):
    """The managed member an entry name stands for (call_001_Remove: Remove)."""
    for prefix in ("getsa_", "setsa_", "get_", "set_"):
        if entry.startswith(prefix):
            return entry[len(prefix):]
    return re.sub(r"^(call|ctor)_\d{3}_", "", entry)


def callback_position(table, form, ref):
    """The place in the callback table through which the stand-in calls an
    id's callback: the table's (a callback it does not list yet, the
    schema's), -1 for none."""
    c = table.callbacks.get((form, ref))
    if c is not None:
        return c.position
    for position, entry in enumerate(table.module.generic_callbacks):
        if entry == (form, ref):
            return position
    return -1


def element(table, g):
    """The element kind of a generic id's entries, as the table gives it."""
    text, ns, where = table.element(g)
    if text == "object":
        return ("ObjectElement",)
    return kind(table, ns, text, where)


def byte_wide(row):
    """Whether a table enumeration's values cross as one byte (the
    table's width=uint8)."""
    width = row.options.get("width")
    if width not in (None, "uint8"):
        raise SchemaError("%s: unknown enumeration width %r" % (row.line, width))
    return width == "uint8"


# A kind as the stand-in's rows hold it (reference/interop/entries.h):
# (code, managed type, element kind, first, second), trailing parts left out.

def kinds_of(table, ns, text, where):
    """The stand-in's kinds of a table parameter kind: one, or two for a
    ref: parameter (the value passed in and the out cell)."""
    head, ref = kinds.split(text)
    if head == "ref":
        inner = kind(table, ns, ref, where)
        return [inner, ("RefOut", None, inner)]
    return [kind(table, ns, text, where)]


def kind(table, ns, text, where):
    """The stand-in's kind of a table kind, its types resolved in the table."""
    module = table.module
    foreign = module.foreign_kinds.get(text)
    if foreign is not None:
        return ("Foreign", foreign.managed_name)
    head, ref = kinds.split(text)
    if ref is None:
        if head not in kinds.VALUE:
            raise SchemaError("%s: unknown kind %r in the surface table" % (where, text))
        return (kinds.VALUE[head].stand_in,)
    if head == "out":
        return ("Ref", None, kind(table, ns, ref, where))
    if head == "ref":
        raise SchemaError("%s: a ref: kind is for parameters only" % where)
    if head in ("iterable", "ilist", "array", "list"):
        g = module.generics.get(ref)
        if g is None:
            raise SchemaError("%s: no element id %s for %r" % (where, ref, text))
        element_kind, element_ns, line = table.element(g)
        e = kind(table, element_ns, element_kind, line)
        if head == "iterable":
            return ("Enumerable", "Tazvel.Braxil.Generic.Enumerable_" + ref, e, callback_position(table, "pyiter", ref))
        if head == "ilist":
            return ("Enumerable", "Tazvel.Braxil.Generic.IList_" + ref, e)
        return ("Collection", "Tazvel.Braxil.Generic.%s_%s" % (head.capitalize(), ref), e,
                callback_position(table, "pylist", ref), callback_position(table, "pyseq", ref))
    t = table.resolve(ns, ref, where)
    if head == "enum":
        values = [r.value for r in t.members if r.what == "member"]
        return ("EnumByte" if byte_wide(t) else "Enum", None, None, values[0] if values else 0)
    if head == "iface":
        return ("Iface",)
    if head == "value":
        return ("Foreign", managed_name(t))
    return ("IfaceClass" if t.what == "ifaceclass" else "Class", managed_name(t))


def ordered_classes(table, classes):
    """The described classes, every base (as the table names it) before its
    derived classes."""
    by_name = {c.full_name: c for c in classes}
    done, out = set(), []

    def visit(c):
        if c in done:
            return
        t = table.of(c)
        base = table.base(t)
        if base is not None:
            if table_name(base) not in by_name:
                raise SchemaError("%s: the base %s of %s is not described" % (t.line, table_name(base), c.full_name))
            visit(by_name[table_name(base)])
        done.add(c)
        out.append(c)

    for c in classes:
        visit(c)
    return out


def rule_words(t):
    """The stand-in-only words of a described type's members (answer=,
    keep=, owner=), by entry name: behaviour of the stand-in, read from the
    schema but never what the table says the member is."""
    return {m.entries[0]: m for m in t.members if m.entries and (m.answer is not None or m.kept)}


class Unit:
    """One reference unit: its kinds and argument lists once each, named
    by what they are, its entry rows and the calls that register them."""

    def __init__(self):
        self.kinds, self.arrays = {}, {}
        self.lines, self.rows, self.calls = [], [], []

    def kind(self, spec):
        """The address of a kind (kStr, kEnum_3, kClass_Tazvel_Probe_Base, ...)."""
        if spec is None:
            return "nullptr"
        if spec not in self.kinds:
            parts, words = ["K::" + spec[0]], [spec[0]]
            if len(spec) > 1:
                parts.append(cpp_string(spec[1]) if spec[1] is not None else "nullptr")
                words += [re.sub(r"[^A-Za-z0-9]", "_", spec[1])] if spec[1] is not None else []
            if len(spec) > 2:
                element = self.kind(spec[2]) if spec[2] is not None else "nullptr"
                parts.append(element)
                words += [element[2:]] if spec[2] is not None else []
            parts += [str(n) for n in spec[3:]]
            words += [str(n).replace("-", "m") for n in spec[3:]]
            name = "k" + "_".join(words)
            while name in self.kinds.values():  # names that only differ in punctuation
                name += "_"
            self.lines.append("const Kind %s{%s};" % (name, ", ".join(parts)))
            self.kinds[spec] = name
        return "&" + self.kinds[spec]

    def args(self, specs):
        if not specs:
            return "nullptr"
        key = tuple(specs)
        if key not in self.arrays:
            kinds_ = [self.kind(k) for k in specs]
            name = "a" + "__".join(k[2:] for k in kinds_)
            while name in self.arrays.values():
                name += "_"
            self.lines.append("const Kind* const %s[] = {%s};" % (name, ", ".join(kinds_)))
            self.arrays[key] = name
        return self.arrays[key]

    def row(self, cls, entry, shape, result=None, args=(), text=None, detail=None, out=False):
        self.rows.append("    {%s, %s, Shape::%s, %s, %s, %s, %d, %s, %s}," % (
            cpp_string(cls), cpp_string(entry), shape, "true" if out else "false",
            self.kind(result), self.args(list(args)), len(args),
            cpp_string(text) if text is not None else "nullptr", cpp_string(detail) if detail is not None else "nullptr"))

    def call(self, function, *args):
        """A registration call: strings are class or type names, tuples kinds."""
        texts = [cpp_string(a) if isinstance(a, str) else self.kind(a) if isinstance(a, tuple)
                 else "true" if a else "false" for a in args]
        self.calls.append("    tzrk::%s(%s);" % (function, ", ".join(["r"] + texts)))

    def text(self, function):
        out = [HEADER, '#include "reference/interop/entries.h"\n', "namespace tzref::interop {\n",
               "namespace {\n", "using tzrk::K;", "using tzrk::Kind;", "using tzrk::Shape;", ""] + self.lines
        if self.rows:
            out += ["", "const tzrk::Entry rows[] = {"] + self.rows + ["};"]
        out += ["", "}  // namespace\n", "void %s(AssemblyRegistry* r) {" % function]
        if self.rows:
            out.append("    tzrk::add_entries(r, rows, sizeof(rows) / sizeof(rows[0]));")
        out += self.calls + ["}\n", "}  // namespace tzref::interop"]
        return "\n".join(out) + "\n"


def emit_class(table, c, t, unit, defines):
    cls = interop_class(t)
    managed = managed_name(t)
    if t.what == "value":
        defines.append(("Value", managed))
    else:
        base = t.options.get("base")
        base = managed_name(table.resolve(t.namespace.python, base, t.line)) if base else "System.Object"
        defines.append(("Class", managed, base))
    emit_members(table, t, rule_words(c), unit, defines)
    if t.what == "value":  # btp_CastFrom when the table gives the value type its cast rule
        unit.call("value_ops", cls, managed, bool(t.castfrom))
        return
    unit.call({"static": "static_class_ops", "ifaceclass": "interface_class_ops"}.get(t.what, "class_ops"),
              cls, managed)


def emit_members(table, t, words, unit, defines):
    """The entries of a class's or an interface's rows in the table."""
    cls = interop_class(t)
    ns = t.namespace.python

    def params(row):
        return [k for _, text in row.params for k in kinds_of(table, ns, text, row.line)]

    for row in t.members:
        if row.what in ("member", "reverse") or table.owner(t, row) is not t:
            continue  # an inherited overload's entry belongs to its base
        m = words.get(row.entries[0]) if row.entries else None
        result = None if row.result == "void" else kind(table, ns, row.result, row.line)
        if row.what == "ctor":
            if m is not None and m.kept:
                fields = ",".join(m.kept.get(name, "") for name, _ in row.params)
                unit.row(cls, row.entries[0], "Keeping", args=params(row), text=managed_name(t), detail=fields)
            else:
                unit.row(cls, row.entries[0], "Ctor", args=params(row), text=managed_name(t))
        elif m is not None and m.answer is not None:
            unit.row(cls, row.entries[0], "AnswerGet" if row.what == "prop" else "Answer", result,
                     [] if row.what == "prop" else params(row), member_name(row.entries[0]), m.answer,
                     out=out_record(result))
        elif row.what in ("method", "static"):
            unit.row(cls, row.entries[0], "StaticCall" if row.what == "static" else "Call", result, params(row),
                     out=out_record(result))
        elif row.what in ("prop", "sprop", "field"):
            member = member_name(row.entries[0])
            field = member if row.what == "prop" else managed_name(t) + "." + member
            k = kind(table, ns, row.result, row.line)
            get, put = ("Get", "Set") if row.what == "prop" else ("StaticGet", "StaticSet")
            unit.row(cls, row.entries[0], get, k, text=field, out=out_record(k))
            if row.writable:
                unit.row(cls, row.entries[1], put, args=[k], text=field)
        elif row.what == "item":
            k = kind(table, ns, row.result, row.line)
            head, ref = kinds.split(row.result)
            if head == "class":  # the element type of the collection's views
                defines.append(("ElementType", managed_name(t), managed_name(table.resolve(ns, ref, row.line))))
            unit.row(cls, "btp_SqGetItem", "GetItem", k)
            if row.writable:
                unit.row(cls, "btp_SqSetItem", "SetItem", args=[k])


def out_record(kind):
    """Whether a result of the stand-in's kind fills an out record after the
    arguments (an enumerable, an interface) instead of being returned."""
    return kind is not None and kind[0] in ("Iface", "Enumerable")


def emit_interface(table, i, t, unit, defines):
    defines.append(("Interface", managed_name(t)))
    emit_members(table, t, rule_words(i), unit, defines)
    unit.call("interface_ops", interop_class(t), managed_name(t))


# The managed type of a generic collection of an element id, by its kind.
GENERIC_TYPES = {"array": "Array", "list": "List", "iterable": "Enumerable", "ilist": "IList"}


def generic_managed_name(kind, element_id):
    return "Tazvel.Braxil.Generic.%s_%s" % (GENERIC_TYPES[kind], element_id)


def emit_generic(table, g, unit, defines):
    e, i = element(table, g), g.id
    cls = lambda kind: "Tazvel.Braxil.Generic.%s_%s" % (kind, i)
    if "iterable" in g.host_kinds():
        unit.call("generic_iteration", cls("SiApiEnumerable"), cls("SiApiEnumerator"), e)
    if "iterable-type" in g.kinds or "iterable-param" in g.kinds:
        managed = generic_managed_name("iterable", i)
        defines.append(("Class", managed, "System.Object"))
        form = "ops" if "iterable-type" in g.kinds else "param"
        unit.call("generic_iterable_" + form, cls("SiApiEnumerable"), managed)
    for k, support in (("array", "SiApiArray"), ("list", "SiApiList"), ("ilist", "SiApiCntList")):
        if k in g.kinds or k + "-input" in g.kinds:
            managed = generic_managed_name(k, i)
            defines.append(("Class", managed, "System.Object"))
            if k + "-input" in g.kinds:
                unit.call("generic_assignable", cls(support), managed)
            elif k == "ilist":
                unit.call("generic_ilist", cls(support), cls("SiApiCntCollection"), managed, e)
            else:
                unit.call("generic_" + k, cls(support), managed, e)


# How the managed side makes each argument of a reverse call from a test's
# value, and reads each out cell back: the kind's declared forms.
def reverse_form(table, ns, text, where, argument):
    """The stand-in's form of a reverse call's argument (argument) or out
    cell of a table kind; a kind without one stops the generator."""
    foreign = table.module.foreign_kinds.get(text)
    head, ref = ("value", None) if foreign is not None else kinds.split(text)
    if foreign is None and kinds.declared(text) is None:
        raise SchemaError("%s: unknown kind %r in the surface table" % (where, text))
    if head == "class" and table.resolve(ns, ref, where).what == "ifaceclass":
        head = "class-record"
    form = kinds.reverse_form(head, argument)
    if form is None:
        raise SchemaError("%s: %s" % (where, kinds.no_reverse_form(text, argument)))
    if "{type}" not in form:
        return form
    if foreign is not None:
        managed = foreign.managed_name
    elif head in GENERIC_TYPES:
        managed = generic_managed_name(head, ref)
    else:
        managed = managed_name(table.resolve(ns, ref, where))
    return form.format(type=cpp_string(managed))


def reverse_calls(table, interfaces):
    """(position, function name, argument kinds, out cell kinds, cells) of
    the table's reverse rows: a method's exported function by its entry's
    overload number, a property's getter and setter by the accessor."""
    calls = []
    for t in interfaces:
        for row in t.members:
            if row.what != "reverse":
                continue
            entry = row.entries[0]
            if entry.startswith("call_"):
                ins = [k for _, k in row.params if not k.startswith("out:")]
                outs = [kinds.split(k)[1] for _, k in row.params if k.startswith("out:")]
                if row.result != "void":
                    outs.append(row.result)
                name = "rwpPy_mtfn_%s_%s_%s_%s" % (t.id, t.name, entry[5:8], row.py)
                calls.append((row.positions[0], name, ins, outs, len(row.params) + 1, t, row))
                continue
            roles = [("get", [], [row.result])] + ([("set", [row.result], [])] if len(row.positions) > 1 else [])
            for position, (role, ins, outs) in zip(row.positions, roles):
                name = "rwpPy_pafn_%s_%s_000_%s_%s" % (t.id, t.name, role, row.py)
                calls.append((position, name, ins, outs, 1, t, row))
    return sorted(calls, key=lambda call: call[0])


def emit_reverse_calls(table, interfaces, out):
    """The invoker of every reverse-call position (reference/interop/reverse.h)."""
    out.append("    tzrv::register_reverse_target(r);")
    for position, name, ins, outs, cells, t, row in reverse_calls(table, interfaces):
        invoker = "tzrv::Invoke<%s, %d, %d, tzrv::Ins<%s>, tzrv::Outs<%s>>" % (
            cpp_string(name), position, cells,
            ", ".join(reverse_form(table, t.namespace.python, k, row.line, True) for k in ins),
            ", ".join(reverse_form(table, t.namespace.python, k, row.line, False) for k in outs))
        out.append("    tzrv::reverse_call<%d, %s>(r);" % (position, invoker))


def function_name(unit):
    return "register_" + re.sub(r"[^A-Za-z0-9]", "_", unit)


def emit(module, folder):
    """{file name: text}: reference.cpp and one ref_<unit>.cpp per unit,
    from the surface table in folder."""
    table = Table(module.package, folder, module)
    unit_of = {t: unit for ns in module.namespaces.values() for unit, types in units(ns) for t in types}
    # Type definitions stay in reference.cpp, in their order: a base is
    # defined before its derived types. The entries go to the unit. A
    # definition is (Def word, name[, other name]), entries.h's row.
    defines, bodies = [], {}

    def unit(name):
        return bodies.setdefault(name, Unit())

    for t in module.types.values():
        if isinstance(t, Enum):
            row = table.of(t)
            defines.append(("Enum", managed_name(row)))
            unit(unit_of[t]).call("enum_ops", interop_class(row), managed_name(row), byte_wide(row))
    classes = [t for t in module.types.values() if isinstance(t, Class) and not isinstance(t, Interface)]
    for c in ordered_classes(table, classes):
        emit_class(table, c, table.of(c), unit(unit_of[c]), defines)
    interfaces = [t for t in module.types.values() if isinstance(t, Interface)]
    for i in interfaces:
        emit_interface(table, i, table.of(i), unit(unit_of[i]), defines)
    for c in classes:  # after every interface is defined
        t = table.of(c)
        for ref in t.implements or []:
            defines.append(("Implements", managed_name(t), managed_name(table.resolve(t.namespace.python, ref, t.line))))
    for g in module.generics.values():
        emit_generic(table, g, unit("generic"), defines)
    files = {}
    for name, body in bodies.items():
        files["ref_%s.cpp" % name] = body.text(function_name(name))
    names = list(bodies)
    if getattr(module, "reverse_calls", None):
        out = []
        emit_reverse_calls(table, [table.of(i) for i in interfaces], out)
        files["ref_reverse.cpp"] = "\n".join(
            [HEADER, '#include "reference/interop/reverse.h"\n', "namespace tzref::interop {\n",
             "void %s(AssemblyRegistry* r) {" % function_name("reverse")] + out + ["}\n", "}  // namespace tzref::interop"]) + "\n"
        names.append("reverse")
    # The answers of the rule words the schema uses, for the entries that
    # name them: a unit of its own, which changes only with the words used.
    words = sorted({m.answer for t in module.types.values() if not isinstance(t, Enum)
                    for m in t.members if getattr(m, "answer", None) is not None})
    out = [HEADER, '#include "reference/interop/model.h"\n', "namespace tzref::interop {\n"]
    if words:
        out += ["namespace {\n", "const tzrk::RuleWord rules[] = {"]
        out += ["    {%s, &tzrk::answer_%s}," % (cpp_string(w), w.replace("-", "_")) for w in words]
        out += ["};\n", "}  // namespace\n"]
    out += ["void %s(AssemblyRegistry*) {" % function_name("rules"),
            "    tzrk::use_rules(rules, sizeof(rules) / sizeof(rules[0]));" if words else "    tzrk::use_rules(nullptr, 0);",
            "}\n", "}  // namespace tzref::interop"]
    files["ref_rules.cpp"] = "\n".join(out) + "\n"
    names.insert(0, "rules")
    # reference.cpp: the managed types in definition order and the units to
    # call, as data; it includes no type's declarations (the whole module is
    # listed here) and compiles in no time.
    for t in module.foreign_kinds.values():  # which objects stand for another module's values
        defines.append(("Foreign", foreign_helper(t), t.managed_name))
    out = [HEADER, '#include "reference/interop/entries.h"\n', "namespace tzref::interop {\n"]
    out += ["void %s(AssemblyRegistry* r);" % function_name(name) for name in names]
    out += ["", "namespace {\n", "using tzrk::Def;\n"]
    if defines:
        out.append("const tzrk::Definition types[] = {")
        for what, name, *other in defines:
            out.append("    {Def::%s, %s, %s}," % (what, cpp_string(name), cpp_string(other[0]) if other else "nullptr"))
        out.append("};")
    out += ["void (*const units[])(AssemblyRegistry*) = {"] + ["    %s," % function_name(n) for n in names] + ["};\n"]
    out += ["}  // namespace\n", "void register_assembly_classes(AssemblyRegistry* r) {"]
    out.append("    tzrk::define_types(r, types, sizeof(types) / sizeof(types[0]));" if defines
               else "    tzrk::define_types(r, nullptr, 0);")
    out += ["    for (auto* unit : units) unit(r);", "}\n", "}  // namespace tzref::interop"]
    files["reference.cpp"] = "\n".join(out) + "\n"
    return files
