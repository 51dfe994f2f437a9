"""The binding generator refuses schemas that would make wrong bindings."""
import json
import os
import subprocess
import sys
import textwrap

import pytest

from surface_table import kinds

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


def pending(types):
    """Every type and element id a schema text describes, as a pending.list
    names them (the stand-in then takes all of them from the schema)."""
    names = []
    for line in types.splitlines():
        words = line.split()
        if words and words[0] in ("enum", "class", "interface", "generic"):
            outer = [w[3:] for w in words if w.startswith("in=")]
            names.append("tazvel.probe." + (outer[0] + "+" if outer else "") + words[1])
    return "\n".join(names) + "\n"


def generate(tmp_path, types, registration=REGISTRATION, module=None, surface=None):
    """Runs the generator; the surface table is the text given, or else
    names every type pending."""
    schema = tmp_path / "schema"
    (schema / "root").mkdir(parents=True, exist_ok=True)
    (schema / "module.tzs").write_text(textwrap.dedent(module or MODULE))
    (schema / "registration.tzs").write_text(textwrap.dedent(registration))
    (schema / "root" / "types.tzs").write_text(textwrap.dedent(types))
    table = tmp_path / "surface"
    table.mkdir(exist_ok=True)
    for name in os.listdir(table):
        os.unlink(table / name)
    if surface is None:
        texts = [(schema / "root" / name).read_text() for name in sorted(os.listdir(schema / "root"))]
        (table / "pending.list").write_text("".join(pending(text) for text in texts))
    else:
        (table / "root.surface").write_text(textwrap.dedent(surface))
    return subprocess.run([sys.executable, "-m", "tzgen", str(schema), str(tmp_path / "out"), "--surface", str(table)],
                          cwd=TOOLS, capture_output=True, text=True)


def test_a_valid_schema_generates_every_unit(tmp_path):
    result = generate(tmp_path, GOOD)
    assert result.returncode == 0, result.stderr
    names = sorted(os.listdir(tmp_path / "out"))
    assert names == ["generic.cpp", "manifest.json", "ns_root.types.cpp", "ref_root.types.cpp", "ref_rules.cpp",
                     "reference.cpp", "registration.cpp", "tzgen_0000000A.h", "tzgen_0000000B.h", "tzgen_0000000C.h",
                     "tzgen_0000000E.h"]
    unit = (tmp_path / "out" / "ns_root.types.cpp").read_text()
    assert '"ctor_000_Derived", "call_000_Go", "btp_TypeOf"' in unit
    assert '"get_Color", "set_Color", "btp_TypeOf"' in unit


SURFACE = """
namespace tazvel.probe managed=Tazvel.Probe
type Color 0000000A enum
  member RED 3
type Base 0000000B class
  prop color get_Color enum:Color ro
type Derived 0000000C class base=Base
  ctor ctor_000_Derived (base: class:Base)
  method go call_000_Went (y: float) -> str
type ICall 0000000E interface rows=none
"""


