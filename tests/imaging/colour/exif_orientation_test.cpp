/*
 * Checks that the EXIF orientation reader takes the Orientation tag from the first IFD of a
 * hand-built TIFF block in either byte order, and that truncated, out-of-range, wrong-type or
 * malformed blocks give Upright. Tiff assembles the header and entries with ByteWriter, switching
 * byte order field by field. ifd_with wraps one orientation entry between two ordinary tags, and
 * the tests then patch single bytes of its output. A last test checks that an APP1 payload is read
 * only when it opens with the Exif header.
 */
#include "imaging/colour/exif_orientation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/byte_writer.h"

namespace pixmerle {
namespace {

using testing::ByteWriter;

// A TIFF structure with IFD0 at offset 8 holding the given 12-byte entries; integers in
// the block's own byte order.
struct Tiff {
    bool big_endian = false;
    ByteWriter bytes;

    // The header is eight bytes (byte-order mark, 42, offset), so an offset of 8 puts IFD0
    // directly after it.
    explicit Tiff(bool big) : big_endian(big) {
        bytes.text(big ? "MM" : "II");
        u16(42).u32(8);
    }
    // ByteWriter has no big-endian 16-bit writer, so the two bytes are written high first by hand.
    Tiff& u16(std::uint32_t v) {
        if (big_endian)
            bytes.u8({int(v >> 8 & 0xFF), int(v & 0xFF)});
        else
            bytes.le16(v);
        return *this;
    }
    Tiff& u32(std::uint32_t v) {
        if (big_endian)
            bytes.be32(v);
        else
            bytes.le32(v);
        return *this;
    }
    // One entry: tag, type, count, then a SHORT value padded to the 4-byte field.
    Tiff& entry(std::uint32_t tag, std::uint32_t type, std::uint32_t count, std::uint32_t value) {
        u16(tag).u16(type).u32(count);
        // Only LONG (type 4) fills the whole value field; any other type writes a 16-bit value and
        // a zero half, so SHORT 6 little-endian is 06 00 00 00.
        return type == 4 ? u32(value) : u16(value).u16(0);
    }
    std::vector<std::uint8_t> data() const { return bytes.bytes(); }
};

// Layout: 8-byte header, entry count at bytes 8 and 9, three 12-byte entries from byte 10 with
// orientation (0x0112) second at bytes 22 to 33, then a zero next-IFD offset, 50 bytes in all.
std::vector<std::uint8_t> ifd_with(bool big, std::uint32_t type, std::uint32_t count,
                                   std::uint32_t value) {
    Tiff tiff(big);
    tiff.u16(3);
    tiff.entry(0x0100, 3, 1, 640).entry(0x0112, type, count, value).entry(0x0101, 3, 1, 480);
    tiff.u32(0);
    return tiff.data();
}

TEST(ExifOrientation, ReadsEveryValueInBothByteOrders) {
    // The expected result casts the raw value, so values 1 to 8 must map straight onto the enum.
    for (bool big : {false, true})
        for (std::uint32_t value = 1; value <= 8; ++value)
            EXPECT_EQ(exif_orientation(ifd_with(big, 3, 1, value)), static_cast<Orientation>(value))
                << big << " " << value;
    EXPECT_EQ(exif_orientation(ifd_with(false, 4, 1, 6)), Orientation::RotateRight);  // LONG
}

TEST(ExifOrientation, DamagedOrAbsurdBlocksShowTheImageAsStored) {
    std::vector<std::uint8_t> cut = ifd_with(false, 3, 1, 6);
    // 28 bytes keep only the first 6 bytes of the orientation entry.
    cut.resize(8 + 2 + 12 + 6);  // the orientation entry cut in half
    std::vector<std::uint8_t> far_ifd = ifd_with(true, 3, 1, 6);
    // In big-endian order the offset's low byte is byte 7, so the offset becomes 240, beyond the
    // 50-byte block.
    far_ifd[7] = 0xF0;  // IFD0 offset past the end
    std::vector<std::uint8_t> back_ifd = ifd_with(true, 3, 1, 6);
    back_ifd[7] = 2;  // IFD0 inside the header
    std::vector<std::uint8_t> bad_magic = ifd_with(false, 3, 1, 6);
    // Byte 2 is the low byte of the little-endian 42.
    bad_magic[2] = 43;
    std::vector<std::uint8_t> huge_count = ifd_with(false, 3, 1, 6);
    // The count becomes 65535.
    huge_count[8] = 0xFF, huge_count[9] = 0xFF;  // entries run far past the end...
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        Orientation expected;
    } cases[] = {
        {"empty", {}, Orientation::Upright},
        {"header only", {'I', 'I', 42, 0}, Orientation::Upright},
        {"value 0", ifd_with(false, 3, 1, 0), Orientation::Upright},
        {"value 9", ifd_with(true, 3, 1, 9), Orientation::Upright},
        {"value 65535", ifd_with(false, 3, 1, 0xFFFF), Orientation::Upright},
        {"count 2", ifd_with(false, 3, 2, 6), Orientation::Upright},
        {"ASCII type", ifd_with(false, 2, 1, 6), Orientation::Upright},
        {"entry cut short", cut, Orientation::Upright},
        {"IFD past the end", far_ifd, Orientation::Upright},
        {"IFD in the header", back_ifd, Orientation::Upright},
        {"not TIFF", bad_magic, Orientation::Upright},
        {"byte order XX", {'X', 'X', 42, 0, 8, 0, 0, 0, 0, 0}, Orientation::Upright},
        // ...but the entries that are wholly there still count.
        {"count beyond the block", huge_count, Orientation::RotateRight},
    };
    for (const auto& c : cases) EXPECT_EQ(exif_orientation(c.bytes), c.expected) << c.what;
}

TEST(ExifOrientation, App1NeedsTheExifHeader) {
    const std::vector<std::uint8_t> tiff = ifd_with(false, 3, 1, 8);
    ByteWriter exif;
    exif.text("Exif").u8({0, 0}).append(tiff);
    // Six bytes, Exif and two zeros, come before the TIFF block; value 8 reads as RotateLeft,
    // while another prefix or a bare Exif with nothing after it gives Upright.
    EXPECT_EQ(exif_orientation_of_app1(exif.bytes()), Orientation::RotateLeft);
    ByteWriter xmp;
    xmp.text("http://ns.adobe.com/xap/1.0/").u8({0}).append(tiff);
    EXPECT_EQ(exif_orientation_of_app1(xmp.bytes()), Orientation::Upright);
    EXPECT_EQ(exif_orientation_of_app1(std::vector<std::uint8_t>{'E', 'x', 'i', 'f'}),
              Orientation::Upright);
}

}  // namespace
}  // namespace pixmerle
