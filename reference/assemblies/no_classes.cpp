// An assembly with no bound types of its own.
#include "../interop/interop.h"

namespace tzref::interop {
void register_assembly_classes(AssemblyRegistry*) {}
}
