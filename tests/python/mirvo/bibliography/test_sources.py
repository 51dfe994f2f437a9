"""A document's bibliography and its sources: the source made from a tag and
its kind, its text fields (all text, a year too), its kind taking only its
own members, and the editable list of sources."""
import pytest

from conftest import assert_assignment_refused, logged_calls as calls

NS = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Bibliography."
SOURCE = NS + "WrpCs_Source_285BEA0E"


@pytest.fixture(scope="module")
def bib(mirvo):
    return mirvo.bibliography


def test_the_source_kinds(bib):
    names = [m.name for m in bib.SourceType]
    assert len(names) == 17 and [m.value for m in bib.SourceType] == list(range(17))
    assert (names[0], names[-1], bib.SourceType.CASE) == ("ARTICLE_IN_A_PERIODICAL", "MISC", 15)


@pytest.mark.parametrize("args, kwargs", [(("t1", "BOOK"), {}), ((), {"tag": "t1", "source_type": "BOOK"}),
                                          (("t1",), {"source_type": "BOOK"})])
def test_a_source_is_made_from_its_tag_and_kind(bib, tzref, args, kwargs, no_leaks):
    def value(v):
        return bib.SourceType.BOOK if v == "BOOK" else v
    tzref.log_enable(True)
    tzref.log_clear()
    source = bib.Source(*map(value, args), **{k: value(v) for k, v in kwargs.items()})
    assert calls(tzref, SOURCE) == ["ctor_000_Source('t1', 1)"]
    del source


@pytest.mark.parametrize("args, message", [
    (("t1", 1), "^can't build SourceType value from 'int'$"),
    (("t1",), "source_type"),
    ((1, "BOOK"), "^can't build String from 'int'$"),
])
def test_a_source_refuses_wrong_arguments(bib, tzref, args, message):
    args = tuple(bib.SourceType.BOOK if a == "BOOK" else a for a in args)
    tzref.log_enable(True)
    tzref.log_clear()
    with pytest.raises(TypeError, match=message):
        bib.Source(*args)
    assert not calls(tzref, SOURCE)


def test_the_bibliography_is_not_made_from_python(bib):
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        bib.Bibliography()


def test_the_fields_of_a_source(bib, tzref, no_leaks):
    source = bib.Source("t1", bib.SourceType.BOOK)
    source.source_type = bib.SourceType.MISC
    source.year = "2020"
    source.lcid = "1033"
    source.guid = "{0F1E2D3C-0000-0000-0000-000000000000}"
    assert source.source_type is bib.SourceType.MISC
    assert (source.year, source.lcid, source.guid) == ("2020", "1033", "{0F1E2D3C-0000-0000-0000-000000000000}")
    tzref.log_enable(True)
    tzref.log_clear()
    source.title = None
    source.type = "free text"  # a text field of its own, not the kind
    assert calls(tzref, SOURCE) == ["set_Title(null)", "set_Type('free text')"]
    assert source.source_type is bib.SourceType.MISC
    del source


@pytest.mark.parametrize("prop, value, error, message", [
    ("year", 2020, TypeError, "^can't build String from 'int'$"),
    ("source_type", 16, TypeError, "^can't build SourceType value from 'int'$"),
    ("source_type", None, TypeError, "^can't build SourceType value from 'NoneType'$"),
    ("title", "DELETE", AttributeError,
     "^'tazvel.mirvo.bibliography.Source' object does not support deletion of 'title' property$"),
    ("doi", "DELETE", AttributeError,
     "^'tazvel.mirvo.bibliography.Source' object does not support deletion of 'doi' property$"),
    ("contributors", None, AttributeError, None),
])
def test_wrong_field_values_are_refused(bib, tzref, prop, value, error, message):
    source = bib.Source("t1", bib.SourceType.BOOK)
    assert_assignment_refused(tzref, source, prop, value, error, message)


def test_the_sources_are_the_managed_list(mirvo, bib, tzref, no_leaks):
    bibliography = mirvo.Document().bibliography
    bibliography.bibliography_style = "APA"
    assert bibliography.bibliography_style == "APA"
    sources = bibliography.sources
    assert type(sources).__name__ == "_IListWrapper_AAEB820F" and len(sources) == 0
    source = bib.Source("t1", bib.SourceType.FILM)
    source.title = "Films"
    sources.append(source)
    again = bibliography.sources
    assert len(again) == 1 and type(again[0]) is bib.Source and again[0].title == "Films"
    with pytest.raises(TypeError, match="^can't build Source value from 'int'$"):
        sources.append(1)
    assert len(again) == 1
    del bibliography, sources, again, source
