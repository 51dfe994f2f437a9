"""Enumeration values crossing to the managed side: an underlying 32-bit value,
signed or unsigned, passes as it stands; anything wider is refused, never cut."""
import pytest

RANGE = "is out of the INT32 and UINT32 range"
INSERT_HTML = "WrpNs_Tazvel.WrpNs_Mirvo.WrpCs_Document_5B42CCD0.call_002_InsertHtml"


@pytest.mark.parametrize("value, logged", [
    (5, 5),
    (2**31, -2**31),  # the top bit set
    (2**32 - 1, -1),
])
def test_values_in_range_pass(mirvo, tzref, value, logged):
    builder = mirvo.DocumentBuilder()
    tzref.log_enable(True)
    builder.insert_html("x", mirvo.HtmlInsertOptions(value))
    assert tzref.log()[-1] == f"{INSERT_HTML}('x', {logged})"


@pytest.mark.parametrize("value", [2**32, 2**32 + 1, 2**64 + 1, 2**100])
def test_wider_values_are_refused(mirvo, tzref, no_leaks, value):
    member = mirvo.HtmlInsertOptions(value)
    builder = mirvo.DocumentBuilder()
    tzref.log_enable(True)
    # the overload dispatch lists each form's message
    with pytest.raises(TypeError) as caught:
        builder.insert_html("x", member)
    assert f"value '{value}' {RANGE}" in caught.value.args[0]
    assert not [entry for entry in tzref.log() if "InsertHtml" in entry]
    for helper in (member._as_uni_enum, member.get_type):
        with pytest.raises(OverflowError, match=rf"^value '{value}' {RANGE}$"):
            helper()
    del builder
