"""tazvel.mirvo.DocumentVisitor (a managed visitor held from Python), the plug-in
load exception type and the document builder's option record."""
import re

import pytest

from conftest import HELPERS, logged_calls, own_attributes, run_python

VISITOR = "WrpNs_Tazvel.WrpNs_Mirvo.WrpCs_Document_96DBB308"
EXCEPTION = "WrpNs_Tazvel.WrpNs_Mirvo.WrpCs_Document_AF2DB127"
OPTIONS = "WrpNs_Tazvel.WrpNs_Mirvo.WrpCs_Document_1B7C45A7"


calls = logged_calls


@pytest.fixture
def visitor(mirvo, managed, tzref):
    made = managed(mirvo.DocumentVisitor)
    tzref.log_enable(True)
    tzref.log_clear()
    return made


def managed_name(python_name):
    return "".join(part.capitalize() for part in python_name.split("_"))


def test_every_visit_method_calls_its_own_entry(mirvo, visitor, tzref):
    names = [name for name in own_attributes(mirvo.DocumentVisitor) if name.startswith("visit_")]
    assert len(names) == 50
    assert [name for name in own_attributes(mirvo.DocumentVisitor) if not name.startswith("visit_")] == HELPERS
    for name in names:
        assert getattr(visitor, name)(None) is mirvo.VisitorAction.CONTINUE
    assert calls(tzref, VISITOR) == [f"call_000_{managed_name(name)}(null)" for name in names]


@pytest.mark.parametrize("method, keyword, cls, type_name", [
    ("visit_document_start", "doc", "Document", "Tazvel.Mirvo.Document"),
    ("visit_run", "run", "Run", "Tazvel.Mirvo.Run"),
    ("visit_table_end", "table", "tables.Table", "Tazvel.Mirvo.Tables.Table"),
    ("visit_field_separator", "field_separator", "fields.FieldSeparator", "Tazvel.Mirvo.Fields.FieldSeparator"),
    ("visit_absolute_position_tab", "tab", "AbsolutePositionTab", "Tazvel.Mirvo.AbsolutePositionTab"),
    ("visit_glossary_document_start", "glossary", "buildingblocks.GlossaryDocument",
     "Tazvel.Mirvo.BuildingBlocks.GlossaryDocument"),
    ("visit_structured_document_tag_range_end", "sdt_range_end", "markup.StructuredDocumentTagRangeEnd",
     "Tazvel.Mirvo.Markup.StructuredDocumentTagRangeEnd"),
])
def test_visit_methods_take_their_node_class(mirvo, visitor, managed, tzref, method, keyword, cls, type_name):
    target = mirvo
    for part in cls.split("."):
        target = getattr(target, part)
    node = managed(target, type_name)
    visit = getattr(visitor, method)
    tzref.log_clear()
    visit(node)
    visit(**{keyword: node})
    entry = f"call_000_{managed_name(method)}({type_name})"
    assert calls(tzref, VISITOR) == [entry, entry]
    # an instance of the class itself needs no managed assignability test
    assert [e for e in tzref.log() if "IsAssignable" in e] == []
    with pytest.raises(TypeError, match="unexpected keyword|missing required argument"):
        visit(node_=node)
    with pytest.raises(TypeError, match=r"at most 1 argument \(2 given\)"):
        visit(node, node)
    with pytest.raises(TypeError, match="missing required argument"):
        visit()


def test_other_nodes_pass_when_the_managed_side_accepts_them(mirvo, visitor, managed, tzref):
    run = managed(mirvo.Node, "Tazvel.Mirvo.Run")
    tzref.log_clear()
    visitor.visit_run(run)
    assert tzref.log() == ["WrpNs_Tazvel.WrpNs_Mirvo.WrpCs_Run_E4769465.btp_IsAssignable",
                                f"{VISITOR}.call_000_VisitRun(Tazvel.Mirvo.Run)"]
    with pytest.raises(TypeError, match=r"^can't build Run value from 'tazvel\.mirvo\.Paragraph'$"):
        visitor.visit_run(managed(mirvo.Paragraph))
    with pytest.raises(TypeError, match="^can't build Paragraph value from 'int'$"):
        visitor.visit_paragraph_start(1)


