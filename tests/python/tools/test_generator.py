"""The binding generator refuses schemas that would make wrong bindings."""
import os
import subprocess
import sys
import textwrap

import pytest

TOOLS = os.path.join(os.path.dirname(__file__), "..", "..", "..", "tools")

MODULE = """
module tazvel.probe
submodule sub
"""

REGISTRATION = """
submodule tazvel.probe
  Color 0 enum
  Base 0 type
  Derived 1 type
  Other 0 type
  ICall 0 interface
"""

GOOD = """
namespace tazvel.probe managed=Tazvel.Probe
enum Color 0000000A IntEnum
  RED = 0
class Base 0000000B
  prop color Color enum:Color rw
class Derived 0000000C base=Base
  deps Base
  ctor(base: class:Base)
  method go Go(x: int) -> str
interface ICall 0000000E
  method call Call()
"""


def generate(tmp_path, types, registration=REGISTRATION):
    schema = tmp_path / "schema"
    (schema / "root").mkdir(parents=True)
    (schema / "module.tzs").write_text(textwrap.dedent(MODULE))
    (schema / "registration.tzs").write_text(textwrap.dedent(registration))
    (schema / "root" / "types.tzs").write_text(textwrap.dedent(types))
    return subprocess.run([sys.executable, "-m", "tzgen", str(schema), str(tmp_path / "out")], cwd=TOOLS,
                          capture_output=True, text=True)


def test_a_valid_schema_generates_every_unit(tmp_path):
    result = generate(tmp_path, GOOD)
    assert result.returncode == 0, result.stderr
    names = sorted(os.listdir(tmp_path / "out"))
    assert names == ["generic.cpp", "manifest.json", "ns_root.cpp", "reference.cpp", "registration.cpp",
                     "tzgen_types.h"]
    unit = (tmp_path / "out" / "ns_root.cpp").read_text()
    assert '"ctor_000_Derived", "call_000_Go", "btp_TypeOf"' in unit
    assert '"get_Color", "set_Color", "btp_TypeOf"' in unit


@pytest.mark.parametrize("change, message", [
    (("prop color Color enum:Color rw", "prop color Color colour rw"), "unknown kind 'colour'"),
    (("0000000B", "000B"), "is not eight hexadecimal digits"),
    (("base=Base", "base=Missing"), "unknown type 'Missing'"),
    (("  method go Go(x: int) -> str", "  method go Go(x: int) -> str\n  ctor()"), "out of binding order"),
    (("class Derived 0000000C", "class Base 0000000C"), "described twice"),
    (("  method go Go(x: int) -> str", "  method go Go(x: int) -> str\n  prop go Go int ro"), "used twice"),
    (("0000000C", "0000000B"), "already used"),
    (("method go Go(x: int)", "method go Go(x: void)"), "cannot be a parameter"),
    (("  RED = 0", "  RED = 0\n  RED = 1"), "listed twice"),
    (("interface ICall 0000000E\n  method call Call()", "interface ICall 0000000E\n  prop p P int ro"),
     "methods only"),
    (("deps Base", "deps iterable:12345678"), "undescribed iterable"),
    (("ctor(base: class:Base)", "ctor(base: class:ICall)"), "is an interface"),
    (("ctor(base: class:Base)", "ctor(base: value:Base)"), "Base is not a value type: use class:Base"),
    (("class Base 0000000B", "class Base 0000000B castfrom"), "castfrom is an option of value types"),
    (("class Derived 0000000C base=Base", "class Derived 0000000C base=Base value"), "a value type has no base"),
    (("  method go Go(x: int) -> str", "  method go Go(x: int) -> str\n  field go Go int"), "used twice"),
])
def test_invalid_schemas_are_refused(tmp_path, change, message):
    old, new = change
    assert old in GOOD
    result = generate(tmp_path, GOOD.replace(old, new))
    assert result.returncode == 1
    assert message in result.stderr, result.stderr


@pytest.mark.parametrize("registration, message", [
    (REGISTRATION.replace("  Derived 1 type\n", ""), "not in the registration order"),
    (REGISTRATION.replace("Derived 1 type", "Derived 0 type"), "does not come after"),
    (REGISTRATION.replace("Color 0 enum", "Color 0 flag"), "IntEnum/IntFlag differs"),
    (REGISTRATION.replace("Base 0 type", "Base 1 type").replace("Derived 1", "Derived 2"), "no registration parent"),
])
def test_registration_order_is_checked(tmp_path, registration, message):
    result = generate(tmp_path, GOOD, registration)
    assert result.returncode == 1
    assert message in result.stderr, result.stderr


VALUES = GOOD.replace("class Base 0000000B", """class Base 0000000B value castfrom
  method grow Grow(by: int)
  static grow Grow(value: value:Base, by: int) -> value:Base""").replace(
    "  prop color Color enum:Color rw", "  prop color Color enum:Color rw\n  field EMPTY Empty value:Base empty").replace(
    "class Derived 0000000C base=Base\n  deps Base\n  ctor(base: class:Base)", "class Derived 0000000C\n  ctor(base: value:Base)")


def test_value_types_mixed_methods_and_capsules(tmp_path):
    global MODULE
    saved, MODULE = MODULE, MODULE.replace("module tazvel.probe", "module tazvel.probe capsules") + "byvalue H Base\n"
    try:
        result = generate(tmp_path, VALUES, REGISTRATION.replace("Derived 1 type", "Derived 0 type"))
    finally:
        MODULE = saved
    assert result.returncode == 0, result.stderr
    unit = (tmp_path / "out" / "ns_root.cpp").read_text()
    assert ('"call_000_Grow", "call_001_Grow", "get_Color", "set_Color", "getsa_Empty", "btp_TypeOf", "btp_CastTo", '
            '"btp_CastFrom", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable", "btp_GetTpExtraBind", '
            '"btp_GetTpExtraTie"') in unit
    assert "tzb::fn_install_mixed_methods" in unit and "tzb::value_tp_new<tzs_0000000B>" in unit
    assert '{"empty", ' in unit and "tzb::Value<tzs_0000000B>" in unit
    registration = (tmp_path / "out" / "registration.cpp").read_text()
    for name in ("tazvel.probe._C_APITV1_Tazvel.Probe.Base", "tazvel.probe._C_APIT_Tazvel.Probe.Base",
                 "tazvel.probe._C_APIT_Tazvel.Probe.Color", "tazvel.probe._C_APIT_Tazvel.Probe.Derived"):
        assert '"%s"' % name in registration
    assert '{"ToBase", "FromBase"}' in registration and ".value = true" in registration
