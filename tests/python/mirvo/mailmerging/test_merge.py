"""A document's mail merge: over a Python data source (with regions, child
sources and a root), over field names and values, with the field-merging
and mail-merge callbacks written in Python; the overload sets and the
settings that take only their own types."""
import datetime
import decimal
import threading
import time

import pytest

from conftest import handle_of, logged_calls

MERGE = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_MailMerging.WrpCs_MailMerg_0CC1024E"
PYTHON_ERROR = r"^Proxy error\(Tazvel\.Braxil\.Interop\.PythonException\): "

# The document's merge fields in document order, as the merge reads them.
FIELDS = ["Title", "TableStart:Orders", "Item", "Qty", "TableStart:Lines", "Sku", "TableEnd:Lines",
          "TableEnd:Orders", "Footer"]


@pytest.fixture
def merge(mirvo, tzref):
    doc = mirvo.Document()
    merge = doc.mail_merge
    tzref.push_items(handle_of(merge), FIELDS)
    yield merge
    merge.field_merging_callback = None
    merge.mail_merge_callback = None


def source_class(mirvo):
    class Records(mirvo.mailmerging.IMailMergeDataSource):
        """Records of named values; children by table name."""

        def __init__(self, name, records, children=None):
            self.name, self.records, self.children, self.at = name, records, children or {}, -1

        @property
        def table_name(self):
            return self.name

        def move_next(self):
            self.at += 1
            return self.at < len(self.records)

        def get_value(self, field_name, value):
            record = self.records[self.at]
            if field_name not in record:
                return False
            value[0] = record[field_name]
            return True

        def get_child_data_source(self, table_name):
            made = self.children.get(table_name)
            return made() if made else None

    return Records


class Heard:
    """A field-merging callback that notes each field and writes its text."""

    def __init__(self, mirvo):
        heard = self.heard = []

        class Callback(mirvo.mailmerging.IFieldMergingCallback):
            def field_merging(self, args):
                assert type(args) is mirvo.mailmerging.FieldMergingArgs
                heard.append((args.table_name, args.record_index, args.field_name, args.document_field_name,
                              args.field_value))
                args.text = "<%s>" % args.field_value

            def image_field_merging(self, args):
                raise AssertionError("no image field")

        self.callback = Callback()


def test_a_merge_with_regions_over_a_python_data_source_and_its_children(mirvo, merge, tzref, no_leaks):
    Records = source_class(mirvo)
    lines = {1: [{"Sku": "A-1"}, {"Sku": "A-2"}], 2: []}
    made = iter([1, 2])

    def child():
        return Records("Lines", lines[next(made)])

    orders = Records("Orders", [{"Item": "pen", "Qty": 2}, {"Item": "ink", "Qty": decimal.Decimal("1.5")}],
                     {"Lines": child})
    heard = Heard(mirvo)
    merge.field_merging_callback = heard.callback
    assert merge.field_merging_callback is heard.callback
    tzref.log_enable(True)
    assert merge.execute_with_regions(orders) is None
    # only the region of the source's table is merged; a record's nested
    # region comes from the child data source of its name
    assert heard.heard == [("Orders", 0, "Item", "Item", "pen"), ("Orders", 0, "Qty", "Qty", 2),
                           ("Lines", 0, "Sku", "Sku", "A-1"), ("Lines", 1, "Sku", "Sku", "A-2"),
                           ("Orders", 1, "Item", "Item", "ink"), ("Orders", 1, "Qty", "Qty", decimal.Decimal("1.5"))]
    assert logged_calls(tzref, MERGE) == ["call_000_ExecuteWithRegions(<python>)"]
    sets = [e for e in tzref.log() if e.endswith(".set_Text('<pen>')") or e.endswith(".set_Text('<A-2>')")]
    assert len(sets) == 2
    assert list(merge.get_field_names()) == FIELDS
    del heard, orders


def test_a_plain_merge_leaves_the_regions_and_a_root_gives_a_source_per_region(mirvo, merge, no_leaks):
    Records = source_class(mirvo)
    heard = Heard(mirvo)
    merge.field_merging_callback = heard.callback
    merge.execute(Records("", [{"Title": "Report", "Item": "not in a region", "Footer": None}, {"Title": "Again"}]))
    assert heard.heard == [("", 0, "Title", "Title", "Report"), ("", 0, "Footer", "Footer", None),
                           ("", 1, "Title", "Title", "Again")]

    asked = []

    class Root(mirvo.mailmerging.IMailMergeDataSourceRoot):
        def get_data_source(self, table_name):
            asked.append(table_name)
            return Records(table_name, [{"Item": "pen"}]) if table_name == "Orders" else None

    del heard.heard[:]
    merge.execute_with_regions(Root())
    assert asked == ["Orders"] and heard.heard == [("Orders", 0, "Item", "Item", "pen")]
    del heard


