"""Each extension module exports only its initialisation function and the named callbacks."""
import glob
import os
import subprocess

import pytest

from conftest import BUILD

CALLBACKS = {
    "on_clr_exception", "fn_catch_and_clear_py_error", "fn_create_u16_buffer", "fn_conv_clr_string_to_py_string",
    "fn_conv_clr_string_to_py_unraisable", "fn_conv_clr_bytes_to_py_bytes", "fn_get_py_none", "fn_xinc_ref",
    "fn_xdec_ref", "fn_intern_from_string",
    "fn_read_py_string", "fn_read_py_bool", "fn_read_py_vers_long", "fn_read_py_double",
    "fn_write_py_bool", "fn_write_py_long", "fn_write_py_ulong", "fn_write_py_longlong", "fn_write_py_ulonglong",
    "fn_write_py_double", "fn_write_py_char",
    "fn_get_sizeof_py_byffer", "fn_create_py_byffer", "fn_read_py_buffer", "fn_release_py_buffer",
    "fn_clbk_ucol_get_unicode_bytes",
    "fn_read_py_decimal", "fn_read_py_decimal_tuple", "fn_read_py_vers_datetime", "fn_read_py_vers_date",
    "fn_read_py_vers_time", "fn_read_py_datetimedelta", "fn_read_py_guid",
    "fn_write_py_decimal", "fn_write_py_date_time", "fn_write_py_date_time_offset", "fn_write_py_datetimedelta",
    "fn_write_py_timezone", "fn_write_py_guid", "fn_write_py_sysversion",
}

# The binding modules also export the callbacks of the wrapper runtime.
WRAPPER_CALLBACKS = {
    "fn_write_py_sysobj", "fn_clbk_iter_next", "fn_gettpextrabind_of", "fn_gettpextratie",
    "fn_from_obj_and_pytype", "fn_from_enum_and_pytype",
    "fn_clbk_ucol_list_length", "fn_clbk_ucol_remove_at", "fn_clbk_ucol_clear", "fn_clbk_ucol_sequence_length",
    "fn_clbk_ucol_get_enumerator", "fn_clbk_ucol_object_length",
    "fn_clbk_olist_get_item", "fn_clbk_olist_set_item", "fn_clbk_olist_add", "fn_clbk_olist_insert",
    "fn_clbk_olist_remove", "fn_clbk_olist_contains", "fn_clbk_olist_index_of",
    "fn_clbk_oseq_get_item", "fn_clbk_oseq_contains", "fn_clbk_oseq_index_of",
    "fn_clbk_rawio_write", "fn_clbk_rawio_write_byte", "fn_clbk_rawio_read", "fn_clbk_rawio_readbyte",
    "fn_clbk_rawio_seek", "fn_clbk_rawio_truncate", "fn_clbk_rawio_flush", "fn_clbk_rawio_close",
    "fn_clbk_rawio_readable", "fn_clbk_rawio_writable", "fn_clbk_rawio_seekable", "fn_clbk_rawio_tell",
    "fn_clbk_rawio_length",
}

CORE_MODULES = sorted(glob.glob(os.path.join(BUILD, "python", "tazvel", "halvex*.so")) +
                      glob.glob(os.path.join(BUILD, "testmods", "_probe_*.so")))
BINDING_MODULES = sorted(glob.glob(os.path.join(BUILD, "testmods", "_wrapprobe*.so")))
MODULES = CORE_MODULES + BINDING_MODULES


def dynamic_symbols(path):
    out = subprocess.run(["nm", "-D", "--defined-only", path], capture_output=True, text=True, check=True).stdout
    return [line.split() for line in out.splitlines() if line.strip()]


@pytest.mark.parametrize("path", MODULES, ids=os.path.basename)
def test_exports(path):
    symbols = dynamic_symbols(path)
    assert not [s for s in symbols if s[1] == "u"], "process-wide unique symbols merge module singletons"
    names = {s[2] for s in symbols}
    init = "PyInit_" + os.path.basename(path).split(".")[0]
    expected = CALLBACKS | (WRAPPER_CALLBACKS if path in BINDING_MODULES else set())
    assert names - expected == {init}
    assert expected <= names


def test_no_libpython_link():
    for path in MODULES:
        needed = subprocess.run(["readelf", "-d", path], capture_output=True, text=True, check=True).stdout
        assert "libpython" not in needed
