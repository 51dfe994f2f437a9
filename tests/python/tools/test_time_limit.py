"""The per-test time limit of every run: a test that hangs fails by name and
the run goes on, in parallel workers, with the subprocess a test waits for
killed; one whose hang keeps the limit's alarm from the interpreter is
named as the worker the shared conftest's fault-handler watchdog ends."""
import os
import subprocess
import sys
import textwrap

import pytest

from conftest import WATCHDOG_MARGIN, base_env

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

HANGING = """
    import os, signal, subprocess, sys, time

    def test_sleeps():
        time.sleep(60)

    def test_waits_for_a_child():
        subprocess.run([sys.executable, "-c", "import os, time; open(%r, 'w').write(str(os.getpid())); time.sleep(60)"])

    def test_keeps_the_alarm_away():
        signal.pthread_sigmask(signal.SIG_BLOCK, [signal.SIGALRM])
        time.sleep(60)

    def test_passes():
        pass
    """


# The hanging tests outlast the nested run's watchdog (its one-second limit
# plus WATCHDOG_MARGIN seconds), which ends the one that keeps the alarm
# away; the others' time-outs are reported long before, on a loaded machine
# too. Started first, so that the run does not wait for it at the end.
@pytest.mark.first
def test_a_test_that_hangs_fails_by_name_and_the_run_goes_on(request, tmp_path):
    assert request.config.getoption("timeout"), "the run has no time limit"
    child = tmp_path / "child.pid"
    (tmp_path / "test_hangs.py").write_text(textwrap.dedent(HANGING % str(child)))
    env = base_env(PYTHONPATH=os.pathsep.join([HERE, base_env()["PYTHONPATH"]]))
    run = subprocess.run([sys.executable, "-m", "pytest", "-q", "-p", "no:cacheprovider", "-p", "conftest", "-n", "2",
                          "--timeout=1", str(tmp_path)], cwd=tmp_path, env=env, capture_output=True, text=True,
                         timeout=120)
    out = run.stdout
    assert run.returncode == 1, out + run.stderr
    assert "3 failed, 1 passed" in out, out
    for name in ("test_sleeps", "test_waits_for_a_child"):
        assert "FAILED test_hangs.py::%s - Failed: Timeout" % name in out, out
    assert "crashed while running 'test_hangs.py::test_keeps_the_alarm_away'" in out, out
    # the child the test waited for was killed with it
    pid = int(child.read_text())
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        pass
    else:
        raise AssertionError("the child %d still runs" % pid)
