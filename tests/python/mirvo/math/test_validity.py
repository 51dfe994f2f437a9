"""What an unusable host reaches in the math namespace: the equation waits
for the composite node and the node enumerable, the renderer it gives waits
only for its own base, and an enumeration without its host still converts."""
import pytest

from conftest import guard_states, run_python

ROOT = "WrpNs_Tazvel.WrpNs_Mirvo."
MATH = ROOT + "WrpNs_Math."
TYPES = ["math.OfficeMath", "math.MathObjectType", "math.OfficeMathDisplayType", "math.OfficeMathJustification",
         "rendering.OfficeMathRenderer"]


@pytest.mark.parametrize("hidden, unusable", [
    (ROOT + "WrpCs_Composit_D09FE0DE.btp_IsAssignable", {"math.OfficeMath": "chained"}),
    ("Tazvel.Braxil.Generic.SiApiEnumerable_9F81C906.GetEnumerator", {"math.OfficeMath": "chained"}),
    (MATH + "WrpCs_OfficeMa_2D80234A.call_000_Accept", {"math.OfficeMath": "own"}),
    (MATH + "WrpCs_OfficeMa_2D80234A.btp_IsAssignable", {"math.OfficeMath": "own"}),
    (MATH + "WrpCs_MathObje_3821CEA1.btp_GetType", {"math.MathObjectType": "own"}),
    (MATH + "WrpCs_OfficeMa_7717F6AF.btp_TypeOf", {"math.OfficeMathDisplayType": "own"}),
    (MATH + "WrpCs_OfficeMa_6D158B65.btp_AsUniEnum", {"math.OfficeMathJustification": "own"}),
    ("WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Rendering.WrpCs_OfficeMa_D8049E81.ctor_000_OfficeMathRenderer",
     {"rendering.OfficeMathRenderer": "own"}),
])
def test_an_unusable_host_reaches_only_the_types_that_depend_on_it(hidden, unusable):
    expected = {name: unusable.get(name, "usable") for name in TYPES}
    assert guard_states(TYPES, hidden) == expected


def test_an_enumeration_without_its_host_still_converts():
    out = run_python("""
        import tazvel.mirvo as m, tzref, _wrapprobe as w
        node = w.wrap_sealed(tzref.new_object("Tazvel.Mirvo.Math.OfficeMath"), m.math.OfficeMath)
        display = m.math.OfficeMathDisplayType
        node.display_type = display.INLINE
        print(node.display_type is display.INLINE, display.DISPLAY == 0)
        try:
            display._type_of()
        except TypeError as error:
            print(error)
        """, TZREF_HIDE=MATH + "WrpCs_OfficeMa_7717F6AF.btp_GetType")
    out.check()
    first, second = out.stdout.splitlines()
    assert first == "True True" and "Method 'btp_GetType' not found" in second


def test_a_renderer_of_an_unusable_type_is_refused_and_released():
    out = run_python("""
        import gc, tazvel.mirvo as m, tzref, _wrapprobe as w
        node = w.wrap_sealed(tzref.new_object("Tazvel.Mirvo.Math.OfficeMath"), m.math.OfficeMath)
        gc.collect()
        before = tzref.live_handles()
        try:
            node.get_math_renderer()
        except TypeError as error:
            print(error, "|", error.__cause__)
        gc.collect()
        print(tzref.live_handles() == before, node.display_type.name)
        """, TZREF_HIDE="WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Rendering.WrpCs_NodeRend_151966B3.get_SizeInPoints")
    out.check()
    refused, rest = out.stdout.splitlines()
    message, cause = refused.split(" | ")
    assert message == "one or more refereced type is not initialized" and "Method 'get_SizeInPoints'" in cause
    assert rest == "True DISPLAY"
