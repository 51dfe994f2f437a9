// The classes of the wrapper-runtime test assembly.
#include "../interop/interop.h"

namespace tzref::interop {

void register_stream_probe_classes(AssemblyRegistry* registry);

void register_assembly_classes(AssemblyRegistry* registry) { register_stream_probe_classes(registry); }

}  // namespace tzref::interop
