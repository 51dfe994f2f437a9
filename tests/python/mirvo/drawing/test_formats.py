"""The formatting objects of a shape beyond the shared pattern: the stroke's
numbers and arrowheads, the effects, the horizontal rule, the text box's
links, the adjustments walked by index, the signature line's Guids and the
OLE data's overloads and results."""
import uuid

import pytest

from conftest import logged_calls as calls, push_objects

NS = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Drawing."


def test_the_stroke(vistrel, drawing, shape, tzref, no_leaks):
    d, stroke = drawing, shape.stroke
    stroke.weight = 2
    assert stroke.weight == 2.0 and type(stroke.weight) is float
    with pytest.raises(TypeError, match=r"^numeric argument expected, got 'bool'$"):
        stroke.weight = True
    stroke.start_arrow_length = d.ArrowLength.LONG
    stroke.end_arrow_length = stroke.start_arrow_length  # a member read is a member to give
    assert stroke.end_arrow_length is d.ArrowLength.LONG
    with pytest.raises(TypeError, match=r"^can't build DashStyle value from 'DashStyle'$"):
        stroke.dash_style = vistrel.drawing2d.DashStyle.DASH  # the graphics module's own enumeration
    tzref.log_enable(True)
    stroke.on = False
    stroke.start_arrow_type = d.ArrowType.DEFAULT
    assert calls(tzref, NS + "WrpCs_Stroke_4140F8F4") == ["set_On(false)", "set_StartArrowType(0)"]
    first, second = stroke.fill, stroke.fill
    assert type(first) is d.Fill and first is not second
    del stroke, first, second


@pytest.mark.parametrize("target, method, entry", [
    ("shadow_format", "clear", "WrpCs_ShadowFo_E8BD3D88.call_000_Clear"),
    ("glow", "remove", "WrpCs_GlowForm_BDBE1463.call_000_Remove"),
    ("reflection", "remove", "WrpCs_Reflecti_59FBE116.call_000_Remove"),
    ("soft_edge", "remove", "WrpCs_SoftEdge_2B2524D7.call_000_Remove"),
])
def test_effects_are_removed_without_arguments(shape, tzref, target, method, entry):
    effect = getattr(shape, target)
    tzref.log_enable(True)
    assert getattr(effect, method)() is None
    with pytest.raises(TypeError, match="takes no arguments"):
        getattr(effect, method)(None)
    assert [e for e in tzref.log() if e.startswith(NS + "WrpCs_") and ".call_" in e] == [NS + entry + "()"]


def test_effect_values(vistrel, drawing, shape, no_leaks):
    glow = shape.glow
    colour = vistrel.Color.from_argb(10, 20, 30, 40)
    glow.color = colour
    assert glow.color == colour and glow.color is not glow.color and colour.g == 30  # the caller's colour stays
    shape.reflection.blur = 5
    assert shape.reflection.blur == 5.0
    with pytest.raises(TypeError, match=r"^numeric argument expected, got 'str'$"):
        shape.reflection.blur = "5"
    rule = shape.horizontal_rule_format
    rule.width_percent = 50
    rule.alignment = drawing.HorizontalRuleAlignment.CENTER
    assert (rule.width_percent, rule.alignment) == (50.0, drawing.HorizontalRuleAlignment.CENTER)
    with pytest.raises(TypeError, match=r"^can't build HorizontalRuleAlignment value from 'int'$"):
        rule.alignment = 1
    del glow, colour, rule


def test_the_text_box_links(drawing, shape, tzref, no_leaks):
    box = shape.text_box
    tzref.log_enable(True)
    box.next = None
    assert box.is_valid_link_target(target=box) in (True, False) and box.break_forward_link() is None
    assert calls(tzref, NS + "WrpCs_TextBox_75C9F944") == [
        "set_Next(null)", "call_000_IsValidLinkTarget(Tazvel.Mirvo.Drawing.TextBox)", "call_000_BreakForwardLink()"]
    for wrong, name in ((shape, "tazvel.mirvo.drawing.Shape"), ("box", "str")):
        with pytest.raises(TypeError, match=r"^can't build TextBox value from '%s'$" % name):
            box.next = wrong
        with pytest.raises(TypeError, match=r"^can't build TextBox value from '%s'$" % name):
            box.is_valid_link_target(wrong)
    first, second = box.parent, box.parent
    assert type(first) is drawing.Shape and first is not second
    with pytest.raises(TypeError, match=r"^can't build bool from 'int'$"):
        shape.text_path.x_scale = 1  # a truth value, not a number
    del box, first, second


