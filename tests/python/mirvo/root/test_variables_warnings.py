"""Document variables, warnings, the warning collection and the load exceptions."""
import pytest

import _wrapprobe as w
from conftest import HELPERS, logged_calls, own_attributes, push_objects

ROOT = "WrpNs_Tazvel.WrpNs_Mirvo."
VARIABLES = ROOT + "WrpCs_Variable_A55B523B"
WARNINGS = ROOT + "WrpCs_WarningI_67609250"

calls = logged_calls


@pytest.fixture
def variables(managed, mirvo, tzref):
    made = managed(mirvo.VariableCollection)
    tzref.push_items(w.variant(made)[1], ["one", "two"])
    return made


@pytest.mark.parametrize("name", ["VariableCollection", "WarningInfo", "UnsupportedEncryptionException",
                                  "UnsupportedFileFormatException"])
def test_not_constructible(mirvo, name):
    with pytest.raises(TypeError, match=r"^type has no available constructor$"):
        getattr(mirvo, name)()


def test_variable_methods(variables, tzref):
    tzref.log_enable(True)
    # the managed side hands back a finished object (its fresh one is None), passed on unchanged
    assert variables.get_by_name("a") is None and variables.get_by_name(name=None) is None
    assert variables.add("a", "1") is None and variables.add(value=None, name="b") is None
    assert variables.contains("a") is False and variables.index_of_key("a") == 0
    assert variables.remove("a") is None and variables.remove_at(1) is None and variables.clear() is None
    assert calls(tzref, VARIABLES) == [
        "call_000_GetByName('a')", "call_000_GetByName(null)", "call_000_Add('a', '1')", "call_000_Add('b', null)",
        "call_000_Contains('a')", "call_000_IndexOfKey('a')", "call_000_Remove('a')", "call_000_RemoveAt(1)",
        "call_000_Clear()"]


@pytest.mark.parametrize("call, error, message", [
    ("v.remove_at(True)", TypeError, "integer argument expected, got 'bool'"),
    ("v.remove_at(2**31)", OverflowError, "value '2147483648' is out of the INT32 range"),
    ("v.add('a', 1)", TypeError, "can't build String from 'int'"),
    ("v.clear(1)", TypeError, None),
])
def test_variable_method_refusals(variables, tzref, call, error, message):
    tzref.log_enable(True)
    with pytest.raises(error, match=None if message is None else "^%s$" % message):
        eval(call, {"v": variables})
    assert not calls(tzref, VARIABLES)


def test_variable_items(variables, tzref):
    assert (variables[0], variables[1]) == ("one", "two")
    assert list(variables) == ["one", "two"]  # the plain enumerable
    assert variables.count == 2
    tzref.log_enable(True)
    variables[1] = "deux"
    variables[0] = None
    assert calls(tzref, VARIABLES) == ["btp_SqSetItem", "btp_SqSetItem"]
    assert variables[1] == "deux" and variables[0] is None
    with pytest.raises(IndexError, match=r"^list index out of range$"):
        variables[2]
    with pytest.raises(IndexError, match=r"^list index out of range$"):
        variables[5] = "x"
    with pytest.raises(OverflowError, match=r"^the index \(2147483648\) is out of the INT32 range$"):
        variables[2**31] = "x"
    with pytest.raises(TypeError, match=r"^can't build String from 'int'$"):
        variables[0] = 1
    with pytest.raises(TypeError, match=r"^'tazvel.mirvo.VariableCollection' object does not support item "
                                        r"deletion$"):
        del variables[0]
    for refused in (lambda: len(variables), lambda: variables["one"]):
        with pytest.raises(TypeError):
            refused()
    with pytest.raises(AttributeError):
        variables.count = 3


def test_warning_info(mirvo, managed):
    info = managed(mirvo.WarningInfo)
    assert type(info.warning_type) is mirvo.WarningType and info.description == ""
    assert type(info.source) is mirvo.WarningSource
    for name in ("warning_type", "description", "source"):
        with pytest.raises(AttributeError):
            setattr(info, name, None)
    assert issubclass(mirvo.FontSubstitutionWarningInfo, mirvo.WarningInfo)


def test_warning_collection(mirvo, managed, tzref, no_leaks):
    tzref.log_enable(True)
    warnings = mirvo.WarningInfoCollection()
    info = managed(mirvo.WarningInfo)
    assert warnings.warning(info) is None and warnings.warning(info=None) is None
    assert warnings.warning(managed(mirvo.FontSubstitutionWarningInfo)) is None
    assert warnings.clear() is None
    assert calls(tzref, WARNINGS) == ["ctor_000_WarningInfoCollection()", "call_000_Warning(Tazvel.Mirvo.WarningInfo)",
                                      "call_000_Warning(null)",
                                      "call_000_Warning(Tazvel.Mirvo.FontSubstitutionWarningInfo)", "call_000_Clear()"]
    with pytest.raises(TypeError, match=r"^can't build WarningInfo value from 'str'$"):
        warnings.warning("careful")
    for args in ((None,), (1,)):
        with pytest.raises(TypeError):
            mirvo.WarningInfoCollection(*args)
    del warnings, info


def test_warning_collection_items(mirvo, managed, tzref, no_leaks):
    warnings = push_objects(tzref, managed(mirvo.WarningInfoCollection),
                            "Tazvel.Mirvo.FontSubstitutionWarningInfo", ["font"])
    push_objects(tzref, warnings, "Tazvel.Mirvo.WarningInfo", ["plain"])
    assert type(warnings[0]) is mirvo.WarningInfo and repr(warnings[0]) == "font"  # the declared type
    iterator = iter(warnings)
    assert type(iterator) is mirvo._braxil._generic._IterWrapper_B396D7F1
    assert [repr(i) for i in iterator] == ["font", "plain"]
    assert warnings.count == 2
    with pytest.raises(IndexError, match=r"^list index out of range$"):
        warnings[2]
    with pytest.raises(TypeError):
        warnings[0] = None
    with pytest.raises(TypeError):
        len(warnings)
    del warnings, iterator


def test_a_warning_collection_is_a_warning_callback(mirvo, managed, no_leaks):
    doc = managed(mirvo.Document)
    warnings = mirvo.WarningInfoCollection()
    assert mirvo.IWarningCallback._is_assignable(warnings) is True
    doc.warning_callback = warnings
    assert type(doc.warning_callback) is mirvo.IWarningCallback
    doc.warning_callback = None
    del doc, warnings


@pytest.mark.parametrize("name", ["UnsupportedEncryptionException", "UnsupportedFileFormatException"])
def test_load_exceptions_are_plain_bound_classes(mirvo, managed, name):
    cls = getattr(mirvo, name)
    assert own_attributes(cls) == HELPERS and not issubclass(cls, BaseException)
    obj = managed(cls)
    with pytest.raises(TypeError):
        raise obj
    assert cls._is_assignable(obj) is True and cls._is_assignable(None) is False
