"""The drawing enumerations: members, aliases and the definition order, the
values that cross signed, the refusal of plain ints and foreign members, and
the byte-wide markup language at the limits of its byte."""
import enum

import pytest

from conftest import HELPERS, logged_calls as calls, run_python

ENUM_HELPERS = HELPERS[:4] + ["_as_uni_enum"] + HELPERS[4:]
NS = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Drawing."

# name, is a flag enumeration, names, members (distinct values), first and last name in definition order
ENUMS = [
    ("ArrowLength", False, 4, 3, ("SHORT", 0), ("DEFAULT", 0)),
    ("ArrowType", False, 7, 6, ("NONE", 0), ("DEFAULT", 0)),
    ("ArrowWidth", False, 4, 3, ("NARROW", 0), ("DEFAULT", 0)),
    ("DashStyle", False, 12, 11, ("SOLID", 0), ("DEFAULT", 0)),
    ("EndCap", False, 4, 3, ("ROUND", 0), ("DEFAULT", 2)),
    ("FillType", False, 6, 6, ("SOLID", 1), ("PICTURE", 6)),
    ("FlipOrientation", True, 4, 4, ("NONE", 0), ("BOTH", 3)),
    ("GradientStyle", False, 7, 7, ("NONE", -1), ("FROM_CENTER", 6)),
    ("GradientVariant", False, 5, 5, ("NONE", 0), ("VARIANT4", 4)),
    ("HorizontalAlignment", False, 7, 6, ("NONE", 0), ("OUTSIDE", 5)),
    ("HorizontalRuleAlignment", False, 3, 3, ("LEFT", 0), ("RIGHT", 2)),
    ("ImageType", False, 11, 11, ("NO_IMAGE", 0), ("GIF", 10)),
    ("JoinStyle", False, 3, 3, ("BEVEL", 0), ("ROUND", 2)),
    ("LayoutFlow", False, 6, 6, ("HORIZONTAL", 0), ("VERTICAL", 5)),
    ("PatternType", False, 55, 55, ("NONE", -1), ("ZIG_ZAG", 55)),
    ("PresetTexture", False, 25, 25, ("NONE", -1), ("WOVEN_MAT", 24)),
    ("RelativeHorizontalPosition", False, 9, 8, ("MARGIN", 0), ("DEFAULT", 2)),
    ("RelativeHorizontalSize", False, 7, 6, ("MARGIN", 0), ("DEFAULT", 1)),
    ("RelativeVerticalPosition", False, 10, 8, ("MARGIN", 0), ("TEXT_FRAME_DEFAULT", 2)),
    ("RelativeVerticalSize", False, 7, 6, ("MARGIN", 0), ("DEFAULT", 1)),
    ("ShadowType", False, 44, 44, ("SHADOW_MIXED", -2), ("SHADOW9", 9)),
    ("ShapeLineStyle", False, 6, 5, ("SINGLE", 0), ("DEFAULT", 0)),
    ("ShapeMarkupLanguage", False, 2, 2, ("DML", 0), ("VML", 1)),
    ("ShapeTextOrientation", False, 7, 7, ("HORIZONTAL", 0), ("WORD_ART_VERTICAL_RIGHT_TO_LEFT", 6)),
    ("ShapeType", False, 250, 249, ("IMAGE", 75), ("MIN_VALUE", -2)),
    ("TextBoxAnchor", False, 10, 10, ("TOP", 0), ("BOTTOM_CENTERED_BASELINE", 9)),
    ("TextBoxWrapMode", False, 2, 2, ("SQUARE", 0), ("NONE", 2)),
    ("TextPathAlignment", False, 6, 6, ("STRETCH", 0), ("WORD_JUSTIFY", 5)),
    ("TextureAlignment", False, 10, 10, ("TOP_LEFT", 0), ("NONE", 9)),
    ("VerticalAlignment", False, 8, 7, ("NONE", 0), ("DEFAULT", 0)),
    ("WrapSide", False, 5, 4, ("BOTH", 0), ("DEFAULT", 0)),
    ("WrapType", False, 6, 6, ("NONE", 3), ("THROUGH", 5)),
]

