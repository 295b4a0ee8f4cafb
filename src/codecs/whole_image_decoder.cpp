/*
 * Adapts a whole-image decode function to the SourceDecoder interface. Size, coding, opacity and
 * orientation come from a header that has already been read, so they are known before anything is
 * decoded. start() reads the entire file, decodes it into image_, and then sets up ImageRows over
 * the result. start() must run before layout() or next_row(), because rows_ is empty until then.
 */
#include "codecs/whole_image_decoder.h"

#include <optional>
#include <utility>

#include "codecs/file_bytes.h"
#include "imaging/pixels/row_source.h"

namespace pixmerle {
namespace {

class WholeImageDecoder final : public SourceDecoder {
  public:
    WholeImageDecoder(SourceFile file, const WholeImageHeader& header, WholeImageDecode decode)
        : file_(std::move(file)), header_(header), decode_(decode) {
        // The header's orientation is visible through metadata() before start(). At start() it is
        // replaced, together with all of image_, by the decoded image's metadata.
        image_.metadata.orientation = header.orientation;
    }

    int width() const override { return header_.width; }
    int height() const override { return header_.height; }
    const ImageMetadata& metadata() const override { return image_.metadata; }
    bool lossless_coding() const override { return header_.lossless_coding; }
    bool declares_opaque() const override { return header_.declares_opaque; }
    std::uint64_t decode_need() const override { return header_.decode_need; }

    // The arguments are not used: the image is always decoded whole.
    void start(int, int, bool) override {
        image_ = decode_(file_.read_all());
        rows_.emplace(image_);
    }

    RowLayout layout() const override { return rows_->layout(); }
    const std::uint8_t* next_row(std::uint8_t* scratch) override {
        return rows_->next_row(scratch);
    }

  private:
    SourceFile file_;
    WholeImageHeader header_;
    WholeImageDecode decode_;
    Image image_;
    std::optional<ImageRows> rows_;
};

}  // namespace

std::unique_ptr<SourceDecoder> whole_image_decoder(SourceFile file, const WholeImageHeader& header,
                                                   WholeImageDecode decode) {
    return std::make_unique<WholeImageDecoder>(std::move(file), header, decode);
}

}  // namespace pixmerle
