// Host classes and validity states.
//
// A host is a process-wide singleton per bound managed type or protocol: it
// binds the entries of one managed interop class by name, in slot order,
// stops at the first entry that cannot be bound, and keeps the invalid
// flag and the binding message. Binding never raises: the failure shows
// through the validity state of every Python type that depends on it.
#pragma once

#include <Python.h>

#include <cstddef>
#include <initializer_list>
#include <string>

class HostBase {
public:
    HostBase(const HostBase&) = delete;
    HostBase& operator=(const HostBase&) = delete;

    bool is_not_valid() const { return not_valid_; }
    const std::string& error_msg() const { return message_; }
    const char* assembly_name() const { return assembly_name_; }

    template <class F>
    F entry(size_t slot) const {
        return reinterpret_cast<F>(slots_[slot]);
    }

    // Binds one more entry into slot; false (and invalid) on failure.
    bool set_method_ptr(const char* method, size_t slot);

protected:
    HostBase(const char* managed_class, const char* const* entries, size_t count, void** slots);

private:
    const char* assembly_name_;
    bool not_valid_ = false;
    std::string message_;
    const char* managed_class_;
    void** slots_;
};

template <size_t N>
struct HostSlots {
    void* slots[N] = {};
};

// A host with N entries, named in slot order. The slot storage is a base
// constructed before HostBase, which binds into it.
template <size_t N>
class Host : private HostSlots<N>, public HostBase {
public:
    Host(const char* managed_class, const char* const (&entries)[N])
        : HostSlots<N>(), HostBase(managed_class, entries, N, HostSlots<N>::slots) {}
};

// The validity state of one Python type.
struct PyHostState {
    bool invalid = false;
    bool dependency_invalid = false;
    std::string message;
};

// A dependency's validity export: true (message copied) when unusable.
using HostStateQuery = bool (*)(std::string& message);

// Builds a state from the type's own host, then its dependencies in order.
PyHostState fn_build_host_state(const HostBase& own, std::initializer_list<HostStateQuery> dependencies = {});

// The check: TypeError with the message (and, for a dependency, the chained
// "one or more refereced type is not initialized"); returns the invalid flag.
bool fn_raise_if_invalid(const PyHostState& state);
// The export: copies the message when invalid, raises nothing.
bool fn_state_is_not_valid(const PyHostState& state, std::string& message);

// The state of a type and its check and export, from a function returning
// the type's state (a function-local static built on first use).
template <const PyHostState& (*State)()>
bool fn_invalidate() {
    return fn_raise_if_invalid(State());
}

template <const PyHostState& (*State)()>
bool fn_is_not_valid(std::string& message) {
    return fn_state_is_not_valid(State(), message);
}

// The host singleton of one managed class with its entries, bound on first use.
template <const char* Class, size_t N, const char* const (&Entries)[N]>
const HostBase& host_of() {
    static const Host<N> instance(Class, Entries);
    return instance;
}

// The validity export of a host alone.
template <const HostBase& (*H)()>
bool host_is_not_valid(std::string& message) {
    const HostBase& instance = H();
    if (instance.is_not_valid()) message = instance.error_msg();
    return instance.is_not_valid();
}

// A type's state: its own host H, then its dependencies in order.
template <const HostBase& (*H)(), HostStateQuery... Dependencies>
const PyHostState& host_state() {
    static const PyHostState state = fn_build_host_state(H(), {Dependencies...});
    return state;
}
