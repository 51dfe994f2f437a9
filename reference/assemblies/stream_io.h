// What the stand-in's assemblies share to read and write the streams their
// members are given: a Python file object through the module's raw-I/O
// callbacks, or a managed stream through its own Read and Write. Either
// way a write puts all its bytes in the stream or fails, and a read gathers
// short reads until it has what it asked for or the stream has no more.
#pragma once

#include <algorithm>
#include <climits>
#include <string>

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

// A managed stream by its handle; otherwise the Python file object itself.
inline bool is_managed_stream(const VariantArg* stream) { return stream->kind == 0 || stream->kind == 1; }

// The most bytes one call moves.
inline int32_t part_of(size_t count) { return static_cast<int32_t>(std::min<size_t>(count, INT32_MAX)); }

// Writes all the bytes at the stream's position; false with the stream's
// Python error pending. A managed stream refuses what it cannot do with its
// own exception, also for no bytes. A Python stream may take fewer bytes
// than it was given, and is given the rest; one that takes none (a write
// answering 0, or None as a raw stream that cannot take bytes now does)
// would lose them, so the write fails.
inline bool write_bytes(const VariantArg* stream, const void* data, size_t count) {
    const auto* at = static_cast<const uint8_t*>(data);
    if (is_managed_stream(stream)) {
        do {
            const int32_t part = part_of(count);
            write_stream(stream->value, at, part);
            at += part;
            count -= static_cast<size_t>(part);
        } while (count > 0);
        return true;
    }
    while (count > 0) {
        const int32_t part = python_write(stream->value, at, part_of(count));
        if (part < 0) return false;
        if (part == 0)
            throw_managed("System.IO.IOException",
                          "The stream took none of the " + std::to_string(count) + " bytes written to it.");
        at += part;
        count -= static_cast<size_t>(part);
    }
    return true;
}

// Reads up to count bytes from the stream's position, fewer only at its
// end (a read answering 0; for a Python stream also one answering None);
// -1 with the stream's Python error pending.
inline int64_t read_bytes(const VariantArg* stream, void* data, size_t count) {
    auto* at = static_cast<uint8_t*>(data);
    const bool managed = is_managed_stream(stream);
    size_t got = 0;
    do {
        const int32_t want = part_of(count - got);
        const int32_t part =
            managed ? read_stream(stream->value, at + got, want) : python_read(stream->value, at + got, want);
        if (part < 0) return -1;
        if (part == 0) break;
        got += static_cast<size_t>(part);
    } while (got < count);
    return static_cast<int64_t>(got);
}

}  // namespace tzrk
