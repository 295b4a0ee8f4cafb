/*
 * Reads ISO base media boxes directly, without a codec library, to tell HEIF from AVIF and to
 * learn declared image sizes cheaply. heif_brands works on the first bytes in memory and
 * classifies the ftyp brands. The size functions read through a ReadAt callback: Boxes walks the
 * sibling boxes of one container, child finds one of them by type, and BoxReader reads big-endian
 * fields inside one body, turning any short or failed read into a lasting failure.
 * primary_shown_size follows meta to pitm, iprp, ipco and ipma to find the primary item's ispe
 * size and then applies its rotations and crops.
 */
#include "codecs/heif/heif_boxes.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>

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

// A linear search; no list holds more than four brands.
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
    // Offsets are absolute in the data `read` serves; next_ never passes end_, so the unsigned
    // differences below stay non-negative.
    Boxes(const ReadAt& read, std::uint64_t begin, std::uint64_t end)
        : read_(read), next_(begin), end_(end) {}

    // Moves to the next box; false at the end of the container or at a damaged box.
    bool next() {
        // Fewer than 8 bytes left cannot hold a box header, and a walk stops after kMaxBoxes boxes
        // however small they are.
        if (++count_ > kMaxBoxes || end_ - next_ < 8) return false;
        std::array<std::uint8_t, 16> header{};
        if (!read_(next_, std::span(header).first(8))) return false;
        std::uint64_t size = big_endian32(header.data());
        std::uint64_t header_size = 8;
        // A size of 1 means a 64-bit size follows the type, making the header 16 bytes; a size of
        // 0 means the box runs to the container's end.
        if (size == 1) {
            if (end_ - next_ < 16 || !read_(next_ + 8, std::span(header).subspan(8, 8)))
                return false;
            size = std::uint64_t{big_endian32(header.data() + 8)} << 32 |
                   big_endian32(header.data() + 12);
            header_size = 16;
        } else if (size == 0) {
            size = end_ - next_;  // the box runs to the end of its container
        }
        // A box shorter than its own header or longer than what is left of the container ends the
        // walk, as does a failed read. A 24-byte box at offset 100, for example, has its body at
        // 108 and ends at 124, where the next box starts.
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
    // Only the first match counts; a damaged box before it ends the walk, and the child then reads
    // as absent.
    Boxes boxes(read, begin, end);
    while (boxes.next())
        if (boxes.type() == type) return std::pair(boxes.body(), boxes.end());
    return std::nullopt;
}

constexpr std::uint64_t kFullBoxHeader = 4;  // version and flags

// The body of the top-level "meta" box past its version and flags, as begin and end.
std::optional<std::pair<std::uint64_t, std::uint64_t>> meta_children(const ReadAt& read,
                                                                     std::uint64_t size) {
    const auto meta = child(read, 0, size, "meta");
    // meta is a full box, so its children start after 4 bytes of version and flags; a body shorter
    // than that counts as no meta.
    if (!meta || meta->second - meta->first < kFullBoxHeader) return std::nullopt;
    return std::pair(meta->first + kFullBoxHeader, meta->second);
}

// Sequential big-endian reads through one box's body; a read past its end fails them all.
class BoxReader {
  public:
    BoxReader(const ReadAt& read, std::uint64_t at, std::uint64_t end)
        : read_(read), at_(at), end_(end) {}

    std::uint32_t u8() { return number(1); }
    std::uint32_t u16() { return number(2); }
    std::uint32_t u32() { return number(4); }
    bool ok() const { return ok_; }

  private:
    // Once a read fails, ok_ stays false and every later read returns 0 without touching the data,
    // so callers can check ok() once after a run of reads.
    std::uint32_t number(std::uint64_t bytes) {
        std::array<std::uint8_t, 4> buffer{};
        if (!ok_ || end_ - at_ < bytes ||
            !read_(at_, std::span(buffer).first(static_cast<std::size_t>(bytes)))) {
            ok_ = false;
            return 0;
        }
        at_ += bytes;
        std::uint32_t value = 0;
        for (std::uint64_t i = 0; i < bytes; ++i) value = value << 8 | buffer[i];
        return value;
    }

    const ReadAt& read_;
    std::uint64_t at_;
    std::uint64_t end_;
    bool ok_ = true;
};

