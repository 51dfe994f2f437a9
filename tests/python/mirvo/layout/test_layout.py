"""Layout: the page-layout callback a Python class implements, called back by
the managed side through the options that keep it; layout and revision
options; the layout collector and enumerator; the layout enumerations."""
import pytest

from conftest import handle_of, logged_calls

LAYOUT = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Layout."
OPTIONS = LAYOUT + "WrpCs_LayoutOp_DF2DACE0"
REVISIONS = LAYOUT + "WrpCs_Revision_461BDD62"
COLLECTOR = LAYOUT + "WrpCs_LayoutCo_D4A4D9D9"
ENUMERATOR = LAYOUT + "WrpCs_LayoutEn_0BCB32A7"
NOTIFY = 39


@pytest.fixture
def layout(mirvo):
    return mirvo.layout


def reverse_outcome(tzref):
    return [e for e in tzref.log() if e.startswith("Tazvel.Reference.ReverseCall.")][-1].split("(", 1)[1]


def test_a_python_callback_is_called_back_through_the_options(mirvo, layout, logged, no_leaks):
    seen = []

    class Pages(layout.IPageLayoutCallback):
        def notify(self, args):
            seen.append((type(args), args.event, args.page_index, type(args.document)))

    options = layout.LayoutOptions()
    callback = Pages()
    options.callback = callback
    assert options.callback is callback
    assert logged_calls(logged, OPTIONS)[-2:] == ["set_Callback(<python>)", "get_Callback"]
    assert logged.reverse_call(NOTIFY, (handle_of(options), "Callback"), ("fresh",)) == 1
    assert seen == [(layout.PageLayoutCallbackArgs, layout.PageLayoutEvent.NONE, 0, mirvo.Document)]
    assert logged.reverse_call(NOTIFY, callback, ("fresh",)) == 1 and len(seen) == 2
    options.callback = None
    assert options.callback is None
    del options, callback, seen


def test_reverse_call_outcomes(layout, logged, no_leaks):
    class Silent(layout.IPageLayoutCallback):
        pass

    class Answers(layout.IPageLayoutCallback):
        def notify(self, args):
            self.args = args
            return 42

    class Fails(layout.IPageLayoutCallback):
        def notify(self, args):
            raise ValueError("no pages")

    assert logged.reverse_call(NOTIFY, Silent(), ("fresh",)) == 0
    assert "NotImplementedError: 'notify' abstract method should be implemented in subclasses" in \
        reverse_outcome(logged)
    answers = Answers()
    assert logged.reverse_call(NOTIFY, answers, ("fresh",)) == 1
    assert type(answers.args) is layout.PageLayoutCallbackArgs
    assert logged.reverse_call(NOTIFY, answers, None) == 1 and answers.args is None
    assert logged.reverse_call(NOTIFY, Fails(), ("fresh",)) == 0
    assert "ValueError: no pages" in reverse_outcome(logged)
    del answers


def test_the_interface_itself(layout, managed):
    with pytest.raises(TypeError, match=r"^Can't directly instantiate the 'tazvel.mirvo.layout.IPageLayoutCallback' "
                                        r"abstract class. 'tazvel.mirvo.layout.IPageLayoutCallback' must be subclassed.$"):
        layout.IPageLayoutCallback()

    class Pages(layout.IPageLayoutCallback):
        pass

    pages = Pages()
    with pytest.raises(NotImplementedError, match="^'notify' abstract method should be implemented in subclasses$"):
        pages.notify(None)
    assert layout.IPageLayoutCallback._velqoru_asserttp() is True and Pages._velqoru_asserttp() is False
    pages.__dict__ = {"x": 1}
    assert pages.x == 1 and repr(pages).startswith("<")


def test_callback_refuses_other_values(layout, logged):
    options = layout.LayoutOptions()
    with pytest.raises(TypeError, match="^can't build IPageLayoutCallback value from 'int'$"):
        options.callback = 3
    assert logged_calls(logged, OPTIONS) == ["ctor_000_LayoutOptions()"]


@pytest.mark.parametrize("target, name, value, entry", [
    ("options", "show_hidden_text", True, "set_ShowHiddenText(true)"),
    ("options", "comment_display_mode", "CommentDisplayMode.SHOW_IN_BALLOONS", "set_CommentDisplayMode(1)"),
    ("options", "continuous_section_page_numbering_restart", "ContinuousSectionRestart.FROM_NEW_PAGE_ONLY",
     "set_ContinuousSectionPageNumberingRestart(1)"),
    ("revisions", "insert_cell_color", "RevisionColor.BLUE", "set_InsertCellColor(2)"),
    ("revisions", "moved_to_text_effect", "RevisionTextEffect.HIDDEN", "set_MovedToTextEffect(8)"),
    ("revisions", "show_in_balloons", "ShowInBalloons.FORMAT_AND_DELETE", "set_ShowInBalloons(2)"),
    ("revisions", "revision_bars_width", 1, "set_RevisionBarsWidth(1.000000)"),
    ("revisions", "revision_bars_position", "drawing.HorizontalAlignment", "set_RevisionBarsPosition(1)"),
    ("revisions", "measurement_unit", "MeasurementUnits", "set_MeasurementUnit(1)"),
])
def test_option_setters_and_read_back(mirvo, layout, logged, target, name, value, entry):
    options = layout.LayoutOptions()
    obj = options if target == "options" else options.revision_options
    if isinstance(value, str):
        if value == "drawing.HorizontalAlignment":
            value = mirvo.drawing.HorizontalAlignment(1)
        elif value == "MeasurementUnits":
            value = mirvo.MeasurementUnits(1)
        else:
            cls, member = value.split(".")
            value = getattr(getattr(layout, cls), member)
    logged.log_clear()
    setattr(obj, name, value)
    assert logged_calls(logged, OPTIONS if target == "options" else REVISIONS) == [entry]
    read = getattr(obj, name)
    assert read == value and type(read) is (float if name == "revision_bars_width" else type(value))


