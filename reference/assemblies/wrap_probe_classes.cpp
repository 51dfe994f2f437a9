// The classes of the wrapper-runtime test assembly: drivers that call the
// module's list and sequence callbacks on Python objects, as managed code
// reading and writing a Python list or sequence does.
//
//   Tazvel.Braxil.Testing.ListProbe.Ucol(which, target, index, out object) -> result
//   Tazvel.Braxil.Testing.ListProbe.Olist(which, target, index, item, out value) -> result
//   Tazvel.Braxil.Testing.ListProbe.Oseq(which, target, index, item, out value) -> result
// `which` is the callback's position in its table; items are passed with a
// new reference, since the callbacks consume them.
#include "../interop/interop.h"

namespace tzref::interop {

void register_stream_probe_classes(AssemblyRegistry* registry);

namespace {

constexpr char kProbe[] = "Tazvel.Braxil.Testing.ListProbe";
constexpr int kUcolTable = 4, kOlistTable = 5, kOseqTable = 6;

void* callback(int table, int32_t which, int32_t count) {
    if (which < 0 || which >= count) throw_managed("System.ArgumentOutOfRangeException", "which");
    void* fn = static_cast<void**>(callback_table(table))[which];
    if (fn == nullptr) throw_managed("System.InvalidOperationException", "no such callback");
    return fn;
}

int64_t ucol(int32_t which, PyObj* target, int32_t index, PyObj** out) {
    void* fn = callback(kUcolTable, which, 7);
    switch (which) {
        case 1:
            return reinterpret_cast<int32_t (*)(PyObj*, int32_t)>(fn)(target, index);
        case 4:
            *out = reinterpret_cast<PyObj* (*)(PyObj*)>(fn)(target);
            return *out != nullptr ? 0 : -1;
        case 6: {
            int32_t units = 0;
            const void* data = nullptr;
            int32_t ok = reinterpret_cast<int32_t (*)(PyObj*, PyObj**, int32_t*, const void**)>(fn)(target, out, &units,
                                                                                                   &data);
            return ok ? units : -1;
        }
        default:  // list length, clear, sequence length, object length
            return reinterpret_cast<int32_t (*)(PyObj*)>(fn)(target);
    }
}

int32_t item_call(int table, int32_t which, PyObj* target, int32_t index, PyObj* item, VariantArg* out) {
    void* fn = callback(table, which, table == kOlistTable ? 7 : 3);
    if (which == 0) return reinterpret_cast<int32_t (*)(PyObj*, int32_t, VariantArg*)>(fn)(target, index, out);
    xinc_ref(item);  // the callback consumes the item's reference
    bool indexed = table == kOlistTable && (which == 1 || which == 3);
    if (indexed) return reinterpret_cast<int32_t (*)(PyObj*, int32_t, PyObj*)>(fn)(target, index, item);
    return reinterpret_cast<int32_t (*)(PyObj*, PyObj*)>(fn)(target, item);
}

int32_t olist(int32_t which, PyObj* target, int32_t index, PyObj* item, VariantArg* out) {
    return item_call(kOlistTable, which, target, index, item, out);
}

int32_t oseq(int32_t which, PyObj* target, int32_t index, PyObj* item, VariantArg* out) {
    return item_call(kOseqTable, which, target, index, item, out);
}

constexpr EntryName kUcol{kProbe, "Ucol"};
constexpr EntryName kOlist{kProbe, "Olist"};
constexpr EntryName kOseq{kProbe, "Oseq"};

}  // namespace

void register_assembly_classes(AssemblyRegistry* registry) {
    add_entry<kUcol, ucol>(registry);
    add_entry<kOlist, olist>(registry);
    add_entry<kOseq, oseq>(registry);
    register_stream_probe_classes(registry);
}

}  // namespace tzref::interop
