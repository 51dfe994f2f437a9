"""The sweep itself, run in fresh interpreters by test_sweep.py: every
registered type of both binding modules, the core module's cast API and
BytesAsStream, called with hostile values. It prints one JSON report line.

    hostile.py SHARD SHARDS MANIFEST...

The sweep is a list of units (a type's pass, the cast API with one type, one
converter, ...); a shard runs every SHARDS-th of them, starting at SHARD, so
the shards together run every unit once. Values differ per position, drawn
from a fixed seed that each unit reseeds with its own name and pass, so a
unit draws the same values in whichever shard runs it. The hostile values
include objects whose dunders raise or answer the wrong type, handle-less
and foreign wrappers, and later passes arm managed throws on a share of the
entries the first pass reached. TZ_SWEEP_ROUNDS scales the number of
drawings per member."""
import array
import copy
import datetime
import decimal
import gc
import io
import json
import math
import os
import pathlib
import pickle
import random
import sys
import uuid
import warnings
import weakref

import _probe_a
import _wrapprobe
import tazvel.halvex as halvex
import tazvel.mirvo as mirvo
import tazvel.vistrel as vistrel
import tzref

_probe_a.start()
# the interpreter's path decoder warns of bytes-like paths; they are refused soon after
warnings.simplefilter("ignore", DeprecationWarning)
ROUNDS = max(1, int(os.environ.get("TZ_SWEEP_ROUNDS", "1")))
SEED = 20261226
SHARD, SHARDS = int(sys.argv[1]), int(sys.argv[2])
MANIFESTS = sys.argv[3:]

# ------------------------------------------------------------ hostile values


class Fault(Exception):
    pass


class Raises:
    """Every protocol the converters may ask for raises."""

    def __index__(self): raise Fault("index")
    def __int__(self): raise Fault("int")
    def __float__(self): raise Fault("float")
    def __complex__(self): raise Fault("complex")
    def __bool__(self): raise Fault("bool")
    def __fspath__(self): raise Fault("fspath")
    def __len__(self): raise Fault("len")
    def __iter__(self): raise Fault("iter")
    def __getitem__(self, i): raise Fault("getitem")
    def __eq__(self, other): raise Fault("eq")
    def __hash__(self): raise Fault("hash")
    def __str__(self): raise Fault("str")
    def __repr__(self): raise Fault("repr")
    def __getattr__(self, name): raise Fault("getattr " + name)


class Falsy:
    """An object whose truth test fails."""

    def __bool__(self): raise Fault("bool")


class WrongTypes:
    """Every protocol answers a value of the wrong type."""

    def __index__(self): return "index"
    def __int__(self): return 1.5
    def __float__(self): return "float"
    def __fspath__(self): return 5
    def __len__(self): return -1
    def __iter__(self): return 5
    def __getitem__(self, i): return self
    def __eq__(self, other): return Falsy()
    def __hash__(self): return "hash"
    def __str__(self): return 5
    def __bool__(self): return 3


class HugeLength:
    """Claims a huge length but ends after three items, as a reader walking it
    by index finds (a reader that trusts neither would never stop)."""

    def __len__(self): return sys.maxsize

    def __getitem__(self, i):
        if i >= 3:
            raise IndexError(i)
        return i


class BrokenIterator:
    """Iterates twice, then raises."""

    def __iter__(self):
        yield 1
        yield "two"
        raise Fault("third")


class Impostor:
    """Claims every marker of a wrapper object without being one."""

    _velqoru_handle = ...
    _tazvel_clr_host = ...
    _tazvel_clr_castable_obj = True

    def _velqoru_asserttp(self): return True
    def _as_uni_enum(self): return self
    def _cast_from(self, t): return 5


class Str(str):
    def __str__(self): raise Fault("str")


class Bytes(bytes):
    pass


class Int(int):
    def __index__(self): raise Fault("index")


class Float(float):
    def __float__(self): return "not a float"


