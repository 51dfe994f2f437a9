// (being written) The managed driver of Python file objects for the tests.
#include "../interop/interop.h"

namespace tzref::interop {
void register_stream_probe_classes(AssemblyRegistry*) {}
}
