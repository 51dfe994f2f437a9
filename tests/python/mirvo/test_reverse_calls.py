"""The reverse-call table, position by position: the managed side calls a
Python implementation of every interface member it lists, each argument
arrives as the Python object of its kind, each result is converted back, and
a member the implementation lacks fails with the Python error and leaks
nothing. The members, their arguments and results are the expected-surface
table's, as the stand-in makes its calls from it."""
import enum
import importlib
import json
import os

import pytest

from conftest import BUILD
from surface_table import Surface, kinds

MANIFEST = json.load(open(os.path.join(BUILD, "gen", "mirvo", "manifest.json")))


def python_of(kind):
    """The full name of the Python type a full kind stands for, or None."""
    head, _, ref = kind.partition(":")
    if head == "array":
        return "%s._braxil._generic._ArrayWrapper_%s" % (MANIFEST["package"], ref)
    return ref if head in ("class", "enum", "iface") else None


def table_calls():
    """The table's reverse calls, position by position, in the manifest's form."""
    interfaces = list(dict.fromkeys(c["module"] + "." + c["interface"] for c in MANIFEST["reverse_calls"]))
    calls = []
    for position, function, interface, member, role, params, result in Surface("mirvo").reverse_calls(interfaces):
        module, _, name = interface.rpartition(".")
        calls.append({"position": position, "function": function, "member": member, "role": role, "module": module,
                      "interface": name, "result": result, "result_type": python_of(result),
                      "params": [[keyword, kind, python_of(kind)] for keyword, kind in params]})
    return calls


CALLS = table_calls()


def test_the_table_has_every_position_once():
    assert [c["position"] for c in MANIFEST["reverse_calls"]] == list(range(86))
    assert [c["position"] for c in CALLS] == list(range(86))


def python_type(path):
    """A type of the module by its full name (submodules are attributes)."""
    parts = path.split(".")
    found = importlib.import_module(".".join(parts[:2]))
    for part in parts[2:]:
        found = getattr(found, part)
    return found


def last_call(tzref):
    return [e for e in tzref.log() if e.startswith("Tazvel.Reference.ReverseCall.")][-1]


def argument(kind, python):
    """What the test hands the managed side for one argument, and the type
    the Python member must receive."""
    import _wrapprobe

    head = kind.split(":")[0]
    if head in kinds.VALUE:  # what the kind declares
        reverse = kinds.VALUE[head].reverse
        return reverse.given, reverse.received
    if head in ("class", "array", "color"):
        expected = {"color": _wrapprobe.Color}.get(head) or python_type(python)
        return ("fresh",), expected
    if head == "enum":
        return 1, python_type(python)
    raise AssertionError(kind)


def result_value(kind, python, tzref):
    """A value the result converter of the kind accepts."""
    import _wrapprobe

    head = kind.split(":")[0]
    if head in kinds.VALUE:  # what the kind declares
        return kinds.VALUE[head].reverse.answer
    if head == "enum":
        return list(python_type(python))[-1]
    if head == "color":
        return _wrapprobe.wrap_sealed(tzref.new_object("System.Drawing.Color"), _wrapprobe.Color)
    return {"array": [], "class": None, "iface": None}[head]


def implementation(call, received, value):
    """A subclass of the interface that defines the member."""
    base = python_type(call["module"] + "." + call["interface"])
    name = call["member"]
    if call["role"] == "method":
        def member(self, *args):
            received.extend(args)
            for arg in args:
                if isinstance(arg, list):
                    arg[0] = 42  # a by-reference value
            return value
        namespace = {name: member}
    elif call["role"] == "get":
        namespace = {name: property(lambda self: value)}
    else:
        namespace = {name: property(lambda self: value, lambda self, v: received.append(v))}
    return type("Py" + call["interface"], (base,), namespace)()


@pytest.mark.parametrize("call", CALLS, ids=[c["function"] for c in CALLS])
def test_each_position_reaches_its_member_and_converts_its_arguments(call, mirvo, graphics, tzref, no_leaks):
    tzref.log_enable(True)
    pairs = [argument(kind, python) for _, kind, python in call["params"] if not kind.startswith("out:")]
    args, expected = [a for a, _ in pairs], [e for _, e in pairs]
    received = []
    value = result_value(call["result"], call["result_type"], tzref)
    impl = implementation(call, received, value)
    assert tzref.reverse_call(call["position"], impl, *args) == 1, last_call(tzref)
    entry = last_call(tzref)
    assert entry.startswith("Tazvel.Reference.ReverseCall.%s(1" % call["function"])
    if call["role"] != "get":
        assert len(received) == len(call["params"])
        for got, want, (name, _, _) in zip(received, expected, call["params"]):
            if want is None:
                assert got is not None, (call["member"], name)
            else:
                assert isinstance(got, want), (call["member"], name, type(got), want)
        for got, (name, kind, _) in zip(received, call["params"]):
            if kind.startswith("enum:"):
                assert isinstance(got, enum.IntEnum), (call["member"], name, type(got))
            if kind.startswith("out:"):
                assert got == [42]
    cells = len(call["params"]) + 1 if call["role"] == "method" else 1
    assert entry.endswith("kept %d)" % cells)
    del impl, received, value


@pytest.mark.parametrize("call", CALLS, ids=[c["function"] for c in CALLS])
def test_a_missing_member_fails_with_the_python_error_and_releases_every_argument(call, mirvo, graphics, tzref,
                                                                                  no_leaks):
    tzref.log_enable(True)
    args = [argument(kind, python)[0] for _, kind, python in call["params"] if not kind.startswith("out:")]
    base = python_type(call["module"] + "." + call["interface"])
    bare = type("Bare" + call["interface"], (base,), {})()
    assert tzref.reverse_call(call["position"], bare, *args) == 0
    entry = last_call(tzref)
    kind = "method" if call["role"] == "method" else "property"
    assert "0, NotImplementedError: '%s' abstract %s should be implemented in subclasses" % (call["member"], kind) \
        in entry, entry
    del bare