def test_the_stand_in_answers_from_the_surface_table(tmp_path):
    # The stand-in's entries are the table's (names, kinds, access, values),
    # not the schema's; a type with rows=none takes the schema's lines, and
    # a type the table neither lists nor names pending stops the generator.
    other = REGISTRATION.replace("  Other 0 type\n", "")
    result = generate(tmp_path, GOOD, other, surface=SURFACE)
    assert result.returncode == 0, result.stderr
    reference = "".join((tmp_path / "out" / n).read_text() for n in os.listdir(tmp_path / "out") if n.startswith("ref"))
    derived = '"WrpNs_Tazvel.WrpNs_Probe.WrpCs_Derived_0000000C"'
    assert '{%s, "call_000_Went", Shape::Call, false, &kStr, aDouble, 1, nullptr, nullptr},' % derived in reference
    assert '"get_Color", Shape::Get, false, &kEnum_3, nullptr, 0, "Color", nullptr}' in reference
    assert '"set_Color"' not in reference
    assert ('{"WrpNs_Tazvel.WrpNs_Probe.WrpCs_ICall_0000000E", "call_000_Call", Shape::Call, false, nullptr, nullptr, 0,'
            in reference)
    unit = (tmp_path / "out" / "ns_root.types.cpp").read_text()
    assert '"ctor_000_Derived", "call_000_Go", "btp_TypeOf"' in unit  # the module binds the schema's
    missing = generate(tmp_path, GOOD, other, surface=SURFACE.replace("type ICall 0000000E interface rows=none\n", ""))
    assert missing.returncode == 1
    assert "interface tazvel.probe.ICall is neither in the surface table" in missing.stderr, missing.stderr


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
    (("IntEnum\n  RED = 0", "IntEnum uint8\n  RED = 256"), "outside the unsigned 8-bit range"),
    (("IntEnum\n  RED = 0", "IntEnum uint8\n  RED = -1"), "outside the unsigned 8-bit range"),
    (("IntEnum\n  RED = 0", "IntEnum int16\n  RED = 0"), "IntEnum|IntFlag [uint8]"),
    (("interface ICall 0000000E\n  method call Call()", "interface ICall 0000000E\n  item int"),
     "methods and properties only"),
    (("  method call Call()", "  method call Call()  @0"), "outside the table of 0"),
    (("  method go Go(x: int) -> str", "  method go Go(x: int) -> str  @0"), "only interface methods and properties"),
    (("  method call Call()", "  method call Call(v: out:object, x: int)"), "come after"),
    (("ctor(base: class:Base)", "ctor(base: out:class:Base)"), "only methods have by-reference parameters"),
    (("  method call Call()", "  method call Call(v: ref:int)"), "interface methods are out:<kind>"),
    (("method go Go(x: int)", "method go Go(x: out:path)"), "'path' cannot be a result"),
    (("method go Go(x: int)", "method go Go(x: ref:pyobject)"), "'pyobject' cannot be a parameter"),
    (("prop color Color enum:Color rw", "prop color Color out:int rw"), "by-reference parameters of methods only"),
    (("class Base 0000000B", "class Base 0000000B ops=protocol"), "ops=interface is the only ops option"),
    (("class Derived 0000000C base=Base", "class Derived 0000000C base=Base ops=interface"),
     "has no base and no constructor"),
    (("class Base 0000000B", "class Base 0000000B ops=interface"), "Base has the interface's operations"),
    (("deps Base", "deps iterable:12345678"), "undescribed iterable"),
    (("ctor(base: class:Base)", "ctor(base: class:ICall)"), "is an interface"),
    (("ctor(base: class:Base)", "ctor(base: value:Base)"), "Base is not a value type: use class:Base"),
    (("class Base 0000000B", "class Base 0000000B castfrom"), "castfrom is an option of value types"),
    (("class Derived 0000000C base=Base", "class Derived 0000000C base=Base value"), "a value type has no base"),
    (("  method go Go(x: int) -> str", "  method go Go(x: int) -> str\n  field go Go int"), "used twice"),
    (("class Base 0000000B", "class Base 0000000B implements=Base"), "Base is not an interface"),
    # the reference runtime's rule words
    (("-> str", "-> str answer=guess"), "unknown rule word answer=guess"),
    (("-> str", "-> str answer=copy"), "answer=copy needs a class result"),
    (("-> str", "-> str answer=append-item"), "answer=append-item needs a int or void result"),
    (("-> str", "-> str answer=checksum"), "answer=checksum needs a int64 result"),
    (("-> str", "-> str keep=x:X"), "keep= and owner= are for constructors"),
    (("ctor(base: class:Base)", "ctor(base: class:Base) owner=base keep=base:Parent"), "or one kept"),
    (("ctor(base: class:Base)", "ctor(base: class:Base) keep=base:parent"), "no parameter 'base'"),
    (("prop color Color enum:Color rw", "prop color Color enum:Color rw answer=index"), "read-only properties"),
    (("ctor(base: class:Base)", "ctor(base: class:Base) keep=other:Parent"), "no parameter 'other'"),
    (("ctor(base: class:Base)", "ctor(base: class:Base) kept=base:Parent"), "unknown member option(s): kept"),
    (("method call Call()", "method call Call() answer=remove"), "answer= is for methods"),
])
def test_invalid_schemas_are_refused(tmp_path, change, message):
    old, new = change
    assert old in GOOD
    result = generate(tmp_path, GOOD.replace(old, new))
    assert result.returncode == 1
    assert message in result.stderr, result.stderr


GENERIC = GOOD + """
generic 0000000F class:Base iterable iter array list
"""
GENERIC_MODULE = MODULE + "submodule _braxil\nsubmodule _braxil._generic\n"
GENERIC_REGISTRATION = REGISTRATION + """
submodule tazvel.probe._braxil._generic
  _IterWrapper_0000000F 0 type
  _ArrayWrapper_0000000F 0 type
  _ListWrapper_0000000F 0 type
"""


# The table lines of GOOD's enumeration and classes, the classes with the
# schema's members.
SCHEMA_ROWS = """
namespace tazvel.probe managed=Tazvel.Probe
type Color 0000000A enum
  member RED 0
type Base 0000000B class rows=none
type Derived 0000000C class base=Base rows=none
"""


