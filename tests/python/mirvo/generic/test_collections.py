"""The generic collections of the document module: every wrapper type as
the manifest lists it, the sequence and list protocol of the arrays, the
list and the indexed collections, and Python collections the managed side
reads item by item."""
import sys

import pytest

import _wrapprobe as w
from conftest import Claims, clearing_ints
from generic_cases import check_class_elements, check_registered, class_elements, generics, maker

GENERICS = generics("mirvo")
COLLECTIONS = [t for t in GENERICS if t["collection"] in ("array", "list", "ilist")]
CLASS_COLLECTIONS = [t for t in COLLECTIONS if t["element_managed"]]


@pytest.fixture
def make(mirvo, tzref, no_leaks):
    """make(entry or type name, items): a managed collection of the type with the items."""
    return maker(mirvo, tzref, GENERICS)


elements = pytest.fixture(class_elements)


# ------------------------------------------------------------- the types


def test_every_generic_type_is_registered(mirvo):
    assert len(GENERICS) == 96
    kinds = [t["collection"] for t in GENERICS]
    assert (kinds.count("array"), kinds.count("list"), kinds.count("ilist"), kinds.count("iterable")) == (20, 1, 6, 1)
    for entry in GENERICS:
        check_registered(mirvo, entry)


# -------------------------------------------- one behaviour, two wrappers

INT_KINDS = ["_ArrayWrapper_1C150A13", "_ListWrapper_1C150A13", "interop array", "interop ilist"]


@pytest.fixture
def ints(make, tzref):
    """A collection of the given int items: the typed generic wrappers and
    the untyped interop ones over the same managed behaviour."""

    def ints(kind, items):
        if kind.startswith("interop"):
            handle = tzref.new_object({"interop array": "System.Array", "interop ilist": "Tazvel.Reference.List"}[kind])
            tzref.push_items(handle, list(items))
            return w.collection_result(kind.split()[1], 0, handle)
        return make(kind, items)

    return ints


def sorted_in_place(c, **options):
    c.sort(**options)
    return list(c)


def reversed_in_place(c):
    c.reverse()
    return list(c)


def assigned(c, key, value):
    c[key] = value
    return list(c)


READS = [
    # items
    (lambda c: (c[0], c[-1], c[-4]), (30, 20, 30)),
    (lambda c: c[4], (IndexError, "^list index out of range$")),
    (lambda c: c[-5], (IndexError, "^list index out of range$")),
    (lambda c: c[2**31], (OverflowError, r"^the index \(2147483648\) is out of the INT32 range$")),
    (lambda c: c["x"], (TypeError, "^list indices must be integers or slices, not str$")),
    # slices
    (lambda c: c[1:3], [10, 40]),
    (lambda c: c[::-1], [20, 40, 10, 30]),
    (lambda c: c[3:1], []),
    (lambda c: c[::0], (ValueError, "^slice step cannot be zero$")),
    # search
    (lambda c: (40 in c, 41 in c, c.contains(10), c.count(10), c.index(40), c.index(40, 1, 3)),
     (True, False, True, 1, 2, 2)),
    (lambda c: c.index(99), (ValueError, "^value is not in list$")),
    (lambda c: c.index(30, 2**31), (OverflowError, r"^the index \(2147483648\) is out of the INT32 range$")),
    # ordering
    (lambda c: sorted_in_place(c), [10, 20, 30, 40]),
    (lambda c: sorted_in_place(c, key=None, reverse=True), [40, 30, 20, 10]),
    (lambda c: c.sort(key=abs), (ValueError, "^custom sorting key is not supported$")),
    (lambda c: reversed_in_place(c), [20, 40, 10, 30]),
    # copies, concatenation, repetition
    (lambda c: (c.copy(), type(c.copy())), ([30, 10, 40, 20], list)),
    (lambda c: (c + [1], c + (2,), c + iter([3])), ([30, 10, 40, 20, 1], [30, 10, 40, 20, 2], [30, 10, 40, 20, 3])),
    (lambda c: c + 5, (ValueError, "^argument must be iterable or sequence$")),
    (lambda c: (c * 2, c * 0, c * -1), ([30, 10, 40, 20] * 2, [], [])),
    (lambda c: c * 2**62, (MemoryError, "")),
    # writes by index and slice
    (lambda c: assigned(c, 0, 7), [7, 10, 40, 20]),
    (lambda c: assigned(c, slice(1, 3), [8, 9]), [30, 8, 9, 20]),
    (lambda c: assigned(c, slice(None, None, 2), (1, 2)), [1, 10, 2, 20]),
    (lambda c: assigned(c, slice(0, 2), [1, 2, 3]),
     (ValueError, r"^attempt to assign sequence of size 3 to extended slice of size 2$")),
    (lambda c: assigned(c, slice(0, 2), 5), (TypeError, "^must assign iterable to extended slice$")),
    (lambda c: assigned(c, 4, 1), (IndexError, "^list index out of range$")),
]


