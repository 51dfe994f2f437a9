// The protocol wrappers of managed objects seen only through IDisposable,
// IEnumerator or IEnumerable, with their hosts and converters.
#pragma once

#include <Python.h>

#include <string>

#include "../convert/records.h"
#include "host.h"

extern PyTypeObject wrpPye_tyds_IDisposableWrapper;
extern PyTypeObject wrpPye_tyds_IterWrapper;
extern PyTypeObject wrpPye_tyds_IterableWrapper;

// Hosts (slot order as their managed classes bind them).
const HostBase& PyHost_ph_Disposable();
const HostBase& PyHost_ph_Iter();
const HostBase& PyHost_ph_Iterable();

// Validity checks (TypeError when unusable) and exports (no exception).
bool wrpPye_uafn_idisposable_invalidate();
bool wrpPye_uafn_iter_invalidate();
bool wrpPye_uafn_iterable_invalidate();
bool wrpPye_bltp_idisposable_is_not_valid(std::string& message);
bool wrpPye_bltp_iter_is_not_valid(std::string& message);
bool wrpPye_bltp_iterable_is_not_valid(std::string& message);

int wrpPye_conv_py_to_clr_idisposable(PyObject* value, VariantArg* out);
int wrpPye_conv_py_to_clr_iter(PyObject* value, VariantArg* out);
int wrpPye_conv_py_to_clr_iterable(PyObject* value, VariantArg* out);
PyObject* wrpPye_conv_clr_to_py_idisposable(const VariantArg& value);
PyObject* wrpPye_conv_clr_to_py_iter(const VariantArg& value);
PyObject* wrpPye_conv_clr_to_py_iterable(const VariantArg& value);

// The iterator slot of managed enumerables (also used by bound classes
// that are enumerable without an element type).
PyObject* wrpPye_bltp_iterable_iter(PyObject* self);

// The context-manager methods of disposables and enumerators.
PyObject* wrpPye_bltp_idisposable_enter(PyObject* self, PyObject* unused);
PyObject* wrpPye_bltp_idisposable_exit(PyObject* self, PyObject* args);

// The pair as method-table entries: __enter__ answers the object, __exit__
// disposes the managed object and keeps the handle.
#define TZ_DISPOSABLE_METHODS                                                  \
    {"__enter__", wrpPye_bltp_idisposable_enter, METH_NOARGS, nullptr},       \
        {"__exit__", wrpPye_bltp_idisposable_exit, METH_VARARGS, nullptr}
