// The member names through which the managed side calls Python
// implementations of the document module's interfaces, interned at
// start-up after the referenced module and foreign type names. The
// generator writes them with the reverse calls that use them.
#pragma once

#include <cstddef>

#include "../../runtime/convert/identifiers.h"

extern const IdentifierEntry tz_member_names[];
extern const size_t tz_member_name_count;