// A property box in ipco: its type and the bounds of its body.
struct Property {
    std::string type;
    std::uint64_t body;
    std::uint64_t end;
};

// The property indices (from 1, into "ipco") that the "ipma" boxes list for `item`, in
// their order.
std::vector<std::uint32_t> associations_of(const ReadAt& read, std::uint64_t begin,
                                           std::uint64_t end, std::uint32_t item) {
    std::vector<std::uint32_t> found;
    // Every ipma box among the children is searched, and every matching entry adds its indices in
    // file order.
    Boxes boxes(read, begin, end);
    while (boxes.next()) {
        if (boxes.type() != "ipma") continue;
        BoxReader ipma(read, boxes.body(), boxes.end());
        const std::uint32_t version_and_flags = ipma.u32();
        // A version above 0 widens item IDs to 32 bits; flag bit 1 widens each association to 16
        // bits. The top bit of an association marks it essential and is masked off, leaving the
        // property index: the byte 0x83 gives index 3.
        const bool wide_items = version_and_flags >> 24 != 0;
        const bool wide_indices = (version_and_flags & 1) != 0;
        const std::uint32_t entries = ipma.u32();
        // The counts come from the file, so both loops also end as soon as a read fails.
        for (std::uint32_t e = 0; e < entries && ipma.ok(); ++e) {
            const std::uint32_t id = wide_items ? ipma.u32() : ipma.u16();
            const std::uint32_t count = ipma.u8();
            for (std::uint32_t a = 0; a < count && ipma.ok(); ++a) {
                const std::uint32_t index = wide_indices ? ipma.u16() & 0x7fff : ipma.u8() & 0x7f;
                if (id == item && ipma.ok()) found.push_back(index);
            }
        }
    }
    return found;
}

// A clean aperture side, numerator over denominator, rounded half up; 0 when undefined.
std::uint32_t rounded_side(std::uint32_t numerator, std::uint32_t denominator) {
    // (2n + d) / (2d) is n / d rounded half up: 7 / 2 gives (14 + 2) / 4 = 4, and 5 / 3 gives 13 /
    // 6 = 2.
    if (denominator == 0) return 0;
    return static_cast<std::uint32_t>((2 * std::uint64_t{numerator} + denominator) /
                                      (2 * std::uint64_t{denominator}));
}

}  // namespace

std::optional<HeifBrands> heif_brands(std::span<const std::uint8_t> head) {
    // The major brand is enough; the compatible ones follow the minor version.
    if (head.size() < 12 || fourcc(head.data() + 4) != "ftyp") return std::nullopt;
    // The declared ftyp size is clipped to the bytes at hand and must still reach past the major
    // brand.
    const std::size_t box_size = std::min<std::size_t>(big_endian32(head.data()), head.size());
    if (box_size < 12) return std::nullopt;
    // The major brand comes first, then the compatible brands from offset 16, past the 4-byte
    // minor version.
    std::vector<std::string_view> brands = {fourcc(head.data() + 8)};
    for (std::size_t at = 16; at + 4 <= box_size; at += 4)
        brands.push_back(fourcc(head.data() + at));

    const bool any_still = std::any_of(brands.begin(), brands.end(), still);
    const bool any_sequence = std::any_of(brands.begin(), brands.end(), sequence);
    // A head with none of the known still or sequence brands is not taken as HEIF.
    if (!any_still && !any_sequence) return std::nullopt;
    const std::string_view major = brands.front();
    // AV1 wins when the major brand is an AV1 brand, or when the major brand is not HEVC and the
    // list names AV1 but no HEVC. So major mif1 with compatible avif is AVIF, while major heic is
    // HEIC whatever else is listed.
    const bool is_av1 =
        av1(major) || (!hevc(major) && std::any_of(brands.begin(), brands.end(), av1) &&
                       std::none_of(brands.begin(), brands.end(), hevc));
    // sequence is true if any brand, major or compatible, is a sequence brand.
    return HeifBrands{is_av1 ? ImageFormat::Avif : ImageFormat::Heic, any_sequence};
}

