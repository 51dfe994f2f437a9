// cast, as_of, is_assignable, is_typeof_eq and type_of: casting and testing
// wrapper objects of any binding module through the helper methods every
// bound type carries.
#include "cast_api.h"

#include "../../runtime/convert/bridge.h"
#include "../../runtime/convert/identifiers.h"
#include "../../runtime/convert/scalar.h"
#include "../../runtime/convert/tolmu.h"

// Method names that the functions below look up on bound types and objects. They start out null
// and must hold str objects before a cast or test runs.
PyObject* PyWrpIdCastMeth_CastTo = nullptr;
PyObject* PyWrpIdCastMeth_CastFrom = nullptr;
PyObject* PyWrpIdCastMeth_CastAs = nullptr;
PyObject* PyWrpIdCastMeth_ReInterpretObj = nullptr;
PyObject* PyWrpIdCastMeth_IsAssignable = nullptr;

namespace {

// A borrowed or owned reference that is released on every path.
class Ref {
public:
    Ref() = default;
    // Takes over the reference without raising its count, so a borrowed one passed here would be
    // released once too often.
    explicit Ref(PyObject* owned) : object_(owned) {}
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    ~Ref() { Py_XDECREF(object_); }
    void reset(PyObject* owned) {
        Py_XDECREF(object_);
        object_ = owned;
    }
    PyObject* get() const { return object_; }
    // Hands the reference to the caller, who must drop it; the destructor then finds null and does
    // nothing.
    PyObject* release() {
        PyObject* object = object_;
        object_ = nullptr;
        return object;
    }
    explicit operator bool() const { return object_ != nullptr; }

private:
    PyObject* object_ = nullptr;
};

bool check_two_arguments(PyObject* args, const char* name) {
    if (PyTuple_GET_SIZE(args) == 2) return true;
    PyErr_Format(PyExc_TypeError, "%s() takes exactly 2 positional arguments (%i given)", name,
                 static_cast<int>(PyTuple_GET_SIZE(args)));
    return false;
}

// The wrapper object to use in place of obj: itself, or the managed value
// of an enumeration member (kept alive by the caller's Ref).
struct Source {
    // Borrowed from the argument tuple or from temporary, so it must not be used after this struct
    // is gone.
    PyObject* object = nullptr;
    Ref temporary;
};

// Stores the new reference in temporary and points object at the same value. The returned pointer
// is borrowed and serves callers as a success test; on null the source is unchanged and the
// exception stays set.
PyObject* as_uni_enum(PyObject* candidate, Source* source) {
    PyObject* value = PyObject_CallMethodNoArgs(candidate, PyWrpIdCastMeth_AsUniEnum);
    if (value == nullptr) return nullptr;
    source->temporary.reset(value);
    source->object = value;
    return value;
}

// Returns 0 with or without the error. Callers that pass raise as true can therefore treat a
// result other than 1 as a raised exception.
int not_a_wrapper_object(PyObject* candidate, bool raise) {
    if (raise)
        PyErr_Format(PyExc_ValueError, "Argument must be a wrapper type object, not '%.200s'",
                     Py_TYPE(candidate)->tp_name);
    return 0;
}

PyObject* call_method(PyObject* target, PyObject* name, PyObject* argument) {
    return PyObject_CallMethodOneArg(target, name, argument);
}

// A cast-result object's status and value (borrowed; None for a cast that
// took place without a value); false with the TypeError when the helper
// answered something else.
bool read_cast_result(PyObject* result, PyObject* method, int* status, PyObject** value) {
    if (!PyShCastOpResult_IsType(result)) {
        PyErr_Format(PyExc_TypeError,
                     "The %U method is expected to return a 'cast' operation result , not '%.200s'", method,
                     Py_TYPE(result)->tp_name);
        return false;
    }
    // With status 0 the value may be null, so callers must look at the status first. The value
    // belongs to the result object and needs a new reference to outlive it.
    auto* record = reinterpret_cast<PyShCastOpResultObject*>(result);
    *status = record->status;
    *value = record->value != nullptr || record->status == 0 ? record->value : Py_None;
    return true;
}

// Returns null with an exception set: the ValueError, or the error that kept the description from
// being built.
PyObject* unable_to_cast(PyObject* source, PyTypeObject* type) {
    PyObject* description = fn_get_unable_cast_obj_str(source);
    if (description == nullptr) return nullptr;
    PyErr_Format(PyExc_ValueError, "Unable to cast %U to %.200s type", description, type->tp_name);
    Py_DECREF(description);
    return nullptr;
}

}  // namespace