def test_a_merge_over_field_names_and_values(mirvo, merge, tzref, no_leaks):
    heard = Heard(mirvo)
    merge.field_merging_callback = heard.callback
    when = datetime.date(2024, 5, 6)
    tzref.log_enable(True)
    merge.execute(field_names=["Footer", "Title", "Unused", "Item"], values=["end", "Report", 1, when])
    assert logged_calls(tzref, MERGE) == [
        "call_001_Execute(['Footer', 'Title', 'Unused', 'Item'], ['end', 'Report', 1, <python>])"]
    # in the document's order, each field once; names the document lacks are not merged
    assert heard.heard == [("", 0, "Title", "Title", "Report"), ("", 0, "Item", "Item", when),
                           ("", 0, "Footer", "Footer", "end")]
    del heard


def test_the_mail_merge_callback_hears_once_per_merge(mirvo, merge, no_leaks):
    told = []

    class Told(mirvo.mailmerging.IMailMergeCallback):
        def tags_replaced(self):
            told.append(True)

    merge.mail_merge_callback = callback = Told()
    assert merge.mail_merge_callback is callback
    merge.execute(["Title"], ["x"])
    merge.execute_with_regions(None)
    assert told == [True, True]
    merge.mail_merge_callback = None
    assert merge.mail_merge_callback is None


def failing(mirvo, name):
    Records = source_class(mirvo)

    class Failing(Records):
        pass

    if name == "raises":
        def get_value(self, field_name, value):
            raise LookupError("no such column: " + field_name)
        Failing.get_value = get_value
    elif name == "int":
        Failing.move_next = lambda self: 1
    elif name == "missing":
        del Records.get_value  # the base's stub is reached
    elif name == "bad child":
        Failing.get_child_data_source = lambda self, table_name: "Lines"
    elif name == "bad name":
        Failing.table_name = 5
    return Failing("Orders", [{"Item": "pen", "Qty": 1}])


@pytest.mark.parametrize("case, execute, message", [
    ("raises", "execute_with_regions", "LookupError: no such column: Item"),
    ("int", "execute", "TypeError: can't build bool from 'int'"),
    ("missing", "execute", "NotImplementedError: 'get_value' abstract method should be implemented in subclasses"),
    ("bad child", "execute_with_regions", "TypeError: can't build IMailMergeDataSource value from 'str'"),
    ("bad name", "execute_with_regions", "TypeError: can't build String from 'int'"),
])
def test_a_failing_data_source_fails_the_merge(mirvo, merge, case, execute, message, no_leaks):
    with pytest.raises(RuntimeError, match=PYTHON_ERROR + message + "$"):
        getattr(merge, execute)(failing(mirvo, case))


def test_merges_on_two_threads_each_take_their_own_values(mirvo, tzref, no_leaks):
    # A data source whose get_value leaves an object in the by-reference
    # list that lets the other thread run when the reverse call releases the
    # list: each merge still goes on with the values its own source gave.
    Records = source_class(mirvo)

    class Pause:
        def __del__(self):
            time.sleep(0.0001)

    class Yielding(Records):
        def get_value(self, field_name, value):
            found = super().get_value(field_name, value)
            value.append(Pause())
            return found

    count = 150
    heard = {"a": [], "b": []}

    def merge_on(tag):
        class Callback(mirvo.mailmerging.IFieldMergingCallback):
            def field_merging(self, args):
                heard[tag].append(args.field_value)

        doc = mirvo.Document()
        merge = doc.mail_merge
        tzref.push_items(handle_of(merge), ["Title"])
        merge.field_merging_callback = Callback()
        merge.execute(Yielding("", [{"Title": "%s%d" % (tag, i)} for i in range(count)]))
        merge.field_merging_callback = None

    threads = [threading.Thread(target=merge_on, args=(tag,)) for tag in heard]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for tag, values in heard.items():
        assert values == ["%s%d" % (tag, i) for i in range(count)], tag


def test_a_failing_callback_fails_the_merge(mirvo, merge, no_leaks):
    Records = source_class(mirvo)

    class ImagesOnly(mirvo.mailmerging.IFieldMergingCallback):
        def image_field_merging(self, args):
            raise AssertionError("no image field")

    merge.field_merging_callback = ImagesOnly()
    with pytest.raises(RuntimeError, match=PYTHON_ERROR + "NotImplementedError: 'field_merging' abstract method "
                                                          "should be implemented in subclasses$"):
        merge.execute(Records("", [{"Title": "x"}]))


