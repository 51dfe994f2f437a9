"""Node collections and node lists: the members the typed collections
inherit, item access by index, iteration over Node elements."""
import pytest


@pytest.mark.parametrize("name, element", [("NodeCollection", "Node"), ("HeaderFooterCollection", "HeaderFooter"),
                                           ("NodeList", "Node")])
def test_count_items_and_iteration(mirvo, tzref, name, element, no_leaks):
    import _wrapprobe

    handle = tzref.new_object("Tazvel.Mirvo." + name)
    node = tzref.new_object("Tazvel.Mirvo." + element)
    tzref.push_items(handle, [("object", node), ("object", node)])
    tzref.free_handle(node)
    collection = _wrapprobe.wrap_sealed(handle, getattr(mirvo, name))
    assert collection.count == 2
    assert type(collection[1]) is getattr(mirvo, element)
    assert [type(n) for n in collection] == [mirvo.Node, mirvo.Node]
    with pytest.raises(IndexError, match="^list index out of range$"):
        collection[2]
    with pytest.raises(OverflowError, match=r"^the index \(2147483648\) is out of the INT32 range$"):
        collection[2**31]
    with pytest.raises(TypeError):
        len(collection)
    array = collection.to_array()
    assert type(array).__name__ == ("_ArrayWrapper_55C7BE00" if element == "HeaderFooter"
                                    else "_ArrayWrapper_9F81C906")
    del collection, array


def test_editing_members_are_inherited(mirvo, managed, tzref):
    collection = managed(mirvo.HeaderFooterCollection)
    assert mirvo.HeaderFooterCollection.add is mirvo.NodeCollection.add
    tzref.log_enable(True)
    footer = managed(mirvo.HeaderFooter)
    collection.insert(0, footer)
    assert collection.contains(None) is False and collection.index_of(footer) == 0
    entries = [e.split("(")[0].split(".")[-1] for e in tzref.log() if "NodeColl" in e]
    assert entries == ["call_000_Insert", "call_000_Contains", "call_000_IndexOf"]
    with pytest.raises(TypeError, match="can't build Node value from 'int'"):
        collection.add(1)
