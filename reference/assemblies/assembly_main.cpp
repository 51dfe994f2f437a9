// Entry of an interop assembly library: registers the shared interop
// classes and the assembly's own generated classes.
#include "../interop/interop.h"

namespace tzref::interop {
// Generated per assembly (empty for assemblies without bound types).
void register_assembly_classes(AssemblyRegistry* registry);
// Hand-written answers an assembly adds over its generated entries.
__attribute__((weak)) void register_assembly_behaviour(AssemblyRegistry* registry);
}

TZREF_API int tzref_assembly_main(const char* assembly_name, tzref::AssemblyRegistry* registry) {
    tzref::interop::g_assembly_name = assembly_name;
    tzref::interop::register_interop_classes(registry);
    tzref::interop::register_assembly_classes(registry);
    if (tzref::interop::register_assembly_behaviour != nullptr) tzref::interop::register_assembly_behaviour(registry);
    return 0;
}
