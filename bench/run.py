"""Benchmarks of the bound members against same-work baselines.

    ./dev bench [--quick] [--instructions] [--stand-in] [--only WORD]

Each row times a statement (no lambda: timeit compiles it into its loop)
for the bound module and for bench/baseline.cpp, a plain extension doing
the same CPython work (the same tests and conversions, written there in
plain C, and the same result objects) with a trivial native function in
place of the managed call. The two sides run interleaved, several
repeats, and the minimum counts.
The reference runtime runs in its bench mode (TZREF_BENCH=1: handles and
fields found by index, no string lookups per call) unless --stand-in asks
for the test-mode stand-in. --instructions counts instructions per
operation under callgrind instead (stable on a busy machine), with a
binding-side column that leaves the stand-in out, and the figures the
rows are read for (a ratio of two rows, the surrogate scan per code
point). Prints one table; nothing here gates anything.
"""
import os
import subprocess
import sys
import tempfile
import timeit

HERE = os.path.dirname(os.path.abspath(__file__))
BUILD = os.environ.get("TAZVEL_BUILD_DIR") or os.path.join(HERE, "..", "build")
STAND_IN = "--stand-in" in sys.argv
if not STAND_IN:
    os.environ["TZREF_BENCH"] = "1"
sys.path.insert(0, os.path.join(BUILD, "testmods"))

import datetime  # noqa: E402
import decimal  # noqa: E402
import enum  # noqa: E402
import io  # noqa: E402
import uuid  # noqa: E402

import _benchbase  # noqa: E402
import _wrapprobe  # noqa: E402
import tazvel.halvex as halvex  # noqa: E402
import tazvel.mirvo as m  # noqa: E402
import tzref  # noqa: E402


def managed(cls, name=None):
    return _wrapprobe.wrap_sealed(tzref.new_object(name or "Tazvel.Mirvo." + cls.__name__), cls)


