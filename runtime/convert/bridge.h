// The managed bridge: ExchangeHost (callbacks hand-over, handle release)
// and ObjectHost (ToString, hashing, equality, type queries, Dispose), and
// the native callbacks given to the managed side.
#pragma once

#include <Python.h>

#include <cstdint>
#include <string>

#include "../common/export.h"
#include "records.h"

// The module's three callback tables, defined by each module.
extern void* m_all_statconceptp_pytocsfx[];
extern void* m_all_genconcptp_pytocsfx[];
extern void* m_all_regltp_pytocsfx[];

// The binding failure text every host class uses.
std::string missing_method_error_message(const char* assembly, const char* type, const char* method, int32_t code);

// Binds one entry of a managed class; on failure stores the message.
bool fn_bind_managed_entry(const char* assembly, const char* type, const char* method, void** slot,
                           std::string& error);

class ExchangeHost {
public:
    static constexpr int kSlots = 15;
    static ExchangeHost& get_instance() {
        static ExchangeHost host;
        return host;
    }

    bool initialize(const char* assembly_name);
    bool set_method_ptr(const char* method, int slot);
    const char* get_assembly_name() const { return assembly_name_; }
    const std::string& error_msg() const { return error_; }

    void* get_type_name(void* handle) const;
    void set_exception_callback(void* fn) const { call_setter(1, fn); }
    void set_catch_and_clear_error_callback(void* fn) const { call_setter(2, fn); }
    void set_u16_bytes_builder_callback(void* fn) const { call_setter(3, fn); }
    void set_py_str_builder_callback(void* fn) const { call_setter(4, fn); }
    void set_py_unraisable_str_builder(void* fn) const { call_setter(5, fn); }
    void set_py_bytes_builder_callback(void* fn) const { call_setter(6, fn); }
    void set_py_obj_api_callbacks(void* table) const { call_setter(7, table); }
    void set_py_static_callbacks(void* table) const { call_setter(8, table); }
    void set_py_generic_callbacks(void* table) const { call_setter(9, table); }
    void set_regltp_pytocsfx(void* table) const { call_setter(10, table); }
    // Releases a handle the module owns (every wrapper's deallocation).
    void free_instance(void* handle) const {
        if (slots_[11] != nullptr) reinterpret_cast<void (*)(void*)>(slots_[11])(handle);
    }
    void free_struct(void* handle) const;
    void init_services() const;
    void* box_stc_target(void* handle) const;

private:
    ExchangeHost() = default;
    void call_setter(int slot, void* argument) const;

    void* slots_[kSlots] = {};
    const char* assembly_name_ = nullptr;
    std::string error_;
};

class ObjectHost {
public:
    static constexpr int kSlots = 11;
    // Built and bound on the first call.
    static ObjectHost& get_instance();

    bool is_not_valid() const { return not_valid_; }
    const std::string& error_msg() const { return error_; }
    bool set_method_ptr(const char* method, int slot);

    int32_t to_string_of_obj(void* handle, PyObject** out) const;
    int32_t to_string_of_stc(void* handle, PyObject** out) const;
    int32_t get_hash_code_of_obj(void* handle) const;
    int32_t get_hash_code_of_stc(void* handle) const;
    bool equals_of_obj(void* handle, VariantArg* other) const;
    bool equals_of_stc(void* handle, VariantArg* other) const;
    int32_t is_type_of(void* type_handle, VariantArg* object) const;
    int32_t get_type_name(VariantArg* object, PyObject** out) const;
    int32_t get_obj_type(void* handle, void** out) const;
    int32_t get_stc_type(void* handle, void** out) const;
    void dispose(void* handle) const;

private:
    ObjectHost();
    template <class F>
    F entry(int slot) const {
        return reinterpret_cast<F>(slots_[slot]);
    }

    void* slots_[kSlots] = {};
    const char* assembly_name_ = nullptr;
    bool not_valid_ = false;
    std::string error_;
};

// Starts (or joins) the managed runtime, binds the bridge, hands over the
// callbacks and the module's tables, binds the object services.
// 0, or -1 with a Python exception set.
int32_t initialize_clr_host(const std::string& unused_first, const char* assembly_name, bool debug,
                            const std::string& env_suffix, const std::string& unused_last);

// Release of what the managed side hands back.
void PyShWrp_FreeGcHandlePtr(void* handle);
void PyShWrp_FreeTwinOriginObj(const VariantArg* value);

// Native callbacks of the managed side.
TZ_EXPORT void on_clr_exception(PyObject* first, PyObject* second);
TZ_EXPORT int32_t fn_catch_and_clear_py_error(PyObject** text_out, PyStringArg* view_out);
TZ_EXPORT char16_t* fn_create_u16_buffer(const char16_t* units, int32_t count);
TZ_EXPORT PyObject* fn_conv_clr_string_to_py_string(const char16_t* units, int32_t count);
TZ_EXPORT PyObject* fn_conv_clr_string_to_py_unraisable(const char16_t* units, int32_t count);
TZ_EXPORT PyObject* fn_conv_clr_bytes_to_py_bytes(const char* bytes, int32_t count);
TZ_EXPORT PyObject* fn_get_py_none();
TZ_EXPORT void fn_xinc_ref(PyObject* object);
TZ_EXPORT void fn_xdec_ref(PyObject* object);
TZ_EXPORT PyObject* fn_intern_from_string(const char* text);

extern void* m_py_obj_api_callbacks[4];
