// tzref: the tests' window on the reference runtime (live handles, call
// log, armed faults, test objects). It never loads the runtime itself.
#include <Python.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "../clr/refclr.h"
#include "reference_runtime.h"

namespace {

// Exposes the reference runtime's C entry points to Python tests as functions of one extension
// module. Most wrappers follow the same path: need() looks the entry up by name, the Python
// arguments become C values, the entry runs, and its answer turns into an int, a string, None or
// an exception. Managed objects travel as plain ints holding the handle's address, which
// handle_arg reads back. Python objects the runtime is to keep go over as counted references and
// come back through release_python. While no module has loaded the runtime, need() leaves a
// RuntimeError set and the wrapper returns null, whereas loaded() answers False.
template <class F>
F need(const char* name) {
    F fn = tzref_symbol<F>(name);
    // The exception is set here, so a caller that gets null only has to return null itself.
    if (fn == nullptr)
        PyErr_Format(PyExc_RuntimeError, "the reference runtime is not loaded (%s)", name);
    return fn;
}

// Null is ambiguous as a result: the int 0 converts to a null handle without an error, while a
// non-int gives null with an exception set. Callers therefore test PyErr_Occurred() and not the
// pointer.
void* handle_arg(PyObject* value) {
    void* handle = PyLong_AsVoidPtr(value);
    return PyErr_Occurred() ? nullptr : handle;
}

// Asks tzref_symbol directly instead of need(), because a runtime that is not loaded is an answer
// here (False) and not an error.
PyObject* loaded(PyObject*, PyObject*) { return PyBool_FromLong(tzref_symbol<void*>("tzref_live_handles") != nullptr); }

PyObject* live_handles(PyObject*, PyObject*) {
    auto fn = need<int64_t (*)()>("tzref_live_handles");
    return fn ? PyLong_FromLongLong(fn()) : nullptr;
}

PyObject* counter(PyObject*, PyObject* arg) {
    auto fn = need<int64_t (*)(const char*)>("tzref_counter");
    // The text belongs to the str object, which the caller holds for the whole call, so nothing is
    // freed here.
    const char* name = PyUnicode_AsUTF8(arg);
    return fn && name ? PyLong_FromLongLong(fn(name)) : nullptr;
}

PyObject* new_object(PyObject*, PyObject* args) {
    const char* type_name;
    const char* text = nullptr;
    // "z" lets text be None, which arrives as null just like an omitted argument; type_name under
    // "s" must be a str.
    if (!PyArg_ParseTuple(args, "s|z", &type_name, &text)) return nullptr;
    auto fn = need<void* (*)(const char*, const char*)>("tzref_new_object");
    return fn ? PyLong_FromVoidPtr(fn(type_name, text)) : nullptr;
}

PyObject* new_type_object(PyObject*, PyObject* arg) {
    auto fn = need<void* (*)(const char*)>("tzref_new_type_object");
    const char* name = PyUnicode_AsUTF8(arg);
    return fn && name ? PyLong_FromVoidPtr(fn(name)) : nullptr;
}

PyObject* free_handle(PyObject*, PyObject* arg) {
    auto fn = need<void (*)(void*)>("tzref_free_handle");
    void* handle = handle_arg(arg);
    // Covers both failures at once: a missing entry and a bad handle argument each leave an
    // exception set. A null handle from the int 0 passes on to the runtime.
    if (!fn || PyErr_Occurred()) return nullptr;
    fn(handle);
    Py_RETURN_NONE;
}

PyObject* set_hash(PyObject*, PyObject* args) {
    PyObject* handle;
    int hash;
    if (!PyArg_ParseTuple(args, "Oi", &handle, &hash)) return nullptr;
    auto fn = need<int32_t (*)(void*, int32_t)>("tzref_set_hash");
    void* h = handle_arg(handle);
    if (!fn || PyErr_Occurred()) return nullptr;
    // The runtime's answer is handed back as a number and is not turned into an exception, so the
    // test has to look at it.
    return PyLong_FromLong(fn(h, hash));
}

PyObject* is_disposed(PyObject*, PyObject* arg) {
    auto fn = need<int32_t (*)(void*)>("tzref_is_disposed");
    void* handle = handle_arg(arg);
    if (!fn || PyErr_Occurred()) return nullptr;
    return PyLong_FromLong(fn(handle));
}

PyObject* type_name_of(PyObject*, PyObject* arg) {
    auto fn = need<const char* (*)(void*)>("tzref_type_name_of");
    void* handle = handle_arg(arg);
    if (!fn || PyErr_Occurred()) return nullptr;
    const char* name = fn(handle);
    // A null name becomes None, since PyUnicode_FromString needs a real string.
    if (name == nullptr) Py_RETURN_NONE;
    return PyUnicode_FromString(name);
}

PyObject* hide(PyObject*, PyObject* args) {
    const char *cls, *method, *assembly = nullptr;
    if (!PyArg_ParseTuple(args, "ss|z", &cls, &method, &assembly)) return nullptr;
    auto fn = need<void (*)(const char*, const char*, const char*)>("tzref_hide");
    if (!fn) return nullptr;
    // The runtime takes the assembly first, while Python callers give it last because it is
    // optional. Left out or None, it goes over as null.
    fn(assembly, cls, method);
    Py_RETURN_NONE;
}

PyObject* throw_on(PyObject*, PyObject* args) {
    const char *cls, *method, *type, *message;
    // Stays -1 when the caller gives no count, and is passed on unchanged.
    int times = -1;
    if (!PyArg_ParseTuple(args, "ssss|i", &cls, &method, &type, &message, &times)) return nullptr;
    auto fn = need<void (*)(const char*, const char*, const char*, const char*, int32_t)>("tzref_throw_on");
    if (!fn) return nullptr;
    fn(cls, method, type, message, times);
    Py_RETURN_NONE;
}

// One body for the entries that take nothing and return nothing; each name in the method table
// instantiates its own function. The name is a template argument, so it has to be a named array
// with static storage, as a string literal is not accepted there.
template <const char* Name>
PyObject* call_void(PyObject*, PyObject*) {
    auto fn = need<void (*)()>(Name);
    if (!fn) return nullptr;
    fn();
    Py_RETURN_NONE;
}

// answer_type(class, method, type_name): new results of that entry are
// objects of the named subtype of the declared result; None removes it.
PyObject* answer_type(PyObject*, PyObject* args) {
    const char *cls, *method, *type_name;
    // "z" without a "|" makes type_name required but allows None, which reaches the runtime as
    // null.
    if (!PyArg_ParseTuple(args, "ssz", &cls, &method, &type_name)) return nullptr;
    auto fn = need<int32_t (*)(const char*, const char*, const char*)>("tzref_answer_type");
    if (!fn) return nullptr;
    if (fn(cls, method, type_name) != 0) return PyErr_Format(PyExc_ValueError, "unknown type %s", type_name);
    Py_RETURN_NONE;
}

constexpr char kClearHidden[] = "tzref_clear_hidden";
constexpr char kClearThrows[] = "tzref_clear_throws";
constexpr char kLogClear[] = "tzref_log_clear";
constexpr char kClearAnswerTypes[] = "tzref_clear_answer_types";

PyObject* log_enable(PyObject*, PyObject* arg) {
    auto fn = need<void (*)(int32_t)>("tzref_log_enable");
    // PyObject_IsTrue gives 1 or 0, or -1 when the object's own truth test raises; the check below
    // returns that exception before logging is touched.
    int on = PyObject_IsTrue(arg);
    if (!fn || on < 0) return nullptr;
    fn(on);
    Py_RETURN_NONE;
}

PyObject* log(PyObject*, PyObject*) {
    auto size = need<int64_t (*)()>("tzref_log_size");
    auto entry = need<const char* (*)(int64_t)>("tzref_log_entry");
    if (!size || !entry) return nullptr;
    // The size is read once and fixes the list length, so the loop below fills exactly that many
    // slots.
    int64_t count = size();
    PyObject* list = PyList_New(static_cast<Py_ssize_t>(count));
    if (list == nullptr) return nullptr;
    for (int64_t i = 0; i < count; ++i) {
        const char* logged = entry(i);  // arguments may hold lone surrogates, logged as they came
        PyObject* text = PyUnicode_DecodeUTF8(logged, static_cast<Py_ssize_t>(strlen(logged)), "surrogatepass");
        if (text == nullptr) {
            // Slots not yet filled are still null, which the list's deallocation accepts, so a
            // half-built list can simply be dropped.
            Py_DECREF(list);
            return nullptr;
        }
        // Hands the reference to text over to the list, so there is no decref here.
        PyList_SET_ITEM(list, static_cast<Py_ssize_t>(i), text);
    }
    return list;
}

// The runtime drops what it keeps when it likes, from its static destructors
// at exit too: once the interpreter is finalizing the reference is left.
void release_python(void* object) {
    // The first test covers an interpreter that is already gone, the second one that is still
    // shutting down. In both cases touching the count could reach freed interpreter state.
    if (Py_IsInitialized() && !_Py_IsFinalizing()) Py_DecRef(static_cast<PyObject*>(object));
}

// set_python(handle, obj): the managed object keeps obj (an enumerable then
// hands it back as its enumerator).
PyObject* set_python(PyObject*, PyObject* args) {
    PyObject *handle, *object;
    if (!PyArg_ParseTuple(args, "OO", &handle, &object)) return nullptr;
    auto fn = need<int32_t (*)(void*, void*, void (*)(void*))>("tzref_set_python");
    void* h = handle_arg(handle);
    if (!fn || PyErr_Occurred()) return nullptr;
    // The reference is taken before the call, so the runtime owns one from the moment it stores
    // the object and gives it back later through release_python.
    Py_INCREF(object);
    if (fn(h, object, release_python) != 0) {
        // A non-zero status means the object was not kept, so release_python is not relied on and
        // the reference is taken back here.
        Py_DECREF(object);
        return PyErr_Format(PyExc_ValueError, "unknown handle");
    }
    Py_RETURN_NONE;
}

PyObject* define_type(PyObject*, PyObject* args) {
    // These defaults stand when the optional arguments are left out: define_type("A.B") asks for a
    // type based on System.Object with flags 0 and no interfaces.
    const char *name, *base = "System.Object", *interfaces = "";
    int flags = 0;
    if (!PyArg_ParseTuple(args, "s|sis", &name, &base, &flags, &interfaces)) return nullptr;
    auto fn = need<int32_t (*)(const char*, const char*, int32_t, const char*)>("tzref_define_type");
    if (!fn) return nullptr;
    if (fn(name, base, flags, interfaces) != 0) return PyErr_Format(PyExc_ValueError, "unknown base %s", base);
    Py_RETURN_NONE;
}

// push_items(handle, [int | str | ("object", handle) | ("python", obj)]): a
// Python object is kept as itself, as the managed side keeps a Python
// implementation of an interface.
PyObject* push_items(PyObject*, PyObject* args) {
    PyObject *handle, *items;
    if (!PyArg_ParseTuple(args, "OO", &handle, &items)) return nullptr;
    // All four entries are looked up before the first item is pushed, so a missing one fails the
    // call with nothing stored.
    auto push_int = need<int32_t (*)(void*, int64_t)>("tzref_push_item_int");
    auto push_str = need<int32_t (*)(void*, const char*)>("tzref_push_item_str");
    auto push_object = need<int32_t (*)(void*, void*)>("tzref_push_item_object");
    auto push_python = need<int32_t (*)(void*, void*, void (*)(void*))>("tzref_push_item_python");
    void* h = handle_arg(handle);
    if (!push_int || !push_str || !push_object || !push_python || PyErr_Occurred()) return nullptr;
    // Accepts any iterable. A list or tuple comes back as itself with a new reference, anything
    // else is copied into a list; either way the reference is dropped on both exits below.
    PyObject* sequence = PySequence_Fast(items, "a list of items expected");
    if (sequence == nullptr) return nullptr;
    for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(sequence); ++i) {
        PyObject* item = PySequence_Fast_GET_ITEM(sequence, i);
        // Starts as a failure, so an item that matches no branch, such as 1.5 or a tuple of three,
        // ends in the "item not stored" error.
        int32_t status = -1;
        // bool is a subclass of int, so True is pushed as 1.
        if (PyLong_Check(item)) {
            status = push_int(h, PyLong_AsLongLong(item));
        } else if (PyUnicode_Check(item)) {
            // Lone surrogates pass as they are: a managed string may hold them.
            PyObject* utf8 = PyUnicode_AsEncodedString(item, "utf-8", "surrogatepass");
            if (utf8 != nullptr) {
                status = push_str(h, PyBytes_AS_STRING(utf8));
                Py_DECREF(utf8);
            }
        } else if (PyTuple_Check(item) && PyTuple_GET_SIZE(item) == 2) {
            PyObject* form = PyTuple_GET_ITEM(item, 0);
            PyObject* value = PyTuple_GET_ITEM(item, 1);
            if (PyUnicode_Check(form) && PyUnicode_CompareWithASCIIString(form, "python") == 0) {
                // The runtime receives its own reference, to be returned through release_python;
                // on a non-zero status the next line takes it back.
                status = push_python(h, Py_NewRef(value), release_python);
                if (status != 0) Py_DECREF(value);
            } else {
                status = push_object(h, handle_arg(value));
            }
        }
        // An exception already set wins over the status, so the caller sees the more exact cause.
        // Items pushed before the failing one stay in the managed object: with [1, 2, 1.5], 1 and
        // 2 are stored and then ValueError is raised.
        if (PyErr_Occurred() || status != 0) {
            Py_DECREF(sequence);
            if (!PyErr_Occurred()) PyErr_SetString(PyExc_ValueError, "item not stored");
            return nullptr;
        }
    }
    Py_DECREF(sequence);
    Py_RETURN_NONE;
}

