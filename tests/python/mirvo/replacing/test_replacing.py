"""Find and replace: the options with their constructor forms and the
callback they keep, a replace whose Python callback skips, changes and
stops, the arguments a match carries and the three enumerations."""
import pytest

from conftest import logged_calls

OPTIONS = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Replacing.WrpCs_FindRepl_3CB09145"
PYTHON_ERROR = r"^Proxy error\(Tazvel\.Braxil\.Interop\.PythonException\): "


def document_with(mirvo, *texts):
    doc = mirvo.Document()
    builder = mirvo.DocumentBuilder(doc)
    for text in texts:
        builder.write(text)
    return doc


def run_texts(mirvo, doc):
    runs = doc.get_child_nodes(mirvo.NodeType.ANY, True)
    return [mirvo.Run._cast_to(node).value.text for node in runs if mirvo.Run._is_assignable(node)]


def test_a_replace_whose_callback_skips_changes_and_stops(mirvo, no_leaks):
    rp = mirvo.replacing
    seen = []

    class Decide(rp.IReplacingCallback):
        def __init__(self, answers):
            self.answers = list(answers)

        def replacing(self, args):
            assert type(args) is rp.ReplacingArgs and type(args.match_node) is mirvo.Node
            seen.append((args.match_offset, args.replacement))
            action, replacement = self.answers.pop(0)
            if replacement is not None:
                args.replacement = replacement
            return action

    doc = document_with(mirvo, "cat and cat", "cat")
    answers = [(rp.ReplaceAction.SKIP, None), (rp.ReplaceAction.REPLACE, "lion"), (rp.ReplaceAction.STOP, None)]
    options = rp.FindReplaceOptions(Decide(answers))
    assert doc.range.replace("cat", "dog", options) == 1
    assert seen == [(0, "dog"), (8, "dog"), (0, "dog")]
    assert run_texts(mirvo, doc) == ["cat and lion", "cat"]
    # without a callback every match is replaced
    assert doc.range.replace("cat", "dog") == 2 and run_texts(mirvo, doc) == ["dog and lion", "dog"]
    options.replacing_callback = None
    del seen[:], doc


def test_a_callback_that_shortens_the_run_of_its_match_leaves_that_match(mirvo, no_leaks):
    rp = mirvo.replacing

    seen = []

    class Shortens(rp.IReplacingCallback):
        def replacing(self, args):
            seen.append(args.match_offset)
            if len(seen) == 2:
                mirvo.Run._cast_to(args.match_node).value.text = "cat"  # the run no longer reaches the match
            return rp.ReplaceAction.SKIP if len(seen) == 1 else rp.ReplaceAction.REPLACE

    doc = document_with(mirvo, "cat and cat", "cat")
    # the first run's second match is gone: the pass goes on to the next run
    assert doc.range.replace("cat", "dog", rp.FindReplaceOptions(Shortens())) == 1
    assert seen == [0, 8, 0] and run_texts(mirvo, doc) == ["cat", "dog"]
    del doc


@pytest.mark.parametrize("answer, message", [
    (lambda rp: 1, "TypeError: can't build ReplaceAction value from 'int'"),
    (lambda rp: None, "TypeError: can't build ReplaceAction value from 'NoneType'"),
    (lambda rp: rp.FindReplaceDirection.BACKWARD, "TypeError: can't build ReplaceAction value from "
                                                  "'FindReplaceDirection'"),
    (lambda rp: 1 / 0, "ZeroDivisionError: division by zero"),
])
def test_a_callback_that_fails_fails_the_replace(mirvo, answer, message, no_leaks):
    rp = mirvo.replacing

    class Failing(rp.IReplacingCallback):
        def replacing(self, args):
            return answer(rp)

    doc = document_with(mirvo, "cat")
    with pytest.raises(RuntimeError, match=PYTHON_ERROR + message + "$"):
        doc.range.replace("cat", "dog", rp.FindReplaceOptions(Failing()))
    assert run_texts(mirvo, doc) == ["cat"]
    missing = rp.FindReplaceOptions(type("Bare", (rp.IReplacingCallback,), {})())
    with pytest.raises(RuntimeError, match=PYTHON_ERROR + "NotImplementedError: 'replacing' abstract method should "
                                                          "be implemented in subclasses$"):
        doc.range.replace("cat", "dog", missing)
    del doc


@pytest.mark.parametrize("make, entry", [
    ("O()", "ctor_000_FindReplaceOptions()"),
    ("O(D.BACKWARD)", "ctor_001_FindReplaceOptions(1)"),
    ("O(callback)", "ctor_002_FindReplaceOptions(<python>)"),
    ("O(replacing_callback=callback)", "ctor_002_FindReplaceOptions(<python>)"),
    ("O(None)", "ctor_002_FindReplaceOptions(null)"),
    ("O(D.FORWARD, callback)", "ctor_003_FindReplaceOptions(0, <python>)"),
    ("O(replacing_callback=callback, direction=D.BACKWARD)", "ctor_003_FindReplaceOptions(1, <python>)"),
])
def test_constructor_forms_keep_what_they_take(mirvo, tzref, make, entry, no_leaks):
    rp = mirvo.replacing
    callback = type("Callback", (rp.IReplacingCallback,), {"replacing": lambda self, args: rp.ReplaceAction.SKIP})()
    tzref.log_enable(True)
    options = eval(make, {"O": rp.FindReplaceOptions, "D": rp.FindReplaceDirection, "callback": callback})
    assert logged_calls(tzref, OPTIONS) == [entry]
    assert options.replacing_callback is (callback if "callback)" in make or "callback," in make else None)
    expected = rp.FindReplaceDirection.BACKWARD if "BACKWARD" in make else rp.FindReplaceDirection.FORWARD
    assert options.direction is expected
    del options


