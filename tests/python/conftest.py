"""Shared fixtures: the build tree, fresh interpreter runs, the probe modules."""
import faulthandler
import gc
import os
import subprocess
import sys
import textwrap

import pytest

BUILD = os.environ.get("TAZVEL_BUILD_DIR") or os.path.join(os.path.dirname(__file__), "..", "..", "build")
BUILD = os.path.abspath(BUILD)
TESTMODS = os.path.join(BUILD, "testmods")
PYTHON_DIR = os.path.join(BUILD, "python")
RUNTIME_ROOT = os.path.join(BUILD, "runtime")
RUNTIME_DIR = os.path.join(RUNTIME_ROOT, "netcore8.0")
ASSEMBLY_ROOT = os.path.join(BUILD, "assemblies")

for path in (PYTHON_DIR, TESTMODS):
    if path not in sys.path:
        sys.path.insert(0, path)
# The in-process tests start the host from the build tree too.
os.environ.setdefault("NETCORE_WRAPPER_NETCORE_DIR_tazvel", RUNTIME_ROOT)
os.environ.setdefault("NETCORE_WRAPPER_ASSEMBLY_DIR_tazvel", ASSEMBLY_ROOT)


@pytest.hookimpl(tryfirst=True)
def pytest_runtest_setup(item):
    """Before each test (its fixtures included): what the tests before it left
    is collected, and what survives (the bound modules' types, the session's
    fixtures) is frozen, so the collections the test makes, its own
    gc.collect() included, walk only the objects it made. Walking the whole
    bound heap at every collection is most of the time of a run."""
    gc.collect()
    gc.freeze()


WATCHDOG_MARGIN = 15


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_protocol(item, nextitem):
    """The time limit (--timeout) fails a test that hangs by an alarm the
    interpreter handles between its instructions. One that hangs in native
    code holding the interpreter lock never gets there: past the limit, by
    the limit again and at least WATCHDOG_MARGIN seconds (the time a loaded
    machine may take to report the alarm's failure), the fault handler's
    own thread dumps every thread's stack and ends the worker, which the
    parallel run reports as a crash while running that test."""
    limit = item.config.getoption("timeout", None)
    if limit:
        faulthandler.dump_traceback_later(limit + max(limit, WATCHDOG_MARGIN), exit=True)
    try:
        yield
    finally:
        if limit:
            faulthandler.cancel_dump_traceback_later()


def pytest_configure(config):
    config.addinivalue_line("markers", "first: a long test, started before the others so that the parallel run "
                                       "does not wait for it at the end")
    # A process that dies of a fatal signal while the stand-in serves an
    # entry: the stand-in writes the entry's name where the fault handler
    # writes its traceback, a copy of standard error made before any test's
    # output is captured (what a test writes there dies with the process).
    # The copy is this process's own: a process it starts does not take it.
    os.environ["TZREF_FATAL_FD"] = "%d@%d" % (os.dup(2), os.getpid())


def pytest_collection_modifyitems(items):
    """The long tests first (the order is the same in every worker)."""
    items.sort(key=lambda item: item.get_closest_marker("first") is None)


def base_env(**changes):
    """The environment of ./dev run plus the test modules; None removes a variable."""
    env = dict(os.environ)
    env["PYTHONPATH"] = os.pathsep.join([PYTHON_DIR, TESTMODS])
    env["NETCORE_WRAPPER_NETCORE_DIR_tazvel"] = RUNTIME_ROOT
    env["NETCORE_WRAPPER_ASSEMBLY_DIR_tazvel"] = ASSEMBLY_ROOT
    for name in [k for k in env if k.startswith("TZREF_") or k == "COREHOST_TRACE"]:
        del env[name]
    for key, value in changes.items():
        if value is None:
            env.pop(key, None)
        else:
            env[key] = value
    return env


class Run:
    def __init__(self, completed):
        self.returncode = completed.returncode
        # decoded without newline translation: trace lines end in "\r\n"
        self.stdout = completed.stdout.decode("utf-8", "replace")
        self.stderr = completed.stderr.decode("utf-8", "replace")

    def check(self):
        assert self.returncode == 0, f"exit {self.returncode}\nstdout:\n{self.stdout}\nstderr:\n{self.stderr}"
        return self


