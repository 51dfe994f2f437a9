// (being written)
#include "streams.h"

PyTypeObject wrpPye_tyds_StreamWrapper = [] {
    PyTypeObject type{PyVarObject_HEAD_INIT(nullptr, 0)};
    type.tp_name = "_StreamWrapper";
    type.tp_basicsize = sizeof(PyShStreamObject);
    type.tp_flags = Py_TPFLAGS_DEFAULT;
    return type;
}();

PyTypeObject wrpPye_tyds_ShlBufferView = [] {
    PyTypeObject type{PyVarObject_HEAD_INIT(nullptr, 0)};
    type.tp_name = "_ShlBufferView";
    type.tp_basicsize = sizeof(PyShlBufferView);
    type.tp_flags = Py_TPFLAGS_DEFAULT;
    return type;
}();

int wrpPye_conv_py_to_clr_stream(PyObject*, VariantArg*) { return 0; }
PyObject* wrpPye_conv_clr_to_py_stream(const VariantArg&) { return nullptr; }
bool wrpPye_uafn_stream_invalidate() { return false; }
bool wrpPye_bltp_stream_is_not_valid(std::string&) { return false; }
PyObject* fn_create_shlbuffer_view(void*, int64_t, int32_t) { return nullptr; }
int32_t fn_clbk_rawio_write(PyObject*, const void*, int32_t) { return -1; }
int32_t fn_clbk_rawio_write_byte(PyObject*, int32_t) { return -1; }
int32_t fn_clbk_rawio_read(PyObject*, void*, int32_t) { return -1; }
int32_t fn_clbk_rawio_readbyte(PyObject*) { return -2; }
int64_t fn_clbk_rawio_seek(PyObject*, int64_t, int32_t) { return -1; }
int32_t fn_clbk_rawio_truncate(PyObject*, int64_t) { return -1; }
int32_t fn_clbk_rawio_flush(PyObject*) { return -1; }
void fn_clbk_rawio_close(PyObject*) {}
int32_t fn_clbk_rawio_readable(PyObject*) { return -1; }
int32_t fn_clbk_rawio_writable(PyObject*) { return -1; }
int32_t fn_clbk_rawio_seekable(PyObject*) { return -1; }
int64_t fn_clbk_rawio_tell(PyObject*) { return -1; }
int64_t fn_clbk_rawio_length(PyObject*) { return -1; }
