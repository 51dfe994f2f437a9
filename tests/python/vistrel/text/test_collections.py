"""The font collections: the abstract base, the installed and the private
collection, their families and the base's converter."""
import pytest

from conftest import logged_calls, push_objects, run_python
from vistrel.capsules import handle_of

BASE = "WrpNs_System.WrpNs_Drawing.WrpNs_Text.WrpCs_FontColl_70A037B0"
PRIVATE = "WrpNs_System.WrpNs_Drawing.WrpNs_Text.WrpCs_PrivateF_FDEA0FA3"


@pytest.mark.parametrize("name", ["InstalledFontCollection", "PrivateFontCollection"])
def test_concrete_collections(vistrel, tzref, no_leaks, name):
    text = vistrel.text
    cls = getattr(text, name)
    assert cls.__bases__ == (text.FontCollection,) and not hasattr(vistrel, name)
    collection = cls()
    assert isinstance(collection, text.FontCollection)
    tzref.log_enable(True)
    tzref.log_clear()
    families = collection.families
    assert type(families).__name__ == "_ArrayWrapper_614F70D3" and logged_calls(tzref, BASE) == ["get_Families"]
    tzref.log_clear()
    assert handle_of(text, "System.Drawing.Text.FontCollection", collection) is not None
    assert tzref.log() == []  # a derived collection passes the base's converter directly
    with pytest.raises(TypeError, match=r"^function takes at most 0 arguments \(1 given\)$"):
        cls(1)
    with collection as entered:
        assert entered is collection
    del collection, entered, families


def test_the_base_is_not_constructible(vistrel):
    with pytest.raises(TypeError, match=r"^type has no available constructor$"):
        vistrel.text.FontCollection()


def test_families_hold_font_families(vistrel, tzref, no_leaks):
    collection = vistrel.text.InstalledFontCollection()
    push_objects(tzref, collection.families, "System.Drawing.FontFamily", ["Serif", "Mono"])
    families = collection.families  # a new view of the same managed array
    assert len(families) == 2 and [type(f) for f in families] == [vistrel.FontFamily] * 2
    assert repr(families[1]) == "Mono"
    del collection, families


def test_add_font_file(vistrel, tzref):
    collection = vistrel.text.PrivateFontCollection()
    tzref.log_enable(True)
    tzref.log_clear()
    collection.add_font_file("a.ttf")
    collection.add_font_file(filename=None)
    assert logged_calls(tzref, PRIVATE) == ["call_000_AddFontFile('a.ttf')", "call_000_AddFontFile(null)"]
    import pathlib
    with pytest.raises(TypeError, match=r"^can't build String from 'PosixPath'$"):
        collection.add_font_file(pathlib.Path("a.ttf"))
    tzref.throw_on(PRIVATE, "call_000_AddFontFile", "System.IO.FileNotFoundException", "no file", 1)
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.IO.FileNotFoundException\): no file$"):
        collection.add_font_file("b.ttf")


def test_a_failing_base_makes_both_collections_unusable():
    run_python("""
        import pytest
        import tazvel.vistrel as v
        for cls in (v.text.InstalledFontCollection, v.text.PrivateFontCollection):
            with pytest.raises(TypeError, match="one or more refereced type is not initialized") as caught:
                cls()
            assert "get_Families" in str(caught.value.__cause__)
    """, TZREF_HIDE="WrpNs_System.WrpNs_Drawing.WrpNs_Text.WrpCs_FontColl_70A037B0.get_Families").check()
