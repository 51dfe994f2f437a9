/*
 * Gathers the addresses of the native callbacks into arrays of untyped pointers, and defines the
 * step that advances a Python iterator for the managed side. One top-level array points to the
 * nine sub-tables, so a callback is reached by two indexes: the sub-table, then the slot. The
 * casts to void* erase the signatures, so the compiler cannot notice two swapped entries.
 */
#include "tables.h"

#include "../convert/callback_lists.h"
#include "foreign.h"
#include "collections.h"
#include "objects.h"
#include "streams.h"

int32_t fn_clbk_iter_next(PyObject* iterator, PyObject** item_out, VariantArg* out) {
    PyObject* item = PyIter_Next(iterator);
    // PyIter_Next returns null both at the end and on an exception; only the pending error tells
    // them apart.
    if (item == nullptr) return PyErr_Occurred() ? 2 : 1;
    if (!fn_conv_py_variant_to_clr_variant(item, out)) {
        // The caller gets no item on this path, so the new reference is dropped here and item_out
        // stays unwritten.
        Py_DECREF(item);
        return 2;
    }
    *item_out = item;  // the managed caller releases it when done with the value
    return 0;
}

void* m_py_read_callbacks[12] = {TZ_READ_CALLBACKS(TZ_CALLBACK_TABLE_ENTRY) nullptr};
// Slot 0 is filled by hand; the macro's entries start at slot 1.
void* m_py_write_callbacks[16] = {reinterpret_cast<void*>(&fn_write_py_sysobj),
                                  TZ_WRITE_CALLBACKS_AFTER_SYSOBJ(TZ_CALLBACK_TABLE_ENTRY) nullptr};
void* m_py_buffer_callbacks[4] = {TZ_BUFFER_CALLBACKS(TZ_CALLBACK_TABLE_ENTRY)};
void* m_py_iter_callbacks[2] = {reinterpret_cast<void*>(&fn_clbk_iter_next), nullptr};
#define TZ_ENTRY(fn) reinterpret_cast<void*>(&fn)
void* m_py_ucol_callbacks[8] = {
    TZ_ENTRY(fn_clbk_ucol_list_length),     TZ_ENTRY(fn_clbk_ucol_remove_at),    TZ_ENTRY(fn_clbk_ucol_clear),
    TZ_ENTRY(fn_clbk_ucol_sequence_length), TZ_ENTRY(fn_clbk_ucol_get_enumerator), TZ_ENTRY(fn_clbk_ucol_object_length),
    TZ_ENTRY(fn_clbk_ucol_get_unicode_bytes), nullptr,
};
void* m_py_olist_callbacks[8] = {
    TZ_ENTRY(fn_clbk_olist_get_item), TZ_ENTRY(fn_clbk_olist_set_item), TZ_ENTRY(fn_clbk_olist_add),
    TZ_ENTRY(fn_clbk_olist_insert),   TZ_ENTRY(fn_clbk_olist_remove),   TZ_ENTRY(fn_clbk_olist_contains),
    TZ_ENTRY(fn_clbk_olist_index_of), nullptr,
};
void* m_py_oseq_callbacks[4] = {
    TZ_ENTRY(fn_clbk_oseq_get_item), TZ_ENTRY(fn_clbk_oseq_contains), TZ_ENTRY(fn_clbk_oseq_index_of), nullptr,
};
#undef TZ_ENTRY
void* m_py_rawio_callbacks[14] = {
    reinterpret_cast<void*>(&fn_clbk_rawio_write),     reinterpret_cast<void*>(&fn_clbk_rawio_write_byte),
    reinterpret_cast<void*>(&fn_clbk_rawio_read),      reinterpret_cast<void*>(&fn_clbk_rawio_readbyte),
    reinterpret_cast<void*>(&fn_clbk_rawio_seek),      reinterpret_cast<void*>(&fn_clbk_rawio_truncate),
    reinterpret_cast<void*>(&fn_clbk_rawio_flush),     reinterpret_cast<void*>(&fn_clbk_rawio_close),
    reinterpret_cast<void*>(&fn_clbk_rawio_readable),  reinterpret_cast<void*>(&fn_clbk_rawio_writable),
    reinterpret_cast<void*>(&fn_clbk_rawio_seekable),  reinterpret_cast<void*>(&fn_clbk_rawio_tell),
    reinterpret_cast<void*>(&fn_clbk_rawio_length),    nullptr,
};
// All four slots hold functions, so no null ends this table and a reader must know its length.
void* m_py_tpfuncs_callbacks[4] = {
    reinterpret_cast<void*>(&fn_gettpextrabind_of),
    reinterpret_cast<void*>(&fn_gettpextratie),
    reinterpret_cast<void*>(&fn_from_obj_and_pytype),
    reinterpret_cast<void*>(&fn_from_enum_and_pytype),
};

// For example, [7][4] is fn_clbk_rawio_seek: sub-table 7 is m_py_rawio_callbacks, and seek is its
// fifth entry.
void* m_all_statconceptp_pytocsfx[10] = {
    m_py_read_callbacks, m_py_write_callbacks, m_py_buffer_callbacks, m_py_iter_callbacks,  m_py_ucol_callbacks,
    m_py_olist_callbacks, m_py_oseq_callbacks, m_py_rawio_callbacks, m_py_tpfuncs_callbacks, nullptr,
};
