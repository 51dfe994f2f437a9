"""A mail merge from a Python data source: a letter with merge fields in a
region of customers, holding a region of order lines; a data source
written in Python that gives the customers and, per customer, the source
of its order lines; and a field-merging callback that decides the text of
every field merged.
Against the reference runtime the merge walks the template's merge fields
(those the builder inserted by their codes), asks the data source for each
record and value, and hands each field to the callback; it does not
rewrite the document, so what the callback writes shows in the call log
and in the callback's own notes."""
import datetime
import decimal

import tazvel.mirvo as mirvo
from tazvel.mirvo import mailmerging

import _calls

doc = mirvo.Document()
builder = mirvo.DocumentBuilder(doc)
for text, field in (("", "TableStart:Customers"), ("Dear ", "Name"), (", your orders of ", "Date"),
                    (":", "TableStart:Lines"), ("  ", "Item"), (" at ", "Price"), ("", "TableEnd:Lines"),
                    ("Kind regards", "TableEnd:Customers")):
    builder.write(text)
    builder.insert_field("MERGEFIELD " + field + " \\* MERGEFORMAT")
merge = doc.mail_merge
print("the template's merge fields:", ", ".join(merge.get_field_names()))


class Records(mailmerging.IMailMergeDataSource):
    """Rows of named values; each row may give the rows of a region."""

    def __init__(self, name, rows, regions=None):
        self.name, self.rows, self.regions, self.at = name, rows, regions or {}, -1

    @property
    def table_name(self):
        return self.name

    def move_next(self):
        self.at += 1
        return self.at < len(self.rows)

    def get_value(self, field_name, value):
        if field_name not in self.rows[self.at]:
            return False
        value[0] = self.rows[self.at][field_name]
        return True

    def get_child_data_source(self, table_name):
        lines = self.regions.get(table_name)
        return Records(table_name, lines[self.at]) if lines else None


class Formatting(mailmerging.IFieldMergingCallback):
    """Writes each field's value as text, dates and prices in their own form."""

    def __init__(self):
        self.notes = []

    def field_merging(self, args):
        value = args.field_value
        if isinstance(value, datetime.date):
            text = value.strftime("%d %B %Y")
        elif isinstance(value, decimal.Decimal):
            text = "%.2f EUR" % value
        else:
            text = str(value)
        args.text = text
        self.notes.append("%s record %d: %s = %r" % (args.table_name or "letter", args.record_index,
                                                    args.field_name, text))

    def image_field_merging(self, args):
        pass


class Done(mailmerging.IMailMergeCallback):
    def __init__(self):
        self.told = 0

    def tags_replaced(self):
        self.told += 1


customers = Records("Customers", [{"Name": "Ada", "Date": datetime.date(2024, 5, 6)},
                                  {"Name": "Grace", "Date": datetime.date(2024, 6, 1)}],
                    {"Lines": [[{"Item": "pen", "Price": decimal.Decimal("2.5")},
                                {"Item": "ink", "Price": decimal.Decimal("7")}],
                               [{"Item": "paper", "Price": decimal.Decimal("4.25")}]]})
formatting = Formatting()
merge.field_merging_callback = formatting
done = Done()
merge.mail_merge_callback = done
with _calls.logged():
    merge.execute_with_regions(customers)
_calls.show(("call_", "set_Text"))

print("the field-merging callback wrote:", *formatting.notes, sep="\n  ")
print("the mail-merge callback heard", done.told, "time(s) that the merge replaced its tags")
merge.field_merging_callback = merge.mail_merge_callback = None