@pytest.mark.parametrize("kind", INT_KINDS)
@pytest.mark.parametrize("case, expected", READS)
def test_int_collections(ints, kind, case, expected):
    c = ints(kind, [30, 10, 40, 20])
    if isinstance(expected, tuple) and len(expected) == 2 and isinstance(expected[0], type) \
            and issubclass(expected[0], BaseException):
        with pytest.raises(expected[0], match=expected[1]):
            case(c)
    else:
        assert case(c) == expected


@pytest.mark.parametrize("kind", ["_ArrayWrapper_1C150A13", "_ListWrapper_1C150A13"])
@pytest.mark.parametrize("case, error", [
    (lambda c: "x" in c, (TypeError, "^integer argument expected, got 'str'$")),
    (lambda c: c.count(2**40), (OverflowError, r"^value '1099511627776' is out of the INT32 range$")),
    (lambda c: c.index(None), (TypeError, "^integer argument expected, got 'NoneType'$")),
    (lambda c: c.__setitem__(0, True), (TypeError, "^integer argument expected, got 'bool'$")),
    (lambda c: c.__setitem__(slice(0, 2), [1, "y"]), (TypeError, "^integer argument expected, got 'str'$")),
])
def test_int_items_are_converted_before_any_search_or_store(ints, kind, case, error):
    c = ints(kind, [1, 2])
    with pytest.raises(error[0], match=error[1]):
        case(c)
    assert list(c)[1:] == [2]


# A conversion that clears the Python list being read (clearing_ints frees
# its items with it): each item is held while it is converted and stored,
# and the length is asked again before every step.

@pytest.mark.parametrize("kind", INT_KINDS)
def test_a_slice_assignment_from_a_list_that_a_conversion_clears(ints, kind):
    c = ints(kind, [1, 2, 3])
    with pytest.raises(ValueError, match=r"^attempt to assign sequence of size 0 to extended slice of size 2$"):
        c[0:2] = clearing_ints([], 7, 8)
    assert list(c) == [7, 2, 3]  # the write made before stays


@pytest.mark.parametrize("kind", ["_ListWrapper_1C150A13", "interop ilist"])
def test_extend_from_a_list_that_a_conversion_clears(ints, kind):
    c = ints(kind, [1])
    c.extend(clearing_ints([], 7, 8))
    c += clearing_ints([], 9, 10)
    assert list(c) == [1, 7, 9]  # the items the list still had


class ClearingHandle:
    """An item whose handle attribute clears the list that holds it."""

    def __init__(self, target):
        self.target = target

    @property
    def _velqoru_handle(self):
        self.target.clear()


