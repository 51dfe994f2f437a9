"""The static classes BuildVersionInfo, ControlChar and ConvertUtil."""
import pytest

from conftest import logged_calls, run_python

ROOT = "WrpNs_Tazvel.WrpNs_Mirvo."
VERSION_INFO = ROOT + "WrpCs_BuildVer_FFCD4ACF"
CONTROL_CHAR = ROOT + "WrpCs_ControlC_8AA6C971"
CONVERT_UTIL = ROOT + "WrpCs_ConvertU_AE2F8DBF"

CONSTANTS = [
    ("CELL_CHAR", "CellChar"), ("TAB_CHAR", "TabChar"), ("LINE_FEED_CHAR", "LineFeedChar"),
    ("LINE_BREAK_CHAR", "LineBreakChar"), ("PAGE_BREAK_CHAR", "PageBreakChar"),
    ("SECTION_BREAK_CHAR", "SectionBreakChar"), ("PARAGRAPH_BREAK_CHAR", "ParagraphBreakChar"),
    ("COLUMN_BREAK_CHAR", "ColumnBreakChar"), ("FIELD_START_CHAR", "FieldStartChar"),
    ("FIELD_SEPARATOR_CHAR", "FieldSeparatorChar"), ("FIELD_END_CHAR", "FieldEndChar"),
    ("NON_BREAKING_HYPHEN_CHAR", "NonBreakingHyphenChar"), ("OPTIONAL_HYPHEN_CHAR", "OptionalHyphenChar"),
    ("SPACE_CHAR", "SpaceChar"), ("NON_BREAKING_SPACE_CHAR", "NonBreakingSpaceChar"),
    ("DEFAULT_TEXT_INPUT_CHAR", "DefaultTextInputChar"), ("CELL", "Cell"), ("TAB", "Tab"), ("LF", "Lf"),
    ("LINE_FEED", "LineFeed"), ("LINE_BREAK", "LineBreak"), ("PAGE_BREAK", "PageBreak"),
    ("SECTION_BREAK", "SectionBreak"), ("CR", "Cr"), ("PARAGRAPH_BREAK", "ParagraphBreak"),
    ("COLUMN_BREAK", "ColumnBreak"), ("CR_LF", "CrLf"), ("NON_BREAKING_SPACE", "NonBreakingSpace"),
]


calls = logged_calls


def test_class_attributes_ask_the_managed_side_at_every_read(mirvo, tzref):
    tzref.log_enable(True)
    for python_name, _ in CONSTANTS:
        getattr(mirvo.ControlChar, python_name)
    mirvo.ControlChar.CELL
    mirvo.BuildVersionInfo.product
    mirvo.BuildVersionInfo.version
    mirvo.BuildVersionInfo.version
    assert calls(tzref, CONTROL_CHAR) == ["getsa_" + name for _, name in CONSTANTS] + ["getsa_Cell"]
    assert calls(tzref, VERSION_INFO) == ["getsa_Product", "getsa_Version", "getsa_Version"]
    # the class dictionaries hold getter-only descriptors, in installation order
    names = [n for n in vars(mirvo.ControlChar) if n.isupper()]
    assert names == [python_name for python_name, _ in CONSTANTS]
    assert type(vars(mirvo.ControlChar)["TAB"]) is type(vars(mirvo.BuildVersionInfo)["version"])


@pytest.mark.parametrize("cls, name", [("ControlChar", "TAB"), ("BuildVersionInfo", "version")])
def test_class_attributes_cannot_be_assigned(mirvo, cls, name):
    with pytest.raises((TypeError, AttributeError)):
        setattr(getattr(mirvo, cls), name, "x")
    assert name in vars(getattr(mirvo, cls))


@pytest.mark.parametrize("cls", ["BuildVersionInfo", "ControlChar", "ConvertUtil"])
def test_static_class_helpers(mirvo, tzref, managed, cls):
    static = getattr(mirvo, cls)
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        static()
    bound = managed(mirvo.Border)
    for value in (None, 5, bound, static):
        for helper in (static._cast_to, static._cast_as):
            result = helper(value)
            assert (result.status, result.value) == (0, None)
        assert static._is_assignable(value) is False
        with pytest.raises(TypeError) as raised:
            static._reinterpret_obj(value)
        assert str(raised.value) == "cannot convert from  '%s' to 'tazvel.mirvo.%s'" % (type(value).__name__
                                                                                       if value is not bound else
                                                                                       "tazvel.mirvo.Border", cls)
    tzref.log_enable(True)
    from tazvel import selvane

    assert type(static._type_of()) is selvane.Type
    assert [e.rsplit(".", 1)[1] for e in tzref.log() if e.startswith(ROOT)] == ["btp_TypeOf"]


