"""Importing the core module: attributes, and each start-up failure as its ImportError."""
import pytest

from conftest import run_python

IMPORT = """
import sys
{before}
try:
    import tazvel.halvex
    print("imported")
except ImportError as error:
    cause = error.__cause__
    print(error)
    print(type(cause).__name__, "|", cause)
    print(error.__context__ is cause, error.__suppress_context__)
"""


def import_halvex(before="", **env):
    return run_python(IMPORT.format(before=before), **env).check().stdout.splitlines()


def test_attributes():
    import tazvel.halvex as halvex

    assert str(halvex.VERSION) == "25.8.0.0" and str(halvex._BACKWARD_COMPATIBILITY_THRESHOLD) == "22.6.0.0"
    assert type(halvex.VERSION) is halvex._ModuleVersionType
    assert halvex._ModuleVersionType.__name__ == "_ModuleVersionType"
    assert repr(halvex.VERSION) == "<tazvel.halvex._ModuleVersionType: 25.8.0.0>"
    assert halvex._BACKWARD_COMPATIBILITY_THRESHOLD < halvex.VERSION
    assert {hash(halvex.VERSION), hash(halvex._BACKWARD_COMPATIBILITY_THRESHOLD)} == {-2126623916, -310175499}
    assert halvex.__doc__ == ("This module contains the functions for wrapper-type-casting,\n"
                              "wrapper-type conversions and wrapper-type-testing")
    assert halvex.BytesAsStream.__module__ == "tazvel.halvex"
    assert halvex.cast.__doc__.startswith("Casts or converts a wrapper-object to a type")
    assert halvex.cast.__text_signature__ == "(dst_type, obj)"
    dirs = halvex.get_pyinstaller_hook_dirs()
    assert len(dirs) == 3 and all(isinstance(d, str) for d in dirs) and dirs[0].endswith("tazvel/__pyinstaller")


@pytest.mark.parametrize(
    "before, env, code, cause_type, cause_text",
    [
        ("sys.modules['tazvel.tolmu'] = None", {}, -1008, "ImportError",
         "Unable to import module dependencies. Cannot import the tazvel.tolmu module. The module not found or "
         "errors occurred while initializing it."),
        ("", {"TZREF_TOLMU_VERSION": "25.7.0.0"}, -1008, "ImportError",
         "Unable to import module dependencies. Cannot import the tazvel.tolmu module. The tazvel.tolmu module "
         "found has a version ('25.7.0.0') that is lower than the referenced version of that module ('25.8.0.0')."),
        ("", {"TZREF_TOLMU_NO_CAPSULE": "1"}, -1008, "ImportError", "can't import capsule 'tazvel.tolmu._C_APIF'"),
        ("", {"TZREF_LOAD_RESULT": "0"}, -1007, "RuntimeError", "init coreclr wap"),
        ("", {"TZREF_HIDE": "Tazvel.Braxil.Interop.ObjectHost.GetTypeName"}, -1007, "TypeError",
         "While initializing the host for the 'Tazvel.Braxil.Interop.ObjectHost (Assembly=Selvix.Tazvel.Halvex)' "
         "type, an error occurred - Method 'GetTypeName' not found (error=-2146233069)"),
    ],
)
def test_start_up_failures(before, env, code, cause_type, cause_text):
    lines = import_halvex(before, **env)
    assert lines == [f"One or more errors occurred while loading the module 'tazvel.halvex' ({code})",
                     f"{cause_type} | {cause_text}", "True True"]


def test_core_module_hands_over_empty_tables_and_joins():
    out = run_python(
        """
        import tazvel.halvex, _probe_a, tzref
        _probe_a.start()
        print(_probe_a.host_info()["first_load"], tzref.counter("initialize"))
        """
    ).check().stdout.split()
    assert out == ["False", "1"]
