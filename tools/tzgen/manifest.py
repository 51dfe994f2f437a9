"""A JSON description of every bound member, for the tests that sweep the
whole surface of a module and check the binding pattern member by member."""

from . import kinds, surface
from .emit_module import method_groups, reverse_name
from .model import PROTOCOL_DEPS, resolve
from .schema import Class, Enum, GenericType, Interface


WRAPPER_KINDS = {"_ArrayWrapper_": ("array", "Array"), "_ListWrapper_": ("list", "List"),
                 "_IListWrapper_": ("ilist", "IList"), "_IterWrapper_": ("iter", None),
                 "_IterableWrapper_": ("iterable", "Enumerable")}


def generic_entry(module, t):
    """A generic type's collection kind, element id, the managed collection
    the reference runtime makes for it and the element's managed class."""
    g = t.generic
    prefix = t.name[:-len(g.id)]
    collection, managed = WRAPPER_KINDS[prefix]
    out = {"collection": collection, "id": g.id,
           "managed": "Tazvel.Braxil.Generic.%s_%s" % (managed, g.id) if managed else None, "element_managed": None}
    head, ref = kinds.split(g.element)
    if head == "class":
        out["element_managed"] = resolve(module, g.ns, ref, g.where).managed_name
        out["element_type"] = resolve(module, g.ns, ref, g.where).full_name
    return out


def full_kind(module, ns, kind):
    """A kind with its type named in full (class:tazvel.mirvo.lists.ListFormat)."""
    head, ref = kinds.split(kind)
    if head in kinds.BY_REFERENCE:
        return head + ":" + full_kind(module, ns, ref)
    if head in ("enum", "class", "iface"):
        return head + ":" + python_type(module, ns, kind)
    return kind


def log_key(owner, m, index=0):
    """The reference runtime's call-log key of a member's entry."""
    return owner.interop_class + "." + m.entries[index]


def overloads(module, members):
    out = []
    for m, owner in members:
        if m.what == "sprop":  # set_<name>: the static property's setter
            out.append({"entry": log_key(owner, m, 1), "params": [["value", full_kind(module, owner.ns, m.result)]],
                        "result": "void"})
        else:
            out.append({"entry": log_key(owner, m), "params": [[p.name, full_kind(module, owner.ns, p.kind)] for p in m.params],
                        "result": full_kind(module, owner.ns, m.result)})
    return out


