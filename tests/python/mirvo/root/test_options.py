"""Option records: image watermarks, joining runs, extracting pages."""
import pytest

from conftest import logged_calls

ROOT = "WrpNs_Tazvel.WrpNs_Mirvo."
INTEROP = {"ImageWatermarkOptions": ROOT + "WrpCs_ImageWat_72BD6D97",
           "JoinRunsOptions": ROOT + "WrpCs_JoinRuns_85B8A15A",
           "PageExtractOptions": ROOT + "WrpCs_PageExtr_5BE09B1B"}

calls = logged_calls


@pytest.mark.parametrize("name", sorted(INTEROP))
def test_parameterless_construction(mirvo, tzref, name, no_leaks):
    cls = getattr(mirvo, name)
    tzref.log_enable(True)
    made = cls()
    assert type(made) is cls and calls(tzref, INTEROP[name]) == ["ctor_000_" + name + "()"]
    for args, kwargs in (((1,), {}), ((), {"x": 1}), ((None,), {})):
        with pytest.raises(TypeError):
            cls(*args, **kwargs)
    assert len(calls(tzref, INTEROP[name])) == 1  # no managed object for a refused call
    del made


@pytest.mark.parametrize("name, prop, value, entry", [
    ("ImageWatermarkOptions", "scale", 2, "set_Scale(2.000000)"),
    ("ImageWatermarkOptions", "is_washout", False, "set_IsWashout(false)"),
    ("JoinRunsOptions", "ignore_spacing", True, "set_IgnoreSpacing(true)"),
    ("JoinRunsOptions", "ignore_redundant", True, "set_IgnoreRedundant(true)"),
    ("JoinRunsOptions", "ignore_insignificant", False, "set_IgnoreInsignificant(false)"),
    ("PageExtractOptions", "update_page_starting_number", True, "set_UpdatePageStartingNumber(true)"),
    ("PageExtractOptions", "unlink_pages_number_fields", True, "set_UnlinkPagesNumberFields(true)"),
])
def test_properties(mirvo, tzref, name, prop, value, entry):
    options = getattr(mirvo, name)()
    tzref.log_enable(True)
    setattr(options, prop, value)
    assert calls(tzref, INTEROP[name]) == [entry]
    assert getattr(options, prop) == value and type(getattr(options, prop)) is type(value if prop != "scale" else 1.0)
    with pytest.raises(AttributeError, match=r"^'tazvel.mirvo.%s' object does not support deletion of "
                                             r"'%s' property$" % (name, prop)):
        delattr(options, prop)


def test_setters_refuse_wrong_kinds(mirvo):
    options = mirvo.ImageWatermarkOptions()
    with pytest.raises(TypeError, match=r"^numeric argument expected, got 'bool'$"):
        options.scale = True
    with pytest.raises(TypeError, match=r"^can't build bool from 'int'$"):
        options.is_washout = 1


def test_options_are_passed_and_kept(mirvo, managed, tzref, no_leaks):
    doc = managed(mirvo.Document)
    options = mirvo.PageExtractOptions()
    tzref.log_enable(True)
    doc.extract_pages(0, 1, options)
    options.unlink_pages_number_fields = True
    doc.extract_pages(0, 1, None)
    doc.extract_pages(0, 1, options)
    assert [e for e in calls(tzref, ROOT + "WrpCs_Document_52BF96C5")] == [
        "call_000_ExtractPages(0, 1, Tazvel.Mirvo.PageExtractOptions)", "call_000_ExtractPages(0, 1, null)",
        "call_000_ExtractPages(0, 1, Tazvel.Mirvo.PageExtractOptions)"]
    with pytest.raises(TypeError) as caught:
        doc.extract_pages(0, 1, mirvo.JoinRunsOptions())
    assert caught.value.args[0][0] == "can't build PageExtractOptions value from 'tazvel.mirvo.JoinRunsOptions'"
    del doc, options


@pytest.mark.parametrize("cls, args", [
    ("Run", "(None, 'x')"), ("Section", "(None,)"), ("Paragraph", "(None,)"), ("TabStop", "(1.0,)"),
    ("SignatureLineOptions", "()"), ("TextWatermarkOptions", "()"), ("WarningInfoCollection", "()"),
    ("ImportFormatOptions", "()"), ("JoinRunsOptions", "()"),
    ("NodeImporter", "(None, None, m.ImportFormatMode(0))"), ("PlainTextDocument", "('in.txt',)"),
])
def test_constructing_again_frees_the_first_handle(mirvo, tzref, cls, args, no_leaks):
    args = eval(args, {"m": mirvo})
    made = getattr(mirvo, cls)(*args)
    made.__init__(*args)
    made.__init__(*args)
    del made


def test_a_managed_failure_in_the_assignability_test_is_raised(mirvo, managed, tzref):
    tzref.throw_on(ROOT + "WrpCs_JoinRuns_85B8A15A", "btp_IsAssignable", "System.InvalidOperationException", "busy")
    with pytest.raises(RuntimeError, match="busy"):
        mirvo.JoinRunsOptions._is_assignable(managed(mirvo.PageExtractOptions))