def run_python(code, **env_changes):
    """Runs code in a fresh interpreter (one managed runtime per process)."""
    completed = subprocess.run(
        [sys.executable, "-c", textwrap.dedent(code)],
        env=base_env(**env_changes),
        capture_output=True,
        timeout=120,
    )
    return Run(completed)


@pytest.fixture(scope="session")
def probe():
    """The probe module with the host started in this process."""
    import _probe_a

    _probe_a.start()
    return _probe_a


@pytest.fixture
def tzref(probe):
    import tzref as control

    control.clear_throws()
    control.clear_answer_types()
    control.log_clear()
    yield control
    control.clear_throws()
    control.clear_answer_types()
    control.log_enable(False)


@pytest.fixture
def no_leaks(tzref):
    """Live handles must come back to their starting count."""
    import gc

    gc.collect()
    before = tzref.live_handles()
    bad = tzref.counter("bad_frees")
    yield
    gc.collect()
    assert tzref.live_handles() == before
    assert tzref.counter("bad_frees") == bad


def resizable(buffer):
    """True when no view of the bytearray is held any more."""
    try:
        buffer.append(0)
    except BufferError:
        return False
    buffer.pop()
    return True


def clearing_ints(target, *values):
    """Fills target with fresh ints (of an int subclass) that only target
    holds; the integer converters ask whether such an int is an enumeration
    member, and that question (its type's __class__) clears target first,
    which frees them all."""
    import enum

    class Clears(type):
        @property
        def __class__(cls):
            target.clear()
            return type(enum.Enum)

    cls = Clears("ClearingInt", (int,), {})
    target[:] = [cls(value) for value in values]
    return target


@pytest.fixture(scope="session")
def mirvo(probe):
    """The document module, imported into the running test process."""
    import tazvel.mirvo

    return tazvel.mirvo


@pytest.fixture(scope="session")
def vistrel(probe):
    """The graphics module, imported into the running test process."""
    import tazvel.vistrel

    return tazvel.vistrel


@pytest.fixture
def managed(tzref, mirvo):
    """managed(cls, type_name): a new managed object of the named managed type
    (default: the class's root-namespace name) wrapped in the bound class cls."""
    import _wrapprobe

    def make(cls, type_name=None):
        name = type_name or "Tazvel.Mirvo." + cls.__name__
        return _wrapprobe.wrap_sealed(tzref.new_object(name), cls)

    return make


# The helper methods every bound class carries, in method-table order.
HELPERS = ["_type_of", "_cast_to", "_cast_from", "_reinterpret_obj", "_cast_as", "_is_assignable", "get_type",
           "_velqoru_asserttp"]


@pytest.fixture
def logged(tzref):
    """The reference runtime with its call log on and empty."""
    tzref.log_enable(True)
    tzref.log_clear()
    return tzref


def logged_calls(tzref, cls):
    """The logged entries of one interop class, without the class name."""
    prefix = cls + "."
    return [entry[len(prefix):] for entry in tzref.log() if entry.startswith(prefix)]


class Claims:
    """A sequence whose length says how many of its endless items to read."""

    def __init__(self, length):
        self.length = length

    def __len__(self):
        return self.length

    def __getitem__(self, index):
        return "s%d" % index


def reverse_outcome(tzref):
    """What the last reverse call gave back: status, out cells or error, kept cells."""
    entry = [e for e in tzref.log() if e.startswith("Tazvel.Reference.ReverseCall.")][-1]
    return entry[entry.index("(") + 1:-1]


def own_attributes(cls):
    """The type's own members, without the markers of bound types."""
    markers = {"_tazvel_clr_host", "_velqoru_handle"}
    return [name for name in vars(cls) if not name.startswith("__") and name not in markers]


@pytest.fixture
def graphics(monkeypatch):
    """A stand-in graphics module whose Color is the probe module's value type."""
    import types

    import _wrapprobe

    fake = types.ModuleType("tazvel.vistrel")
    fake.Color = _wrapprobe.Color
    monkeypatch.setitem(sys.modules, "tazvel.vistrel", fake)
    return fake


def handle_of(obj):
    """The managed handle a bound object holds (borrowed: the object keeps it)."""
    import _wrapprobe

    return _wrapprobe.variant(obj)[1]


