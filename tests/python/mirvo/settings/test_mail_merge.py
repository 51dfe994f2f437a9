"""The mail-merge settings, their Office data-source settings and its field
mappings and recipient records: made empty from Python, copied by the
managed side, their kinds taking only their own members, and the editable
collections of records with their item slots."""
import pytest

from conftest import assert_assignment_refused, assert_bounded_items, logged_calls as calls, push_objects

NS = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Settings."
MERGE = NS + "WrpCs_MailMerg_9935FDFF"
ODSO = NS + "WrpCs_Odso_5AA780DE"
FIELDS = NS + "WrpCs_OdsoFiel_7AE9DBC4"
RECIPIENTS = NS + "WrpCs_OdsoReci_8F3CD7BA"


@pytest.mark.parametrize("cls", ["MailMergeSettings", "Odso", "OdsoFieldMapData", "OdsoRecipientData",
                                 "OdsoFieldMapDataCollection", "OdsoRecipientDataCollection"])
def test_made_empty_and_copied_anew(settings, tzref, cls, no_leaks):
    tzref.log_enable(True)
    tzref.log_clear()
    obj = getattr(settings, cls)()
    with pytest.raises(TypeError):
        getattr(settings, cls)(None)
    assert [e.rsplit(".", 1)[1] for e in tzref.log() if "ctor_" in e] == ["ctor_000_%s()" % cls]
    if hasattr(obj, "clone"):
        copy = obj.clone()
        assert type(copy) is type(obj) and copy is not obj
        with pytest.raises(TypeError):
            obj.clone(obj)
        del copy
    del obj


def test_the_settings_reach_their_entries(settings, tzref, no_leaks):
    s = settings
    merge = s.MailMergeSettings()
    tzref.log_enable(True)
    tzref.log_clear()
    merge.check_errors = s.MailMergeCheckErrors.DEFAULT
    merge.main_document_type = s.MailMergeMainDocumentType.CATALOG
    merge.query = None
    merge.odso = None
    merge.odso = s.Odso()
    merge.active_record = 3
    assert merge.clear() is None
    assert calls(tzref, MERGE) == ["set_CheckErrors(2)", "set_MainDocumentType(8)", "set_Query(null)", "set_Odso(null)",
                                   "set_Odso(Tazvel.Mirvo.Settings.Odso)", "set_ActiveRecord(3)", "call_000_Clear()"]
    assert merge.check_errors is s.MailMergeCheckErrors.PAUSE_ON_ERROR and merge.active_record == 3
    assert type(merge.odso) is s.Odso and merge.odso is not merge.odso
    del merge


@pytest.mark.parametrize("cls, prop, value, error, message", [
    ("MailMergeSettings", "check_errors", 1, TypeError, "^can't build MailMergeCheckErrors value from 'int'$"),
    ("MailMergeSettings", "destination", "MailMergeDataType.NONE", TypeError,
     "^can't build MailMergeDestination value from 'MailMergeDataType'$"),
    ("MailMergeSettings", "odso", 1, TypeError, "^can't build Odso value from 'int'$"),
    ("MailMergeSettings", "active_record", True, TypeError, None),
    ("MailMergeSettings", "query", "DELETE", AttributeError,
     "^'tazvel.mirvo.settings.MailMergeSettings' object does not support deletion of 'query' property$"),
    ("Odso", "column_delimiter", "ab", TypeError, "^string must contain one UTF-16 code unit$"),
    ("Odso", "column_delimiter", "\U0001F600", TypeError, "^string must contain one UTF-16 code unit$"),
    ("Odso", "data_source_type", 7, TypeError, "^can't build OdsoDataSourceType value from 'int'$"),
    ("Odso", "field_map_datas", "OdsoRecipientDataCollection", TypeError,
     "^can't build OdsoFieldMapDataCollection value from 'tazvel.mirvo.settings.OdsoRecipientDataCollection'$"),
    ("OdsoFieldMapData", "type", 1, TypeError, "^can't build OdsoFieldMappingType value from 'int'$"),
    ("OdsoRecipientData", "unique_tag", "tag", TypeError, None),
    ("OdsoRecipientData", "hash", "DELETE", AttributeError,
     "^'tazvel.mirvo.settings.OdsoRecipientData' object does not support deletion of 'hash' property$"),
    ("OdsoFieldMapDataCollection", "count", 1, AttributeError, None),
])
def test_wrong_values_are_refused(settings, tzref, cls, prop, value, error, message, no_leaks):
    if value in ("MailMergeDataType.NONE",):
        value = eval(value, vars(settings))
    elif value == "OdsoRecipientDataCollection":
        value = settings.OdsoRecipientDataCollection()
    obj = getattr(settings, cls)()
    assert_assignment_refused(tzref, obj, prop, value, error, message)
    del obj, value


def test_the_data_source_values(settings, tzref, no_leaks):
    odso, record = settings.Odso(), settings.OdsoRecipientData()
    odso.column_delimiter = "\t"
    odso.data_source_type = settings.OdsoDataSourceType.DEFAULT
    record.unique_tag = b"\x00\xff"
    record.hash = -5
    assert odso.column_delimiter == "\t" and odso.data_source_type is settings.OdsoDataSourceType.NONE
    assert bytes(record.unique_tag) == b"\x00\xff" and record.hash == -5
    mapping = settings.OdsoFieldMapData()
    mapping.type = settings.OdsoFieldMappingType.NULL
    assert mapping.type is settings.OdsoFieldMappingType.DEFAULT
    del odso, record, mapping


@pytest.mark.parametrize("cls, item, log", [("OdsoFieldMapDataCollection", "OdsoFieldMapData", FIELDS),
                                            ("OdsoRecipientDataCollection", "OdsoRecipientData", RECIPIENTS)])
def test_the_record_collections(settings, tzref, cls, item, log, no_leaks):
    records = push_objects(tzref, getattr(settings, cls)(), "Tazvel.Mirvo.Settings." + item, ["r1", "r2"])
    item_type = getattr(settings, item)
    assert records.count == 2 and [type(r) for r in records] == [item_type] * 2
    assert records[0] is not records[0]
    assert_bounded_items(records, 2)
    with pytest.raises(TypeError, match="object does not support item deletion$"):
        del records[2**40]
    with pytest.raises(TypeError, match="^can't build %s value from 'int'$" % item):
        records[0] = 1
    with pytest.raises(TypeError):
        records[0:1]
    tzref.log_enable(True)
    tzref.log_clear()
    records[1] = None
    added = records.add(value=item_type())
    records.remove_at(-1)
    with pytest.raises(TypeError):
        records.remove_at(True)
    assert isinstance(added, int) and records.clear() is None
    assert calls(tzref, log) == ["btp_SqSetItem", "call_000_Add(Tazvel.Mirvo.Settings.%s)" % item,
                                 "call_000_RemoveAt(-1)", "call_000_Clear()"]
    assert list(getattr(settings, cls)()) == []
    del records


def test_the_collections_of_a_data_source(settings, no_leaks):
    odso = settings.Odso()
    odso.field_map_datas = settings.OdsoFieldMapDataCollection()
    odso.recipient_datas = None
    first, second = odso.field_map_datas, odso.field_map_datas
    assert type(first) is settings.OdsoFieldMapDataCollection and first is not second
    del odso, first, second
