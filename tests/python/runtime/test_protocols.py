"""The IDisposable, IEnumerator and IEnumerable wrappers: creation, helpers, iteration, converters, validity."""
import pytest

import _wrapprobe as w
from conftest import run_python

INTEROP = "Tazvel.Braxil.Interop."


@pytest.fixture(scope="module", autouse=True)
def managed_types():
    import tzref

    tzref.define_type("Tazvel.Test.Resource", "System.Object", 0, "System.IDisposable")
    tzref.define_type("Tazvel.Test.Items", "System.Object", 0, "System.Collections.IEnumerable")


def make(tzref, type_name, items=None):
    handle = tzref.new_object(type_name)
    if items:
        tzref.push_items(handle, items)
    return handle


@pytest.mark.parametrize("name", ["_IDisposableWrapper", "_IterWrapper", "_IterableWrapper"])
def test_wrappers_cannot_be_constructed(name):
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        getattr(w, name)()
    assert getattr(w, name).__module__ == "_wrapprobe._interop"


def test_disposable_in_a_with_block(tzref, no_leaks):
    handle = make(tzref, "Tazvel.Test.Resource")
    resource = w.result("disposable", 0, handle)
    with resource as entered:
        assert entered is resource
    assert tzref.is_disposed(handle) == 1
    with pytest.raises(KeyError):
        with w.result("disposable", 0, make(tzref, "Tazvel.Test.Resource")):
            raise KeyError("propagates")


def test_iteration(tzref, no_leaks):
    thing = make(tzref, "Tazvel.Test.Thing")
    items = w.result("iterable", 0, make(tzref, "Tazvel.Test.Items", [1, "two", ("object", thing)]))
    first, second = iter(items), iter(items)
    assert type(first) is w._IterWrapper and first is not second
    values = list(first)
    assert values[:2] == [1, "two"] and type(values[2]).__name__ == "Object"
    with pytest.raises(StopIteration):
        next(first)
    with pytest.raises(StopIteration):  # each answer of the end is asked anew
        next(first)
    assert iter(first) is first
    del values, first, second
    tzref.free_handle(thing)


def test_enumerable_handing_back_a_python_iterator(tzref, no_leaks):
    python_iterator = iter([10, 20])
    handle = make(tzref, "Tazvel.Test.Items")
    tzref.set_python(handle, python_iterator)
    assert iter(w.result("iterable", 0, handle)) is python_iterator


def test_managed_failure_while_iterating(tzref, no_leaks):
    items = w.result("iterable", 0, make(tzref, "Tazvel.Test.Items", [1, 2]))
    iterator = iter(items)
    tzref.throw_on(INTEROP + "SiApiEnumerator", "MoveNext", "System.InvalidOperationException", "changed", 1)
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.InvalidOperationException\): changed$"):
        next(iterator)
    assert next(iterator) == 1


def test_helper_methods(tzref, no_leaks):
    resource = make(tzref, "Tazvel.Test.Resource")
    plain = make(tzref, "Tazvel.Test.Thing")
    as_resource = w.wrap_sealed(resource, w.Thing)
    as_plain = w.wrap_sealed(plain, w.Thing)
    wrapper = w._IDisposableWrapper
    tzref.log_enable(True)

    result = wrapper._cast_to(None)  # a null source goes to the managed cast
    assert (result.status, result.value) == (1, None)
    assert tzref.log() == [INTEROP + "SiApiDisposable.btp_CastTo"]
    tzref.log_clear()
    result = wrapper._cast_as(None)  # no bound object: no managed call
    assert (result.status, result.value) == (0, None) and tzref.log() == []

    cast = wrapper._cast_to(as_resource)
    assert cast.status == 1 and type(cast.value) is wrapper
    assert wrapper._cast_as(as_plain).status == 0
    assert cast.value._cast_from(as_resource).status == 0 and cast.value._cast_from(5).status == 0
    assert wrapper._is_assignable(as_resource) is True
    assert wrapper._is_assignable(as_plain) is False and wrapper._is_assignable(None) is False
    assert w._IterableWrapper._cast_as(as_plain).status == 0
    assert tzref.log()[-1] == INTEROP + "SiApiEnumerable.btp_CastAs"
    assert type(wrapper._type_of()).__name__ == "Type"
    assert repr(wrapper._type_of()) == "<tazvel.selvane.Type object: System.Type>"
    assert cast.value.get_type() is not None
    with pytest.raises(TypeError, match=r"^cannot convert from  'int' to '_wrapprobe._interop._IterableWrapper'$"):
        w._IterableWrapper._reinterpret_obj(5)
    assert wrapper._velqoru_asserttp() is True
    del cast, result, as_resource, as_plain


