"""Merger: joining documents in one call, with its list arguments, and its context."""
import pathlib
import sys

import pytest

from conftest import logged_calls

from .onecall import IMAGE, LOAD, LOWCODE, SAVE, call_logged, lowcode, refused, values  # noqa: F401

MERGER = LOWCODE + "WrpCs_Merger_6F30097E"
CONTEXT = LOWCODE + "WrpCs_MergerCo_D8FBA49B"
FILES = ["a.docx", "b.docx"]


@pytest.mark.parametrize("args, kwargs, entry, document", [
    (("out.docx", FILES), {}, "call_000_Merge('out.docx', ['a.docx', 'b.docx'])", False),
    # a tuple and a str are sequences with a length, read item by item
    (("out.docx", ("a.docx",)), {}, "call_000_Merge('out.docx', ['a.docx'])", False),
    (("out.docx", "ab"), {}, "call_000_Merge('out.docx', ['a', 'b'])", False),
    (("out.docx", None), {}, "call_000_Merge('out.docx', null)", False),
    (("out.pdf", FILES, "PDF", "MODE"), {}, "call_001_Merge('out.pdf', ['a.docx', 'b.docx'], 40, 2)", False),
    (("out.pdf", FILES, None, "MODE"), {}, "call_002_Merge('out.pdf', ['a.docx', 'b.docx'], null, 2)", False),
    ((), {"output_file": "out.pdf", "input_files": FILES, "save_options": None, "merge_format_mode": "MODE"},
     "call_002_Merge('out.pdf', ['a.docx', 'b.docx'], null, 2)", False),
    (("out.pdf", FILES, ["LOAD", None], "SAVE", "MODE"), {},
     f"call_003_Merge('out.pdf', ['a.docx', 'b.docx'], [{LOAD}, null], {SAVE}, 2)", False),
    ((FILES, "MODE"), {}, "call_004_Merge(['a.docx', 'b.docx'], 2)", True),
    ((FILES, ("LOAD",), "MODE"), {}, f"call_005_Merge(['a.docx', 'b.docx'], [{LOAD}], 2)", True),
])
def test_merge_picks_its_overload(mirvo, lowcode, tzref, values, args, kwargs, entry, document, no_leaks):
    result, calls = call_logged(tzref, MERGER, lowcode.Merger.merge, values(args),
                                {k: values(v) for k, v in kwargs.items()})
    assert calls == [entry]
    assert (type(result) is mirvo.Document) if document else result is None
    del result


@pytest.mark.parametrize("args, expected", [
    (("out", FILES, 40, "MODE"), {1: "can't build SaveFormat value from 'int'",
                                 2: "can't build SaveOptions value from 'int'"}),
    ((FILES, 2), {4: "can't build MergeFormatMode value from 'int'"}),
    (("out", {"a": 1}), {0: "can't build Array value from 'dict'"}),
    (("out", (name for name in FILES)), {0: "can't build Array value from 'generator'"}),
    (("out", pathlib.Path("a.docx")), {0: "can't build Array value from 'PosixPath'"}),
    ((pathlib.Path("out"), FILES), {0: "can't build String from 'PosixPath'"}),
])
def test_merge_lists_six_messages(lowcode, tzref, values, args, expected):
    refused(tzref, MERGER, lowcode.Merger.merge, values(args), count=6, expected=expected)


def test_a_wrong_list_item_fails_the_managed_call(lowcode, tzref, values, no_leaks):
    # the list passes the choice of overload; its items convert as the managed side reads them
    result, calls = call_logged(tzref, MERGER, lowcode.Merger.merge, ("out.docx", ["a.docx"]))
    assert calls == ["call_000_Merge('out.docx', ['a.docx'])"]
    with pytest.raises(TypeError, match=r"can't build String from 'int'"):
        lowcode.Merger.merge("out.docx", ["a.docx", 3])
    with pytest.raises(TypeError, match=r"can't build Document value from 'str'"):
        lowcode.Merger.merge_docs(["not a document"], values("MODE"))


class Endless:
    """A sequence of two items that answers any index."""

    def __len__(self):
        return 2

    def __getitem__(self, index):
        return "item%d.docx" % index


class HugeLength:
    def __len__(self):
        return sys.maxsize

    def __getitem__(self, index):
        return "item.docx"