def push_objects(tzref, target, type_name, texts):
    """Gives a managed collection or node new items of a managed type, one per
    text (the text is the item's repr); returns the target."""
    items = [tzref.new_object(type_name, text) for text in texts]
    tzref.push_items(handle_of(target), [("object", item) for item in items])
    for item in items:
        tzref.free_handle(item)
    return target


def assert_assignment_refused(tzref, obj, prop, value, error, message=None):
    """Assigning value to obj.prop (deleting it for the value "DELETE") fails
    with error, its text matching message, and no managed setter is reached."""
    tzref.log_enable(True)
    tzref.log_clear()
    with pytest.raises(error, match=message):
        if isinstance(value, str) and value == "DELETE":
            delattr(obj, prop)
        else:
            setattr(obj, prop, value)
    assert not [e for e in tzref.log() if ".set_" in e]


def assert_bounded_items(collection, count):
    """The item slot of a bound collection of count items: no length, an end
    the managed indexer reports, indices beyond 32 bits refused first."""
    for index in (count, -1):
        with pytest.raises(IndexError, match=r"^list index out of range$"):
            collection[index]
    with pytest.raises(OverflowError, match=r"^the index \(2147483648\) is out of the INT32 range$"):
        collection[2**31]
    with pytest.raises(TypeError):
        len(collection)


def guard_outcomes(setup, hidden):
    """Runs setup (after `import tazvel.mirvo as m`; it fills the list
    `attempts` with callables) in a fresh interpreter with the entries hidden;
    per attempt None when it worked, else the (message, cause) texts of the
    TypeError it raised."""
    out = run_python("import tazvel.mirvo as m\nattempts = []\n" + textwrap.dedent(setup) + """
for attempt in attempts:
    try:
        attempt()
        print("usable")
    except TypeError as error:
        print(error, "|", error.__cause__)
""", TZREF_HIDE=hidden)
    out.check()
    return [None if line == "usable" else tuple(line.split(" | ", 1)) for line in out.stdout.splitlines()]


def assert_types_guarded(namespace, names, hidden, chained):
    """With the entry hidden, each named class of the namespace (a path below
    the module root) refuses its type-level entries and its creation."""
    outcomes = guard_outcomes(f"""
        for name in {names!r}:
            cls = getattr(m.{namespace}, name)
            attempts += [cls._type_of, lambda cls=cls: cls._is_assignable(None), lambda cls=cls: cls.__new__(cls)]
        """, hidden)
    assert len(outcomes) == 3 * len(names)
    assert_guarded(outcomes, hidden, chained)


def guard_state(outcome, hidden):
    """What one attempt of guard_outcomes met with the entry hidden: "usable",
    "own" (the hidden entry's binding message, no cause) or "chained" (the
    dependency's message over the hidden entry's); any other failure text
    fails the assertion."""
    if outcome is None:
        return "usable"
    missing = f"Method '{hidden.rsplit('.', 1)[1]}' not found"
    message, cause = outcome
    if message == "one or more refereced type is not initialized":
        assert missing in cause, outcome
        return "chained"
    assert missing in message and cause == "None", outcome
    return "own"


def assert_guarded(outcomes, hidden, chained):
    """Every attempt failed: with the dependency message over the hidden
    entry's when chained, else with the hidden entry's own and no cause."""
    for outcome in outcomes:
        assert outcome is not None, "an attempt worked"
        assert guard_state(outcome, hidden) == ("chained" if chained else "own"), outcome


def guard_states(names, hidden):
    """With the entry hidden, per named type (a path below the module root)
    what its type-level entries do: "usable", "own" (its own binding message,
    no cause) or "chained" (the dependency's message under "one or more
    refereced type is not initialized")."""
    outcomes = guard_outcomes(f"""
        import functools
        for name in {names!r}:
            cls = functools.reduce(getattr, name.split("."), m)
            attempts += [cls._type_of, lambda cls=cls: cls._is_assignable(None)]
        """, hidden)
    assert len(outcomes) == 2 * len(names)
    states = {}
    for index, name in enumerate(names):
        first, again = outcomes[2 * index:2 * index + 2]
        assert again == first, (name, first, again)
        states[name] = guard_state(first, hidden)
    return states
