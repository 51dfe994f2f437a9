"""What the five front ends share beyond the pattern: no constructor, a
context constructed without arguments, and the two shapes of create."""
import pytest

from .onecall import LOWCODE, assert_front_end_and_context, call_logged, lowcode, refused  # noqa: F401

# front end, its interop class, whether create also takes no context
FRONT_ENDS = [
    ("Converter", "WrpCs_Converte_0DA13C6C", True),
    ("Comparer", "WrpCs_Comparer_088014D3", True),
    ("Merger", "WrpCs_Merger_6F30097E", True),
    ("Replacer", "WrpCs_Replacer_ABFD0F1C", False),
    ("Watermarker", "WrpCs_Watermar_E21A4555", False),
]


@pytest.mark.parametrize("name, interop, optional", FRONT_ENDS)
def test_construction(lowcode, name, interop, optional):
    assert_front_end_and_context(getattr(lowcode, name), getattr(lowcode, name + "Context"))


@pytest.mark.parametrize("name, interop, optional", FRONT_ENDS)
def test_create(lowcode, tzref, name, interop, optional, no_leaks):
    front, context = getattr(lowcode, name), getattr(lowcode, name + "Context")()
    interop = LOWCODE + interop
    entry = "call_001_Create" if optional else "call_000_Create"
    made, calls = call_logged(tzref, interop, front.create, (context,))
    assert type(made) is front and calls == [f"{entry}(Tazvel.Mirvo.LowCode.{name}Context)"]
    # the context stays usable; the chained API answers processors, also on a front end
    context.font_settings = None
    assert type(made.from_file("in.docx")) is lowcode.Processor
    made, calls = call_logged(tzref, interop, front.create, (), {"context": None})
    assert type(made) is front and calls == [f"{entry}(null)"]
    other = lowcode.SignerContext()
    text = f"can't build {name}Context value from 'tazvel.mirvo.lowcode.SignerContext'"
    if optional:
        made, calls = call_logged(tzref, interop, front.create, ())
        assert type(made) is front and calls == ["call_000_Create()"]
        messages = refused(tzref, interop, front.create, (None, None), count=2)
        assert messages[0] == "function takes at most 0 arguments (2 given)"
        refused(tzref, interop, front.create, (other,), count=2, expected={1: text})
    else:
        with pytest.raises(TypeError) as caught:
            front.create()
        assert not isinstance(caught.value.args[0], list)
        with pytest.raises(TypeError, match="^%s$" % text):
            front.create(other)
    del made, context, other
