/*
 * Binds managed entries into a host's slots and turns a failed bind into a validity state that
 * type code can raise later as a TypeError.
 */
#include "host.h"

#include "../convert/bridge.h"
#include "../convert/errors.h"

HostBase::HostBase(const char* managed_class, const char* const* entries, size_t count, void** slots)
    : assembly_name_(ExchangeHost::get_instance().get_assembly_name()), managed_class_(managed_class), slots_(slots) {
    // Slots after a failed entry stay null, because Host zeroes the array first, so check validity
    // before calling through entry().
    for (size_t slot = 0; slot < count; ++slot)
        if (!set_method_ptr(entries[slot], slot)) return;
}

bool HostBase::set_method_ptr(const char* method, size_t slot) {
    // The assembly name is read once, in the constructor, so a host built before the bridge is
    // ready stays invalid.
    if (assembly_name_ == nullptr) {
        not_valid_ = true;
        message_ = "the managed bridge is not initialized";
        return false;
    }
    if (fn_bind_managed_entry(assembly_name_, managed_class_, method, &slots_[slot], message_)) return true;
    not_valid_ = true;
    return false;
}

PyHostState fn_build_host_state(const HostBase& own, std::initializer_list<HostStateQuery> dependencies) {
    PyHostState state;
    if (own.is_not_valid()) {
        state.invalid = true;
        state.message = own.error_msg();
        return state;
    }
    // A failure of the own host returns before this loop; here the first failing dependency
    // supplies the message and later ones are not queried.
    for (HostStateQuery query : dependencies) {
        std::string message;
        if (query(message)) {
            state.invalid = true;
            state.dependency_invalid = true;
            state.message = std::move(message);
            break;
        }
    }
    return state;
}

bool fn_raise_if_invalid(const PyHostState& state) {
    if (!state.invalid) return false;
    PyErr_SetString(PyExc_TypeError, state.message.c_str());
    if (state.dependency_invalid)
        PyShlErr_ChainFormat(PyExc_TypeError, "one or more refereced type is not initialized");
    return true;
}

bool fn_state_is_not_valid(const PyHostState& state, std::string& message) {
    if (state.invalid) message = state.message;
    return state.invalid;
}