def build(module):
    types = []
    for sub, t, level in module.registrations:
        entry = {"module": sub, "name": t.name, "id": getattr(t, "id", None), "level": level}
        if getattr(t, "outer", None) is not None:
            entry["outer"] = t.outer.name  # a nested class: an attribute of its outer class
        if isinstance(t, Enum):
            entry.update(kind="enum", flag=t.flag, members=[[n, v] for n, v in t.members])
            if t.byte:
                entry["width"] = "uint8"
        elif isinstance(t, Class):
            methods = []
            for name, _, members in method_groups(t):
                # a mixed method is listed as its class form and its instance form
                forms = [[(m, o) for m, o in members if (m.what == "static") == static] for static in (True, False)]
                for form in (forms if name in t.mixed else [members]):
                    first = form[0][0]
                    methods.append({"name": name, "static": first.what in ("static", "sprop", "field"),
                                    "arities": sorted({len(m.params) if m.what != "sprop" else 1 for m, _ in form}),
                                    "overloads": overloads(module, form)})
            entry.update(
                kind="interface" if isinstance(t, Interface) else "class", static=t.static, managed=t.managed_name, base=t.base.full_name if t.base else None,
                constructors=[[p.name for p in m.params] for m in t.members if m.what == "ctor"],
                ctors=overloads(module, [(m, t) for m in t.members if m.what == "ctor"]),
                methods=methods,
                properties=[{"name": m.py, "writable": m.writable, "kind": m.result, "full_kind": full_kind(module, t.ns, m.result),
                             "get": log_key(t, m), "set": log_key(t, m, 1) if m.writable else None}
                            for m in t.members if m.what == "prop"],
                fields=[m.py for m in t.members if m.what == "sprop"],
                static_fields=[{"name": m.py, "writable": m.writable, "full_kind": full_kind(module, t.ns, m.result),
                                "get": log_key(t, m), "set": log_key(t, m, 1) if m.writable else None}
                               for m in t.members if m.what == "sprop"],
                constants=[{"name": m.py, "full_kind": full_kind(module, t.ns, m.result), "get": log_key(t, m)}
                           for m in t.members if m.what == "field"],
                item=any(m.what == "item" for m in t.members),
                items=[{"full_kind": full_kind(module, t.ns, m.result), "writable": m.writable}
                       for m in t.members if m.what == "item"],
                value=getattr(t, "value", False), ops_interface=getattr(t, "interface_ops", False),
                iterable=t.iter is not None, iter=t.iter, deps=[dependency(module, t, d) for d in t.deps],
                implements=[i.full_name for i in t.implements], cast_from=bool(getattr(t, "cast_from", False)),
                immutable=bool(getattr(t, "immutable", False)), capsule=t.capsule)
        else:
            entry.update(kind="generic", element=t.generic.element, **generic_entry(module, t))
        types.append(entry)
    # every element id, those without a Python type of their own too
    generics = [{"module": g.ns.python, "id": g.id, "element": g.element,
                 "full_element": full_kind(module, g.ns, g.element), "kinds": list(g.kinds)}
                for g in module.generics.values()]
    # the callback table as the module hands it over: each place's callback
    # (form and element id), an empty place as "reserved"
    callbacks = [{"position": position, "form": form, "id": i}
                 for position, (form, i) in enumerate(module.generic_callbacks)]
    # the helper hosts the schema orders: each one's entries in binding order
    helpers = [{"class": module.by_value[0], "entries": module.by_value_entries}] if module.by_value else []
    # the submodule tree in creation order (the root, always a package, left out)
    submodules = [{"name": s.full, "package": s.package} for s in module.submodules[1:]]
    return {"package": module.package, "types": types, "generics": generics, "generic_callbacks": callbacks,
            "reverse_calls": reverse_calls(module), "helpers": helpers, "submodules": submodules,
            "module_words": sorted(w for w in module.options if w in surface.MODULE_WORDS)}


def dependency(module, t, dep):
    """A validity dependency as the manifest names it: a type of the module
    by its full name, an element id's enumerable or a protocol host by its
    word."""
    if dep in PROTOCOL_DEPS or dep.startswith("iterable:"):
        return dep
    return resolve(module, t.ns, dep, None).full_name


def python_type(module, ns, kind):
    """The Python type a kind stands for, by its full name (None for simple kinds)."""
    head, ref = kinds.split(kind)
    if head in kinds.BY_REFERENCE:
        return python_type(module, ns, ref)
    if ref is None:
        return None
    if head in ("array", "list"):
        return "%s._braxil._generic._%sWrapper_%s" % (module.package, head.capitalize(), ref)
    if head == "ilist":
        return "%s._braxil._generic._IListWrapper_%s" % (module.package, ref)
    if head == "iterable":
        g = module.generics[ref]
        return "%s._braxil._generic._IterableWrapper_%s" % (module.package, ref) if "iterable-type" in g.kinds else None
    return resolve(module, ns, ref, None).full_name


def reverse_calls(module):
    """The reverse-call table: per position its interface, member and kinds."""
    calls = []
    for position, t, m, role in getattr(module, "reverse_calls", []):
        params = [[p.name, p.kind, python_type(module, t.ns, p.kind)] for p in m.params] if role == "method" else []
        if role == "set":
            params = [["value", m.result, python_type(module, t.ns, m.result)]]
        result = m.result if role != "set" else "void"
        calls.append({"position": position, "module": t.ns.python, "interface": t.name, "member": m.py,
                      "role": role, "function": reverse_name(t, m, role), "params": params, "result": result,
                      "result_type": python_type(module, t.ns, result)})
    return calls