# every alias and the earlier member it names
ALIASES = [
    ("ArrowLength", "DEFAULT", "SHORT"), ("ArrowType", "DEFAULT", "NONE"), ("ArrowWidth", "DEFAULT", "NARROW"),
    ("DashStyle", "DEFAULT", "SOLID"), ("EndCap", "DEFAULT", "FLAT"), ("ShapeLineStyle", "DEFAULT", "SINGLE"),
    ("HorizontalAlignment", "DEFAULT", "NONE"), ("VerticalAlignment", "DEFAULT", "NONE"),
    ("WrapSide", "DEFAULT", "BOTH"), ("RelativeHorizontalPosition", "DEFAULT", "COLUMN"),
    ("RelativeHorizontalSize", "DEFAULT", "PAGE"), ("RelativeVerticalSize", "DEFAULT", "PAGE"),
    ("RelativeVerticalPosition", "TABLE_DEFAULT", "MARGIN"),
    ("RelativeVerticalPosition", "TEXT_FRAME_DEFAULT", "PARAGRAPH"), ("ShapeType", "MIN_VALUE", "OLE_OBJECT"),
]


@pytest.mark.parametrize("name, flag, names, size, first, last", ENUMS)
def test_members_kind_and_helpers(drawing, name, flag, names, size, first, last):
    e = getattr(drawing, name)
    assert issubclass(e, enum.IntFlag if flag else enum.IntEnum)
    assert flag or not issubclass(e, enum.IntFlag)
    members = list(e.__members__.items())
    assert len(members) == names
    assert flag or len(e) == size  # a flag set iterates its single bits only
    assert len({v.value for v in e.__members__.values()}) == size
    assert (members[0][0], members[0][1].value) == first and (members[-1][0], members[-1][1].value) == last
    assert (e.__module__, e.__qualname__) == ("tazvel.mirvo.drawing", name)
    assert [h for h in vars(e) if h in ENUM_HELPERS] == ENUM_HELPERS
    assert e._velqoru_asserttp() is Ellipsis


def test_the_namespace_holds_the_thirty_two(drawing):
    names = [n for n, v in vars(drawing).items() if isinstance(v, type) and issubclass(v, enum.Enum)]
    assert sorted(names) == [row[0] for row in ENUMS]


@pytest.mark.parametrize("name, alias, canonical", ALIASES)
def test_an_alias_is_its_earlier_member(drawing, name, alias, canonical):
    e = getattr(drawing, name)
    member = getattr(e, alias)
    assert member is getattr(e, canonical) and member.name == canonical
    assert e(member.value) is member and member not in [m for m in e if m.name == alias]


def test_definition_order_and_gaps(drawing):
    d = drawing
    assert [m.name for m in d.WrapType][:2] == ["NONE", "INLINE"] and d.WrapType(0) is d.WrapType.INLINE
    names = [m.name for m in d.ShapeType]
    assert names[:7] == ["IMAGE", "TEXT_BOX", "GROUP", "OLE_OBJECT", "OLE_CONTROL", "NON_PRIMITIVE", "RECTANGLE"]
    assert names[-3:] == ["CHART_PLUS", "CHART_STAR", "CHART_X"]
    assert sorted(m.value for m in d.ShapeType) == list(range(-2, 247))
    looked_up = [d.ShapeType(v).name for v in (74, 75, 76, 200, 201, 202, 203, 246)]
    assert looked_up == ["HEART", "IMAGE", "QUAD_ARROW", "ACTION_BUTTON_MOVIE", "OLE_CONTROL", "TEXT_BOX",
                         "SINGLE_CORNER_SNIPPED", "CHART_X"]
    shadows = [m.name for m in d.ShadowType]
    assert shadows[:4] == ["SHADOW_MIXED", "SHADOW1", "SHADOW10", "SHADOW11"] and shadows[12] == "SHADOW2"
    assert shadows[-3:] == ["SHADOW7", "SHADOW8", "SHADOW9"] and d.ShadowType(2) is d.ShadowType.SHADOW2
    patterns = [m.name for m in d.PatternType]
    assert patterns[patterns.index("PERCENT50") + 1] == "PERCENT5" and d.PatternType(7) is d.PatternType.PERCENT5
    assert d.PatternType(36) is d.PatternType.LIGHT_UPWARD_DIAGONAL
    assert [m.name for m in d.TextBoxWrapMode] == ["SQUARE", "NONE"] and d.ImageType(0) is d.ImageType.NO_IMAGE
    for e, value in ((d.ShapeType, 247), (d.ShapeType, -3), (d.PatternType, 35), (d.TextBoxWrapMode, 1),
                     (d.FillType, 0), (d.GradientStyle, 0), (d.ShadowType, -1), (d.ShadowType, 0),
                     (d.ArrowLength, 3), (d.HorizontalAlignment, 6), (d.TextureAlignment, 10)):
        with pytest.raises(ValueError):
            e(value)
    # names recur across types with their own values
    assert (d.JoinStyle.ROUND, d.EndCap.ROUND) == (2, 0) and d.ArrowLength.MEDIUM == d.ArrowWidth.MEDIUM


