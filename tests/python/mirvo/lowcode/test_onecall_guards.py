"""A front end or context whose host cannot bind (or whose base's cannot)
refuses its type-level entries: the helpers, creation, its static methods
and the bound-object path of its converter."""
import pytest

from conftest import assert_guarded, guard_outcomes

from .onecall import LOWCODE

FRONT_ENDS = ["Converter", "Comparer", "Merger", "Replacer", "Watermarker"]
CONTEXTS = ["ConverterContext", "ComparerContext", "MergerContext", "ReplacerContext", "WatermarkerContext",
            "SignerContext"]
# a static method of each front end, called with arguments that fit no overload
STATIC = {"Converter": "convert", "Comparer": "compare_to_images", "Merger": "merge_docs",
          "Replacer": "replace_regex", "Watermarker": "set_watermark_to_images"}


@pytest.mark.parametrize("hidden, names, chained", [
    ("WrpCs_Processo_F3C83FB2.call_000_Execute", FRONT_ENDS, True),
    ("WrpCs_Processo_34F32150.get_LayoutOptions", CONTEXTS, True),
    ("WrpCs_Converte_0DA13C6C.call_010_ConvertToImages", ["Converter"], False),
    ("WrpCs_Comparer_088014D3.call_003_CompareToImages", ["Comparer"], False),
    ("WrpCs_Merger_6F30097E.call_000_MergeToImagesStreams", ["Merger"], False),
    ("WrpCs_Replacer_ABFD0F1C.call_000_Create", ["Replacer"], False),
    ("WrpCs_Watermar_E21A4555.call_007_SetWatermarkToImages", ["Watermarker"], False),
    ("WrpCs_Converte_CA101691.ctor_000_ConverterContext", ["ConverterContext"], False),
    ("WrpCs_Comparer_F7009CF5.get_CompareOptions", ["ComparerContext"], False),
    ("WrpCs_MergerCo_D8FBA49B.set_MergeFormatMode", ["MergerContext"], False),
    ("WrpCs_Replacer_BCF58E12.call_000_SetReplacementRegex", ["ReplacerContext"], False),
    ("WrpCs_Watermar_8D63BD7C.get_TextWatermarkOptions", ["WatermarkerContext"], False),
    ("WrpCs_SignerCo_EE4FF0E0.set_SignOptions", ["SignerContext"], False),
])
def test_an_unusable_host_guards_the_type_level_entries(hidden, names, chained):
    outcomes = guard_outcomes(f"""
        static = {STATIC!r}
        for name in {names!r}:
            cls = getattr(m.lowcode, name)
            attempts += [cls._type_of, lambda cls=cls: cls._is_assignable(None), lambda cls=cls: cls.__new__(cls),
                         lambda cls=cls: cls._cast_to(None)]
            if name in static:
                attempts.append(lambda cls=cls, name=name: getattr(cls, static[name])(object()))
            else:
                attempts.append(cls)
            if name.endswith("Context") and name != "SignerContext" and not {chained!r}:
                # another context handed to the front end's create
                front = getattr(m.lowcode, name[:-len("Context")])
                other = m.lowcode.SignerContext()
                attempts.append(lambda front=front, other=other: front.create(other))
        """, LOWCODE + hidden)
    with_converter = 1 if not chained and names[0].endswith("Context") and names[0] != "SignerContext" else 0
    assert len(outcomes) == (5 + with_converter) * len(names)
    assert_guarded(outcomes, LOWCODE + hidden, chained)


def test_a_valid_type_refuses_another_context_by_its_managed_type_test(mirvo):
    lowcode = mirvo.lowcode
    for front in FRONT_ENDS:
        context = lowcode.SignerContext()
        with pytest.raises(TypeError) as caught:
            getattr(lowcode, front).create(context)
        text = "can't build %sContext value from 'tazvel.mirvo.lowcode.SignerContext'" % front
        assert text in str(caught.value)
