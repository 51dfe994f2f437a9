"""The settings enumerations: canonical members and their aliases, the
values without a member, the signed values crossing as they are, and the
bit-valued kinds that stay plain enumerations."""
import enum

import pytest

from conftest import logged_calls as calls


# name, names, distinct members, (alias, canonical) pairs, a value without a member
ENUMS = [
    ("Compatibility", 71, 71, [], 71),
    ("JustificationMode", 3, 3, [], 3),
    ("MailMergeCheckErrors", 4, 3, [("DEFAULT", "PAUSE_ON_ERROR")], 0),
    ("MailMergeDataType", 8, 7, [("DEFAULT", "NONE")], 6),
    ("MailMergeDestination", 5, 4, [("DEFAULT", "NEW_DOCUMENT")], 3),
    ("MailMergeMainDocumentType", 8, 7, [("DEFAULT", "NOT_A_MERGE_DOCUMENT")], 3),
    ("MsWordVersion", 8, 8, [], 8),
    ("MultiplePagesType", 6, 5, [("DEFAULT", "NORMAL")], 5),
    ("OdsoDataSourceType", 11, 10, [("DEFAULT", "NONE")], 10),
    ("OdsoFieldMappingType", 3, 2, [("DEFAULT", "NULL")], 2),
    ("ViewType", 6, 5, [("READING", "NONE")], 2),
    ("ZoomType", 5, 4, [("NONE", "CUSTOM")], 4),
]


@pytest.mark.parametrize("name, names, size, aliases, missing", ENUMS)
def test_members_aliases_and_gaps(settings, name, names, size, aliases, missing):
    e = getattr(settings, name)
    assert issubclass(e, enum.IntEnum) and not issubclass(e, enum.IntFlag)
    assert len(e.__members__) == names and len(e) == size
    for alias, canonical in aliases:
        assert getattr(e, alias) is getattr(e, canonical) and getattr(e, alias).name == canonical
    with pytest.raises(ValueError):
        e(missing)
    assert e._velqoru_asserttp() is Ellipsis and list(e)[0]._velqoru_asserttp() is Ellipsis


def test_particular_values(settings):
    s = settings
    assert s.Compatibility.NO_TAB_HANG_IND == 0 and s.Compatibility.SWAP_BORDERS_ODD_FACING_PGS == 11
    assert (s.Compatibility.UI_COMPAT_97_TO_2003, s.Compatibility.USE_WORD2010_TABLE_STYLE_RULES) == (66, 70)
    assert s.MailMergeDataType.NONE == -1 and s.MailMergeDataType(-1) is s.MailMergeDataType.NONE
    both = s.MailMergeMainDocumentType.EMAIL | s.MailMergeMainDocumentType.FAX
    assert both == 48 and type(both) is int  # powers of two, yet no flag set
    assert [m.name for m in s.ZoomType] == ["CUSTOM", "FULL_PAGE", "PAGE_WIDTH", "TEXT_FIT"]


def test_signed_values_cross_as_they_are(settings, tzref, no_leaks):
    merge = settings.MailMergeSettings()
    tzref.log_enable(True)
    tzref.log_clear()
    merge.data_type = settings.MailMergeDataType.DEFAULT
    assert merge.data_type is settings.MailMergeDataType.NONE
    assert calls(tzref, "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Settings.WrpCs_MailMerg_9935FDFF")[0] == "set_DataType(-1)"
    del merge
