/*
 * Defines the identifier globals and fills them from a table, both expanded from the one list in
 * the header, so that globals and table cannot drift apart.
 */
#include "identifiers.h"

#define TZ_DEFINE_IDENTIFIER(name, text) PyObject* name = nullptr;
TZ_RUNTIME_IDENTIFIERS(TZ_DEFINE_IDENTIFIER)
#undef TZ_DEFINE_IDENTIFIER

int fn_intern_identifiers(const IdentifierEntry* entries, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        // Already filled by an earlier call; interning again would leak a reference.
        if (*entries[i].slot != nullptr) continue;
        PyObject* text = PyUnicode_InternFromString(entries[i].text);
        if (text == nullptr) return -1;
        *entries[i].slot = text;  // kept for the life of the process
    }
    return 0;
}

int fn_intern_static_ucso() {
#define TZ_IDENTIFIER_ENTRY(name, text) {&name, text},
    static const IdentifierEntry entries[] = {TZ_RUNTIME_IDENTIFIERS(TZ_IDENTIFIER_ENTRY)};
#undef TZ_IDENTIFIER_ENTRY
    return fn_intern_identifiers(entries, sizeof(entries) / sizeof(entries[0]));
}
