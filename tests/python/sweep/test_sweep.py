"""Every bound member, called with hostile values: each call returns or
raises a Python exception, nothing crashes, and the managed handles the
calls made are all released again."""
import json
import os

from conftest import BUILD, run_python

SWEEP = r'''
import gc, json, sys
import tazvel.mirvo as m, tzref, _wrapprobe

class Raises:
    def __index__(self): raise ZeroDivisionError("index")
    def __float__(self): raise ZeroDivisionError("float")
    def __int__(self): raise ZeroDivisionError("int")
    def __fspath__(self): raise ZeroDivisionError("path")
    def __len__(self): raise ZeroDivisionError("len")
    def __iter__(self): raise ZeroDivisionError("iter")
    def __getitem__(self, i): raise ZeroDivisionError("item")
    def __eq__(self, other): raise ZeroDivisionError("eq")
    __hash__ = None

def resolve(path):
    module = m
    for part in path.split(".")[2:]:
        module = getattr(module, part)
    return module

manifest = json.load(open(sys.argv[1]))
types = [(resolve(e["module"]), e) for e in manifest["types"]]
classes = [(getattr(mod, e["name"]), e) for mod, e in types if e["kind"] == "class"]

def instance(cls, entry):
    return _wrapprobe.wrap_sealed(tzref.new_object(entry["managed"]), cls)

gc.collect()
start = tzref.live_handles()
other = instance(*classes[0])
hostile = [None, True, False, 0, -1, 2**31, -2**63 - 1, 2**100, 1.5, float("nan"), "", "odd\ud800", "x" * 1000,
           b"bytes", bytearray(b"ab"), memoryview(b"m"), [], [1, "a", None], (1,), {}, object(), Raises(), other,
           m.NodeType.ANY, m.HtmlInsertOptions.NONE, type, m.Bookmark]

calls = errors = 0
def attempt(f, *args, **kwargs):
    global calls, errors
    calls += 1
    try:
        result = f(*args, **kwargs)
    except Exception:
        errors += 1
        return
    del result

for cls, e in classes:
    for method in e["methods"]:
        for arity in method["arities"]:
            for value in hostile:
                target = cls if method["static"] else instance(cls, e)
                fn = getattr(target, method["name"])
                attempt(fn, *([value] * arity))
                attempt(fn, *([value] * (arity + 1)))
                attempt(fn, **{"no_such_keyword": value})
    if not e["static"]:
        obj = instance(cls, e)
        for prop in e["properties"]:
            attempt(getattr, obj, prop["name"])
            for value in hostile:
                attempt(setattr, obj, prop["name"], value)
            attempt(delattr, obj, prop["name"])
        if e["item"]:
            for index in (0, -1, 2**31, -2**31 - 1, 2**64):
                attempt(lambda: obj[index])
        if e["iterable"]:
            attempt(lambda: list(obj))
        for helper in ("_cast_to", "_cast_as", "_is_assignable", "_reinterpret_obj", "_cast_from"):
            for value in hostile:
                attempt(getattr(obj, helper), value)
        attempt(obj.get_type)
        attempt(repr, obj)
        attempt(hash, obj)
        attempt(lambda: obj == other)
    for value in hostile:
        attempt(cls, value)
        attempt(cls, value, value)
    for field in e["fields"]:
        attempt(getattr, cls, field)

del other, obj, target, fn, value
hostile = None
gc.collect()
print(json.dumps({"calls": calls, "errors": errors, "leaked": tzref.live_handles() - start,
                  "bad_frees": tzref.counter("bad_frees")}))
'''


def test_every_member_survives_hostile_values(tmp_path):
    script = tmp_path / "sweep.py"
    script.write_text(SWEEP)
    result = run_python(f"import sys, runpy; sys.argv = ['sweep', {os.path.join(BUILD, 'gen', 'mirvo', 'manifest.json')!r}]; "
                        f"runpy.run_path({str(script)!r}, run_name='__main__')").check()
    report = json.loads(result.stdout.strip().splitlines()[-1])
    assert report["calls"] > 100
    assert report["leaked"] == 0, report
    assert report["bad_frees"] == 0, report
