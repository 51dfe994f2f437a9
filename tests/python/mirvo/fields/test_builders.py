"""Building a field's code one argument and switch at a time, and the values
the field callbacks exchange: barcode parameters, a merged image's size and
the progress of an update."""
import re

import pytest

from conftest import logged_calls

NS = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Fields."
BUILDER = NS + "WrpCs_FieldBui_66A43BC7"
ARGUMENTS = NS + "WrpCs_FieldArg_5D4BF021"
BARCODE = NS + "WrpCs_BarcodeP_D31B05BD"
DIMENSION = NS + "WrpCs_MergeFie_7032D796"


@pytest.fixture(scope="module")
def fields(mirvo):
    return mirvo.fields


# (arguments, the entry the overload order picks and what it is given)
ADD_ARGUMENT = [
    (("text",), "call_000_AddArgument('text')"),
    ((None,), "call_000_AddArgument(null)"),
    ((5,), "call_001_AddArgument(5)"),
    ((2.5,), "call_002_AddArgument(2.500000)"),
    ((2**40,), "call_002_AddArgument(1099511627776.000000)"),
]
ADD_SWITCH = [
    (("\\b",), {}, "call_000_AddSwitch('\\b')"),
    (("\\f", "x"), {}, "call_001_AddSwitch('\\f', 'x')"),
    (("\\f", None), {}, "call_001_AddSwitch('\\f', null)"),
    (("\\n", 3), {}, "call_002_AddSwitch('\\n', 3)"),
    (("\\n", 0.5), {}, "call_003_AddSwitch('\\n', 0.500000)"),
    ((), {"switch_name": "\\h"}, "call_000_AddSwitch('\\h')"),
]


def test_overloads_pick_by_argument(fields, logged, no_leaks):
    builder = fields.FieldBuilder(fields.FieldType.FIELD_IF)
    made = [builder.add_argument(*args) for args, _ in ADD_ARGUMENT]
    made += [builder.add_switch(*args, **kwargs) for args, kwargs, _ in ADD_SWITCH]
    made.append(builder.add_argument(fields.FieldBuilder(field_type=fields.FieldType.FIELD_DATE)))
    made.append(builder.add_argument(fields.FieldArgumentBuilder()))
    assert all(type(m) is fields.FieldBuilder and m is not builder for m in made)
    expected = [e for _, e in ADD_ARGUMENT] + [e for _, _, e in ADD_SWITCH]
    calls = [c for c in logged_calls(logged, BUILDER) if c.startswith("call_")]
    assert calls[:len(expected)] == expected
    assert [c.split("(")[0] for c in calls[len(expected):]] == ["call_003_AddArgument", "call_004_AddArgument"]
    del builder, made


def test_builder_argument_errors(fields, no_leaks):
    builder = fields.FieldBuilder(fields.FieldType.FIELD_IF)
    with pytest.raises(TypeError, match="^can't build FieldType value from 'int'$"):
        fields.FieldBuilder(7)
    with pytest.raises(TypeError):
        fields.FieldBuilder()
    with pytest.raises(TypeError) as raised:
        builder.add_argument(True)
    assert raised.value.args[0] == ["can't build String from 'bool'", "integer argument expected, got 'bool'",
                                    "numeric argument expected, got 'bool'", "can't build FieldBuilder value from 'bool'",
                                    "can't build FieldArgumentBuilder value from 'bool'"]
    with pytest.raises(TypeError) as raised:
        builder.add_switch(1, "x")
    messages = raised.value.args[0]
    assert len(messages) == 4 and messages[1:] == ["can't build String from 'int'"] * 3
    with pytest.raises(TypeError) as raised:
        builder.build_and_insert(1)
    assert raised.value.args[0] == ["can't build Inline value from 'int'", "can't build Paragraph value from 'int'"]
    with pytest.raises(TypeError):
        fields.FieldArgumentBuilder(None)
    del builder, raised


def test_build_and_insert_gives_a_field(fields, mirvo, managed, logged, no_leaks):
    builder = fields.FieldBuilder(fields.FieldType.FIELD_AUTHOR)
    paragraph, run = managed(mirvo.Paragraph), managed(mirvo.Run)
    inserted = [builder.build_and_insert(run), builder.build_and_insert(paragraph), builder.build_and_insert(None)]
    assert [type(f) for f in inserted] == [fields.Field] * 3
    calls = [c for c in logged_calls(logged, BUILDER) if c.startswith("call_")]
    assert calls == ["call_000_BuildAndInsert(Tazvel.Mirvo.Run)", "call_001_BuildAndInsert(Tazvel.Mirvo.Paragraph)",
                     "call_000_BuildAndInsert(null)"]
    pieces = fields.FieldArgumentBuilder()
    made = [pieces.add_text("a"), pieces.add_node(run), pieces.add_field(builder)]
    assert all(type(m) is fields.FieldArgumentBuilder and m is not pieces for m in made)
    with pytest.raises(TypeError, match="^can't build Inline value from 'tazvel.mirvo.Paragraph'$"):
        pieces.add_node(paragraph)
    del builder, paragraph, run, inserted, pieces, made


