"""The text shaper: a managed interface bound as a sealed class, which a
Python factory hands back to the managed side as a record, a bound factory
gives as a new wrapper, and which shapes runs of text into clusters."""
import _wrapprobe
import pytest

from conftest import logged_calls as calls, reverse_outcome

SHAPER = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Shaping.WrpCs_ITextSha_44DE277A"
FACTORY = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Shaping.WrpCs_ITextSha_38319095"


@pytest.fixture
def shaper(shaping, tzref):
    return _wrapprobe.wrap_sealed(tzref.new_object("Tazvel.Mirvo.Shaping.ITextShaper"), shaping.ITextShaper)


@pytest.fixture
def factory(shaping):
    class Factory(shaping.ITextShaperFactory):
        def get_text_shaper(self, *args):
            return self.result
    return Factory()


@pytest.mark.parametrize("position, args", [(84, ("font.ttf", 0)), (85, ("id", None, 2))])
def test_a_python_factory_returns_a_managed_shaper(shaper, factory, tzref, position, args):
    factory.result = shaper
    tzref.log_enable(True)
    tzref.reverse_call(position, factory, *args)
    assert reverse_outcome(tzref) == "1, kind 0 Tazvel.Mirvo.Shaping.ITextShaper, kept %d" % (len(args) + 1)


def test_a_factory_result_that_is_no_shaper_is_refused(shaping, factory, tzref, managed):
    # A Python object never stands for a shaper, nor a bound object the
    # managed side does not take for one (a factory included).
    bound_factory = _wrapprobe.wrap_sealed(tzref.new_object("Tazvel.Mirvo.Shaping.ITextShaperFactory"),
                                           shaping.ITextShaper)
    cases = [("no shaper", "str"), (factory, type(factory).__name__), (shaping.Glyph(1, 2, 3, 4),
                                                                       "tazvel.mirvo.shaping.Glyph")]
    tzref.log_enable(True)
    for result, name in cases:
        factory.result = result
        tzref.reverse_call(84, factory, "font.ttf", 0)
        assert reverse_outcome(tzref) == "0, TypeError: can't build ITextShaper value from '%s', kept 3" % name
    del bound_factory, cases


def test_a_bound_factory_gives_a_new_shaper(shaping, tzref, no_leaks):
    handle = tzref.new_object("Tazvel.Mirvo.Shaping.ITextShaperFactory")
    bound = shaping.ITextShaperFactory._cast_as(_wrapprobe.wrap_sealed(handle, shaping.ITextShaper)).value
    tzref.log_enable(True)
    tzref.log_clear()
    shapers = [bound.get_text_shaper("font.ttf", 0), bound.get_text_shaper(font_id="id", font_blob=b"\0", face_index=1)]
    assert calls(tzref, FACTORY) == ["call_000_GetTextShaper('font.ttf', 0)", "call_001_GetTextShaper('id', <bytes>, 1)"]
    assert all(s is None or type(s) is shaping.ITextShaper for s in shapers)
    del bound, shapers


def test_shape_text_passes_its_runs_features_and_variations(shaping, shaper, tzref, no_leaks):
    features = [shaping.FontFeature.KERNING, shaping.FontFeature.STANDARD_LIGATURES]
    axis = shaping.VariationAxisCoordinate()
    tzref.log_enable(True)
    tzref.log_clear()
    clusters = shaper.shape_text(["ab", "c"], shaping.Direction.RTL, shaping.UnicodeScript.LATIN, features, [axis])
    shaper.shape_text(runs=None, direction=shaping.Direction.LTR, script=shaping.UnicodeScript.ARABIC,
                      enabled_font_features=(), variations=None)
    assert calls(tzref, SHAPER) == [
        "call_000_ShapeText(['ab', 'c'], 1, 1281455214, [1801810542, 1818847073], "
        "[Tazvel.Mirvo.Shaping.VariationAxisCoordinate])",
        "call_000_ShapeText(null, 0, 1098015074, [], null)"]
    assert clusters is None or type(clusters).__name__ == "_ArrayWrapper_5736B8E5"
    del features, axis, clusters


# A list of features goes to the managed side as itself, which reads its
# items in the call: a bad item fails the call from there.
@pytest.mark.parametrize("change, message, reached", [
    ({"direction": 1}, "can't build Direction value from 'int'", []),
    ({"script": None}, "can't build UnicodeScript value from 'NoneType'", []),
    ({"enabled_font_features": 1}, "can't build Array value from 'int'", []),
    ({"enabled_font_features": [1]}, "can't build FontFeature value from 'int'", ["call_000_ShapeText"]),
])
def test_shape_text_refuses_wrong_arguments(shaping, shaper, tzref, change, message, reached):
    args = dict(runs=["a"], direction=shaping.Direction.LTR, script=shaping.UnicodeScript.LATIN,
                enabled_font_features=[], variations=[])
    args.update(change)
    tzref.log_enable(True)
    tzref.log_clear()
    with pytest.raises(TypeError, match="^%s$" % message):
        shaper.shape_text(**args)
    assert calls(tzref, SHAPER) == reached


def test_the_shaper_is_made_by_casts_only(shaping, shaper):
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        shaping.ITextShaper()
    with pytest.raises(TypeError, match="^cannot convert from"):
        shaping.ITextShaper._reinterpret_obj(shaper)
    assert [n for n in vars(shaping.ITextShaper) if n in ("__enter__", "__exit__", "shape_text")] == [
        "__enter__", "__exit__", "shape_text"]
