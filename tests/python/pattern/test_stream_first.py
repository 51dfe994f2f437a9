"""Overload sets whose first signature of a count takes a stream, given a
value of each built-in type (and a str subclass) where it takes the stream:
a value no stream kind converts is not parsed against that signature on the
way, and the outcome is the one of trying every signature in order, the same
winner, or the same TypeError listing every signature's message."""
import io

import pytest

from .test_pattern import TYPES, calls, good, logged, modules, path, python_type, refusal, too_many  # noqa: F401


class Name(str):
    pass


VALUES = [None, "name.docx", Name("name.docx"), b"name", bytearray(b"name"), 7, 2.5, True, [], (), {}]


def stream_first_sets():
    """(type path, method, arity, stream positions of its first signature)."""
    found = []
    for name, e in TYPES.items():
        if e["kind"] != "class":
            continue
        for method in e["methods"]:
            overloads = method["overloads"]
            for arity in sorted({len(o["params"]) for o in overloads}):
                same = [o for o in overloads if len(o["params"]) == arity]
                streams = [i for i, (_, kind) in enumerate(same[0]["params"]) if kind == "stream"]
                if len(same) > 1 and streams:
                    found.append((name, method["name"], arity, streams))
    return found


SETS = stream_first_sets()


def takes(kind, value):
    """Whether a parameter of kind converts value (the values given here)."""
    head, _, ref = kind.partition(":")
    if value is None:
        return head in ("str", "path", "stream", "class", "array", "iface", "object", "pyvalue")
    if head == "stream":
        return isinstance(value, io.IOBase)
    if head in ("str", "path"):
        return isinstance(value, str)
    if head == "bool":
        return type(value) is bool
    if head == "int":
        return isinstance(value, int) and type(value) is not bool
    if head in ("class", "enum"):
        return isinstance(value, python_type(ref))
    if head == "array":  # a list, or another sequence with a length
        return isinstance(value, (list, tuple, str, bytes, bytearray))
    raise AssertionError("no model of %s for %r" % (kind, value))


def tp_name(value):
    """The type's name as the refusals give it (an extension type's with its module)."""
    cls = type(value)
    heap = cls.__flags__ & (1 << 9)
    return cls.__name__ if heap or cls.__module__ == "builtins" else "%s.%s" % (cls.__module__, cls.__name__)


def outcome(overloads, args):
    """The signature that takes args, first in order, or the message of each."""
    messages = []
    for overload in overloads:
        params = overload["params"]
        if len(params) < len(args):
            messages.append(too_many(params, args))
            continue
        failing = next((i for i, value in enumerate(args) if not takes(params[i][1], value)), None)
        if failing is not None:
            text = refusal(params[failing][1], args[failing])
            messages.append(text.replace("'%s'" % type(args[failing]).__name__, "'%s'" % tp_name(args[failing])))
        elif len(params) > len(args):
            messages.append("function missing required argument '%s' (pos %d)" % (params[len(args)][0], len(args) + 1))
        else:
            return overload, None
    return None, messages


def test_the_document_module_has_stream_first_sets():
    assert len(SETS) >= 10


@pytest.mark.parametrize("name, method, arity, streams", SETS, ids=["%s.%s/%d" % s[:3] for s in SETS])
def test_a_value_no_stream_takes_gives_the_outcome_of_every_signature_in_order(calls, name, method, arity, streams):
    e = TYPES[name]
    found = next(m for m in e["methods"] if m["name"] == method)
    overloads = found["overloads"]
    first = next(o for o in overloads if len(o["params"]) == arity)
    target = getattr(python_type(path(e)), method)
    if not found["static"]:
        from .test_pattern import instance

        target = getattr(instance(path(e)), method)
    for position in streams:
        for value in VALUES:
            args = [good(kind, i)[0] for i, (_, kind) in enumerate(first["params"])]
            args[position] = value
            winner, messages = outcome(overloads, args)
            calls.log_clear()
            if winner is None:
                with pytest.raises(TypeError) as refused:
                    target(*args)
                assert refused.value.args[0] == messages, (method, position, value)
                assert not any(logged(calls, o["entry"]) for o in overloads)
            else:
                try:
                    target(*args)
                except RuntimeError as error:  # the managed side refused the value once the entry was reached
                    assert str(error).startswith("Proxy error("), (method, position, value, str(error))
                assert [len(logged(calls, o["entry"])) for o in overloads] == [int(o is winner) for o in overloads], (
                    method, position, value)
