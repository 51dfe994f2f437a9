"""Icon and ImageAnimator: the icon's constructors, saving to a stream and
making one again from it, its bitmap; the animator's static members."""
import io

import pytest

from conftest import assert_guarded, guard_outcomes, logged_calls, own_attributes

ICON = "WrpNs_System.WrpNs_Drawing.WrpCs_Icon_56419570"
ANIMATOR = "WrpNs_System.WrpNs_Drawing.WrpCs_ImageAni_99774D7F"


@pytest.fixture
def calls(logged):
    return lambda cls=ICON: logged_calls(logged, cls)


def test_icon_tables(vistrel):
    names = own_attributes(vistrel.Icon)
    assert names[:4] == ["extract_associated_icon", "clone", "save", "to_bitmap"] and names[-3:] == [
        "height", "size", "width"]
    assert [n for n in vars(vistrel.Icon) if n in ("__enter__", "__exit__")] == ["__enter__", "__exit__"]


def test_an_icon_saved_to_a_stream_is_made_again_from_it(vistrel, no_leaks):
    icon = vistrel.Icon("app.ico", 16, 24)
    assert (icon.width, icon.height) == (16, 24)
    stream = io.BytesIO()
    icon.save(stream)
    stream.seek(0)
    again = vistrel.Icon(stream)
    assert type(again) is vistrel.Icon and (again.width, again.height) == (16, 24)
    with pytest.raises(TypeError, match=r"^can't build Stream from 'str'$"):
        icon.save("file.ico")
    with pytest.raises(RuntimeError, match="Parameter is not valid"):
        vistrel.Icon(io.BytesIO(b"icon"))
    del icon, again, stream


@pytest.mark.parametrize("make, entry", [
    (lambda v, i: v.Icon(i, 1, 2), "ctor_000_Icon(System.Drawing.Icon, 1, 2)"),
    (lambda v, i: v.Icon(i, v.Size(1, 2)), "ctor_001_Icon(System.Drawing.Icon, System.Drawing.Size)"),
    (lambda v, i: v.Icon(io.BytesIO(), 1, 2), "ctor_003_Icon(<python>, 1, 2)"),
    (lambda v, i: v.Icon("a.ico"), "ctor_004_Icon('a.ico')"),
    (lambda v, i: v.Icon(v.Image, "a.ico"), "ctor_005_Icon(System.Type, 'a.ico')"),
    (lambda v, i: v.Icon(io.BytesIO(), v.Size(1, 2)), "ctor_006_Icon(<python>, System.Drawing.Size)"),
    (lambda v, i: v.Icon("a.ico", 1, 2), "ctor_007_Icon('a.ico', 1, 2)"),
    (lambda v, i: v.Icon(file_name="a.ico", size=v.Size(1, 2)), "ctor_008_Icon('a.ico', System.Drawing.Size)"),
])
def test_icon_constructors(vistrel, tzref, calls, make, entry):
    original = vistrel.Icon("a.ico")
    tzref.log_clear()
    made = make(vistrel, original)
    assert type(made) is vistrel.Icon and calls() == [entry]


def test_icon_constructor_refusals(vistrel):
    with pytest.raises(TypeError) as caught:
        vistrel.Icon()
    assert len(caught.value.args[0]) == 9
    with pytest.raises(TypeError) as caught:
        vistrel.Icon(vistrel.Bitmap(1, 1), 1, 2)  # a bitmap is no icon
    assert caught.value.args[0][0] == "can't build Icon value from 'tazvel.vistrel.Bitmap'"


def test_icon_members(vistrel, calls):
    icon = vistrel.Icon("a.ico", vistrel.Size(3, 5))
    assert icon.size == vistrel.Size(3, 5) and type(icon.size) is vistrel.Size
    bitmap = icon.to_bitmap()
    assert type(bitmap) is vistrel.Bitmap
    icon.clone()
    found = vistrel.Icon.extract_associated_icon(None)
    assert type(found) is vistrel.Icon
    assert [c for c in calls() if c.startswith("call")] == ["call_000_ToBitmap()", "call_000_Clone()", "call_000_ExtractAssociatedIcon(null)"]
    with pytest.raises(TypeError, match=r"^can't build String from 'int'$"):
        vistrel.Icon.extract_associated_icon(1)
    for name in ("height", "size", "width"):
        with pytest.raises(AttributeError):
            setattr(icon, name, 1)
    with pytest.raises(TypeError):
        icon.to_bitmap(1)


def test_icon_disposal(vistrel, tzref):
    from vistrel.capsules import handle_of

    icon = vistrel.Icon("a.ico")
    with icon as entered:
        assert entered is icon
    assert tzref.is_disposed(handle_of(vistrel, "System.Drawing.Icon", icon)) == 1


def test_image_animator(vistrel, calls):
    animator = vistrel.ImageAnimator
    image = vistrel.Bitmap(1, 1)
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        animator()
    animator.update_frames()
    animator.update_frames(image)
    animator.update_frames(image=None)
    assert animator.can_animate(None) is False
    assert calls(ANIMATOR) == ["call_000_UpdateFrames()", "call_001_UpdateFrames(System.Drawing.Bitmap)",
                               "call_001_UpdateFrames(null)", "call_000_CanAnimate(null)"]
    with pytest.raises(TypeError) as caught:
        animator.update_frames(image, image)
    assert len(caught.value.args[0]) == 2
    with pytest.raises(TypeError, match=r"^can't build Image value from 'int'$"):
        animator.can_animate(1)
    assert "__enter__" not in vars(animator) and own_attributes(animator)[:2] == ["update_frames", "can_animate"]


@pytest.mark.parametrize("hidden, chained, attempts", [
    (ICON + ".btp_IsAssignable", False, "v.Icon('a.ico'), v.Icon.extract_associated_icon(None)"),
    ("Tazvel.Braxil.Interop.SiApiDisposable.btp_TypeOf", True, "v.Icon('a.ico'), v.Icon._type_of()"),
    (ANIMATOR + ".btp_IsAssignable", False, "v.ImageAnimator.update_frames(), v.ImageAnimator.can_animate(None)"),
])
def test_unbound_entries(hidden, chained, attempts):
    first, second = attempts.split(", ", 1)
    outcomes = guard_outcomes(f"""
        import tazvel.vistrel as v
        attempts += [lambda: {first}, lambda: {second}]
    """, hidden)
    assert_guarded(outcomes, hidden, chained)
