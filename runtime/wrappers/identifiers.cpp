/*
 * Expands one name list into null globals and a table of their addresses and texts; the globals
 * stay null until fn_intern_wrapper_ucso has run.
 */
#include "identifiers.h"

#include "../convert/identifiers.h"

#define TZ_DEFINE_WRAPPER_IDENTIFIER(name, text) PyObject* name = nullptr;
TZ_WRAPPER_IDENTIFIERS(TZ_DEFINE_WRAPPER_IDENTIFIER)
#undef TZ_DEFINE_WRAPPER_IDENTIFIER

int fn_intern_wrapper_ucso() {
#define TZ_WRAPPER_IDENTIFIER_ENTRY(name, text) {&name, text},
    static const IdentifierEntry entries[] = {TZ_WRAPPER_IDENTIFIERS(TZ_WRAPPER_IDENTIFIER_ENTRY)};
#undef TZ_WRAPPER_IDENTIFIER_ENTRY
    return fn_intern_identifiers(entries, sizeof(entries) / sizeof(entries[0]));
}