@pytest.mark.parametrize("call, entry", [
    ("m.execute(None)", "call_000_Execute(null)"),
    ("m.execute(Source())", "call_000_Execute(<python>)"),
    ("m.execute(['a'], [1])", "call_001_Execute(['a'], [1])"),
    ("m.execute(values=[1], field_names=['a'])", "call_001_Execute(['a'], [1])"),
    ("m.execute_with_regions(None)", "call_000_ExecuteWithRegions(null)"),
    ("m.execute_with_regions(Both())", "call_000_ExecuteWithRegions(<python>)"),
    ("m.execute_with_regions(Root())", "call_001_ExecuteWithRegions(<python>)"),
    ("m.execute_with_regions(data_source_root=None)", "call_001_ExecuteWithRegions(null)"),
    ("m.get_field_names_for_region('Orders')", "call_000_GetFieldNamesForRegion('Orders')"),
    ("m.get_field_names_for_region('Orders', 2)", "call_001_GetFieldNamesForRegion('Orders', 2)"),
    ("m.get_field_names_for_region(region_name=None, region_index=-1)", "call_001_GetFieldNamesForRegion(null, -1)"),
])
def test_overloads_are_tried_in_order(mirvo, tzref, call, entry, no_leaks):
    mm = mirvo.mailmerging
    doc = mirvo.Document()

    class Source(mm.IMailMergeDataSource):
        def move_next(self):
            return False

    class Root(mm.IMailMergeDataSourceRoot):
        def get_data_source(self, table_name):
            return None

    class Both(Source, Root):
        table_name = "Nothing"

    tzref.log_enable(True)
    eval(call, {"m": doc.mail_merge, "Source": Source, "Root": Root, "Both": Both})
    assert logged_calls(tzref, MERGE) == [entry]


@pytest.mark.parametrize("call, messages", [
    ("m.execute(['a'])", ["can't build IMailMergeDataSource value from 'list'",
                          "function missing required argument 'values' (pos 2)"]),
    ("m.execute_with_regions(7)", ["can't build IMailMergeDataSource value from 'int'",
                                   "can't build IMailMergeDataSourceRoot value from 'int'"]),
    ("m.get_field_names_for_region('Orders', 2**31)", ["function takes at most 1 argument (2 given)",
                                                       "value '2147483648' is out of the INT32 range"]),
])
def test_no_fitting_overload_lists_each_refusal(mirvo, tzref, call, messages):
    doc = mirvo.Document()
    tzref.log_enable(True)
    with pytest.raises(TypeError) as raised:
        eval(call, {"m": doc.mail_merge})
    assert raised.value.args[0] == messages
    assert logged_calls(tzref, MERGE) == []


def test_cleanup_options_take_only_their_flags(mirvo, managed, tzref):
    mm = mirvo.mailmerging
    merge = managed(mm.MailMerge, "Tazvel.Mirvo.MailMerging.MailMerge")
    cleanup = mm.MailMergeCleanupOptions
    assert cleanup(0) is cleanup.NONE
    for refused, name in [(3, "int"), (True, "bool"), (mirvo.replacing.ReplaceAction.SKIP, "ReplaceAction")]:
        with pytest.raises(TypeError, match="^can't build MailMergeCleanupOptions value from '%s'$" % name):
            merge.cleanup_options = refused
    for given in [cleanup.REMOVE_EMPTY_PARAGRAPHS | cleanup.REMOVE_UNUSED_REGIONS,
                  cleanup.REMOVE_UNUSED_REGIONS | cleanup.REMOVE_EMPTY_TABLES]:
        merge.cleanup_options = given
        assert merge.cleanup_options == given and type(merge.cleanup_options) is cleanup
    assert int(merge.cleanup_options) == 66


def test_mapped_fields_have_no_length_and_pass_null_names(mirvo, managed, tzref):
    mapped = managed(mirvo.mailmerging.MappedDataFieldCollection, "Tazvel.Mirvo.MailMerging.MappedDataFieldCollection")
    with pytest.raises(TypeError):
        len(mapped)
    tzref.log_enable(True)
    assert mapped.contains_key(None) is False and mapped.count == 0
    mapped.add("Name", None)
    assert logged_calls(tzref, "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_MailMerging.WrpCs_MappedDa_14AA9E1A") == [
        "call_000_ContainsKey(null)", "get_Count", "call_000_Add('Name', null)"]
    tzref.push_items(handle_of(mapped), ["a", "b"])
    assert list(mapped) == ["a", "b"]


