"""Foreign types (reflection Type/Object/Enum, graphics value types) and the type functions."""
import enum
import re
import sys
import types

import pytest

import _wrapprobe as w
from tazvel import selvane

VALUE_TYPES = ("Color", "Point", "PointF", "Size", "SizeF", "Rectangle", "RectangleF")


@pytest.fixture
def graphics(graphics):
    """The stand-in graphics module, with every value type of the probe."""
    for name in VALUE_TYPES:
        setattr(graphics, name, getattr(w, name))
    return graphics


@pytest.fixture
def no_graphics(monkeypatch):
    monkeypatch.setitem(sys.modules, "tazvel.vistrel", None)


def value_of(tzref, type_name):
    name = type_name.rsplit(".", 1)[-1]
    return w.wrap_sealed(tzref.new_object(type_name), getattr(w, name))


@pytest.mark.parametrize("name", ["Color", "RectangleF", "Size", "PointF", "Point"])
def test_value_type_arguments(graphics, tzref, no_leaks, name):
    value = value_of(tzref, f"System.Drawing.{name}")
    kind, handle = w.foreign_argument(name, value)
    assert kind == 1 and handle == w.variant(value)[1]
    assert repr(value)  # the graphics object keeps its handle
    # another bound object the managed side accepts as that value
    other = w.wrap_sealed(tzref.new_object(f"System.Drawing.{name}"), w.Thing)
    assert w.foreign_argument(name, other)[0] == 0
    refused = w.wrap_sealed(tzref.new_object("Tazvel.Test.Thing"), w.Thing)
    for bad, type_name in ((refused, "_wrapprobe.Thing"), (None, "NoneType"), (3, "int"),
                           (getattr(w, name).__new__(getattr(w, name)), f"tazvel.vistrel.{name}")):
        with pytest.raises(TypeError, match=rf"^can't build {name} value from '{type_name}'$"):
            w.foreign_argument(name, bad)


@pytest.mark.parametrize("name", VALUE_TYPES)
def test_value_type_results(graphics, tzref, no_leaks, name):
    result = w.foreign_result(name, tzref.new_object(f"System.Drawing.{name}"))
    assert type(result) is getattr(w, name)
    assert w.foreign_result(name, None) is None


def test_value_type_result_without_graphics_module_releases_the_handle(no_graphics, tzref, no_leaks):
    handle = tzref.new_object("System.Drawing.Color")
    with pytest.raises(ImportError):
        w.foreign_result("Color", handle)
    assert tzref.type_name_of(handle) is None


def test_reflection_results(tzref, no_leaks):
    for name in ("Type", "Object", "Enum"):
        result = w.foreign_result(name, tzref.new_object("Tazvel.Test.Thing"))
        assert type(result) is getattr(selvane, name)
        assert w.foreign_result(name, None) is None


class Derived(selvane.Type):
    pass


def test_type_arguments(tzref, no_leaks):
    managed_type = w.foreign_result("Type", tzref.new_type_object("Tazvel.Test.Thing"))
    handle = w.variant(managed_type)[1]
    assert w.foreign_argument("Type", None) == (None, None)
    assert w.foreign_argument("Type", managed_type) == (handle, None)

    class Bound:
        """A wrapper class: it stands for its managed type."""

        @classmethod
        def _velqoru_asserttp(cls):
            return True

        @classmethod
        def _type_of(cls):
            return managed_type

    assert w.foreign_argument("Type", Bound) == (handle, managed_type)

    class Castable:
        _tazvel_clr_castable_obj = None

        @classmethod
        def _type_of(cls):
            raise LookupError("cleared")

    with pytest.raises(TypeError, match=r"^can't build Type value from 'type'$"):
        w.foreign_argument("Type", Castable)
    with pytest.raises(TypeError, match=r"^can't build Type value from 'type'$"):
        w.foreign_argument("Type", int)
    # a bound object the managed side accepts as a Type
    as_thing = w.wrap_sealed(tzref.new_type_object("Tazvel.Test.Other"), w.Thing)
    assert w.foreign_argument("Type", as_thing)[0] == w.variant(as_thing)[1]
    with pytest.raises(TypeError, match=r"^can't build Type value from '_wrapprobe.Thing'$"):
        w.foreign_argument("Type", w.wrap_sealed(tzref.new_object("Tazvel.Test.Thing"), w.Thing))
    assert w.foreign_argument("Type", Derived())[0] is None  # derived types count; no handle yet


def test_exact_reflection_arguments(tzref, no_leaks):
    obj = w.foreign_result("Object", tzref.new_object("Tazvel.Test.Thing"))
    assert w.foreign_argument("ExactObject", obj) == w.variant(obj)[1]
    assert w.foreign_argument("ExactObject", None) is None
    with pytest.raises(TypeError, match=r"^can't build Type value from 'Derived'$"):
        w.foreign_argument("ExactType", Derived())
    with pytest.raises(TypeError, match=r"^can't build Object value from 'int'$"):
        w.foreign_argument("ExactObject", 1)


class Impostor:
    """A class of Python's own put under a bound type's name."""


def replaced_cases():
    """Each foreign type with a class of its own and with another bound type of its module in its place."""
    for module, names in (("tazvel.vistrel", VALUE_TYPES), ("tazvel.selvane", ("Type", "Object", "Enum"))):
        for name in names:
            yield module, name, None
            yield module, name, names[1] if name == names[0] else names[0]