class Path(os.PathLike):
    def __fspath__(self): return b"\xff\xfe-not-utf8"


class BadRaw(io.RawIOBase):
    """A raw stream whose every operation fails or answers nonsense."""

    def readable(self): return True
    def writable(self): return True
    def seekable(self): return True
    def readinto(self, buffer): raise Fault("readinto")
    def write(self, data): return "written"
    def seek(self, offset, whence=0): return -5
    def tell(self): raise Fault("tell")


class TextRead:
    """Has the stream methods, answering text."""

    def read(self, size=-1): return "text"
    def readinto(self, buffer): return 10**9
    def write(self, data): return None
    def seek(self, offset, whence=0): return "0"
    def tell(self): return 2**70
    def readable(self): return True
    def seekable(self): return True
    def writable(self): return True


def released():
    view = memoryview(b"gone")
    view.release()
    return view


def closed(stream):
    stream.close()
    return stream


def self_containing():
    items = [1]
    items.append(items)
    return items


def disposed():
    """A wrapper whose managed object is disposed."""
    wrapper = _wrapprobe.wrap_sealed(tzref.new_object("Tazvel.Mirvo.Document"), _wrapprobe._IDisposableWrapper)
    with wrapper:
        pass
    return wrapper


def resolve(path):
    module = sys.modules[path.split(".")[0]]
    for part in path.split(".")[1:]:
        module = getattr(module, part)
    return module


entries = []
for manifest in MANIFESTS:
    for entry in json.load(open(manifest))["types"]:
        owner = resolve(entry["module"])
        if "outer" in entry:
            owner = getattr(owner, entry["outer"])
        entries.append((getattr(owner, entry["name"]), entry))

classes = [(cls, e) for cls, e in entries if e["kind"] == "class"]
interfaces = [(cls, e) for cls, e in entries if e["kind"] == "interface"]
enums = [(cls, e) for cls, e in entries if e["kind"] == "enum"]
generics = [(cls, e) for cls, e in entries if e["kind"] == "generic"]
other_kinds = [(cls, e) for cls, e in entries if e["kind"] not in ("class", "interface", "enum", "generic")]


def instance(cls, entry):
    return _wrapprobe.wrap_sealed(tzref.new_object(entry["managed"]), cls)


def with_items(handle):
    """The managed object holds items of every kind, whatever it declares."""
    item = tzref.new_object("System.Object")
    tzref.push_items(handle, [7, "text", ("object", item)])
    tzref.free_handle(item)
    return handle


def implementation(cls):
    """A Python implementation of an interface, its methods not overridden."""
    return type("Py" + cls.__name__, (cls,), {})()


def graphics_objects():
    """Objects of the graphics module, whatever it binds: its value types built
    without arguments."""
    found = []
    for cls, e in entries:
        if e["module"].startswith("tazvel.vistrel") and e["kind"] != "enum":
            try:
                found.append(cls())
            except Exception:
                pass
    found.append(_wrapprobe.Color(1, 2, 3, 4) if hasattr(_wrapprobe, "Color") else object())
    return found


