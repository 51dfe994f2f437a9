// Pictures that survive a trip through a stream: a shape's image data
// loaded from a stream (a Python file object or a managed memory stream)
// reads the stream to its end and keeps the bytes as its image, which its
// bytes, its byte array and a save to a stream give back. The other entries
// keep their generated behaviour.
#include "../interop/bound.h"
#include "stream_io.h"

namespace tzrk {
namespace {

constexpr Lit kImageData("WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Drawing.WrpCs_ImageDat_D234AF2B");

// The most a picture may hold: what the managed allocation would refuse.
constexpr size_t kMaxPicture = size_t{1} << 24;

void require_stream(const VariantArg* stream) {
    if (stream == nullptr || (stream->kind == 0 && stream->value == nullptr))
        throw_managed("System.ArgumentNullException", "Value cannot be null. (Parameter 'stream')");
}

Value& picture(void* self) { return field_cell<"ImageBytes">(self_ref(self)).get(Bytes::fresh); }

void set_image_from_stream(void* self, const VariantArg* stream) {
    self_of(self);
    log_arguments<Stream>(stream);
    require_stream(stream);
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    for (;;) {
        const int64_t got = read_bytes(stream, chunk, sizeof(chunk));
        if (got < 0) return;  // the stream's Python error stays pending
        if (got == 0) break;
        if (bytes.size() + static_cast<size_t>(got) > kMaxPicture) items::out_of_memory();
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    picture(self) = std::move(bytes);
}

void save_to_stream(void* self, const VariantArg* stream) {
    self_of(self);
    log_arguments<Stream>(stream);
    require_stream(stream);
    const auto* bytes = std::get_if<std::vector<uint8_t>>(&picture(self));
    if (bytes != nullptr) write_bytes(stream, bytes->data(), bytes->size());
}

PyObj* to_byte_array(void* self) {
    self_of(self);
    log_arguments<>();
    return Bytes::out(picture(self));
}

}  // namespace

void register_pictures(AssemblyRegistry* r) {
    add<kImageData, "call_000_SetImage", &set_image_from_stream>(r);
    add<kImageData, "call_000_Save", &save_to_stream>(r);
    add<kImageData, "call_000_ToByteArray", &to_byte_array>(r);
}

void register_properties(AssemblyRegistry* r);  // document_properties.cpp

}  // namespace tzrk

namespace tzrk {
void register_rendering(AssemblyRegistry* r);  // document_rendering.cpp
}

namespace tzref::interop {

void register_assembly_behaviour(AssemblyRegistry* r) {
    tzrk::register_pictures(r);
    tzrk::register_properties(r);
    tzrk::register_rendering(r);
}

}  // namespace tzref::interop
