"""The AI models and their options: the enumerations of models, languages
and summary lengths; the models made from Python or by the managed factory,
results of the declared type narrowed by the as_... helpers; the overloads
of summarize over one document or several; the preset model as a context
manager; and keys passed through for the one call and never kept."""
import sys

import _wrapprobe
import pytest

from conftest import logged_calls as calls

NS = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_AI."
BASE = NS + "WrpCs_AiModel_EAF363C6"
OPEN = NS + "WrpCs_OpenAiMo_4ED193F3"
GOOGLE = NS + "WrpCs_GoogleAi_437A6F97"
DOC = "Tazvel.Mirvo.Document"


@pytest.fixture(scope="module")
def ai(mirvo):
    return mirvo.ai


def test_the_enumerations(ai):
    assert len(ai.AiModelType) == 11 and ai.AiModelType.GEMINI_PRO_LATEST == 6 and ai.AiModelType.CLAUDE_3_HAIKU == 11
    with pytest.raises(ValueError):
        ai.AiModelType(5)
    names = [m.name for m in ai.Language]
    assert len(names) == 304 and (names[0], names[-1]) == ("AFRIKAANS", "ZULU")
    assert names.index("CHINESE_HONG_KONG") < names.index("CHINESE_CHINA")
    assert names.index("URDU_PAKISTAN") < names.index("URDU_INDIAN")
    assert ai.Language(1033) is ai.Language.ENGLISH_US and ai.Language(31770) is ai.Language.SERBIAN
    assert ai.Language(4) is ai.Language.CHINESE_SIMPLIFIED and ai.Language.CHINESE_TRADITIONAL == 0x7C04
    assert len(ai.SummaryLength) == 5 and ai.SummaryLength.VERY_LONG == 4


@pytest.mark.parametrize("cls, args, kwargs, entry", [
    ("OpenAiModel", ("gpt",), {}, OPEN + ".ctor_001_OpenAiModel('gpt')"),
    ("OpenAiModel", ("gpt", "KEY"), {}, OPEN + ".ctor_000_OpenAiModel('gpt', 'KEY')"),
    ("GoogleAiModel", ("gem",), {}, GOOGLE + ".ctor_000_GoogleAiModel('gem')"),
    ("GoogleAiModel", (), {"name": "gem", "api_key": "KEY"}, GOOGLE + ".ctor_001_GoogleAiModel('gem', 'KEY')"),
    ("TazvelLlmModel", (), {"preset_name": "local"}, NS + "WrpCs_TazvelLl_7C028587.ctor_000_TazvelLlmModel('local')"),
])
def test_models_made_from_python(ai, tzref, cls, args, kwargs, entry, no_leaks):
    tzref.log_enable(True)
    tzref.log_clear()
    model = getattr(ai, cls)(*args, **kwargs)
    assert isinstance(model, ai.AiModel) and [e for e in tzref.log() if ".ctor_" in e] == [entry]
    del model


@pytest.mark.parametrize("cls, args", [("AiModel", ()), ("AnthropicAiModel", ()), ("CheckGrammarOptions", (1,)),
                                       ("SummarizeOptions", (None,)), ("OpenAiModel", ()),
                                       ("TazvelLlmModel", ("a", "b"))])
def test_what_is_not_made_from_python(ai, tzref, cls, args):
    tzref.log_enable(True)
    tzref.log_clear()
    with pytest.raises(TypeError):
        getattr(ai, cls)(*args)
    assert not [e for e in tzref.log() if ".ctor_" in e]


def test_results_are_the_declared_type_narrowed_on_demand(ai, tzref, no_leaks):
    model = ai.AiModel.create(ai.AiModelType.GPT_4O)
    assert type(model) is ai.AiModel
    narrowed = [model.as_open_ai_model(), model.as_google_ai_model(), model.as_anthropic_ai_model()]
    assert [type(n) for n in narrowed] == [ai.OpenAiModel, ai.GoogleAiModel, ai.AnthropicAiModel]
    open_model = ai.OpenAiModel("gpt")
    keyed = open_model.with_api_key("KEY")
    assert type(keyed) is ai.AiModel and keyed is not open_model and not hasattr(keyed, "with_organization")
    chained = open_model.with_organization("org").with_project("proj")
    assert type(chained) is ai.OpenAiModel
    with pytest.raises(TypeError, match="^can't build AiModelType value from 'int'$"):
        ai.AiModel.create(0)
    del model, narrowed, open_model, keyed, chained


def test_keys_pass_through_and_are_not_kept(ai, tzref, no_leaks):
    key = "".join(["sk-", "secret"])  # a string of its own, counted alone
    before = sys.getrefcount(key)
    tzref.log_enable(True)
    tzref.log_clear()
    made = [ai.OpenAiModel("gpt", key), ai.GoogleAiModel("gem", key)]
    made.append(made[0].with_api_key(key))
    made.append(made[0].with_organization(key))
    assert sys.getrefcount(key) == before
    assert all(key not in repr(m) and key not in str(m) for m in made)
    assert calls(tzref, BASE) == ["call_000_WithApiKey('sk-secret')"]
    del made