def test_the_visitor_is_an_accept_argument(mirvo, visitor, managed, tzref):
    doc = managed(mirvo.Document)
    tzref.log_clear()
    assert doc.accept(visitor) is False
    assert doc.accept_start(visitor) is mirvo.VisitorAction.CONTINUE
    assert [e for e in tzref.log() if "IsAssignable" in e] == []
    # Python objects with visit methods are no visitors
    fake = type("Fake", (), {"visit_document_start": lambda self, doc: 0})()
    with pytest.raises(TypeError, match="^can't build DocumentVisitor value from 'Fake'$"):
        doc.accept(fake)
    assert mirvo.DocumentVisitor._is_assignable(fake) is False


def test_managed_visit_failure(visitor, tzref):
    tzref.throw_on(VISITOR, "call_000_VisitSectionEnd", "System.InvalidOperationException", "walk aborted")
    with pytest.raises(RuntimeError, match="walk aborted"):
        visitor.visit_section_end(None)


@pytest.mark.parametrize("name", ["DocumentVisitor", "DocumentReaderPluginLoadException"])
def test_sealed_types_without_constructor(mirvo, name):
    cls = getattr(mirvo, name)
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        cls()
    with pytest.raises(TypeError):
        type("Derived", (cls,), {})


def test_the_exception_type_only_casts(mirvo, managed, tzref, no_leaks):
    Exception_ = mirvo.DocumentReaderPluginLoadException
    assert own_attributes(Exception_) == HELPERS
    assert not issubclass(Exception_, BaseException)
    thrown = managed(mirvo.Node, "Tazvel.Mirvo.DocumentReaderPluginLoadException")
    other = managed(mirvo.Document)
    tzref.log_enable(True)
    assert Exception_._is_assignable(None) is False
    assert calls(tzref, EXCEPTION) == []  # no handle, no managed call
    assert Exception_._is_assignable(thrown) is True
    assert Exception_._is_assignable(other) is False
    cast = Exception_._cast_as(thrown)
    assert cast.status != 0 and type(cast.value) is Exception_
    assert Exception_._cast_as(other).status == 0
    assert type(Exception_._cast_to(thrown).value) is Exception_
    assert calls(tzref, EXCEPTION) == ["btp_IsAssignable", "btp_IsAssignable", "btp_CastAs", "btp_CastAs",
                                       "btp_CastTo"]
    del cast


def test_an_unbound_visitor_keeps_none_arguments_working():
    out = run_python(
        f"""
        import tazvel.mirvo as m
        doc = m.Document()
        print(doc.accept(None))
        for use in (m.DocumentVisitor._type_of, lambda: doc.accept(doc)):
            try:
                use()
            except TypeError as error:
                print(error.__cause__ is None, error)
        """,
        TZREF_HIDE=f"{VISITOR}.call_000_VisitSubDocument",
    ).check().stdout.splitlines()
    assert out[0] == "False"
    for line in out[1:]:
        assert line.startswith(f"True While initializing the host for the '{VISITOR} ")
        assert "'call_000_VisitSubDocument' not found" in line
    assert len(out) == 3


# ----------------------------------------------------- DocumentBuilderOptions


def test_builder_options(mirvo, tzref, no_leaks):
    tzref.log_enable(True)
    options = mirvo.DocumentBuilderOptions()
    assert (options.context_table_formatting, options.design_mode) == (False, False)
    options.design_mode = True
    assert (options.context_table_formatting, options.design_mode) == (False, True)
    options.context_table_formatting = True
    assert calls(tzref, OPTIONS) == [
        "ctor_000_DocumentBuilderOptions()", "get_ContextTableFormatting", "get_DesignMode",
        "set_DesignMode(true)", "get_ContextTableFormatting", "get_DesignMode", "set_ContextTableFormatting(true)"]
    assert own_attributes(mirvo.DocumentBuilderOptions) == HELPERS + ["context_table_formatting", "design_mode"]
    del options


def test_builder_options_refusals(mirvo):
    with pytest.raises(TypeError, match=re.escape("function takes at most 0 arguments (1 given)")):
        mirvo.DocumentBuilderOptions(True)
    with pytest.raises(TypeError, match="keyword"):
        mirvo.DocumentBuilderOptions(design_mode=True)
    options = mirvo.DocumentBuilderOptions()
    with pytest.raises(TypeError, match="^can't build bool from 'int'$"):
        options.design_mode = 1
    for name in ("design_mode", "context_table_formatting"):
        with pytest.raises(AttributeError) as error:
            delattr(options, name)
        assert str(error.value) == (
            f"'tazvel.mirvo.DocumentBuilderOptions' object does not support deletion of '{name}' property")
    with pytest.raises(TypeError):
        type("Derived", (mirvo.DocumentBuilderOptions,), {})
