// What the stand-in's assemblies share to read and write the streams their
// members are given: a Python file object through the module's raw-I/O
// callbacks, or a managed memory stream through its fields.
#pragma once

#include <algorithm>
#include <cstring>

#include "../interop/bound.h"

namespace tzrk {

// The raw-I/O table the module hands over: write is entry 0, read entry 2.
inline constexpr int kRawIoTable = 7;

inline int32_t python_write(void* file, const void* data, int32_t count) {
    auto* fn = reinterpret_cast<int32_t (*)(void*, const void*, int32_t)>(static_cast<void**>(callback_table(kRawIoTable))[0]);
    return fn(file, data, count);
}

inline int32_t python_read(void* file, void* data, int32_t count) {
    auto* fn = reinterpret_cast<int32_t (*)(void*, void*, int32_t)>(static_cast<void**>(callback_table(kRawIoTable))[2]);
    return fn(file, data, count);
}

// The managed memory stream behind a handle, or null.
inline ObjectRef managed_stream(const VariantArg* stream) {
    if (stream->kind != 0 && stream->kind != 1) return nullptr;
    ObjectRef object = require_object(stream->value);
    const TypeInfo* type = find_type("System.IO.Stream");
    if (type == nullptr || !object->type->is_assignable_to(type))
        throw_managed("System.ArgumentException", "Stream does not support writing.");
    if (object->disposed) throw_managed("System.ObjectDisposedException", "Cannot access a closed Stream.");
    return object;
}

inline int64_t& stream_position(tzref::Object& stream) {
    Value& value = stream.fields["position"];
    if (!std::holds_alternative<int64_t>(value)) value = int64_t{0};
    return std::get<int64_t>(value);
}

inline std::vector<uint8_t>& stream_data(tzref::Object& stream) {
    Value& value = stream.fields["data"];
    if (!std::holds_alternative<std::vector<uint8_t>>(value)) value = std::vector<uint8_t>();
    return std::get<std::vector<uint8_t>>(value);
}

// Writes the bytes at the stream's position; false with the stream's
// Python error pending.
inline bool write_bytes(const VariantArg* stream, const void* data, size_t count) {
    if (ObjectRef managed = managed_stream(stream)) {
        std::vector<uint8_t>& bytes = stream_data(*managed);
        int64_t& position = stream_position(*managed);
        if (bytes.size() < static_cast<size_t>(position) + count) bytes.resize(static_cast<size_t>(position) + count);
        if (count > 0) std::memcpy(bytes.data() + position, data, count);
        position += static_cast<int64_t>(count);
        return true;
    }
    return python_write(stream->value, data, static_cast<int32_t>(count)) >= 0;
}

// Reads up to count bytes from the stream's position (fewer at its end); -1
// with the stream's Python error pending.
inline int64_t read_bytes(const VariantArg* stream, void* data, size_t count) {
    if (ObjectRef managed = managed_stream(stream)) {
        const std::vector<uint8_t>& bytes = stream_data(*managed);
        int64_t& position = stream_position(*managed);
        const size_t at = std::min(bytes.size(), static_cast<size_t>(position));
        const size_t got = std::min(count, bytes.size() - at);
        if (got > 0) std::memcpy(data, bytes.data() + at, got);
        position += static_cast<int64_t>(got);
        return static_cast<int64_t>(got);
    }
    size_t got = 0;
    while (got < count) {
        const int32_t part = python_read(stream->value, static_cast<uint8_t*>(data) + got, static_cast<int32_t>(count - got));
        if (part < 0) return -1;
        if (part == 0) break;
        got += static_cast<size_t>(part);
    }
    return static_cast<int64_t>(got);
}

}  // namespace tzrk
