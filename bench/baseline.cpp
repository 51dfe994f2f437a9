// The baselines of the benchmarks: a plain extension type doing the same
// CPython work as the bound members (the same argument converters, the
// same result objects: a decoded str, an enumeration member, an allocated
// and freed wrapper) with a trivial native function, called through a
// pointer, in place of the managed call. The converters are the runtime's
// own (linked in), so a row's ratio is the binding's own overhead plus the
// managed side's.
#include <Python.h>

#include <cstdint>

#include "runtime/convert/bridge.h"
#include "runtime/convert/identifiers.h"
#include "runtime/convert/imports.h"
#include "runtime/convert/scalar.h"
#include "runtime/convert/values.h"

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define TZ_HAVE_CALLGRIND 1
#endif

// What the linked runtime expects of a module: no bound types, floats as
// the document module converts them.
void* m_all_statconceptp_pytocsfx[1] = {nullptr};
void* m_all_genconcptp_pytocsfx[1] = {nullptr};
void* m_all_regltp_pytocsfx[1] = {nullptr};
extern const bool tz_float_accepts_integers = true;
PyObject* PyWrpIdUcsO_15FC0AB4 = nullptr;

namespace {

// ------------------------------------------------- the "managed" side

// Stands in for the managed entries: kept out of line and called through
// volatile pointers so that nothing is folded into the caller.
struct Native {
    static inline const char16_t text[] = u"x";
    static inline double number = 1.5;
    static inline int32_t flag = 1;
    static inline int32_t value = 0;
    static inline intptr_t next_handle = 0x10;
};

__attribute__((noinline)) const char16_t* native_text(int32_t* count) {
    *count = 1;
    return Native::text;
}
__attribute__((noinline)) void native_take_text(const PyStringArg*) {}
__attribute__((noinline)) double native_number() { return Native::number; }
__attribute__((noinline)) void native_take_number(double value) { Native::number = value; }
__attribute__((noinline)) int32_t native_flag() { return Native::flag; }
__attribute__((noinline)) void native_take_flag(int32_t value) { Native::flag = value; }
__attribute__((noinline)) int32_t native_value() { return Native::value; }
__attribute__((noinline)) void native_take_value(int32_t) {}
__attribute__((noinline)) void* native_handle() { return reinterpret_cast<void*>(Native::next_handle += 0x10); }
__attribute__((noinline)) void native_free(void*) {}
__attribute__((noinline)) void native_take_handle(void*) {}
__attribute__((noinline)) void native_two(int32_t, int32_t) {}
__attribute__((noinline)) void native_take_ticks(int64_t) {}
__attribute__((noinline)) void native_take_words(const void*) {}

const char16_t* (*volatile get_text)(int32_t*) = native_text;
void (*volatile set_text)(const PyStringArg*) = native_take_text;
double (*volatile get_number)() = native_number;
void (*volatile set_number)(double) = native_take_number;
int32_t (*volatile get_flag)() = native_flag;
void (*volatile set_flag)(int32_t) = native_take_flag;
int32_t (*volatile get_value)() = native_value;
void (*volatile set_value)(int32_t) = native_take_value;
void* (*volatile new_handle)() = native_handle;
void (*volatile free_handle)(void*) = native_free;
void (*volatile take_handle)(void*) = native_take_handle;
void (*volatile take_two)(int32_t, int32_t) = native_two;
void (*volatile take_ticks)(int64_t) = native_take_ticks;
void (*volatile take_words)(const void*) = native_take_words;

// ------------------------------------------------------------ wrapper

struct Plain {
    PyObject_HEAD
    void* handle;
};

PyTypeObject PlainType = {PyVarObject_HEAD_INIT(nullptr, 0)};
PyObject* enum_class = nullptr;  // the class of enumeration results
PyObject* bytes_io = nullptr;    // io.BytesIO, for stream arguments

PyObject* wrap(void* handle) {
    PyObject* object = PlainType.tp_alloc(&PlainType, 0);
    if (object == nullptr) {
        free_handle(handle);
        return nullptr;
    }
    reinterpret_cast<Plain*>(object)->handle = handle;
    return object;
}

void dealloc(PyObject* self) {
    free_handle(reinterpret_cast<Plain*>(self)->handle);
    Py_TYPE(self)->tp_free(self);
}

int refuse_deletion(PyObject* value) {
    if (value != nullptr) return 0;
    PyErr_SetString(PyExc_AttributeError, "cannot delete");
    return -1;
}

// ---------------------------------------------------------- properties

PyObject* get_text_prop(PyObject*, void*) {
    int32_t count = 0;
    const char16_t* units = get_text(&count);
    return fn_conv_clr_string_to_py_string(units, count);
}

int set_text_prop(PyObject*, PyObject* value, void*) {
    if (refuse_deletion(value) < 0) return -1;
    PyStringArg arg{-1, 0, nullptr};
    if (!fn_conv_py_string_to_clr_string(value, &arg)) return -1;
    set_text(&arg);
    return 0;
}

PyObject* get_number_prop(PyObject*, void*) { return PyFloat_FromDouble(get_number()); }

int set_number_prop(PyObject*, PyObject* value, void*) {
    double number = 0;
    if (refuse_deletion(value) < 0 || !fn_conv_py_float_to_clr_double(value, &number)) return -1;
    set_number(number);
    return 0;
}

PyObject* get_flag_prop(PyObject*, void*) { return PyBool_FromLong(get_flag() != 0); }

int set_flag_prop(PyObject*, PyObject* value, void*) {
    int32_t flag = 0;
    if (refuse_deletion(value) < 0 || !fn_conv_py_bool_to_clr_bool(value, &flag)) return -1;
    set_flag(flag);
    return 0;
}

PyObject* enum_member(int32_t value) {
    PyObject* number = PyLong_FromLong(value);
    if (number == nullptr) return nullptr;
    PyObject* member = PyObject_CallOneArg(enum_class, number);
    Py_DECREF(number);
    return member;
}

PyObject* get_member_prop(PyObject*, void*) { return enum_member(get_value()); }

int set_member_prop(PyObject*, PyObject* value, void*) {
    if (refuse_deletion(value) < 0) return -1;
    if (!PyObject_TypeCheck(value, reinterpret_cast<PyTypeObject*>(enum_class))) {
        PyErr_Format(PyExc_TypeError, "can't build value from '%s'", Py_TYPE(value)->tp_name);
        return -1;
    }
    long number = PyLong_AsLong(value);
    if (number == -1 && PyErr_Occurred()) return -1;
    set_value(static_cast<int32_t>(number));
    return 0;
}

PyObject* get_child_prop(PyObject*, void*) { return wrap(new_handle()); }

int class_handle(PyObject* value, void** out) {
    if (value == Py_None) {
        *out = nullptr;
        return 1;
    }
    if (!PyObject_TypeCheck(value, &PlainType)) {
        PyErr_Format(PyExc_TypeError, "can't build value from '%s'", Py_TYPE(value)->tp_name);
        return 0;
    }
    *out = reinterpret_cast<Plain*>(value)->handle;
    return 1;
}

int set_child_prop(PyObject*, PyObject* value, void*) {
    void* handle = nullptr;
    if (refuse_deletion(value) < 0 || !class_handle(value, &handle)) return -1;
    take_handle(handle);
    return 0;
}

int set_when_prop(PyObject*, PyObject* value, void*) {
    int64_t ticks = 0;
    if (refuse_deletion(value) < 0 || !fn_conv_py_datetime_to_clr_datetime(value, &ticks)) return -1;
    take_ticks(ticks);
    return 0;
}

// ------------------------------------------------------------- methods

int int32_arg(PyObject* value, void* out) { return fn_conv_py_long_to_clr_int32(value, static_cast<int32_t*>(out)); }
int text_arg(PyObject* value, void* out) { return fn_conv_py_string_to_clr_string(value, static_cast<PyStringArg*>(out)); }
int class_arg(PyObject* value, void* out) { return class_handle(value, static_cast<void**>(out)); }

// A stream argument recognised by its exact type. Before it refuses a value,
// it asks what the binding's stream converter asks: a managed handle, then
// the abstract file bases and the bytes-backed stream, each imported.
int stream_arg(PyObject* value, void* out) {
    if (Py_TYPE(value) == reinterpret_cast<PyTypeObject*>(bytes_io)) {
        *static_cast<PyObject**>(out) = value;
        return 1;
    }
    void* handle = nullptr;
    int found = fn_conv_py_obj_to_clr_refobj_not_null_handle(value, &handle) ? 1 : 0;
    PyObject* const bases[][2] = {{PyWrpIdModuleName_Io, PyWrpIdTypeName_RawIOBase},
                                  {PyWrpIdModuleName_Io, PyWrpIdTypeName_BufferedIOBase},
                                  {PyWrpIdModuleName_TazvelHalvex, PyWrpIdTypeName_BytesAsStream}};
    for (size_t i = 0; found == 0 && i < 3; ++i) {
        PyObject* type = PyShImport_ImportType(bases[i][0], bases[i][1]);
        found = type != nullptr ? PyObject_IsInstance(value, type) : -1;
        Py_XDECREF(type);
    }
    if (found < 0) return 0;
    if (found == 0) PyErr_Format(PyExc_TypeError, "can't build Stream from '%s'", Py_TYPE(value)->tp_name);
    *static_cast<PyObject**>(out) = value;
    return found;
}

PyObject* move(PyObject*, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"paragraph_index", "character_index", nullptr};
    int32_t a = 0, b = 0;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O&O&", const_cast<char**>(keywords), int32_arg, &a, int32_arg, &b))
        return nullptr;
    take_two(a, b);
    Py_RETURN_NONE;
}

