#include "codecs/heif/heif_boxes.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace pixmerle {
namespace {

std::uint32_t big_endian32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

std::string_view fourcc(const std::uint8_t* p) { return {reinterpret_cast<const char*>(p), 4}; }

// Still-image brands of HEVC and AV1 coding, their image-sequence brands, and the generic
// ones, as libheif knows them.
constexpr std::array<std::string_view, 4> kHevcStill = {"heic", "heix", "heim", "heis"};
constexpr std::array<std::string_view, 4> kHevcSequence = {"hevc", "hevx", "hevm", "hevs"};
constexpr std::array<std::string_view, 1> kAv1Still = {"avif"};
constexpr std::array<std::string_view, 1> kAv1Sequence = {"avis"};
constexpr std::array<std::string_view, 3> kGenericStill = {"mif1", "mif2", "miaf"};
constexpr std::array<std::string_view, 1> kGenericSequence = {"msf1"};

template <std::size_t N>
bool among(std::string_view brand, const std::array<std::string_view, N>& brands) {
    return std::find(brands.begin(), brands.end(), brand) != brands.end();
}

bool hevc(std::string_view b) { return among(b, kHevcStill) || among(b, kHevcSequence); }
bool av1(std::string_view b) { return among(b, kAv1Still) || among(b, kAv1Sequence); }
bool still(std::string_view b) {
    return among(b, kHevcStill) || among(b, kAv1Still) || among(b, kGenericStill);
}
bool sequence(std::string_view b) {
    return among(b, kHevcSequence) || among(b, kAv1Sequence) || among(b, kGenericSequence);
}

// A walk over the boxes of one container, from `begin` to `end` of the data.
class Boxes {
  public:
    Boxes(const ReadAt& read, std::uint64_t begin, std::uint64_t end)
        : read_(read), next_(begin), end_(end) {}

    // Moves to the next box; false at the end of the container or at a damaged box.
    bool next() {
        if (++count_ > kMaxBoxes || end_ - next_ < 8) return false;
        std::array<std::uint8_t, 16> header{};
        if (!read_(next_, std::span(header).first(8))) return false;
        std::uint64_t size = big_endian32(header.data());
        std::uint64_t header_size = 8;
        if (size == 1) {
            if (end_ - next_ < 16 || !read_(next_ + 8, std::span(header).subspan(8, 8)))
                return false;
            size = std::uint64_t{big_endian32(header.data() + 8)} << 32 |
                   big_endian32(header.data() + 12);
            header_size = 16;
        } else if (size == 0) {
            size = end_ - next_;  // the box runs to the end of its container
        }
        if (size < header_size || size > end_ - next_) return false;
        type_.assign(fourcc(header.data() + 4));
        body_ = next_ + header_size;
        box_end_ = next_ + size;
        next_ = box_end_;
        return true;
    }

    std::string_view type() const { return type_; }
    std::uint64_t body() const { return body_; }
    std::uint64_t end() const { return box_end_; }

  private:
    // More boxes than any real file has in one container; the rest is not read.
    static constexpr int kMaxBoxes = 100000;

    const ReadAt& read_;
    std::uint64_t next_;
    std::uint64_t end_;
    int count_ = 0;
    std::string type_;
    std::uint64_t body_ = 0;
    std::uint64_t box_end_ = 0;
};

// The body of the first child box of `type` in begin .. end, as begin and end.
std::optional<std::pair<std::uint64_t, std::uint64_t>> child(const ReadAt& read,
                                                             std::uint64_t begin, std::uint64_t end,
                                                             std::string_view type) {
    Boxes boxes(read, begin, end);
    while (boxes.next())
        if (boxes.type() == type) return std::pair(boxes.body(), boxes.end());
    return std::nullopt;
}

constexpr std::uint64_t kFullBoxHeader = 4;  // version and flags

}  // namespace

std::optional<HeifBrands> heif_brands(std::span<const std::uint8_t> head) {
    // The major brand is enough; the compatible ones follow the minor version.
    if (head.size() < 12 || fourcc(head.data() + 4) != "ftyp") return std::nullopt;
    const std::size_t box_size = std::min<std::size_t>(big_endian32(head.data()), head.size());
    if (box_size < 12) return std::nullopt;
    std::vector<std::string_view> brands = {fourcc(head.data() + 8)};
    for (std::size_t at = 16; at + 4 <= box_size; at += 4)
        brands.push_back(fourcc(head.data() + at));

    const bool any_still = std::any_of(brands.begin(), brands.end(), still);
    const bool any_sequence = std::any_of(brands.begin(), brands.end(), sequence);
    if (!any_still && !any_sequence) return std::nullopt;
    const std::string_view major = brands.front();
    const bool is_av1 =
        av1(major) || (!hevc(major) && std::any_of(brands.begin(), brands.end(), av1) &&
                       std::none_of(brands.begin(), brands.end(), hevc));
    return HeifBrands{is_av1 ? ImageFormat::Avif : ImageFormat::Heic, any_sequence};
}

std::vector<DeclaredSize> declared_image_sizes(const ReadAt& read, std::uint64_t size) {
    std::vector<DeclaredSize> sizes;
    const auto meta = child(read, 0, size, "meta");
    if (!meta || meta->second - meta->first < kFullBoxHeader) return sizes;
    const auto iprp = child(read, meta->first + kFullBoxHeader, meta->second, "iprp");
    if (!iprp) return sizes;
    const auto ipco = child(read, iprp->first, iprp->second, "ipco");
    if (!ipco) return sizes;
    Boxes properties(read, ipco->first, ipco->second);
    while (properties.next()) {
        std::array<std::uint8_t, 12> ispe{};
        if (properties.type() != "ispe" || properties.end() - properties.body() < ispe.size() ||
            !read(properties.body(), ispe))
            continue;
        sizes.push_back({big_endian32(ispe.data() + 4), big_endian32(ispe.data() + 8)});
    }
    return sizes;
}

}  // namespace pixmerle
