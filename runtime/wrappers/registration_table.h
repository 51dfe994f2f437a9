// The tables of a binding module's assembly as plain data: its submodules
// and its types in registration order, each row naming what it registers
// (a static type, an enumeration's or an interface's spec, an installer,
// a capsule table) by its address. The records the rows point to are only
// named here, so the generated unit that lists every type of the module
// includes this header alone, declares each name itself and compiles in
// next to no time.
#pragma once

#include <cstddef>

// Python's object records, as its headers name them.
typedef struct _object PyObject;
typedef struct _typeobject PyTypeObject;

struct EnumSpec;       // enums.h
struct InterfaceSpec;  // iface.h

struct SubmoduleDef {
    const char* full_name;
    const char* attribute;  // null for the root
    int parent;             // index of the parent row, -1 for the root
    bool package;           // own name as __package__ and an empty __path__
};

enum RegistrationKind : int { kRegisterStatic, kRegisterEnum, kRegisterInterface };

// A per-type capsule: a table of three slots (Python-to-managed converter,
// managed-to-Python converter, null) published under its full name in the
// type's module, as the attribute that follows the module's name. The
// type's own unit defines its capsules.
struct CapsuleDef {
    const char* name;       // "<module>._C_APIT_<managed full name>"
    void** table;           // three slots, the first two written at publication
    void* to_managed;
    void* to_python;
};

struct TypeRegistration {
    RegistrationKind kind;
    int submodule;  // row of the submodule table
    const char* name;
    PyTypeObject* type;                    // static types
    const EnumSpec* enumeration;           // enumerations: created from this, receives the class
    int (*installer)();                    // static members, or null
    const InterfaceSpec* interface;        // interfaces: created from its type spec, receives the type
    const CapsuleDef* capsules;            // published after the type is added
    size_t capsule_count;
    bool value;                            // a value type: marked with Ellipsis
    PyTypeObject* outer;                   // a nested class: stored in this type, not the module
};

// The tables the generator emits for each binding module.
extern const SubmoduleDef tz_submodules[];
extern const size_t tz_submodule_count;
extern const TypeRegistration tz_registrations[];
extern const size_t tz_registration_count;