def hostile_values():
    """A fresh list of hostile values (the mutable ones are new every time)."""
    some_class, some_entry = next((c, e) for c, e in classes if not e["static"])
    another_class, another_entry = [(c, e) for c, e in classes if not e["static"]][-1]
    values = [
        None, True, False, 0, -1, 2**31, -2**31 - 1, 2**32 + 1, 2**63, -2**63 - 1, 2**100, -2**200,
        Int(3), 1.5, -0.0, float("nan"), float("inf"), Float(2.5), 1j, decimal.Decimal("NaN"),
        "", "odd\ud800", "x" * 1000, Str("sub"), "\x00", b"bytes", Bytes(b"sub"), bytearray(b"ab"),
        memoryview(b"view"), memoryview(b"abcdef")[::2], array.array("d", [1.0, 2.0]), memoryview(bytearray(4)).cast("i"),
        [], [1, "a", None], [Raises()], (1,), (None, None), {}, {"k": 1}, set(), frozenset([1]),
        range(3), iter([1, 2]), BrokenIterator(), HugeLength(), object(), Raises(), WrongTypes(), Falsy(), Impostor(),
        Path(), pathlib.Path("a.png"), io.BytesIO(b"io"), io.StringIO("s"), halvex.BytesAsStream(b"stream"),
        datetime.datetime(1, 1, 1), datetime.datetime.max, datetime.timedelta.max, datetime.date(2000, 1, 1),
        uuid.UUID(int=0), type, int, Raises, halvex, mirvo.Document, mirvo.IHyphenationCallback,
        instance(some_class, some_entry), instance(another_class, another_entry),
        some_class.__new__(some_class),  # a wrapper without a managed object
        tzref, BadRaw(), TextRead(), released(), closed(io.BytesIO(b"closed")),
        closed(halvex.BytesAsStream(b"closed")), self_containing(), disposed(), decimal.Decimal("sNaN"),
        decimal.Decimal("1e999999"), decimal.Decimal("-0"), datetime.datetime(2000, 1, 1, tzinfo=datetime.timezone.utc),
    ]
    values += [enum(next(iter(enum)).value) for enum, _ in enums[:3]]
    values += [cls(2**32 + 1) for cls, e in enums if e.get("flag")][:1]  # a flag value beyond 32 bits
    values += [implementation(cls) for cls, _ in interfaces[:2]]
    values += graphics_objects()
    return values


# ------------------------------------------------------------------ checking

report = {"calls": 0, "errors": 0, "error_kinds": {}, "system_errors": [], "unraisable": [], "armed": 0, "armed_reached": 0}


def unraisable(hook):
    report["unraisable"].append(f"{hook.exc_type.__name__}: {hook.exc_value!s:.200} in {hook.object!r:.100}"
                                if hook.exc_type is not Fault else f"Fault in {hook.object!r:.100}")


sys.unraisablehook = unraisable


class Dies:
    def __del__(self):
        raise Fault("del")


Dies()  # the hook sees what the interpreter cannot raise
assert len(report["unraisable"]) == 1, "the unraisable hook is not in place"
report["unraisable"].clear()


def short(value):
    try:
        text = repr(value)
    except Exception:
        text = f"<{type(value).__name__}>"
    return text[:60]


def attempt(label, fn, *args, **kwargs):
    report["calls"] += 1
    try:
        result = fn(*args, **kwargs)
    except SystemError as error:
        report["system_errors"].append(f"{label}{tuple(short(a) for a in args)}: {error}")
    except Exception as error:
        report["errors"] += 1
        kinds = report["error_kinds"]
        kinds[type(error).__name__] = kinds.get(type(error).__name__, 0) + 1
        if type(error) is RuntimeError and "armed by the sweep" in str(error):
            report["armed_reached"] += 1
    else:
        del result
    stray = tzref.take_pending()
    if stray is not None:
        report["system_errors"].append(f"{label}{tuple(short(a) for a in args)}: a result with "
                                       f"{type(stray).__name__}({stray!s:.100}) pending")


def draw(pool, count):
    """count values, one drawn per position."""
    return [rng.choice(pool) for _ in range(count)]


# -------------------------------------------------------------------- passes

HELPERS = ("_cast_to", "_cast_as", "_is_assignable", "_reinterpret_obj")


def helper_pass(cls, name, values, members=()):
    for helper in HELPERS:
        fn = getattr(cls, helper, None)
        if fn is None:
            continue
        for value in values:
            attempt(f"{name}.{helper}", fn, value)
    for helper in ("_type_of", "_velqoru_asserttp", "_velqoru_gettpextrabind"):
        if hasattr(cls, helper):
            attempt(f"{name}.{helper}", getattr(cls, helper))
    for member in members:
        for helper in ("get_type", "_as_uni_enum", "_velqoru_asserttp"):
            if hasattr(member, helper):
                attempt(f"{name}.{helper}", getattr(member, helper))
        for value in values:
            if hasattr(member, "_cast_from"):
                attempt(f"{name}._cast_from", member._cast_from, value)


