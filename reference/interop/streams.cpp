// (being written) The managed side of stream wrappers: memory streams.
#include "interop.h"

namespace tzref::interop {
void register_stream_classes(AssemblyRegistry*) {}
}
