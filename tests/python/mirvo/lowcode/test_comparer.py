"""Comparer: comparing two versions in one call, and its context."""
import datetime

import pytest

from .onecall import (DATE_TICKS, IMAGE, LOWCODE, SAVE, assert_setter_refuses, call_logged,  # noqa: F401
                      lowcode, refused, values)

COMPARER = LOWCODE + "WrpCs_Comparer_088014D3"
CONTEXT = LOWCODE + "WrpCs_Comparer_F7009CF5"
OPTIONS = "Tazvel.Mirvo.Comparing.CompareOptions"
PATHS = ("v1.docx", "v2.docx", "out.docx")
LOGGED_PATHS = "'v1.docx', 'v2.docx', 'out.docx'"
STREAMS = ("STREAM", "STREAM", "STREAM")
UTC_PLUS_2 = datetime.timezone(datetime.timedelta(hours=2))


@pytest.mark.parametrize("args, entry", [
    (PATHS + ("me", "DATE"), f"call_000_Compare({LOGGED_PATHS}, 'me', {DATE_TICKS})"),
    # a date is its midnight
    (PATHS + ("me", datetime.date(2024, 1, 2)), f"call_000_Compare({LOGGED_PATHS}, 'me', 638397504000000000)"),
    (PATHS + (None, "DATE"), f"call_000_Compare({LOGGED_PATHS}, null, {DATE_TICKS})"),
    (PATHS + ("me", "DATE", None), f"call_001_Compare({LOGGED_PATHS}, 'me', {DATE_TICKS}, null)"),
    (PATHS + ("me", "DATE", "COMPARE"), f"call_001_Compare({LOGGED_PATHS}, 'me', {DATE_TICKS}, {OPTIONS})"),
    (PATHS + ("PDF", "me", "DATE"), f"call_002_Compare({LOGGED_PATHS}, 40, 'me', {DATE_TICKS})"),
    (PATHS + ("PDF", "me", "DATE", None), f"call_003_Compare({LOGGED_PATHS}, 40, 'me', {DATE_TICKS}, null)"),
    # None then a string: the save options of overload 4, not the author of overload 1
    (PATHS + (None, "me", "DATE"), f"call_004_Compare({LOGGED_PATHS}, null, 'me', {DATE_TICKS})"),
    (PATHS + ("SAVE", "me", "DATE", None), f"call_005_Compare({LOGGED_PATHS}, {SAVE}, 'me', {DATE_TICKS}, null)"),
    (STREAMS + ("PDF", "me", "DATE"), f"call_006_Compare(<python>, <python>, <python>, 40, 'me', {DATE_TICKS})"),
    (STREAMS + ("PDF", "me", "DATE", "COMPARE"),
     f"call_007_Compare(<python>, <python>, <python>, 40, 'me', {DATE_TICKS}, {OPTIONS})"),
    (STREAMS + (None, "me", "DATE"), f"call_008_Compare(<python>, <python>, <python>, null, 'me', {DATE_TICKS})"),
    (STREAMS + ("SAVE", "me", "DATE", "COMPARE"),
     f"call_009_Compare(<python>, <python>, <python>, {SAVE}, 'me', {DATE_TICKS}, {OPTIONS})"),
])
def test_compare_picks_each_of_its_ten_overloads(lowcode, tzref, values, args, entry, no_leaks):
    result, calls = call_logged(tzref, COMPARER, lowcode.Comparer.compare, values(args))
    assert result is None and calls == [entry]


def test_compare_by_keyword_reaches_an_outlined_overload(lowcode, tzref, values, no_leaks):
    kwargs = dict(v1="STREAM", v2="STREAM", output_stream="STREAM", save_options=None, author="me",
                  date_time="DATE", compare_options=None)
    _, calls = call_logged(tzref, COMPARER, lowcode.Comparer.compare, (), {k: values(v) for k, v in kwargs.items()})
    assert calls == [f"call_009_Compare(<python>, <python>, <python>, null, 'me', {DATE_TICKS}, null)"]