@pytest.mark.parametrize("target, name, value, message", [
    ("options", "show_hidden_text", 1, "can't build bool from 'int'"),
    ("options", "comment_display_mode", 1, "can't build CommentDisplayMode value from 'int'"),
    ("revisions", "insert_cell_color", 2, "can't build RevisionColor value from 'int'"),
    ("revisions", "insert_cell_color", "RevisionTextEffect.NONE", "can't build RevisionColor value from "
                                                                  "'RevisionTextEffect'"),
    ("revisions", "show_in_balloons", "RevisionTextEffect.NONE", "can't build ShowInBalloons value from "
                                                                 "'RevisionTextEffect'"),
    ("revisions", "revision_bars_width", True, "numeric argument expected, got 'bool'"),
    ("revisions", "revision_bars_position", 0, "can't build HorizontalAlignment value from 'int'"),
    ("revisions", "measurement_unit", 0, "can't build MeasurementUnits value from 'int'"),
])
def test_option_setters_refuse_other_values(layout, logged, target, name, value, message):
    options = layout.LayoutOptions()
    obj = options if target == "options" else options.revision_options
    if isinstance(value, str):
        cls, member = value.split(".")
        value = getattr(getattr(layout, cls), member)
    logged.log_clear()
    with pytest.raises(TypeError) as caught:
        setattr(obj, name, value)
    assert str(caught.value) == message
    with pytest.raises(AttributeError, match=f"^'tazvel.mirvo.layout.{type(obj).__name__}' object does not support "
                                             f"deletion of '{name}' property$"):
        delattr(obj, name)
    assert logged_calls(logged, OPTIONS) == [] and logged_calls(logged, REVISIONS) == []


def test_option_types(layout, logged):
    options = layout.LayoutOptions()
    first = options.revision_options
    assert type(first) is layout.RevisionOptions and first is not options.revision_options
    with pytest.raises(AttributeError):
        options.revision_options = first
    with pytest.raises(TypeError):
        layout.LayoutOptions(1)
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        layout.RevisionOptions()
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        layout.PageLayoutCallbackArgs()


@pytest.mark.parametrize("call, entry", [
    (lambda e, L: e.move_parent(), "call_000_MoveParent()"),
    (lambda e, L: e.move_parent(L.LayoutEntityType.PAGE), "call_001_MoveParent(1)"),
    (lambda e, L: e.move_parent(types=L.LayoutEntityType.PAGE | L.LayoutEntityType.LINE), "call_001_MoveParent(33)"),
    (lambda e, L: e.move_next_logical(), "call_000_MoveNextLogical()"),
    (lambda e, L: e.set_current(None, None), "call_000_SetCurrent(null, null)"),
    (lambda e, L: e.reset(), "call_000_Reset()"),
])
def test_enumerator_methods(mirvo, layout, logged, call, entry):
    walker = layout.LayoutEnumerator(document=mirvo.Document())
    logged.log_clear()
    call(walker, layout)
    assert logged_calls(logged, ENUMERATOR) == [entry]


def test_enumerator_and_collector(mirvo, layout, logged, no_leaks):
    doc = mirvo.Document()
    collector = layout.LayoutCollector(doc=doc)
    walker = layout.LayoutEnumerator(doc)
    with pytest.raises(TypeError) as caught:
        walker.move_parent(1)
    assert caught.value.args[0][1] == "can't build LayoutEntityType value from 'int'" and len(caught.value.args[0]) == 2
    with pytest.raises(TypeError):
        layout.LayoutEnumerator(doc=doc)
    with pytest.raises(TypeError, match="^can't build LayoutCollector value from 'tazvel.mirvo.Document'$"):
        walker.set_current(doc, None)
    assert walker.type is layout.LayoutEntityType.NONE
    assert type(walker.rectangle).__name__ == "RectangleF"
    assert type(walker.document) is mirvo.Document
    with pytest.raises(AttributeError):
        walker.page_index = 1
    assert collector.get_start_page_index(doc) == 0
    collector.document = None
    with pytest.raises(AttributeError, match="^'tazvel.mirvo.layout.LayoutCollector' object does not support deletion "
                                             "of 'document' property$"):
        del collector.document
    with pytest.raises(TypeError, match="^can't build Node value from 'int'$"):
        collector.get_num_pages_spanned(3)
    assert logged_calls(logged, COLLECTOR) == [
        "ctor_000_LayoutCollector(Tazvel.Mirvo.Document)", "btp_IsAssignable", "call_000_GetStartPageIndex(Tazvel.Mirvo.Document)",
        "set_Document(null)"]
    del doc, collector, walker, caught


def test_layout_enumerations(layout):
    entity = layout.LayoutEntityType
    assert list(entity.__members__)[8:11] == ["ENDNOTE", "NOTE", "HEADER_FOOTER"]
    assert entity.FOOTNOTE | entity.ENDNOTE == 768 and entity(768) == entity.FOOTNOTE | entity.ENDNOTE
    assert layout.RevisionColor.GRAY25 == 9 and layout.RevisionColor.GRAY50 == 10
    assert len(layout.RevisionColor) == 28 and len(layout.PageLayoutEvent) == 12
    with pytest.raises(ValueError):
        layout.PageLayoutEvent(12)