def call_pass(label, fn, arities, values):
    for arity in arities:
        for _ in range(4 * ROUNDS):
            attempt(label, fn, *draw(values, arity))
        attempt(label, fn, *draw(values, arity + 1))
    attempt(label, fn, no_such_keyword=rng.choice(values))


def object_pass(label, target, values):
    """What any Python code may do with an object: copy, pickle, format, compare,
    weakly refer to it and initialise it again."""
    for operation in (copy.copy, copy.deepcopy, pickle.dumps, str, repr, dir, vars, bool, len, iter, reversed, hash,
                      weakref.ref, lambda t: format(t, ""), lambda t: format(t, "x"), lambda t: t.__reduce_ex__(2),
                      lambda t: t.__sizeof__()):
        attempt(f"{label} {getattr(operation, '__name__', 'op')}", operation, target)
    for arity in (0, 1, 2):
        attempt(f"{label}.__init__", target.__init__, *draw(values, arity))
    for value in draw(values, 3):
        attempt(f"{label} <", lambda: target < value)
        attempt(f"{label} ==", lambda: value == target)


def class_pass(cls, e, values):
    name = e["name"]
    if e["static"]:
        targets = [cls]
    else:
        handle = tzref.new_object(e["managed"])
        if e["item"] or e["iterable"]:
            with_items(handle)
        targets = [_wrapprobe.wrap_sealed(handle, cls), cls.__new__(cls)]
    for method in e["methods"]:
        for target in targets:
            fn = getattr(target, method["name"])
            call_pass(f"{name}.{method['name']}", fn, method["arities"], values)
    for target in targets[:1] if e["static"] else targets:
        for prop in e["properties"]:
            attempt(f"{name}.{prop['name']}", getattr, target, prop["name"])
            for value in rng.sample(values, min(len(values), 20 * ROUNDS)):
                attempt(f"{name}.{prop['name']}=", setattr, target, prop["name"], value)
            attempt(f"del {name}.{prop['name']}", delattr, target, prop["name"])
        if e["item"]:
            for index in [0, -1, 2**31, -2**31 - 1, 2**64] + draw(values, 4 * ROUNDS):
                attempt(f"{name}[]", lambda: target[index])
                attempt(f"{name}[]=", lambda: target.__setitem__(index, rng.choice(values)))
        if e["iterable"]:
            attempt(f"iter {name}", lambda: list(target))
        if not e["static"]:
            attempt(f"repr {name}", repr, target)
            attempt(f"hash {name}", hash, target)
            for value in draw(values, 3):
                attempt(f"{name} ==", lambda: target == value)
                attempt(f"{name} !=", lambda: target != value)
    for field in e["fields"]:
        attempt(f"{name}.{field}", getattr, cls, field)
    for params in e["constructors"] or [[]]:
        call_pass(f"{name}()", cls, [len(params)], values)
    helper_pass(cls, name, values, targets if not e["static"] else ())
    for target in targets if not e["static"] else ():
        object_pass(name, target, values)
    attempt(f"{name}.__new__", cls.__new__, cls, *draw(values, 2))


