"""Buffered graphics: the context, its buffers and the shared context."""
import pytest

from conftest import assert_guarded, guard_outcomes, logged_calls, own_attributes

BUFFER = "WrpNs_System.WrpNs_Drawing.WrpCs_Buffered_89996096"
CONTEXT = "WrpNs_System.WrpNs_Drawing.WrpCs_Buffered_6EE4316F"


@pytest.fixture
def surface(vistrel, tzref):
    """A drawing surface the managed side made."""
    from vistrel.capsules import from_managed

    return from_managed(tzref, vistrel, "System.Drawing.Graphics")


@pytest.fixture
def calls(logged):
    return lambda cls: logged_calls(logged, cls)


def test_allocating_and_rendering(vistrel, surface, calls, no_leaks):
    context = vistrel.BufferedGraphicsContext()
    buffer = context.allocate(surface, vistrel.Rectangle(0, 0, 10, 20))
    assert type(buffer) is vistrel.BufferedGraphics
    buffer.render()
    buffer.render(surface)
    buffer.render(target=None)
    context.invalidate()
    assert calls(CONTEXT)[1:] == ["call_000_Allocate(System.Drawing.Graphics, System.Drawing.Rectangle)",
                                  "call_000_Invalidate()"]
    assert calls(BUFFER) == ["call_000_Render()", "call_001_Render(System.Drawing.Graphics)", "call_001_Render(null)"]
    first, second = buffer.graphics, buffer.graphics
    assert type(first) is vistrel.Graphics and first is not second and first == second
    with pytest.raises(AttributeError):
        buffer.graphics = None
    with pytest.raises(TypeError) as caught:
        buffer.render(1)
    assert caught.value.args[0] == ["function takes at most 0 arguments (1 given)",
                                    "can't build Graphics value from 'int'"]
    del context, buffer, first, second


def test_context_refusals_and_maximum_buffer(vistrel, surface):
    for args, kwargs in (((1,), {}), ((), {"size": 1})):
        with pytest.raises(TypeError, match="takes no arguments|at most 0"):
            vistrel.BufferedGraphicsContext(*args, **kwargs)
    context = vistrel.BufferedGraphicsContext()
    with pytest.raises(TypeError, match=r"^can't build Graphics value from 'int'$"):
        context.allocate(1, vistrel.Rectangle(0, 0, 1, 1))
    with pytest.raises(TypeError, match=r"^can't build Rectangle value from 'NoneType'$"):
        context.allocate(surface, None)
    with pytest.raises(TypeError, match="target_rectangle"):
        context.allocate(surface)
    assert type(context.maximum_buffer) is vistrel.Size
    context.maximum_buffer = vistrel.Size(5, 6)
    assert context.maximum_buffer == vistrel.Size(5, 6)
    with pytest.raises(TypeError, match=r"^can't build Size value from 'int'$"):
        context.maximum_buffer = 1
    with pytest.raises(AttributeError, match=r"^'tazvel.vistrel.BufferedGraphicsContext' object does not support "
                                             r"deletion of 'maximum_buffer' property$"):
        del context.maximum_buffer


def test_disposal_in_a_with_block(vistrel, surface, tzref):
    from vistrel.capsules import handle_of

    with vistrel.BufferedGraphicsContext() as context:
        with context.allocate(surface, vistrel.Rectangle(0, 0, 1, 1)) as buffer:
            pass
    for name, obj in (("BufferedGraphicsContext", context), ("BufferedGraphics", buffer)):
        assert tzref.is_disposed(handle_of(vistrel, "System.Drawing." + name, obj)) == 1


def test_the_shared_context(vistrel):
    manager = vistrel.BufferedGraphicsManager
    first, second = manager.current, manager.current
    assert type(first) is vistrel.BufferedGraphicsContext and first is not second
    assert own_attributes(manager) == ["_type_of", "_cast_to", "_cast_from", "_reinterpret_obj", "_cast_as",
                                       "_is_assignable", "get_type", "_velqoru_asserttp", "current"]
    for cls in (manager, vistrel.BufferedGraphics):
        with pytest.raises(TypeError, match="^type has no available constructor$"):
            cls()
    assert manager._is_assignable(first) is False and manager._cast_as(first).value is None
    assert manager._cast_to(first).status == 0
    with pytest.raises(TypeError, match=r"^cannot convert from  'int' to 'tazvel.vistrel.BufferedGraphicsManager'$"):
        manager._reinterpret_obj(1)


def test_an_unbound_disposable_leaves_the_manager_usable():
    hidden = "Tazvel.Braxil.Interop.SiApiDisposable.btp_TypeOf"
    outcomes = guard_outcomes("""
        import tazvel.vistrel as v
        attempts += [lambda: v.BufferedGraphicsContext(), lambda: v.BufferedGraphics._type_of(),
                     lambda: v.BufferedGraphicsManager._type_of()]
    """, hidden)
    assert outcomes[2] is None
    assert_guarded(outcomes[:2], hidden, True)
