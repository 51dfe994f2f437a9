"""Emits the reference runtime's side of a module's bound types: the
managed type hierarchy and one entry per host entry, each an instance of
a template of reference/interop/bound.h. The entries are in units as the
module's (emit_module.units) plus one for the generic collections;
reference.cpp defines the managed types, bases first, then has each unit
add its entries."""

import re

from . import kinds
from .emit_module import HEADER, cpp_string, foreign_helper, units
from .model import resolve
from .schema import Class, Enum, Interface


def callback_position(module, form, ref):
    for position, entry in enumerate(module.generic_callbacks):
        if entry == (form, ref):
            return position
    return -1


def element(module, g):
    """The element kind of a generic id's entries."""
    if g.element == "object":
        return "tzrk::ObjectElement"
    return kind(module, g.ns, g.element)


def kind(module, ns, text):
    foreign = module.foreign_kinds.get(text)
    if foreign is not None:
        return 'tzrk::Foreign<%s>' % cpp_string(foreign.managed_name)
    head, ref = kinds.split(text)
    if ref is None:
        return kinds.SIMPLE[head][1]
    if head == "out":
        return "tzrk::Ref<%s>" % kind(module, ns, ref)
    if head == "ref":  # two arguments: the value passed in and the out cell
        inner = kind(module, ns, ref)
        return "%s, tzrk::RefOut<%s>" % (inner, inner)
    if head == "record":
        return "tzrk::Iface"
    if head == "iterable":
        g = module.generics[ref]
        return 'tzrk::Enumerable<"Tazvel.Braxil.Generic.Enumerable_%s", %s, %d>' % (
            ref, kind(module, g.ns, g.element), callback_position(module, "pyiter", ref))
    if head == "ilist":
        g = module.generics[ref]
        return 'tzrk::Enumerable<"Tazvel.Braxil.Generic.IList_%s", %s>' % (ref, kind(module, g.ns, g.element))
    if head in ("array", "list"):
        g = module.generics[ref]
        positions = (callback_position(module, "pylist", ref), callback_position(module, "pyseq", ref))
        return 'tzrk::Collection<"Tazvel.Braxil.Generic.%s_%s", %s, %d, %d>' % (
            (head.capitalize(), ref, kind(module, g.ns, g.element)) + positions)
    t = resolve(module, ns, ref, None)
    if head == "enum":
        return "tzrk::Enum<%d%s>" % (t.members[0][1] if t.members else 0, ", uint8_t" if t.byte else "")
    if head == "iface":
        return "tzrk::Iface"
    if head == "value":
        return 'tzrk::Foreign<%s>' % cpp_string(t.managed_name)
    return 'tzrk::Class<%s>' % cpp_string(t.managed_name)


def ordered_classes(module):
    """Classes with every base before its derived classes."""
    done, out = set(), []

    def visit(c):
        if c in done:
            return
        if c.base is not None:
            visit(c.base)
        done.add(c)
        out.append(c)

    for t in module.types.values():
        if isinstance(t, Class) and not isinstance(t, Interface):
            visit(t)
    return out


def emit_class(module, c, out):
    cls = cpp_string(c.interop_class)
    base = c.base.managed_name if c.base is not None else "System.Object"
    out.append("    // %s" % c.name)
    if c.value:
        out.append("    define_value(%s);" % cpp_string(c.managed_name))
    else:
        out.append("    define_class(%s, %s);" % (cpp_string(c.managed_name), cpp_string(base)))
    emit_members(module, c, out)
    if c.value:
        out.append("    value_ops<%s, %s, %s>(r);" % (cls, cpp_string(c.managed_name), "true" if c.cast_from else "false"))
        return
    ops = "static_class_ops" if c.static else "interface_class_ops" if c.interface_ops else "class_ops"
    out.append("    %s<%s, %s>(r);" % (ops, cls, cpp_string(c.managed_name)))


