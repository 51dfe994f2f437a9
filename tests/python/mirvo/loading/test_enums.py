"""The loading enumerations: members, values and the converters' rules."""
import enum

import pytest

SMALL = {
    "BlockImportMode": ["MERGE", "PRESERVE"],
    "DocumentDirection": ["LEFT_TO_RIGHT", "RIGHT_TO_LEFT", "AUTO"],
    "DocumentRecoveryMode": ["NONE", "TRY_RECOVER"],
    "HtmlControlType": ["FORM_FIELD", "STRUCTURED_DOCUMENT_TAG"],
    "ResourceLoadingAction": ["DEFAULT", "SKIP", "USER_PROVIDED"],
    "ResourceType": ["IMAGE", "FONT", "CSS_STYLE_SHEET", "DOCUMENT"],
    "TxtLeadingSpacesOptions": ["CONVERT_TO_INDENT", "TRIM", "PRESERVE"],
    "TxtTrailingSpacesOptions": ["TRIM", "PRESERVE"],
}


@pytest.mark.parametrize("name", sorted(SMALL))
def test_members_count_up_from_zero(mirvo, name):
    cls = getattr(mirvo.loading, name)
    assert issubclass(cls, enum.IntEnum) and cls.__name__ == name
    assert [(m.name, m.value) for m in cls] == [(n, i) for i, n in enumerate(SMALL[name])]


def test_editing_language_members(mirvo):
    language = mirvo.loading.EditingLanguage
    names = [m.name for m in language]
    assert len(names) == 227 and len({m.value for m in language}) == 227
    assert names[0] == "AFRIKAANS" and names[-1] == "YORUBA"
    assert names.index("CROATIAN_BOZNIA_AND_HERZEGOVINA") + 1 == names.index("CROATIAN")
    assert names.index("MALAY_MALAYSIA") + 1 == names.index("MALAY_BRUNEI_DARUSSALAM")
    assert language(1033) is language.ENGLISH_US and language.ENGLISH_UK == 2057
    for name, value in [("INUKTITUT_LATIN", 0x7C5D), ("LOWER_SORBIAN", 0x7C2E), ("SPANISH_SPAIN_MODERN_SORT", 0x0C0A),
                        ("SPANISH_SPAIN_TRADITIONAL_SORT", 0x040A), ("CHINESE_PRC", 0x0804),
                        ("SERBIAN_LATIN_SERBIA_AND_MONTENEGRO", 0x081A), ("LUXEMBOUGISH", 0x046E),
                        ("FRENCH_FRANCE", 0x040C), ("GERMAN_SWITZERLAND", 0x0807), ("JAPANESE", 0x0411)]:
        assert getattr(language, name) == value
    with pytest.raises(ValueError):
        language(0)


def test_helpers_answer_without_a_managed_value(mirvo):
    recovery = mirvo.loading.DocumentRecoveryMode
    assert recovery._velqoru_asserttp() is Ellipsis and recovery.NONE._velqoru_asserttp() is Ellipsis
    assert recovery._is_assignable(5) is False and recovery._is_assignable(None) is False
    assert recovery._cast_as(5).value is None and recovery.NONE._cast_from(object()).value is None
    with pytest.raises(TypeError, match=r"^_reinterpret_obj\(\) expects a .Net Object argument, got a int object$"):
        recovery._reinterpret_obj(5)
