/*
 * Finds the orientation tag among the entries of IFD0 in a TIFF-structured EXIF block and maps its
 * value to an Orientation. Every read goes through a byte-order-aware reader whose offsets are
 * first checked with fits. exif_orientation_of_app1 strips the JPEG "Exif" prefix and passes the
 * rest on. Any failed check ends in Upright.
 */
#include "imaging/colour/exif_orientation.h"

#include <algorithm>
#include <cstddef>

namespace pixmerle {
namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kTypeShort = 3;
constexpr std::uint16_t kTypeLong = 4;
constexpr std::size_t kEntrySize = 12;

// Reads integers of the block's byte order; every read is checked by its caller.
struct TiffReader {
    std::span<const std::uint8_t> bytes;
    bool big_endian = false;

    // Written as a subtraction so that offset + size cannot wrap; e.g. with 10 bytes, offset 8 and
    // size 4 fail because 4 > 10 - 8.
    bool fits(std::size_t offset, std::size_t size) const {
        return offset <= bytes.size() && size <= bytes.size() - offset;
    }
    std::uint32_t read(std::size_t offset, std::size_t size) const {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < size; ++i) {
            // Big-endian takes the bytes in order, little-endian from the last one back, so
            // little-endian bytes 2A 00 give 42.
            const std::size_t at = big_endian ? offset + i : offset + size - 1 - i;
            value = (value << 8) | bytes[at];
        }
        return value;
    }
    std::uint16_t u16(std::size_t offset) const {
        return static_cast<std::uint16_t>(read(offset, 2));
    }
    std::uint32_t u32(std::size_t offset) const { return read(offset, 4); }
};

Orientation orientation_from_value(std::uint32_t value) {
    // Values outside 1 to 8, 0 included, leave the image as stored.
    if (value < 1 || value > 8) return Orientation::Upright;
    return static_cast<Orientation>(value);
}

}  // namespace

Orientation exif_orientation(std::span<const std::uint8_t> tiff) {
    // Eight bytes hold the byte-order mark, the 42 and the offset of IFD0, so a shorter block
    // cannot hold an IFD.
    if (tiff.size() < 8) return Orientation::Upright;
    TiffReader reader{tiff};
    if (tiff[0] == 'M' && tiff[1] == 'M')
        reader.big_endian = true;
    else if (tiff[0] != 'I' || tiff[1] != 'I')
        return Orientation::Upright;
    if (reader.u16(2) != 42) return Orientation::Upright;

    const std::size_t ifd = reader.u32(4);
    // An offset below 8 would point into the header itself, and the two-byte entry count must lie
    // inside the block.
    if (ifd < 8 || !reader.fits(ifd, 2)) return Orientation::Upright;
    const std::size_t count = reader.u16(ifd);
    const std::size_t first = ifd + 2;
    // Only entries that lie wholly inside the block are looked at.
    const std::size_t whole = std::min(count, (tiff.size() - first) / kEntrySize);
    // E.g. a count of 5 with 30 bytes after it reads 30 / 12 = 2 entries, since a third would run
    // past the end.
    for (std::size_t i = 0; i < whole; ++i) {
        const std::size_t entry = first + i * kEntrySize;
        if (reader.u16(entry) != kOrientationTag) continue;
        const std::uint16_t type = reader.u16(entry + 2);
        // The first orientation entry decides the result; a count other than 1 gives Upright and
        // no later entry is tried.
        if (reader.u32(entry + 4) != 1) return Orientation::Upright;
        // A value of count 1 sits left-justified in the entry's 4-byte value field.
        if (type == kTypeShort) return orientation_from_value(reader.u16(entry + 8));
        if (type == kTypeLong) return orientation_from_value(reader.u32(entry + 8));
        // Types other than SHORT and LONG are not read.
        return Orientation::Upright;
    }
    return Orientation::Upright;
}

Orientation exif_orientation_of_app1(std::span<const std::uint8_t> payload) {
    static constexpr std::uint8_t kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};
    if (payload.size() < sizeof kExifHeader ||
        !std::equal(std::begin(kExifHeader), std::end(kExifHeader), payload.begin()))
        return Orientation::Upright;
    // The offsets inside the TIFF structure count from its own start, so the six-byte prefix is
    // cut off first.
    return exif_orientation(payload.subspan(sizeof kExifHeader));
}

}  // namespace pixmerle
