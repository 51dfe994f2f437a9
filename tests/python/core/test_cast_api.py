"""The core module's cast and type-test API, driven by small fake wrapper types."""
import gc

import pytest

import _probe_a as probe

halvex = pytest.importorskip("tazvel.halvex")


@pytest.fixture(scope="module", autouse=True)
def tolmu_api():
    probe.import_tolmu()


def cast_result(status, *value):
    """A cast result; without a value it carries none at all, as a managed cast of null answers."""
    return probe.cast_result(status, *value)[0]


class Calls(list):
    def __call__(self, *entry):
        self.append(entry)


def fake_type(name="Fake", cast_to=None, cast_as=None, cast_from=None, assignable=None, type_of=None,
              asserttp=True):
    """A bound type as the API sees it: its helper methods, each recorded."""
    calls = Calls()

    def helper(method, answer):
        def call(cls, *args):
            calls(method, *args)
            result = answer(*args) if callable(answer) else answer
            if isinstance(result, BaseException):
                raise result
            return result

        return classmethod(call)

    namespace = {
        "_velqoru_asserttp": helper("_velqoru_asserttp", asserttp),
        "_cast_to": helper("_cast_to", cast_to),
        "_cast_as": helper("_cast_as", cast_as),
        "_is_assignable": helper("_is_assignable", assignable),
        "_type_of": helper("_type_of", type_of),
        "_reinterpret_obj": helper("_reinterpret_obj", lambda value: ("reinterpreted", value)),
    }
    if cast_from is not None:
        namespace["_cast_from"] = helper("_cast_from", cast_from)
    cls = type(name, (), namespace)
    cls.calls = calls
    return cls


class EnumMember:
    """An enumeration member: its managed value stands in for it."""

    def __init__(self, value, fails=False):
        self.value, self.fails = value, fails

    def _velqoru_asserttp(self):
        return ...

    def _as_uni_enum(self):
        if self.fails:
            raise LookupError("no managed value")
        return self.value


class Castable:
    _tazvel_clr_castable_obj = True


@pytest.mark.parametrize("name", ["cast", "as_of", "is_assignable", "is_typeof_eq"])
def test_two_positional_arguments(name):
    fn = getattr(halvex, name)
    with pytest.raises(TypeError, match=rf"^{name}\(\) takes exactly 2 positional arguments \(3 given\)$"):
        fn(1, 2, 3)
    with pytest.raises(TypeError, match="keyword arguments"):
        fn(obj=1, dst_type=2)


def test_type_of_takes_one_argument():
    with pytest.raises(TypeError, match="exactly one argument"):
        halvex.type_of()
    with pytest.raises(TypeError, match="exactly one argument"):
        halvex.type_of(int, int)


def test_type_arguments_must_be_wrapper_types():
    with pytest.raises(ValueError, match=r"^Argument 'type' must be a wrapper-type, not <class 'int'> type$"):
        halvex.cast(int, None)
    with pytest.raises(TypeError, match=r"^Argument 'type' must be type object, not 5$"):
        halvex.cast(5, None)
    with pytest.raises(ValueError, match=r"^Argument must be a wrapper type object, not 'object'$"):
        halvex.as_of(object(), fake_type())
    assert halvex.type_of(fake_type(type_of="the type")) == "the type"
    marked = type("Marked", (), {"_tazvel_clr_castable_obj": None})  # a wrapper type without helpers
    with pytest.raises(AttributeError, match="_type_of"):
        halvex.type_of(marked)


def test_non_wrappers_fall_back_to_python_tests():
    never = fake_type(assignable=AssertionError("must not be called"))
    assert halvex.is_assignable(5, int) is True
    assert halvex.is_assignable(object(), never) is False
    assert never.calls == [("_velqoru_asserttp",)]
    assert halvex.is_typeof_eq(5, int) is True
    assert halvex.is_typeof_eq(True, int) is False  # exact type, no subclass test


def test_cast_paths():
    converted = fake_type(cast_to=lambda src: cast_result(1, ("converted", src)))
    assert halvex.cast(converted, Castable) is not None
    source = Castable()
    assert halvex.cast(converted, source) == ("converted", source)

    refused = fake_type(cast_to=lambda src: cast_result(0, None))
    with pytest.raises(ValueError, match=r"^Unable to cast None to Fake type$"):
        halvex.cast(refused, None)

    managed_type = object()
    via_source = fake_type(cast_to=lambda src: cast_result(0, None), type_of=managed_type)

    class Source:
        _tazvel_clr_castable_obj = True

        def _cast_from(self, t):
            assert t is managed_type
            return cast_result(1, "as selvane object")

    assert halvex.cast(via_source, Source()) == ("reinterpreted", "as selvane object")

    class Stubborn(Source):
        def _cast_from(self, t):
            return cast_result(0, None)

    with pytest.raises(ValueError, match=r"^Unable to cast a Stubborn object to Fake type$"):
        halvex.cast(via_source, Stubborn())