def test_adjustments_are_walked_by_index(drawing, shape, tzref, no_leaks):
    adjustments = push_objects(tzref, shape.adjustments, "Tazvel.Mirvo.Drawing.Adjustment", ["a0", "a1", "a2"])
    walker = iter(adjustments)
    assert type(walker).__name__ == "iterator"  # the interpreter's, through the item slot
    walked = list(walker)
    assert [repr(a) for a in walked] == ["a0", "a1", "a2"] and adjustments.count == 3
    assert all(type(a) is drawing.Adjustment for a in walked)
    for index in (2**31, -2**31 - 1):
        with pytest.raises(OverflowError, match=r"^the index \(%d\) is out of the INT32 range$" % index):
            adjustments[index]
    with pytest.raises(IndexError, match=r"^list index out of range$"):
        adjustments[-1]  # reaches the managed side unchanged
    with pytest.raises(TypeError):
        adjustments[0] = walked[0]
    with pytest.raises(TypeError):
        len(adjustments)
    walked[1].value = 5
    assert walked[1].value == 5 and adjustments[1].value == 5
    with pytest.raises(TypeError, match=r"^integer argument expected, got 'bool'$"):
        walked[1].value = True
    del adjustments, walker, walked


class Ident(uuid.UUID):
    pass


def test_the_signature_line_ids_are_guids(shape, tzref):
    line = shape.signature_line
    given = uuid.UUID("00112233-4455-6677-8899-aabbccddeeff")
    for value in (given, Ident(int=given.int)):
        line.id = value
        back = line.id
        assert type(back) is uuid.UUID and back == given and back is not value and back.bytes_le == given.bytes_le
    line.provider_id = given
    assert line.provider_id == given
    for wrong in (None, str(given), given.bytes_le):
        with pytest.raises(TypeError, match=r"^can't build Guid from '%s'$" % type(wrong).__name__):
            line.id = wrong
    tzref.log_enable(True)
    line.signer = None
    assert calls(tzref, NS + "WrpCs_Signatur_2FFC39CC") == ["set_Signer(null)"]


@pytest.mark.parametrize("call, entry", [
    ("save(None)", "call_000_Save(null)"),
    ("save(io.BytesIO())", "call_000_Save(<python>)"),
    ("save(stream=io.BytesIO())", "call_000_Save(<python>)"),
    ("save('data.bin')", "call_001_Save('data.bin')"),
    ("save(file_name='data.bin')", "call_001_Save('data.bin')"),
    ("get_ole_entry(ole_entry_name='Package')", "call_000_GetOleEntry('Package')"),
    ("get_ole_entry(None)", "call_000_GetOleEntry(null)"),
])
def test_the_ole_data_overloads(shape, tzref, call, entry):
    import io

    ole = shape.ole_format
    tzref.log_enable(True)
    result = eval("ole." + call, {"ole": ole, "io": io})
    assert calls(tzref, NS + "WrpCs_OleForma_58756E38") == [entry]
    assert result is None or type(result).__name__ == "_StreamWrapper"


def test_the_ole_data_results(drawing, shape, tzref, no_leaks):
    import pathlib

    ole = shape.ole_format
    with pytest.raises(TypeError) as raised:
        ole.save(pathlib.Path("data.bin"))
    assert raised.value.args == (["can't build Stream from 'PosixPath'", "can't build String from 'PosixPath'"],)
    with pytest.raises(TypeError) as raised:
        ole.save()
    assert len(raised.value.args[0]) == 2
    first, second = ole.get_raw_data(), ole.get_raw_data()
    assert type(first) is bytearray and first is not second
    with pytest.raises(TypeError, match="takes no arguments"):
        ole.get_raw_data(1)
    assert type(ole.clsid) is uuid.UUID and type(ole.ole_package) is drawing.OlePackage
    # a derived managed control comes back as the declared control type
    tzref.answer_type(NS + "WrpCs_OleForma_58756E38", "get_OleControl", "Tazvel.Mirvo.Drawing.Ole.Forms2OleControl")
    control = ole.ole_control
    assert type(control) is drawing.ole.OleControl
    assert type(drawing.ole.Forms2OleControl._cast_to(control).value) is drawing.ole.Forms2OleControl
    del ole, first, second, control