// Collects every ispe in ipco, in order, whether or not an item uses it; an absent meta, iprp or
// ipco gives an empty list.
std::vector<DeclaredSize> declared_image_sizes(const ReadAt& read, std::uint64_t size) {
    std::vector<DeclaredSize> sizes;
    const auto meta = meta_children(read, size);
    if (!meta) return sizes;
    const auto iprp = child(read, meta->first, meta->second, "iprp");
    if (!iprp) return sizes;
    const auto ipco = child(read, iprp->first, iprp->second, "ipco");
    if (!ipco) return sizes;
    Boxes properties(read, ipco->first, ipco->second);
    while (properties.next()) {
        std::array<std::uint8_t, 12> ispe{};
        // An ispe body is version and flags, then a 32-bit width and height; a shorter or
        // unreadable one is skipped.
        if (properties.type() != "ispe" || properties.end() - properties.body() < ispe.size() ||
            !read(properties.body(), ispe))
            continue;
        sizes.push_back({big_endian32(ispe.data() + 4), big_endian32(ispe.data() + 8)});
    }
    return sizes;
}

std::optional<DeclaredSize> primary_shown_size(const ReadAt& read, std::uint64_t size) {
    const auto meta = meta_children(read, size);
    if (!meta) return std::nullopt;
    // pitm names the primary item: a 16-bit ID in version 0, a 32-bit one otherwise.
    const auto pitm = child(read, meta->first, meta->second, "pitm");
    const auto iprp = child(read, meta->first, meta->second, "iprp");
    if (!pitm || !iprp) return std::nullopt;
    BoxReader primary(read, pitm->first, pitm->second);
    const std::uint32_t pitm_version = primary.u32() >> 24;
    const std::uint32_t item = pitm_version == 0 ? primary.u16() : primary.u32();
    const auto ipco = child(read, iprp->first, iprp->second, "ipco");
    if (!primary.ok() || !ipco) return std::nullopt;

    // Properties are numbered from 1 in the order of ipco's children, so index i is properties[i -
    // 1].
    std::vector<Property> properties;
    Boxes boxes(read, ipco->first, ipco->second);
    while (boxes.next())
        properties.push_back({std::string(boxes.type()), boxes.body(), boxes.end()});

    std::optional<DeclaredSize> declared;
    // Each transform as it meets the image: a quarter turn swaps the sides, a crop takes
    // its aperture; a mirror keeps them.
    std::vector<const Property*> transforms;
    for (const std::uint32_t index : associations_of(read, iprp->first, iprp->second, item)) {
        // Association indices out of range, including 0 for none, are skipped.
        if (index == 0 || index > properties.size()) continue;
        const Property& property = properties[index - 1];
        // Only the first ispe associated with the item gives the coded size; a truncated one makes
        // the size unknown.
        if (property.type == "ispe" && !declared) {
            BoxReader ispe(read, property.body, property.end);
            ispe.u32();
            const std::uint32_t width = ispe.u32();
            const std::uint32_t height = ispe.u32();
            if (!ispe.ok()) return std::nullopt;
            declared = DeclaredSize{width, height};
        } else if (property.type == "irot" || property.type == "clap") {
            transforms.push_back(&property);
        }
    }
    if (!declared) return std::nullopt;
    DeclaredSize shown = *declared;
    // Transforms apply in association order. 4000 by 3000 with a quarter-turn irot becomes 3000 by
    // 4000, and a following clap of 2000/1 by 1500/1 gives 2000 by 1500; a crop never enlarges a
    // side.
    for (const Property* transform : transforms) {
        BoxReader body(read, transform->body, transform->end);
        if (transform->type == "irot") {
            // The low bit of irot's angle byte marks a turn of 90 or 270 degrees.
            if ((body.u8() & 1) != 0) std::swap(shown.width, shown.height);
        } else {
            // clap starts with width and height as fractions; the offsets after them are not
            // needed for the size.
            const std::uint32_t width_n = body.u32(), width_d = body.u32();
            const std::uint32_t height_n = body.u32(), height_d = body.u32();
            shown.width = std::min(shown.width, rounded_side(width_n, width_d));
            shown.height = std::min(shown.height, rounded_side(height_n, height_d));
        }
        // A truncated irot or clap makes the size unknown rather than partly transformed.
        if (!body.ok()) return std::nullopt;
    }
    return shown;
}

}  // namespace pixmerle