def test_the_stand_in_takes_the_element_kind_from_the_surface_table(tmp_path):
    # The element a generic id's collections hold is the table's, not the
    # schema's (the module still binds the schema's); an id the table
    # neither lists nor names pending stops the generator with its id.
    types = SCHEMA_ROWS + "type ICall 0000000E interface rows=none\n"
    line = "type 0000000F 0000000F generic element=int kinds=iterable,iter,array,list\n"
    result = generate(tmp_path, GENERIC, GENERIC_REGISTRATION, GENERIC_MODULE, surface=types + line)
    assert result.returncode == 0, result.stderr
    reference = (tmp_path / "out" / "ref_generic.cpp").read_text()
    for call in ('generic_iteration(r, "Tazvel.Braxil.Generic.SiApiEnumerable_0000000F", '
                 '"Tazvel.Braxil.Generic.SiApiEnumerator_0000000F", &kInt32)',
                 'generic_array(r, "Tazvel.Braxil.Generic.SiApiArray_0000000F", "Tazvel.Braxil.Generic.Array_0000000F", '
                 '&kInt32)'):
        assert call in reference, reference
    assert "tzgen_0000000B.h" in (tmp_path / "out" / "generic.cpp").read_text() + "".join(
        unit.read_text() for unit in (tmp_path / "out").glob("generic.*.cpp"))
    missing = generate(tmp_path, GENERIC, GENERIC_REGISTRATION, GENERIC_MODULE, surface=types)
    assert missing.returncode == 1
    assert "generic 0000000F is neither in the surface table" in missing.stderr, missing.stderr


def test_the_stand_in_calls_the_callbacks_at_the_tables_places(tmp_path):
    # The module hands over its callback table in the schema's order; the
    # stand-in reads a Python collection through the place the surface table
    # gives (here the two swapped), and the manifest reports the module's.
    # An enumeration member whose value the table leaves open (?) takes the
    # schema's.
    types = GENERIC.replace("method go Go(x: int)", "method go Go(x: array:0000000F)").replace("RED = 0", "RED = 7")
    types += "callback pylist 0000000F\ncallback pyseq 0000000F\n"
    surface = """
    namespace tazvel.probe managed=Tazvel.Probe
    type Color 0000000A enum
      member RED ?
    type Base 0000000B class rows=none
    type Derived 0000000C class base=Base rows=none
    type ICall 0000000E interface rows=none
    type 0000000F 0000000F generic element=class:Base kinds=iterable,iter,array,list
    callback @0 pyseq 0000000F
    callback @1 pylist 0000000F
    """
    result = generate(tmp_path, types, GENERIC_REGISTRATION, GENERIC_MODULE, surface=surface)
    assert result.returncode == 0, result.stderr
    out = tmp_path / "out"
    assert ("void* m_all_genconcptp_pytocsfx[2] = {m_pygn_pylist_0000000F_pytocsfx, m_pygn_pyseq_0000000F_pytocsfx};"
            in (out / "generic.cpp").read_text())
    reference = "".join((out / n).read_text() for n in os.listdir(out) if n.startswith("ref"))
    assert ('{K::Collection, "Tazvel.Braxil.Generic.Array_0000000F", &kClass_Tazvel_Probe_Base, 1, 0};'
            in reference), reference
    assert "const Kind kEnum_7{K::Enum, nullptr, nullptr, 7};" in reference
    manifest = json.loads((out / "manifest.json").read_text())
    assert manifest["generic_callbacks"] == [{"position": 0, "form": "pylist", "id": "0000000F"},
                                             {"position": 1, "form": "pyseq", "id": "0000000F"}]


@pytest.mark.parametrize("line, message", [
    ("type 0000000F 0000000F generic kinds=iterable,iter", "type <ID8> <ID8> generic element=<kind> kinds="),
    ("type 0000000F 0000000F generic element=int", "type <ID8> <ID8> generic element=<kind> kinds="),
    ("type Base 0000000F generic element=int kinds=iterable,iter", "type <ID8> <ID8> generic element=<kind> kinds="),
    ("type 0000000F 0000000F generic element=int kinds=iterable,iter\n  member RED 0", "has no member lines"),
    ("callback 0 pylist 0000000F", "callback @<position> pylist|pyseq|pyiter <ID8>"),
    ("callback @0 pyvec 0000000F", "callback @<position> pylist|pyseq|pyiter <ID8>"),
    ("callback @one pylist 0000000F", "bad position '@one'"),
    ("callback @1 pylist 0000000F\ncallback @0 pyseq 0000000F", "callback @0 after @1"),
    ("callback @0 pylist 0000000F\ncallback @2 pylist 0000000F", "callback pylist 0000000F is also at @0"),
    ("type Color 0000000A enum\n  member RED x", "member value 'x' is not an integer"),
    ("type Base 0000000B class sealed", "option 'sealed' is not key=value (or one of castfrom, immutable)"),
    ("type Base 0000000B class iter=0000000F iter=plain", "option iter given twice"),
    ("registration x Base", "bad level 'x'"),
    ("registration 1 Base\nregistration 0 Color", "level 0 after level 1"),
    ("registration 0 Base Color Base", "Base registered twice"),
    ("helper H ToBase ToBase", "an entry of H listed twice"),
    ("submodule sub module", "submodule <relative path> [package]"),
    ("submodule sub\nsubmodule sub", "submodule sub listed twice"),
    ("module capsules sealed", "one line module [capsules] [repeat-reads-items]"),
])
def test_malformed_table_lines_are_refused(tmp_path, line, message):
    surface = "namespace tazvel.probe managed=Tazvel.Probe\n" + line + "\n"
    result = generate(tmp_path, GOOD, surface=surface)
    assert result.returncode == 1
    assert "root.surface:" in result.stderr and message in result.stderr, result.stderr


