// (being written) The managed side of the collection wrappers.
#include "interop.h"

namespace tzref::interop {
void register_collection_classes(AssemblyRegistry*) {}
}