// take_pending(): the exception a call left pending although it returned a
// value, cleared; None when there is none. Python code cannot see such a
// failure otherwise: the interpreter checks the results of only some calls.
PyObject* take_pending(PyObject*, PyObject*) {
    if (!PyErr_Occurred()) Py_RETURN_NONE;
    PyObject *type, *value, *traceback;
    // Clears the error indicator and passes three references to this function. Without that,
    // returning a value with an exception still set would make the interpreter raise SystemError.
    PyErr_Fetch(&type, &value, &traceback);
    // The fetched value may be null or a bare argument instead of an exception; after this it is
    // an instance of the type.
    PyErr_NormalizeException(&type, &value, &traceback);
    Py_XDECREF(type);
    Py_XDECREF(traceback);
    // The fetched reference to value goes straight to the caller, so it is not released like the
    // other two.
    return value != nullptr ? value : Py_NewRef(Py_None);
}

PyObject* domain_property(PyObject*, PyObject* arg) {
    auto fn = need<const char* (*)(const char*)>("tzref_domain_property");
    const char* key = PyUnicode_AsUTF8(arg);
    if (!fn || key == nullptr) return nullptr;
    // A null answer is told apart from an empty string: the first becomes None, the second "".
    const char* value = fn(key);
    if (value == nullptr) Py_RETURN_NONE;
    return PyUnicode_FromString(value);
}

