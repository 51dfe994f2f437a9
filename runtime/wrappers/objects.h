// Wrapper instances: the base slots every bound type shares, the Python
// object to System.Object conversion, the wrapping of managed results and
// the type functions the managed side calls.
#pragma once

#include <Python.h>
#include <structmember.h>

#include "../common/export.h"
#include "../convert/records.h"

// ------------------------------------------------ classes and value types

void wrapClrObject_tp_dealloc(PyObject* self);
void wrapClrStruct_tp_dealloc(PyObject* self);
PyObject* wrapClrObject_tp_str(PyObject* self);
PyObject* wrapClrStruct_tp_str(PyObject* self);
Py_hash_t wrapClrObject_tp_hash(PyObject* self);
Py_hash_t wrapClrStruct_tp_hash(PyObject* self);
PyObject* wrapClrObject_tp_richcompare(PyObject* self, PyObject* other, int op);
PyObject* wrapClrStruct_tp_richcompare(PyObject* self, PyObject* other, int op);
int wrapClrObject_tp_init_fault(PyObject* self, PyObject* args, PyObject* kwargs);
PyObject* wrapClrObject_get_type(PyObject* self, PyObject* unused);
PyObject* wrapClrStruct_get_type(PyObject* self, PyObject* unused);
PyObject* wrapPySealTp_velqoru_asserttp(PyObject* cls, PyObject* unused);

inline void* fn_handle_of(PyObject* self) { return reinterpret_cast<PySealTpObject*>(self)->handle; }

// ---------------------------------------------------------------- interfaces

void wrapPyDerivlTp_tp_dealloc(PyObject* self);
int wrapPyDerivlTp_tp_traverse(PyObject* self, visitproc visit, void* arg);
int wrapPyDerivlTp_tp_clear(PyObject* self);
PyObject* wrapPyDerivlTp_tp_str(PyObject* self);
Py_hash_t wrapPyDerivlTp_tp_hash(PyObject* self);
PyObject* wrapPyDerivlTp_tp_richcompare(PyObject* self, PyObject* other, int op);
// __dictoffset__ and __weaklistoffset__ of the interface types' specs.
extern PyMemberDef wrapPyDerivlTp_tp_members[];

PyObject* super_rightmost_of(PyTypeObject* type, PyObject* object);
PyObject* PyShRightmostSuper_Repr(PyTypeObject* type, PyObject* object);
Py_hash_t PyShRightmostSuper_Hash(PyTypeObject* type, PyObject* object);
PyObject* PyShRightmostSuper_RichCompare(PyTypeObject* type, PyObject* object, PyObject* other, int op);
int PyShRightmostSuper_Init(PyTypeObject* type, PyObject* object, PyObject* args, PyObject* kwargs);

// --------------------------------------------------------------- conversions

// Any Python value as a managed System.Object argument.
int fn_conv_py_variant_to_clr_variant(PyObject* object, VariantArg* out);

// Managed results; the handle is always consumed.
PyObject* fn_conv_clr_sealtp_to_py_sealtp(void* handle, PyTypeObject* type);
PyObject* fn_conv_clr_derivltp_to_py_derivltp(void* handle, PyTypeObject* type);
// A result record that carries a Python object, not a handle: kind 2 lends it
// (answered as a new reference), kind 6 hands it over with its reference (None
// for a null one). Any kind but these and the two handle kinds fails with
// SystemError. True when the record was answered so (*out is the object, or
// null with the error); false for a handle.
bool fn_record_object_result(const VariantArg& value, PyObject** out);
PyObject* fn_conv_clr_twinorgntp_to_py_twinorgntp(const VariantArg& value, PyTypeObject* type);
PyObject* fn_conv_clr_twinorgntp_to_py_twinorgntp_of_externtp(const VariantArg& value, PyTypeObject* type);
PyObject* fn_conv_clr_icnpt_to_py_icnpt(const VariantArg& value, PyTypeObject* type);
PyObject* fn_py_return_none();

// The converter pair of a retired per-type capsule interface.
int wrapClrObject_conv_py_to_clr_capsifc(PyObject* value, VariantArg* out);
PyObject* wrapClrObject_conv_clr_to_py_capsifc(const void* unused);

// ------------------------------------------------------------ type functions

// The kinds of bound type a lookup by name accepts.
enum BoundTypeKind : unsigned {
    kBoundStatic = 1,     // a class or value type: the static type of that full name
    kBoundInterface = 2,  // an interface Python classes implement: the heap type its module made from its spec
    kBoundEnum = 4,       // an enumeration: the class its module built
};

// The bound type a names vector {module, type, nested types ..., null}
// names, looked up at each call: a new reference, or null with the
// lookup's error, or with TypeError "<module>.<type> must be the module's
// bound type, not <repr>" when something else stands under the name (a
// Python class, another bound type, a type of another kind). The callers
// read or write the layout of the type's instances, so only the type the
// module made under that full name will do.
PyObject* fn_import_bound_type(PyObject* const* names, unsigned kinds);

// {module, type, null} name paths of the graphics value types, by the
// index the managed side passes: Color, RectangleF, Size, Rectangle,
// SizeF, PointF, Point.
inline constexpr int kForeignTypeNameCount = 7;
extern PyObject** PyWrpIdUcsbTpNamesGlobAreaFrm[kForeignTypeNameCount];
// How many of the name paths the module offers the managed side (the
// document module all seven, the graphics module none).
extern const int tz_foreign_type_count;
extern PyObject*** PyWrpIdUcsbTpNamesGlobAreaSign;
void fn_fill_foreign_type_names();

TZ_EXPORT void* fn_gettpextrabind_of(int32_t index, int32_t flag, PyObject** out);
TZ_EXPORT void* fn_gettpextratie(PyObject** names, int32_t flag, PyObject** out);
TZ_EXPORT PyObject* fn_from_obj_and_pytype(PyObject** names, const VariantArg* value);
TZ_EXPORT PyObject* fn_from_enum_and_pytype(PyObject** names, PyObject* value);
