// (being written) The stream part of the wrapper-runtime test module.
#include <Python.h>

PyMethodDef wrapprobe_stream_methods[] = {{nullptr, nullptr, 0, nullptr}};
int wrapprobe_register_streams(PyObject*) { return 0; }
