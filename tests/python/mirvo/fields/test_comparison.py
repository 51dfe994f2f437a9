"""The values the comparison evaluator and the database provider exchange
with the managed side: a result made from a bool or an error message, and a
query result made of column names and rows."""
import pytest

from conftest import logged_calls, reverse_outcome

NS = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Fields."
RESULT = NS + "WrpCs_Comparis_B318945F"
ROW = NS + "WrpCs_FieldDat_60F1F2A5"


@pytest.fixture(scope="module")
def fields(mirvo):
    return mirvo.fields


def test_an_evaluation_result_from_a_bool_or_a_message(fields, logged, no_leaks):
    made = [fields.ComparisonEvaluationResult(True), fields.ComparisonEvaluationResult("bad operator"),
            fields.ComparisonEvaluationResult(error_message=None)]
    ctors = [c for c in logged_calls(logged, RESULT) if c.startswith("ctor_")]
    assert ctors == ["ctor_000_ComparisonEvaluationResult(true)", "ctor_001_ComparisonEvaluationResult('bad operator')",
                     "ctor_001_ComparisonEvaluationResult(null)"]
    assert type(made[0].result) is bool and type(made[1].error_message) is str
    with pytest.raises(TypeError) as raised:
        fields.ComparisonEvaluationResult(1)
    assert raised.value.args[0] == ["can't build bool from 'int'", "can't build String from 'int'"]
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        fields.ComparisonExpression()
    del made, raised


def test_a_query_result_from_lists_of_text(fields, logged, no_leaks):
    rows = [fields.FieldDatabaseDataRow(["a", "b"]), fields.FieldDatabaseDataRow(("c",)),
            fields.FieldDatabaseDataRow("de"), fields.FieldDatabaseDataRow(None)]
    ctors = [c for c in logged_calls(logged, ROW) if c.startswith("ctor_")]
    assert len(ctors) == 4 and ctors[-1] == "ctor_000_FieldDatabaseDataRow(null)"
    with pytest.raises(TypeError, match="^can't build Array value from 'int'$"):
        fields.FieldDatabaseDataRow(5)
    table = fields.FieldDatabaseDataTable(column_names=["name", "city"])
    assert type(table.column_names).__name__ == "_ArrayWrapper_B3A70401"
    assert type(rows[0].values).__name__ == "_ArrayWrapper_B3A70401"
    table_rows = table.rows
    assert type(table_rows).__name__ == "_IListWrapper_45381FDB"
    table_rows.append(rows[0])
    with pytest.raises(TypeError, match="^can't build FieldDatabaseDataRow value from 'str'$"):
        table_rows.append("row")
    del rows, table, table_rows


def test_the_evaluator_and_the_provider_answer_from_python(fields, tzref, no_leaks):
    got = []

    class Evaluator(fields.IComparisonExpressionEvaluator):
        def evaluate(self, field, expression):
            got.append((type(field), type(expression)))
            return self.answer

    class Provider(fields.IFieldDatabaseProvider):
        def get_query_result(self, file_name, connection, query, field):
            got.append((file_name, query, type(field)))
            return self.answer

    tzref.log_enable(True)
    evaluator, provider = Evaluator(), Provider()
    for evaluator.answer, status in ((fields.ComparisonEvaluationResult(False), 1), (None, 1), ("no", 0)):
        assert tzref.reverse_call(29, evaluator, ("fresh",), ("fresh",)) == status
    assert "TypeError: can't build ComparisonEvaluationResult value from 'str'" in reverse_outcome(tzref)
    for provider.answer, status in ((fields.FieldDatabaseDataTable(["a"]), 1), (None, 1)):
        assert tzref.reverse_call(30, provider, "db.mdb", "dsn", "select", ("fresh",)) == status
    assert got[:3] == [(fields.Field, fields.ComparisonExpression)] * 3
    assert got[3:] == [("db.mdb", "select", fields.FieldDatabase)] * 2
    del evaluator, provider, got[:]