def emit_members(module, c, out):
    """The entries of a class's or an interface's members."""
    cls = cpp_string(c.interop_class)
    for m in c.members:
        args = [kind(module, c.ns, p.kind) for p in m.params]
        if m.what == "ctor" and m.kept:
            fields = ",".join(m.kept.get(p.name, "") for p in m.params)
            impl = "&Keeping<%s>::call" % ", ".join([cpp_string(c.managed_name), cpp_string(fields)] + args)
            out.append("    add<%s, %s, %s>(r);" % (cls, cpp_string(m.entries[0]), impl))
        elif m.what == "ctor":
            impl = "&Ctor<%s>::call" % ", ".join([cpp_string(c.managed_name)] + args)
            out.append("    add<%s, %s, %s>(r);" % (cls, cpp_string(m.entries[0]), impl))
        elif m.answer is not None:
            rule = "&answer_" + m.answer.replace("-", "_")
            template = "AnswerGet" if m.what == "prop" else "Answer"
            impl = "&%s<%s>::call" % (template, ", ".join([rule, cpp_string(m.managed), kind(module, c.ns, m.result)]
                                                          + args))
            out.append("    add<%s, %s, %s>(r);" % (cls, cpp_string(m.entries[0]), impl))
        elif m.what in ("method", "static"):
            template = "StaticCall" if m.what == "static" else "Call"
            if kind(module, c.ns, m.result).startswith("tzrk::Enumerable<"):
                template += "Out"  # the result fills an out record
            impl = "&%s<%s>::call" % (template, ", ".join([kind(module, c.ns, m.result)] + args))
            out.append("    add<%s, %s, %s>(r);" % (cls, cpp_string(m.entries[0]), impl))
        elif m.what in ("prop", "sprop", "field"):
            field = cpp_string(m.managed if m.what == "prop" else c.managed_name + "." + m.managed)
            k = kind(module, c.ns, m.result)
            get, put = ("Get", "Set") if m.what == "prop" else ("StaticGet", "StaticSet")
            if k == "tzrk::Iface" or k.startswith("tzrk::Enumerable<"):
                get += "Out"
            out.append("    add<%s, %s, &%s<%s, %s>::call>(r);" % (cls, cpp_string(m.entries[0]), get, field, k))
            if m.writable:
                out.append("    add<%s, %s, &%s<%s, %s>::call>(r);" % (cls, cpp_string(m.entries[1]), put, field, k))
        elif m.what == "item":
            k = kind(module, c.ns, m.result)
            head, ref = kinds.split(m.result)
            if head == "class":  # the element type of the collection's views
                out.append("    define_element_type(%s, %s);" % (
                    cpp_string(c.managed_name), cpp_string(resolve(module, c.ns, ref, None).managed_name)))
            out.append("    add<%s, \"btp_SqGetItem\", &GetItem<%s>::call>(r);" % (cls, k))
            if m.writable:
                out.append("    add<%s, \"btp_SqSetItem\", &SetItem<%s>::call>(r);" % (cls, k))


def emit_interface(module, t, out):
    cls = cpp_string(t.interop_class)
    out.append("    // %s" % t.name)
    out.append("    define_interface(%s);" % cpp_string(t.managed_name))
    emit_members(module, t, out)
    out.append("    interface_ops<%s, %s>(r);" % (cls, cpp_string(t.managed_name)))


def emit_generic(module, g, out):
    e, i = element(module, g), g.id
    cls = lambda kind: '"Tazvel.Braxil.Generic.%s_%s"' % (kind, i)
    if "iterable" in g.host_kinds():
        out.append("    generic_iteration<%s, %s, %s>(r);" % (cls("SiApiEnumerable"), cls("SiApiEnumerator"), e))
    if "iterable-type" in g.kinds or "iterable-param" in g.kinds:
        managed = "Tazvel.Braxil.Generic.Enumerable_" + i
        out.append('    define_class("%s", "System.Object");' % managed)
        form = "ops" if "iterable-type" in g.kinds else "param"
        out.append('    generic_iterable_%s<%s, "%s">(r);' % (form, cls("SiApiEnumerable"), managed))
    for k, support in (("array", "SiApiArray"), ("list", "SiApiList"), ("ilist", "SiApiCntList")):
        if k in g.kinds or k + "-input" in g.kinds:
            managed = "Tazvel.Braxil.Generic.%s_%s" % ("IList" if k == "ilist" else k.capitalize(), i)
            out.append('    define_class("%s", "System.Object");' % managed)
            if k + "-input" in g.kinds:
                out.append('    generic_assignable<%s, "%s">(r);' % (cls(support), managed))
            elif k == "ilist":
                out.append('    generic_ilist<%s, %s, "%s", %s>(r);' % (cls(support), cls("SiApiCntCollection"), managed, e))
            else:
                out.append('    generic_%s<%s, "%s", %s>(r);' % (k, cls(support), managed, e))


# How the managed side makes each argument of a reverse call from a test's
# value, and reads each out cell back.
def reverse_argument(module, ns, text):
    head, ref = kinds.split(text)
    if head == "stream":
        return "tzrv::StreamArg"
    if head in ("str", "datetime", "bytes", "object"):
        return "tzrv::ReadyArg"
    if head == "float":
        return "tzrv::FloatArg"
    if head in ("int", "bool", "enum"):
        return "tzrv::IntArg"
    if head == "color":
        return 'tzrv::HandleArg<"System.Drawing.Color">'
    if head == "array":
        return 'tzrv::HandleArg<"Tazvel.Braxil.Generic.Array_%s">' % ref
    return "tzrv::HandleArg<%s>" % cpp_string(resolve(module, ns, ref, None).managed_name)