# The argument converters of each type (the probe's names); the others have none.
ARGUMENTS = {"Type": ("Type", "ExactType"), "Object": ("ExactObject",), "Enum": (), "Rectangle": (), "SizeF": ()}


@pytest.mark.parametrize("module, name, other", list(replaced_cases()))
def test_a_type_replaced_in_its_module_is_refused(graphics, tzref, no_leaks, monkeypatch, module, name, other):
    """Results wrap in, and arguments take, only the module's own bound type:
    anything else found under its name fails the conversion with TypeError."""
    home, bound = (graphics, w) if module == "tazvel.vistrel" else (selvane, selvane)
    real = getattr(bound, name)
    found = getattr(bound, other) if other else Impostor
    monkeypatch.setattr(home, name, found)
    message = "^" + re.escape(f"{module}.{name} must be the module's bound type, not {found!r}") + "$"
    handle = tzref.new_object("Tazvel.Test.Thing")
    with pytest.raises(TypeError, match=message):
        w.foreign_result(name, handle)
    assert tzref.type_name_of(handle) is None  # released
    for converter in ARGUMENTS.get(name, (name,)):
        for value in (found.__new__(found), real.__new__(real)):
            with pytest.raises(TypeError, match=message):
                w.foreign_argument(converter, value)
    monkeypatch.setattr(home, name, real)
    assert type(w.foreign_result(name, tzref.new_object("Tazvel.Test.Thing"))) is real


# ----------------------------------------------------------- type functions

def safe(tzref, type_name="System.Drawing.Color"):
    return w.safe_handle(tzref.new_type_object(type_name))


def test_type_binding_handles(graphics, tzref, no_leaks, monkeypatch):
    monkeypatch.setattr(w, "extrabind_hook", lambda: safe(tzref), raising=False)
    handle, kept, pending = w.gettpextrabind(0, 0)
    assert handle == kept.handle and not pending
    del kept
    monkeypatch.setattr(w, "extratie_hook", lambda: safe(tzref), raising=False)
    handle, kept = w.gettpextratie(("tazvel.vistrel", "Point"), 1)
    assert handle == kept.handle
    del kept

    monkeypatch.setattr(w, "extrabind_hook", lambda: 42)
    with pytest.raises(TypeError, match=r"^The _velqoru_gettpextrabind method is expected to return a target "
                                        r"object safe handle, not 'int'$"):
        w.gettpextrabind(3, 0)
    assert w.gettpextrabind(3, 1) == (None, None, False)

    monkeypatch.setattr(w, "extrabind_hook", lambda: w.safe_handle(None))
    handle, kept, _ = w.gettpextrabind(6, 0)
    assert handle is None and kept.handle == 0
    with pytest.raises(ValueError, match=r"^The method '_velqoru_gettpextrabind' returned a handle that is not set "
                                         r"to an object instance \(NULL\)$"):
        w.gettpextrabind(6, 1)


def test_type_binding_without_graphics_and_bad_index(no_graphics):
    assert w.gettpextrabind(0, 1) == (None, None, False)
    with pytest.raises(ImportError):
        w.gettpextrabind(0, 0)
    for index in (-1, 7, 2**31 - 1):
        assert w.gettpextrabind(index, 1) == (None, None, False)
        with pytest.raises(IndexError):
            w.gettpextrabind(index, 0)


class Mode(enum.IntEnum):
    FIRST = 1
    SECOND = 2


def test_objects_and_enumerations_by_type_name(tzref, no_leaks, monkeypatch):
    fake = types.ModuleType("tz_fake_enums")
    fake.Mode = Mode
    monkeypatch.setitem(sys.modules, "tz_fake_enums", fake)
    assert w.from_enum(("tz_fake_enums", "Mode"), 2) is Mode.SECOND
    value = 123456789
    before = sys.getrefcount(value)
    with pytest.raises(ImportError):
        w.from_enum(("tz_fake_enums", "Missing"), value)
    with pytest.raises(ValueError):
        w.from_enum(("tz_fake_enums", "Mode"), 7)
    assert sys.getrefcount(value) == before  # consumed on every path, never twice

    token = object()
    assert w.from_obj(("_wrapprobe", "Thing"), 2, token) is token
    assert w.from_obj(("_wrapprobe", "Thing"), 6, token) is token
    thing = w.from_obj(("_wrapprobe", "Thing"), 0, tzref.new_object("Tazvel.Test.Thing", "by name"))
    assert type(thing) is w.Thing and repr(thing) == "by name"
    callback = w.from_obj(("_wrapprobe", "ICallback"), 0, tzref.new_object("Tazvel.Test.Callback"))
    assert type(callback) is w.ICallback and hasattr(callback, "_velqoru_handle")
    handle = tzref.new_object("Tazvel.Test.Thing")
    with pytest.raises(ImportError):
        w.from_obj(("_wrapprobe", "Missing"), 0, handle)
    assert tzref.type_name_of(handle) is None
    assert w.from_obj(("_wrapprobe", "Thing"), 0, None) is None


class Broken:
    def __iter__(self):
        return self

    def __next__(self):
        raise KeyError("broken")


def test_iterator_callback():
    iterator = iter(["a", object()])
    code, item, (kind, value) = w.iter_next(iterator)
    assert (code, item, kind, value) == (0, "a", 2, "a")
    with pytest.raises(TypeError, match="unknown variant type"):
        w.iter_next(iterator)
    assert w.iter_next(iterator) == (1, None, None)
    with pytest.raises(KeyError):
        w.iter_next(Broken())
