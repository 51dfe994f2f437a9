"""The image converters, the toolbox bitmap attribute and the two bitmap
suffix attributes."""
import pytest

from conftest import assert_guarded, guard_outcomes, logged_calls, own_attributes

TOOLBOX = "WrpNs_System.WrpNs_Drawing.WrpCs_ToolboxB_3FC2B27F"
HELPERS = ["_type_of", "_cast_to", "_cast_from", "_reinterpret_obj", "_cast_as", "_is_assignable", "get_type",
           "_velqoru_asserttp"]
OBJECT_ONLY = ["IconConverter", "ImageConverter", "ImageFormatConverter", "BitmapSuffixInSameAssemblyAttribute",
               "BitmapSuffixInSatelliteAssemblyAttribute"]


@pytest.fixture
def calls(logged):
    return lambda: logged_calls(logged, TOOLBOX)


@pytest.mark.parametrize("name", OBJECT_ONLY)
def test_object_only_types(vistrel, tzref, name):
    cls = getattr(vistrel, name)
    made = cls()
    assert type(made) is cls and own_attributes(cls) == HELPERS
    assert made._cast_from(1).status == 0 and made._cast_from(made).value is None
    before = tzref.live_handles()
    for args, kwargs in (((1,), {}), ((), {"x": 1})):
        with pytest.raises(TypeError, match="takes no arguments|at most 0"):
            cls(*args, **kwargs)
    assert tzref.live_handles() == before
    with pytest.raises(AttributeError):
        made.convert_to


def test_a_converter_is_no_other_converter(vistrel):
    from vistrel.capsules import handle_of

    image = vistrel.ImageConverter()
    assert handle_of(vistrel, "System.Drawing.ImageConverter", image)
    with pytest.raises(TypeError, match=r"^can't build IconConverter value from 'tazvel.vistrel.ImageConverter'$"):
        handle_of(vistrel, "System.Drawing.IconConverter", image)


@pytest.mark.parametrize("args, kwargs, entry", [
    (("icon.bmp",), {}, "ctor_000_ToolboxBitmapAttribute('icon.bmp')"),
    (("Image",), {}, "ctor_001_ToolboxBitmapAttribute(System.Type)"),
    (("Image", "name"), {}, "ctor_002_ToolboxBitmapAttribute(System.Type, 'name')"),
    ((), {"t": "Image", "name": None}, "ctor_002_ToolboxBitmapAttribute(System.Type, null)"),
])
def test_toolbox_constructors(vistrel, calls, args, kwargs, entry):
    def actual(value):
        return vistrel.Image if value == "Image" else value

    made = vistrel.ToolboxBitmapAttribute(*[actual(a) for a in args], **{k: actual(v) for k, v in kwargs.items()})
    assert type(made) is vistrel.ToolboxBitmapAttribute and calls() == [entry]


def test_toolbox_constructor_refusal(vistrel):
    with pytest.raises(TypeError) as caught:
        vistrel.ToolboxBitmapAttribute(1)
    assert caught.value.args[0] == ["can't build String from 'int'", "can't build Type value from 'int'",
                                    "can't build Type value from 'int'"]


def test_get_image_overloads(vistrel, calls):
    attribute = vistrel.ToolboxBitmapAttribute("icon.bmp")
    calls()
    images = [attribute.get_image(None), attribute.get_image(attribute), attribute.get_image(3, True),
              attribute.get_image(vistrel.Image), attribute.get_image(vistrel.Image, False),
              attribute.get_image(vistrel.Image, "name", True), attribute.get_image(type=None),
              attribute.get_image(component=None, large=True)]
    assert all(type(i) is vistrel.Image for i in images)
    assert calls()[1:] == [
        "call_000_GetImage(null)", "call_000_GetImage(System.Drawing.ToolboxBitmapAttribute)",
        "call_001_GetImage(3, true)", "call_002_GetImage(System.Type)", "call_003_GetImage(System.Type, false)",
        "call_004_GetImage(System.Type, 'name', true)", "call_002_GetImage(null)", "call_001_GetImage(null, true)"]
    with pytest.raises(TypeError) as caught:
        attribute.get_image({})
    assert caught.value.args[0][:3] == ["unknown variant type"] * 2 + ["can't build Type value from 'dict'"]


def test_get_image_from_resource_and_default(vistrel, calls):
    cls = vistrel.ToolboxBitmapAttribute
    assert type(cls.get_image_from_resource(vistrel.Image, "name", False)) is vistrel.Image
    assert calls() == ["call_000_GetImageFromResource(System.Type, 'name', false)"]
    with pytest.raises(TypeError, match=r"^can't build bool from 'int'$"):
        cls.get_image_from_resource(vistrel.Image, "name", 1)
    first, second = cls.DEFAULT, cls.DEFAULT
    assert "DEFAULT" in vars(cls) and type(first) is cls and first is not second
    with pytest.raises(TypeError, match="immutable type"):
        cls.DEFAULT = None


def test_unbound_toolbox_attribute():
    hidden = TOOLBOX + ".getsa_Default"
    outcomes = guard_outcomes("""
        import tazvel.vistrel as v
        attempts += [lambda: v.ToolboxBitmapAttribute("a"), lambda: v.ToolboxBitmapAttribute.DEFAULT,
                     lambda: v.ToolboxBitmapAttribute.get_image_from_resource(None, "a", True)]
    """, hidden)
    assert_guarded(outcomes, hidden, False)
