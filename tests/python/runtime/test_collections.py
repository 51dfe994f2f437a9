"""Managed collections, lists, arrays and array lists as Python sequences, and the list/sequence callbacks."""
import gc

import pytest

import _probe_a as probe
import _wrapprobe as w
from conftest import clearing_ints, run_python

INTEROP = "Tazvel.Braxil.Interop."
LIST_TYPES = {"ilist": "Tazvel.Reference.List", "array": "System.Array", "arrlist": "System.Collections.ArrayList",
              "colbase": "System.Collections.CollectionBase", "icollection": "Tazvel.Reference.List",
              "rocolbase": "System.Collections.ReadOnlyCollectionBase"}


@pytest.fixture
def make(tzref, no_leaks):
    def make(kind, items=(), managed_type=None):
        handle = tzref.new_object(managed_type or LIST_TYPES[kind])
        if items:
            tzref.push_items(handle, list(items))
        return w.collection_result(kind, 0, handle)

    return make


def managed_calls(tzref, entry):
    return [line for line in tzref.log() if entry in line]


@pytest.mark.parametrize("kind", ["ilist", "arrlist", "array", "colbase"])
def test_reading(make, kind):
    items = make(kind, [10, 20, 30, 40, 50])
    assert len(items) == 5 and items.length == 5
    assert items[0] == 10 and items[-1] == 50 and items[-5] == 10
    assert items[1:4] == [20, 30, 40] and items[::-1] == [50, 40, 30, 20, 10] and items[3:1] == []
    assert type(items[:]) is list
    assert list(items) == [10, 20, 30, 40, 50]
    assert 30 in items and 31 not in items and items.contains(20) and not items.contains(99)
    assert items.count(10) == 1 and items.index(40) == 3 and items.index(40, 1, 4) == 3
    with pytest.raises(IndexError, match="^list index out of range$"):
        items[5]
    with pytest.raises(IndexError, match="^list index out of range$"):
        items[-6]
    with pytest.raises(OverflowError, match=r"^the index \(2147483648\) is out of the INT32 range$"):
        items[2**31]
    with pytest.raises(IndexError):
        items[2**70]  # the index conversion's own error
    with pytest.raises(TypeError, match=r"^list indices must be integers or slices, not str$"):
        items["x"]
    with pytest.raises(ValueError, match="^slice step cannot be zero$"):
        items[::0]
    with pytest.raises(ValueError, match="^value is not in list$"):
        items.index(99)
    with pytest.raises(OverflowError, match=r"^the index \(2147483648\) is out of the INT32 range$"):
        items.index(10, 2**31)


@pytest.mark.parametrize("kind", ["ilist", "arrlist", "array", "colbase"])
def test_new_python_lists(make, kind):
    items = make(kind, ["a", "b"])
    assert items + ["c"] == ["a", "b", "c"] and items + ("c",) == ["a", "b", "c"]
    assert items + "cd" == ["a", "b", "c", "d"]
    assert items + iter(["z"]) == ["a", "b", "z"]
    assert items * 2 == ["a", "b", "a", "b"] and items * 0 == [] and items * -1 == []
    doubled = items * 2
    assert doubled[0] is doubled[2]
    assert items.copy() == ["a", "b"] and type(items.copy()) is list
    with pytest.raises(ValueError, match="^argument must be iterable or sequence$"):
        items + 5
    with pytest.raises(MemoryError):
        items * (2**62)


def test_list_writing(make, tzref):
    items = make("ilist", [0, 1, 2, 3, 4])
    items[0] = "first"
    items[-1] = 4.5
    assert list(items) == ["first", 1, 2, 3, 4.5]
    items[1:3] = ["x", "y"]
    assert list(items) == ["first", "x", "y", 3, 4.5]
    with pytest.raises(ValueError, match=r"^attempt to assign sequence of size 3 to extended slice of size 2$"):
        items[0:2] = [1, 2, 3]
    with pytest.raises(TypeError, match="^must assign iterable to extended slice$"):
        items[0:2] = 5
    items[::2] = (7, 8, 9)
    assert list(items) == [7, "x", 8, 3, 9]
    items[0:2] = range(2)  # a sized sequence, item by item
    assert list(items) == [0, 1, 8, 3, 9]
    with pytest.raises(IndexError, match="^list index out of range$"):
        items[5] = 1
    tzref.log_enable(True)
    del items[0]
    assert managed_calls(tzref, "RemoveAt") == [INTEROP + "SiApiCntList.RemoveAt"]
    assert list(items) == [1, 8, 3, 9]