// One argument of a reverse call in the managed side's plain form: None,
// int, float, str, ("object", handle), ("python", obj), ("fresh",) or
// ("bad-str",).
bool reverse_argument(PyObject* value, TzrefArg* out) {
    *out = {0, 0, 0.0, nullptr, nullptr};
    // None keeps tag 0 from the reset above. The tag tells which field counts: integer for 1, real
    // for 2, text for 3 and object for 4 and 5, while 6 and 7 carry nothing more.
    if (value == Py_None) return true;
    if (PyLong_Check(value)) {
        out->tag = 1;
        out->integer = PyLong_AsLongLong(value);
        // -1 is a legal value as well as the failure result, so only the error indicator tells
        // them apart; an int beyond 64 bits fails here with OverflowError.
        return !PyErr_Occurred();
    }
    if (PyFloat_Check(value)) {
        out->tag = 2;
        out->real = PyFloat_AsDouble(value);
        return true;
    }
    if (PyUnicode_Check(value)) {
        out->tag = 3;
        // Points into the str's own UTF-8 buffer, so it is valid only as long as that str lives;
        // reverse_call's argument tuple keeps it alive.
        out->text = PyUnicode_AsUTF8(value);
        return out->text != nullptr;
    }
    // Stays null for anything but a tuple that starts with a str, and then none of the tuple forms
    // below match.
    const char* word = nullptr;
    if (PyTuple_Check(value) && PyTuple_GET_SIZE(value) >= 1 && PyUnicode_Check(PyTuple_GET_ITEM(value, 0)))
        word = PyUnicode_AsUTF8(PyTuple_GET_ITEM(value, 0));
    Py_ssize_t size = word != nullptr ? PyTuple_GET_SIZE(value) : 0;
    if (word != nullptr && size == 2 && std::strcmp(word, "object") == 0) {
        out->tag = 4;
        out->object = handle_arg(PyTuple_GET_ITEM(value, 1));
        return !PyErr_Occurred();
    }
    if (word != nullptr && size == 2 && std::strcmp(word, "python") == 0) {
        out->tag = 5;
        // A borrowed reference: the argument tuple holds the object during the call, and no count
        // is taken for the runtime.
        out->object = PyTuple_GET_ITEM(value, 1);
        return true;
    }
    if (word != nullptr && size == 1 && std::strcmp(word, "fresh") == 0) {
        out->tag = 6;
        return true;
    }
    if (word != nullptr && size == 1 && std::strcmp(word, "bad-str") == 0) {
        out->tag = 7;
        return true;
    }
    PyErr_Format(PyExc_TypeError, "unsupported reverse-call argument %R", value);
    return false;
}

