"""The graphics module: its types in registration order, their markers and
capsules, and the by-value converters of the drawing helper class."""
import ctypes
import json
import os
import subprocess

import pytest

from conftest import BUILD, run_python
from vistrel.capsules import TO_MANAGED, TO_PYTHON, TO_PYTHON_INT, by_value, table

MANIFEST = json.load(open(os.path.join(BUILD, "gen", "vistrel", "manifest.json")))
REGISTERED = [(t["module"], t["name"], t) for t in MANIFEST["types"]]
VALUE_TYPES = ["Color", "Point", "PointF", "Size", "SizeF", "Rectangle", "RectangleF"]
STATIC_CLASSES = ["Brushes", "Pens", "SystemColors", "SystemBrushes", "SystemPens", "SystemFonts", "SystemIcons",
                  "ColorTranslator", "BufferedGraphicsManager"]


def module_of(vistrel, name):
    module = vistrel
    for part in name.split(".")[2:]:
        module = getattr(module, part)
    return module


def test_types_are_added_in_registration_order(vistrel):
    expected = [name for module, name, t in REGISTERED if module == "tazvel.vistrel" and not t.get("outer")]
    added = [name for name, value in vars(vistrel).items() if isinstance(value, type) and not name.startswith("_")]
    assert added == expected
    # the list's order: the enumerations first, the value types where the list has them
    assert expected[:11] == ["ContentAlignment", "GraphicsUnit", "RotateFlipType", "CopyPixelOperation", "FontStyle",
                             "StringAlignment", "StringDigitSubstitute", "StringFormatFlags", "StringTrimming",
                             "StringUnit", "KnownColor"]
    assert [n for n in expected if n in VALUE_TYPES + ["CharacterRange"]] == [
        "CharacterRange", "SizeF", "Color", "Size", "RectangleF", "PointF", "Point", "Rectangle"]


@pytest.mark.parametrize("name, host", [("Color", ...), ("CharacterRange", ...), ("Point", ...), ("Brush", None),
                                        ("Brushes", None), ("ColorTranslator", None)])
def test_markers(vistrel, name, host):
    cls = getattr(vistrel, name)
    assert vars(cls)["_tazvel_clr_host"] is host and vars(cls)["_velqoru_handle"] is Ellipsis


def capsules_of(module):
    return [name for name in vars(module) if name.startswith("_C_API")]


def test_capsule_names_and_order(vistrel):
    names = capsules_of(vistrel)
    expected = []
    for module, name, entry in REGISTERED:
        if module != "tazvel.vistrel" or name in STATIC_CLASSES:
            continue
        if name in VALUE_TYPES:
            expected.append("_C_APITV1_System.Drawing." + name)
        if entry.get("outer"):  # a nested class repeats its outer class
            name = "%s+System.Drawing.%s+%s" % (entry["outer"], entry["outer"], name)
        expected.append("_C_APIT_System.Drawing." + name)
    assert names == expected
    assert "_C_APITV1_System.Drawing.CharacterRange" not in names
    for name in names:
        full, slots = table(getattr(vistrel, name))
        assert full == "tazvel.vistrel." + name and slots[2] is None


def test_the_registration_list_is_complete(vistrel):
    assert len(REGISTERED) == 182
    found, modules = 0, [vistrel]
    for module in modules:
        found += len(capsules_of(module))
        modules += [v for v in vars(module).values()
                    if type(v) is type(vistrel) and v.__name__.startswith(module.__name__ + ".")]
    assert found == 154


@pytest.mark.parametrize("name", VALUE_TYPES)
def test_a_value_type_has_two_capsules_of_one_pair(vistrel, name):
    first = getattr(vistrel, "_C_APITV1_System.Drawing." + name)
    second = getattr(vistrel, "_C_APIT_System.Drawing." + name)
    assert first is not second and table(first)[1] == table(second)[1]


def test_handle_converters_of_classes_enumerations_and_character_ranges(vistrel, tzref):
    _, slots = table(vars(vistrel)["_C_APIT_System.Drawing.KnownColor"])
    out = ctypes.c_int32()
    assert TO_MANAGED(slots[0])(vistrel.KnownColor.RED, ctypes.addressof(out)) == 1 and out.value == 141
    with pytest.raises(TypeError, match=r"^can't build KnownColor value from 'int'$"):
        TO_MANAGED(slots[0])(141, ctypes.addressof(out))
    assert TO_PYTHON_INT(slots[1])(27) is vistrel.KnownColor.TRANSPARENT
    _, slots = table(vars(vistrel)["_C_APIT_System.Drawing.Brush"])
    handle = ctypes.c_void_p(1)
    assert TO_MANAGED(slots[0])(None, ctypes.addressof(handle)) == 1 and handle.value is None
    brush = TO_PYTHON(slots[1])(tzref.new_object("System.Drawing.Brush"))
    assert type(brush) is vistrel.Brush
    _, slots = table(vars(vistrel)["_C_APIT_System.Drawing.CharacterRange"])
    record = (ctypes.c_int32 * 4)()
    assert TO_MANAGED(slots[0])(vistrel.CharacterRange(1, 2), ctypes.addressof(record)) == 1 and record[0] == 1
    with pytest.raises(TypeError, match=r"^can't build CharacterRange value from 'NoneType'$"):
        TO_MANAGED(slots[0])(None, ctypes.addressof(record))


