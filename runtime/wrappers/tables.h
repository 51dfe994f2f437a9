// The static callback tables the binding modules hand to the managed side,
// in their fixed order (positions and terminators are the contract).
#pragma once

#include <Python.h>

#include "../common/export.h"
#include "../convert/records.h"

extern void* m_py_read_callbacks[12];
extern void* m_py_write_callbacks[16];
extern void* m_py_buffer_callbacks[4];
extern void* m_py_iter_callbacks[2];
extern void* m_py_ucol_callbacks[8];
extern void* m_py_olist_callbacks[8];
extern void* m_py_oseq_callbacks[4];
extern void* m_py_rawio_callbacks[14];
extern void* m_py_tpfuncs_callbacks[4];
// The nine sub-tables, then a null word.
extern void* m_all_statconceptp_pytocsfx[10];

// Iterator step: 0 item (its reference handed out), 1 exhausted, 2 error.
TZ_EXPORT int32_t fn_clbk_iter_next(PyObject* iterator, PyObject** item_out, VariantArg* out);