def test_the_managed_side_reads_as_many_items_as_the_length_says(lowcode, tzref):
    _, calls = call_logged(tzref, MERGER, lowcode.Merger.merge, ("out.docx", Endless()))
    assert calls == ["call_000_Merge('out.docx', ['item0.docx', 'item1.docx'])"]
    # any sized sequence passes the choice of overload: overload 0 is called,
    # and the managed side refuses a length beyond 32 bits as it reads it
    with pytest.raises(OverflowError, match=r"^the value of 'length' \(%d\) is out of the INT32 range$" % sys.maxsize):
        call_logged(tzref, MERGER, lowcode.Merger.merge, ("out.docx", HugeLength()))
    assert logged_calls(tzref, MERGER) == ["call_000_Merge"]


@pytest.mark.parametrize("args, entry, document", [
    (("STREAM", ["STREAM", "STREAM"], "PDF"), "call_000_MergeStreams(<python>, [<python>, <python>], 40)", False),
    (("STREAM", ("STREAM",), None, "MODE"), "call_001_MergeStreams(<python>, [<python>], null, 2)", False),
    (("STREAM", ["STREAM"], ["LOAD"], "SAVE", "MODE"),
     f"call_002_MergeStreams(<python>, [<python>], [{LOAD}], {SAVE}, 2)", False),
    ((["STREAM"], "MODE"), "call_003_MergeStreams([<python>], 2)", True),
    ((["STREAM"], None, "MODE"), "call_004_MergeStreams([<python>], null, 2)", True),
])
def test_merge_streams_picks_its_overload(mirvo, lowcode, tzref, values, args, entry, document, no_leaks):
    result, calls = call_logged(tzref, MERGER, lowcode.Merger.merge_streams, values(args))
    assert calls == [entry]
    assert (type(result) is mirvo.Document) if document else result is None
    del result


def test_merge_streams_save_format_takes_no_mode(lowcode, tzref, values):
    refused(tzref, MERGER, lowcode.Merger.merge_streams, values(("STREAM", ["STREAM"], "PDF", "MODE")), count=5,
            expected={1: "can't build SaveOptions value from 'SaveFormat'"})


def test_single_signature_methods(mirvo, lowcode, tzref, values, no_leaks):
    result, calls = call_logged(tzref, MERGER, lowcode.Merger.merge_docs, ([values("DOC")], values("MODE")))
    assert type(result) is mirvo.Document and calls == ["call_000_MergeDocs([Tazvel.Mirvo.Document], 2)"]
    _, calls = call_logged(tzref, MERGER, lowcode.Merger.merge_docs, ((), values("MODE")))
    assert calls == ["call_000_MergeDocs([], 2)"]
    images, calls = call_logged(tzref, MERGER, lowcode.Merger.merge_to_images, (FILES, values("IMAGE"), values("MODE")))
    assert type(images) is mirvo._braxil._generic._ArrayWrapper_8A537DD9
    assert calls == [f"call_000_MergeToImages(['a.docx', 'b.docx'], {IMAGE}, 2)"]
    images, calls = call_logged(tzref, MERGER, lowcode.Merger.merge_to_images_streams,
                                ([values("STREAM")], None, values("MODE")))
    assert type(images) is mirvo._braxil._generic._ArrayWrapper_8A537DD9
    assert calls == ["call_000_MergeToImagesStreams([<python>], null, 2)"]
    # one signature: the converter's own error, not a list
    with pytest.raises(TypeError, match=r"^can't build ImageSaveOptions value from 'tazvel.mirvo.saving.PdfSaveOptions'$"):
        lowcode.Merger.merge_to_images(FILES, values("SAVE"), values("MODE"))
    with pytest.raises(TypeError, match=r"^can't build Array value from 'int'$"):
        lowcode.Merger.merge_docs(1, values("MODE"))
    del result, images


def test_context_merge_format_mode(lowcode, tzref, no_leaks):
    context = lowcode.MergerContext()
    tzref.log_enable(True)
    context.merge_format_mode = lowcode.MergeFormatMode.KEEP_SOURCE_FORMATTING
    assert context.merge_format_mode is lowcode.MergeFormatMode.KEEP_SOURCE_FORMATTING
    assert [c for c in tzref.log() if c.startswith(CONTEXT)] == [CONTEXT + ".set_MergeFormatMode(1)",
                                                                 CONTEXT + ".get_MergeFormatMode"]
    with pytest.raises(TypeError, match=r"^can't build MergeFormatMode value from 'int'$"):
        context.merge_format_mode = 1
    with pytest.raises(AttributeError, match=r"^'tazvel.mirvo.lowcode.MergerContext' object does not support "
                                             r"deletion of 'merge_format_mode' property$"):
        del context.merge_format_mode
    del context