// Answers 1 for a wrapper type, 0 for another class and -1 with an exception set. raise governs
// just the 0 case: an argument that is not a class gives a TypeError even when raise is false.
int fn_assert_given_tp(PyObject* candidate, bool raise) {
    if (!PyType_Check(candidate)) {
        PyErr_Format(PyExc_TypeError, "Argument 'type' must be %.200s object, not %S", PyType_Type.tp_name,
                     candidate);
        return -1;
    }
    bool wrapper;
    if (PyObject_HasAttr(candidate, PyWrpIdCastMeth_AssertTp)) {
        PyObject* answer = PyObject_CallMethodNoArgs(candidate, PyWrpIdCastMeth_AssertTp);
        if (answer == nullptr) return -1;
        // Ellipsis marks an enumeration. For a type that makes no difference; assert_given_obj has
        // to tell the two apart.
        wrapper = answer == Py_True || answer == Py_Ellipsis;
        Py_DECREF(answer);
    } else {
        wrapper = PyObject_HasAttr(candidate, PyWrpIdMarkattr_TazvelClrCastableObj);
    }
    if (wrapper) return 1;
    if (raise) PyErr_Format(PyExc_ValueError, "Argument 'type' must be a wrapper-type, not %S type", candidate);
    return 0;
}

namespace {

// Gives the same answers as fn_assert_given_tp and also picks the object to work with. None passes
// as a wrapper object, so callers must expect source->object to be None.
int assert_given_obj(PyObject* candidate, bool raise, Source* source) {
    source->object = candidate;
    if (candidate == Py_None) return 1;
    if (PyObject_HasAttr(candidate, PyWrpIdCastMeth_AssertTp)) {
        PyObject* answer = PyObject_CallMethodNoArgs(candidate, PyWrpIdCastMeth_AssertTp);
        if (answer == nullptr) return -1;
        const bool is_object = answer == Py_True, is_enum = answer == Py_Ellipsis;
        Py_DECREF(answer);
        if (is_object) return 1;
        if (is_enum) return as_uni_enum(candidate, source) ? 1 : -1;
        return not_a_wrapper_object(candidate, raise);
    }
    // The value matters here, not just its presence: Ellipsis marks an enumeration member, which
    // is swapped for its managed value.
    PyObject* marker = PyObject_GetAttr(candidate, PyWrpIdMarkattr_TazvelClrCastableObj);
    if (marker == nullptr) {
        PyErr_Clear();
        return not_a_wrapper_object(candidate, raise);
    }
    const bool is_enum = marker == Py_Ellipsis;
    Py_DECREF(marker);
    if (is_enum) return as_uni_enum(candidate, source) ? 1 : -1;
    return 1;
}

}  // namespace

// *use is borrowed from candidate or from *temporary. The caller owns *temporary, which is null
// unless an enumeration member was converted, and must keep it until done with *use.
int fn_assert_given_obj(PyObject* candidate, bool raise, PyObject** use, PyObject** temporary) {
    Source source;
    int result = assert_given_obj(candidate, raise, &source);
    *use = source.object;
    *temporary = source.temporary.release();
    return result;
}

PyObject* fn_get_unable_cast_obj_str(PyObject* object) {
    if (object == Py_None) return PyObject_Str(object);
    HoldingScope scope;
    VariantArg variant{0, nullptr};
    if (fn_conv_py_obj_to_clr_gen_not_null_handle(object, &variant)) {
        PyObject* name = nullptr;
        int32_t ok = ObjectHost::get_instance().get_type_name(&variant, &name);
        // An exception may be pending even when a name came back, so all three conditions count.
        // If one fails, name and error are dropped and the Python type name is used, as in "a int
        // object".
        if (!PyErr_Occurred() && ok && name != nullptr) {
            PyObject* text = PyUnicode_FromFormat("a '%U' .Net object", name);
            Py_DECREF(name);
            return text;
        }
        Py_XDECREF(name);
        PyErr_Clear();
    }
    return PyUnicode_FromFormat("a %s object", Py_TYPE(object)->tp_name);
}

