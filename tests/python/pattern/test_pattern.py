"""The binding pattern, checked once for every bound member the generated
manifests list: each entry is reached with the converted arguments, and
each error carries its text (wrong argument types, the overload TypeError
with one message per overload, deletion and read-only properties).

What the stand-in logs, which accesses a property has and the values of an
enumeration come from the expected-surface table, as the stand-in's entries
do: a schema line that disagrees with the table (an argument order, a kind,
an access, an enumeration value) shows as a wrong call here."""
import json
import os

import pytest

import _wrapprobe
from conftest import BUILD
from surface_table import Surface, kinds

# The graphics module's value types convert by value through kinds of their own;
# their tests check them.
MODULES = ("mirvo",)
# kind: the graphics type, which the stand-in graphics module takes from the probe module
GRAPHICS = {"color": "Color", "rectanglef": "RectangleF", "size": "Size", "pointf": "PointF", "point": "Point",
            "rectangle": "Rectangle", "sizef": "SizeF"}


def load(module):
    path = os.path.join(BUILD, "gen", module, "manifest.json")
    with open(path, encoding="utf-8") as f:
        return json.load(f)


MANIFESTS = {module: load(module) for module in MODULES}
SURFACES = {module: Surface(module) for module in MODULES}


def path(e):
    """Where a type is reached: its module, or its outer class for a nested one."""
    return ".".join([e["module"]] + ([e["outer"]] if "outer" in e else []) + [e["name"]])


def table_name(e):
    """A type's name in the table (a nested one as Outer+Name)."""
    return ".".join([e["module"], ("%s+" % e["outer"] if "outer" in e else "") + e["name"]])


TYPES = {path(e): e for m in MANIFESTS.values() for e in m["types"]}
TABLE = SURFACES["mirvo"]
CLASSES = [pytest.param(name, id=name) for name, e in TYPES.items() if e["kind"] == "class"]


REAL = {}  # the modules as imported, before a test stands in for the graphics module


def python_type(full_name):
    parts = full_name.split(".")
    target = REAL[".".join(parts[:2])]
    for part in parts[2:]:
        target = getattr(target, part)
    return target


def instance(full_name):
    import tzref

    return _wrapprobe.wrap_sealed(tzref.new_object(TYPES[full_name]["managed"]), python_type(full_name))


def bound_class():
    """A bound class of the module, the sample of a type argument."""
    return python_type("tazvel.mirvo.Document") if "tazvel.mirvo.Document" in TYPES else object


def good(kind, position):
    """A value of the kind for a position (each position its own) and the text
    the reference runtime logs for it once converted: the kind's declared
    sample, or for a kind of the module's own types one of them."""
    head, _, ref = kind.partition(":")
    declared = kinds.declared(kind)
    if declared is not None and declared.sample is not None:
        return declared.sample(position, bound_class())
    if head == "enum":  # a member by its name; the table gives the value the stand-in sees
        members = TABLE.members(ref)
        if not members:  # an enumeration without members takes the members of a Python subclass
            return python_type(ref)("Given", [("GIVEN", 1 + position)]).GIVEN, str(1 + position)
        name, value = members[position % len(members)]
        return getattr(python_type(ref), name), str(value)
    if head == "class":
        return instance(ref), TYPES[ref]["managed"]
    if head in GRAPHICS:
        import tzref

        managed = "System.Drawing." + GRAPHICS[head]
        return _wrapprobe.wrap_sealed(tzref.new_object(managed), getattr(_wrapprobe, GRAPHICS[head])), managed
    raise AssertionError("no value for kind " + kind)


def refusal(kind, value):
    """The message of a wrong-type argument of the kind: its declared
    refusal, for a graphics value type its own."""
    head, _, ref = kind.partition(":")
    declared = kinds.declared(kind)
    text = declared.refusal if declared is not None else "can't build {type} value from '{got}'"
    return text.format(got=type(value).__name__, type=GRAPHICS.get(head) or ref.rpartition(".")[2])


def takes(kind, given):
    """Whether a parameter of kind takes the good value of kind given (an
    earlier overload may take the values meant for a later one)."""
    if kind == given:
        return True
    head, _, ref = kind.partition(":")
    given_head, _, given_ref = given.partition(":")
    if head == given_head == "class":
        return issubclass(python_type(given_ref), python_type(ref))
    declared = kinds.declared(kind)
    return declared is not None and declared.takes(given_head)


def too_many(params, args):
    """The parser's message for more arguments than parameters."""
    plural = "" if len(params) == 1 else "s"
    return "function takes at most %d argument%s (%d given)" % (len(params), plural, len(args))


def overload_messages(overloads, args):
    """The TypeError's list when no overload takes args (none of them a
    valid first argument): per overload, the parser's count message when
    there are too many, else the refusal of the first argument."""
    messages = []
    for overload in overloads:
        params = overload["params"]
        if len(params) < len(args):
            messages.append(too_many(params, args))
        else:
            messages.append(refusal(params[0][1], args[0]))
    return messages


