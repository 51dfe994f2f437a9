"""What an unusable host does to the root types that depend on it: their
gates raise the dependency's message under "one or more refereced type is not
initialized", results of such a type are refused with their handle released,
and a type's own failure is not chained."""
import pytest

from conftest import assert_guarded, guard_outcomes, run_python

ROOT = "WrpNs_Tazvel.WrpNs_Mirvo."
NODES = "Tazvel.Braxil.Generic.SiApiEnumerable_9F81C906.GetEnumerator"


@pytest.mark.parametrize("hidden, targets", [
    (ROOT + "WrpCs_Node_5537FA29.btp_TypeOf", ["Inline", "SubDocument", "Run", "SpecialChar"]),
    (ROOT + "WrpCs_Node_5537FA29.get_CustomNodeId", ["Section"]),
    (ROOT + "WrpCs_Composit_D09FE0DE.btp_IsAssignable", ["Paragraph", "InlineStory", "Section", "Story"]),
    (ROOT + "WrpCs_Inline_DC509298.btp_TypeOf", ["Run", "SpecialChar"]),
    (ROOT + "WrpCs_NodeColl_DB2AD005.btp_SqGetItem", ["ParagraphCollection", "RunCollection", "SectionCollection"]),
    (NODES, ["Paragraph", "ParagraphCollection", "RunCollection", "Section", "SectionCollection", "Story",
             "InlineStory", "Range"]),
    (ROOT + "WrpCs_Internab_AE107A94.btp_IsAssignable", ["Shading", "TabStopCollection"]),
    (ROOT + "WrpCs_Style_E28EBA46.get_Styles", ["TableStyle"]),
    ("Tazvel.Braxil.Generic.SiApiEnumerable_E82AFBB9.GetEnumerator", ["StyleCollection"]),
    ("Tazvel.Braxil.Generic.SiApiEnumerable_B396D7F1.GetEnumerator", ["WarningInfoCollection"]),
    ("Tazvel.Braxil.Generic.SiApiEnumerable_249BB844.GetEnumerator", ["RevisionCollection"]),
    ("Tazvel.Braxil.Generic.SiApiEnumerable_BBF62DE8.GetEnumerator", ["RevisionGroupCollection"]),
])
def test_an_unusable_dependency_makes_the_types_unusable(hidden, targets):
    outcomes = guard_outcomes(f"""
        for name in {targets!r}:
            attempts += [getattr(m, name)._type_of, lambda name=name: getattr(m, name)._is_assignable(None)]
        """, hidden)
    assert len(outcomes) == 2 * len(targets)
    assert_guarded(outcomes, hidden, chained=True)


@pytest.mark.parametrize("hidden, make, route", [
    (NODES, "m.Node", "made.range"),
    ("Tazvel.Braxil.Generic.SiApiEnumerable_249BB844.GetEnumerator", "m.Document", "made.revisions"),
    ("Tazvel.Braxil.Generic.SiApiEnumerable_BBF62DE8.GetEnumerator", "m.Document", "made.revisions.groups"),
])
def test_a_result_of_an_unusable_type_is_refused_and_released(hidden, make, route):
    out = run_python(
        f"""
        import gc, tzref, _wrapprobe as w, tazvel.mirvo as m
        made = w.wrap_sealed(tzref.new_object("Tazvel.Mirvo.Document"), {make})
        gc.collect()
        before = tzref.live_handles()
        try:
            {route}
        except TypeError as error:
            print(error)
        gc.collect()
        print(tzref.live_handles() == before)
        """, TZREF_HIDE=hidden)
    out.check()
    assert out.stdout.splitlines() == ["one or more refereced type is not initialized", "True"]


@pytest.mark.parametrize("hidden, target", [
    (ROOT + "WrpCs_PageSetu_D94C0D5F.set_Gutter", "PageSetup"),
    (ROOT + "WrpCs_Incorrec_AC77A65A.btp_CastAs", "IncorrectPasswordException"),
    (ROOT + "WrpCs_TextColu_F8FA5658.btp_SqGetItem", "TextColumnCollection"),
    (ROOT + "WrpCs_WarningI_67609250.btp_SqGetItem", "WarningInfoCollection"),
])
def test_an_own_host_failure_is_not_chained(hidden, target):
    out = run_python(
        f"""
        import tazvel.mirvo as m
        try:
            m.{target}._type_of()
        except TypeError as error:
            print(error.__cause__ is None, error)
        """, TZREF_HIDE=hidden)
    out.check()
    assert out.stdout.startswith("True While initializing the host for the")
    assert f"'{hidden.rsplit('.', 1)[1]}'" in out.stdout
