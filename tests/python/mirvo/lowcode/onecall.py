"""What the tests of the one-call front ends share: the values their
overload tables name by a token, and the checks of a dispatched call."""
import datetime
import io

import pytest

from conftest import logged_calls

LOWCODE = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_LowCode."
# The managed form of DATE in the call log (its ticks).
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


def refused(tzref, interop, method, args, kwargs=None):
    """The messages of a call that fits no overload; no entry was reached."""
    with pytest.raises(TypeError) as caught:
        call_logged(tzref, interop, method, args, kwargs)
    assert logged_calls(tzref, interop) == []
    messages = caught.value.args[0]
    assert isinstance(messages, list) and len(caught.value.args) == 1
    return messages