def generic_pass(cls, e, values):
    """A generic wrapper around a managed object that is not its collection,
    and handle-less: every public method, with a few arities."""
    name = e["name"]
    targets = [_wrapprobe.wrap_sealed(with_items(tzref.new_object("System.Object")), cls), cls.__new__(cls)]
    for target in targets:
        for attribute in [a for a in dir(cls) if not a.startswith("_")]:
            if callable(getattr(cls, attribute)):
                call_pass(f"{name}.{attribute}", getattr(target, attribute), [0, 1, 2], values)
            else:
                attempt(f"{name}.{attribute}", getattr, target, attribute)
        for operation in (len, list, repr, bool, reversed):
            attempt(f"{operation.__name__} {name}", operation, target)
        slices = [slice(None, None, -1), slice(0, 2**70), slice(Raises(), None), slice("a", None), slice(1, 0, 0)]
        for index in draw(values, 3) + [0, -1, 2**64] + slices:
            attempt(f"{name}[]", lambda: target[index])
            attempt(f"{name}[]=", lambda: target.__setitem__(index, rng.choice(values)))
            attempt(f"del {name}[]", lambda: target.__delitem__(index))
        # a concatenated operand is read to its end: one that never ends (a
        # length that lies, items for every index) only asks for memory
        operands = [v for v in values if not isinstance(v, HugeLength)]
        attempt(f"{name} +=", lambda: target.__iadd__(rng.choice(operands)))
        attempt(f"{name} +", lambda: target + rng.choice(operands))
        # repetition counts stay small: a huge one only asks the allocator for memory
        for count in (0, -1, 3, 1.5, "x", Raises(), WrongTypes()):
            attempt(f"{name} *", lambda: target * count)
        if hasattr(target, "sort"):
            attempt(f"{name}.sort", target.sort, key=rng.choice(values))
            attempt(f"{name}.sort", target.sort, key=lambda item: Raises())
            attempt(f"{name}.sort", target.sort, reverse=rng.choice(values))
        attempt(f"{name} in", lambda: rng.choice(values) in target)
    helper_pass(cls, name, values, targets)
    for target in targets:
        object_pass(name, target, values)


def interface_pass(cls, e, values):
    name = e["name"]
    # a managed implementation, reached through a cast
    managed_name = "Tazvel.Sweep.Implements" + name
    tzref.define_type(managed_name, "System.Object", 0, e["managed"])
    some_class, _ = next((c, x) for c, x in classes if not x["static"])
    targets = [implementation(cls)]
    try:  # the cast's entries may be armed
        targets.append(halvex.cast(cls, _wrapprobe.wrap_sealed(tzref.new_object(managed_name), some_class)))
    except RuntimeError:
        pass
    for method in e["methods"]:
        for target in targets:
            call_pass(f"{name}.{method['name']}", getattr(target, method["name"]), method["arities"], values)
    for value in draw(values, 4):
        attempt(f"{name}()", cls, value)
    helper_pass(cls, name, values, targets)
    for target in targets:
        object_pass(name, target, values)


def enum_pass(cls, e, values):
    name = e["name"]
    members = list(cls)[:2]
    for value in draw(values, 4 * ROUNDS):
        attempt(f"{name}()", cls, value)
    helper_pass(cls, name, values, members)


NOT_TYPES = [int, Raises, Impostor, None, 5]


def cast_api_pass(cls, values):
    attempt("type_of", halvex.type_of, cls)
    for value in values:
        attempt("cast", halvex.cast, cls, value)
        attempt("as_of", halvex.as_of, value, cls)
        attempt("is_assignable", halvex.is_assignable, value, cls)
        attempt("is_typeof_eq", halvex.is_typeof_eq, value, cls)


def cast_arity_pass(values):
    for fn in (halvex.cast, halvex.as_of, halvex.is_assignable, halvex.is_typeof_eq):
        attempt(fn.__name__, fn)
        attempt(fn.__name__, fn, *draw(values, 3))


def stream_pass(values):
    for value in values:
        attempt("BytesAsStream()", halvex.BytesAsStream, value)
    for source in (b"abc", bytearray(b"abc"), memoryview(b"abc")):
        stream = halvex.BytesAsStream(source)
        for attribute in [a for a in dir(stream) if not a.startswith("_")]:
            fn = getattr(stream, attribute)
            if callable(fn):
                call_pass(f"BytesAsStream.{attribute}", fn, [0, 1, 2], values)
        object_pass("BytesAsStream", stream, values)
        attempt("BytesAsStream.close", stream.close)
        attempt("BytesAsStream.read", stream.read)
        attempt("BytesAsStream.seek", stream.seek, *draw(values, 2))