def environment():
    """The objects the statements use, as their globals."""
    env = {"m": m, "halvex": halvex, "_benchbase": _benchbase}
    env["font"] = font = managed(m.Font)
    font.name = "x"  # both sides decode a one-character str
    env["plain"] = _benchbase.Plain()
    env["other"] = _benchbase.Plain()
    env["style"] = managed(m.Style)
    env["tc"] = type(font.theme_color)(0)
    _benchbase.use(type(font.theme_color), io.BytesIO)
    env["builder"] = managed(m.DocumentBuilder)
    env["doc"] = managed(m.Document)
    env["options"] = managed(m.saving.SaveOptions, "Tazvel.Mirvo.Saving.SaveOptions")
    env["bio"] = io.BytesIO()
    env["comment"] = managed(m.Comment)
    env["dt"] = datetime.datetime(2024, 5, 6, 7, 8, 9)
    env["dec"] = decimal.Decimal("1234.5678")
    env["uid"] = uuid.UUID("12345678-1234-5678-1234-567812345678")
    env["tzref"] = tzref
    handle = tzref.new_object("Tazvel.Mirvo.NodeCollection")
    tzref.push_items(handle, [("object", tzref.new_object("Tazvel.Mirvo.Paragraph")) for _ in range(1000)])
    env["nodes"] = _wrapprobe.wrap_sealed(handle, m.NodeCollection)
    # Strings of one-, two- and four-byte storage for the surrogate scan.
    for width, wide in STRING_WIDTHS:
        for length in STRING_LENGTHS:
            env["s%d_%d" % (width, length)] = "x" * (length - 1) + wide
    env["margs"] = managed(m.mailmerging.FieldMergingArgs, "Tazvel.Mirvo.MailMerging.FieldMergingArgs")
    env["sigline"] = managed(m.drawing.SignatureLine, "Tazvel.Mirvo.Drawing.SignatureLine")
    env["dsu"] = m.digitalsignatures.DigitalSignatureUtil
    env["Plain"] = _benchbase.Plain
    env["holder"] = managed(m.digitalsignatures.CertificateHolder, "Tazvel.Mirvo.DigitalSignatures.CertificateHolder")
    env["field"] = managed(m.fields.Field, "Tazvel.Mirvo.Fields.FieldMergeField")
    generic = m._braxil._generic
    handle = tzref.new_object("Tazvel.Braxil.Generic.Array_1C150A13")
    tzref.push_items(handle, [1, 2, 3])
    env["ints"] = _wrapprobe.wrap_sealed(handle, generic._ArrayWrapper_1C150A13)
    handle = tzref.new_object("Tazvel.Braxil.Generic.Array_9F81C906")
    tzref.push_items(handle, [("object", tzref.new_object("Tazvel.Mirvo.Paragraph")) for _ in range(3)])
    env["node_array"] = _wrapprobe.wrap_sealed(handle, generic._ArrayWrapper_9F81C906)
    env["node"] = managed(m.Node, "Tazvel.Mirvo.Paragraph")
    env["int_array"] = _benchbase.int_array()
    env["object_array"] = _benchbase.object_array()

    # An interface property holding a managed object and one holding a
    # Python implementation, on both sides; the setters take each.
    class Warnings(m.IWarningCallback):
        def warning(self, info):
            pass

    class Callback(_benchbase.Callback):
        def warning(self, info):
            pass

    env["implementation"] = Warnings()
    env["callback"] = Callback()
    env["doc_managed"] = managed(m.Document)
    env["doc_managed"].warning_callback = managed(m.WarningInfoCollection)
    env["bound_warnings"] = env["doc_managed"].warning_callback
    env["doc_python"] = managed(m.Document)
    env["doc_python"].warning_callback = env["implementation"]
    env["plain_managed"] = _benchbase.Plain()
    env["plain_managed"].callback = env["bound_callback"] = _benchbase.bound_callback()
    env["plain_python"] = _benchbase.Plain()
    env["plain_python"].callback = env["callback"]
    for size in (16, 4096, 1 << 20):
        env["data%d" % size] = bytes(size)
        env["buf%d" % size] = bytearray(size)
        # Reads take half of the buffer: a read of a whole io.BytesIO buffer
        # hands back the buffer itself without copying.
        env["bas_r%d" % size] = halvex.BytesAsStream(bytearray(2 * size))
        env["bas_w%d" % size] = halvex.BytesAsStream(bytearray(size), "w")
        env["bio_r%d" % size] = io.BytesIO(bytes(2 * size))
        env["bio_w%d" % size] = io.BytesIO(bytes(size))
    return env


FAILING = "try:\n    %s\nexcept TypeError:\n    pass"

STRING_WIDTHS = ((1, "\u00e9"), (2, "\u0101"), (4, "\U0001f600"))
STRING_LENGTHS = (10, 1000, 100000)


def string_row(width, length):
    return "set str, %d-byte, %d chars" % (width, length)