def reverse_out(text):
    head, _ = kinds.split(text)
    if head == "bool":
        return "tzrv::OutFlag"
    if head in ("int", "enum"):
        return "tzrv::OutInt"
    if head == "str":
        return "tzrv::OutStr"
    if head == "class":
        return "tzrv::OutHandle"
    return "tzrv::OutRecord"


def emit_reverse_calls(module, out):
    """The invoker of every reverse-call position (reference/interop/reverse.h)."""
    from .emit_module import reverse_name

    out.append("    tzrv::register_reverse_target(r);")
    for position, t, m, role in getattr(module, "reverse_calls", []):
        if role == "method":
            ins = [p.kind for p in m.params if not p.kind.startswith("out:")]
            outs = [kinds.split(p.kind)[1] for p in m.params if p.kind.startswith("out:")]
            if m.result != "void":
                outs.append(m.result)
            cells = len(m.params) + 1
        else:
            ins, outs, cells = ([], [m.result], 1) if role == "get" else ([m.result], [], 1)
        invoker = "tzrv::Invoke<%s, %d, %d, tzrv::Ins<%s>, tzrv::Outs<%s>>" % (
            cpp_string(reverse_name(t, m, role)), position, cells,
            ", ".join(reverse_argument(module, t.ns, k) for k in ins), ", ".join(reverse_out(k) for k in outs))
        out.append("    tzrv::reverse_call<%d, %s>(r);" % (position, invoker))


def function_name(unit):
    return "register_" + re.sub(r"[^A-Za-z0-9]", "_", unit)


def emit(module):
    """{file name: text}: reference.cpp and one ref_<unit>.cpp per unit."""
    unit_of = {t: unit for ns in module.namespaces.values() for unit, types in units(ns) for t in types}
    defines, bodies = [], {}

    def place(unit, lines):
        # Type definitions stay in reference.cpp, in their order: a base is
        # defined before its derived types. The entries go to the unit.
        for line in lines:
            (defines if line.lstrip().startswith("define_") else bodies.setdefault(unit, [])).append(line)

    for t in module.types.values():
        if isinstance(t, Enum):
            place(unit_of[t], ["    define_enum(%s);" % cpp_string(t.managed_name),
                               "    enum_ops<%s, %s%s>(r);" % (cpp_string(t.interop_class), cpp_string(t.managed_name),
                                                           ", uint8_t" if t.byte else "")])
    for c in ordered_classes(module):
        out = []
        emit_class(module, c, out)
        place(unit_of[c], out)
    for t in module.types.values():
        if isinstance(t, Interface):
            out = []
            emit_interface(module, t, out)
            place(unit_of[t], out)
    for c in ordered_classes(module):
        for i in c.implements:  # after every interface is defined
            place(unit_of[c], ["    define_implements(%s, %s);" % (cpp_string(c.managed_name),
                                                                 cpp_string(i.managed_name))])
    for g in module.generics.values():
        out = []
        emit_generic(module, g, out)
        place("generic", out)
    if getattr(module, "reverse_calls", None):
        out = []
        emit_reverse_calls(module, out)
        place("reverse", out)
    files = {}
    for unit, lines in bodies.items():
        files["ref_%s.cpp" % unit] = "\n".join(
            [HEADER, '#include "reference/interop/%s.h"\n' % ("reverse" if unit == "reverse" else "bound"), "namespace tzref::interop {\n",
             "void %s(AssemblyRegistry* r) {" % function_name(unit), "    using namespace tzrk;"] + lines +
            ["}\n", "}  // namespace tzref::interop"]) + "\n"
    out = [HEADER, '#include "reference/interop/bound.h"\n', "namespace tzref::interop {\n"]
    out += ["void %s(AssemblyRegistry* r);" % function_name(unit) for unit in bodies]
    out += ["", "void register_assembly_classes(AssemblyRegistry* r) {", "    using namespace tzrk;"] + defines
    for t in module.foreign_kinds.values():  # which objects stand for another module's values
        out.append('    add<"%s", "btp_IsAssignable", &Ops<%s>::is_assignable_variant>(r);' % (
            foreign_helper(t), cpp_string(t.managed_name)))
    out += ["    %s(r);" % function_name(unit) for unit in bodies]
    out += ["}\n", "}  // namespace tzref::interop"]
    files["reference.cpp"] = "\n".join(out) + "\n"
    return files
