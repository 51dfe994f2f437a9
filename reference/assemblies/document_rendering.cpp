// Renderers that leave something behind: saving a rendered node writes a
// short text naming the form (image or SVG) and the renderer's managed type
// to the file or stream it is given (a Python file object through the
// module's raw-I/O callbacks, or a managed memory stream), so a test sees
// what reached where. Only an absolute file name is written: the names the
// pattern test and the sweep pass are relative, and the folder they run in
// stays clean. It draws nothing; the other renderer entries keep their
// generated behaviour.
#include <cstdio>
#include <string>

#include "../interop/bound.h"
#include "stream_io.h"

namespace tzrk {
namespace {

constexpr Lit kNodeRenderer("WrpNs_Tazvel.WrpNs_Mirvo.WrpNs_Rendering.WrpCs_NodeRend_151966B3");
using ImageOptions = Class<"Tazvel.Mirvo.Saving.ImageSaveOptions">;
using SvgOptions = Class<"Tazvel.Mirvo.Saving.SvgSaveOptions">;

std::string rendered(void* self, const char* form) {
    return std::string("rendered ") + form + " of " + self_of(self)->type->name + "\n";
}

template <class Options>
void save_to_file(void* self, const StringArg* file_name, void* options) {
    const char* form = std::is_same_v<Options, SvgOptions> ? "svg" : "image";
    self_of(self);
    log_arguments<Str, Options>(file_name, options);
    if (file_name == nullptr || file_name->length < 0)
        throw_managed("System.ArgumentNullException", "Value cannot be null. (Parameter 'fileName')");
    const std::string path = utf8(read_string(*file_name));
    if (path.empty()) throw_managed("System.ArgumentException", "The path is empty. (Parameter 'fileName')");
    if (path.find('\0') != std::string::npos)
        throw_managed("System.ArgumentException", "Null character in path. (Parameter 'fileName')");
    if (path.front() != '/') return;
    const std::string text = rendered(self, form);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) throw_managed("System.IO.IOException", "Could not open the file '" + path + "'.");
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (std::fclose(file) != 0 || !written) throw_managed("System.IO.IOException", "Could not write the file '" + path + "'.");
}

template <class Options>
void save_to_stream(void* self, const VariantArg* stream, void* options) {
    const char* form = std::is_same_v<Options, SvgOptions> ? "svg" : "image";
    self_of(self);
    log_arguments<Stream, Options>(stream, options);
    if (stream == nullptr || (stream->kind == 0 && stream->value == nullptr))
        throw_managed("System.ArgumentNullException", "Value cannot be null. (Parameter 'stream')");
    const std::string text = rendered(self, form);
    write_bytes(stream, text.data(), text.size());  // a Python error stays pending
}

}  // namespace

void register_rendering(AssemblyRegistry* r) {
    add<kNodeRenderer, "call_000_Save", &save_to_file<ImageOptions>>(r);
    add<kNodeRenderer, "call_001_Save", &save_to_file<SvgOptions>>(r);
    add<kNodeRenderer, "call_002_Save", &save_to_stream<ImageOptions>>(r);
    add<kNodeRenderer, "call_003_Save", &save_to_stream<SvgOptions>>(r);
}

}  // namespace tzrk
