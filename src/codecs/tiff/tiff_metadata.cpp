#include "codecs/tiff/tiff_metadata.h"

#include <cstdint>
#include <exception>
#include <exiv2/basicio.hpp>
#include <exiv2/exif.hpp>
#include <exiv2/iptc.hpp>
#include <exiv2/tiffimage.hpp>
#include <exiv2/xmp_exiv2.hpp>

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
