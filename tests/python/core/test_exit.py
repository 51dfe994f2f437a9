"""A process whose managed side still holds Python objects at its end exits
normally: nothing is given back once the interpreter is finalizing."""
import json
import os

import pytest

from conftest import BUILD, run_python

EVERY_STATIC_CALLBACK = r'''
import json, sys
import tazvel.mirvo as m

def resolve(path):
    module = sys.modules[path.split(".")[0]]
    for part in path.split(".")[1:]:
        module = getattr(module, part)
    return module

types = [(getattr(resolve(e["module"]), e["name"]), e) for e in json.load(open(MANIFEST))["types"]]
# one Python implementation of every interface the module binds
implementations = [type("Py" + e["name"], (cls,), {})() for cls, e in types if e["kind"] == "interface"]
held = []
for cls, e in types:
    for field in e.get("fields", []):
        setter = getattr(cls, "set_" + field, None)
        if setter is None:
            continue
        for value in implementations:
            try:
                setter(value)
            except TypeError:
                continue
            assert getattr(cls, field) is value
            held.append(f"{e['name']}.{field}")
            break
print(json.dumps(held))
'''


@pytest.mark.parametrize("drop_references", [False, True])
def test_static_callbacks_set_at_exit(tmp_path, drop_references):
    manifest = os.path.join(BUILD, "gen", "mirvo", "manifest.json")
    code = f"MANIFEST = {manifest!r}\n" + EVERY_STATIC_CALLBACK
    if drop_references:  # only the managed side keeps them
        code += "del implementations, value\nimport gc; gc.collect()\n"
    events = tmp_path / "events"
    result = run_python(code, TZREF_EVENTS=str(events))
    assert "Fatal Python error" not in result.stderr
    result.check()
    held = json.loads(result.stdout.strip().splitlines()[-1])
    assert "Hyphenation.callback" in held and "Hyphenation.warning_callback" in held
    # the host was shut down at exit, with the objects still held
    assert events.read_text().split()[-1] == "shutdown"


def test_objects_kept_by_the_reference_runtime_at_exit():
    run_python("""
        import tazvel.mirvo, tzref
        handle = tzref.new_object("System.Object")
        tzref.set_python(handle, object())
    """).check()
