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
