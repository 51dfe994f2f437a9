"""Assembly of the document and graphics modules: referenced modules and
their failure codes, version attributes, the submodule tree, the interop
submodule and the registration of the described types."""
import json
import os

import pytest

from conftest import BUILD, run_python

SUBMODULES = [
    "ai", "bibliography", "buildingblocks", "comparing", "digitalsignatures", "drawing", "drawing.charts",
    "drawing.ole", "fields", "fonts", "framesets", "layout", "lists", "loading", "lowcode", "mailmerging", "markup",
    "math", "notes", "properties", "rendering", "replacing", "reporting", "saving", "settings", "shaping", "tables",
    "themes", "vba", "webextensions", "xattr", "_braxil", "_braxil._interop", "_braxil._generic",
]

INTEROP = ["_IDisposableWrapper", "_IterWrapper", "_IterableWrapper", "_IColWrapper", "_IListWrapper",
           "_RoColBaseWrapper", "_ColBaseWrapper", "_ArrayWrapper", "_ArrListWrapper", "_ShlBufferView",
           "_StreamWrapper"]


def manifest():
    with open(os.path.join(BUILD, "gen", "mirvo", "manifest.json")) as f:
        return json.load(f)


def test_versions_and_package_attributes(mirvo):
    import tazvel.vistrel as vistrel

    assert (str(mirvo.VERSION), str(mirvo._BACKWARD_COMPATIBILITY_THRESHOLD)) == ("26.10.0.0", "22.6.0.0")
    v = mirvo.VERSION
    assert (v.major, v.minor, v.patch, v.sub) == (26, 10, 0, 0)
    assert (str(vistrel.VERSION), str(vistrel._BACKWARD_COMPATIBILITY_THRESHOLD)) == ("25.8.0.0", "22.6.0.0")
    assert (mirvo.__package__, mirvo.__path__) == ("tazvel.mirvo", [])
    assert (mirvo.drawing.__package__, mirvo.drawing.__path__) == ("tazvel.mirvo.drawing", [])
    assert mirvo.drawing.charts.__package__ == "tazvel.mirvo.drawing"
    assert mirvo._braxil.__package__ == "tazvel.mirvo" and not hasattr(mirvo._braxil, "__path__")
    assert mirvo._braxil._generic.__package__ == "tazvel.mirvo._braxil"
    assert vistrel.text.__package__ == "tazvel.vistrel" and vistrel._braxil._generic.__package__ == "tazvel.vistrel._braxil"
    for name in ("_FieldDescrType", "_MixMethodDescrType", "_ModuleVersionType"):
        assert getattr(mirvo, name).__name__ == name
        assert getattr(mirvo, name).__module__ == "tazvel.mirvo"


def test_submodule_tree_is_attributes_only():
    run_python(f"""
        import inspect, sys, tazvel.mirvo as m
        names = {SUBMODULES!r}
        for name in names:
            module = m
            for part in name.split("."):
                module = getattr(module, part)
            assert module.__name__ == "tazvel.mirvo." + name, module
        assert [k for k in sys.modules if k.startswith("tazvel.mirvo.")] == []
        assert "tazvel.vistrel" in sys.modules
        functions = [n for n in dir(m) if inspect.isbuiltin(getattr(m, n))]
        assert functions == ["get_pyinstaller_hook_dirs"], functions
        assert not any(inspect.isbuiltin(getattr(m.ai, n)) for n in dir(m.ai))
    """).check()


def test_pyinstaller_hook_dirs(mirvo):
    import tazvel.vistrel as vistrel

    base = os.path.dirname(mirvo.__file__)
    assert mirvo.get_pyinstaller_hook_dirs() == [os.path.join(base, "__pyinstaller")] + [
        os.path.join(base, name, "__pyinstaller") for name in ("mirvo", "selvane", "vistrel", "tolmu", "halvex")]
    assert vistrel.get_pyinstaller_hook_dirs()[1:] == [
        os.path.join(base, name, "__pyinstaller") for name in ("vistrel", "selvane", "tolmu")]
    with pytest.raises(TypeError):
        mirvo.get_pyinstaller_hook_dirs(1)


@pytest.mark.parametrize("package", ["tazvel.mirvo", "tazvel.vistrel"])
def test_interop_submodule(package):
    run_python(f"""
        import importlib
        m = importlib.import_module({package!r})
        interop = m._braxil._interop
        names = [n for n in vars(interop) if not n.startswith("__")]
        assert names == {INTEROP!r}, names
        for name in names:
            t = getattr(interop, name)
            assert t.__name__ == name and t.__module__ == {package!r} + "._braxil._interop"
            marked = "_tazvel_clr_host" in t.__dict__, "_velqoru_handle" in t.__dict__
            assert marked == ((False, False) if name == "_ShlBufferView" else (True, True)), (name, marked)
    """).check()


@pytest.mark.parametrize("missing, code", [("tazvel.selvane", -1009), ("tazvel.vistrel", -1009)])
def test_missing_referenced_module_stops_before_tolmu(missing, code):
    run_python(f"""
        import sys
        sys.modules[{missing!r}] = None
        try:
            import tazvel.mirvo
        except ImportError as e:
            assert str(e) == "One or more errors occurred while loading the module 'tazvel.mirvo' ({code})", e
            assert isinstance(e.__cause__, ImportError)
        else:
            raise AssertionError("imported")
        assert "tazvel.tolmu" not in sys.modules
        assert {missing!r} == "tazvel.vistrel" or "tazvel.vistrel" not in sys.modules
    """).check()


