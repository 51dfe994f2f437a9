// The test assemblies' managed value probe: it reads Python values through
// the module's read callbacks and builds values through its write
// callbacks, as managed code does.
//
//   Tazvel.Braxil.Testing.ValueProbe.Read(kind, value, out) -> result
//       calls read table entry `kind`; out receives the raw record (32 bytes)
//   Tazvel.Braxil.Testing.ValueProbe.Write(kind, record, extra) -> object
//       calls write table entry `kind` with the record (and extra)
#include <cstring>

#include "../interop/interop.h"

namespace tzref::interop {
namespace {

constexpr const char kProbe[] = "Tazvel.Braxil.Testing.ValueProbe";

void** table(int index) { return static_cast<void**>(callback_table(index)); }

template <class F>
F entry(int table_index, int kind) {
    return reinterpret_cast<F>(table(table_index)[kind]);
}

// A Python error left pending by a callback that reports nothing.
void throw_pending_error() {
    PyObj* text = nullptr;
    StringArg view{};
    if (g_callbacks.catch_and_clear(&text, &view) != 0) return;
    std::u16string message = read_string(view);
    xdec_ref(text);
    throw_managed("Tazvel.Braxil.Interop.PythonException", utf8(message));
}

int32_t probe_read(int32_t kind, PyObj* value, void* out) {
    if (kind < 0 || kind > 10) throw_managed("System.ArgumentOutOfRangeException", "kind");
    switch (kind) {
        case 0: {
            StringArg view{};
            int32_t result = entry<int32_t (*)(PyObj*, StringArg*)>(0, 0)(value, &view);
            int64_t fields[2] = {view.length, view.unit_size};
            std::memcpy(out, fields, sizeof(fields));
            return result;
        }
        case 1:
            return entry<int32_t (*)(PyObj*)>(0, 1)(value);
        case 10:
            entry<void (*)(PyObj*, void*)>(0, 10)(value, out);
            throw_pending_error();
            return 1;
        default:  // every other reader fills a record through a pointer
            return entry<int32_t (*)(PyObj*, void*)>(0, kind)(value, out);
    }
}

PyObj* probe_write(int32_t kind, const void* record, int32_t extra) {
    if (kind < 1 || kind > 14) throw_managed("System.ArgumentOutOfRangeException", "kind");
    int64_t first;
    std::memcpy(&first, record, sizeof(first));
    switch (kind) {
        case 1:
        case 2:
            return entry<PyObj* (*)(int32_t)>(1, kind)(static_cast<int32_t>(first));
        case 3:
            return entry<PyObj* (*)(uint32_t)>(1, kind)(static_cast<uint32_t>(first));
        case 4:
        case 5:
        case 10:
            return entry<PyObj* (*)(int64_t)>(1, kind)(first);
        case 6: {
            double value;
            std::memcpy(&value, record, sizeof(value));
            return entry<PyObj* (*)(double)>(1, kind)(value);
        }
        case 11: {  // record: offset ticks, then the name's address; extra: its units
            const char* name;
            std::memcpy(&name, static_cast<const char*>(record) + 8, sizeof(name));
            return entry<PyObj* (*)(const char*, int32_t, int64_t)>(1, kind)(name, extra, first);
        }
        case 13:
            return entry<PyObj* (*)(uint16_t)>(1, kind)(static_cast<uint16_t>(first));
        default:  // decimal, date-time records, Guid, version: by pointer
            return entry<PyObj* (*)(const void*)>(1, kind)(record);
    }
}

constexpr EntryName kRead{kProbe, "Read"};
constexpr EntryName kWrite{kProbe, "Write"};

}  // namespace

void register_assembly_classes(AssemblyRegistry* registry) {
    add_entry<kRead, probe_read>(registry);
    add_entry<kWrite, probe_write>(registry);
}

}  // namespace tzref::interop