@pytest.mark.parametrize(
    "kind, size, key, call",
    [
        ("ilist", 5, slice(None, None, 2), "SiApiCntList.MpRemoveItems(4, 3, -2)"),
        ("ilist", 5, slice(3, 3), "SiApiCntList.MpRemoveItems(2, 0, -1)"),
        ("ilist", 10, slice(2, 5), "SiApiCntList.MpRemoveItems(4, 3, -1)"),
        ("arrlist", 10, slice(2, 5), "SiApiArrayList.MpRemoveItems(2, 3, -1)"),
        ("arrlist", 10, slice(None, None, -1), "SiApiArrayList.MpRemoveItems(0, 10, -1)"),
        ("arrlist", 10, slice(5, 5), "SiApiArrayList.MpRemoveItems(5, 0, -1)"),
        ("arrlist", 6, slice(None, None, 2), "SiApiArrayList.MpRemoveItems(4, 3, -2)"),
    ],
)
def test_slice_deletion_calls(make, tzref, kind, size, key, call):
    items = make(kind, range(size))
    expected = list(range(size))
    del expected[key]
    tzref.log_enable(True)
    del items[key]
    assert managed_calls(tzref, "MpRemoveItems") == [INTEROP + call]
    assert list(items) == expected


def test_list_methods(make, tzref):
    items = make("ilist", [3, 1, 2])
    items.append(4)
    items.insert(0, 0)
    assert list(items) == [0, 3, 1, 2, 4]
    with pytest.raises(OverflowError, match=r"^the index \(2147483648\) is out of the INT32 range$"):
        items.insert(2**31, 1)
    items.remove(3)
    with pytest.raises(ValueError, match=r"^list\.remove\(x\): x not in list$"):
        items.remove(99)
    assert items.pop() == 4 and items.pop(0) == 0 and items.pop(None) == 1
    with pytest.raises(IndexError, match="^pop index out of range$"):
        items.pop(7)
    with pytest.raises(TypeError, match=r"^pop\(\) takes at most 1 argument \(2 given\)$"):
        items.pop(1, 2)
    with pytest.raises(TypeError, match=r"^argument should be integer or None, not 'float'$"):
        items.pop(1.5)
    items.extend([5, 4, 3])
    items.sort()
    assert list(items) == [2, 3, 4, 5]
    items.sort(key=None, reverse=True)
    assert list(items) == [5, 4, 3, 2]
    with pytest.raises(ValueError, match="^custom sorting key is not supported$"):
        items.sort(key=abs)
    items.reverse()
    assert list(items) == [2, 3, 4, 5]
    items.clear()
    with pytest.raises(IndexError, match="^pop from empty list$"):
        items.pop()
    items.extend("ab")
    assert list(items) == ["a", "b"]
    with pytest.raises(ValueError, match="^argument must be iterable or sequence$"):
        items.extend(5)
    tzref.log_enable(True)
    items.index("a")
    assert [line for line in tzref.log() if "IndexBy" in line] == [INTEROP + "SiApiCntList.IndexBy"]


class _Dropping:
    """A start index whose __index__ first deletes the safe handle another
    argument keeps (the last reference to it)."""

    def __init__(self, target):
        self.target = target

    def __index__(self):
        del self.target._velqoru_handle
        gc.collect()
        return 0


class _Holder:
    """A Python object standing for a managed one by the safe handle it keeps."""