def test_the_flag_set(drawing):
    f = drawing.FlipOrientation
    assert f.HORIZONTAL | f.VERTICAL is f.BOTH and f.BOTH & f.HORIZONTAL is f.HORIZONTAL
    assert f.BOTH & f.NONE is f.NONE and type(f(7)) is f


def test_values_cross_with_their_sign(mirvo, drawing, tzref, no_leaks):
    d = drawing
    doc = mirvo.Document()
    tzref.log_enable(True)
    shape = d.Shape(doc, d.ShapeType.GROUP)
    assert calls(tzref, NS + "WrpCs_Shape_6AE2979B") == ["ctor_000_Shape(Tazvel.Mirvo.Document, -1)"]
    shape.vertical_alignment = d.VerticalAlignment.INLINE
    shape.flip_orientation = d.FlipOrientation.HORIZONTAL | d.FlipOrientation.VERTICAL
    shape.horizontal_alignment = d.HorizontalAlignment.DEFAULT
    assert calls(tzref, NS + "WrpCs_ShapeBas_4F75AC52") == [
        "set_VerticalAlignment(-1)", "set_FlipOrientation(3)", "set_HorizontalAlignment(0)"]
    assert shape.vertical_alignment is d.VerticalAlignment.INLINE and shape.flip_orientation is d.FlipOrientation.BOTH
    assert shape.horizontal_alignment.name == "NONE"  # the canonical member, never the alias
    shadow = shape.shadow_format
    shadow.type = d.ShadowType.SHADOW_MIXED
    assert shadow.type is d.ShadowType.SHADOW_MIXED
    stroke = shape.stroke
    stroke.end_cap = d.EndCap.DEFAULT
    assert stroke.end_cap.name == "FLAT"
    tzref.log_clear()
    shape.fill.patterned(d.PatternType.NONE)
    assert calls(tzref, NS + "WrpCs_Fill_E2640FF3") == ["call_000_Patterned(-1)"]
    del doc, shape, shadow, stroke


@pytest.mark.parametrize("target, prop, value, message", [
    ("shape", "wrap_type", 2, "can't build WrapType value from 'int'"),
    ("shape", "flip_orientation", 3, "can't build FlipOrientation value from 'int'"),
    ("shape", "flip_orientation", True, "can't build FlipOrientation value from 'bool'"),
    ("stroke", "start_arrow_length", "ArrowWidth.MEDIUM", "can't build ArrowLength value from 'ArrowWidth'"),
    ("stroke", "dash_style", 1, "can't build DashStyle value from 'int'"),
    ("text_box", "layout_flow", "ShapeTextOrientation.HORIZONTAL", "can't build LayoutFlow value from 'ShapeTextOrientation'"),
    ("text_box", "layout_flow", 0, "can't build LayoutFlow value from 'int'"),
])
def test_plain_ints_and_foreign_members_are_refused(mirvo, drawing, tzref, target, prop, value, message):
    if isinstance(value, str):
        value = eval(value, vars(drawing))
    shape = drawing.Shape(mirvo.Document(), drawing.ShapeType.RECTANGLE)
    obj = shape if target == "shape" else getattr(shape, target)
    tzref.log_enable(True)
    with pytest.raises(TypeError, match="^%s$" % message):
        setattr(obj, prop, value)
    assert not [e for e in tzref.log() if ".set_" in e]