CAST_TYPES = """
namespace tazvel.probe managed=Tazvel.Probe
class Point 0000000B value{castfrom}
  ctor(x: int)
class Derived 0000000C{implements}
interface ICall 0000000E
  method call Call()
"""

CAST_TABLE = """
namespace tazvel.probe managed=Tazvel.Probe
type Point 0000000B value{castfrom}
  ctor ctor_000_Point (x: int)
type Derived 0000000C class{implements}
type ICall 0000000E interface rows=none
"""


@pytest.mark.parametrize("in_schema", [True, False])
def test_the_stand_in_takes_cast_rules_and_implemented_interfaces_from_the_table(tmp_path, in_schema):
    # a value type's managed cast and the interfaces a class implements are
    # the table's words: a schema that drops or adds one leaves the stand-in
    # as the table has it
    words = lambda on: {"castfrom": " castfrom" if on else "", "implements": " implements=ICall" if on else ""}
    registration = "submodule tazvel.probe\n  Point 0 type\n  Derived 0 type\n  ICall 0 interface\n"
    for table in (True, False):
        result = generate(tmp_path, CAST_TYPES.format(**words(in_schema)), registration,
                          surface=CAST_TABLE.format(**words(table)))
        assert result.returncode == 0, result.stderr
        reference = "".join((tmp_path / "out" / n).read_text() for n in os.listdir(tmp_path / "out")
                            if n.startswith("ref"))
        assert ('tzrk::value_ops(r, "WrpNs_Tazvel.WrpNs_Probe.WrpCs_Point_0000000B", "Tazvel.Probe.Point", %s);'
                % ("true" if table else "false")) in reference
        implements = '{Def::Implements, "Tazvel.Probe.Derived", "Tazvel.Probe.ICall"},'
        assert (implements in reference) == table, reference
        manifest = json.loads((tmp_path / "out" / "manifest.json").read_text())
        point, derived = (next(t for t in manifest["types"] if t["name"] == n) for n in ("Point", "Derived"))
        assert point["cast_from"] == in_schema and derived["implements"] == ["tazvel.probe.ICall"] * in_schema


def test_module_options(tmp_path):
    result = generate(tmp_path, GOOD, module=MODULE.replace("module tazvel.probe", "module tazvel.probe capsule"))
    assert result.returncode == 1
    assert "unknown module option(s): capsule" in result.stderr, result.stderr
    # a repetition by 0 reads the items of every generic array and list of a module that says so
    reading = GENERIC_MODULE.replace("module tazvel.probe", "module tazvel.probe repeat-reads-items")
    for module, reads in [(GENERIC_MODULE, "false"), (reading, "true")]:
        result = generate(tmp_path, GENERIC, GENERIC_REGISTRATION, module)
        assert result.returncode == 0, result.stderr
        generic = "".join(unit.read_text() for unit in sorted((tmp_path / "out").glob("generic*.cpp")))
        assert "tzg::array_list_spec(tzgh_array_0000000F, %s)" % reads in generic
        assert "tzg::list_list_spec(tzgh_list_0000000F, %s)" % reads in generic


def test_a_byte_wide_enumeration_crosses_in_one_byte(tmp_path):
    result = generate(tmp_path, GOOD.replace("IntEnum\n  RED = 0", "IntEnum uint8\n  RED = 0\n  WHITE = 255"))
    assert result.returncode == 0, result.stderr
    unit = (tmp_path / "out" / "ns_root.types.cpp").read_text()
    assert ", 2, false, true, tzenum::create<tze_0000000A>};" in unit  # the spec's width
    assert "tzb::Enum<tze_0000000A, true>" in unit  # the property's kind
    reference = (tmp_path / "out" / "ref_root.types.cpp").read_text() + (tmp_path / "out" / "reference.cpp").read_text()
    assert "const Kind kEnumByte_0{K::EnumByte, nullptr, nullptr, 0};" in reference
    assert 'enum_ops(r, "WrpNs_Tazvel.WrpNs_Probe.WrpCs_Color_0000000A", "Tazvel.Probe.Color", true);' in reference
    manifest = (tmp_path / "out" / "manifest.json").read_text()
    assert '"width": "uint8"' in manifest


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
    module = MODULE.replace("module tazvel.probe", "module tazvel.probe capsules") + "byvalue H Base\n"
    result = generate(tmp_path, VALUES, REGISTRATION.replace("Derived 1 type", "Derived 0 type"), module)
    assert result.returncode == 0, result.stderr
    unit = "".join((tmp_path / "out" / n).read_text() for n in os.listdir(tmp_path / "out") if n.startswith("ns_"))
    assert ('"call_000_Grow", "call_001_Grow", "get_Color", "set_Color", "getsa_Empty", "btp_TypeOf", "btp_CastTo", '
            '"btp_CastFrom", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable", "btp_GetTpExtraBind", '
            '"btp_GetTpExtraTie"') in unit
    assert "tzb::fn_install_mixed_methods" in unit and "tzb::value_tp_new<tzs_0000000B>" in unit
    assert '{"empty", ' in unit and "tzb::Value<tzs_0000000B>" in unit
    # the method that reads a static field too is installed static, and the manifest says so
    base = next(t for t in json.loads((tmp_path / "out" / "manifest.json").read_text())["types"] if t["name"] == "Base")
    assert {m["name"]: m["static"] for m in base["methods"]}["empty"] is True
    # each type's capsules are in its own unit, the by-value converters' host in a unit of its own
    for name in ("tazvel.probe._C_APITV1_Tazvel.Probe.Base", "tazvel.probe._C_APIT_Tazvel.Probe.Base",
                 "tazvel.probe._C_APIT_Tazvel.Probe.Color", "tazvel.probe._C_APIT_Tazvel.Probe.Derived"):
        assert '"%s"' % name in unit
    assert "reinterpret_cast<void*>(&fxcaps_fn_conv_py_base_to_clr_base)" in unit
    assert '{"ToBase", "FromBase"}' in (tmp_path / "out" / "byvalue.cpp").read_text()
    registration = (tmp_path / "out" / "registration.cpp").read_text()
    assert ".capsules = tzcd_0000000B, .capsule_count = 2, .value = true" in registration