PyObject* make(PyObject*, PyObject*) { return wrap(new_handle()); }

// No arguments, parsed through the keyword parser as a signature without
// parameters is.
PyObject* clone(PyObject*, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {nullptr};
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "", const_cast<char**>(keywords))) return nullptr;
    return wrap(new_handle());
}

// One signature parsed, as a dispatcher that knows the winner would.
PyObject* save_name(PyObject*, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"file_name", nullptr};
    PyStringArg name{-1, 0, nullptr};
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O&", const_cast<char**>(keywords), text_arg, &name)) return nullptr;
    set_text(&name);
    return wrap(new_handle());
}

PyObject* save_stream(PyObject*, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"stream", "save_options", nullptr};
    PyObject* stream = nullptr;
    void* options = nullptr;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O&O&", const_cast<char**>(keywords), stream_arg, &stream,
                                     class_arg, &options))
        return nullptr;
    take_handle(options);
    return wrap(new_handle());
}

PyObject* register_stream(PyObject*, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"language", "stream", nullptr};
    PyStringArg language{-1, 0, nullptr};
    PyObject* stream = nullptr;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O&O&", const_cast<char**>(keywords), text_arg, &language,
                                     stream_arg, &stream))
        return nullptr;
    set_text(&language);
    Py_RETURN_NONE;
}