@pytest.mark.parametrize("args, kwargs, entry", [
    (("DOC", None), {}, "call_000_Summarize(%s, null)" % DOC),
    (("DOC", "OPTIONS"), {}, "call_000_Summarize(%s, Tazvel.Mirvo.AI.SummarizeOptions)" % DOC),
    ((["DOC", "DOC"], None), {}, "call_001_Summarize([%s, %s], null)" % (DOC, DOC)),
    ((("DOC",), None), {}, "call_001_Summarize([%s], null)" % DOC),
    ((), {"source_document": "DOC", "options": None}, "call_000_Summarize(%s, null)" % DOC),
])
def test_summarize_takes_one_document_or_several(mirvo, ai, tzref, args, kwargs, entry, no_leaks):
    doc, options = mirvo.Document(), ai.SummarizeOptions()

    def value(v):
        if isinstance(v, (list, tuple)):
            return type(v)(value(x) for x in v)
        return {"DOC": doc, "OPTIONS": options}.get(v, v) if isinstance(v, str) else v
    model = ai.OpenAiModel("gpt")
    tzref.log_enable(True)
    tzref.log_clear()
    result = model.summarize(*map(value, args), **{k: value(v) for k, v in kwargs.items()})
    assert type(result) is mirvo.Document and calls(tzref, OPEN) == [entry]
    del doc, options, model, result


def test_summarize_refuses_with_one_message_per_overload(mirvo, ai):
    doc = mirvo.Document()
    with pytest.raises(TypeError) as error:
        ai.OpenAiModel("gpt").summarize(doc)
    assert len(error.value.args[0]) == 2 and error.value.args[0][1] == "can't build Array value from " \
                                                                      "'tazvel.mirvo.Document'"
    with pytest.raises(TypeError) as error:  # the Google model names its arguments otherwise
        ai.GoogleAiModel("gem").summarize(source_document=doc, options=None)
    assert len(error.value.args[0]) == 2
    with pytest.raises(TypeError, match="^can't build Document value from 'int'$"):
        ai.GoogleAiModel("gem").translate(1, ai.Language.ENGLISH_US)


def test_translate_and_check_grammar(mirvo, ai, tzref, no_leaks):
    doc, model = mirvo.Document(), ai.GoogleAiModel("gem")
    tzref.log_enable(True)
    tzref.log_clear()
    model.translate(doc=doc, language=ai.Language.ENGLISH_US)
    model.check_grammar(doc, ai.CheckGrammarOptions())  # the base's, with the derived handle
    assert calls(tzref, GOOGLE) == ["call_000_Translate(%s, 1033)" % DOC]
    assert calls(tzref, BASE) == ["call_000_CheckGrammar(%s, Tazvel.Mirvo.AI.CheckGrammarOptions)" % DOC]
    with pytest.raises(TypeError, match="^can't build Language value from 'int'$"):
        model.translate(doc, 1033)
    with pytest.raises(TypeError, match="^can't build CheckGrammarOptions value from "
                                        "'tazvel.mirvo.ai.SummarizeOptions'$"):
        model.check_grammar(doc, ai.SummarizeOptions())
    del doc, model


def test_the_options(ai, tzref, no_leaks):
    summary, grammar = ai.SummarizeOptions(), ai.CheckGrammarOptions()
    summary.summary_length = ai.SummaryLength.SHORT
    grammar.make_revisions = True
    assert summary.summary_length is ai.SummaryLength.SHORT and grammar.make_revisions is True
    with pytest.raises(TypeError, match="^can't build SummaryLength value from 'int'$"):
        summary.summary_length = 1
    with pytest.raises(AttributeError, match="^'tazvel.mirvo.ai.SummarizeOptions' object does not support deletion "
                                             "of 'summary_length' property$"):
        del summary.summary_length
    model = ai.OpenAiModel("gpt")
    model.timeout = 30  # the base's property, with the derived handle
    model.url = "https://example.invalid"
    assert model.timeout == 30 and model.url == "https://example.invalid"
    with pytest.raises(AttributeError, match="^'tazvel.mirvo.ai.OpenAiModel' object does not support deletion "
                                             "of 'url' property$"):
        del model.url
    del summary, grammar, model


def test_the_preset_model_is_disposed_when_its_block_ends(ai, tzref, no_leaks):
    model = ai.TazvelLlmModel("local")
    handle = _wrapprobe.variant(model)[1]
    with model as entered:
        assert entered is model and tzref.is_disposed(handle) == 0
    assert tzref.is_disposed(handle) == 1
    with pytest.raises(KeyError):
        with ai.TazvelLlmModel("local"):
            raise KeyError("propagates")
    assert [n for n in vars(ai.TazvelLlmModel) if n in ("__enter__", "__exit__", "summarize")] == [
        "__enter__", "__exit__", "summarize"]
    assert not hasattr(ai.OpenAiModel, "__enter__")
    del model, entered
