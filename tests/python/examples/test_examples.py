"""Every example runs as ./dev demo runs it, in an interpreter of its own,
and still prints what it shows: a line or two per example that depends on
the calls it makes and on what the reference runtime answers."""
import os
import pathlib
import subprocess
import sys

import pytest

from conftest import base_env

EXAMPLES = pathlib.Path(__file__).resolve().parents[3] / "examples"

# Lines each example prints when it still works as it says.
SHOWS = {
    "01_start_runtime.py": ["tazvel.halvex "],
    "02_core_values.py": ["lines: [b'first line\\n', b'second line\\n', ", "length: 32", "buffered: b'buffered\\n'"],
    "03_document.py": ["font: Arial 14.0 bold", "   call_000_Writeln('A title')"],
    "04_document_tree.py": ["sections: 2", "  paragraph of 4 runs: Some text of details."],
    "05_node_changing_callback.py": ["the callback refused: ", "section 1 paragraphs: ['Introduction']"],
    "06_graphics.py": ["pixel 0,0 is Red and pixel 5,0 is empty", "   Dispose",
                       "   call_000_FillPath(System.Drawing.Drawing2D.LinearGradientBrush, "
                       "System.Drawing.Drawing2D.GraphicsPath)",
                       "loaded back: Image {Width=64, Height=48} FORMAT_32BPP_ARGB"],
    "07_mail_merge.py": ["the template's merge fields: TableStart:Customers, Name, Date, TableStart:Lines, Item, "
                         "Price, TableEnd:Lines, TableEnd:Customers",
                         "   IMailMergeDataSource.get_child_data_source in Python returned kind 2 python",
                         "   set_Text('2.50 EUR')", "  Lines record 0: Item = 'paper'",
                         "the mail-merge callback heard 1 time(s) that the merge replaced its tags"],
    "08_fields.py": ["fields in the document: 5 - each a Field", "  a Field that is reached by as_field_hyperlink",
                     "  HYPERLINK to 'details' tip 'Go to the details'",
                     "  the page field is not a date field: True"],
    "09_shape.py": ["   call_001_TwoColorGradient(System.Drawing.Color, System.Drawing.Color, 1, 1)",
                    "shapes in the document: 1 - the one made: True",
                    "stroke: DarkRed 2.5 pt DASH ROUND ending in a stealth arrow"],
    "10_find_replace.py": ["   IReplacingCallback.replacing in Python returned 2", "replacements: 3",
                           "   Color charts list every color.", '   The word "colour" stays as it is quoted.'],
}


def test_every_example_is_checked():
    assert sorted(SHOWS) == sorted(p.name for p in EXAMPLES.glob("[0-9]*.py"))


@pytest.mark.parametrize("name", sorted(SHOWS))
def test_an_example_runs_and_shows_what_it_says(name, tmp_path):
    completed = subprocess.run([sys.executable, str(EXAMPLES / name)], env=base_env(), cwd=tmp_path,
                               capture_output=True, timeout=120, text=True)
    assert completed.returncode == 0 and completed.stderr == "", completed.stderr
    lines = completed.stdout.splitlines()
    for shown in SHOWS[name]:
        assert any(line.startswith(shown) for line in lines), (shown, completed.stdout)
    assert os.listdir(tmp_path) == []