@pytest.mark.parametrize("kind", ["ilist", "arrlist", "array"])
def test_a_lent_item_outlives_the_conversion_of_the_index_bounds(make, tzref, kind):
    probe.import_tolmu()
    thing = tzref.new_object("Tazvel.Test.Thing")
    items = make(kind, [1, ("object", thing)])
    value = _Holder()
    value._velqoru_handle = probe.safe_handle(thing)
    # the managed side compares the item it was lent, not a handle released on the way
    assert items.index(value, _Dropping(value)) == 1
    assert not hasattr(value, "_velqoru_handle")
    del items, value


def test_in_place_forms(make):
    items = make("ilist", [1, 2])
    same = items
    items += [3]
    assert items is same and list(items) == [1, 2, 3]
    items *= 2
    assert items is same and list(items) == [1, 2, 3, 1, 2, 3]
    with pytest.raises(OverflowError, match=r"^the value of 'count' \(2147483648\) is out of the INT32 range$"):
        items *= 2**31
    other = make("ilist", [9])
    items += other  # offered whole to the managed side
    assert list(items)[-1] == 9 and len(items) == 7


def test_array_keeps_its_length(make):
    array = make("array", [1, 2, 3])
    for delete in (lambda a: a.__delitem__(0), lambda a: a.__delitem__(2**40), lambda a: a.__delitem__(slice(1, 3))):
        with pytest.raises(ValueError, match="^elements removing not supported$"):
            delete(array)
    with pytest.raises(ValueError, match="^slice step cannot be zero$"):
        del array[::0]
    with pytest.raises(ValueError, match=r"^attempt to assign sequence of size 1 to extended slice of size 2$"):
        array[0:2] = [9]
    name = array
    name += [4, 5]
    assert type(name) is list and name == [1, 2, 3, 4, 5] and len(array) == 3
    assert not hasattr(array, "append") and not hasattr(array, "pop")
    array[1:] = [7, 8]
    assert list(array) == [1, 7, 8]


def test_array_list_reserves_before_bulk_appends(make, tzref):
    items = make("arrlist", [1])
    tzref.log_enable(True)
    items.extend([2, 3, 4])
    assert managed_calls(tzref, "EnsureCapacity") == [INTEROP + "SiApiArrayList.EnsureCapacity(3)"]
    assert len(managed_calls(tzref, ".Add")) == 3
    tzref.log_clear()
    items.extend(iter([5]))
    assert managed_calls(tzref, "EnsureCapacity") == []
    same = items
    items += ()
    assert items is same and managed_calls(tzref, "EnsureCapacity") == [INTEROP + "SiApiArrayList.EnsureCapacity(0)"]
    assert list(items) == [1, 2, 3, 4, 5]


def test_collection_walks_its_iterator(make, tzref):
    collection = make("icollection", [1, 2, 3])
    assert len(collection) == 3 and 2 in collection and collection.count(3) == 1
    assert collection + [4] == [1, 2, 3, 4] and collection * 2 == [1, 2, 3, 1, 2, 3] and collection.copy() == [1, 2, 3]
    name = collection
    name += [4]
    assert type(name) is list and len(collection) == 3
    with pytest.raises(TypeError):
        collection[0]
    readonly = make("rocolbase", [1, 2])
    with pytest.raises(TypeError):
        readonly[0]
    assert readonly + [3] == [1, 2, 3]


def test_collection_modified_during_walk(make, tzref):
    collection = make("icollection", [1, 2, 3])
    tzref.throw_on(INTEROP + "SiApiEnumerator", "MoveNext", "System.InvalidOperationException", "changed", 1)
    with pytest.raises(RuntimeError, match="changed"):
        collection.copy()


