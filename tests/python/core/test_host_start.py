"""Starting, joining and shutting down the managed runtime, each case in a fresh process."""
import json
import os

import pytest

from conftest import ASSEMBLY_ROOT, BUILD, RUNTIME_DIR, run_python

INFO = """
import json, _probe_a
try:
    _probe_a.start({args})
    result = {{"ok": True}}
except Exception as error:
    result = {{"ok": False, "type": type(error).__name__, "text": str(error)}}
result["info"] = _probe_a.host_info()
result["bind"] = _probe_a.try_create_delegate(
    "Selvix.Tazvel.ProbeA", "Tazvel.Braxil.Interop.ObjectHost", "Dispose")
print(json.dumps(result))
"""


def start(args="", **env):
    run = run_python(INFO.format(args=args), **env).check()
    return json.loads(run.stdout.strip().splitlines()[-1])


def test_start_from_environment_folders():
    result = start()
    assert result["ok"], result
    info = result["info"]
    assert info["runtime_folder"] == RUNTIME_DIR
    folders = info["assembly_paths"].split(":")
    assert folders[-1] == RUNTIME_DIR
    assert set(folders[:-1]) == {os.path.join(ASSEMBLY_ROOT, name) for name in os.listdir(ASSEMBLY_ROOT)}
    assert info["domain_ready"] and info["first_load"]
    assert result["bind"] == 0


def test_domain_properties_and_single_initialize():
    run = run_python(
        """
        import _probe_a, _probe_b, tzref
        _probe_a.start()
        _probe_b.start()
        b = _probe_b.host_info()
        print(b["first_load"], b["domain_ready"], tzref.counter("initialize"))
        for key in ("TRUSTED_PLATFORM_ASSEMBLIES", "APP_PATHS", "APP_NI_PATHS",
                    "NATIVE_DLL_SEARCH_DIRECTORIES", "AppDomainCompatSwitch"):
            print(repr(tzref.domain_property(key)))
        print(repr(_probe_a.host_info()["assembly_paths"]))
        """
    ).check()
    lines = run.stdout.splitlines()
    assert lines[0] == "False True 1"
    tpa, app, ni, native, switch, paths = lines[1:7]
    assert tpa == "''"
    assert app == ni == native == paths
    assert switch == "'UseLatestBehaviorWhenTFMNotSpecified'"


def test_only_the_first_loader_shuts_down_once(tmp_path):
    events = tmp_path / "events"
    run = run_python(
        """
        import _probe_a, _probe_b
        _probe_a.start()
        _probe_b.start()
        """,
        TZREF_EVENTS=str(events),
        COREHOST_TRACE="1",
    ).check()
    lines = [line.split()[1] for line in events.read_text().splitlines()]
    assert lines.count("initialize") == 1
    assert lines.count("shutdown") == 1
    assert run.stdout.count("Shutdowning .NET Core host...\r\n") == 1
    assert ".NET Core host is down: 0\r\n" in run.stdout
    # the joining module probes by file name and finds the loaded copy
    assert run.stdout.count("Using existed module...\r\n") == 1


def test_the_domain_is_shut_down_on_request_once_and_by_its_first_loader_only(tmp_path):
    events = tmp_path / "events"
    run = run_python(
        """
        import _probe_a, _probe_b
        print(_probe_a.try_shutdown())  # not started yet
        _probe_a.start()
        _probe_b.start()
        print(_probe_b.try_shutdown(), _probe_b.host_info()["domain_ready"])  # joined: nothing to shut down
        print(_probe_a.try_shutdown(), _probe_a.host_info()["domain_ready"], _probe_a.try_shutdown())
        """,
        TZREF_EVENTS=str(events),
        COREHOST_TRACE="1",
    ).check()
    printed = [line for line in run.stdout.replace("\r\n", "\n").splitlines() if line.startswith(("-", "0"))]
    assert printed == ["-1", "0 False", "0 False -1"], run.stdout
    # the requested shutdown is the only one: none runs at exit any more
    assert [line.split()[1] for line in events.read_text().splitlines()].count("shutdown") == 1
    assert run.stdout.count("Shutdowning .NET Core host...\r\n") == 1