# (label, bound statement, baseline statement, operations per statement[,
# options]); options: "warm", the runs before counting (default WARM), and
# "samples", the two run counts whose difference is counted (default
# SAMPLES; fewer for the statements that run long on their own, whose
# warm-up is lost in them);
# "modules": count only the calls into the modules (bound: the stand-in's
# calls into the bindings, without the stand-in's own part of them;
# baseline: its tz_module_ functions).
# The interpreter's adaptive instructions retry a specialisation that
# failed at growing intervals, every 4,096 runs once past the first 8,200
# or so: counted after that over samples 4,096 runs apart, the difference of
# the two holds one retry in 4,096 runs, whatever their phase.
WARM = 10000
SAMPLES = (4096, 8192)
LONG = {"warm": 20, "samples": (10, 20)}
ROWS = [
    ("get str", "font.name", "plain.text", 1),
    ("set str", "font.name = 'x'", "plain.text = 'x'", 1),
    ("get float", "font.size", "plain.number", 1),
    ("set float", "font.size = 1.5", "plain.number = 1.5", 1),
    ("get bool", "font.bold", "plain.flag", 1),
    ("set bool", "font.bold = True", "plain.flag = True", 1),
    ("get enum", "font.theme_color", "plain.member", 1),
    ("set enum", "font.theme_color = tc", "plain.member = tc", 1),
    ("get class (new wrapper)", "font.style", "plain.child", 1),
    ("set class", "font.style = style", "plain.child = other", 1),
    ("method, 2 args, 1 signature", "builder.move_to_paragraph(0, 0)", "plain.move(0, 0)", 1),
    # clone() is the first of two overloads; the baseline parses the same
    # (empty) arguments through the keyword parser and makes the wrapper.
    ("method, new wrapper freed", "doc.clone()", "plain.clone()", 1),
    # The overload rows against one-signature calls with the same arguments
    # and result: what the dispatcher adds is the ratio.
    ("overload 1 of 5 wins", "doc.save('x.docx')", "plain.save_name('x.docx')", 1),
    ("overload 5 of 5 wins", "doc.save(bio, options)", "plain.save_stream(bio, other)", 1),
    # The baseline parses the same five signatures and lists their messages.
    ("all 5 overloads fail", FAILING % "doc.save(1.5)", FAILING % "plain.failing(1.5)", 1,
     {"warm": 500, "samples": (100, 200)}),
    ("datetime argument", "comment.date_time = dt", "plain.when = dt", 1),
    # A static method of a class of a module on both sides; the bound one is
    # the first of two overloads.
    ("stream argument (static, 1 of 2)", "m.Hyphenation.register_dictionary('en', bio)", "_benchbase.Plain.register_stream('en', bio)", 1),
    ("iteration, per item of 1000", "for _ in nodes: pass", "for _ in _benchbase.items(1000): pass", 1000,
     {"warm": 60, "samples": (100, 200)}),
    ("BytesAsStream seek", "bas_r16.seek(0)", "bio_r16.seek(0)", 1),
    # A file name where the first signature of the count takes a stream, and
    # one where it takes the str, each against the one signature in C.
    ("file name, stream overload first", "dsu.sign('in.docx', 'out.docx', holder)",
     "Plain.sign_names('in.docx', 'out.docx', other)", 1),
    ("file name, str overload first", "dsu.remove_all_signatures('in.docx', 'out.docx')",
     "Plain.remove_names('in.docx', 'out.docx')", 1),
    ("object argument, int", "margs.field_value = 7", "plain.value = 7", 1),
    ("object argument, str", "margs.field_value = 'x'", "plain.value = 'x'", 1),
    ("object argument, Decimal", "margs.field_value = dec", "plain.value = dec", 1),
    ("guid argument", "sigline.id = uid", "plain.guid = uid", 1),
    ("array item read, int", "ints[1]", "int_array[1]", 1),
    ("array item write, int", "ints[1] = 5", "int_array[1] = 5", 1),
    ("array item read, class", "node_array[1]", "object_array[1]", 1),
    ("array item write, class", "node_array[1] = node", "object_array[1] = other", 1),
    ("get interface, managed object", "doc_managed.warning_callback", "plain_managed.callback", 1),
    ("set interface, managed object", "doc.warning_callback = bound_warnings", "plain.callback = bound_callback", 1),
    ("get interface, Python implementation", "doc_python.warning_callback", "plain_python.callback", 1),
    ("set interface, Python implementation", "doc.warning_callback = implementation", "plain.callback = callback", 1),
    ("Field downcast", "field.as_field_merge_field()", "plain.make()", 1),
    ("reverse call, warning(info)", "tzref.reverse_call(18, implementation, ('fresh',))",
     "_benchbase.reverse_call(callback)", 1, {"modules": True}),
]
for size, name in ((16, "16 B"), (4096, "4 KiB"), (1 << 20, "1 MiB")):
    warm = LONG if size > 4096 else {}
    ROWS += [
        ("BytesAsStream read %s" % name, "bas_r%d.seek(0); bas_r%d.read(%d)" % (size, size, size),
         "bio_r%d.seek(0); bio_r%d.read(%d)" % (size, size, size), 1, warm),
        ("BytesAsStream readinto %s" % name, "bas_r%d.seek(0); bas_r%d.readinto(buf%d)" % (size, size, size),
         "bio_r%d.seek(0); bio_r%d.readinto(buf%d)" % (size, size, size), 1, warm),
        ("BytesAsStream write %s" % name, "bas_w%d.seek(0); bas_w%d.write(data%d)" % (size, size, size),
         "bio_w%d.seek(0); bio_w%d.write(data%d)" % (size, size, size), 1, warm),
    ]