CONVERTERS = ("long_check", "marker_kind", "is_version_object", "has_length_iter", "ucol_unicode_bytes")


def converter_pass(name, values):
    """One of the runtime's value converters, through the probe module."""
    for value in values:
        attempt(name, getattr(_probe_a, name), value)


def managed_read_pass(values):
    """The managed side's reads of Python values through the read table."""
    for kind in range(11):
        for value in values:
            attempt(f"managed_read {kind}", _probe_a.managed_read, kind, value)


def full_name(e):
    return ".".join([e["module"]] + ([e["outer"]] if "outer" in e else []) + [e["name"]])


def every_unit():
    """The units of the whole sweep in their order: (name, pass, arguments)."""
    units = [(f"class {full_name(e)}", class_pass, (cls, e)) for cls, e in classes]
    units += [(f"interface {full_name(e)}", interface_pass, (cls, e)) for cls, e in interfaces]
    units += [(f"enum {full_name(e)}", enum_pass, (cls, e)) for cls, e in enums]
    units += [(f"generic {full_name(e)}", generic_pass, (cls, e)) for cls, e in generics]
    units += [(f"helpers {full_name(e)}", helper_pass, (cls, e["name"])) for cls, e in other_kinds]
    units += [(f"cast {full_name(e)}", cast_api_pass, (cls,)) for cls, e in entries]
    units += [(f"cast {cls!r}", cast_api_pass, (cls,)) for cls in NOT_TYPES]
    units += [("cast arities", cast_arity_pass, ()), ("streams", stream_pass, ())]
    names = [n for n in dir(_probe_a) if n.startswith(("conv_", "read_", "probe_"))] + list(CONVERTERS)
    units += [(f"converter {name}", converter_pass, (name,)) for name in names]
    units.append(("managed reads", managed_read_pass, ()))
    return units


UNITS = every_unit()[SHARD::SHARDS]


def sweep(values, sweep_pass):
    for name, unit, arguments in UNITS:
        rng.seed(f"{SEED} {sweep_pass} {name}")
        unit(*arguments, values)


def entries_reached():
    """(class, entry) of the logged calls; releasing a handle is left alone (it
    cannot fail)."""
    reached = set()
    for line in tzref.log():
        key = line.split("(", 1)[0]
        cls, _, method = key.rpartition(".")
        if cls and not method.startswith("Free"):
            reached.add((cls, method))
    return sorted(reached)


# What exists now (the modules, their types) is left out of the collector's
# walks: the sweep's own objects are collected as they would be, without
# walking the whole bound heap at every collection.
gc.collect()
gc.freeze()
start = tzref.live_handles()
bad_frees = tzref.counter("bad_frees")

rng = random.Random(SEED)
values = hostile_values()
tzref.log_clear()
tzref.log_enable(True)
sweep(values, 0)
tzref.log_enable(False)

# the shard's units again for each quarter of what they reached, with
# managed throws armed on that quarter: every entry fails once in its turn
reached = entries_reached()
random.Random(f"{SEED} armed {SHARD}/{SHARDS}").shuffle(reached)
SHARES = 4
for share in range(SHARES):
    for cls, method in reached[share::SHARES]:
        tzref.throw_on(cls, method, "System.InvalidOperationException", "armed by the sweep")
        report["armed"] += 1
    sweep(values, 1 + share)
    tzref.clear_throws()

del values
gc.collect()
report["leaked"] = tzref.live_handles() - start
report["bad_frees"] = tzref.counter("bad_frees") - bad_frees
report["system_errors"] = sorted(set(report["system_errors"]))
report["unraisable"] = sorted(set(report["unraisable"]))
print(json.dumps(report))