def test_the_bridge_hosts_bind_one_more_method_into_a_slot():
    run = run_python(
        """
        import _probe_a
        _probe_a.start()
        print(_probe_a.rebind("exchange", "GetTypeName", 0))
        print(_probe_a.rebind("object", "ToStringOfObj", 0))
        print(_probe_a.rebind("exchange", "NoSuchMethod", 0))
        print(_probe_a.rebind("object", "NoSuchMethod", 1))
        """,
    ).check()
    lines = run.stdout.strip().splitlines()[-4:]
    missing = ("While initializing the host for the 'Tazvel.Braxil.Interop.%s (Assembly=Selvix.Tazvel.ProbeA)' type, "
               "an error occurred - Method 'NoSuchMethod' not found (error=-2146233069)")
    assert lines[:2] == ["(True, '', '')", "(True, '', True)"]
    assert lines[2] == "(False, %r, '')" % (missing % "ExchangeHost")
    # the object host is not valid any more
    assert lines[3] == "(False, %r, False)" % (missing % "ObjectHost")


def test_no_environment_uses_executable_folder():
    result = start(NETCORE_WRAPPER_NETCORE_DIR_tazvel=None, NETCORE_WRAPPER_ASSEMBLY_DIR_tazvel=None)
    assert not result["ok"]
    assert result["text"] == "DynamicLibrary::load"
    info = result["info"]
    assert info["runtime_folder"] == info["assembly_paths"] == os.path.dirname(info["exe_path"])
    assert result["bind"] == -1


@pytest.mark.parametrize(
    "env, text",
    [
        ({"TZREF_LOAD_RESULT": "0"}, "init coreclr wap"),
        ({"NETCORE_WRAPPER_NETCORE_DIR_tazvel": os.path.join(BUILD, "runtime-variants", "noshutdown")},
         "No such symbol: coreclr_wrap_shutdown"),
    ],
)
def test_start_failing_after_load_leaves_no_usable_host(env, text):
    run = run_python(
        """
        import _probe_a
        for attempt in range(2):
            try:
                _probe_a.start()
            except RuntimeError as error:
                print(error)
        print(_probe_a.try_create_delegate("Selvix.Tazvel.ProbeA", "Tazvel.Braxil.Interop.ObjectHost", "Dispose"))
        """,
        **env,
    ).check()
    assert run.stdout.splitlines() == [text, text, "-1"]


def test_failed_domain_creation_reports_every_property():
    result = start(TZREF_INITIALIZE_RESULT="0x80131500")
    assert not result["ok"] and result["type"] == "RuntimeError"
    paths = result["info"]["assembly_paths"]
    exe = result["info"]["exe_path"]
    assert result["text"] == (
        f"coreclr_initialize failed (0x80131500) [<APP_DOMAIN_NAME>='TazvelCLRHostDomain',"
        f"<HOST_EXE_PATH>='{exe}',<TRUSTED_PLATFORM_ASSEMBLIES>='',<APP_PATHS>='{paths}',"
        f"<APP_NI_PATHS>='{paths}',<NATIVE_DLL_SEARCH_DIRECTORIES>='{paths}',"
        f"<AppDomainCompatSwitch>='UseLatestBehaviorWhenTFMNotSpecified']"
    )
    assert not result["info"]["domain_ready"]
    assert result["bind"] == -1


def test_debug_start_loads_debug_library_and_debug_folders(tmp_path):
    (tmp_path / "mirvo" / "debug").mkdir(parents=True)
    (tmp_path / "halvex").mkdir()
    run = run_python(
        """
        import _probe_a
        try:
            _probe_a.start(None, True)
        except TypeError as error:
            print(error)
        info = _probe_a.host_info()
        print(info["debug"], info["assembly_paths"])
        """,
        NETCORE_WRAPPER_ASSEMBLY_DIR_tazvel=str(tmp_path),
        COREHOST_TRACE="1",
    ).check()
    assert f"Loading: '{RUNTIME_DIR}/libtazvel.embed.coreclrwrap.debug.so'\r\n" in run.stdout
    assert f"\nTrue {tmp_path}/mirvo/debug:{RUNTIME_DIR}\n" in run.stdout
    # the probe assembly is in neither folder, so binding the bridge fails
    assert "Method 'GetTypeName' not found (error=-2147024894)\n" in run.stdout


def test_tracing_lines():
    run = run_python("import _probe_a; _probe_a.start()", COREHOST_TRACE="2").check()
    lines = run.stdout.split("\r\n")
    assert lines[0] == "CLR host tracing enabled"
    assert lines[1] == "Initializing .NET Core host..."
    assert f"NETCORE_DIR: '{RUNTIME_DIR}'" in lines
    assert ".NET Core host ready." in lines and "Default AppDomain ready." in lines
    assert run_python("import _probe_a; _probe_a.start()", COREHOST_TRACE="0").check().stdout == ""
