// Images that survive a trip through a stream: saving an image writes a
// small encoded form of it (a tag, its width, height and pixel format) to
// the stream it is given, a Python file object through the module's raw-I/O
// callbacks or a managed memory stream, and loading (or making a bitmap
// from a stream) reads one back as a bitmap with those values; icons are
// saved and made from a stream the same way. Anything
// else in a stream is refused as the managed decoder refuses data it does
// not know. The other image entries keep their generated behaviour.
#include <cstring>

#include "../interop/bound.h"
#include "stream_io.h"

namespace tzrk {
namespace {

constexpr Lit kImage("WrpNs_System.WrpNs_Drawing.WrpCs_Image_F2A51E93");
constexpr Lit kBitmap("WrpNs_System.WrpNs_Drawing.WrpCs_Bitmap_F62F7BDE");
constexpr Lit kIcon("WrpNs_System.WrpNs_Drawing.WrpCs_Icon_56419570");
constexpr char kTag[4] = {'T', 'Z', 'I', 'M'};
constexpr size_t kEncoded = 16;  // the tag and three int32 values

int32_t int_of(const tzref::Object& object, const char* name) {
    auto it = object.fields.find(name);
    return it == object.fields.end() ? 0 : Int32::out(it->second);
}

// Writes the encoded image; false with the stream's Python error pending.
bool write_image(const VariantArg* stream, void* self) {
    if (stream == nullptr || stream->value == nullptr) throw_managed("System.ArgumentNullException", "Value cannot be null. (Parameter 'stream')");
    tzref::Object& image = self_ref(self);
    uint8_t encoded[kEncoded];
    const int32_t values[3] = {int_of(image, "Width"), int_of(image, "Height"), int_of(image, "PixelFormat")};
    std::memcpy(encoded, kTag, 4);
    std::memcpy(encoded + 4, values, sizeof(values));
    return write_bytes(stream, encoded, kEncoded);
}

// Reads an encoded image into a new object of the type (a bitmap, an
// icon); null with the stream's Python error pending.
void* read_image(const VariantArg* stream, const char* type_name = "System.Drawing.Bitmap") {
    if (stream == nullptr || stream->value == nullptr) throw_managed("System.ArgumentNullException", "Value cannot be null. (Parameter 'stream')");
    uint8_t encoded[kEncoded];
    const int64_t got = read_bytes(stream, encoded, kEncoded);
    if (got < 0) return nullptr;
    if (got < static_cast<int64_t>(kEncoded) || std::memcmp(encoded, kTag, 4) != 0) throw_managed("System.ArgumentException", "Parameter is not valid.");
    int32_t values[3];
    std::memcpy(values, encoded + 4, sizeof(values));
    ObjectRef bitmap = make_object(require_type(type_name));
    bitmap->fields["Width"] = int64_t{values[0]};
    bitmap->fields["Height"] = int64_t{values[1]};
    bitmap->fields["PixelFormat"] = int64_t{values[2]};
    ObjectRef size = make_object(require_type("System.Drawing.Size"));
    size->fields["Width"] = int64_t{values[0]};
    size->fields["Height"] = int64_t{values[1]};
    bitmap->fields["Size"] = size;
    return new_handle(bitmap);
}

using Codec = Class<"System.Drawing.Imaging.ImageCodecInfo">;
using Params = Class<"System.Drawing.Imaging.EncoderParameters">;
using Format = Class<"System.Drawing.Imaging.ImageFormat">;

void save_format(void* self, const VariantArg* stream, void* format) {
    self_of(self);
    log_arguments<Stream, Format>(stream, format);
    write_image(stream, self);
}

void save_encoder(void* self, const VariantArg* stream, void* encoder, void* params) {
    self_of(self);
    log_arguments<Stream, Codec, Params>(stream, encoder, params);
    write_image(stream, self);
}

void* from_stream(const VariantArg* stream) {
    log_arguments<Stream>(stream);
    return read_image(stream);
}

void* from_stream_icm(const VariantArg* stream, int32_t icm) {
    log_arguments<Stream, Bool>(stream, icm);
    return read_image(stream);
}

void* from_stream_checked(const VariantArg* stream, int32_t icm, int32_t validate) {
    log_arguments<Stream, Bool, Bool>(stream, icm, validate);
    return read_image(stream);
}

// Pixels: a bitmap keeps the colours set on it; one never set reads as the
// empty colour. Coordinates outside the bitmap are refused.
using Color = Foreign<"System.Drawing.Color">;

std::string pixel_field(void* self, int32_t x, int32_t y) {
    const tzref::Object& bitmap = self_ref(self);
    if (x < 0 || x >= int_of(bitmap, "Width"))
        throw_managed("System.ArgumentOutOfRangeException", "Parameter must be positive and < Width. (Parameter 'x')");
    if (y < 0 || y >= int_of(bitmap, "Height"))
        throw_managed("System.ArgumentOutOfRangeException", "Parameter must be positive and < Height. (Parameter 'y')");
    return "pixel " + std::to_string(x) + "," + std::to_string(y);
}

void set_pixel(void* self, int32_t x, int32_t y, const VariantArg* color) {
    self_of(self);
    auto values = read_arguments<Int32, Int32, Color>(x, y, color);
    self_ref(self).fields[pixel_field(self, x, y)] = values[2];
}

void* get_pixel(void* self, int32_t x, int32_t y) {
    self_of(self);
    log_arguments<Int32, Int32>(x, y);
    const std::string field = pixel_field(self, x, y);
    const auto& fields = self_ref(self).fields;
    auto it = fields.find(field);
    return Color::out(it == fields.end() ? Color::fresh() : it->second);
}

void save_icon(void* self, const VariantArg* stream) {
    self_of(self);
    log_arguments<Stream>(stream);
    write_image(stream, self);
}

void* icon_from_stream(const VariantArg* stream) {
    log_arguments<Stream>(stream);
    return read_image(stream, "System.Drawing.Icon");
}

}  // namespace

void register_images(AssemblyRegistry* r) {
    add<kImage, "call_003_Save", &save_format>(r);
    add<kImage, "call_004_Save", &save_encoder>(r);
    add<kImage, "call_000_FromStream", &from_stream>(r);
    add<kImage, "call_001_FromStream", &from_stream_icm>(r);
    add<kImage, "call_002_FromStream", &from_stream_checked>(r);
    add<kBitmap, "ctor_002_Bitmap", &from_stream>(r);
    add<kBitmap, "ctor_009_Bitmap", &from_stream_icm>(r);
    add<kBitmap, "call_000_SetPixel", &set_pixel>(r);
    add<kBitmap, "call_000_GetPixel", &get_pixel>(r);
    add<kIcon, "call_000_Save", &save_icon>(r);
    add<kIcon, "ctor_002_Icon", &icon_from_stream>(r);
}

}  // namespace tzrk
