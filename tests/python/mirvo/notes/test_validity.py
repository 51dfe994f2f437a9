"""What an unusable host reaches in the notes namespace: a note waits for the
inline story and the node enumerable, a separator for the story and the node
enumerable, the separator collection only for the separators' enumerable;
the options and the enumerations wait for nothing but their own host."""
import pytest

from conftest import guard_states, run_python

ROOT = "WrpNs_Tazvel.WrpNs_Mirvo."
NOTES = ROOT + "WrpNs_Notes."
TYPES = ["notes.Footnote", "notes.FootnoteOptions", "notes.EndnoteOptions", "notes.FootnoteSeparator",
         "notes.FootnoteSeparatorCollection", "notes.EndnotePosition", "notes.FootnoteNumberingRule",
         "notes.FootnotePosition", "notes.FootnoteSeparatorType", "notes.FootnoteType"]


@pytest.mark.parametrize("hidden, unusable", [
    (ROOT + "WrpCs_Composit_D09FE0DE.btp_IsAssignable", {"notes.Footnote": "chained",
                                                         "notes.FootnoteSeparator": "chained"}),
    (ROOT + "WrpCs_InlineSt_37F023D1.btp_IsAssignable", {"notes.Footnote": "chained"}),
    (ROOT + "WrpCs_Story_1619D6C7.btp_IsAssignable", {"notes.FootnoteSeparator": "chained"}),
    ("Tazvel.Braxil.Generic.SiApiEnumerable_9F81C906.GetEnumerator", {"notes.Footnote": "chained",
                                                                      "notes.FootnoteSeparator": "chained"}),
    ("Tazvel.Braxil.Generic.SiApiEnumerable_9DA24DB2.GetEnumerator",
     {"notes.FootnoteSeparatorCollection": "chained"}),
    (NOTES + "WrpCs_Footnote_3F5EE86F.ctor_000_Footnote", {"notes.Footnote": "own"}),
    (NOTES + "WrpCs_Footnote_DFBF0E62.set_Columns", {"notes.FootnoteOptions": "own"}),
    (NOTES + "WrpCs_EndnoteO_32B1CE7F.btp_IsAssignable", {"notes.EndnoteOptions": "own"}),
    (NOTES + "WrpCs_Footnote_A226EC99.get_SeparatorType", {"notes.FootnoteSeparator": "own"}),
    (NOTES + "WrpCs_Footnote_6C3AF1EE.call_000_GetByFootnoteSeparatorType",
     {"notes.FootnoteSeparatorCollection": "own"}),
    (NOTES + "WrpCs_EndnoteP_3BE3DE91.btp_GetType", {"notes.EndnotePosition": "own"}),
    (NOTES + "WrpCs_Footnote_BA194284.btp_TypeOf", {"notes.FootnoteNumberingRule": "own"}),
    (NOTES + "WrpCs_Footnote_0EEE0340.btp_CastAs", {"notes.FootnotePosition": "own"}),
    (NOTES + "WrpCs_Footnote_0AFEE924.btp_GetType", {"notes.FootnoteSeparatorType": "own"}),
    (NOTES + "WrpCs_Footnote_A77A6FDE.btp_IsAssignable", {"notes.FootnoteType": "own"}),
])
def test_an_unusable_host_reaches_only_the_types_that_depend_on_it(hidden, unusable):
    expected = {name: unusable.get(name, "usable") for name in TYPES}
    assert guard_states(TYPES, hidden) == expected


def test_separators_of_an_unusable_type_are_refused_and_released():
    # The collection itself does not wait for the separator type; what it
    # gives does, and each refused separator's handle is released.
    out = run_python("""
        import gc, tazvel.mirvo as m, tzref
        doc = m.Document()
        separators = doc.footnote_separators
        kind = m.notes.FootnoteSeparatorType.FOOTNOTE_SEPARATOR
        gc.collect()
        before = tzref.live_handles()
        for attempt in (lambda: next(iter(separators)), lambda: separators.get_by_footnote_separator_type(kind)):
            try:
                attempt()
            except TypeError as error:
                print(error, "|", error.__cause__)
        gc.collect()
        print(tzref.live_handles() == before)
        """, TZREF_HIDE=NOTES + "WrpCs_Footnote_A226EC99.get_SeparatorType")
    out.check()
    *refused, released = out.stdout.splitlines()
    assert len(refused) == 2 and all("Method 'get_SeparatorType' not found" in r and r.endswith("| None")
                                     for r in refused), refused
    assert released == "True"