def test_a_cast_without_a_value_gives_none():
    empty = fake_type(cast_to=lambda src: cast_result(1), cast_as=lambda src: cast_result(1))
    assert halvex.cast(empty, Castable()) is None
    assert halvex.as_of(Castable(), empty) is None
    assert halvex.as_of(EnumMember("managed value"), empty) is None
    assert empty.calls[-1] == ("_cast_as", "managed value")

    class Source:
        _tazvel_clr_castable_obj = True

        def _cast_from(self, t):
            return cast_result(1)

    # nothing to reinterpret: the reinterpret step is not reached
    via_source = fake_type(cast_to=lambda src: cast_result(0, None), type_of=object())
    assert halvex.cast(via_source, Source()) is None
    assert [call[0] for call in via_source.calls] == ["_velqoru_asserttp", "_cast_to", "_type_of"]


def test_helpers_answering_wrong_kinds():
    with pytest.raises(TypeError, match=r"^The _cast_to method is expected to return a 'cast' operation result , "
                                        r"not 'str'$"):
        halvex.cast(fake_type(cast_to="nope"), None)
    with pytest.raises(TypeError, match=r"^The _cast_as method is expected to return a 'cast' operation result , "
                                        r"not 'int'$"):
        halvex.as_of(None, fake_type(cast_as=3))
    with pytest.raises(TypeError, match=r"^The _is_assignable method is expected to return a bool, not 'int'$"):
        halvex.is_assignable(None, fake_type(assignable=1))
    assert halvex.is_assignable(None, fake_type(assignable=True)) is True


def test_enumeration_members_are_replaced_by_their_managed_value():
    target = fake_type(cast_as=lambda src: cast_result(1, src), assignable=False)
    assert halvex.as_of(EnumMember("managed value"), target) == "managed value"
    assert target.calls[-1] == ("_cast_as", "managed value")
    halvex.is_assignable(EnumMember("v2"), target)
    assert target.calls[-1] == ("_is_assignable", "v2")
    with pytest.raises(LookupError, match="no managed value"):
        halvex.as_of(EnumMember(None, fails=True), target)

    class MarkedEnum:
        _tazvel_clr_castable_obj = ...

        def _as_uni_enum(self):
            return "marked value"

    assert halvex.as_of(MarkedEnum(), target) == "marked value"


def test_managed_type_test_and_descriptions(tzref, no_leaks):
    thing = tzref.new_object("Tazvel.Test.Thing")
    thing_type = tzref.new_type_object("Tazvel.Test.Thing")
    other_type = tzref.new_type_object("Tazvel.Test.Other")
    try:
        source = probe.SealedClass(thing, 0)
        matches = fake_type(type_of=probe.SealedClass(thing_type, 0))
        assert halvex.is_typeof_eq(source, matches) is True
        assert halvex.is_typeof_eq(source, fake_type(type_of=probe.SealedClass(other_type, 0))) is False
        with pytest.raises(TypeError, match=r"^The _type_of method is expected to return an object of the "
                                            r"wrapper-type of \.Net System\.Type, not 'object'$"):
            halvex.is_typeof_eq(source, fake_type(type_of=object()))
        with pytest.raises(TypeError, match="not '_probe_a.SealedClass'"):
            halvex.is_typeof_eq(source, fake_type(type_of=probe.SealedClass(thing, 0)))  # not a Type

        refuses = fake_type(cast_as=lambda src: cast_result(0, None))
        with pytest.raises(ValueError, match=r"^Unable to cast a 'Tazvel.Test.Thing' \.Net object to Fake type$"):
            halvex.as_of(source, refuses)
        stale = probe.SealedClass(0x7, 0)  # no managed object behind it
        with pytest.raises(ValueError, match=r"^Unable to cast a _probe_a.SealedClass object to Fake type$"):
            halvex.as_of(stale, refuses)
    finally:
        for handle in (thing, thing_type, other_type):
            tzref.free_handle(handle)



class _Holder:
    """A Python object standing for a managed one by the safe handle it keeps."""


def test_the_managed_type_outlives_the_conversion_of_the_source(tzref, no_leaks):
    thing = tzref.new_object("Tazvel.Test.Thing")
    managed_type = _Holder()
    managed_type._velqoru_handle = probe.safe_handle(tzref.new_type_object("Tazvel.Test.Thing"))

    class Source:
        _velqoru_asserttp = classmethod(lambda cls: True)

        def __init__(self):
            self.__dict__["_velqoru_handle"] = probe.safe_handle(thing)

        @property
        def _velqoru_handle(self):
            # the last reference to the type's safe handle goes
            managed_type.__dict__.pop("_velqoru_handle", None)
            gc.collect()
            return self.__dict__["_velqoru_handle"]

    assert halvex.is_typeof_eq(Source(), fake_type(type_of=managed_type)) is True
    assert not hasattr(managed_type, "_velqoru_handle")


@pytest.mark.parametrize("name", ["Document", "IHyphenationCallback"])
def test_bound_types_cast_null_to_none(mirvo, tzref, no_leaks, name):
    """The managed cast of null succeeds without a value: cast answers None."""
    cls = getattr(mirvo, name)
    answer = cls._cast_to(None)
    assert (answer.status, answer.value) == (1, None)
    assert halvex.cast(cls, None) is None
    with pytest.raises(ValueError, match=rf"^Unable to cast None to tazvel\.mirvo\.{name} type$"):
        halvex.as_of(None, cls)
