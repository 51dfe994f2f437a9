"""Task panes and web extensions beyond the shared pattern: the collections'
item read and write and their editing, the constructors of the value
holders, and the aliases of their enumerations."""
import pytest

from conftest import assert_bounded_items


@pytest.fixture
def extension(mirvo):
    return mirvo.webextensions.TaskPane().web_extension


@pytest.mark.parametrize("collection, element, make", [
    ("bindings", "WebExtensionBinding", lambda w: w.WebExtensionBinding("b", w.WebExtensionBindingType.TEXT, "r")),
    ("properties", "WebExtensionProperty", lambda w: w.WebExtensionProperty("name", None)),
    ("alternate_references", "WebExtensionReference", lambda w: w.WebExtensionReference()),
])
def test_extension_collections(mirvo, extension, collection, element, make, no_leaks):
    w = mirvo.webextensions
    items = getattr(extension, collection)
    assert type(items).__name__ == element + "Collection" and items.count == 0
    first, second = make(w), make(w)
    items.add(first)
    items.add(item=second)
    assert items.count == 2 and type(items[1]) is getattr(w, element) and items[1] == second
    items[0] = second
    assert items[0] == second and [type(i) for i in items] == [getattr(w, element)] * 2
    assert second in items
    assert_bounded_items(items, 2)
    with pytest.raises(IndexError, match=r"^list index out of range$"):
        items[2] = first
    with pytest.raises(OverflowError, match=r"^the index \(2147483648\) is out of the INT32 range$"):
        items[2**31] = first
    with pytest.raises(TypeError, match=r"^'tazvel.mirvo.webextensions.%sCollection' object does not support "
                                        r"item deletion$" % element):
        del items[0]
    with pytest.raises(TypeError, match=r"^can't build %s value from 'int'$" % element):
        items.add(1)
    with pytest.raises(TypeError, match=r"^can't build %s value from 'int'$" % element):
        items[0] = 1
    with pytest.raises(TypeError, match=r"^integer argument expected, got 'bool'$"):
        items.remove(True)
    items.remove(index=0)
    assert items.count == 1
    items.clear()
    assert items.count == 0
    del items, first, second


def test_task_panes_of_a_document(mirvo, tzref, no_leaks):
    w = mirvo.webextensions
    panes = mirvo.Document().web_extension_task_panes
    pane = w.TaskPane()
    pane.dock_state = w.TaskPaneDockState.LEFT
    assert pane.dock_state is w.TaskPaneDockState.LEFT
    panes.add(pane)
    assert panes.count == 1 and panes[0] == pane and [type(p) for p in panes] == [w.TaskPane]
    panes[0] = None  # a null reference, the managed side judges it
    assert panes[0] is None and panes.count == 1
    with pytest.raises(TypeError, match=r"^can't build TaskPaneDockState value from 'int'$"):
        pane.dock_state = 0
    with pytest.raises(OverflowError):
        pane.row = 2**31
    with pytest.raises(TypeError, match=r"^can't build bool from 'int'$"):
        pane.is_visible = 1
    with pytest.raises(AttributeError, match=r"^'tazvel.mirvo.webextensions.TaskPane' object does not support "
                                             r"deletion of 'width' property$"):
        del pane.width
    with pytest.raises(AttributeError):
        pane.web_extension = None
    with pytest.raises(TypeError):
        w.TaskPane(1)
    with pytest.raises(TypeError):
        len(panes)
    del panes, pane


def test_value_holders_and_their_enumerations(mirvo, extension, tzref, no_leaks):
    w = mirvo.webextensions
    binding = w.WebExtensionBinding(id="b", binding_type=w.WebExtensionBindingType.TEXT, app_ref="r")
    assert binding.binding_type is w.WebExtensionBindingType.TEXT
    with pytest.raises(TypeError, match=r"^can't build WebExtensionBindingType value from 'int'$"):
        w.WebExtensionBinding("b", 1, "r")
    with pytest.raises(TypeError):
        w.WebExtensionBinding("b", w.WebExtensionBindingType.TEXT)
    with pytest.raises(TypeError):
        w.WebExtensionReference("x")
    tzref.log_enable(True)
    w.WebExtensionProperty("name", None)
    assert [e.split(".")[-1] for e in tzref.log() if "ctor_" in e] == ["ctor_000_WebExtensionProperty('name', null)"]
    # a managed 0 reads back as the canonical member; DEFAULT is its alias
    assert w.WebExtensionReference().store_type is w.WebExtensionStoreType.SP_CATALOG is w.WebExtensionStoreType.DEFAULT
    assert w.WebExtensionBindingType.DEFAULT is w.WebExtensionBindingType.MATRIX
    assert list(w.WebExtensionBindingType) == [w.WebExtensionBindingType.MATRIX, w.WebExtensionBindingType.TABLE,
                                                w.WebExtensionBindingType.TEXT]
    reference = extension.reference
    assert type(reference) is w.WebExtensionReference and extension.reference is not reference
    with pytest.raises(AttributeError, match=r"^'tazvel.mirvo.webextensions.WebExtension' object does not support "
                                             r"deletion of 'is_frozen' property$"):
        del extension.is_frozen
    with pytest.raises(AttributeError):
        extension.reference = reference
    for cls in (w.WebExtension, w.TaskPaneCollection, w.WebExtensionBindingCollection):
        with pytest.raises(TypeError, match=r"^type has no available constructor$"):
            cls()
    del binding, reference
