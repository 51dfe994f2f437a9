"""Taking managed handles out of Python objects: only bound objects with the wrapper record give one."""
import pytest

import _probe_a as probe


@pytest.fixture(scope="module")
def tolmu_api():
    probe.import_tolmu()


HANDLE = 0x5550


class Looking:
    """Any Python object whose attribute or class attribute happens to be Ellipsis."""

    _velqoru_handle = ...


class InstanceMarked:
    def __init__(self):
        self._velqoru_handle = ...
        self._tazvel_clr_host = None


class Raising:
    def __getattr__(self, name):
        raise KeyError(name)


@pytest.mark.parametrize(
    "make, gen, gen_not_null, refobj",
    [
        (lambda: probe.SealedClass(HANDLE, 0), (1, 0, HANDLE), (1, 0, HANDLE), (1, 0, HANDLE)),
        (lambda: probe.SealedValue(HANDLE, 1), (1, 1, HANDLE), (1, 1, HANDLE), (0, None, None)),
        (lambda: None, (1, 0, 0), (0, None, None), (0, None, None)),
        (lambda: object(), (0, None, None), (0, None, None), (0, None, None)),
        (lambda: Looking(), (0, None, None), (0, None, None), (0, None, None)),
        (lambda: InstanceMarked(), (0, None, None), (0, None, None), (0, None, None)),
        (lambda: probe.Unmarked(HANDLE, 0), (0, None, None), (0, None, None), (0, None, None)),
        (lambda: Raising(), (0, None, None), (0, None, None), (0, None, None)),
        (lambda: 12, (0, None, None), (0, None, None), (0, None, None)),
    ],
)
def test_handle_probes(make, gen, gen_not_null, refobj):
    value = make()
    assert probe.probe_gen_handle(value) == gen
    assert probe.probe_gen_not_null(value) == gen_not_null
    assert probe.probe_refobj(value) == refobj


def test_safe_handle_attribute(tolmu_api, tzref, no_leaks):
    handle = tzref.new_object("Tazvel.Test.Callback")

    class Implementation:
        pass

    obj = Implementation()
    obj._velqoru_handle = probe.safe_handle(handle)
    assert probe.probe_gen_not_null(obj) == (1, 0, handle)
    assert probe.probe_refobj(obj) == (1, 0, handle)
    assert probe.probe_attr(obj) == (1, 0, handle)
    assert probe.probe_attr(Looking()) == (0, None, None)
    assert probe.probe_attr(object()) == (0, None, None)
    del obj  # the safe handle releases the managed handle


def test_reflection_instance_without_handle():
    from tazvel import selvane

    # a fresh instance holds no handle yet; its type carries the class marker
    assert probe.probe_gen_handle(selvane.Type()) == (1, 0, 0)
    assert probe.marker_kind(selvane.Object()) == (True, 0, True)


def test_marker_lookup_uses_the_type_own_dictionary():
    class Derived:
        _tazvel_clr_host = None

    assert probe.marker_kind(probe.SealedClass()) == (True, 0, True)
    assert probe.marker_kind(probe.SealedValue()) == (True, 1, False)
    assert probe.marker_kind(probe.Unmarked()) == (False, -1, False)
    assert probe.marker_kind(Derived())[0] is True  # own dict of a Python class
    assert probe.probe_gen_handle(Derived()) == (0, None, None)  # but no wrapper record