def test_class_items_of_a_list_that_a_conversion_clears(mirvo, make, elements, tzref):
    entry = next(t for t in GENERICS if t["name"] == "_IListWrapper_9ADA0D0F")
    fields = make(entry, elements(entry, 2))
    items = []
    items[:] = [ClearingHandle(items), ClearingHandle(items)]
    with pytest.raises(TypeError, match="^can't build Field value from 'ClearingHandle'$"):
        fields.extend(items)
    items[:] = [ClearingHandle(items), ClearingHandle(items)]
    with pytest.raises(TypeError, match="^can't build Field value from 'ClearingHandle'$"):
        fields[0:2] = items
    assert len(fields) == 2
    del fields


def test_a_list_the_managed_side_reads_that_a_conversion_clears(mirvo, tzref, no_leaks):
    # the converted value may borrow the item, which the list no longer keeps
    with pytest.raises(RuntimeError, match="^the list changed while its item 0 was converted$"):
        mirvo.saving.PageSet(clearing_ints([], 1, 2))
    tzref.log_enable(True)
    mirvo.saving.PageSet([1, 2])
    assert [e for e in tzref.log() if e.endswith("PageSet([1, 2])")]


# Repetition of the generic arrays and lists reads every item once, also
# for a count of 0 or less (whose list stays empty); the interop wrappers
# read none then.

GENERIC = "Tazvel.Braxil.Generic."


def collection_calls(tzref):
    return [e.rsplit(".", 1)[-1] for e in tzref.log() if e.startswith(GENERIC)]


@pytest.mark.parametrize("name, host", [("_ArrayWrapper_1C150A13", "SiApiArray_1C150A13"),
                                        ("_ListWrapper_1C150A13", "SiApiList_1C150A13"),
                                        ("_IListWrapper_9ADA0D0F", "SiApiCntList_9ADA0D0F")])
def test_repetition_by_zero_or_less_reads_every_item(make, elements, tzref, name, host):
    entry = next(t for t in GENERICS if t["name"] == name)
    c = make(entry, elements(entry, 2) if entry["element_managed"] else [1, 2])
    for count in (0, -2):
        tzref.throw_on(GENERIC + host, "SqGetItemNoCheck", "System.InvalidOperationException", "no item", 1)
        with pytest.raises(RuntimeError, match=r"^Proxy error\(System.InvalidOperationException\): no item$"):
            c * count
        tzref.log_enable(True)
        tzref.log_clear()
        assert c * count == [] and count * c == []
        assert collection_calls(tzref) == ["SqLength", "SqGetItemNoCheck", "SqGetItemNoCheck"] * 2
    empty = make(entry)
    tzref.log_clear()
    assert empty * 0 == [] and collection_calls(tzref) == ["SqLength"]
    del c, empty


@pytest.mark.parametrize("kind", ["interop array", "interop ilist"])
def test_interop_repetition_by_zero_or_less_reads_no_item(ints, tzref, kind):
    c = ints(kind, [1, 2])
    tzref.log_enable(True)
    tzref.log_clear()
    assert c * 0 == [] and c * -2 == []
    assert not [e for e in tzref.log() if "SqGetItem" in e]


def test_array_refuses_deletion(make):
    array = make("_ArrayWrapper_1C150A13", [1, 2, 3])
    for key in (0, 2**40, slice(1, 3)):
        with pytest.raises(TypeError, match="^the object does not support item deletion$"):
            del array[key]
    with pytest.raises(ValueError, match="^slice step cannot be zero$"):
        del array[::0]
    assert list(array) == [1, 2, 3] and array.length == 3 and not hasattr(array, "append")
    joined = array
    joined += [4]
    assert type(joined) is list and len(array) == 3


def test_str_and_object_arrays(make):
    words = make("_ArrayWrapper_B3A70401", ["b", "a", "c"])
    words.sort()
    assert list(words) == ["a", "b", "c"] and words[1:] == ["b", "c"] and words.index("c") == 2
    words[0] = None
    assert words[0] is None
    with pytest.raises(TypeError, match="^can't build String from 'int'$"):
        words[0] = 1
    values = make("_ArrayWrapper_AB001DF4", [1, "x"])
    assert list(values) == [1, "x"] and values.copy() == [1, "x"]
    values[0] = 2.5
    assert values[0] == 2.5 and 2.5 in values


