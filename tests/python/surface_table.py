"""The expected-surface table of a module (reference/surface/<module>), as the
stand-in's entries are made from it: the tests that hold the bindings against
the table take from here what the stand-in logs and which members and
accesses exist, so that a schema line that disagrees with the table shows. A
type still to be transcribed (rows=none, pending.list) has the schema's
lines here, as it has in the stand-in."""
import os
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
if os.path.join(ROOT, "tools") not in sys.path:
    sys.path.insert(0, os.path.join(ROOT, "tools"))

from tzgen import emit_reference, kinds, model  # noqa: E402


class Surface:
    def __init__(self, word):
        self.module = model.load(os.path.join(ROOT, "schema", word))
        self.table = emit_reference.Table(self.module.package, os.path.join(ROOT, "reference", "surface", word),
                                          self.module)

    def type(self, full_name):
        """The type as the stand-in makes it (a nested one as Outer+Name)."""
        return self.table.of(self.module.types[full_name])

    def rows(self, full_name, *what, py=None):
        return [r for r in self.type(full_name).members if r.what in what and (py is None or r.py == py)]

    def key(self, full_name, row, index=0):
        """The call-log key of a row's entry: the class that owns it."""
        t = self.type(full_name)
        return emit_reference.interop_class(self.table.owner(t, row)) + "." + row.entries[index]

    def full_kind(self, full_name, kind):
        """A kind with its type named in full (enum:tazvel.mirvo.NodeType)."""
        head, ref = kinds.split(kind)
        if head in kinds.BY_REFERENCE:
            return head + ":" + self.full_kind(full_name, ref)
        if head in ("enum", "class", "iface", "value") and ref is not None:
            return head + ":" + self.table.full_name(self.type(full_name).namespace.python, ref)
        return kind

    def params(self, full_name, row):
        """[(keyword, full kind)] of a row."""
        return [(name, self.full_kind(full_name, kind)) for name, kind in row.params]

    def members(self, full_name):
        """An enumeration's [(name, value)] in definition order."""
        return [(r.py, r.value) for r in self.rows(full_name, "member")]

    def reverse_calls(self, interfaces):
        """Per reverse-call position: (position, function, interface, Python
        member, role, [(keyword, full kind)], full result kind), as the
        stand-in makes its calls."""
        calls = []
        types = [self.type(name) for name in interfaces]
        for position, function, _, _, _, t, row in emit_reference.reverse_calls(self.table, types):
            full = emit_reference.table_name(t)
            role = "method" if row.entries[0].startswith("call_") else "set" if "_set_" in function else "get"
            params = self.params(full, row) if role == "method" else [("value", self.full_kind(full, row.result))] \
                if role == "set" else []
            result = "void" if role == "set" else self.full_kind(full, row.result)
            calls.append((position, function, full, row.py, role, params, result))
        return calls