int member_arg(PyObject* value, void* out) {
    if (!PyObject_TypeCheck(value, reinterpret_cast<PyTypeObject*>(enum_class))) {
        PyErr_Format(PyExc_TypeError, "can't build SaveFormat value from '%s'", Py_TYPE(value)->tp_name);
        return 0;
    }
    long number = PyLong_AsLong(value);
    if (number == -1 && PyErr_Occurred()) return 0;
    *static_cast<int32_t*>(out) = static_cast<int32_t>(number);
    return 1;
}

// The five signatures of the failing row, each parsed in turn; every parse
// fails, and the message of each, in a list, is the TypeError.
PyObject* failing(PyObject*, PyObject* args, PyObject* kwargs) {
    static const char* one[] = {"file_name", nullptr};
    static const char* name_format[] = {"file_name", "save_format", nullptr};
    static const char* name_options[] = {"file_name", "save_options", nullptr};
    static const char* stream_format[] = {"stream", "save_format", nullptr};
    static const char* stream_options[] = {"stream", "save_options", nullptr};
    PyStringArg name{-1, 0, nullptr};
    PyObject* stream = nullptr;
    void* options = nullptr;
    int32_t format = 0;
    char** keywords[] = {const_cast<char**>(one), const_cast<char**>(name_format), const_cast<char**>(name_options),
                         const_cast<char**>(stream_format), const_cast<char**>(stream_options)};
    PyObject* errors[5] = {};
    for (int i = 0; i < 5; ++i) {
        int parsed = 0;
        switch (i) {
            case 0: parsed = PyArg_ParseTupleAndKeywords(args, kwargs, "O&", keywords[i], text_arg, &name); break;
            case 1:
                parsed = PyArg_ParseTupleAndKeywords(args, kwargs, "O&O&", keywords[i], text_arg, &name, member_arg,
                                                     &format);
                break;
            case 2:
                parsed = PyArg_ParseTupleAndKeywords(args, kwargs, "O&O&", keywords[i], text_arg, &name, class_arg,
                                                     &options);
                break;
            case 3:
                parsed = PyArg_ParseTupleAndKeywords(args, kwargs, "O&O&", keywords[i], stream_arg, &stream,
                                                     member_arg, &format);
                break;
            default:
                parsed = PyArg_ParseTupleAndKeywords(args, kwargs, "O&O&", keywords[i], stream_arg, &stream,
                                                     class_arg, &options);
        }
        if (parsed) {  // not reached in the row
            for (PyObject* error : errors) Py_XDECREF(error);
            Py_RETURN_NONE;
        }
        PyObject *type, *traceback;
        PyErr_Fetch(&type, &errors[i], &traceback);
        if (errors[i] == nullptr || !PyUnicode_CheckExact(errors[i])) PyErr_NormalizeException(&type, &errors[i], &traceback);
        Py_XDECREF(type);
        Py_XDECREF(traceback);
    }
    PyObject* texts = PyList_New(5);
    for (Py_ssize_t i = 0; texts != nullptr && i < 5; ++i) {
        PyObject* text = errors[i] != nullptr ? PyObject_Str(errors[i]) : PyUnicode_FromString("");
        if (text == nullptr) Py_CLEAR(texts);
        else PyList_SET_ITEM(texts, i, text);
    }
    for (PyObject* error : errors) Py_XDECREF(error);
    if (texts == nullptr) return nullptr;
    PyErr_SetObject(PyExc_TypeError, texts);
    Py_DECREF(texts);
    return nullptr;
}

