"""The printer's nested collections and the category names: sequences over
the managed collection, with items by index."""
import pytest

COLLECTIONS = [("paper_sizes", "PaperSizeCollection", lambda p, n: p.PaperSize(n, 1, 2), "PaperSize"),
               ("paper_sources", "PaperSourceCollection", lambda p, n: p.PaperSource(), "PaperSource"),
               ("printer_resolutions", "PrinterResolutionCollection", lambda p, n: p.PrinterResolution(),
                "PrinterResolution")]


@pytest.fixture
def printing(vistrel):
    return vistrel.printing


@pytest.mark.parametrize("prop, name, make, element", COLLECTIONS)
def test_an_object_collection_as_a_sequence(printing, no_leaks, prop, name, make, element):
    settings = printing.PrinterSettings()
    collection = getattr(settings, prop)
    assert type(collection) is getattr(printing.PrinterSettings, name) and getattr(settings, prop) is not collection
    assert len(collection) == collection.length == 0 and collection.copy() == [] and collection * 2 == []
    assert [collection.add(make(printing, "A4")), collection.add(make(printing, "A5"))] == [0, 1]
    assert len(collection) == 2 and type(collection[0]) is getattr(printing, element)
    assert collection[-1] == collection[1] and collection[0] != collection[1]
    assert collection[0] in collection and collection.contains(collection[1]) and collection.count(collection[0]) == 1
    assert make(printing, "B5") not in collection
    assert len(collection.copy()) == 2 and len(collection * 3) == 6 and collection * -1 == []
    tail = collection + ["x", "y"]
    assert type(tail) is list and tail[-2:] == ["x", "y"] and len(tail) == 4
    assert len(list(collection)) == 2 and len(list(collection.get_enumerator())) == 2
    with pytest.raises(TypeError, match=r"^can't build %s value from 'int'$" % element):
        collection.add(1)
    del settings, collection, tail


@pytest.mark.parametrize("index, error, message", [
    (2, IndexError, r"^list index out of range$"),
    (2 ** 40, OverflowError, r"^the index \(1099511627776\) is out of the INT32 range$"),
    (slice(0, 1), TypeError, "slice"),
])
def test_item_access_refusals(printing, index, error, message):
    collection = printing.PrinterSettings().paper_sizes
    collection.add(printing.PaperSize())
    with pytest.raises(error, match=message):
        collection[index]
    with pytest.raises(TypeError):
        collection[0] = printing.PaperSize()


def test_paper_size_items_keep_their_values(printing):
    collection = printing.PrinterSettings().paper_sizes
    collection.add(printing.PaperSize("A4", 827, 1169))
    assert (collection[0].paper_name, collection[0].width, collection[0].height) == ("A4", 827, 1169)


def test_a_string_collection_hands_back_the_managed_strings(printing):
    names = printing.PrinterSettings.installed_printers
    assert names.add("first") == 0 and names.add(None) == 1
    assert names[0] == "first" and type(names[0]) is str and names[1] is None and list(names) == ["first", None]
    with pytest.raises(TypeError, match=r"^can't build String from 'bytes'$"):
        names.add(b"x")


def test_category_names(vistrel, printing):
    interop = vistrel._braxil._interop
    _IColWrapper, _RoColBaseWrapper = interop._IColWrapper, interop._RoColBaseWrapper
    names = vistrel.design.CategoryNameCollection(None)
    assert isinstance(names, _RoColBaseWrapper) and not isinstance(names, _IColWrapper)
    assert not isinstance(printing.PrinterSettings().paper_sizes, (_RoColBaseWrapper, _IColWrapper))
    assert len(names) == 0 and isinstance(names.index_of(None), int) and list(names) == []
    assert vistrel.design.CategoryNameCollection(value=names) is not None
    with pytest.raises(TypeError):
        vistrel.design.CategoryNameCollection(1)


@pytest.mark.parametrize("name, make, shown", [
    ("PaperSizeCollection", lambda p: p.PaperSize(), "System.Drawing.Printing.PaperSize"),
    ("PaperSourceCollection", lambda p: p.PaperSource(), "System.Drawing.Printing.PaperSource"),
    ("PrinterResolutionCollection", lambda p: p.PrinterResolution(), "System.Drawing.Printing.PrinterResolution"),
    ("StringCollection", lambda p: "name", "'name'"),
])
def test_nested_collections_are_made_from_arrays(printing, tzref, name, make, shown):
    cls = getattr(printing.PrinterSettings, name)
    tzref.log_enable(True)
    tzref.log_clear()
    cls([make(printing)])
    cls(array=None)
    made = [e[e.index("ctor_000_"):] for e in tzref.log() if ".ctor_000_%s(" % name in e]
    # the managed side reads the list item by item
    assert made == ["ctor_000_%s([%s])" % (name, shown), "ctor_000_%s(null)" % name]
    with pytest.raises(TypeError, match=r"^can't build Array value from 'int'$"):
        cls(5)
    with pytest.raises(TypeError, match="required argument 'array'"):
        cls()
    collection = cls(None)
    collection.copy_to([], 0)
    with pytest.raises(TypeError, match=r"^can't build Array value from 'int'$"):
        collection.copy_to(1, 0)


def test_category_names_from_either_overload(vistrel, tzref):
    names = vistrel.design.CategoryNameCollection
    tzref.log_enable(True)
    tzref.log_clear()
    names(["a", "b"])
    names(names(None))
    names(value=None)  # the first overload takes None: a null collection, final
    made = [e.split("(")[0].rsplit(".", 1)[-1] for e in tzref.log() if ".ctor_" in e]
    assert made == ["ctor_001_CategoryNameCollection", "ctor_000_CategoryNameCollection",
                    "ctor_000_CategoryNameCollection", "ctor_000_CategoryNameCollection"]
    with pytest.raises(TypeError) as caught:
        names(1)
    assert caught.value.args[0] == ["can't build CategoryNameCollection value from 'int'",
                                    "can't build Array value from 'int'"]
    names(None).copy_to([], 0)


def test_preview_pages_come_back_as_a_typed_array(vistrel, printing):
    pages = printing.PreviewPrintController().get_preview_page_info()
    assert type(pages).__name__ == "_ArrayWrapper_9480A4A9" and len(pages) == 0
