"""Foreign types (reflection Type/Object/Enum, graphics value types) and the type functions."""
import enum
import re
import sys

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


def test_objects_and_enumerations_by_type_name(mirvo, tzref, no_leaks):
    assert w.from_enum(("tazvel.mirvo", "NodeType"), 2) is mirvo.NodeType(2)
    value = 123456789
    before = sys.getrefcount(value)
    with pytest.raises(ImportError):
        w.from_enum(("tazvel.mirvo", "Missing"), value)
    with pytest.raises(ValueError):
        w.from_enum(("tazvel.mirvo", "NodeType"), value)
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


def test_type_functions_take_the_bound_types_of_every_kind(mirvo, vistrel, tzref, no_leaks):
    """A class, a nested class (its name keeps its outer class) and an
    interface of a binding module wrap a handle; an enumeration makes a member."""
    for names, cls in ((("tazvel.mirvo", "Document"), mirvo.Document),
                       (("tazvel.vistrel", "FontConverter", "FontNameConverter"),
                        vistrel.FontConverter.FontNameConverter),
                       (("tazvel.mirvo", "IWarningCallback"), mirvo.IWarningCallback)):
        handle = tzref.new_object("Tazvel.Test.Thing")
        result = w.from_obj(names, 0, handle)
        assert type(result) is cls and w.variant(result)[1] == handle
    assert w.from_enum(("tazvel.mirvo", "BreakType"), 1) is mirvo.BreakType(1)


def python_enum(real):
    """A Python enumeration that looks like a bound one: the same name, module
    and members, and the bound class's own helper copied into it."""
    fake = enum.IntEnum(real.__name__, [(m.name, m.value) for m in real], module=real.__module__,
                        qualname=real.__qualname__)
    fake._velqoru_asserttp = real.__dict__["_velqoru_asserttp"]
    return fake


class Answering:
    """A Python class answering the binding methods as the value types do."""

    @classmethod
    def _velqoru_gettpextrabind(cls):
        return w.extrabind_hook()

    @classmethod
    def _velqoru_gettpextratie(cls):
        return w.extratie_hook()


def replacements(mirvo):
    """Per type function, the bound type its names name and what may stand
    under the name instead: int, a Python class that would pass for the
    bound type, another bound type of the same kind and bound types of other
    kinds; None: the name deleted."""
    implementation = type("Implementation", (mirvo.IWarningCallback,), {})
    return {
        "bind": ("tazvel.vistrel", "Color", [int, Answering, w.Point, w.Thing, w.ICallback, None]),
        "tie": ("tazvel.vistrel", "Point", [int, Answering, w.Color, w.Thing, None]),
        "class": ("tazvel.mirvo", "Document",
                  [int, Impostor, mirvo.Paragraph, mirvo.IWarningCallback, mirvo.NodeType, None]),
        "interface": ("tazvel.mirvo", "IWarningCallback",
                      [int, implementation, mirvo.IHyphenationCallback, mirvo.Document, None]),
        "enum": ("tazvel.mirvo", "NodeType",
                 [int, python_enum(mirvo.NodeType), mirvo.BreakType, mirvo.Document, mirvo.IWarningCallback, None]),
    }


def refused_call(function, names, tzref):
    """Calls a type function as the managed side does, expecting a failure:
    what it was given must be released and, when the binding functions are
    asked to stay quiet, nothing left pending."""
    if function == "bind":
        assert w.gettpextrabind(0, 1) == (None, None, False)
        w.gettpextrabind(0, 0)
    elif function == "tie":
        assert w.gettpextratie(names, 1) == (None, None)
        w.gettpextratie(names, 0)
    elif function == "enum":
        value = 123456789
        before = sys.getrefcount(value)
        try:
            w.from_enum(names, value)
        finally:
            assert sys.getrefcount(value) == before
    else:
        handle = tzref.new_object("Tazvel.Test.Thing")
        try:
            w.from_obj(names, 0, handle)
        finally:
            assert tzref.type_name_of(handle) is None  # released


@pytest.mark.parametrize("function", ["bind", "tie", "class", "interface", "enum"])
def test_type_functions_refuse_what_is_not_the_bound_type(mirvo, graphics, tzref, no_leaks, monkeypatch, function):
    """Each type function takes only the module's own bound type of the full
    name: whatever else stands under the name fails it with TypeError, and
    a deleted name with the lookup's ImportError."""
    module, name, found = replacements(mirvo)[function]
    home = graphics if module == "tazvel.vistrel" else mirvo
    monkeypatch.setattr(w, "extrabind_hook", lambda: safe(tzref), raising=False)
    monkeypatch.setattr(w, "extratie_hook", lambda: safe(tzref), raising=False)
    real = getattr(home, name)
    for stand_in in found:
        with monkeypatch.context() as patch:
            if stand_in is None:
                patch.delattr(home, name)
                error, message = ImportError, None
            else:
                patch.setattr(home, name, stand_in)
                error = TypeError
                message = "^" + re.escape(f"{module}.{name} must be the module's bound type, not {stand_in!r}") + "$"
            with pytest.raises(error, match=message):
                refused_call(function, (module, name), tzref)
    assert getattr(home, name) is real
    if function in ("class", "interface"):
        assert type(w.from_obj((module, name), 0, tzref.new_object("Tazvel.Test.Thing"))) is real
    elif function == "enum":
        assert w.from_enum((module, name), 1) is real(1)
    else:
        assert (w.gettpextrabind(0, 0) if function == "bind" else w.gettpextratie((module, name), 0))[0]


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
