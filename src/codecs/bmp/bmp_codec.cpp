#include "codecs/bmp/bmp_codec.h"

#include "base/error.h"
#include "codecs/bmp/bmp_decoder.h"
#include "codecs/bmp/bmp_writer.h"
#include "codecs/signature.h"

namespace pixmerle {
namespace {

constexpr std::string_view kMimeTypes[] = {"image/bmp"};

bool recognises(std::span<const std::uint8_t> head) { return starts_with_signature(head, "BM"); }

// The BMP writer's errors have always reached the user as they are, without the prefix.
WriteResult write(const Raster& raster, const std::filesystem::path& output,
                  const WriterOptions& options) {
    return BMPSaveToFile(raster, output, *options.work);
}

std::vector<std::uint8_t> encode(const Raster& raster, const WriterOptions&) {
    return allocation_failure_as_error([&] { return bmp_bytes(raster); });
}

}  // namespace

const Codec kBmpCodec = {
    .format = ImageFormat::Bmp,
    .name = "BMP",
    .mime_types = kMimeTypes,
    .recognises = recognises,
    .open = stream_bmp,
    .decode = decode_bmp,
    .write = write,
    .encode = encode,
    .writer_need = {3, 0},
};

}  // namespace pixmerle
