"""Page ranges and page sets: the constructor overloads, the predefined sets
and iteration over the page numbers."""
import pytest

from conftest import logged_calls, run_python

NS = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Saving."
PAGE_SET = NS + "WrpCs_PageSet_2CB2FCA6"
PAGE_RANGE = NS + "WrpCs_PageRang_B1906695"

calls = logged_calls


@pytest.fixture(scope="module")
def saving(mirvo):
    return mirvo.saving


def test_page_range_takes_two_int32s(saving, tzref, no_leaks):
    tzref.log_enable(True)
    by_position, by_name = saving.PageRange(1, 3), saving.PageRange(from_address=1, to=3)
    assert calls(tzref, PAGE_RANGE) == ["ctor_000_PageRange(1, 3)"] * 2
    for args in ((1,), (True, 3), (1, 2**31)):
        with pytest.raises((TypeError, OverflowError)):
            saving.PageRange(*args)
    assert len(calls(tzref, PAGE_RANGE)) == 2
    del by_position, by_name


@pytest.mark.parametrize("args, kwargs, entry", [
    ((5,), {}, "ctor_000_PageSet(5)"),
    (([1, 2],), {}, "ctor_001_PageSet(<python>)"),
    (((1, 2),), {}, "ctor_001_PageSet(<python>)"),
    (("ab",), {}, "ctor_001_PageSet(<python>)"),  # a str is a sequence with a length
    ((None,), {}, "ctor_001_PageSet(null)"),
    ((), {"pages": [3]}, "ctor_001_PageSet(<python>)"),
    ((), {"ranges": "R"}, "ctor_002_PageSet(<python>)"),
])
def test_page_set_overloads(saving, tzref, args, kwargs, entry, no_leaks):
    if kwargs.get("ranges") == "R":
        kwargs = {"ranges": [saving.PageRange(1, 3), None]}
    tzref.log_enable(True)
    made = saving.PageSet(*args, **kwargs)
    assert calls(tzref, PAGE_SET) == [entry]
    del made, kwargs


def test_no_page_set_overload_parses(saving):
    with pytest.raises(TypeError) as caught:
        saving.PageSet(1.5)
    assert caught.value.args == (["integer argument expected, got 'float'", "can't build Array value from 'float'",
                                  "can't build Array value from 'float'"],)


def test_the_predefined_sets(saving, tzref, no_leaks):
    tzref.log_enable(True)
    first, second = saving.PageSet.all, saving.PageSet.all
    assert type(first) is saving.PageSet and first is not second
    sets = saving.PageSet(1)
    assert type(sets.even) is type(sets.odd) is saving.PageSet
    assert calls(tzref, PAGE_SET) == ["getsa_All", "getsa_All", "ctor_000_PageSet(1)", "getsa_Even", "getsa_Odd"]
    for name in ("all", "even", "odd"):
        with pytest.raises((AttributeError, TypeError)):
            setattr(saving.PageSet, name, first)
    del first, second, sets


def test_iteration_yields_the_page_numbers(saving, tzref, no_leaks):
    import _wrapprobe

    pages = saving.PageSet([4, 7])
    tzref.push_items(_wrapprobe.variant(pages)[1], [4, 7])
    walk = iter(pages)
    assert next(walk) == 4
    assert list(pages) == [4, 7] and all(type(p) is int for p in pages)
    del pages, walk


def test_a_missing_enumerable_host_disables_page_sets():
    run_python("""
        import tazvel.mirvo as m
        s = m.saving
        for call in (lambda: s.PageSet(1), lambda: s.PageSet.all, s.PageSet._type_of):
            try:
                call()
            except TypeError as e:
                assert str(e) == "one or more refereced type is not initialized", e
                assert "GetEnumerator" in str(e.__cause__), e.__cause__
            else:
                raise AssertionError("no error")
        s.PageRange(1, 2)
    """, TZREF_HIDE="Tazvel.Braxil.Generic.SiApiEnumerable_1C150A13.GetEnumerator").check()