def test_the_byte_wide_markup_language_crosses_in_its_byte(drawing, tzref, no_leaks):
    m = drawing.ShapeMarkupLanguage
    tzref.log_enable(True)
    for member in m:
        boxed = member._as_uni_enum()
        assert m._cast_to(boxed).value is member and m._cast_as(boxed).value is member
        assert m._reinterpret_obj(None) is m.DML and type(member.get_type()).__name__ == "Type"
        del boxed
    # the top of the byte reaches the managed side; no member carries it on the way back
    top = int.__new__(m, 255)._as_uni_enum()
    with pytest.raises(ValueError, match="^255 is not a valid ShapeMarkupLanguage$"):
        m._cast_to(top)
    del top


@pytest.mark.parametrize("value", [256, -1, 2**31, 2**40])
def test_a_value_beyond_the_byte_is_refused_not_cut(drawing, tzref, value):
    m = drawing.ShapeMarkupLanguage
    beyond = int.__new__(m, value)  # a member of the type that no byte holds
    tzref.log_enable(True)
    for helper in (beyond._as_uni_enum, beyond.get_type):
        with pytest.raises(OverflowError, match="^value '%d' is out of the UINT8 range$" % value):
            helper()
    assert not calls(tzref, NS + "WrpCs_ShapeMar_B8D382F8")


def test_the_wider_enumerations_keep_their_thirty_two_bits(drawing):
    s = drawing.ShapeType
    with pytest.raises(ValueError, match="^-2147483643 is not a valid ShapeType$"):  # the unsigned range crosses
        s._cast_to(int.__new__(s, 2**31 + 5)._as_uni_enum())
    with pytest.raises(OverflowError, match=r"^value '4294967296' is out of the INT32 and UINT32 range$"):
        int.__new__(s, 2**32)._as_uni_enum()


def test_helpers_reach_their_own_interop_class(drawing, tzref, no_leaks):
    # the four Relative... enumerations share the eight-character part of the name
    tzref.log_enable(True)
    for e in (drawing.RelativeHorizontalPosition, drawing.RelativeHorizontalSize,
              drawing.RelativeVerticalPosition, drawing.RelativeVerticalSize):
        boxed = list(e)[1]._as_uni_enum()
        assert e._cast_to(boxed).value is list(e)[1]
        del boxed
    classes = [entry.split(".")[3] for entry in tzref.log() if entry.startswith(NS + "WrpCs_Relative_")]
    assert classes == ["WrpCs_Relative_%s" % i for i in ("36231CA1", "326A8287", "D2E84867", "160DC4E0")
                       for _ in range(2)]


def test_a_missing_interop_entry_leaves_conversions_working():
    run_python("""
        import tazvel.mirvo as m
        d = m.drawing
        A = d.ArrowLength
        stroke = d.Shape(m.Document(), d.ShapeType.LINE).stroke
        stroke.start_arrow_length = A.LONG
        assert stroke.start_arrow_length is A.LONG
        assert A.SHORT._cast_from(None).status == 0 and A._velqoru_asserttp() is Ellipsis
        for attempt in range(2):
            try:
                A._type_of()
            except TypeError as e:
                assert "WrpCs_ArrowLen_28BAB693" in str(e) and "Method 'btp_TypeOf' not found" in str(e), e
            else:
                raise AssertionError("no error")
    """, TZREF_HIDE="WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Drawing.WrpCs_ArrowLen_28BAB693.btp_TypeOf").check()