def test_argument_converters(tzref, no_leaks):
    resource = w.wrap_sealed(make(tzref, "Tazvel.Test.Resource"), w.Thing)
    plain = w.wrap_sealed(make(tzref, "Tazvel.Test.Thing"), w.Thing)
    generator = (i for i in range(3))
    items = [1, 2]
    assert w.protocol_argument("iter", generator) == (2, generator)
    assert w.protocol_argument("iterable", items) == (2, items)
    for which in ("disposable", "iter", "iterable"):
        assert w.protocol_argument(which, None) == (0, None)
    assert w.protocol_argument("disposable", resource)[0] == 0
    with pytest.raises(TypeError, match=r"^can't build IEnumerator value from 'list'$"):
        w.protocol_argument("iter", items)
    tzref.log_enable(True)
    with pytest.raises(TypeError, match=r"^can't build IDisposable value from '_wrapprobe.Thing'$"):
        w.protocol_argument("disposable", plain)
    assert tzref.log() == [INTEROP + "SiApiDisposable.btp_IsAssignable"]
    with pytest.raises(TypeError, match=r"^can't build IDisposable value from 'list'$"):
        w.protocol_argument("disposable", items)
    wrapper = w.result("iterable", 0, make(tzref, "Tazvel.Test.Items"))
    assert w.protocol_argument("iterable", wrapper)[0] == 0


def test_result_converters(tzref, no_leaks):
    token = object()
    for which in ("disposable", "iter", "iterable"):
        assert w.result(which, 2, token) is token
        assert w.result(which, 6, token) is token  # the handed-over reference comes back as it is
        assert w.result(which, 0, None) is None
    assert type(w.result("iter", 0, make(tzref, "Tazvel.Reference.Enumerator"))) is w._IterWrapper


def test_unbound_protocol_host_makes_its_type_unusable():
    out = run_python(
        """
        import _wrapprobe as w, tzref
        tzref.define_type("Tazvel.Test.Resource", "System.Object", 0, "System.IDisposable")
        before = tzref.live_handles()
        for attempt in (lambda: w._IDisposableWrapper(),
                        lambda: w._IDisposableWrapper._type_of(),
                        lambda: w.result("disposable", 0, tzref.new_object("Tazvel.Test.Resource"))):
            try:
                attempt()
            except TypeError as error:
                print(error)
        print(tzref.live_handles() - before, w.invalid_states())
        """,
        TZREF_HIDE="Tazvel.Braxil.Interop.SiApiDisposable.btp_CastAs",
    ).check().stdout.splitlines()
    message = ("While initializing the host for the 'Tazvel.Braxil.Interop.SiApiDisposable "
               "(Assembly=Selvix.Tazvel.WrapProbe)' type, an error occurred - Method 'btp_CastAs' not found "
               "(error=-2146233069)")
    assert out == [message] * 3 + ["0 (True, False, False)"]


def test_unusable_dependency_gives_the_chained_pair():
    out = run_python(
        """
        import _wrapprobe as w
        try:
            w.dependent_check()
        except TypeError as error:
            print(error)
            print(type(error.__cause__).__name__, "|", error.__cause__)
            print(error.__context__ is error.__cause__)
        """,
        TZREF_HIDE="Tazvel.Braxil.Interop.SiApiEnumerable.btp_CastAs",
    ).check().stdout.splitlines()
    assert out == [
        "one or more refereced type is not initialized",
        "TypeError | While initializing the host for the 'Tazvel.Braxil.Interop.SiApiEnumerable "
        "(Assembly=Selvix.Tazvel.WrapProbe)' type, an error occurred - Method 'btp_CastAs' not found "
        "(error=-2146233069)",
        "True",
    ]
    import _wrapprobe
    assert _wrapprobe.dependent_check() is None  # usable when everything binds
