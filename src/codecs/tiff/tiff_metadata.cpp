#include "codecs/tiff/tiff_metadata.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <exiv2/basicio.hpp>
#include <exiv2/exif.hpp>
#include <exiv2/iptc.hpp>
#include <exiv2/tags.hpp>
#include <exiv2/tiffimage.hpp>
#include <exiv2/xmp_exiv2.hpp>
#include <iterator>

#include "base/error.h"
#include "codecs/metadata/exiv2_session.h"

namespace pixmerle {

MetadataBlocks tiff_metadata_blocks(TIFF* tiff) {
    MetadataBlocks blocks;
    std::uint32_t size = 0;
    const char* xmp = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_XMLPACKET, &size, &xmp) == 1 && xmp != nullptr)
        blocks.xmp.assign(xmp, size);
    // libtiff gives this tag as bytes, whatever type the file stores it as.
    std::uint32_t bytes = 0;
    const std::uint8_t* iptc = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_RICHTIFFIPTC, &bytes, &iptc) == 1 && iptc != nullptr)
        blocks.iptc.assign(iptc, iptc + bytes);
    return blocks;
}

namespace {

// The first directory's tags that describe the file's own pixels and layout, or that
// are blocks of their own (XMP, IPTC, Photoshop resources, the profile): never carried
// over as EXIF.
constexpr std::uint16_t kOwnImageTags[] = {
    254, 255, 256, 257, 258, 259, 262, 263, 264, 265, 266, 269,   273,   277,   278,  279,
    280, 281, 284, 285, 286, 287, 290, 291, 292, 293, 297, 301,   317,   318,   319,  320,
    321, 322, 323, 324, 325, 330, 332, 334, 338, 339, 340, 341,   347,   512,   513,  514,
    515, 517, 518, 519, 520, 521, 529, 530, 531, 532, 700, 33723, 34377, 34675, 37724};

bool carried_as_exif(const Exiv2::Exifdatum& datum) {
    const std::string group = datum.groupName();
    if (group == "Image")
        return std::ranges::find(kOwnImageTags, datum.tag()) == std::end(kOwnImageTags);
    return group == "Photo" || group == "GPSInfo" || group == "Iop" ||
           Exiv2::ExifTags::isMakerGroup(group);
}

// Empties the first directory's XMP entry (tag 700) of `file`, a classic TIFF, by setting
// its count to 0. The EXIF read has no use for the packet, a block of its own that the
// metadata edit reads within its bounds (metadata_edit.h), and Exiv2 would parse it whole:
// seconds for a large one, and a damaged packet would make the EXIF look damaged.
void hide_xmp_packet(std::span<std::uint8_t> file) {
    if (file.size() < 8 || (file[0] != 'I' && file[0] != 'M') || file[1] != file[0]) return;
    const bool little = file[0] == 'I';
    const auto u16 = [&](std::size_t at) -> std::uint32_t {
        return little ? file[at] | file[at + 1] << 8 : file[at] << 8 | file[at + 1];
    };
    const auto u32 = [&](std::size_t at) {
        return little ? u16(at) | u16(at + 2) << 16 : u16(at) << 16 | u16(at + 2);
    };
    constexpr std::uint32_t kClassic = 42, kXmpTag = 700, kEntrySize = 12;
    const std::size_t directory = u32(4);
    if (u16(2) != kClassic || directory > file.size() - 2) return;
    const std::size_t entries = u16(directory);
    for (std::size_t entry = directory + 2;
         entry + kEntrySize <= file.size() && entry < directory + 2 + entries * kEntrySize;
         entry += kEntrySize)
        if (u16(entry) == kXmpTag) std::fill_n(file.begin() + entry + 4, 4, 0);
}

}  // namespace

