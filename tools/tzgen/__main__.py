"""tzgen: the binding generator.

    python3 -m tzgen <schema folder> <output folder> [--surface <table folder>] [--list]
    python3 -m tzgen --stand-in-kinds <output folder> [--list]

Reads a module's schema, validates it and writes the module's C++ units,
the reference runtime's per-type entries (reference.cpp and its ref_*.cpp
units, made from the expected-surface table: by default
reference/surface/<module> beside schema/<module>) and a JSON manifest of
the bound members into the output folder. Files whose text is unchanged are not
rewritten, so the build recompiles only what changed. With --list it
prints the names of the files it would write. With --stand-in-kinds it
writes the stand-in's kind header (its kind codes and the switches over
them) from the kind declarations of kinds.py, for any module.
"""

import json
import os
import sys

from . import emit_kinds, emit_module, emit_reference, manifest
from .model import load
from .schema import SchemaError
from .surface import SurfaceError


def outputs(module, table):
    files = emit_module.emit(module)
    files.update(emit_reference.emit(module, table))
    # one line: the C encoder writes it, several times faster than an indented one
    files["manifest.json"] = json.dumps(manifest.build(module), sort_keys=True) + "\n"
    return files


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    schema, out = argv[0], argv[1]
    options = argv[2:]
    if schema == "--stand-in-kinds":
        return write(out, emit_kinds.emit(), options)
    if "--surface" in options:
        table = options[options.index("--surface") + 1]
    else:
        folder = os.path.abspath(schema)
        table = os.path.join(os.path.dirname(os.path.dirname(folder)), "reference", "surface", os.path.basename(folder))
    try:
        module = load(schema)
        files = outputs(module, table)
    except (SchemaError, SurfaceError) as error:
        print("tzgen: %s" % error, file=sys.stderr)
        return 1
    return write(out, files, options)


def write(out, files, options):
    if "--list" in options:
        print(";".join(sorted(os.path.join(out, name) for name in files)))
        return 0
    os.makedirs(out, exist_ok=True)
    for name, text in files.items():
        write_if_changed(os.path.join(out, name), text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