def test_no_constructor_form_takes_a_plain_int(mirvo):
    rp = mirvo.replacing
    with pytest.raises(TypeError) as raised:
        rp.FindReplaceOptions(1)
    assert raised.value.args[0] == ["function takes at most 0 arguments (1 given)",
                                    "can't build FindReplaceDirection value from 'int'",
                                    "can't build IReplacingCallback value from 'int'",
                                    "can't build FindReplaceDirection value from 'int'"]


def test_options_refuse_the_values_of_other_types(mirvo, no_leaks):
    rp = mirvo.replacing
    options = rp.FindReplaceOptions()
    for prop, value, name in [("direction", 1, "FindReplaceDirection"), ("replacement_format", 2, "ReplacementFormat"),
                              ("replacement_format", rp.FindReplaceDirection.BACKWARD, "ReplacementFormat"),
                              ("replacing_callback", "callback", "IReplacingCallback"), ("match_case", 1, "bool")]:
        with pytest.raises(TypeError, match="^can't build %s( value)? from '%s'$" % (name, type(value).__name__)):
            setattr(options, prop, value)
    options.direction = rp.FindReplaceDirection.BACKWARD
    options.replacement_format = rp.ReplacementFormat(2)
    assert options.direction is rp.FindReplaceDirection.BACKWARD and options.replacement_format is rp.ReplacementFormat.HTML
    first, second = options.apply_font, options.apply_font
    assert type(first) is mirvo.Font and first is not second
    with pytest.raises(AttributeError):
        options.apply_font = first
    del first, second


def test_replacing_arguments_take_their_values_in_range(mirvo, managed, tzref):
    rp = mirvo.replacing
    args = managed(rp.ReplacingArgs, "Tazvel.Mirvo.Replacing.ReplacingArgs")
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        rp.ReplacingArgs()
    with pytest.raises(OverflowError, match="^value '2147483648' is out of the INT32 range$"):
        args.group_index = 2**31
    with pytest.raises(TypeError, match="^integer argument expected, got 'bool'$"):
        args.group_index = True
    tzref.log_enable(True)
    args.replacement = None
    args.group_index = -2**31
    assert args.replacement is None and args.group_index == -2**31
    assert logged_calls(tzref, "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Replacing.WrpCs_Replacin_036F8C7C") == [
        "set_Replacement(null)", "set_GroupIndex(-2147483648)", "get_Replacement", "get_GroupIndex"]


def test_the_enumerations(mirvo):
    rp = mirvo.replacing
    assert list(rp.ReplaceAction) == [rp.ReplaceAction.REPLACE, rp.ReplaceAction.SKIP, rp.ReplaceAction.STOP]
    assert [int(m) for m in rp.FindReplaceDirection] == [0, 1]
    assert [m.name for m in rp.ReplacementFormat] == ["TEXT", "MARKDOWN", "HTML"]
    with pytest.raises(ValueError):
        rp.ReplaceAction(3)


def test_a_kept_callback_lives_while_kept_and_may_let_go_of_itself_during_a_pass(mirvo, no_leaks):
    import gc
    import weakref

    rp = mirvo.replacing
    heard = []

    class LetsGo(rp.IReplacingCallback):
        def __init__(self, options):
            self.options = options

        def replacing(self, args):
            heard.append(args.match_offset)
            if self.options is not None:
                self.options.replacing_callback = None  # its only reference goes with it
                self.options = None
            return rp.ReplaceAction.REPLACE

    doc = document_with(mirvo, "cat cat cat")
    options = rp.FindReplaceOptions()
    options.replacing_callback = LetsGo(options)
    kept = weakref.ref(options.replacing_callback)
    gc.collect()
    assert kept() is not None  # the options hold the one reference
    # the pass goes on with the callback it began with
    assert doc.range.replace("cat", "dog", options) == 3 and heard == [0, 4, 8]
    gc.collect()
    assert kept() is None and options.replacing_callback is None
    assert run_texts(mirvo, doc) == ["dog dog dog"]

    # replaced or with its options gone, a kept callback is released
    first, second = LetsGo(None), LetsGo(None)
    gone = [weakref.ref(first), weakref.ref(second)]
    options = rp.FindReplaceOptions(rp.FindReplaceDirection.BACKWARD, first)
    options.replacing_callback = second
    del first, second
    gc.collect()
    assert [ref() is None for ref in gone] == [True, False]
    del options
    gc.collect()
    assert gone[1]() is None
    del doc