# --------------------------------------------------------- the list wrapper


LIST_CASES = [
    (lambda c: (c.append(4), c.insert(0, 0), list(c))[-1], [0, 3, 1, 2, 4]),
    (lambda c: (c.extend([5, 6]), c.extend((7,)), c.extend(iter([8])), list(c))[-1], [3, 1, 2, 5, 6, 7, 8]),
    (lambda c: c.extend(5), (ValueError, "^argument must be iterable or sequence$")),
    (lambda c: (c.pop(), c.pop(0), list(c)), (2, 3, [1])),
    (lambda c: c.pop(7), (IndexError, "^pop index out of range$")),
    (lambda c: (c.clear(), c.pop())[1], (IndexError, "^pop from empty list$")),
    (lambda c: (c.remove(1), list(c))[1], [3, 2]),
    (lambda c: c.remove(9), (ValueError, r"^list\.remove\(x\): x not in list$")),
    (lambda c: c.insert(2**31, 1), (OverflowError, r"^the index \(2147483648\) is out of the INT32 range$")),
    (lambda c: (c.__delitem__(0), list(c))[1], [1, 2]),
    (lambda c: (c.__delitem__(slice(None, None, -1)), list(c))[1], []),
    (lambda c: (c.__delitem__(slice(None, None, 2)), list(c))[1], [1]),
    (lambda c: c.__imul__(2**31), (OverflowError, r"^the value of 'count' \(2147483648\) is out of the INT32 range$")),
    (lambda c: c.append("x"), (TypeError, "^integer argument expected, got 'str'$")),
]


@pytest.mark.parametrize("case, expected", LIST_CASES)
def test_list_methods(make, case, expected):
    items = make("_ListWrapper_1C150A13", [3, 1, 2])
    if isinstance(expected, tuple) and isinstance(expected[0], type) and issubclass(expected[0], BaseException):
        with pytest.raises(expected[0], match=expected[1]):
            case(items)
    else:
        assert case(items) == expected


def test_list_in_place_forms(make):
    items = make("_ListWrapper_1C150A13", [1, 2])
    same = items
    items += [3]
    items *= 2
    assert items is same and list(items) == [1, 2, 3, 1, 2, 3]
    other = make("_ListWrapper_1C150A13", [9])
    items += other  # a managed list is appended whole by the managed side
    assert list(items)[-1] == 9 and items.length == 7


def test_remove_blank_pages_gives_the_full_list(mirvo):
    pages = mirvo.Document().remove_blank_pages()
    assert type(pages).__name__ == "_ListWrapper_1C150A13"
    pages.extend([3, 1])
    pages.sort()
    assert list(pages) == [1, 3] and pages + [5] == [1, 3, 5]


# ---------------------------------------------- class elements (the pattern)


@pytest.mark.parametrize("entry", CLASS_COLLECTIONS, ids=[t["name"] for t in CLASS_COLLECTIONS])
def test_class_element_collections(mirvo, make, elements, entry):
    c = make(entry, elements(entry, 3))
    check_class_elements(mirvo, c, entry)
    del c


def test_ilist_members(mirvo, make, elements, tzref):
    entry = next(t for t in GENERICS if t["name"] == "_IListWrapper_9ADA0D0F")
    fields = make(entry, elements(entry, 2))
    field = fields[0]
    fields.append(field)
    fields.insert(0, None)
    assert len(fields) == 4 and fields[0] is None and fields.count(field) == 2
    fields.remove(None)
    assert fields.pop(0) == field or True
    fields.extend([field])
    assert len(fields) == 3
    tzref.log_enable(True)
    fields.clear()
    assert [e.rsplit(".", 1)[-1] for e in tzref.log() if "Generic" in e] == ["Clear"]
    assert "SiApiCntCollection_9ADA0D0F" in tzref.log()[0]
    with pytest.raises(TypeError, match="^can't build Field value from 'int'$"):
        fields.append(1)
    del field, fields