SEALED_INTERFACE = GOOD.replace("class Base 0000000B\n  prop color Color enum:Color rw", "class Base 0000000B ops=interface").replace(
    "class Derived 0000000C base=Base\n  deps Base\n  ctor(base: class:Base)",
    "class Derived 0000000C\n  deps Base\n  ctor(base: class:Base)\n  method base Base() -> class:Base")


def test_a_managed_interface_bound_as_a_class_crosses_as_a_record(tmp_path):
    # Parameters take it as a record (the module's and the stand-in's kind
    # alike), results give a handle; any other form of it is refused.
    registration = REGISTRATION.replace("Derived 1 type", "Derived 0 type")
    result = generate(tmp_path, SEALED_INTERFACE, registration)
    assert result.returncode == 0, result.stderr
    out = "".join(p.read_text() for p in sorted((tmp_path / "out").rglob("*.cpp")))
    assert "tzb::InterfaceClass<tzs_0000000B>" in out and "tzb::Class<tzs_0000000B>" not in out
    assert '{K::IfaceClass, "Tazvel.Probe.Base"}' in out
    result = generate(tmp_path, SEALED_INTERFACE.replace("ctor(base: class:Base)", "ctor(base: value:Base)"),
                      registration)
    assert result.returncode == 1 and "Base has the interface's operations: use class:Base" in result.stderr


ADDED = "class Added 0000000F base=Base\n  deps Base\n  method go Go() -> class:Other\n  prop size Size int rw\n"
# a type: besides the file's units, its own declarations and the two lists of every type
ADDED_FILES = ["manifest.json", "ns_root.other.cpp", "ref_root.other.cpp", "reference.cpp", "registration.cpp",
               "tzgen_0000000F.h"]


@pytest.mark.parametrize("addition, registered, module, changed", [
    # a member: the file's units and the manifest
    ("  prop width Width float rw\n", "", MODULE, ["manifest.json", "ns_root.other.cpp", "ref_root.other.cpp"]),
    ("class Added 0000000F base=Base\n  deps Base\n  method go Go() -> class:Other\n", "  Added 1 type\n", MODULE,
     ADDED_FILES),
    # with capsules, which the type's own unit defines
    (ADDED, "  Added 1 type\n", MODULE.replace("module tazvel.probe", "module tazvel.probe capsules"), ADDED_FILES),
])
def test_an_edit_rewrites_only_the_units_of_its_file(tmp_path, addition, registered, module, changed):
    # Each schema file is a unit of its own; a second run with one file
    # changed rewrites that file's units and nothing the build would
    # recompile besides: not the units of the other file, which do not
    # name what changed.
    other = tmp_path / "schema" / "root" / "other.tzs"
    other.parent.mkdir(parents=True)
    other.write_text("namespace tazvel.probe managed=Tazvel.Probe\nclass Other 0000000D\n  prop size Size int rw\n")
    assert generate(tmp_path, GOOD, module=module).returncode == 0
    out = tmp_path / "out"
    before = {name: os.stat(out / name).st_mtime_ns for name in os.listdir(out)}
    assert {"ns_root.other.cpp", "ref_root.other.cpp", "ns_root.types.cpp", "ref_root.types.cpp"} <= set(before)
    other.write_text(other.read_text() + addition)
    os.utime(out / "ns_root.types.cpp", ns=(1, 1))  # an old file the rerun must not touch
    before["ns_root.types.cpp"] = 1
    assert generate(tmp_path, GOOD, REGISTRATION + registered, module).returncode == 0
    assert sorted(name for name in os.listdir(out) if os.stat(out / name).st_mtime_ns != before.get(name)) == changed
    # A unit includes the declarations of the types it names, no others.
    unit = (out / "ns_root.other.cpp").read_text()
    assert '#include "tzgen_0000000D.h"' in unit
    assert ('#include "tzgen_0000000B.h"' in unit) == ("base=Base" in addition)
    # The two lists of every type are data over names they declare
    # themselves: they include no type's declarations, so that recompiling
    # them costs next to nothing.
    for name, header in (("registration.cpp", "runtime/wrappers/registration_table.h"),
                         ("reference.cpp", "reference/interop/entries.h")):
        text = (out / name).read_text()
        assert [line for line in text.splitlines() if line.startswith("#include")] == ['#include "%s"' % header]
    assert "extern const ClassSpec" not in (out / "registration.cpp").read_text()