@pytest.mark.parametrize("call, entry, result_type", [
    (lambda c: c.point_to_pixel(12), "call_000_PointToPixel(12.000000)", float),
    (lambda c: c.point_to_pixel(12, 96.0), "call_001_PointToPixel(12.000000, 96.000000)", float),
    (lambda c: c.point_to_pixel(points=1.5, resolution=300), "call_001_PointToPixel(1.500000, 300.000000)", float),
    (lambda c: c.point_to_pixel(points=1), "call_000_PointToPixel(1.000000)", float),
    (lambda c: c.pixel_to_point(10), "call_000_PixelToPoint(10.000000)", float),
    (lambda c: c.pixel_to_point(pixels=10, resolution=72), "call_001_PixelToPoint(10.000000, 72.000000)", float),
    (lambda c: c.pixel_to_new_dpi(10, old_dpi=96, new_dpi=192.0),
     "call_000_PixelToNewDpi(10.000000, 96.000000, 192.000000)", int),
    (lambda c: c.inch_to_point(inches=2), "call_000_InchToPoint(2.000000)", float),
    (lambda c: c.point_to_inch(144), "call_000_PointToInch(144.000000)", float),
    (lambda c: c.millimeter_to_point(millimeters=25.4), "call_000_MillimeterToPoint(25.400000)", float),
])
def test_conversions(mirvo, tzref, call, entry, result_type):
    tzref.log_enable(True)
    assert type(call(mirvo.ConvertUtil)) is result_type
    assert calls(tzref, CONVERT_UTIL) == [entry]


def test_conversion_argument_errors(mirvo, tzref):
    ConvertUtil = mirvo.ConvertUtil
    tzref.log_enable(True)
    with pytest.raises(TypeError) as raised:
        ConvertUtil.point_to_pixel("12")
    assert raised.value.args[0] == ["numeric argument expected, got 'str'"] * 2
    with pytest.raises(TypeError) as raised:
        ConvertUtil.pixel_to_point(resolution=96)
    assert type(raised.value.args[0]) is list and len(raised.value.args[0]) == 2
    for call in (lambda: ConvertUtil.inch_to_point(True), lambda: ConvertUtil.pixel_to_new_dpi(1, 2, False)):
        with pytest.raises(TypeError, match="^numeric argument expected, got 'bool'$"):
            call()
    with pytest.raises(TypeError):
        ConvertUtil.point_to_inch()
    assert calls(tzref, CONVERT_UTIL) == []


def test_a_missing_entry_makes_every_constant_fail_while_the_cast_helpers_answer():
    out = run_python(
        """
        import tazvel.mirvo as m
        def attempt(f):
            try:
                f()
                return "ok"
            except TypeError as error:
                return "%s|%s" % (error, error.__cause__)
        C = m.ControlChar
        for f in (lambda: C.CELL_CHAR, lambda: C.CELL_CHAR, lambda: C.NON_BREAKING_SPACE, lambda: C._type_of(),
                  lambda: C(), lambda: m.BuildVersionInfo.version, lambda: m.ConvertUtil.inch_to_point(1)):
            print(attempt(f))
        print(C._cast_to(1).status, C._cast_as(1).status, C._is_assignable(1))
        print(attempt(lambda: C._reinterpret_obj(1)))
        """,
        TZREF_HIDE=CONTROL_CHAR + ".getsa_Tab",
    ).check().stdout.splitlines()
    message = ("While initializing the host for the '" + CONTROL_CHAR + " (Assembly=Selvix.Tazvel.Mirvo)' type, "
               "an error occurred - Method 'getsa_Tab' not found (error=-2146233069)|None")
    assert out == [message] * 5 + ["ok", "ok", "0 0 False",
                                   "cannot convert from  'int' to 'tazvel.mirvo.ControlChar'|None"]


def test_static_methods_check_validity_before_parsing():
    out = run_python(
        """
        import tazvel.mirvo as m
        for f in (lambda: m.ConvertUtil.point_to_pixel("not a number"), lambda: m.ConvertUtil.millimeter_to_point()):
            try:
                f()
            except TypeError as error:
                print(error)
        """,
        TZREF_HIDE=CONVERT_UTIL + ".btp_TypeOf",
    ).check().stdout.splitlines()
    message = ("While initializing the host for the '" + CONVERT_UTIL + " (Assembly=Selvix.Tazvel.Mirvo)' type, "
               "an error occurred - Method 'btp_TypeOf' not found (error=-2146233069)")
    assert out == [message, message]