std::vector<std::uint8_t> tiff_exif_block(std::vector<std::uint8_t> file) {
    ready_exiv2();
    hide_xmp_packet(file);
    Exiv2::ExifData tags;
    Exiv2::ByteOrder order = Exiv2::invalidByteOrder;
    {
        const Exiv2ErrorWatch watch;
        try {
            Exiv2::IptcData iptc;
            Exiv2::XmpData xmp;
            order = Exiv2::TiffParser::decode(tags, iptc, xmp, file.data(),
                                              static_cast<std::uint32_t>(file.size()));
        } catch (const std::exception&) {
            order = Exiv2::invalidByteOrder;
        }
        if (watch.logged_error() || order == Exiv2::invalidByteOrder) throw Error("damaged");
    }
    for (auto datum = tags.begin(); datum != tags.end();)
        datum = carried_as_exif(*datum) ? std::next(datum) : tags.erase(datum);
    if (tags.empty()) return {};
    // Written whole: the edit for the output decides what has to be left out, and says so.
    Exiv2::MemIo block;
    try {
        Exiv2::TiffParser::encode(block, nullptr, 0, order, tags, Exiv2::IptcData(),
                                  Exiv2::XmpData());
    } catch (const std::exception&) {
        throw Error("damaged");
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(block.size()));
    block.seek(0, Exiv2::BasicIo::beg);
    if (block.read(bytes.data(), static_cast<long>(bytes.size())) !=
        static_cast<long>(bytes.size()))
        throw Error("damaged");
    return bytes;
}

void set_metadata_tags(TIFF* tiff, const OutputMetadata& metadata) {
    if (!metadata.icc_profile.empty()) {
        TIFFSetField(tiff, TIFFTAG_ICCPROFILE,
                     static_cast<std::uint32_t>(metadata.icc_profile.size()),
                     metadata.icc_profile.data());
    }
    const MetadataBlocks& blocks = metadata.blocks;
    if (!blocks.xmp.empty()) {
        TIFFSetField(tiff, TIFFTAG_XMLPACKET, static_cast<std::uint32_t>(blocks.xmp.size()),
                     blocks.xmp.data());
    }
    if (!blocks.iptc.empty()) {
        TIFFSetField(tiff, TIFFTAG_RICHTIFFIPTC, static_cast<std::uint32_t>(blocks.iptc.size()),
                     blocks.iptc.data());
    }
}

std::vector<std::uint8_t> with_exif(std::vector<std::uint8_t> file, OutputMetadata& metadata) {
    const std::vector<std::uint8_t>& exif = metadata.blocks.exif;
    if (exif.empty()) return file;
    ready_exiv2();
    try {
        Exiv2::ExifData tags;
        Exiv2::IptcData iptc;
        Exiv2::XmpData xmp;
        const auto size = static_cast<std::uint32_t>(file.size());
        const Exiv2::ByteOrder order =
            Exiv2::TiffParser::decode(tags, iptc, xmp, file.data(), size);
        Exiv2::ExifData source;
        Exiv2::ExifParser::decode(source, exif.data(), static_cast<std::uint32_t>(exif.size()));
        // The file's own image tags (size, samples, strips) win: Exiv2 keeps them.
        for (const Exiv2::Exifdatum& datum : source)
            if (tags.findKey(Exiv2::ExifKey(datum.key())) == tags.end()) tags.add(datum);
        xmp.usePacket(true);
        Exiv2::MemIo rewritten;
        if (Exiv2::TiffParser::encode(rewritten, file.data(), size, order, tags, iptc, xmp) ==
            Exiv2::wmNonIntrusive)
            return file;
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(rewritten.size()));
        rewritten.seek(0, Exiv2::BasicIo::beg);
        if (rewritten.read(bytes.data(), static_cast<long>(bytes.size())) !=
            static_cast<long>(bytes.size()))
            throw std::runtime_error("short read");
        return bytes;
    } catch (const std::exception&) {
        metadata.left_out.emplace_back("EXIF left out: Exiv2 could not add it to the TIFF");
        return file;
    }
}

}  // namespace pixmerle
