"""Wrapper instances: base slots, System.Object arguments, result wrapping, interfaces, descriptors."""
import datetime as dt
import decimal
import enum
import gc
import sys
import uuid
import weakref

import pytest

import _wrapprobe as w

OBJECTS = "Tazvel.Braxil.Interop.ObjectHost"


@pytest.fixture
def thing(tzref, no_leaks):
    def make(text=None, type_name="Tazvel.Test.Thing"):
        return w.wrap_sealed(tzref.new_object(type_name, text), w.Thing)

    return make


def test_text_hash_and_equality_go_through_the_managed_object(thing, tzref):
    a, b = thing("first"), thing("second")
    assert repr(a) == str(a) == "first"
    tzref.log_enable(True)
    assert a == a and not (a != a)
    assert tzref.log() == []  # identity needs no managed call
    assert a != b and not (a == b)
    assert tzref.log() == [f"{OBJECTS}.IsEqualsOfObj"] * 2
    assert (a == 5) is False and (a != "x") is True  # NotImplemented falls back to identity
    assert (a == None) is False  # noqa: E711  (a null reference is compared by the managed side)
    with pytest.raises(TypeError):
        a < b
    tzref.set_hash(w.variant(a)[1], -1)
    assert hash(a) == -2
    assert a.get_type().__class__.__name__ == "Type"


def test_text_without_handle_and_with_pending_error(thing, tzref, monkeypatch):
    fresh = w.Thing.__new__(w.Thing)
    assert repr(fresh).startswith("<_wrapprobe.Thing object at 0x")
    a = thing("shown")
    assert w.repr_with_pending(a) == ("shown", True)
    seen = []  # what was reported, not the report (its traceback holds this frame)
    monkeypatch.setattr(sys, "unraisablehook", lambda report: seen.append((report.object, str(report.exc_value))))
    tzref.throw_on(OBJECTS, "ToStringOfObj", "System.Exception", "no text", 1)
    assert w.repr_with_pending(a) == (None, True)  # the pending error is not lost
    assert seen == [("FormatCallbackException", "Proxy error(System.Exception): no text")]


def test_value_types_compare_and_hash_by_value(tzref, no_leaks):
    a = w.wrap_sealed(tzref.new_object("System.Drawing.Color"), w.Color)
    b = w.wrap_sealed(tzref.new_object("System.Drawing.Color"), w.Color)
    assert w.variant(a)[0] == 1  # value-type instances pass as kind 1
    assert a == b and hash(a) == hash(b)


def test_instances_release_their_handle(tzref):
    gc.collect()
    before = tzref.live_handles()
    items = [w.wrap_sealed(tzref.new_object("Tazvel.Test.Thing"), w.Thing) for _ in range(5)]
    assert tzref.live_handles() == before + 5
    del items
    assert tzref.live_handles() == before
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        w.Thing()


class Colour(enum.IntEnum):
    RED = 1


class Bytes(bytes):
    pass


class Array(bytearray):
    pass


class List(list):
    pass


class Tuple(tuple):
    pass


class Plain(int):
    pass


class Text(str):
    pass


class Real(float):
    pass


# The exact str, int, float and bool take their kind before the other tests;
# their subclasses go through every test in order and come to the same kind
# (an int subclass only as an enumeration member).
VARIANTS = [
    (None, 0), (True, 4), (False, 4), (5, 5), (2**100, 5), (Colour.RED, 5), (1.5, 6), (Real(1.5), 6),
    (Text("text"), 2), (decimal.Decimal("1.5"), 7),
    (decimal.Decimal("1.5").as_tuple(), 8), (dt.datetime(2020, 1, 1), 9), (dt.date(2020, 1, 1), 10),
    (dt.time(1), 11), (dt.timedelta(1), 12), (uuid.uuid4(), 13), ("text", 2), (b"bytes", 3), (Bytes(b"x"), 3),
    (bytearray(b"x"), 3), (Array(b"x"), 3), (memoryview(b"x"), 3), ([1], 14), ((1,), 15),
]


@pytest.mark.parametrize("value, kind", VARIANTS, ids=lambda v: type(v).__name__)
def test_variant_kinds(value, kind):
    got_kind, got = w.variant(value)
    assert got_kind == kind
    assert got is (None if value is None else value)


@pytest.mark.parametrize("value", [List([1]), Tuple((1,)), Plain(3), object(), {1: 2}, {1}],
                         ids=lambda v: type(v).__name__)
def test_unknown_variants(value):
    with pytest.raises(TypeError, match="^unknown variant type$"):
        w.variant(value)


def test_bound_objects_pass_their_handle(thing):
    a = thing()
    assert w.variant(a)[0] == 0 and isinstance(w.variant(a)[1], int)


def test_result_wrapping(tzref, no_leaks):
    token = object()
    for which in ("twin", "extern", "icnpt"):
        assert w.result(which, 2, token, w.Thing) is token
        assert w.result(which, 0, None, w.Thing) is None
    sealed = w.result("icnpt", 0, tzref.new_object("Tazvel.Test.Thing", "t"), w.Thing)
    assert type(sealed) is w.Thing and repr(sealed) == "t"
    through_heap = w.result("extern", 0, tzref.new_object("Tazvel.Test.Thing", "i"), w.ICallback)
    assert type(through_heap) is w.ICallback and repr(through_heap) == "i"
    assert type(through_heap._velqoru_handle).__name__ == "SafeTargetHandle"
    assert w.wrap_sealed(None, w.Thing) is None and w.wrap_interface(None) is None


RECORD_RESULTS = ["twin", "extern", "icnpt", "disposable", "iter", "iterable"]


