"""Error raisers, attribute imports, referenced-module checks, version objects and small services."""
import sys
import types

import pytest

import _probe_a as probe

NO_DEPENDENCY = "Unable to import module dependencies. Cannot import the {0} module. "


@pytest.mark.parametrize(
    "args, text",
    [
        (("module_internal", -1003), "Module initialization internal error (-1003)"),
        (("module_internal", -1003, "tazvel.mirvo"), "Module initialization internal error (-1003) <tazvel.mirvo>"),
        (("module_internal", -1002, "a", "b"), "Module initialization internal error (-1002) <a,b>"),
        (("module_init", -1008, "tazvel.halvex"),
         "One or more errors occurred while loading the module 'tazvel.halvex' (-1008)"),
        (("type_internal", -1015, "T"), "Type initialization internal error (-1015) <T>"),
        (("type_internal", -1014, "m", "T"), "Type initialization internal error (-1014) <m,T>"),
        (("capsule", "tazvel.tolmu._C_APIF"), "can't import capsule 'tazvel.tolmu._C_APIF'"),
        (("module", "os.nothing"),
         "Unable to import the specified module os.nothing. The module not found or errors occurred "
         "while initializing it."),
        (("dependency", "tazvel.selvane"),
         NO_DEPENDENCY.format("tazvel.selvane") + "The module not found or errors occurred while initializing it."),
    ],
)
def test_error_texts_plain_and_chained(args, text):
    with pytest.raises(ImportError) as caught:
        probe.raise_error(*args)
    assert str(caught.value) == text and caught.value.__cause__ is None
    with pytest.raises(ImportError) as caught:
        probe.raise_error(*args, *([None] * (4 - len(args))), True)
    assert str(caught.value) == text
    assert isinstance(caught.value.__cause__, ValueError)
    assert caught.value.__context__ is caught.value.__cause__


def test_enum_initialisation_error_chains_type_error():
    with pytest.raises(ImportError) as caught:
        probe.raise_error("enum", 0, "host failed", "NodeType")
    assert str(caught.value) == "enum type 'NodeType' is not initialized"
    assert type(caught.value.__cause__) is TypeError and str(caught.value.__cause__) == "host failed"


def test_chain_keeps_cause_with_traceback_and_suppresses_context():
    with pytest.raises(TypeError) as caught:
        probe.chain_format(TypeError, "outer")
    cause = caught.value.__cause__
    assert isinstance(cause, KeyError) and cause.__traceback__ is not None
    assert caught.value.__context__ is cause and caught.value.__suppress_context__


class Outer:
    class Inner:
        pass

    value = 3


def test_attribute_imports(monkeypatch):
    fake = types.ModuleType("tz_fake_types")
    fake.Outer = Outer
    fake.constant = "text"
    monkeypatch.setitem(sys.modules, "tz_fake_types", fake)
    assert probe.import_type("tz_fake_types", "Outer") is Outer
    assert probe.import_type_ex(("tz_fake_types", "Outer", "Inner")) is Outer.Inner
    assert probe.import_function("tz_fake_types", "Outer") is Outer
    with pytest.raises(TypeError, match=r"^Attribute must be type object, not 'str'$"):
        probe.import_type("tz_fake_types", "constant")
    with pytest.raises(TypeError, match=r"^Attribute must be a callable object, not 'str'$"):
        probe.import_function("tz_fake_types", "constant")
    with pytest.raises(ImportError, match=r"^Outer does not contain nested type Missing$"):
        probe.import_type_ex(("tz_fake_types", "Outer", "Missing"))
    with pytest.raises(TypeError, match=r"^Attribute must be type object, not 'int'$"):
        probe.import_type_ex(("tz_fake_types", "Outer", "value"))
    with pytest.raises(ImportError) as caught:
        probe.import_type("tz_fake_types", "Absent")
    assert str(caught.value) == ("Unable to import the specified type Absent from the module tz_fake_types. "
                                 "The type not found or errors occurred while initializing it.")
    assert isinstance(caught.value.__cause__, AttributeError)
    with pytest.raises(ImportError) as caught:
        probe.import_function("tz_fake_types", "absent")
    assert str(caught.value) == ("Unable to import the specified function absent from the module tz_fake_types. "
                                 "The function not found.")
    with pytest.raises(ImportError) as caught:
        probe.import_type("tz_no_such_module", "X")
    assert isinstance(caught.value.__cause__, ModuleNotFoundError)


def version(text):
    parts = [int(p) for p in text.split(".")]
    return probe.make_version(*parts, text)


REF = (25, 8, 0, 0)


def fake_module(monkeypatch, **attributes):
    module = types.ModuleType("tz_fake_ref")
    for name, value in attributes.items():
        setattr(module, name, value)
    monkeypatch.setitem(sys.modules, "tz_fake_ref", module)
    return module