// reverse_call(position, target, *args): target is the Python
// implementation itself, or (handle, "Property") for the one a managed
// object keeps (handle None: a static property, "Type.Property").
PyObject* reverse_call(PyObject*, PyObject* args) {
    Py_ssize_t count = PyTuple_GET_SIZE(args);
    if (count < 2) return PyErr_Format(PyExc_TypeError, "reverse_call(position, target, *args)");
    int position = PyLong_AsLong(PyTuple_GET_ITEM(args, 0));
    if (PyErr_Occurred()) return nullptr;
    PyObject* target = PyTuple_GET_ITEM(args, 1);
    void* python = target;
    void* handle = nullptr;
    const char* field = nullptr;
    // A pair whose second part is a str is read as (handle, "Property"). Any other target, other
    // tuples included, is passed as the Python implementation itself.
    if (PyTuple_Check(target) && PyTuple_GET_SIZE(target) == 2 && PyUnicode_Check(PyTuple_GET_ITEM(target, 1))) {
        // Exactly one way of naming the target is filled in: either python, or field with an
        // optional handle.
        python = nullptr;
        if (PyTuple_GET_ITEM(target, 0) != Py_None) handle = handle_arg(PyTuple_GET_ITEM(target, 0));
        field = PyUnicode_AsUTF8(PyTuple_GET_ITEM(target, 1));
        if (PyErr_Occurred()) return nullptr;
    }
    // Position and target are not passed as values, so reverse_call(3, obj, 7, "a") has a count of
    // 4 and makes two entries: args 2 and 3 land at 0 and 1.
    std::vector<TzrefArg> values(static_cast<size_t>(count - 2));
    for (Py_ssize_t i = 2; i < count; ++i)
        if (!reverse_argument(PyTuple_GET_ITEM(args, i), &values[static_cast<size_t>(i - 2)])) return nullptr;
    auto fn = need<int32_t (*)(int32_t, void*, void*, const char*, const TzrefArg*, int32_t)>("tzref_reverse_call");
    if (!fn) return nullptr;
    int32_t status = fn(position, python, handle, field, values.data(), static_cast<int32_t>(values.size()));
    // Tested before the status, because returning an int with an exception set would break the
    // calling convention.
    if (PyErr_Occurred()) return nullptr;  // the managed side leaves none pending
    // -1 to -4 mean the call could not be made and become exceptions; any other status, negative
    // ones too, is returned for the test to judge.
    switch (status) {
        case -1:
            return PyErr_Format(PyExc_RuntimeError, "no loaded assembly has reverse calls");
        case -2:
            return PyErr_Format(PyExc_ValueError, "the target keeps no Python object");
        case -3:
            return PyErr_Format(PyExc_TypeError, "wrong argument count for reverse call %d", position);
        case -4:
            return PyErr_Format(PyExc_RuntimeError, "the module handed over no reverse-call table");
        default:
            return PyLong_FromLong(status);
    }
}