def test_barcode_parameters(fields, logged, no_leaks):
    parameters = fields.BarcodeParameters()
    parameters.symbol_height = "100"
    parameters.barcode_value = None
    parameters.is_us_postal_address = True
    assert logged_calls(logged, BARCODE)[1:] == ["set_SymbolHeight('100')", "set_BarcodeValue(null)",
                                                 "set_IsUSPostalAddress(true)"]
    assert type(parameters.symbol_height) is str
    with pytest.raises(TypeError):
        fields.BarcodeParameters(1)
    del parameters


def test_image_dimension_constructors(fields, logged, no_leaks):
    percent = fields.MergeFieldImageDimensionUnit.PERCENT
    made = [fields.MergeFieldImageDimension(2.5), fields.MergeFieldImageDimension(2.5, percent),
            fields.MergeFieldImageDimension(value=1, unit=percent)]
    ctors = [c for c in logged_calls(logged, DIMENSION) if c.startswith("ctor_")]
    assert [c.split("(")[0] for c in ctors] == ["ctor_000_MergeFieldImageDimension",
                                                "ctor_001_MergeFieldImageDimension",
                                                "ctor_001_MergeFieldImageDimension"]
    for args in ((True,), (1.0, 1), ()):
        with pytest.raises(TypeError) as raised:
            fields.MergeFieldImageDimension(*args)
        assert len(raised.value.args[0]) == 2
    assert raised.value.args[0][1] != ""
    with pytest.raises(TypeError) as raised:
        fields.MergeFieldImageDimension(1.0, 1)
    assert raised.value.args[0][1] == "can't build MergeFieldImageDimensionUnit value from 'int'"
    made[0].unit = percent
    with pytest.raises(TypeError, match="^can't build MergeFieldImageDimensionUnit value from 'int'$"):
        made[0].unit = 1
    assert type(made[0].value) is float and type(made[0].unit) is fields.MergeFieldImageDimensionUnit
    del made, raised


def test_progress_arguments_are_read_only(fields, managed, no_leaks):
    progress = managed(fields.FieldUpdatingProgressArgs, "Tazvel.Mirvo.Fields.FieldUpdatingProgressArgs")
    assert (type(progress.total_fields_count), type(progress.update_completed)) == (int, bool)
    with pytest.raises(AttributeError):
        progress.total_fields_count = 1
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        fields.FieldUpdatingProgressArgs()
    del progress


def test_a_field_inserted_through_the_builder_is_found_in_the_collection(fields, mirvo, managed, no_leaks):
    doc = managed(mirvo.Document)
    writer = mirvo.DocumentBuilder(doc)
    writer.write("text")
    paragraph = writer.current_paragraph
    run = paragraph.runs[0]
    builder = fields.FieldBuilder(fields.FieldType.FIELD_AUTHOR)
    before_run, at_end = builder.build_and_insert(run), builder.build_and_insert(paragraph)
    written = writer.insert_field("DATE")
    inserted = [before_run, at_end, written]
    chars = [fields.FieldStart, fields.FieldSeparator, fields.FieldEnd]
    kinds = chars + [mirvo.Run] + chars * 2
    nodes = paragraph.get_child_nodes(mirvo.NodeType.ANY, False).to_array()
    assert len(nodes) == len(kinds) and all(kind._is_assignable(node) for kind, node in zip(kinds, nodes))
    assert not fields.FieldEnd._is_assignable(nodes[0]) and not mirvo.Run._is_assignable(nodes[2])
    collection = doc.range.fields
    assert collection.count == 3
    assert [collection[i] for i in range(3)] == inserted and list(collection) == inserted
    assert [f for f in paragraph.range.fields] == inserted
    # a field whose reference node is in no paragraph is kept nowhere
    assert type(builder.build_and_insert(managed(mirvo.Run))) is fields.Field
    assert doc.range.fields.count == 3
    del doc, writer, paragraph, run, builder, nodes, before_run, at_end, written, inserted, collection