@pytest.mark.parametrize(
    "attributes, text",
    [
        ({"VERSION": "25.8.0.0", "_BACKWARD_COMPATIBILITY_THRESHOLD": "22.6.0.0"}, None),
        ({"VERSION": "25.8.0.0", "_BACKWARD_COMPATIBILITY_THRESHOLD": "25.8.0.0"}, None),
        ({"VERSION": "26.10.0.0", "_BACKWARD_COMPATIBILITY_THRESHOLD": "22.6.0.0"}, None),
        ({"VERSION": "25.7.9.9", "_BACKWARD_COMPATIBILITY_THRESHOLD": "22.6.0.0"},
         "The tz_fake_ref module found has a version ('25.7.9.9') that is lower than the referenced version "
         "of that module ('25.8.0.0')."),
        ({"VERSION": "27.0.0.0", "_BACKWARD_COMPATIBILITY_THRESHOLD": "25.9.0.0"},
         "The installed version of the module ('27.0.0.0') is not compatible with the referenced version of "
         "the module ('25.8.0.0'). The installed version of the module is not compatible with the module "
         "versions < '25.9.0.0'."),
        ({}, "The tz_fake_ref module found does not have 'VERSION' attribute to check version compatibility."),
        ({"VERSION": "25.8.0.0"},
         "The tz_fake_ref module found does not have 'BACKWARD_COMPATIBILITY_THRESHOLD' attribute to check "
         "version compatibility."),
    ],
)
def test_referenced_module_check(monkeypatch, attributes, text):
    module = fake_module(monkeypatch, **{name: version(value) for name, value in attributes.items()})
    if text is None:
        assert probe.import_ref_module("tz_fake_ref", REF) is module
    else:
        with pytest.raises(ImportError) as caught:
            probe.import_ref_module("tz_fake_ref", REF)
        assert str(caught.value) == NO_DEPENDENCY.format("tz_fake_ref") + text
        assert caught.value.__cause__ is None


@pytest.mark.parametrize("bogus", ["25.8.0.0", (25, 8, 0, 0), object(), None])
def test_referenced_module_version_must_be_a_version_object(monkeypatch, bogus):
    fake_module(monkeypatch, VERSION=bogus, _BACKWARD_COMPATIBILITY_THRESHOLD=version("22.6.0.0"))
    with pytest.raises(ImportError, match="does not have 'VERSION' attribute"):
        probe.import_ref_module("tz_fake_ref", REF)
    fake_module(monkeypatch, VERSION=version("25.8.0.0"), _BACKWARD_COMPATIBILITY_THRESHOLD=bogus)
    with pytest.raises(ImportError, match="does not have 'BACKWARD_COMPATIBILITY_THRESHOLD' attribute"):
        probe.import_ref_module("tz_fake_ref", REF)


def test_referenced_module_reads_other_modules_version_objects():
    from tazvel import tolmu

    assert probe.is_version_object(tolmu.VERSION) and not probe.is_version_object("25.8.0.0")
    assert probe.import_ref_module("tazvel.tolmu", REF) is tolmu


def test_missing_referenced_module():
    with pytest.raises(ImportError) as caught:
        probe.import_ref_module("tz_missing_module", REF)
    assert str(caught.value) == NO_DEPENDENCY.format("tz_missing_module") + (
        "The module not found or errors occurred while initializing it.")
    assert isinstance(caught.value.__cause__, ModuleNotFoundError)


def test_version_objects():
    from tazvel import tolmu

    v = version("25.8.0.0")
    assert repr(v) == "<_probe_a._ModuleVersionType: 25.8.0.0>"
    assert str(v) == "25.8.0.0" and str(v) is v.view
    assert (v.major, v.minor, v.patch, v.sub) == (25, 8, 0, 0)
    assert hash(v) == -2126623916 and hash(version("22.6.0.0")) == -310175499
    assert version("25.7.9.9") < v <= version("25.8.0.0") < version("25.8.0.1")
    assert v == version("25.8.0.0") and v != version("25.8.1.0")
    assert (v == tolmu.VERSION) is False
    with pytest.raises(TypeError):
        v < 1
    with pytest.raises(TypeError):
        v < tolmu.VERSION
    with pytest.raises(TypeError):
        type(v)()
    assert probe.version_compare((25, 7, 0, 0), v) == -1
    assert probe.version_compare((25, 8, 0, 0), v) == 0
    assert probe.version_compare((25, 8, 0, 1), v) == 1
    with pytest.raises(AttributeError):
        v.major = 1


@pytest.mark.parametrize(
    "given, name, low, high, text",
    [
        (0, "read", 1, 1, "read() takes exactly 1 argument (0 given)"),
        (2, "read", 0, 1, "read() takes at most 1 argument (2 given)"),
        (3, "read", 0, 1, "read() takes at most 1 argument (3 given)"),
        (0, "seek", 1, 2, "seek() takes at least 1 argument (0 given)"),
        (3, None, 1, 2, "function takes at most 2 arguments (3 given)"),
    ],
)
def test_argument_count_check(given, name, low, high, text):
    with pytest.raises(TypeError) as caught:
        probe.check_args(given, name, low, high)
    assert str(caught.value) == text
    assert probe.check_args(low, name, low, high) is False


def test_pyinstaller_hook_dirs():
    import os

    folder = os.path.dirname(probe.__file__)
    assert probe.hook_dirs() == [os.path.join(folder, "__pyinstaller"),
                                 os.path.join(folder, "first", "__pyinstaller"),
                                 os.path.join(folder, "second", "__pyinstaller")]
