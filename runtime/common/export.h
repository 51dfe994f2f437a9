// Symbol visibility for the extension modules.
//
// Every module is compiled with hidden visibility; only the module
// initialisation function and the callbacks the managed side looks up by
// name are exported, unmangled.
#pragma once

#define TZ_EXPORT extern "C" __attribute__((visibility("default")))
