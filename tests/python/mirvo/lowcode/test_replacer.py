"""Replacer: finding and replacing in one call, and its context."""
import pathlib
import re

import pytest

from .onecall import IMAGE, LOWCODE, SAVE, call_logged, lowcode, refused, values  # noqa: F401

REPLACER = LOWCODE + "WrpCs_Replacer_ABFD0F1C"
CONTEXT = LOWCODE + "WrpCs_Replacer_BCF58E12"
FIND = "Tazvel.Mirvo.Replacing.FindReplaceOptions"
STREAMS = "<python>, <python>"


# (method, arguments, the entry reached) for both overload sets: replace puts
# each overload without options first, replace_regex its stream overloads
# with options first.
@pytest.mark.parametrize("method, args, kwargs, entry", [
    ("replace", ("in", "out", "a", "b"), {}, "call_000_Replace('in', 'out', 'a', 'b')"),
    ("replace", ("in", "out", "PDF", "a", "b"), {}, "call_001_Replace('in', 'out', 40, 'a', 'b')"),
    ("replace", ("in", "out", "PDF", "a", "b", "FIND"), {}, f"call_002_Replace('in', 'out', 40, 'a', 'b', {FIND})"),
    ("replace", ("in", "out", None, "a", "b"), {}, "call_003_Replace('in', 'out', null, 'a', 'b')"),
    ("replace", ("in", "out", "SAVE", "a", "b", None), {}, f"call_004_Replace('in', 'out', {SAVE}, 'a', 'b', null)"),
    # None for both documents binds the path overload, tried first
    ("replace", (None, None, "PDF", "a", "b"), {}, "call_001_Replace(null, null, 40, 'a', 'b')"),
    ("replace", ("STREAM", "STREAM", "PDF", "a", "b"), {}, f"call_005_Replace({STREAMS}, 40, 'a', 'b')"),
    ("replace", ("STREAM", "STREAM", "PDF", "a", "b", None), {}, f"call_006_Replace({STREAMS}, 40, 'a', 'b', null)"),
    ("replace", ("STREAM", "STREAM", None, "a", "b"), {}, f"call_007_Replace({STREAMS}, null, 'a', 'b')"),
    ("replace", ("STREAM", "STREAM", "SAVE", None, None, "FIND"), {},
     f"call_008_Replace({STREAMS}, {SAVE}, null, null, {FIND})"),
    ("replace_regex", ("in", "out", "a+", "b"), {}, "call_000_ReplaceRegex('in', 'out', 'a+', 'b')"),
    ("replace_regex", ("in", "out", "PDF", "a+", "b"), {}, "call_001_ReplaceRegex('in', 'out', 40, 'a+', 'b')"),
    ("replace_regex", ("in", "out", None, "a+", "b", "FIND"), {},
     f"call_004_ReplaceRegex('in', 'out', null, 'a+', 'b', {FIND})"),
    ("replace_regex", ("STREAM", "STREAM", "PDF", "a+", "b", None), {},
     f"call_005_ReplaceRegex({STREAMS}, 40, 'a+', 'b', null)"),
    ("replace_regex", ("STREAM", "STREAM", "PDF", "a+", "b"), {}, f"call_006_ReplaceRegex({STREAMS}, 40, 'a+', 'b')"),
    ((), (), dict(input_stream="STREAM", output_stream="STREAM", save_options=None, pattern="a+", replacement="b",
                  options=None), f"call_007_ReplaceRegex({STREAMS}, null, 'a+', 'b', null)"),
    ((), (), dict(input_stream="STREAM", output_stream="STREAM", save_options=None, pattern="a+", replacement="b"),
     f"call_008_ReplaceRegex({STREAMS}, null, 'a+', 'b')"),
])
def test_replace_picks_its_overload(lowcode, tzref, values, method, args, kwargs, entry, no_leaks):
    bound = getattr(lowcode.Replacer, method or "replace_regex")
    result, calls = call_logged(tzref, REPLACER, bound, values(args), {k: values(v) for k, v in kwargs.items()})
    assert calls == [entry] and type(result) is int


@pytest.mark.parametrize("method", ["replace", "replace_regex"])
@pytest.mark.parametrize("args, expected", [
    (("STREAM", "STREAM", 40, "a", "b"), {1: "can't build String from '_io.BytesIO'"}),
    ((pathlib.Path("in"), "out", "a", "b"), {0: "can't build String from 'PosixPath'",
                                            3: "can't build String from 'PosixPath'"}),
    (("in", "out", re.compile("a+"), "b"), {0: "can't build String from 're.Pattern'"}),
])
def test_replace_lists_nine_messages(lowcode, tzref, values, method, args, expected):
    refused(tzref, REPLACER, getattr(lowcode.Replacer, method), values(args), count=9, expected=expected)


@pytest.mark.parametrize("method, args, entry", [
    ("replace_to_images", ("in", "IMAGE", "a", "b"), f"call_000_ReplaceToImages('in', {IMAGE}, 'a', 'b')"),
    ("replace_to_images", ("in", None, "a", "b", "FIND"), f"call_001_ReplaceToImages('in', null, 'a', 'b', {FIND})"),
    ("replace_to_images", ("STREAM", None, "a", "b"), "call_002_ReplaceToImages(<python>, null, 'a', 'b')"),
    ("replace_to_images_regex", ("in", None, "a", "b", None),
     "call_000_ReplaceToImagesRegex('in', null, 'a', 'b', null)"),
    ("replace_to_images_regex", ("in", "IMAGE", "a", "b"), f"call_001_ReplaceToImagesRegex('in', {IMAGE}, 'a', 'b')"),
    ("replace_to_images_regex", ("STREAM", None, "a", "b"), "call_003_ReplaceToImagesRegex(<python>, null, 'a', 'b')"),
])
def test_replace_to_images(mirvo, lowcode, tzref, values, method, args, entry, no_leaks):
    result, calls = call_logged(tzref, REPLACER, getattr(lowcode.Replacer, method), values(args))
    assert calls == [entry] and type(result) is mirvo._braxil._generic._ArrayWrapper_8A537DD9
    del result


def test_replace_to_images_refuses_other_save_options(lowcode, tzref, values):
    refused(tzref, REPLACER, lowcode.Replacer.replace_to_images, values(("in", "SAVE", "a", "b")), count=4, expected={
        0: "can't build ImageSaveOptions value from 'tazvel.mirvo.saving.PdfSaveOptions'",
        2: "can't build Stream from 'str'"})


def test_context(mirvo, lowcode, tzref, no_leaks):
    context = lowcode.ReplacerContext()
    tzref.log_enable(True)
    assert context.set_replacement(None, None) is None
    context.set_replacement_regex(pattern="a+", replacement="b")
    first, second = context.find_replace_options, context.find_replace_options
    assert type(first) is mirvo.replacing.FindReplaceOptions and first is not second
    assert [c[len(CONTEXT) + 1:] for c in tzref.log() if c.startswith(CONTEXT)] == [
        "call_000_SetReplacement(null, null)", "call_000_SetReplacementRegex('a+', 'b')",
        "get_FindReplaceOptions", "get_FindReplaceOptions"]
    with pytest.raises(TypeError, match=r"^can't build String from 'bytes'$"):
        context.set_replacement_regex(b"a", "b")
    with pytest.raises(AttributeError):
        context.find_replace_options = first
    del first, second, context