PyObject* float_arg(PyObject*, PyObject* value) {
    double number = 0;
    if (!fn_conv_py_float_to_clr_double(value, &number)) return nullptr;
    set_number(number);
    Py_RETURN_NONE;
}

PyObject* decimal_arg(PyObject*, PyObject* value) {
    uint32_t words[4] = {};
    if (!fn_conv_py_decimal_to_clr_decimal(value, words)) return nullptr;
    take_words(words);
    Py_RETURN_NONE;
}

PyObject* uuid_arg(PyObject*, PyObject* value) {
    uint8_t bytes[16] = {};
    if (!fn_conv_py_uuid_to_clr_guid(value, bytes)) return nullptr;
    take_words(bytes);
    Py_RETURN_NONE;
}

PyObject* use(PyObject*, PyObject* args) {
    PyObject *cls, *io;
    if (!PyArg_ParseTuple(args, "OO", &cls, &io)) return nullptr;
    Py_XSETREF(enum_class, Py_NewRef(cls));
    Py_XSETREF(bytes_io, Py_NewRef(io));
    Py_RETURN_NONE;
}

// ------------------------------------------------------------ iteration

// Yields count new wrappers, one per step, as a managed enumerator would.
struct Items {
    PyObject_HEAD
    Py_ssize_t left;
};

PyTypeObject ItemsType = {PyVarObject_HEAD_INIT(nullptr, 0)};

PyObject* items_next(PyObject* self) {
    Items* items = reinterpret_cast<Items*>(self);
    if (items->left <= 0) return nullptr;
    --items->left;
    return wrap(new_handle());
}

PyObject* items(PyObject*, PyObject* count) {
    Py_ssize_t n = PyLong_AsSsize_t(count);
    if (n == -1 && PyErr_Occurred()) return nullptr;
    PyObject* object = ItemsType.tp_alloc(&ItemsType, 0);
    if (object != nullptr) reinterpret_cast<Items*>(object)->left = n;
    return object;
}

// ------------------------------------------------ instruction counting