for width, _ in STRING_WIDTHS:
    for length in STRING_LENGTHS:
        ROWS.append((string_row(width, length), "font.name = s%d_%d" % (width, length),
                     "plain.text = s%d_%d" % (width, length), 1,
                     LONG if length > 1000 else {}))


def options_of(row):
    return row[4] if len(row) > 4 else {}


def samples_of(row):
    """The two run counts whose difference is counted."""
    return options_of(row).get("samples", SAMPLES)


def calibrate(timer, target):
    number = 1
    while True:
        if timer.timeit(number) >= target or number >= 1 << 22:
            return number
        number *= 4


def time_pair(env, bound, baseline, quick):
    timers = [timeit.Timer(bound, globals=env), timeit.Timer(baseline, globals=env)]
    target = 0.002 if quick else 0.01
    numbers = [calibrate(t, target) for t in timers]
    best = [float("inf"), float("inf")]
    for repeat in range(3 if quick else 9):
        order = (0, 1) if repeat % 2 == 0 else (1, 0)
        for side in order:
            best[side] = min(best[side], timers[side].timeit(numbers[side]) / numbers[side])
    return best


def enumerations_module():
    """A folder holding _tzbench_enums.py, a pure-Python module defining every
    enumeration that import tazvel.mirvo creates (those of the modules it
    imports too), with their members; and the number of enumerations."""
    folder = tempfile.mkdtemp(prefix="tzbench")
    lines = ["import enum"]
    seen = set()

    def visit(module):
        for value in vars(module).values():
            if isinstance(value, enum.EnumType) and value not in seen:
                seen.add(value)
                base = "enum.IntFlag" if issubclass(value, enum.IntFlag) else "enum.IntEnum"
                lines.append("class %s(%s):" % (value.__name__, base))
                lines.extend("    %s = %d" % (k, v.value) for k, v in value.__members__.items())
                if not value.__members__:  # an enumeration with no members at all
                    lines.append("    pass")
            elif type(value) is type(m) and value.__name__.startswith(module.__name__ + ".") and value is not module:
                visit(value)

    for name in sorted(sys.modules):  # the modules the import brings in
        if name.startswith("tazvel.") and "." not in name[len("tazvel."):]:
            visit(sys.modules[name])
    with open(os.path.join(folder, "_tzbench_enums.py"), "w") as f:
        f.write("\n".join(lines) + "\n")
    return folder, len(seen)


def import_environment(folder):
    path = os.pathsep.join([folder, os.path.join(BUILD, "testmods"), os.environ.get("PYTHONPATH", "")])
    return dict(os.environ, PYTHONPATH=path)


IMPORTS = [("bare interpreter start", "pass"), ("pure-Python enumerations", "import _tzbench_enums"),
           ("import tazvel.mirvo", "import tazvel.mirvo")]


