"""The overload dispatcher: the first signature the arguments convert to
wins, whatever the cheap type tests skip on the way, and a call that fits
none lists every signature's message in order."""
import io

import pytest


class Text(str):
    pass


@pytest.fixture
def doc(managed, mirvo):
    return managed(mirvo.Document)


def saved(tzref):
    return [entry.split("(")[0].rsplit(".", 1)[1] for entry in tzref.log() if ".call_00" in entry]


@pytest.mark.parametrize("make_args, entry", [
    (lambda m, options: ("out.docx",), "call_000_Save"),
    (lambda m, options: (Text("out.docx"),), "call_000_Save"),
    (lambda m, options: ("out.docx", m.SaveFormat(0)), "call_001_Save"),
    (lambda m, options: ("out.docx", options), "call_002_Save"),
    (lambda m, options: (io.BytesIO(), m.SaveFormat(0)), "call_003_Save"),
    (lambda m, options: (io.BytesIO(), options), "call_004_Save"),
    (lambda m, options: (io.BytesIO(), None), "call_004_Save"),  # an enumeration refuses None
])
def test_the_first_signature_that_converts_wins(doc, mirvo, managed, tzref, make_args, entry):
    options = managed(mirvo.saving.SaveOptions, "Tazvel.Mirvo.Saving.SaveOptions")
    args = make_args(mirvo, options)
    tzref.log_enable(True)
    try:
        doc.save(*args)
    except TypeError:
        pytest.fail("refused %r" % (args,))
    assert saved(tzref) == [entry]


def test_a_call_that_fits_no_signature_lists_them_all(doc, mirvo):
    with pytest.raises(TypeError) as caught:
        doc.save(io.BytesIO(), 3)
    assert caught.value.args[0] == [
        "function takes at most 1 argument (2 given)", "can't build String from '_io.BytesIO'",
        "can't build String from '_io.BytesIO'", "can't build SaveFormat value from 'int'",
        "can't build SaveOptions value from 'int'"]
    with pytest.raises(TypeError) as caught:
        doc.save(file_name=1.5)
    assert caught.value.args[0][0] == "can't build String from 'float'"


# Keyword calls: which signatures can take the keywords given is looked up
# per overload set, so the shapes below cover what that lookup must agree
# on with the parser: keyword order, keywords after positional arguments,
# keys that are str subclasses or built at run time.
@pytest.mark.parametrize("make_call, entry", [
    (lambda m, options: ((), {"file_name": "out.docx"}), "call_000_Save"),
    (lambda m, options: ((), {Text("file_name"): "out.docx"}), "call_000_Save"),
    (lambda m, options: ((), {"file" + "_name".strip(): "out.docx"}), "call_000_Save"),
    (lambda m, options: (("out.docx",), {"save_format": m.SaveFormat(0)}), "call_001_Save"),
    (lambda m, options: ((), {"save_options": options, "file_name": "out.docx"}), "call_002_Save"),
    (lambda m, options: ((), {"save_format": m.SaveFormat(0), "stream": io.BytesIO()}), "call_003_Save"),
    (lambda m, options: ((io.BytesIO(),), {"save_options": options}), "call_004_Save"),
])
def test_keywords_reach_the_signature_they_name(doc, mirvo, managed, tzref, make_call, entry):
    options = managed(mirvo.saving.SaveOptions, "Tazvel.Mirvo.Saving.SaveOptions")
    args, kwargs = make_call(mirvo, options)
    tzref.log_enable(True)
    doc.save(*args, **kwargs)
    assert saved(tzref) == [entry]


def test_a_keyword_selects_the_inherited_overload(doc, mirvo):
    assert type(doc.clone()) is mirvo.Document
    assert type(doc.clone(is_clone_children=True)) is mirvo.Node


# What the parser says of each signature, in order, when the keywords fit
# none: an unknown name, a name given twice, a name of another signature.
@pytest.mark.parametrize("make_call, messages", [
    (lambda: (("out.docx",), {"bogus": 1}), [
        "function takes at most 1 argument (2 given)", "function missing required argument 'save_format' (pos 2)",
        "function missing required argument 'save_options' (pos 2)", "can't build Stream from 'str'",
        "can't build Stream from 'str'"]),
    (lambda: (("out.docx",), {"file_name": "x"}), [
        "function takes at most 1 argument (2 given)", "function missing required argument 'save_format' (pos 2)",
        "function missing required argument 'save_options' (pos 2)", "can't build Stream from 'str'",
        "can't build Stream from 'str'"]),
    (lambda: ((), {"stream": "x", "save_format": 0}), [
        "function takes at most 1 keyword argument (2 given)", "function missing required argument 'file_name' (pos 1)",
        "function missing required argument 'file_name' (pos 1)", "can't build Stream from 'str'",
        "can't build Stream from 'str'"]),
    (lambda: ((), {"fïle_name": "x"}), [
        "function missing required argument 'file_name' (pos 1)", "function missing required argument 'file_name' (pos 1)",
        "function missing required argument 'file_name' (pos 1)", "function missing required argument 'stream' (pos 1)",
        "function missing required argument 'stream' (pos 1)"]),
])
def test_keywords_that_fit_no_signature_list_every_message(doc, make_call, messages):
    args, kwargs = make_call()
    with pytest.raises(TypeError) as caught:
        doc.save(*args, **kwargs)
    assert caught.value.args[0] == messages