def test_a_large_file_is_compiled_in_parts(tmp_path):
    big = ["class Base 0000000B"] + ["  prop p%d P%d int rw" % (i, i) for i in range(200)]
    big += ["class Other 0000000D"] + ["  prop q%d Q%d int rw" % (i, i) for i in range(200)]
    types = GOOD.replace("class Base 0000000B\n  prop color Color enum:Color rw", "\n".join(big))
    assert generate(tmp_path, types).returncode == 0
    out = tmp_path / "out"
    assert "tzs_0000000B" in (out / "ns_root.types.cpp").read_text()
    assert "tzs_0000000D{" in (out / "ns_root.types.2.cpp").read_text()
    assert "    register_root_types_2,\n" in (out / "reference.cpp").read_text()


def test_rule_words_reach_the_reference_entries_only(tmp_path):
    types = GOOD.replace("  method go Go(x: int) -> str",
                         "  method go Go(x: int) -> str\n  method copy Copy() -> class:Base answer=copy"
                         "\n  prop parent Parent class:Base ro answer=parent").replace(
        "ctor(base: class:Base)", "ctor(base: class:Base) keep=base:Parent").replace(
        "interface ICall", "class Owned 0000000F\n  ctor(doc: class:Base, x: int) owner=doc\ninterface ICall")
    result = generate(tmp_path, types, REGISTRATION.replace("  Other 0 type", "  Other 0 type\n  Owned 0 type"))
    assert result.returncode == 0, result.stderr
    units = {name: (tmp_path / "out" / name).read_text() for name in os.listdir(tmp_path / "out")}
    reference = "".join(text for name, text in units.items() if name.startswith("ref"))
    base = "kClass_Tazvel_Probe_Base"
    assert '{"copy", &tzrk::answer_copy}' in reference and '{"parent", &tzrk::answer_parent}' in reference
    assert '"call_000_Copy", Shape::Answer, false, &%s, nullptr, 0, "Copy", "copy"}' % base in reference
    assert '"get_Parent", Shape::AnswerGet, false, &%s, nullptr, 0, "Parent", "parent"}' % base in reference
    assert 'Shape::Keeping, false, nullptr, a%s, 1, "Tazvel.Probe.Derived", "Parent"}' % base[1:] in reference
    assert 'Shape::Keeping, false, nullptr, a%s__Int32, 2, "Tazvel.Probe.Owned", "^,"}' % base[1:] in reference
    # the module's unit is the same as without the words
    assert not any("answer" in text for name, text in units.items() if name.startswith("ns_"))


def test_interface_results_fill_the_out_record_in_the_stand_in(tmp_path):
    types = GOOD.replace("  method go Go(x: int) -> str",
                         "  method go Go(x: int) -> str\n  method find Find(x: str) -> iface:ICall answer=named"
                         "\n  method first First() -> iface:ICall\n  method add Add(x: int) answer=append-item")
    result = generate(tmp_path, types)
    assert result.returncode == 0, result.stderr
    reference = "".join((tmp_path / "out" / name).read_text() for name in os.listdir(tmp_path / "out")
                        if name.startswith("ref"))
    assert '"call_000_Find", Shape::Answer, true, &kIface, aStr, 1, "Find", "named"}' in reference
    assert '"call_000_First", Shape::Call, true, &kIface, nullptr, 0, nullptr, nullptr}' in reference
    assert '"call_000_Add", Shape::Answer, false, nullptr, aInt32, 1, "Add", "append-item"}' in reference


def test_a_nested_class_lives_in_its_outer_class(tmp_path):
    module = MODULE.replace("module tazvel.probe", "module tazvel.probe capsules")
    registration = REGISTRATION + "  Inner 1 type after=Base\n"
    result = generate(tmp_path, GOOD + "class Inner 0000000F in=Base capsule=deprecated\n", registration, module)
    refused = generate(tmp_path, GOOD + "class Inner 0000000F in=Missing\n", registration, module)
    assert result.returncode == 0, result.stderr
    out = tmp_path / "out"
    units = "".join((out / n).read_text() for n in os.listdir(out) if n.startswith("ns_"))
    assert '"tazvel.probe.Base+Inner"' in units
    assert '"tazvel.probe._C_APIT_Tazvel.Probe.Base+Tazvel.Probe.Base+Inner"' in units
    assert "Base+Inner\", tzct_0000000F_0, reinterpret_cast<void*>(&wrapClrObject_conv_py_to_clr_capsifc)" in units
    assert ".outer = &wrpPy_tyds_0000000B_Base" in (out / "registration.cpp").read_text()
    assert refused.returncode == 1 and "in=Missing names no outer class" in refused.stderr


