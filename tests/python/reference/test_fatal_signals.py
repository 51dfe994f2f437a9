"""A process that dies of a fatal signal while the stand-in serves an entry
names that entry on standard error first, and the signal still reaches the
handler installed before the stand-in's (the interpreter's fault handler,
which prints the Python traceback) and then ends the process as it would
have."""
import os
import signal
import textwrap

import pytest

from conftest import run_python

PROPERTY = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Properties.WrpCs_Document_CD53AA95"
MERGE = "WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_MailMerging.WrpCs_MailMerg_0CC1024E"
UNDER_ASAN = "libasan" in os.environ.get("LD_PRELOAD", "")

# A binding that hands set_Value a handle where the entry takes a record:
# the entry reads through it.
HANDLE_FOR_RECORD = """
    import ctypes, os, tzref, tazvel.mirvo
    clr = ctypes.CDLL(os.path.join(os.environ["NETCORE_WRAPPER_NETCORE_DIR_tazvel"], "netcore8.0", "libcoreclr.so"))
    entry = ctypes.c_void_p()
    assert clr.tzclr_create_delegate(b"Selvix.Tazvel.Mirvo", b"%s", b"set_Value", ctypes.byref(entry)) == 0
    prop = tzref.new_object("Tazvel.Mirvo.Properties.DocumentProperty")
    ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_void_p)(entry.value)(prop, prop)
    """ % PROPERTY

# A merge whose data source ends the process: the merge is served
# meanwhile, also after the data source reached entries of its own.
ABORT_IN_MERGE = """
    import os, tazvel.mirvo as m
    class Source(m.mailmerging.IMailMergeDataSource):
        def move_next(self):
            m.Document().mail_merge.field_merging_callback
            os.abort()
    m.Document().mail_merge.execute(Source())
    """

# The same fault outside every entry: nothing is named.
FAULT_ELSEWHERE = """
    import ctypes, tazvel.mirvo
    ctypes.string_at(0x10)
    """


@pytest.mark.parametrize("code, signum, served", [
    (HANDLE_FOR_RECORD, signal.SIGSEGV, PROPERTY + ".set_Value"),
    (ABORT_IN_MERGE, signal.SIGABRT, MERGE + ".call_000_Execute"),
    (FAULT_ELSEWHERE, signal.SIGSEGV, None),
], ids=["a handle for a record", "an abort in a merge", "a fault outside the entries"])
@pytest.mark.parametrize("fault_handler", [True, False], ids=["fault handler", "default action"])
def test_a_fatal_signal_names_the_entry_served_and_reaches_the_handler_before(code, signum, served, fault_handler):
    enable = "import faulthandler; faulthandler.enable()\n" if fault_handler else ""
    run = run_python(enable + textwrap.dedent(code))
    named = "reference runtime: %s while serving %s\n" % (signal.Signals(signum).name, served)
    if served is None:
        assert "reference runtime:" not in run.stderr, run.stderr
    else:
        assert named in run.stderr, run.stderr
    if fault_handler:
        # the interpreter's handler ran after the name was written
        fatal = "Fatal Python error: " + ("Aborted" if signum == signal.SIGABRT else "Segmentation fault")
        assert fatal in run.stderr, run.stderr
        assert served is None or run.stderr.index(named) < run.stderr.index(fatal)
        assert 'File "<string>"' in run.stderr
    if UNDER_ASAN and signum == signal.SIGSEGV:
        # the sanitizer's handler, the first installed, ends the process with its report
        assert run.returncode == 1 and "AddressSanitizer" in run.stderr, run.stderr
    else:
        assert run.returncode == -signum, (run.returncode, run.stderr)