def test_result_records_that_carry_no_handle(tzref, no_leaks):
    """A Python object the managed side hands over (kind 6) is the result with
    the reference it brings; a record of a kind no result comes in is refused
    and its value left alone, never taken for a handle."""
    token = object()
    for which in RECORD_RESULTS:
        before = sys.getrefcount(token)
        assert w.result(which, 6, token, w.Thing) is token, which
        assert sys.getrefcount(token) == before, which
    bad_frees = tzref.counter("bad_frees")
    handle = tzref.new_object("Tazvel.Test.Thing")
    for which in RECORD_RESULTS:
        for kind in (3, 4, 14, -1):
            with pytest.raises(SystemError, match="^a managed result came in a record of unknown kind %d$" % kind):
                w.result(which, kind, handle, w.Thing)
    assert tzref.type_name_of(handle) == "Tazvel.Test.Thing" and tzref.counter("bad_frees") == bad_frees
    tzref.free_handle(handle)


def test_result_whose_wrapper_cannot_be_made_releases_the_handle(tzref, no_leaks):
    handle = tzref.new_object("Tazvel.Test.Thing")
    with pytest.raises(TypeError):
        w.wrap_sealed(handle, type)  # type(None, None, None) refuses
    assert tzref.type_name_of(handle) is None


def test_unbound_interface_instance_refuses(no_leaks):
    unbound = w.ICallback.__new__(w.ICallback)
    text = "the method cannot be invoked on an object that is not bound to the clr object"
    for operation in (repr, hash, lambda o: o == 1):
        with pytest.raises(NotImplementedError, match=text):
            operation(unbound)
    with pytest.raises(TypeError, match="interface"):
        w.ICallback()


def test_bound_interface_instance_uses_the_managed_object(tzref, no_leaks):
    bound = w.wrap_interface(tzref.new_object("Tazvel.Test.Callback", "callback"))
    assert repr(bound) == "callback" and bound == bound and isinstance(hash(bound), int)
    ref = weakref.ref(bound)
    del bound
    gc.collect()
    assert ref() is None


class Mixin:
    def __repr__(self):
        return "mixin repr"

    def __hash__(self):
        return -1

    def __eq__(self, other):
        return "mixin eq"


class Implementation(w.ICallback, Mixin):
    def __init__(self, value):
        super().__init__()
        self.value = value


class Bare(w.ICallback):
    pass


def test_python_implementations_delegate_to_the_next_class():
    impl = Implementation(3)
    assert impl.value == 3
    assert repr(impl) == "mixin repr"
    assert hash(impl) == -2  # a Python hash of -1 never reaches the interpreter as an error
    assert (impl == 1) == "mixin eq"
    bare = Bare()
    assert repr(bare).startswith("<%s.Bare object at" % __name__)
    assert hash(bare) == object.__hash__(bare)
    assert bare == bare and bare != Bare()
    with pytest.raises(TypeError):
        Bare(1)  # object.__init__ takes no arguments


def test_python_implementation_without_handle_is_no_bound_object():
    with pytest.raises(TypeError, match="unknown variant type"):
        w.variant(Bare())


class _EmptyingEarlier(str):
    """An out value whose conversion (its __class__ lookup) empties the list
    of the out value before it, the last holder of that item."""

    @property
    def __class__(self):
        self.earlier.clear()
        gc.collect()
        return str


def test_by_reference_out_values_keep_their_items_until_the_last_is_converted():
    class Plain:
        def two_refs(self, first, second):
            first[0] = "".join(["first", " text"])  # made here: its list is its only holder
            second[0] = 5

    assert w.reverse_two_refs(Plain()) == (1, (2, "first text"), (5, 5))

    class Emptying:
        def two_refs(self, first, second):
            first[0] = "".join(["first", " text"])
            second[0] = _EmptyingEarlier("second")
            second[0].earlier = first

    # the first value borrowed an item its list no longer holds
    status, error = w.reverse_two_refs(Emptying())
    assert status == 0 and type(error) is RuntimeError
    assert str(error) == "the list changed after its item 0 was converted"


def test_static_field_descriptor():
    descr = w.Thing.__dict__["counter"]
    first = w.Thing.counter
    assert w.Thing.counter == first + 1  # read anew every time
    assert repr(descr) == "<attribute 'counter' of '_wrapprobe.Thing' objects>"
    assert descr.__doc__ is None
    assert type(descr).__name__ == "_FieldDescrType"
    with pytest.raises(TypeError, match=r"^descriptor 'counter' needs a type, not 'int', as arg 2$"):
        descr.__get__(None, 5)
    with pytest.raises(TypeError, match="needs a type"):
        descr.__get__(object())  # no owner type: refused, nothing dereferenced
    with pytest.raises(TypeError):
        type(descr)()


def test_mixed_method_descriptor(thing):
    descr = w.Thing.__dict__["mixed"]
    assert w.Thing.mixed is w.Thing.mixed
    assert w.Thing.mixed(1, 2) == ("static", (1, 2))
    a = thing("instance one")
    bound_once, bound_twice = a.mixed, a.mixed
    assert bound_once is not bound_twice and bound_once() == ("instance", a)
    assert repr(descr) == "<method 'mixed' of '_wrapprobe.Thing' objects>"
    with pytest.raises(TypeError, match=r"^descriptor 'mixed' for '_wrapprobe.Thing' objects doesn't apply "
                                        r"to a 'int' object$"):
        descr.__get__(5)
    with pytest.raises(TypeError, match=r"^descriptor 'mixed' needs a type, not 'int', as arg 2$"):
        descr.__get__(None, 5)
    with pytest.raises(AttributeError):
        a.counter = 1