@pytest.mark.parametrize("name, make", [
    ("Color", lambda v: v.Color.from_argb(10, 20, 30, 40)), ("Point", lambda v: v.Point(3, -4)),
    ("PointF", lambda v: v.PointF(1.5, -2.25)), ("Size", lambda v: v.Size(5, 6)),
    ("SizeF", lambda v: v.SizeF(0.5, 7)), ("Rectangle", lambda v: v.Rectangle(1, 2, 3, 4)),
    ("RectangleF", lambda v: v.RectangleF(1.5, 2, 3, 4.5)),
])
def test_by_value_round_trip(vistrel, no_leaks, name, make):
    to_record, from_record = by_value(vistrel, name)
    value = make(vistrel)
    record = to_record(value)
    first, second = from_record(record), from_record(record)
    assert type(first) is getattr(vistrel, name) and first == value and first is not second
    assert value.equals(first)


def test_by_value_records_of_colours(vistrel):
    to_record, from_record = by_value(vistrel, "Color")
    assert list(to_record(vistrel.Color.red)) == [0xFFFF0000, 141, 1]
    assert from_record(to_record(vistrel.Color.red)) == vistrel.Color.red
    assert from_record(to_record(vistrel.Color.EMPTY)).is_empty


@pytest.mark.parametrize("name, value, shown", [
    ("Color", None, "NoneType"), ("Point", (1, 2), "tuple"), ("Size", 3, "int"),
    ("Rectangle", "Point(1, 2)", "str"),
])
def test_by_value_refusals(vistrel, name, value, shown):
    slots = table(getattr(vistrel, "_C_APIT_System.Drawing." + name))[1]
    record = (ctypes.c_int32 * 4)()
    with pytest.raises(TypeError, match=r"^can't build %s value from '%s'$" % (name, shown)):
        TO_MANAGED(slots[0])(value, ctypes.addressof(record))


def test_a_value_the_helper_refuses(vistrel):
    to_managed = TO_MANAGED(table(vistrel.__dict__["_C_APIT_System.Drawing.Point"])[1][0])
    record = (ctypes.c_int32 * 4)()
    with pytest.raises(TypeError, match=r"^can't build Point value from 'tazvel.vistrel.Size'$"):
        to_managed(vistrel.Size(1, 2), ctypes.addressof(record))


def test_the_by_value_converters_are_exported_under_their_names(vistrel):
    # the module's dynamic symbols are the very functions both capsules of
    # each value type hold
    names = {line.split()[2] for line in subprocess.run(
        ["nm", "-D", "--defined-only", vistrel.__file__], capture_output=True, text=True, check=True).stdout.splitlines()
        if line.strip()}
    library = ctypes.CDLL(vistrel.__file__)
    for name in VALUE_TYPES:
        lower = name.lower()
        exported = ["fxcaps_fn_conv_py_%s_to_clr_%s" % (lower, lower), "fxcaps_fn_conv_clr_%s_to_py_%s" % (lower, lower)]
        assert set(exported) <= names
        addresses = [ctypes.cast(getattr(library, symbol), ctypes.c_void_p).value for symbol in exported]
        for prefix in ("_C_APITV1_", "_C_APIT_"):
            assert table(getattr(vistrel, prefix + "System.Drawing." + name))[1][:2] == addresses, (prefix, name)
    assert len({n for n in names if n.startswith("fxcaps_")}) == 14


def test_a_missing_helper_entry_fails_all_fourteen_converters():
    run_python("""
        import ctypes
        import tazvel.vistrel as v
        from vistrel.capsules import RECORDS, TO_MANAGED, TO_PYTHON, table
        failures = []
        for name, record_type in RECORDS.items():
            slots = table(getattr(v, "_C_APIT_System.Drawing." + name))[1]
            record = record_type()
            for call in (lambda: TO_MANAGED(slots[0])(getattr(v, name)(), ctypes.addressof(record)),
                         lambda: TO_PYTHON(slots[1])(ctypes.addressof(record))):
                try:
                    call()
                except TypeError as error:
                    failures.append(str(error))
        assert len(failures) == 14, failures
        assert set(failures) == {"While initializing the host for the 'Tazvel.Braxil.Interop.DrawBkwcbtHost "
                                 "(Assembly=Selvix.Tazvel.Vistrel)' type, an error occurred - Method 'ToPoint' "
                                 "not found (error=-2146233069)"}, failures
        assert v.Point(1, 2).x == 1  # the value types themselves still work
    """, TZREF_HIDE="Tazvel.Braxil.Interop.DrawBkwcbtHost.ToPoint",
               PYTHONPATH=os.pathsep.join([os.path.join(BUILD, "python"), os.path.join(BUILD, "testmods"),
                                           os.path.join(os.path.dirname(__file__), "..")])).check()