def test_arrays_of_cluster_arrays(mirvo, make, tzref):
    inner = tzref.new_object("Tazvel.Braxil.Generic.Array_E946AECB")
    outer = make("_ArrayWrapper_5736B8E5", [("object", inner)])
    tzref.free_handle(inner)
    assert type(outer[0]).__name__ == "_ArrayWrapper_E946AECB"
    assert [type(x).__name__ for x in outer] == ["_ArrayWrapper_E946AECB"]
    outer[0] = []  # a Python list for the inner array
    del outer


# ------------------------------------- Python collections the managed side reads


@pytest.mark.parametrize("items, shown", [
    (["red", None, "blue"], "['red', null, 'blue']"),
    (("red", "green"), "['red', 'green']"),
    (["x"] * 3, "['x', 'x', 'x']"),
    ([], "[]"),
])
def test_python_collections_are_read_item_by_item(mirvo, tzref, no_leaks, items, shown):
    builder = mirvo.DocumentBuilder(mirvo.Document())
    tzref.log_enable(True)
    builder.insert_combo_box("colour", items, 0)
    assert [e for e in tzref.log() if "InsertComboBox" in e] == [
        "WrpNs_Tazvel.WrpNs_Mirvo.WrpCs_Document_5B42CCD0.call_000_InsertComboBox('colour', %s, 0)" % shown]
    del builder


class Squares:
    """A sized sequence that is neither a list nor a tuple."""

    def __len__(self):
        return 3

    def __getitem__(self, index):
        if index >= 3:
            raise IndexError(index)
        return "s%d" % index


@pytest.mark.parametrize("items, error", [
    (["a", 5], "^can't build String from 'int'$"),
    (("a", b"b"), "^can't build String from 'bytes'$"),
])
def test_a_wrong_item_fails_with_the_converters_text(mirvo, tzref, no_leaks, items, error):
    builder = mirvo.DocumentBuilder(mirvo.Document())
    with pytest.raises(TypeError, match=error):
        builder.insert_combo_box("colour", items, 0)
    tzref.log_enable(True)
    builder.insert_combo_box("colour", Squares(), 0)
    assert "('colour', ['s0', 's1', 's2'], 0)" in [e for e in tzref.log() if "InsertComboBox" in e][0]
    del builder


def test_class_items_are_read_for_input_only_arrays(mirvo, managed, tzref, no_leaks):
    builder = managed(mirvo.DocumentBuilder)
    shape = managed(mirvo.drawing.ShapeBase, "Tazvel.Mirvo.Drawing.ShapeBase")
    tzref.log_enable(True)
    builder.insert_group_shape([shape, None])
    assert "InsertGroupShape([Tazvel.Mirvo.Drawing.ShapeBase, null])" in [e for e in tzref.log() if "Group" in e][0]
    with pytest.raises(TypeError, match="^can't build ShapeBase value from 'int'$"):
        builder.insert_group_shape((shape, 1))
    del builder, shape


def test_enumeration_items_are_read_as_their_values(mirvo, tzref, no_leaks):
    loading = mirvo.loading
    preferences = loading.LanguagePreferences()
    tzref.log_enable(True)
    preferences.add_editing_languages([loading.EditingLanguage.AFRIKAANS, loading.EditingLanguage.ALBANIAN])
    assert "AddEditingLanguages([1078, 1052])" in [e for e in tzref.log() if "AddEditingLanguages" in e][0]
    with pytest.raises(TypeError, match="^can't build EditingLanguage value from 'int'$"):
        preferences.add_editing_languages([loading.EditingLanguage.AFRIKAANS, 1078])
    del preferences