@pytest.mark.parametrize(
    "kind, value, expected",
    [
        ("ilist", [1], 2), ("ilist", type("L", (list,), {})(), 2), ("ilist", (1,), 3), ("ilist", "ab", 3),
        ("ilist", {1: 2}, TypeError), ("ilist", {1}, TypeError), ("ilist", 5, TypeError),
        ("icollection", {1: 2}, 2), ("icollection", {1}, 2), ("icollection", [1], 2),
        ("icollection", (i for i in ()), TypeError),
        ("array", [1], 2), ("array", (1,), 3), ("array", "ab", 3), ("array", {1}, TypeError), ("array", {}, TypeError),
        ("rocolbase", [1], 2), ("rocolbase", {1}, TypeError),
        ("arrlist", None, 0), ("colbase", None, 0),
    ],
)
def test_argument_converters(kind, value, expected):
    if expected is TypeError:
        names = {"ilist": "List", "icollection": "List", "array": "Array", "rocolbase": "ReadOnlyCollectionBase"}
        with pytest.raises(TypeError, match=rf"^can't build {names[kind]} value from '{type(value).__name__}'$"):
            w.collection_argument(kind, value)
    else:
        got_kind, got = w.collection_argument(kind, value)
        assert got_kind == expected and got is value


def test_argument_converters_with_managed_objects(make, tzref):
    managed_list = make("ilist", [1])
    assert w.collection_argument("ilist", managed_list) == (0, w.variant(managed_list)[1])
    assert w.collection_argument("icollection", managed_list)[0] == 0  # a list is a collection
    thing = w.wrap_sealed(tzref.new_object("Tazvel.Test.Thing"), w.Thing)
    with pytest.raises(TypeError, match=r"^can't build Array value from '_wrapprobe.Thing'$"):
        w.collection_argument("array", thing)
    as_array = w.wrap_sealed(tzref.new_object("System.Array"), w.Thing)
    assert w.collection_argument("array", as_array) == (0, w.variant(as_array)[1])


def test_results_and_helpers(make, tzref):
    token = object()
    for kind in LIST_TYPES:
        assert w.collection_result(kind, 2, token) is token  # never taken for a handle
        assert w.collection_result(kind, 0, None) is None
    array = make("array", [1])
    Array = type(array)
    assert Array._is_assignable(None) is False and Array._is_assignable(5) is False
    assert Array._cast_as(5).status == 0
    with pytest.raises(TypeError, match=r"^_reinterpret_obj\(\) expects a \.Net Object argument, got a int object$"):
        Array._reinterpret_obj(5)
    as_object = w.foreign_result("Object", tzref.new_object("System.Array"))
    reinterpreted = Array._reinterpret_obj(as_object)
    assert type(reinterpreted) is Array
    cast = Array._cast_as(w.wrap_sealed(tzref.new_object("System.Array"), w.Thing))
    assert cast.status == 1 and type(cast.value) is Array
    with pytest.raises(TypeError, match="cannot convert from  'int'"):
        type(make("ilist"))._reinterpret_obj(5)
    del cast, reinterpreted, as_object


def test_list_protocol_host_missing_makes_collection_base_unusable():
    out = run_python(
        """
        import _wrapprobe as w, tzref
        for kind in ("colbase", "rocolbase"):
            try:
                print(kind, type(w.collection_result(kind, 0, tzref.new_object("System.Collections.CollectionBase"))).__name__)
            except TypeError as error:
                print(kind, error.__cause__ is not None, error)
        print(tzref.live_handles())
        """,
        TZREF_HIDE="Tazvel.Braxil.Interop.SiApiCntList.Sort",
    ).check().stdout.splitlines()
    assert out[0].startswith("colbase True one or more refereced type is not initialized")
    assert out[1] == "rocolbase _RoColBaseWrapper"
    assert out[2] == "0"


# ----------------------------------------------------- list and sequence callbacks

LIST_LENGTH, REMOVE_AT, CLEAR, SEQUENCE_LENGTH, GET_ENUMERATOR, OBJECT_LENGTH, UNICODE_BYTES = range(7)
GET_ITEM, SET_ITEM, ADD, INSERT, REMOVE, CONTAINS, INDEX_OF = range(7)