def test_the_value_types_of_a_used_module_are_kinds(tmp_path):
    other = tmp_path / "other"
    (other / "root").mkdir(parents=True)
    (other / "module.tzs").write_text("module tazvel.other\n")
    (other / "registration.tzs").write_text("submodule tazvel.other\n  Thing 0 type\n")
    (other / "root" / "types.tzs").write_text("namespace tazvel.other managed=Other.Drawing\n"
                                              "class Thing 0000001A value\n  ctor()\n")
    module = MODULE + "uses tazvel.other ../other\n"
    result = generate(tmp_path, GOOD.replace("method go Go(x: int) -> str", "method go Go(x: thing) -> thing"),
                      module=module)
    wrong = generate(tmp_path, GOOD.replace("method go Go(x: int) -> str", "method go Go(x: things) -> str"),
                     module=module)
    assert result.returncode == 0, result.stderr
    out = tmp_path / "out"
    units = "".join((out / n).read_text() for n in os.listdir(out) if n.startswith("ns_"))
    assert 'tzk::ForeignKind<"tazvel.other", "Thing", "Tazvel.Braxil.Generic.WrpQr_Thing_0000001A">' in units
    reference = "".join((out / n).read_text() for n in os.listdir(out) if n.startswith("ref"))
    assert '{K::Foreign, "Other.Drawing.Thing"}' in reference
    assert '{Def::Foreign, "Tazvel.Braxil.Generic.WrpQr_Thing_0000001A", "Other.Drawing.Thing"},' in reference
    assert wrong.returncode == 1 and "unknown kind 'things'" in wrong.stderr


REVERSE_MODULE = MODULE.replace("module tazvel.probe", "module tazvel.probe reverse-calls=3")


def test_reverse_calls_fill_the_table_in_position_order(tmp_path):
    types = GOOD.replace("  method call Call()", "  method call Call(n: int, v: out:object) -> bool  @2\n"
                                                  "  prop p P int rw  @0,1")
    result = generate(tmp_path, types, module=REVERSE_MODULE)
    assert result.returncode == 0, result.stderr
    unit = (tmp_path / "out" / "reverse.cpp").read_text()
    table = unit[unit.index("m_all_regltp_pytocsfx[3]"):]
    assert table.index("rwpPy_pafn_0000000E_ICall_000_get_p") < table.index("rwpPy_pafn_0000000E_ICall_000_set_p") \
        < table.index("rwpPy_mtfn_0000000E_ICall_000_call")
    assert '{&PyWrpIdUcsO_call, "call"}' in unit


@pytest.mark.parametrize("member, message", [
    ("  method call Call()  @0\n  method other Other()  @1", "no reverse call at position(s) 2"),
    ("  method call Call()  @0\n  method other Other()  @0", "position 0 already taken"),
    ("  prop p P int rw  @0", "needs 2 reverse-call position(s)"),
])
def test_reverse_call_positions_are_checked(tmp_path, member, message):
    result = generate(tmp_path, GOOD.replace("  method call Call()", member), module=REVERSE_MODULE)
    assert result.returncode == 1
    assert message in result.stderr, result.stderr


@pytest.mark.parametrize("member, message", [
    # a float out value would be read as a record; an object argument
    # crosses as a record, which no reverse call makes
    ("  method call Call() -> float  @0", "no form for an out value of kind 'float'"),
    ("  method call Call(x: object)  @0", "no form for an argument of kind 'object'"),
    ("  method call Call(x: uint64)  @0", "no form for an argument of kind 'uint64'"),
    ("  method call Call(x: str, v: out:timespan)  @0", "no form for an out value of kind 'timespan'"),
    ("  prop p P single rw  @0,1", "no form for an out value of kind 'single'"),
])
def test_a_reverse_call_refuses_a_kind_it_has_no_form_for(tmp_path, member, message):
    module = MODULE.replace("module tazvel.probe", "module tazvel.probe reverse-calls=%d" % (member.count("@0,1") + 1))
    result = generate(tmp_path, GOOD.replace("  method call Call()", member), module=module)
    assert result.returncode == 1
    line = GOOD.splitlines().index("  method call Call()") + 1
    assert "types.tzs:%d: " % line in result.stderr and message in result.stderr, result.stderr