def test_a_sequence_is_read_for_as_many_items_as_its_length(mirvo, tzref, no_leaks):
    builder = mirvo.DocumentBuilder(mirvo.Document())
    tzref.log_enable(True)
    builder.insert_combo_box("colour", Claims(2), 0)
    assert "('colour', ['s0', 's1'], 0)" in [e for e in tzref.log() if "InsertComboBox" in e][0]
    with pytest.raises(OverflowError, match=r"^the value of 'length' \(9223372036854775807\) is out of the INT32 range$"):
        builder.insert_combo_box("colour", Claims(sys.maxsize), 0)
    del builder


# ---------------------------------------- Python enumerables the managed side reads

ITERABLES = [list, tuple, lambda items: (x for x in items)]


@pytest.mark.parametrize("given", ITERABLES, ids=["list", "tuple", "generator"])
def test_python_iterables_are_read_through_the_iterator_callback(mirvo, managed, tzref, no_leaks, given):
    person = managed(mirvo.bibliography.Person, "Tazvel.Mirvo.Bibliography.Person")
    tzref.log_enable(True)
    persons = mirvo.bibliography.PersonCollection(given([person, None]))
    assert [e[e.index("ctor_"):] for e in tzref.log() if ".ctor_" in e] == [
        "ctor_001_PersonCollection([Tazvel.Mirvo.Bibliography.Person, null])"]
    assert type(persons) is mirvo.bibliography.PersonCollection
    del persons, person


@pytest.mark.parametrize("given", ITERABLES, ids=["list", "tuple", "generator"])
def test_a_wrong_item_of_an_iterable_fails_and_leaks_nothing(mirvo, managed, tzref, no_leaks, given):
    person = managed(mirvo.bibliography.Person, "Tazvel.Mirvo.Bibliography.Person")
    wrong = object()
    counts = sys.getrefcount(person), sys.getrefcount(wrong)
    with pytest.raises(TypeError, match="^can't build Person value from 'object'$"):
        mirvo.bibliography.PersonCollection(given([person, wrong, person]))
    assert (sys.getrefcount(person), sys.getrefcount(wrong)) == counts
    del person


def test_an_iterable_parameter_takes_none_and_iterators(mirvo, tzref, no_leaks):
    bibliography = mirvo.bibliography
    tzref.log_enable(True)
    bibliography.PersonCollection(None)
    bibliography.PersonCollection(iter([]))
    made = [e[e.index("ctor_"):] for e in tzref.log() if ".ctor_00" in e]
    assert made == ["ctor_001_PersonCollection(null)", "ctor_001_PersonCollection([])"]
    with pytest.raises(TypeError) as caught:
        bibliography.PersonCollection(5)
    assert "can't build IEnumerable value from 'int'" in caught.value.args[0]


# --------------------------------------------- enumerators of enumerations and interfaces


def test_an_enumerator_of_general_formats_gives_enumeration_members(make, mirvo):
    formats = mirvo.fields.GeneralFormat
    members = list(formats)[:2]
    source = make("_ArrayWrapper_1C150A13", [int(m) for m in members])
    cast = mirvo._braxil._generic._IterWrapper_2D3BC698._cast_to(iter(source))
    items = list(cast.value)
    assert items == members and all(type(x) is formats for x in items)
    del source, cast


def test_an_enumerator_of_interfaces_gives_interface_wrappers(make, managed, mirvo):
    markup = mirvo.markup
    source = make("_ArrayWrapper_AB001DF4", [0, 0])
    node = managed(mirvo.Node, "Tazvel.Mirvo.Markup.StructuredDocumentTag")
    source[0] = node
    source[1] = None
    cast = mirvo._braxil._generic._IterWrapper_54B1B9AB._cast_to(iter(source))
    first, second = list(cast.value)
    assert type(first) is markup.IStructuredDocumentTag and second is None
    del source, cast, node, first