// Python finds the functions through this table, which ends at the entry with a null name. A new
// wrapper is unreachable until it is listed here.
PyMethodDef methods[] = {
    {"loaded", loaded, METH_NOARGS, "Whether a module has loaded the reference runtime."},
    {"live_handles", live_handles, METH_NOARGS, "Handles given out and not yet released."},
    {"counter", counter, METH_O, "A runtime counter: bad_frees, initialize, shutdown, exceptions ..."},
    {"new_object", new_object, METH_VARARGS, "new_object(type_name, text=None) -> handle"},
    {"new_type_object", new_type_object, METH_O, "A System.Type handle for the named type."},
    {"free_handle", free_handle, METH_O, nullptr},
    {"set_hash", set_hash, METH_VARARGS, nullptr},
    {"is_disposed", is_disposed, METH_O, nullptr},
    {"type_name_of", type_name_of, METH_O, nullptr},
    {"hide", hide, METH_VARARGS, "hide(class, method, assembly=None): binding that entry fails."},
    {"clear_hidden", call_void<kClearHidden>, METH_NOARGS, nullptr},
    {"throw_on", throw_on, METH_VARARGS, "throw_on(class, method, type, message, times=-1)"},
    {"clear_throws", call_void<kClearThrows>, METH_NOARGS, nullptr},
    {"answer_type", answer_type, METH_VARARGS,
     "answer_type(class, method, type_name): new results of the entry are of that subtype (None: as declared)."},
    {"clear_answer_types", call_void<kClearAnswerTypes>, METH_NOARGS, nullptr},
    {"log_enable", log_enable, METH_O, nullptr},
    {"log_clear", call_void<kLogClear>, METH_NOARGS, nullptr},
    {"log", log, METH_NOARGS, "The entries called since the log was cleared."},
    {"domain_property", domain_property, METH_O, "An application-domain property as initialised."},
    {"set_python", set_python, METH_VARARGS, "set_python(handle, obj): the managed object keeps obj."},
    {"define_type", define_type, METH_VARARGS,
     "define_type(name, base='System.Object', flags=0, interfaces=''): flags 1 value type, 2 interface."},
    {"reverse_call", reverse_call, METH_VARARGS,
     "reverse_call(position, target, *args) -> status: the managed side calls a Python implementation; the call "
     "log shows what came back."},
    {"take_pending", take_pending, METH_NOARGS, "The exception a call left pending with its result, cleared."},
    {"push_items", push_items, METH_VARARGS,
     "push_items(handle, items): ints, strs, ('object', handle) or ('python', obj)."},
    {nullptr, nullptr, 0, nullptr},
};

// The size of -1 says that the module keeps its state in globals and cannot be set up separately
// for sub-interpreters.
PyModuleDef module_def = {PyModuleDef_HEAD_INIT, "tzref", nullptr, -1, methods};

}  // namespace

PyMODINIT_FUNC PyInit_tzref() { return PyModule_Create(&module_def); }
