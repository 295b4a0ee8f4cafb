#include "codecs/webp/webp_codec.h"

#include <utility>

#include "codecs/signature.h"
#include "codecs/webp/webp_decoder.h"
#include "codecs/webp/webp_writer.h"
#include "codecs/whole_image_decoder.h"
#include "codecs/writer_errors.h"

namespace pixmerle {
namespace {

constexpr std::string_view kMimeTypes[] = {"image/webp"};

bool recognises(std::span<const std::uint8_t> head) {
    return starts_with_signature(head, "RIFF") && head.size() >= 12 &&
           starts_with_signature(head.subspan(8), "WEBP");
}

// The whole-image decoder knows the coding only from the decoded image; the header knows
// it before start().
class WithHeaderCoding final : public SourceDecoder {
  public:
    WithHeaderCoding(std::unique_ptr<SourceDecoder> decoder, bool lossless_coding)
        : decoder_(std::move(decoder)), lossless_coding_(lossless_coding) {}

    int width() const override { return decoder_->width(); }
    int height() const override { return decoder_->height(); }
    const ImageMetadata& metadata() const override { return decoder_->metadata(); }
    bool lossless_coding() const override { return lossless_coding_; }
    std::uint64_t decode_need() const override { return decoder_->decode_need(); }
    void start(int target_width, int target_height, bool allow_reduced_scale) override {
        decoder_->start(target_width, target_height, allow_reduced_scale);
    }
    RowLayout layout() const override { return decoder_->layout(); }
    const std::uint8_t* next_row(std::uint8_t* scratch) override {
        return decoder_->next_row(scratch);
    }

  private:
    std::unique_ptr<SourceDecoder> decoder_;
    bool lossless_coding_;
};

std::unique_ptr<SourceDecoder> open(SourceFile file) {
    const WebpHeader header = webp_header(file);
    return std::make_unique<WithHeaderCoding>(
        whole_image_decoder(std::move(file), header.image, decode_webp), header.lossless_coding);
}

// A lossless source stays lossless.
WriteResult write(const Raster& raster, const std::filesystem::path& output,
                  const WriterOptions& options) {
    return with_error_prefix([&] {
        return options.lossless_source ? WEBPLosslessSaveToFile(raster, output)
                                       : WEBPSaveToFile(raster, output);
    });
}

}  // namespace

const Codec kWebpCodec = {
    .format = ImageFormat::Webp,
    .name = "WebP",
    .mime_types = kMimeTypes,
    .recognises = recognises,
    .open = open,
    .decode = decode_webp,
    .write = write,
    .writer_need = {3, 0},
};

}  // namespace pixmerle