def test_missing_capsule_gives_1008():
    run_python("""
        import tazvel.vistrel, tazvel.tolmu
        del tazvel.tolmu._C_APIF
        try:
            import tazvel.mirvo
        except ImportError as e:
            assert "(-1008)" in str(e), e
            assert "tazvel.tolmu._C_APIF" in str(e.__cause__), e.__cause__
        else:
            raise AssertionError("imported")
    """).check()


def test_too_old_graphics_module_is_refused():
    run_python("""
        import sys
        try:
            import tazvel.mirvo
        except ImportError as e:
            assert "(-1009)" in str(e), e
        else:
            raise AssertionError("imported")
    """, TZREF_SELVANE_VERSION="25.7.0.0").check()


def test_registered_types_carry_the_markers(mirvo):
    for entry in manifest()["types"]:
        module = mirvo
        for part in entry["module"].split(".")[2:]:
            module = getattr(module, part)
        t = getattr(module, entry["name"])
        own = vars(t)
        if entry["kind"] in ("class", "generic"):
            assert own.get("_tazvel_clr_host", 0) is None and own.get("_velqoru_handle") is Ellipsis, t
        else:
            assert "_tazvel_clr_host" not in own and "_velqoru_handle" not in own, t


def test_registration_follows_levels_and_bases(mirvo):
    """A described type is registered after its base."""
    types = manifest()["types"]
    position = {e["module"] + "." + e["name"]: i for i, e in enumerate(types)}
    for i, e in enumerate(types):
        if e.get("base"):
            assert position[e["base"]] < i, e


def test_failed_import_leaves_nothing_and_can_be_repeated():
    run_python("""
        import sys
        sys.modules["tazvel.vistrel"] = None
        try:
            import tazvel.mirvo
        except ImportError:
            pass
        assert "tazvel.mirvo" not in sys.modules
        del sys.modules["tazvel.vistrel"]
        import tazvel.mirvo
        assert tazvel.mirvo.NumSpacing.DEFAULT == 0
    """).check()


def test_deleted_enumerations_and_interfaces_live_on_for_the_members_that_use_them():
    """The module keeps its own reference to each enumeration and interface:
    deleting the submodule's attribute and collecting leaves the members that
    take or give the type working."""
    run_python("""
        import gc, weakref
        import _wrapprobe, tzref
        import tazvel.mirvo as mirvo, tazvel.vistrel as vistrel
        saving, drawing2d = mirvo.saving, vistrel.drawing2d
        tzref.define_type("Tazvel.Test.Progress", "System.Object", 0, "Tazvel.Mirvo.Saving.IDocumentSavingCallback")
        kept = [weakref.ref(saving.PdfCompliance), weakref.ref(saving.IDocumentSavingCallback),
                weakref.ref(drawing2d.LineCap)]
        del saving.PdfCompliance, saving.IDocumentSavingCallback, drawing2d.LineCap
        gc.collect()
        compliance, callback, cap = (ref() for ref in kept)
        assert None not in (compliance, callback, cap)
        churn = [type("T%d" % i, (), {}) for i in range(200)]  # reuse of freed memory shows

        options = saving.PdfSaveOptions()
        assert type(options.compliance) is compliance
        options.compliance = compliance.PDF_A1B
        assert options.compliance is compliance.PDF_A1B
        pen = vistrel.Pen(vistrel.Color.red)
        pen.start_cap = cap.ROUND
        assert pen.start_cap is cap.ROUND
        for target, name, kind in ((options, "compliance", "PdfCompliance"), (pen, "start_cap", "LineCap"),
                                   (options, "progress_callback", "IDocumentSavingCallback")):
            try:
                setattr(target, name, 5)
            except TypeError as e:
                assert str(e) == "can't build %s value from 'int'" % kind, e
            else:
                raise AssertionError(name)

        options.progress_callback = _wrapprobe.wrap_sealed(tzref.new_object("Tazvel.Test.Progress"), mirvo.Style)
        assert type(options.progress_callback) is callback
        class Progress(callback):
            def notify(self, args):
                pass
        progress = Progress()
        options.progress_callback = progress
        assert options.progress_callback is progress
    """).check()


@pytest.mark.parametrize("package", ["mirvo", "vistrel"])
def test_every_enumeration_member_pickles_to_itself(mirvo, vistrel, package):
    """A member of every enumeration, and for flags a combination and bits
    without a member, come back from every pickle protocol; the submodules
    stay out of the table of loaded modules."""
    import pickle
    import sys

    root = {"mirvo": mirvo, "vistrel": vistrel}[package]
    with open(os.path.join(BUILD, "gen", package, "manifest.json")) as f:
        enumerations = [e for e in json.load(f)["types"] if e["kind"] == "enum"]
    assert enumerations
    for e in enumerations:
        cls = root
        for part in (e["module"] + "." + e["name"]).split(".")[2:]:
            cls = getattr(cls, part)
        if not e["members"]:  # nothing to pickle
            assert len(cls) == 0
            continue
        values = [getattr(cls, e["members"][-1][0])]
        if e["flag"]:
            values += [cls(e["members"][0][1] | e["members"][-1][1]), cls(1 << 30)]
        for value in values:
            for protocol in range(pickle.HIGHEST_PROTOCOL + 1):
                back = pickle.loads(pickle.dumps(value, protocol))
                assert type(back) is cls and back == value, (e["name"], value, protocol)
                assert back is value or value.name not in cls.__members__
    assert not [name for name in sys.modules if name.startswith(root.__name__ + ".")]