@pytest.mark.parametrize("row, message", [
    ("reverse call call_000_Call @0 (x: colour) -> void", "unknown kind 'colour' in the surface table"),
    ("reverse call call_000_Call @0 (x: char) -> void", "no form for an argument of kind 'char'"),
    ("reverse call call_000_Call @0 () -> bytes", "no form for an out value of kind 'bytes'"),
])
def test_the_stand_ins_reverse_calls_refuse_a_table_kind_they_have_no_form_for(tmp_path, row, message):
    # the table's kinds are the stand-in's: one it cannot make or read
    # stops the generator at its line, as the schema's does
    surface = SCHEMA_ROWS + "type ICall 0000000E interface\n  method call call_000_Call () -> void\n  %s\n" % row
    result = generate(tmp_path, GOOD.replace("  method call Call()", "  method call Call()  @0"), module=REVERSE_MODULE
                      .replace("=3", "=1"), surface=surface)
    assert result.returncode == 1
    assert "root.surface:9: " in result.stderr and message in result.stderr, result.stderr


def test_the_stand_ins_kind_header_follows_the_declarations(tmp_path):
    # one code and one case of the kind switch per stand-in kind, in the
    # declared order, and the register and check tests as declared
    result = subprocess.run([sys.executable, "-m", "tzgen", "--stand-in-kinds", str(tmp_path)], cwd=TOOLS,
                            capture_output=True, text=True)
    assert result.returncode == 0, result.stderr
    codes = (tmp_path / "tzrk_kinds.h").read_text()
    switch = (tmp_path / "tzrk_kind_switch.h").read_text()
    enum = codes[codes.index("enum class K : uint8_t {"):codes.index("};")]
    assert [line.split(",")[0].strip() for line in enum.splitlines()[1:]] == [s.code for s in kinds.STAND_IN]
    for s in kinds.STAND_IN:
        assert "        case K::%s: return f(%s);\n" % (s.code, s.make) in switch
    vector = switch[switch.index("in_vector_register"):].splitlines()[0]
    assert vector.count("k.code == K::") == 2 and "K::Double" in vector and "K::Single" in vector
    record = switch[switch.index("record_only"):]
    assert [s.code for s in kinds.STAND_IN if "case K::%s:" % s.code in record] == ["Str", "Guid", "Ref", "RefOut"]
    listed = subprocess.run([sys.executable, "-m", "tzgen", "--stand-in-kinds", str(tmp_path), "--list"], cwd=TOOLS,
                            capture_output=True, text=True)
    assert sorted(listed.stdout.strip().split(";")) == [str(tmp_path / "tzrk_kind_switch.h"),
                                                         str(tmp_path / "tzrk_kinds.h")]


def test_every_value_kind_declares_what_the_tests_need_of_it():
    # a kind a parameter may have comes with a sample and its refusal (the
    # pattern test's); its reverse-call forms name forms the stand-in has
    with open(os.path.join(TOOLS, "..", "reference", "interop", "reverse.h")) as header:
        reverse = header.read()
    for k in kinds.VALUE.values():
        if k.argument:
            value, text = k.sample(0, object)
            assert isinstance(text, str) and (k.refusal.format(got="object").endswith("'object'") or
                                              k.refusal == "unknown variant type"), k.name
        for form in (k.reverse.argument, k.reverse.out):
            if form is not None:
                name = form.split("::")[1].split("<")[0]
                assert "struct %s " % name in reverse or "using %s = " % name in reverse, (k.name, form)


def test_the_immutable_word_makes_an_interface_an_immutable_type(tmp_path):
    outcomes = {}
    for word in ("", " immutable"):
        result = generate(tmp_path, GOOD.replace("interface ICall 0000000E", "interface ICall 0000000E" + word))
        assert result.returncode == 0, result.stderr
        unit = (tmp_path / "out" / "ns_root.types.cpp").read_text()
        spec = unit[unit.index("PyType_Spec wrpPy_spec_0000000E_ICall"):]
        outcomes[word] = spec[:spec.index("};")]
    assert "TZ_INTERFACE_FLAGS," in outcomes[""] and "TZ_INTERFACE_FLAGS_IMMUTABLE," in outcomes[" immutable"]
    result = generate(tmp_path, GOOD.replace("class Base 0000000B", "class Base 0000000B immutable"))
    assert result.returncode == 1 and "unknown class option(s): immutable" in result.stderr, result.stderr


def test_the_manifest_names_the_type_of_a_by_reference_parameter_in_full(tmp_path):
    # the witness compares these names with the expected surface's, which it names in full
    types = GOOD.replace("  method go Go(x: int) -> str",
                         "  method go Go(x: int) -> str\n  method swap Swap(c: out:enum:Color, b: ref:class:Base, n: ref:int)")
    result = generate(tmp_path, types)
    assert result.returncode == 0, result.stderr
    derived = next(t for t in json.loads((tmp_path / "out" / "manifest.json").read_text())["types"] if t["name"] == "Derived")
    swap = next(m for m in derived["methods"] if m["name"] == "swap")
    assert swap["overloads"][0]["params"] == [["c", "out:enum:tazvel.probe.Color"], ["b", "ref:class:tazvel.probe.Base"],
                                              ["n", "ref:int"]]
