#include "codecs/header_need.h"

#include <utility>

#include "codecs/source_need.h"

namespace pixmerle {
namespace {

class WithNeed final : public SourceDecoder {
  public:
    WithNeed(std::unique_ptr<SourceStream> stream, std::uint64_t need)
        : stream_(std::move(stream)), need_(need) {}
    int width() const override { return stream_->width(); }
    int height() const override { return stream_->height(); }
    const ImageMetadata& metadata() const override { return stream_->metadata(); }
    bool lossless_coding() const override { return stream_->lossless_coding(); }
    void start(int w, int h, bool r) override { stream_->start(w, h, r); }
    RowLayout layout() const override { return stream_->layout(); }
    const std::uint8_t* next_row(std::uint8_t* scratch) override { return stream_->next_row(scratch); }
    std::uint64_t decode_need() const override { return need_; }

  private:
    std::unique_ptr<SourceStream> stream_;
    std::uint64_t need_;
};

std::uint64_t need_of(const std::filesystem::path& path) {
    const auto header = probe_source_header(path);
    return header ? decode_need(*header) : 0;
}

}  // namespace

std::unique_ptr<SourceDecoder> with_header_need(std::unique_ptr<SourceStream> stream,
                                                const std::filesystem::path& path) {
    const std::uint64_t need = need_of(path);
    return std::make_unique<WithNeed>(std::move(stream), need);
}

WholeImageHeader probed_whole_image_header(const SourceFile& file) {
    const auto header = probe_source_header(file.path());
    if (!header) return {0, 0, file.size()};
    return {static_cast<int>(header->width), static_cast<int>(header->height), decode_need(*header)};
}

}  // namespace pixmerle