@pytest.mark.parametrize("args, expected", [
    (PATHS + ("me", None), {0: "can't build DateTime from 'NoneType'", 1: "can't build DateTime from 'NoneType'"}),
    (("v1", "v2", "STREAM", "me", "DATE"), {0: "can't build String from '_io.BytesIO'",
                                           6: "can't build Stream from 'str'"}),
    (PATHS + ("me", datetime.datetime(1, 1, 1, tzinfo=UTC_PLUS_2)),
     {0: "value too large or too small for .Net DateTime"}),
    (PATHS + (40, "me", "DATE"), {2: "can't build SaveFormat value from 'int'",
                                  4: "can't build SaveOptions value from 'int'"}),
])
def test_compare_lists_ten_messages(lowcode, tzref, values, args, expected):
    refused(tzref, COMPARER, lowcode.Comparer.compare, values(args), count=10, expected=expected)


def test_compare_to_images(mirvo, lowcode, tzref, values, no_leaks):
    method = lowcode.Comparer.compare_to_images
    result, calls = call_logged(tzref, COMPARER, method, values(("v1", "v2", "IMAGE", "me", "DATE")))
    assert type(result) is mirvo._braxil._generic._ArrayWrapper_8A537DD9
    assert calls == [f"call_000_CompareToImages('v1', 'v2', {IMAGE}, 'me', {DATE_TICKS})"]
    _, calls = call_logged(tzref, COMPARER, method, values(("STREAM", "STREAM", None, "me", "DATE", "COMPARE")))
    assert calls == [f"call_003_CompareToImages(<python>, <python>, null, 'me', {DATE_TICKS}, {OPTIONS})"]
    # the keyword is image_save_options
    refused(tzref, COMPARER, method, (), dict(v1="v1", v2="v2", save_options=None, author="me",
                                              date_time=values("DATE")), count=4)
    refused(tzref, COMPARER, method, values(("v1", "v2", "SAVE", "me", "DATE")), count=4,
            expected={0: "can't build ImageSaveOptions value from 'tazvel.mirvo.saving.PdfSaveOptions'"})
    del result


def test_context_properties(mirvo, lowcode, tzref, no_leaks):
    context = lowcode.ComparerContext()
    tzref.log_enable(True)
    context.author = None
    context.author = "me"
    context.accept_revisions = True
    context.date_time = datetime.datetime(2024, 1, 2, 5, 4, 5, tzinfo=UTC_PLUS_2)
    assert context.author == "me" and context.accept_revisions is True
    # an aware value is stored as its UTC time
    assert context.date_time == datetime.datetime(2024, 1, 2, 3, 4, 5, tzinfo=datetime.timezone.utc)
    context.date_time = datetime.date(2024, 1, 2)
    assert context.date_time == datetime.datetime(2024, 1, 2)
    calls = [call for call in tzref.log() if call.startswith(CONTEXT)]
    assert calls[:3] == [CONTEXT + ".set_Author(null)", CONTEXT + ".set_Author('me')",
                         CONTEXT + ".set_AcceptRevisions(true)"]
    first, second = context.compare_options, context.compare_options
    assert type(first) is mirvo.comparing.CompareOptions and first is not second and first == second
    del first, second, context


@pytest.mark.parametrize("name, value, error, text", [
    ("accept_revisions", 1, TypeError, "can't build bool from 'int'"),
    ("author", b"me", TypeError, "can't build String from 'bytes'"),
    ("date_time", None, TypeError, "can't build DateTime from 'NoneType'"),
    ("date_time", datetime.datetime(1, 1, 1, tzinfo=UTC_PLUS_2), OverflowError,
     "value too large or too small for .Net DateTime"),
])
def test_context_refusals_leave_the_value(lowcode, tzref, name, value, error, text):
    assert_setter_refuses(tzref, CONTEXT, lowcode.ComparerContext(), name, value, error, text)


@pytest.mark.parametrize("name", ["author", "date_time", "accept_revisions"])
def test_context_deletion(lowcode, name):
    with pytest.raises(AttributeError, match=r"^'tazvel.mirvo.lowcode.ComparerContext' object does not support "
                                             r"deletion of '%s' property$" % name):
        delattr(lowcode.ComparerContext(), name)
    with pytest.raises(AttributeError):
        lowcode.ComparerContext().compare_options = None