def import_rows(quick):
    """Process times of a bare start, a pure-Python module defining the
    same enumerations, and the document module."""
    folder, count = enumerations_module()
    env = import_environment(folder)
    for _, code in IMPORTS:  # warm the caches and the byte code
        subprocess.run([sys.executable, "-c", code], env=env, check=True)
    best = [float("inf")] * len(IMPORTS)
    for _ in range(5 if quick else 15):
        for i, (_, code) in enumerate(IMPORTS):
            start = timeit.default_timer()
            subprocess.run([sys.executable, "-c", code], env=env, check=True)
            best[i] = min(best[i], timeit.default_timer() - start)
    return [(name, t) for (name, _), t in zip(IMPORTS, best)], count


def print_pairs(rows, env, quick, only):
    for row in rows:
        label, bound, baseline, per = row[:4]
        if only and only not in label:
            continue
        if options_of(row).get("modules"):
            print("%-38s (instructions only)" % label)
            continue
        b, p = time_pair(env, bound, baseline, quick)
        b, p = b / per * 1e9, p / per * 1e9
        print("%-38s %11.1f %11.1f %7.2f" % (label, b, p, b / p))


def main():
    quick = "--quick" in sys.argv
    only = sys.argv[sys.argv.index("--only") + 1] if "--only" in sys.argv else None
    if "--instructions" in sys.argv:
        return instructions(only)
    env = environment()
    print("managed side: %s" % ("test-mode stand-in" if STAND_IN else "reference runtime, bench mode"))
    print("%-38s %11s %11s %7s" % ("operation", "bound ns", "baseline ns", "ratio"))
    print_pairs(ROWS, env, quick, only)
    if only and only != "import":
        return 0
    rows, count = import_rows(quick)
    bare, pure, mine = (t for _, t in rows)
    for name, t in rows:
        print("%-38s %11.0f us" % (name, t * 1e6))
    print("import tazvel.mirvo: %.2fx a bare start, %.2fx the module of the same %d enumerations"
          % (mine / bare, mine / pure, count))
    return 0


PARTS = ("binding", "stand-in", "python", "libc")
# The str hashes of every counted process fixed: the dictionary lookups of a
# row (the imports a conversion makes, the globals) then probe alike in every
# run.
FIXED_HASHES = {"PYTHONHASHSEED": "0"}


def instructions(only):
    """Runs the rows under callgrind and prints instructions per operation."""
    if subprocess.run(["which", "valgrind"], capture_output=True).returncode != 0:
        print("bench: valgrind is not installed (apt-get install valgrind)", file=sys.stderr)
        return 1
    if not _benchbase.has_callgrind():
        print("bench: the baseline was built without valgrind/callgrind.h", file=sys.stderr)
        return 1
    folder = tempfile.mkdtemp(prefix="tzbench-cg")
    out = os.path.join(folder, "cg.out")
    child = [sys.executable, os.path.abspath(__file__), "--callgrind-child"] + (["--only", only] if only else [])
    if STAND_IN:
        child.append("--stand-in")
    subprocess.run(["valgrind", "--tool=callgrind", "--collect-atstart=no", "--callgrind-out-file=" + out] + child,
                   env=dict(os.environ, **FIXED_HASHES), check=True, stderr=subprocess.DEVNULL)
    names, counts = ({}, {}), []
    dumps = [n for n in os.listdir(folder) if n.rsplit(".", 1)[-1].isdigit()]  # one per sample, in order
    for name in sorted(dumps, key=lambda n: int(n.rsplit(".", 1)[-1])):
        counts.append(split_costs(os.path.join(folder, name), names))
    print("Instructions per operation. bound Ir / base Ir: everything; binding side: the bound side")
    print("without the stand-in (the reference runtime with the calls it makes, callbacks into the")
    print("modules and the interpreter excepted), against the baseline. The bound side's own")
    print("instructions by where they run: binding (the tazvel modules), stand-in (the reference")
    print("runtime with tazvel.tolmu and tazvel.selvane, and libstdc++), python (the interpreter),")
    print("libc (libc, libm, the loader).")
    print("Rows marked * count only the calls into the modules (the reverse call the stand-in makes")
    print("and the releases after it, without the stand-in's own part of them) and the baseline's")
    print("same calls.")
    head = ("operation", "bound Ir", "base Ir", "ratio", "bind-side", "ratio") + PARTS
    print("%-38s %9s %9s %6s %9s %6s %9s %9s %9s %9s" % head)
    sample, sides = 0, {}
    for row in ROWS:
        label, per, options = row[0], row[3], options_of(row)
        if only and only not in label:
            continue
        b1, b2, p1, p2 = counts[sample:sample + 4]
        sample += 4
        first, second = samples_of(row)
        bound = {k: (b2[k] - b1[k]) / (second - first) / per for k in b1}
        base_parts = {k: (p2[k] - p1[k]) / (second - first) / per for k in p1}
        if options.get("modules"):
            total = side = bound["into modules"] - bound["out of modules"]
            base = base_parts["counted"]
            parts = ("-",) * len(PARTS)
            label += " *"
        else:
            total = sum(bound[k] for k in PARTS)
            side = total - bound["stand-in, inclusive"]
            base = sum(base_parts[k] for k in PARTS)
            parts = tuple("%.0f" % bound[k] for k in PARTS)
        sides[row[0]] = (side, base, bound["binding"])
        print("%-38s %9.0f %9.0f %6.2f %9.0f %6.2f %9s %9s %9s %9s" % (
            (label, total, base, ratio(total, base), side, ratio(side, base)) + parts))
    print_readings(sides)
    if not only or only == "import":
        import_instructions()
    return 0


