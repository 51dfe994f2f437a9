// The managed driver of Python file objects for the tests: it calls the
// module's raw-I/O callbacks on a Python object as managed code does when
// it was handed a Python stream, and makes managed memory streams.
//
//   Tazvel.Braxil.Testing.RawIoProbe
//     Write(file, source, count) -> int32        WriteByte(file, value) -> int32
//     Read(file, destination, count) -> int32    ReadByte(file) -> int32
//     Seek(file, offset, whence) -> int64        Truncate(file, size) -> int32
//     Flush(file) -> int32                       Close(file)
//     Readable / Writable / Seekable(file) -> int32
//     Tell(file) -> int64                        Length(file) -> int64
//     Drain(file, chunk) -> bytes, or null with the Python error left set
//     NewMemoryStream(data, count, flags, chunk) -> stream handle
//     Contents(stream) -> bytes
// The callbacks' result codes come back unchanged; a Python error a
// callback leaves pending stays pending for the caller to see.
#include <vector>

#include "../interop/interop.h"

namespace tzref::interop {

ObjectRef make_memory_stream(std::vector<uint8_t> bytes, int32_t flags, int32_t chunk);
const std::vector<uint8_t>& memory_stream_bytes(void* handle);

namespace {

constexpr char kProbe[] = "Tazvel.Braxil.Testing.RawIoProbe";

// The raw-I/O table, in the order the module hands it over.
enum RawIo : int {
    kWrite,
    kWriteByte,
    kRead,
    kReadByte,
    kSeek,
    kTruncate,
    kFlush,
    kClose,
    kReadable,
    kWritable,
    kSeekable,
    kTell,
    kLength,
};

template <class F>
F rawio(int slot) {
    return reinterpret_cast<F>(static_cast<void**>(callback_table(7))[slot]);
}

int32_t write(PyObj* file, const void* source, int32_t count) {
    return rawio<int32_t (*)(PyObj*, const void*, int32_t)>(kWrite)(file, source, count);
}

int32_t write_byte(PyObj* file, int32_t value) { return rawio<int32_t (*)(PyObj*, int32_t)>(kWriteByte)(file, value); }

int32_t read(PyObj* file, void* destination, int32_t count) {
    return rawio<int32_t (*)(PyObj*, void*, int32_t)>(kRead)(file, destination, count);
}

int32_t read_byte(PyObj* file) { return rawio<int32_t (*)(PyObj*)>(kReadByte)(file); }

int64_t seek(PyObj* file, int64_t offset, int32_t whence) {
    return rawio<int64_t (*)(PyObj*, int64_t, int32_t)>(kSeek)(file, offset, whence);
}

int32_t truncate(PyObj* file, int64_t size) { return rawio<int32_t (*)(PyObj*, int64_t)>(kTruncate)(file, size); }

int32_t flush(PyObj* file) { return rawio<int32_t (*)(PyObj*)>(kFlush)(file); }

void close(PyObj* file) { rawio<void (*)(PyObj*)>(kClose)(file); }

template <int Slot>
int32_t capability(PyObj* file) {
    return rawio<int32_t (*)(PyObj*)>(Slot)(file);
}

template <int Slot>
int64_t position(PyObj* file) {
    return rawio<int64_t (*)(PyObj*)>(Slot)(file);
}

// Reads the file to its end in chunks, as a managed copy does.
PyObj* drain(PyObj* file, int32_t chunk) {
    if (chunk <= 0) throw_managed("System.ArgumentOutOfRangeException", "chunk");
    std::vector<char> all;
    std::vector<char> part(static_cast<size_t>(chunk));
    for (;;) {
        const int32_t got = read(file, part.data(), chunk);
        if (got < 0) return nullptr;
        if (got == 0) break;
        all.insert(all.end(), part.begin(), part.begin() + got);
    }
    return g_callbacks.bytes_builder(all.data(), static_cast<int32_t>(all.size()));
}

void* new_memory_stream(const void* data, int32_t count, int32_t flags, int32_t chunk) {
    if (count < 0) throw_managed("System.ArgumentOutOfRangeException", "count");
    const auto* bytes = static_cast<const uint8_t*>(data);
    return new_handle(make_memory_stream(std::vector<uint8_t>(bytes, bytes + count), flags, chunk));
}

PyObj* contents(void* stream) {
    const std::vector<uint8_t>& bytes = memory_stream_bytes(stream);
    return g_callbacks.bytes_builder(reinterpret_cast<const char*>(bytes.data()), static_cast<int32_t>(bytes.size()));
}

#define TZREF_PROBE_ENTRY(var, method) constexpr EntryName var{kProbe, method};
TZREF_PROBE_ENTRY(kWriteEntry, "Write")
TZREF_PROBE_ENTRY(kWriteByteEntry, "WriteByte")
TZREF_PROBE_ENTRY(kReadEntry, "Read")
TZREF_PROBE_ENTRY(kReadByteEntry, "ReadByte")
TZREF_PROBE_ENTRY(kSeekEntry, "Seek")
TZREF_PROBE_ENTRY(kTruncateEntry, "Truncate")
TZREF_PROBE_ENTRY(kFlushEntry, "Flush")
TZREF_PROBE_ENTRY(kCloseEntry, "Close")
TZREF_PROBE_ENTRY(kReadableEntry, "Readable")
TZREF_PROBE_ENTRY(kWritableEntry, "Writable")
TZREF_PROBE_ENTRY(kSeekableEntry, "Seekable")
TZREF_PROBE_ENTRY(kTellEntry, "Tell")
TZREF_PROBE_ENTRY(kLengthEntry, "Length")
TZREF_PROBE_ENTRY(kDrainEntry, "Drain")
TZREF_PROBE_ENTRY(kNewMemoryStreamEntry, "NewMemoryStream")
TZREF_PROBE_ENTRY(kContentsEntry, "Contents")
#undef TZREF_PROBE_ENTRY

}  // namespace

void register_stream_probe_classes(AssemblyRegistry* registry) {
    add_entry<kWriteEntry, write>(registry);
    add_entry<kWriteByteEntry, write_byte>(registry);
    add_entry<kReadEntry, read>(registry);
    add_entry<kReadByteEntry, read_byte>(registry);
    add_entry<kSeekEntry, seek>(registry);
    add_entry<kTruncateEntry, truncate>(registry);
    add_entry<kFlushEntry, flush>(registry);
    add_entry<kCloseEntry, close>(registry);
    add_entry<kReadableEntry, capability<kReadable>>(registry);
    add_entry<kWritableEntry, capability<kWritable>>(registry);
    add_entry<kSeekableEntry, capability<kSeekable>>(registry);
    add_entry<kTellEntry, position<kTell>>(registry);
    add_entry<kLengthEntry, position<kLength>>(registry);
    add_entry<kDrainEntry, drain>(registry);
    add_entry<kNewMemoryStreamEntry, new_memory_stream>(registry);
    add_entry<kContentsEntry, contents>(registry);
}

}  // namespace tzref::interop
