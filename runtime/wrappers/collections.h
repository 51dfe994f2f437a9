// Managed collections, lists, arrays, array lists and collection bases as
// Python sequences, and the callbacks through which the managed side reads
// and writes Python lists and sequences.
#pragma once

#include <Python.h>

#include <string>

#include "../common/export.h"
#include "../convert/records.h"

extern PyTypeObject wrpPye_tyds_IColWrapper;
extern PyTypeObject wrpPye_tyds_IListWrapper;
extern PyTypeObject wrpPye_tyds_ArrayWrapper;
extern PyTypeObject wrpPye_tyds_ArrListWrapper;
extern PyTypeObject wrpPye_tyds_ColBaseWrapper;
extern PyTypeObject wrpPye_tyds_RoColBaseWrapper;

int wrpPye_conv_py_to_clr_icollection(PyObject* value, VariantArg* out);
int wrpPye_conv_py_to_clr_ilist(PyObject* value, VariantArg* out);
int wrpPye_conv_py_to_clr_array(PyObject* value, VariantArg* out);
int wrpPye_conv_py_to_clr_arrlist(PyObject* value, VariantArg* out);
int wrpPye_conv_py_to_clr_colbase(PyObject* value, VariantArg* out);
int wrpPye_conv_py_to_clr_rocolbase(PyObject* value, VariantArg* out);
PyObject* wrpPye_conv_clr_to_py_icollection(const VariantArg& value);
PyObject* wrpPye_conv_clr_to_py_ilist(const VariantArg& value);
PyObject* wrpPye_conv_clr_to_py_array(const VariantArg& value);
PyObject* wrpPye_conv_clr_to_py_arrlist(const VariantArg& value);
PyObject* wrpPye_conv_clr_to_py_colbase(const VariantArg& value);
PyObject* wrpPye_conv_clr_to_py_rocolbase(const VariantArg& value);

// The collection and list hosts' exports report the host alone; those of
// the four class wrappers report their whole state.
bool wrpPye_bltp_icollection_is_not_valid(std::string& message);
bool wrpPye_bltp_ilist_is_not_valid(std::string& message);
bool wrpPye_bltp_array_is_not_valid(std::string& message);
bool wrpPye_bltp_arrlist_is_not_valid(std::string& message);
bool wrpPye_bltp_colbase_is_not_valid(std::string& message);
bool wrpPye_bltp_rocolbase_is_not_valid(std::string& message);

// The collection functions, shared with bound collection classes.
Py_ssize_t wrpPye_bltp_icol_sq_length(PyObject* self);
PyObject* wrpPye_bltp_icol_length(PyObject* self, void* closure);
PyObject* wrpPye_bltp_icol_sq_concat(PyObject* self, PyObject* other);
PyObject* wrpPye_bltp_icol_sq_repeat(PyObject* self, Py_ssize_t count);
int wrpPye_bltp_icol_sq_contains(PyObject* self, PyObject* value);
PyObject* wrpPye_bltp_icol_count(PyObject* self, PyObject* value);
PyObject* wrpPye_bltp_icol_copy(PyObject* self, PyObject* unused);
PyObject* wrpPye_bltp_icol_contains(PyObject* self, PyObject* value);

// A bound collection class opens its method table with these.
#define TZ_COLLECTION_METHODS                                               \
    {"contains", wrpPye_bltp_icol_contains, METH_O, nullptr},               \
        {"count", wrpPye_bltp_icol_count, METH_O, nullptr},                 \
        {"copy", wrpPye_bltp_icol_copy, METH_NOARGS, nullptr}

// The managed side's view of Python lists and sequences.
TZ_EXPORT int32_t fn_clbk_ucol_list_length(PyObject* list);
TZ_EXPORT int32_t fn_clbk_ucol_remove_at(PyObject* list, int32_t index);
TZ_EXPORT int32_t fn_clbk_ucol_clear(PyObject* list);
TZ_EXPORT int32_t fn_clbk_ucol_sequence_length(PyObject* sequence);
TZ_EXPORT PyObject* fn_clbk_ucol_get_enumerator(PyObject* object);
TZ_EXPORT int32_t fn_clbk_ucol_object_length(PyObject* object);
TZ_EXPORT int32_t fn_clbk_olist_get_item(PyObject* list, int32_t index, VariantArg* out);
TZ_EXPORT int32_t fn_clbk_olist_set_item(PyObject* list, int32_t index, PyObject* item);
TZ_EXPORT int32_t fn_clbk_olist_add(PyObject* list, PyObject* item);
TZ_EXPORT int32_t fn_clbk_olist_insert(PyObject* list, int32_t index, PyObject* item);
TZ_EXPORT int32_t fn_clbk_olist_remove(PyObject* list, PyObject* item);
TZ_EXPORT int32_t fn_clbk_olist_contains(PyObject* list, PyObject* item);
TZ_EXPORT int32_t fn_clbk_olist_index_of(PyObject* list, PyObject* item);
TZ_EXPORT int32_t fn_clbk_oseq_get_item(PyObject* sequence, int32_t index, VariantArg* out);
TZ_EXPORT int32_t fn_clbk_oseq_contains(PyObject* sequence, PyObject* item);
TZ_EXPORT int32_t fn_clbk_oseq_index_of(PyObject* sequence, PyObject* item);
