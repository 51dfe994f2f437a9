"""The managed cache of text shapers: built around a Python factory handed
over as itself, which the managed side then calls back, or around none;
disposed when its block ends."""
import _wrapprobe
import pytest

from conftest import logged_calls as calls, reverse_outcome

CACHE = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Shaping.WrpCs_BasicTex_334E03B1"


@pytest.fixture
def factory_class(shaping):
    class Factory(shaping.ITextShaperFactory):
        result = None

        def get_text_shaper(self, *args):
            self.seen = args
            return self.result
    return Factory


def test_the_cache_takes_a_python_factory_as_itself(shaping, factory_class, tzref, no_leaks):
    factory = factory_class()
    tzref.log_enable(True)
    tzref.log_clear()
    caches = [shaping.BasicTextShaperCache(factory), shaping.BasicTextShaperCache(factory=None)]
    assert calls(tzref, CACHE) == ["ctor_000_BasicTextShaperCache(<python>)", "ctor_000_BasicTextShaperCache(null)"]
    for bad in (1, "factory", shaping.ITextShaperFactory):
        with pytest.raises(TypeError, match="^can't build ITextShaperFactory value from "):
            shaping.BasicTextShaperCache(bad)
    with pytest.raises(TypeError):
        shaping.BasicTextShaperCache()
    del caches, factory


@pytest.mark.parametrize("position, args, seen", [(84, ("font.ttf", 0), ("font.ttf", 0)),
                                                  (85, ("id", None, 2), ("id", None, 2))])
def test_the_factory_is_called_back(factory_class, tzref, position, args, seen):
    factory = factory_class()
    tzref.log_enable(True)
    tzref.reverse_call(position, factory, *args)
    assert factory.seen == seen and reverse_outcome(tzref).startswith("1, kind 0 null")
    factory.result = "no shaper"
    tzref.reverse_call(position, factory, *args)
    assert "TypeError: can't build ITextShaper value from 'str'" in reverse_outcome(tzref)


def test_the_cache_is_disposed_when_its_block_ends(shaping, factory_class, tzref, no_leaks):
    cache = shaping.BasicTextShaperCache(factory_class())
    handle = _wrapprobe.variant(cache)[1]
    with cache as entered:
        assert entered is cache and tzref.is_disposed(handle) == 0
    assert tzref.is_disposed(handle) == 1
    assert [n for n in vars(shaping.BasicTextShaperCache) if n in ("__enter__", "__exit__", "_type_of")] == [
        "__enter__", "__exit__", "_type_of"]
    del cache, entered