def logged(tzref, key):
    """The logged calls of one entry: their argument texts."""
    return [line[len(key):] for line in tzref.log() if line == key or line.startswith(key + "(")]


@pytest.fixture(scope="session")
def modules(mirvo):
    import importlib

    for module in MODULES:
        REAL["tazvel." + module] = importlib.import_module("tazvel." + module)


@pytest.fixture
def calls(modules, tzref, graphics):
    for name in GRAPHICS.values():
        setattr(graphics, name, getattr(_wrapprobe, name))
    tzref.log_enable(True)
    return tzref


def table_overloads(e, name, static):
    """The table's overloads of a method (or the constructors) in the
    manifest's form: call-log key, [keyword, full kind], result."""
    full = table_name(e)
    if name == "constructor":
        rows = TABLE.rows(full, "ctor")
    else:
        rows = TABLE.rows(full, "static" if static else "method", py=name)
        setter = TABLE.rows(full, "sprop", py=name[4:]) if name.startswith("set_") else []
        if not rows and setter and setter[0].writable:  # a static property's setter
            return [{"entry": TABLE.key(full, setter[0], 1), "params": [["value", TABLE.full_kind(full, setter[0].result)]],
                     "result": "void"}]
    return [{"entry": TABLE.key(full, r), "params": [list(p) for p in TABLE.params(full, r)],
             "result": TABLE.full_kind(full, r.result)} for r in rows]


def callables(e):
    """(Python name, callable, the schema's overloads, the table's) of a
    class's methods and constructors."""
    cls = python_type(path(e))
    out = []
    if e["ctors"]:
        out.append(("constructor", cls, e["ctors"], table_overloads(e, "constructor", False)))
    for method in e["methods"]:
        target = cls if method["static"] else instance(path(e))
        out.append((method["name"], getattr(target, method["name"]), method["overloads"],
                    table_overloads(e, method["name"], method["static"])))
    return out


def chosen(overloads, k, given, names=None):
    """The first overload up to k that takes values of the kinds given
    (passed by keyword: with the names given)."""
    return next(o for o in overloads[:k + 1] if len(o["params"]) == len(given) and
                (names is None or sorted(n for n, _ in o["params"]) == sorted(names)) and
                all(takes(kind, g) for (_, kind), g in zip(o["params"], given)))


@pytest.mark.parametrize("name", CLASSES)
def test_every_overload_reaches_its_entry_with_the_converted_arguments(calls, name):
    e = TYPES[name]
    for python_name, fn, schema_overloads, overloads in callables(e):
        assert len(overloads) == len(schema_overloads), (python_name, "overloads in the table, the schema",
                                                         len(overloads), len(schema_overloads))
        for k, overload in enumerate(overloads):
            values = [good(kind, i) for i, (_, kind) in enumerate(overload["params"])]
            given = [kind for _, kind in overload["params"]]
            names = [n for n, _ in overload["params"]]
            expected = "(" + ", ".join(text for _, text in values) + ")"
            # in order, then by keyword (which shows two parameters of one kind
            # in another order): the first overload that takes the values is called
            for how, target in (("in order", chosen(overloads, k, given)),
                                ("by keyword", chosen(overloads, k, given, names) if len(names) > 1 else None)):
                if target is None:
                    continue
                calls.log_clear()
                try:
                    if how == "in order":
                        fn(*[v for v, _ in values])
                    else:
                        fn(**{n: v for n, (v, _) in zip(names, values)})
                except RuntimeError as error:  # the managed side refused the values after the entry was reached
                    assert str(error).startswith("Proxy error("), (python_name, k, how, str(error))
                except ValueError as error:  # no managed value is a member of an enumeration without members
                    result = target["result"]
                    assert result.startswith("enum:") and not TABLE.members(result[5:]), (python_name, k, how,
                                                                                           repr(error))
                except Exception as error:  # the binding refused what the table's kinds take
                    raise AssertionError((python_name, k, how, repr(error))) from error
                if target is overload:
                    assert logged(calls, target["entry"]) == [expected], (python_name, k, how, calls.log())
                else:
                    assert len(logged(calls, target["entry"])) == 1, (python_name, k, how, calls.log())


@pytest.mark.parametrize("name", CLASSES)
def test_wrong_argument_types_carry_their_messages(calls, name):
    e = TYPES[name]
    for python_name, fn, overloads, _ in callables(e):
        if len(overloads) == 1:
            params = overloads[0]["params"]
            for bad in range(len(params)):
                args = [good(kind, i)[0] for i, (_, kind) in enumerate(params)]
                args[bad] = object()
                with pytest.raises(TypeError) as raised:
                    fn(*args)
                assert str(raised.value) == refusal(params[bad][1], args[bad]), (python_name, bad)
            continue
        for arity in sorted({len(o["params"]) for o in overloads} - {0}):
            args = [object()] * arity
            calls.log_clear()
            with pytest.raises(TypeError) as raised:
                fn(*args)
            assert raised.value.args[0] == overload_messages(overloads, args), (python_name, arity)
            assert not [line for line in calls.log() if any(line.startswith(o["entry"]) for o in overloads)]


