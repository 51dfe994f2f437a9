"""What the tests of the one-call front ends share: the values their
overload tables name by a token, and the checks of a dispatched call."""
import datetime
import io

import pytest

from conftest import logged_calls

LOWCODE = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_LowCode."
# How the call log shows the managed forms of SAVE, IMAGE, LOAD and DATE.
SAVE = "Tazvel.Mirvo.Saving.PdfSaveOptions"
IMAGE = "Tazvel.Mirvo.Saving.ImageSaveOptions"
LOAD = "Tazvel.Mirvo.Loading.LoadOptions"
DATE_TICKS = "638397614450000000"


def make_values(mirvo, managed):
    """token -> a new value; anything else stands for itself."""
    made = {
        "STREAM": lambda: io.BytesIO(b"x"),
        "PDF": lambda: mirvo.SaveFormat.PDF,
        "SAVE": mirvo.saving.PdfSaveOptions,
        "IMAGE": lambda: mirvo.saving.ImageSaveOptions(mirvo.SaveFormat.PNG),
        "LOAD": mirvo.loading.LoadOptions,
        "DOC": mirvo.Document,
        "MODE": lambda: mirvo.lowcode.MergeFormatMode.KEEP_SOURCE_LAYOUT,
        "DATE": lambda: datetime.datetime(2024, 1, 2, 3, 4, 5),
        "COMPARE": lambda: managed(mirvo.comparing.CompareOptions, "Tazvel.Mirvo.Comparing.CompareOptions"),
        "FIND": lambda: managed(mirvo.replacing.FindReplaceOptions, "Tazvel.Mirvo.Replacing.FindReplaceOptions"),
        "TEXT_OPTIONS": mirvo.TextWatermarkOptions,
        "IMAGE_OPTIONS": mirvo.ImageWatermarkOptions,
    }

    def value(token):
        if isinstance(token, str) and token in made:
            return made[token]()
        if isinstance(token, list):
            return [value(item) for item in token]
        if isinstance(token, tuple):
            return tuple(value(item) for item in token)
        return token
    return value


@pytest.fixture
def lowcode(mirvo):
    import tazvel.halvex  # noqa: F401  (the stream converter's first use imports it, which the log would show)
    return mirvo.lowcode


@pytest.fixture
def values(mirvo, managed):
    return make_values(mirvo, managed)


def call_logged(tzref, interop, method, args, kwargs=None):
    """Calls method and gives its result with the entries of interop it reached."""
    tzref.log_clear()
    tzref.log_enable(True)
    try:
        result = method(*args, **(kwargs or {}))
    finally:
        tzref.log_enable(False)
    return result, logged_calls(tzref, interop)


def refused(tzref, interop, method, args, kwargs=None, count=None, expected=None):
    """The messages of a call that fits no overload (count of them, the texts
    expected at their indices); no entry was reached."""
    with pytest.raises(TypeError) as caught:
        call_logged(tzref, interop, method, args, kwargs)
    assert logged_calls(tzref, interop) == []
    messages = caught.value.args[0]
    assert isinstance(messages, list) and len(caught.value.args) == 1
    if count is not None:
        assert len(messages) == count, messages
    for index, text in (expected or {}).items():
        assert messages[index] == text, messages
    return messages


def assert_front_end_and_context(front, context):
    """Neither type can be subclassed; the front end has no constructor, the
    context one without arguments."""
    with pytest.raises(TypeError, match=r"^type has no available constructor$"):
        front()
    assert type(context()) is context
    with pytest.raises(TypeError) as caught:
        context(None)
    assert not isinstance(caught.value.args[0], list)
    assert front.__base__.__name__ == "Processor" and context.__base__.__name__ == "ProcessorContext"


def assert_setter_refuses(tzref, interop, target, name, value, error, text):
    """Setting name to value raises error with text, and no setter is reached."""
    tzref.log_enable(True)
    with pytest.raises(error) as caught:
        setattr(target, name, value)
    assert str(caught.value) == text
    assert [call for call in tzref.log() if call.startswith(interop + ".set_")] == []
