"""Fixtures of the table tests: the namespace and a table of one row with two
cells, put together node by node."""
import pytest


@pytest.fixture(scope="module")
def tables(mirvo):
    return mirvo.tables


@pytest.fixture
def table(tables, doc):
    table, row = tables.Table(doc), tables.Row(doc)
    row.append_child(tables.Cell(doc))
    row.append_child(tables.Cell(doc))
    table.append_child(row)
    return table