def print_readings(sides):
    """The figures some rows are read for: one row against another, and the
    surrogate scan per code point (the instructions a row runs in the
    modules beyond those of the same row with one-byte storage, which is not
    scanned, per code point: the interpreter's share of a row varies by a
    few dozen instructions from row to row, the modules' does not)."""
    def side_ratio(label):
        side, base, _ = sides[label]
        return ratio(side, base)

    lines = []
    first, then = "file name, stream overload first", "file name, str overload first"
    if first in sides and then in sides:
        lines.append("file name into a stream-first set: %.2f times the str-first set (binding-side ratios)"
                     % ratio(side_ratio(first), side_ratio(then)))
    text, number = "object argument, str", "object argument, int"
    if text in sides and number in sides:
        lines.append("object argument: a str %.2f times an int (binding side)"
                     % ratio(sides[text][0], sides[number][0]))
    for width, _ in STRING_WIDTHS[1:]:
        figures = []
        for length in STRING_LENGTHS:
            wide, narrow = sides.get(string_row(width, length)), sides.get(string_row(1, length))
            if wide and narrow:
                figures.append("%.2f at %d" % ((wide[2] - narrow[2]) / length, length))
        if figures:
            lines.append("surrogate scan, %d-byte storage, per code point: %s" % (width, ", ".join(figures)))
    for line in lines:
        print(line)


def ratio(a, b):
    return a / b if b else float("nan")


def import_instructions():
    """The imports under callgrind, counted from the import statement on."""
    folder, count = enumerations_module()
    env = import_environment(folder)
    results = []
    for label, code in IMPORTS[1:]:
        subprocess.run([sys.executable, "-c", code], env=env, check=True)  # the byte code written
        out = os.path.join(folder, "import.out")
        script = "import _benchbase\n_benchbase.callgrind_toggle()\n%s\n_benchbase.callgrind_toggle()\n" % code
        subprocess.run(["valgrind", "--tool=callgrind", "--collect-atstart=no", "--callgrind-out-file=" + out,
                        sys.executable, "-c", script], env=dict(env, **FIXED_HASHES), check=True,
                       stderr=subprocess.DEVNULL)
        costs = split_costs(out, ({}, {}))
        os.remove(out)
        total = sum(costs[k] for k in PARTS)
        results.append((label, total, total - costs["stand-in, inclusive"], costs))
    (_, pure, _, _), (label, total, side, costs) = results
    print("%-38s %9.0f %9.0f %6.2f %9.0f %6.2f %9.0f %9.0f %9.0f %9.0f" % (
        (label + " (vs %d enums)" % count, total, pure, ratio(total, pure), side, ratio(side, pure))
        + tuple(costs[k] for k in PARTS)))


