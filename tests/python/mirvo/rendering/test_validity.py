"""What an unusable host reaches in the rendering namespace: the two
renderers wait for their base, nothing waits for the page information or the
thumbnail options, and a save whose image options type is unusable still
reaches its other forms."""
import pytest

from conftest import guard_states, run_python

RENDERING = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Rendering."
TYPES = ["rendering.NodeRendererBase", "rendering.ShapeRenderer", "rendering.OfficeMathRenderer",
         "rendering.PageInfo", "rendering.ThumbnailGeneratingOptions"]


@pytest.mark.parametrize("hidden, unusable", [
    (RENDERING + "WrpCs_NodeRend_151966B3.call_000_GetSizeInPixels",
     {"rendering.NodeRendererBase": "own", "rendering.ShapeRenderer": "chained",
      "rendering.OfficeMathRenderer": "chained"}),
    (RENDERING + "WrpCs_NodeRend_151966B3.btp_IsAssignable",
     {"rendering.NodeRendererBase": "own", "rendering.ShapeRenderer": "chained",
      "rendering.OfficeMathRenderer": "chained"}),
    (RENDERING + "WrpCs_ShapeRen_4FE0282F.btp_TypeOf", {"rendering.ShapeRenderer": "own"}),
    (RENDERING + "WrpCs_OfficeMa_D8049E81.btp_CastAs", {"rendering.OfficeMathRenderer": "own"}),
    (RENDERING + "WrpCs_PageInfo_006E6389.get_Colored", {"rendering.PageInfo": "own"}),
    (RENDERING + "WrpCs_Thumbnai_A7587077.set_ThumbnailSize", {"rendering.ThumbnailGeneratingOptions": "own"}),
    ("WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Math.WrpCs_OfficeMa_2D80234A.btp_IsAssignable", {}),
    ("WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Saving.WrpCs_ImageSav_23ED7B62.btp_IsAssignable", {}),
])
def test_an_unusable_host_reaches_only_the_types_that_depend_on_it(hidden, unusable):
    expected = {name: unusable.get(name, "usable") for name in TYPES}
    assert guard_states(TYPES, hidden) == expected


def test_a_save_tries_its_later_forms_when_the_image_options_are_unusable():
    # None needs no options type; an SVG options object fails the image
    # form with that type's error, which only stands in the list when no
    # form fits.
    out = run_python("""
        import io, tazvel.mirvo as m, tzref
        renderer = m.rendering.ShapeRenderer(None)
        svg = m.saving.SvgSaveOptions()
        tzref.log_enable(True)
        renderer.save("node.png", None)
        renderer.save("node.svg", svg)
        renderer.save(io.BytesIO(), svg)
        prefix = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Rendering.WrpCs_NodeRend_151966B3."
        print([e[len(prefix):e.index("(")] for e in tzref.log() if e.startswith(prefix)])
        try:
            renderer.save("node.svg", m.Document())
        except TypeError as error:
            for message in error.args[0]:
                print(message)
        """, TZREF_HIDE="WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Saving.WrpCs_ImageSav_23ED7B62.btp_IsAssignable")
    out.check()
    calls, *messages = out.stdout.splitlines()
    assert calls == "['call_000_Save', 'call_001_Save', 'call_003_Save']"
    assert len(messages) == 4 and "Method 'btp_IsAssignable' not found" in messages[0]
    assert messages[1:] == ["can't build SvgSaveOptions value from 'tazvel.mirvo.Document'",
                            "can't build Stream from 'str'", "can't build Stream from 'str'"]
