"""Strings both ways through bound members: every Unicode text comes back
as it went in; a str holding a surrogate code point, which no UTF-16 text
stands for, is refused before it reaches the managed side, whichever way it
takes; a managed string holding a lone surrogate reaches Python as the
decoder's error, and the object stays usable."""
import pytest

from conftest import logged_calls

SCHEMAS = "Tazvel.Mirvo.Markup.CustomXmlSchemaCollection"
MAIL_MERGE_TABLE_NAME = 48  # the reverse-call position of IMailMergeDataSource.table_name

TEXTS = ["", "plain", "é", "\ud7ff\ue000\uffff", "\ufeffmark", "\U0001F600", "a€\U0010FFFF", "\U0001D800\U0001DFFF",
         "€" * 1000 + "\U0001D800"]

# value, position of the first surrogate code point
REFUSED = [
    pytest.param("\ud800", 0, id="high"),
    pytest.param("a\udfffb", 1, id="low"),
    # a pair written as two code points would come back as one character
    pytest.param("\ud83d\ude00", 0, id="pair"),
    pytest.param("\U0001F600\udc00", 1, id="four-byte"),
    pytest.param("é" * 100 + "\udbff", 100, id="long"),
]


@pytest.fixture
def font(managed, mirvo):
    return managed(mirvo.Font)


@pytest.fixture
def schemas(tzref, mirvo):
    import _wrapprobe

    def make(items):
        handle = tzref.new_object(SCHEMAS)
        tzref.push_items(handle, items)  # the managed strings as given, lone surrogates included
        return _wrapprobe.wrap_sealed(handle, mirvo.markup.CustomXmlSchemaCollection)

    return make


@pytest.fixture
def table(mirvo):
    return mirvo.fonts.FontSettings().substitution_settings.table_substitution


@pytest.mark.parametrize("text", TEXTS, ids=lambda text: ascii(text)[:24])
def test_a_text_comes_back_exactly(font, schemas, text, no_leaks):
    font.name = text
    assert font.name == text
    items = schemas(["before"])
    items[0] = text
    items.add(text)
    assert list(items) == [text, text] and items.index_of(text) == 0
    del items


# way in: its name, how a value is sent, what the managed side holds afterwards
WAYS = [
    ("property", lambda font, items, table, value: setattr(font, "name", value), lambda font, items, table: font.name),
    ("item", lambda font, items, table, value: items.__setitem__(0, value), lambda font, items, table: list(items)),
    ("argument", lambda font, items, table, value: items.add(value), lambda font, items, table: list(items)),
    ("array element read by the managed side", lambda font, items, table, value: table.set_substitutes("A", ["B", value]),
     lambda font, items, table: list(table.get_substitutes("A"))),
]


@pytest.mark.parametrize("way, send, held", WAYS, ids=[w[0] for w in WAYS])
@pytest.mark.parametrize("value, position", REFUSED)
def test_a_surrogate_code_point_is_refused_on_the_way_in(font, schemas, table, way, send, held, value, position,
                                                          no_leaks):
    font.name = "before"
    items = schemas(["before"])
    kept = held(font, items, table)
    with pytest.raises(UnicodeEncodeError) as refused:
        send(font, items, table, value)
    error = refused.value
    assert (error.encoding, error.object, error.start, error.reason) == ("utf-16", value, position,
                                                                         "surrogates not allowed")
    assert held(font, items, table) == kept
    del items


@pytest.mark.parametrize("value, position", REFUSED[:2])
def test_a_python_implementation_returning_a_surrogate_fails_the_reverse_call(mirvo, logged, value, position):
    class Source(mirvo.mailmerging.IMailMergeDataSource):
        @property
        def table_name(self):
            return value

    assert logged.reverse_call(MAIL_MERGE_TABLE_NAME, Source()) == 0
    outcome, = logged_calls(logged, "Tazvel.Reference.ReverseCall")
    assert "(0, UnicodeEncodeError: 'utf-16' codec can't encode character '%s' in position %d: surrogates not " \
           "allowed, kept 1)" % (ascii(value[position])[1:-1], position) in outcome


def test_a_managed_lone_surrogate_reaches_python_as_the_decoding_error(schemas, no_leaks):
    items = schemas(["ok", "a\ud800", "\udc00b", "\U0001F600"])
    for index, expected in [(0, "ok"), (1, UnicodeDecodeError), (2, UnicodeDecodeError), (3, "\U0001F600")]:
        if expected is UnicodeDecodeError:
            with pytest.raises(UnicodeDecodeError):
                items[index]
        else:
            assert items[index] == expected
    with pytest.raises(UnicodeDecodeError):
        list(items)
    with pytest.raises(UnicodeDecodeError):
        items.clone()[1]
    # the collection is untouched and still usable
    items.remove_at(1)
    items.remove_at(1)
    assert items.count == 2 and list(items) == ["ok", "\U0001F600"]
    del items