def split_costs(path, names):
    """Self instructions of one callgrind dump by the part they run in, and
    ("stand-in, inclusive") what the stand-in costs with the calls it makes
    (its allocator calls, libstdc++, ...), without the callbacks it makes
    into the modules or the interpreter. Also what the stand-in's calls into
    the bindings cost with what they call ("into modules"), what the
    bindings' calls into the stand-in cost ("out of modules"), and what the
    calls to the baseline's tz_module_ functions cost ("counted"). names:
    the object and the function names callgrind gave so far."""
    objects, functions = names
    costs = dict.fromkeys(PARTS + ("stand-in, inclusive", "into modules", "out of modules", "counted"), 0)
    part, own, callee, call, counted = "python", False, None, None, False  # own: in the reference runtime
    library_name = ""
    with open(path) as f:
        for line in f:
            head = line[:1]
            if head.isdigit() or head in "+-*":
                fields = line.split()
                if len(fields) < 2:
                    continue
                cost = int(fields[1])
                if call is None:
                    costs[part] += cost
                    continue
                # The inclusive cost of a call, not this function's own.
                if call == "reference" and not own:
                    costs["stand-in, inclusive"] += cost
                    if part == "binding":
                        costs["out of modules"] += cost
                elif own and call in ("binding", "python"):
                    costs["stand-in, inclusive"] -= cost
                    if call == "binding":
                        costs["into modules"] += cost
                if counted:
                    costs["counted"] += cost
                call, counted = None, False
            elif line.startswith("calls="):
                library = objects.get(callee, callee) if callee is not None else library_name
                call = "reference" if in_reference(library) else part_of(library)
                callee = None
            elif line.startswith("ob=") or line.startswith("cob="):
                key, _, name = line.split("=", 1)[1].strip().partition(" ")
                if name:
                    objects[key] = name  # a name is given once, where it first appears
                if line.startswith("ob="):
                    library_name = objects.get(key, key)
                    part, own = part_of(library_name), in_reference(library_name)
                else:
                    callee = key
            elif line.startswith("fn=") or line.startswith("cfn="):
                key, _, name = line.split("=", 1)[1].strip().partition(" ")
                if name:
                    functions[key] = name
                if line.startswith("cfn="):
                    counted = functions.get(key, key).startswith("tz_module_")
    return costs


def in_reference(library):
    """The reference runtime, with the outside modules it stands in for."""
    return "/assemblies/" in library or "coreclr" in library or "/tolmu." in library or "/selvane." in library


def part_of(library):
    if in_reference(library) or "libstdc++" in library:
        return "stand-in"
    if "/python/tazvel/" in library:
        return "binding"
    if "/libc.so" in library or "/libm.so" in library or "/ld-linux" in library:
        return "libc"
    return "python"


def callgrind_child(only):
    env = environment()
    for row in ROWS:
        label, bound, baseline = row[:3]
        if only and only not in label:
            continue
        for stmt in (bound, baseline):
            timer = timeit.Timer(stmt, globals=env)
            timer.timeit(options_of(row).get("warm", WARM))  # past the warm-up (see WARM)
            for number in samples_of(row):
                _benchbase.callgrind_toggle()
                timer.timeit(number)
                _benchbase.callgrind_toggle()
                _benchbase.callgrind_dump(label)
    return 0


if __name__ == "__main__":
    if "--callgrind-child" in sys.argv:
        only_word = sys.argv[sys.argv.index("--only") + 1] if "--only" in sys.argv else None
        sys.exit(callgrind_child(only_word))
    sys.exit(main())