// Toggles callgrind's collection (a no-op outside valgrind); dump(label)
// writes the counts since the last dump.
PyObject* callgrind_toggle(PyObject*, PyObject*) {
#ifdef TZ_HAVE_CALLGRIND
    CALLGRIND_TOGGLE_COLLECT;
#endif
    Py_RETURN_NONE;
}

PyObject* callgrind_dump(PyObject*, PyObject* label) {
#ifdef TZ_HAVE_CALLGRIND
    const char* text = PyUnicode_AsUTF8(label);
    if (text == nullptr) return nullptr;
    CALLGRIND_DUMP_STATS_AT(text);
#endif
    Py_RETURN_NONE;
}

PyObject* has_callgrind(PyObject*, PyObject*) {
#ifdef TZ_HAVE_CALLGRIND
    Py_RETURN_TRUE;
#else
    Py_RETURN_FALSE;
#endif
}

#define TZ_FN(f) reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(f))

PyGetSetDef properties[] = {
    {"text", get_text_prop, set_text_prop, nullptr, nullptr},
    {"number", get_number_prop, set_number_prop, nullptr, nullptr},
    {"flag", get_flag_prop, set_flag_prop, nullptr, nullptr},
    {"member", get_member_prop, set_member_prop, nullptr, nullptr},
    {"child", get_child_prop, set_child_prop, nullptr, nullptr},
    {"when", nullptr, set_when_prop, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
PyMethodDef methods[] = {
    {"move", TZ_FN(move), METH_VARARGS | METH_KEYWORDS, nullptr},
    {"make", make, METH_NOARGS, nullptr},
    {"clone", TZ_FN(clone), METH_VARARGS | METH_KEYWORDS, nullptr},
    {"save_name", TZ_FN(save_name), METH_VARARGS | METH_KEYWORDS, nullptr},
    {"save_stream", TZ_FN(save_stream), METH_VARARGS | METH_KEYWORDS, nullptr},
    {"register_stream", TZ_FN(register_stream), METH_VARARGS | METH_KEYWORDS | METH_STATIC, nullptr},
    {"failing", TZ_FN(failing), METH_VARARGS | METH_KEYWORDS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};
PyMethodDef functions[] = {
    {"use", use, METH_VARARGS, "use(enum class, io.BytesIO)"},
    {"items", items, METH_O, nullptr},
    {"float_arg", float_arg, METH_O, nullptr},
    {"decimal_arg", decimal_arg, METH_O, nullptr},
    {"uuid_arg", uuid_arg, METH_O, nullptr},
    {"callgrind_toggle", callgrind_toggle, METH_NOARGS, nullptr},
    {"callgrind_dump", callgrind_dump, METH_O, nullptr},
    {"has_callgrind", has_callgrind, METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef module_def = {PyModuleDef_HEAD_INIT, "_benchbase", nullptr, -1, functions};

int add_type(PyObject* module, const char* name, PyTypeObject* type) {
    if (PyType_Ready(type) < 0) return -1;
    Py_INCREF(type);
    if (PyModule_AddObject(module, name, reinterpret_cast<PyObject*>(type)) < 0) {
        Py_DECREF(type);
        return -1;
    }
    return 0;
}

}  // namespace

PyMODINIT_FUNC PyInit__benchbase() {
    if (fn_intern_static_ucso() < 0) return nullptr;
    PlainType.tp_name = "_benchbase.Plain";
    PlainType.tp_basicsize = sizeof(Plain);
    PlainType.tp_flags = Py_TPFLAGS_DEFAULT;
    PlainType.tp_dealloc = dealloc;
    PlainType.tp_getset = properties;
    PlainType.tp_methods = methods;
    PlainType.tp_new = PyType_GenericNew;
    ItemsType.tp_name = "_benchbase.Items";
    ItemsType.tp_basicsize = sizeof(Items);
    ItemsType.tp_flags = Py_TPFLAGS_DEFAULT;
    ItemsType.tp_iter = PyObject_SelfIter;
    ItemsType.tp_iternext = items_next;
    PyObject* module = PyModule_Create(&module_def);
    if (module == nullptr) return nullptr;
    if (add_type(module, "Plain", &PlainType) < 0 || add_type(module, "Items", &ItemsType) < 0) {
        Py_DECREF(module);
        return nullptr;
    }
    return module;
}