def test_what_a_field_callback_writes_reaches_the_arguments(mirvo, tzref, no_leaks):
    import io

    seen = []
    stream = io.BytesIO(b"png")

    class Callback(mirvo.mailmerging.IFieldMergingCallback):
        def field_merging(self, args):
            args.text = None
            args.field_value = decimal.Decimal("2.50")
            seen.append(args.field_value)

        def image_field_merging(self, args):
            assert type(args) is mirvo.mailmerging.ImageFieldMergingArgs
            args.image_stream = stream
            seen.append(args.image_stream)
            with pytest.raises(TypeError, match="^can't build Stream from 'str'$"):
                args.image_stream = "image.png"
            with pytest.raises(AttributeError, match="^'tazvel.mirvo.mailmerging.ImageFieldMergingArgs' object does "
                                                     "not support deletion of 'image_file_name' property$"):
                del args.image_file_name

    tzref.log_enable(True)
    assert tzref.reverse_call(42, Callback(), ("fresh",)) == 1
    assert tzref.reverse_call(43, Callback(), ("fresh",)) == 1
    assert seen[0] == decimal.Decimal("2.50") and seen[1] is stream
    assert [e.rsplit(".", 1)[1] for e in tzref.log() if "WrpCs_FieldMer_" in e or "WrpCs_ImageFie_" in e] == [
        "set_Text(null)", "set_FieldValue(<python>)", "get_FieldValue", "set_ImageStream(<python>)",
        "get_ImageStream"]
    del seen[:]


def test_a_table_name_comes_from_the_class_not_the_instance(mirvo, merge, no_leaks):
    Records = source_class(mirvo)
    heard = Heard(mirvo)
    merge.field_merging_callback = heard.callback

    class Orders(Records):
        table_name = "Orders"

    merge.execute_with_regions(Orders(None, [{"Item": "pen"}]))
    assert heard.heard == [("Orders", 0, "Item", "Item", "pen")]

    class Assigned(mirvo.mailmerging.IMailMergeDataSource):
        def __init__(self):
            self.table_name = "Orders"  # the base's read-only property takes the assignment

    with pytest.raises(AttributeError):
        Assigned()
    del heard


def test_kept_callbacks_live_with_the_merge_of_their_document(mirvo, tzref, no_leaks):
    import gc
    import weakref

    mm = mirvo.mailmerging
    heard = []

    class Fields(mm.IFieldMergingCallback):
        def field_merging(self, args):
            heard.append(args.field_name)

    class Told(mm.IMailMergeCallback):
        def tags_replaced(self):
            heard.append("told")

    doc = mirvo.Document()
    merge = doc.mail_merge
    tzref.push_items(handle_of(merge), ["Title"])
    del merge
    doc.mail_merge.field_merging_callback = Fields()  # no reference but the managed merge's
    doc.mail_merge.mail_merge_callback = Told()
    kept = [weakref.ref(doc.mail_merge.field_merging_callback), weakref.ref(doc.mail_merge.mail_merge_callback)]
    gc.collect()
    doc.mail_merge.execute(["Title"], ["x"])
    assert heard == ["Title", "told"]
    # a new callback releases the one it replaces; the rest go with the document
    doc.mail_merge.mail_merge_callback = Told()
    gc.collect()
    assert [ref() is None for ref in kept] == [False, True]
    kept.append(weakref.ref(doc.mail_merge.mail_merge_callback))
    del doc
    gc.collect()
    assert [ref() is None for ref in kept] == [True, True, True]


def test_merge_fields_inserted_by_their_codes_are_the_fields_the_merge_fills(mirvo, no_leaks):
    doc = mirvo.Document()
    builder = mirvo.DocumentBuilder(doc)
    codes = ["MERGEFIELD Title", 'MERGEFIELD  "First Name" \\* MERGEFORMAT', "DATE", "MERGEFIELD", "PAGE",
             "MERGEFIELD TableStart:Orders", "MERGEFIELD Item \\b x", "MERGEFIELD TableEnd:Orders"]
    inserted = [builder.insert_field(code) for code in codes]
    names = ["Title", "First Name", "TableStart:Orders", "Item", "TableEnd:Orders"]
    assert list(doc.mail_merge.get_field_names()) == names
    merge_fields = [field.as_field_merge_field() for field in inserted]
    assert [field.field_name for field in merge_fields if field is not None] == names[:2] + [""] + names[2:]
    heard = Heard(mirvo)
    doc.mail_merge.field_merging_callback = heard.callback
    doc.mail_merge.execute(["Item", "First Name", "Title"], ["pen", "Ada", "Dr"])
    assert heard.heard == [("", 0, "Title", "Title", "Dr"), ("", 0, "First Name", "First Name", "Ada"),
                           ("", 0, "Item", "Item", "pen")]
    doc.mail_merge.field_merging_callback = None
    # another document's merge has fields of its own
    assert list(mirvo.Document().mail_merge.get_field_names()) == []
    del doc, builder, inserted, merge_fields, heard