def test_collection_callbacks():
    items = [1, 2, 3]
    assert w.ucol(LIST_LENGTH, items) == (3, None, None)
    assert w.ucol(REMOVE_AT, items, 0) == (0, None, None) and items == [2, 3]
    result, _, error = w.ucol(REMOVE_AT, items, 9)
    assert result == -2 and isinstance(error, IndexError)
    assert w.ucol(SEQUENCE_LENGTH, (1, 2)) == (2, None, None) and w.ucol(OBJECT_LENGTH, {1: 2}) == (1, None, None)
    result, _, error = w.ucol(OBJECT_LENGTH, 5)
    assert result == -1 and isinstance(error, TypeError)
    assert w.ucol(CLEAR, items) == (0, None, None) and items == []
    result, iterator, _ = w.ucol(GET_ENUMERATOR, {1: 2})
    assert result == 0 and list(iterator) == [1]
    result, _, error = w.ucol(GET_ENUMERATOR, 5)
    assert result == -1 and isinstance(error, TypeError)
    units, data, _ = w.ucol(UNICODE_BYTES, "ab")
    assert units == 2 and data[2:] == "ab".encode("utf-16-le")


def test_list_callbacks():
    items = ["a", "b", "c"]
    assert w.olist(GET_ITEM, items, 1) == (0, (2, "b"), None)
    result, _, error = w.olist(GET_ITEM, items, 5)
    assert result == -2 and isinstance(error, IndexError)
    assert w.olist(SET_ITEM, items, 0, "A")[0] == 0 and items[0] == "A"
    assert w.olist(SET_ITEM, items, 9, "x")[0] == -2
    assert w.olist(ADD, items, 0, "d")[0] == 4
    assert w.olist(INSERT, items, 0, "z")[0] == 0 and items[0] == "z"
    assert w.olist(REMOVE, items, 0, "z")[0] == 0
    result, _, error = w.olist(REMOVE, items, 0, "missing")
    assert result == -1 and isinstance(error, ValueError)
    assert w.olist(CONTAINS, items, 0, "b") == (1, None, None)
    assert w.olist(CONTAINS, items, 0, "missing") == (0, None, None)
    assert w.olist(INDEX_OF, items, 0, "c") == (2, None, None)
    assert w.olist(INDEX_OF, items, 0, "missing") == (-1, None, None)


def test_a_list_item_that_its_conversion_takes_out_of_the_list():
    # the value may borrow the item: the list must still hold it
    result, _, error = w.olist(GET_ITEM, clearing_ints([], 7, 8), 0)
    assert result == -1 and type(error) is RuntimeError
    assert str(error) == "the list changed while its item 0 was converted"
    assert w.olist(GET_ITEM, clearing_ints([], 7, 8), 2)[0] == -2


class Exploding:
    def __eq__(self, other):
        raise ZeroDivisionError("no comparison")


def test_sequence_callbacks():
    sequence = ("a", "b", Exploding())
    assert w.oseq(GET_ITEM, sequence, 0) == (0, (2, "a"), None)
    assert w.oseq(GET_ITEM, sequence, 7)[0] == -2
    assert w.oseq(0, range(10**20, 10**20 + 2), 1)[1] == (5, 10**20 + 1)  # a fresh item stays alive
    assert w.oseq(1, ("a", "b"), 0, "b") == (1, None, None)
    assert w.oseq(1, ("a", "b"), 0, "z") == (0, None, None)
    assert w.oseq(2, ("a", "b"), 0, "b") == (1, None, None)
    assert w.oseq(2, ("a", "b"), 0, "z") == (-1, None, None)
    # a comparison that raises is a failure, never a match
    result, _, error = w.oseq(1, (Exploding(),), 0, "x")
    assert result == -1 and isinstance(error, ZeroDivisionError)
    result, _, error = w.oseq(2, (Exploding(),), 0, "x")
    assert result == -2 and isinstance(error, ZeroDivisionError)
    del sequence


def test_the_stand_in_refuses_a_collection_past_its_memory(make, mirvo):
    class Endless:
        def __len__(self): return 2**31 - 1
        def __getitem__(self, i): return i

    items = make("ilist", [1, 2])
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.OutOfMemoryException\)"):
        items *= 2**20
    assert list(items) == [1, 2]
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.OutOfMemoryException\)"):
        mirvo.saving.PageSet(Endless())
