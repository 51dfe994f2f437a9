"""Editing languages: one at a time, from a list or sequence, and the default."""
import pytest

from conftest import logged_calls

PREFERENCES = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Loading.WrpCs_Language_BF18FD47"


@pytest.fixture
def loading(mirvo):
    return mirvo.loading


@pytest.fixture
def preferences(loading):
    return loading.LanguagePreferences()


def test_construction_takes_no_arguments(loading, tzref):
    tzref.log_enable(True)
    for args, kwargs in (((None,), {}), ((), {"language": 1})):
        with pytest.raises(TypeError) as caught:
            loading.LanguagePreferences(*args, **kwargs)
        assert not isinstance(caught.value.args[0], list)
    assert type(loading.LanguagePreferences()) is loading.LanguagePreferences
    assert logged_calls(tzref, PREFERENCES) == ["ctor_000_LanguagePreferences()"]


def test_add_editing_language(loading, preferences, tzref):
    language = loading.EditingLanguage
    tzref.log_enable(True)
    assert preferences.add_editing_language(language.ENGLISH_US) is None
    assert preferences.add_editing_language(language=language.CROATIAN_BOZNIA_AND_HERZEGOVINA) is None
    for wrong in (1033, True, loading.DocumentDirection.AUTO, None):
        with pytest.raises(TypeError, match=r"^can't build EditingLanguage value from '%s'$" % type(wrong).__name__):
            preferences.add_editing_language(wrong)
    assert logged_calls(tzref, PREFERENCES) == ["call_000_AddEditingLanguage(1033)",
                                                "call_000_AddEditingLanguage(4122)"]


@pytest.mark.parametrize("languages, passed", [
    (["ENGLISH_US", "FRENCH_FRANCE"], "<python>"),
    (("GERMAN_GERMANY",), "<python>"),
    ([], "<python>"),
    (None, "null"),
])
def test_add_editing_languages_lends_the_sequence(loading, preferences, tzref, languages, passed, no_leaks):
    if languages is not None:
        languages = type(languages)(getattr(loading.EditingLanguage, name) for name in languages)
    tzref.log_enable(True)
    assert preferences.add_editing_languages(languages) is None
    assert preferences.add_editing_languages(languages=languages) is None
    assert logged_calls(tzref, PREFERENCES) == ["call_000_AddEditingLanguages(%s)" % passed] * 2


@pytest.mark.parametrize("value", [{1033}, (x for x in ()), 1033, object()])
def test_add_editing_languages_refuses_what_is_no_sequence(preferences, tzref, value):
    tzref.log_enable(True)
    with pytest.raises(TypeError, match=r"^can't build Array value from '%s'$" % type(value).__name__):
        preferences.add_editing_languages(value)
    assert logged_calls(tzref, PREFERENCES) == []


def test_default_editing_language(loading, preferences, tzref):
    tzref.log_enable(True)
    preferences.default_editing_language = loading.EditingLanguage.ENGLISH_UK
    assert preferences.default_editing_language is loading.EditingLanguage.ENGLISH_UK
    assert logged_calls(tzref, PREFERENCES) == ["set_DefaultEditingLanguage(2057)", "get_DefaultEditingLanguage"]
    with pytest.raises(TypeError, match=r"^can't build EditingLanguage value from 'int'$"):
        preferences.default_editing_language = 2057
    with pytest.raises(AttributeError, match=r"^'tazvel.mirvo.loading.LanguagePreferences' object does not support "
                                             r"deletion of 'default_editing_language' property$"):
        del preferences.default_editing_language
