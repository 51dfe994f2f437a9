"""What the modules rely on in the reference tolmu and selvane modules."""
import pytest

import _probe_a as probe


def test_tolmu_capsule_objects(tzref, no_leaks):
    probe.import_tolmu()
    token = object()
    result, status, value, is_cast = probe.cast_result(1, token)
    assert (status, value, is_cast) == (1, token, True)
    assert result.status == 1 and result.value is token
    handle = tzref.new_object("Tazvel.Test.Held")
    held = probe.safe_handle(handle)
    assert held.handle == handle and tzref.type_name_of(handle) == "Tazvel.Test.Held"
    del held
    assert tzref.type_name_of(handle) is None  # released through the runtime


def test_tolmu_without_capsule_fails_import_cleanly():
    from conftest import run_python

    run = run_python(
        """
        import _probe_a
        try:
            _probe_a.import_tolmu()
        except ImportError as error:
            print(error, "|", type(error.__cause__).__name__)
        """,
        TZREF_TOLMU_NO_CAPSULE="1",
    ).check()
    assert run.stdout.strip() == "can't import capsule 'tazvel.tolmu._C_APIF' | AttributeError"


def test_selvane_types():
    from tazvel import selvane

    for name in ("Type", "Object", "Enum"):
        cls = getattr(selvane, name)
        assert cls.__dict__["_velqoru_handle"] is Ellipsis and cls.__dict__["_tazvel_clr_host"] is None
        assert repr(cls()) == f"<tazvel.selvane.{name} object: null>"
    assert str(selvane.VERSION) == "25.8.0.0" and str(selvane._BACKWARD_COMPATIBILITY_THRESHOLD) == "22.6.0.0"

    class Derived(selvane.Type):
        pass

    assert isinstance(Derived(), selvane.Type)
    with pytest.raises(TypeError):

        class NoObject(selvane.Object):
            pass


def test_bench_mode_keeps_values_and_handles():
    # The benchmarks' mode of the reference runtime: handles and fields by
    # index, arguments read without a copy. Values still read back, every
    # handle comes back, and what reading an argument does still happens.
    from conftest import run_python

    run_python(
        """
        import gc, _wrapprobe, tzref, tazvel.mirvo as m
        def managed(cls):
            return _wrapprobe.wrap_sealed(tzref.new_object("Tazvel.Mirvo." + cls.__name__), cls)
        font, other = managed(m.Font), managed(m.Font)
        before = tzref.live_handles()
        font.name, font.size, other.name = "abc", 2.5, "x"
        assert (font.name, font.size, font.bold, other.name) == ("abc", 2.5, False, "x")
        style = font.style
        assert font.style == style
        copies = [managed(m.Document).clone() for _ in range(100)]
        del copies, style
        # a text is read into the one kept before, longer, shorter, beyond the BMP
        for text in ("a longer name than before", "ab", "\U0001F600x", ""):
            font.name = text
            assert font.name == text
        # arguments not kept: a Python stream is not held, a list is still read item by item
        import io, sys
        stream = io.BytesIO()
        count = sys.getrefcount(stream)
        for _ in range(3):
            m.Hyphenation.register_dictionary("en", stream)
        assert sys.getrefcount(stream) == count
        try:
            m.lowcode.Merger.merge("out.docx", ["a.docx", 3])
        except TypeError as error:
            assert str(error) == "can't build String from 'int'", error
        else:
            raise AssertionError("the list was not read")
        gc.collect()
        assert tzref.live_handles() == before, tzref.live_handles()
        assert tzref.counter("bad_frees") == 0
        """,
        TZREF_BENCH="1",
    ).check()
