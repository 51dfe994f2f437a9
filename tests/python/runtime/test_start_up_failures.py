"""Each step of a binding module's start-up failing, in a fresh interpreter
with the interpreter entry (or the Python attribute) that step needs hidden:
the import fails with the ImportError of that step, its code, and the
failure it met as its cause."""
import os

import pytest

from conftest import BUILD, run_python

AUDIT = os.path.join(BUILD, "audit", "libtzfailingapi.so")
HIDE_INT_ENUM = "import enum\ndel enum.IntEnum\n"

# (code, module imported, hidden interpreter entry "Function.name" or Python
# code run first, the start of the ImportError's text)
CASES = [
    (-1001, "tazvel.vistrel", "PyModule_AddObject.VERSION",
     "One or more errors occurred while loading the module 'tazvel.vistrel' (-1001)"),
    (-1002, "tazvel.vistrel", "PyModule_AddObject.drawing2d",
     "Module initialization internal error (-1002) <tazvel.vistrel,tazvel.vistrel.drawing2d>"),
    (-1002, "tazvel.mirvo", "PyModule_AddObject.fields",
     "Module initialization internal error (-1002) <tazvel.mirvo,tazvel.mirvo.fields>"),
    (-1003, "tazvel.vistrel", "PyModule_Create2.tazvel.vistrel",
     "Module initialization internal error (-1003) <tazvel.vistrel>"),
    (-1003, "tazvel.mirvo", "PyModule_Create2.tazvel.mirvo.fields",
     "Module initialization internal error (-1003) <tazvel.mirvo.fields>"),
    (-1004, "tazvel.vistrel", "PyModule_AddObject._ModuleVersionType",
     "One or more errors occurred while loading the module 'tazvel.vistrel' (-1004)"),
    (-1012, "tazvel.vistrel", "PyModule_AddObject._C_APIT_System.Drawing.Color",
     "Module initialization internal error (-1012) <tazvel.vistrel,tazvel.vistrel._C_APIT_System.Drawing.Color>"),
    (-1013, "tazvel.vistrel", HIDE_INT_ENUM, "Type initialization internal error (-1013) <"),
    (-1014, "tazvel.vistrel", "PyModule_AddObject.Point",
     "Type initialization internal error (-1014) <tazvel.vistrel,tazvel.vistrel.Point>"),
    (-1014, "tazvel.mirvo", "PyModule_AddObject.Document",
     "Type initialization internal error (-1014) <tazvel.mirvo,tazvel.mirvo.Document>"),
    (-1015, "tazvel.vistrel", "PyType_Ready.tazvel.vistrel.Point",
     "Type initialization internal error (-1015) <tazvel.vistrel.Point>"),
    (-1015, "tazvel.mirvo", "PyType_Ready.tazvel.mirvo.Document",
     "Type initialization internal error (-1015) <tazvel.mirvo.Document>"),
    (-1016, "tazvel.vistrel", "PyDict_SetItem._tazvel_clr_host", "Type initialization internal error (-1016) <"),
    (-1019, "tazvel.vistrel", "PyModule_AddObject._BACKWARD_COMPATIBILITY_THRESHOLD",
     "One or more errors occurred while loading the module 'tazvel.vistrel' (-1019)"),
    (-1020, "tazvel.vistrel", "PyDict_SetItemString.EMPTY", "Type initialization internal error (-1020) <"),
    (-1022, "tazvel.vistrel", "PyObject_GenericSetAttr._velqoru_handle",
     "Type initialization internal error (-1022) <"),
    (-1023, "tazvel.vistrel", "PyModule_AddObject.__package__",
     "Module initialization internal error (-1023) <tazvel.vistrel>"),
]


@pytest.mark.parametrize("code, module, hidden, text", CASES,
                         ids=["%d %s" % (c[0], c[1]) for c in CASES])
def test_a_start_up_step_that_fails_raises_its_code(code, module, hidden, text):
    first = hidden if "\n" in hidden else ""
    env = {} if first else {"LD_AUDIT": AUDIT, "TZREF_HIDE": "python:" + hidden}
    run_python(first + f"""
import sys
try:
    import {module}
except ImportError as error:
    assert str(error).startswith({text!r}), error
    assert "({code})" in str(error) and error.__cause__ is not None, (error, error.__cause__)
else:
    raise AssertionError("imported")
assert {module!r} not in sys.modules
""", **env).check()