// Takes (type, obj) and tries two ways. The type's own cast method gets the object first, and a
// nonzero status settles it. On status 0 the object's method gets the target's managed type, and
// the value it yields is passed to the type's reinterpret method. If both answer 0, a ValueError
// describes the object and the type.
PyObject* fn_cast(PyObject*, PyObject* args) {
    if (!check_two_arguments(args, "cast")) return nullptr;
    PyObject* type = PyTuple_GET_ITEM(args, 0);
    Source source;
    if (fn_assert_given_tp(type, true) != 1 || assert_given_obj(PyTuple_GET_ITEM(args, 1), true, &source) != 1)
        return nullptr;
    Ref result(call_method(type, PyWrpIdCastMeth_CastTo, source.object));
    if (!result) return nullptr;
    int status;
    PyObject* value;
    if (!read_cast_result(result.get(), PyWrpIdCastMeth_CastTo, &status, &value)) return nullptr;
    if (status != 0) return Py_NewRef(value);
    // The second way calls a method on the object itself, which None cannot offer, so the type's
    // refusal is final.
    if (source.object == Py_None) {
        PyErr_Format(PyExc_ValueError, "Unable to cast %S to %.200s type", Py_None,
                     reinterpret_cast<PyTypeObject*>(type)->tp_name);
        return nullptr;
    }
    Ref managed_type(PyObject_CallMethodNoArgs(type, PyWrpIdCastMeth_TypeOf));
    if (!managed_type) return nullptr;
    Ref converted(call_method(source.object, PyWrpIdCastMeth_CastFrom, managed_type.get()));
    managed_type.reset(nullptr);
    if (!converted) return nullptr;
    if (!read_cast_result(converted.get(), PyWrpIdCastMeth_CastFrom, &status, &value)) return nullptr;
    if (status != 0) {
        if (value == Py_None) Py_RETURN_NONE;  // nothing to reinterpret
        // value is borrowed from converted, which lives until this function returns, so it stays
        // valid during the call.
        return call_method(type, PyWrpIdCastMeth_ReInterpretObj, value);
    }
    return unable_to_cast(source.object, reinterpret_cast<PyTypeObject*>(type));
}

// Takes (obj, type), the reverse of cast, and checks them in that order. There is one attempt,
// through the type; status 0 raises ValueError, while a success without a value returns None.
PyObject* fn_as_of(PyObject*, PyObject* args) {
    if (!check_two_arguments(args, "as_of")) return nullptr;
    PyObject* type = PyTuple_GET_ITEM(args, 1);
    Source source;
    if (assert_given_obj(PyTuple_GET_ITEM(args, 0), true, &source) != 1 || fn_assert_given_tp(type, true) != 1)
        return nullptr;
    Ref result(call_method(type, PyWrpIdCastMeth_CastAs, source.object));
    if (!result) return nullptr;
    int status;
    PyObject* value;
    if (!read_cast_result(result.get(), PyWrpIdCastMeth_CastAs, &status, &value)) return nullptr;
    if (status != 0) return Py_NewRef(value);
    return unable_to_cast(source.object, reinterpret_cast<PyTypeObject*>(type));
}

// Hands the method's own bool to the caller as a new reference. An answer of another type is
// turned into a TypeError, so callers can rely on True or False.
PyObject* fn_do_is_assignable(PyObject* type, PyObject* source) {
    PyObject* answer = call_method(type, PyWrpIdCastMeth_IsAssignable, source);
    if (answer == nullptr) return nullptr;
    if (!PyBool_Check(answer)) {
        PyErr_Format(PyExc_TypeError, "The %U method is expected to return a bool, not '%.200s'",
                     PyWrpIdCastMeth_IsAssignable, Py_TYPE(answer)->tp_name);
        Py_DECREF(answer);
        return nullptr;
    }
    return answer;
}