def table_properties(e, what, listed):
    """The table's rows of the properties the manifest lists, in the
    manifest's form: access, kinds and call-log keys as the table has them."""
    full = table_name(e)
    out = []
    for prop in listed:
        rows = TABLE.rows(full, what, py=prop["name"])
        assert rows, (prop["name"], "is no %s in the surface table" % what)
        row = rows[0]
        out.append({"name": prop["name"], "writable": row.writable, "kind": row.result,
                    "full_kind": TABLE.full_kind(full, row.result), "get": TABLE.key(full, row),
                    "set": TABLE.key(full, row, 1) if row.writable else None})
    return out


@pytest.mark.parametrize("name", [c for c in CLASSES if not TYPES[c.values[0]]["static"]])
def test_properties_reach_their_entries_and_refuse_with_their_texts(calls, name):
    e = TYPES[name]
    obj = instance(name)
    tp_name = "%s.%s%s" % (e["module"], e["outer"] + "+" if "outer" in e else "", e["name"])
    for prop in table_properties(e, "prop", e["properties"]):
        calls.log_clear()
        try:
            getattr(obj, prop["name"])
        except ImportError:
            assert prop["kind"] in GRAPHICS  # its value type lives in the graphics module
        assert logged(calls, prop["get"]) == [""], prop["name"]
        if not prop["writable"]:
            text = "attribute '%s' of '%s' objects is not writable" % (prop["name"], tp_name)
            for change in (lambda: setattr(obj, prop["name"], None), lambda: delattr(obj, prop["name"])):
                with pytest.raises(AttributeError, match="^%s$" % text):
                    change()
            continue
        with pytest.raises(AttributeError) as raised:
            delattr(obj, prop["name"])
        assert str(raised.value) == "'%s' object does not support deletion of '%s' property" % (tp_name, prop["name"])
        value, text = good(prop["full_kind"], 0)
        calls.log_clear()
        try:
            setattr(obj, prop["name"], value)
        except ImportError:
            assert prop["kind"] in GRAPHICS  # a graphics value type that has not landed yet
            continue
        except (AttributeError, TypeError) as error:  # the binding refused what the table's access and kind take
            raise AssertionError((prop["name"], repr(error))) from error
        assert logged(calls, prop["set"]) == ["(%s)" % text], prop["name"]
        with pytest.raises(TypeError) as raised:
            setattr(obj, prop["name"], object())
        assert str(raised.value) == refusal(prop["full_kind"], object()), prop["name"]


@pytest.mark.parametrize("name", [c for c in CLASSES if TYPES[c.values[0]]["static_fields"]])
def test_static_fields_reach_their_entries_and_refuse_wrong_types(calls, name):
    e = TYPES[name]
    cls = python_type(name)
    for field in table_properties(e, "sprop", e["static_fields"]):
        calls.log_clear()
        getattr(cls, field["name"])
        assert logged(calls, field["get"]) == [""], field["name"]
        if field["writable"]:
            value, text = good(field["full_kind"], 0)
            calls.log_clear()
            getattr(cls, "set_" + field["name"])(value)
            assert logged(calls, field["set"]) == ["(%s)" % text], field["name"]
            with pytest.raises(TypeError) as raised:
                getattr(cls, "set_" + field["name"])(object())
            assert str(raised.value) == refusal(field["full_kind"], object()), field["name"]


def enumeration_setters():
    """Per enumeration of the table: a writable property of its kind (the
    first the manifest lists), through which each of its members reaches
    the stand-in."""
    found = {}
    for name, e in TYPES.items():
        if e["kind"] != "class" or e["static"]:
            continue
        for prop in table_properties(e, "prop", e["properties"]):
            if prop["writable"] and prop["full_kind"].startswith("enum:"):
                found.setdefault(prop["full_kind"][5:], (name, prop))
    return found


SETTERS = enumeration_setters()


@pytest.mark.parametrize("enumeration", sorted(SETTERS))
def test_each_enumeration_member_reaches_the_stand_in_as_the_table_gives_it(calls, enumeration):
    name, prop = SETTERS[enumeration]
    obj = instance(name)
    cls = python_type(enumeration)
    for member, value in TABLE.members(enumeration):
        calls.log_clear()
        try:
            setattr(obj, prop["name"], getattr(cls, member))
        except (AttributeError, TypeError) as error:
            raise AssertionError((enumeration, member, prop["name"], repr(error))) from error
        assert logged(calls, prop["set"]) == ["(%d)" % value], (enumeration, member, prop["name"])
