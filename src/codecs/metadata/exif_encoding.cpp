#include "codecs/metadata/exif_encoding.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace pixmerle {
namespace {

// Below this no tag is left out for its size.
constexpr long kSmallestLeftOut = 4096;

// Directories a JPEG's EXIF never holds: the encoder drops them whatever their size.
constexpr std::array<std::string_view, 13> kNotInJpeg = {
    "SubImage1", "SubImage2", "SubImage3", "SubImage4", "SubImage5",    "SubImage6", "SubImage7",
    "SubImage8", "SubImage9", "Image2",    "Image3",    "PanasonicRaw", "Thumbnail"};

bool may_be_left_out_for_size(const Exiv2::Exifdatum& datum) {
    return datum.size() > kSmallestLeftOut &&
           std::find(kNotInJpeg.begin(), kNotInJpeg.end(), datum.groupName()) == kNotInJpeg.end();
}

}  // namespace

Exiv2::Blob encoded_exif(const Exiv2::ExifData& data, Exiv2::ByteOrder order,
                         std::vector<std::string>& too_large) {
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, order, data);
    if (std::none_of(data.begin(), data.end(), may_be_left_out_for_size)) return blob;
    Exiv2::ExifData written;
    Exiv2::ExifParser::decode(written, blob.data(), static_cast<std::uint32_t>(blob.size()));
    for (const Exiv2::Exifdatum& datum : data)
        if (may_be_left_out_for_size(datum) &&
            written.findKey(Exiv2::ExifKey(datum.key())) == written.end())
            too_large.push_back(datum.key());
    return blob;
}

}  // namespace pixmerle
