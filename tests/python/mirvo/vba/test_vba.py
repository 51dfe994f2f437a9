"""The macro project beyond the shared pattern: a module added and found
again by its name, the collections' item slot and iteration, clones, and a
project handed to a document."""
import pytest

from conftest import assert_bounded_items, push_objects

NS = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Vba."


def test_a_module_added_and_found_again(mirvo, tzref, no_leaks):
    vba = mirvo.vba
    project = vba.VbaProject()
    modules = project.modules
    assert type(modules) is vba.VbaModuleCollection and modules.count == 0
    assert_bounded_items(modules, 0)
    module = vba.VbaModule()
    module.name = "Module1"
    module.source_code = "Sub Main()\nEnd Sub"
    module.type = vba.VbaModuleType.PROCEDURAL_MODULE
    modules.add(module)
    modules.add(vba_module=vba.VbaModule())
    assert modules.count == 2 and project.modules.count == 2  # the managed collection, not a Python copy
    found = modules.get_by_name("Module1")
    assert type(found) is vba.VbaModule and found == module and found is not module
    assert (found.source_code, found.type) == ("Sub Main()\nEnd Sub", vba.VbaModuleType.PROCEDURAL_MODULE)
    assert modules.get_by_name("Module9") is None
    assert type(modules[0]) is vba.VbaModule and modules[0] == module
    assert [type(m) for m in modules] == [vba.VbaModule] * 2  # iteration yields the element type
    assert_bounded_items(modules, 2)
    modules.remove(module)
    assert modules.count == 1 and module.name == "Module1"  # the module lent for the call stays usable
    with pytest.raises(TypeError, match=r"^can't build VbaModule value from 'str'$"):
        modules.add("Module1")
    with pytest.raises(TypeError, match=r"^can't build VbaModuleType value from 'int'$"):
        module.type = 2
    with pytest.raises(TypeError):
        modules[0] = module
    del project, modules, module, found


def test_references_clones_and_the_document_project(mirvo, tzref, no_leaks):
    vba = mirvo.vba
    project = vba.VbaProject()
    references = push_objects(tzref, project.references, "Tazvel.Mirvo.Vba.VbaReference", ["a", "b", "c"])
    assert references.count == 3 and [type(r) for r in references] == [vba.VbaReference] * 3
    assert type(references[0].type) is vba.VbaReferenceType and type(references[0].lib_id) is str
    references.remove(references[1])
    references.remove_at(index=0)
    assert [repr(r) for r in references] == ["c"]
    with pytest.raises(TypeError, match=r"^integer argument expected, got 'bool'$"):
        references.remove_at(True)
    with pytest.raises(OverflowError, match=r"^value '1099511627776' is out of the INT32 range$"):
        references.remove_at(2**40)
    with pytest.raises(TypeError, match=r"^can't build VbaReference value from 'tazvel.mirvo.vba.VbaModule'$"):
        references.remove(vba.VbaModule())
    project.name = "Project"
    clone = project.clone()
    assert type(clone) is vba.VbaProject and clone.name == "Project" and clone != project
    doc = mirvo.Document()
    tzref.log_enable(True)
    doc.vba_project = clone
    doc.vba_project = None
    assert [e[e.index("set_"):] for e in tzref.log() if "set_VbaProject" in e] == [
        "set_VbaProject(Tazvel.Mirvo.Vba.VbaProject)", "set_VbaProject(null)"]
    with pytest.raises(TypeError, match=r"^can't build VbaProject value from 'tazvel.mirvo.vba.VbaModule'$"):
        doc.vba_project = vba.VbaModule()
    assert [m.value for m in vba.VbaReferenceType] == [13, 14, 51, 47]
    for cls in (vba.VbaReference, vba.VbaModuleCollection, vba.VbaReferenceCollection):
        with pytest.raises(TypeError, match=r"^type has no available constructor$"):
            cls()
    for cls in (vba.VbaProject, vba.VbaModule, vba.VbaExecutableAttribute):
        with pytest.raises(TypeError):
            cls(None)
    del project, references, clone, doc
