// Interned identifier strings of the runtime: each global holds an interned
// str for the life of the process. fn_intern_static_ucso fills them first
// thing in every module's initialisation.
#pragma once

#include <Python.h>

// The single list behind three expansions: the extern declarations below, the definitions in
// identifiers.cpp and the table that fn_intern_static_ucso walks. A new identifier therefore needs
// one new X line here and nothing else. Each name must be unique, since it becomes a global
// variable, but texts may repeat: "datetime" stands for both a module and a type, and interning
// gives both globals the same str object. The texts are looked up in Python as they stand, so
// their spelling and case matter. Each line but the last needs its closing backslash, or the list
// ends early.
#define TZ_RUNTIME_IDENTIFIERS(X)                                                   \
    X(PyWrpIdOwn_Version, "VERSION")                                                \
    X(PyWrpIdOwn_BackwardCompatibilityThreshold, "_BACKWARD_COMPATIBILITY_THRESHOLD") \
    X(PyWrpIdMarkattr_TazvelClrHost, "_tazvel_clr_host")                           \
    X(PyWrpIdMarkattr_Handle, "_velqoru_handle")                                    \
    X(PyWrpIdMarkattr_TazvelClrCastableObj, "_tazvel_clr_castable_obj")            \
    X(PyWrpIdCastMeth_TypeOf, "_type_of")                                           \
    X(PyWrpIdCastMeth_AsUniEnum, "_as_uni_enum")                                    \
    X(PyWrpIdCastMeth_AssertTp, "_velqoru_asserttp")                                \
    X(PyWrpIdCastMeth_GetTpExtraBind, "_velqoru_gettpextrabind")                    \
    X(PyWrpIdCastMeth_GetTpExtraTie, "_velqoru_gettpextratie")                      \
    X(PyWrpIdRawIo_Write, "write")                                                  \
    X(PyWrpIdRawIo_ReadInto, "readinto")                                            \
    X(PyWrpIdRawIo_Seek, "seek")                                                    \
    X(PyWrpIdRawIo_Flush, "flush")                                                  \
    X(PyWrpIdRawIo_Close, "close")                                                  \
    X(PyWrpIdRawIo_Closed, "closed")                                                \
    X(PyWrpIdRawIo_Readable, "readable")                                            \
    X(PyWrpIdRawIo_Writable, "writable")                                            \
    X(PyWrpIdRawIo_Seekable, "seekable")                                            \
    X(PyWrpIdRawIo_Tell, "tell")                                                    \
    X(PyWrpIdRawIo_Truncate, "truncate")                                            \
    X(PyWrpIdList_Extend, "extend")                                                 \
    X(PyWrpIdList_Pop, "pop")                                                       \
    X(PyWrpIdList_Clear, "clear")                                                   \
    X(PyWrpIdList_Remove, "remove")                                                 \
    X(PyWrpIdList_Index, "index")                                                   \
    X(PyWrpIdModuleName_Enum, "enum")                                               \
    X(PyWrpIdTypeName_EnumType, "EnumType")                                         \
    X(PyWrpIdTypeName_IntEnum, "IntEnum")                                           \
    X(PyWrpIdTypeName_IntFlag, "IntFlag")                                           \
    X(PyWrpIdModuleName_Uuid, "uuid")                                               \
    X(PyWrpIdTypeName_Uuid, "UUID")                                                 \
    X(PyWrpIdUuid_BytesLe, "bytes_le")                                              \
    X(PyWrpIdModuleName_Decimal, "decimal")                                         \
    X(PyWrpIdTypeName_Decimal, "Decimal")                                           \
    X(PyWrpIdTypeName_DecimalTuple, "DecimalTuple")                                 \
    X(PyWrpIdDecimal_Exponent, "exponent")                                          \
    X(PyWrpIdDecimal_Sign, "sign")                                                  \
    X(PyWrpIdDecimal_Digits, "digits")                                              \
    X(PyWrpIdDecimal_AsTuple, "as_tuple")                                           \
    X(PyWrpIdModuleName_DateTime, "datetime")                                       \
    X(PyWrpIdTypeName_DateTime, "datetime")                                         \
    X(PyWrpIdTypeName_TimeZone, "timezone")                                         \
    X(PyWrpIdDateTime_Tzinfo, "tzinfo")                                             \
    X(PyWrpIdDateTime_UtcOffset, "utcoffset")                                       \
    X(PyWrpIdDateTime_Utc, "utc")                                                   \
    X(PyWrpIdModuleName_Io, "io")                                                   \
    X(PyWrpIdTypeName_RawIOBase, "RawIOBase")                                       \
    X(PyWrpIdTypeName_BufferedIOBase, "BufferedIOBase")                             \
    X(PyWrpIdModuleName_TazvelHalvex, "tazvel.halvex")                              \
    X(PyWrpIdTypeName_BytesAsStream, "BytesAsStream")                               \
    X(PyWrpIdModuleName_Abc, "abc")                                                 \
    X(PyWrpIdFuncName_GetCacheToken, "get_cache_token")                             \
    X(PyWrpIdModuleName_OsPath, "os.path")                                          \
    X(PyWrpIdOsPath_DirName, "dirname")                                             \
    X(PyWrpIdOsPath_Join, "join")                                                   \
    X(PyWrpIdModuleName_Builtins, "builtins")                                       \
    X(PyWrpIdFuncName_Super, "super")                                               \
    X(PyWrpIdObject_Repr, "__repr__")                                               \
    X(PyWrpIdObject_Hash, "__hash__")                                               \
    X(PyWrpIdObject_Init, "__init__")                                               \
    X(PyWrpIdTraceBack_Module, "traceback")                                         \
    X(PyWrpIdTraceBack_FormatException, "format_exception")                         \
    X(PyWrpIdTraceBack_FormatExceptionOnly, "format_exception_only")                \
    X(PyWrpIdTraceBack_FormatExceptionWarning, "FormatCallbackException")           \
    X(PyWrpIdTraceBack_Unknown, "<unknown>")                                        \
    X(PyWrpIdType_Qualname, "__qualname__")                                         \
    X(PyWrpIdStr_Empty, "")

// Uses only the name; the text matters just to the table in identifiers.cpp. extern makes each
// including source refer to the one definition there instead of creating its own variable. The
// semicolon belongs to the macro because the list puts no separator between its entries.
#define TZ_DECLARE_IDENTIFIER(name, text) extern PyObject* name;
// The first entry turns into "extern PyObject* PyWrpIdOwn_Version;" and the others follow the same
// pattern. The declarations promise no value: a global is null until fn_intern_static_ucso has
// reached its entry, so code that uses one must run after that call has returned 0.
TZ_RUNTIME_IDENTIFIERS(TZ_DECLARE_IDENTIFIER)
#undef TZ_DECLARE_IDENTIFIER

// Interns one table of (global, text) pairs; -1 with the error set.
struct IdentifierEntry {
    // Address of the global and not its value, because the table exists before the string does.
    // Interning writes the new object through this pointer, and a null found behind it means that
    // the entry is still to be done.
    PyObject** slot;
    const char* text;
};
// May be called again with the same table: filled slots are skipped, so a repeat costs only a null
// test for each entry. When a string cannot be made, the work stops there; earlier slots stay
// filled, and a later call picks up the remaining ones. The slots have to start out null, as
// anything else counts as done. Each filled slot holds a reference that is never released, so
// users of a global borrow it.
int fn_intern_identifiers(const IdentifierEntry* entries, size_t count);

// Fills the runtime's identifier globals; 0, or -1 with the error set.
int fn_intern_static_ucso();