namespace {

// The (obj, type) tests of is_assignable and is_typeof_eq, without raising
// for non-wrappers: 1 both are wrappers, 0 not, -1 error.
int test_pair(PyObject* args, const char* name, Source* source) {
    if (!check_two_arguments(args, name)) return -1;
    int object_ok = assert_given_obj(PyTuple_GET_ITEM(args, 0), false, source);
    if (object_ok < 0) return -1;
    // Runs even when the object is no wrapper, so a second argument that is not a class still
    // raises TypeError.
    int type_ok = fn_assert_given_tp(PyTuple_GET_ITEM(args, 1), false);
    if (type_ok < 0) return -1;
    return object_ok == 1 && type_ok == 1 ? 1 : 0;
}

}  // namespace

PyObject* fn_is_assignable(PyObject*, PyObject* args) {
    Source source;
    int wrappers = test_pair(args, "is_assignable", &source);
    if (wrappers < 0) return nullptr;
    PyObject* object = PyTuple_GET_ITEM(args, 0);
    PyObject* type = PyTuple_GET_ITEM(args, 1);
    // An enumeration member is tested through its managed value. If either argument is no wrapper,
    // the plain isinstance test on the original object decides: True and int give True.
    if (wrappers) return fn_do_is_assignable(type, source.object);
    int is_instance = PyObject_IsInstance(object, type);
    if (is_instance < 0) return nullptr;
    return PyBool_FromLong(is_instance);
}

PyObject* fn_do_is_typeof_eq(PyObject* type, PyObject* source) {
    Ref managed_type(PyObject_CallMethodNoArgs(type, PyWrpIdCastMeth_TypeOf));
    if (!managed_type) return nullptr;
    // Used both when the handle conversion fails and when the managed side answers -2. It reads
    // managed_type for the message, so that reference must still be held.
    auto not_a_type = [&] {
        PyErr_Format(PyExc_TypeError,
                     "The %U method is expected to return an object of the wrapper-type of .Net System.Type, not "
                     "'%.200s'",
                     PyWrpIdCastMeth_TypeOf, Py_TYPE(managed_type.get())->tp_name);
        return nullptr;
    };
    HoldingScope scope;  // converting source may run Python code that drops the type's safe handle
    void* type_handle = nullptr;
    if (!fn_conv_py_obj_to_clr_refobj_not_null_handle(managed_type.get(), &type_handle)) return not_a_type();
    VariantArg variant{0, nullptr};
    if (!fn_conv_py_obj_to_clr_gen_handle(source, &variant)) {
        PyErr_Format(PyExc_ValueError, "Argument type must be a wrapper-type object, not '%.200s'",
                     Py_TYPE(source)->tp_name);
        return nullptr;
    }
    int32_t answer = ObjectHost::get_instance().is_type_of(type_handle, &variant);
    // Checked before the answer, so that a pending exception is not replaced by the messages
    // below. After that, -2 means the handle is no type, another negative value a failed test, 0
    // False and a positive value True.
    if (PyErr_Occurred()) return nullptr;
    if (answer == -2) return not_a_type();
    if (answer < 0) {
        PyErr_SetString(PyExc_RuntimeError, "the managed type test failed");
        return nullptr;
    }
    return PyBool_FromLong(answer != 0);
}

PyObject* fn_is_typeof_eq(PyObject*, PyObject* args) {
    Source source;
    int wrappers = test_pair(args, "is_typeof_eq", &source);
    if (wrappers < 0) return nullptr;
    PyObject* object = PyTuple_GET_ITEM(args, 0);
    PyObject* type = PyTuple_GET_ITEM(args, 1);
    if (wrappers) return fn_do_is_typeof_eq(type, source.object);
    // Compares the exact class, unlike is_assignable: True and int give False, because bool is a
    // subclass of int.
    return PyBool_FromLong(reinterpret_cast<PyObject*>(Py_TYPE(object)) == type);
}

// type is the sole argument itself, not a tuple. The method's result is passed on as it is;
// fn_do_is_typeof_eq, in contrast, tests that it converts to a managed type.
PyObject* fn_type_of(PyObject*, PyObject* type) {
    if (fn_assert_given_tp(type, true) != 1) return nullptr;
    return PyObject_CallMethodNoArgs(type, PyWrpIdCastMeth_TypeOf);
}
