#include "codecs/metadata/metadata_edit.h"

#include <algorithm>
#include <exception>
#include <exiv2/exif.hpp>
#include <exiv2/iptc.hpp>
#include <exiv2/tags.hpp>
#include <exiv2/xmp_exiv2.hpp>
#include <mutex>
#include <optional>
#include <string_view>

#include "codecs/metadata/exif_encoding.h"
#include "codecs/metadata/exiv2_session.h"
#include "codecs/metadata/private_names.h"

namespace pixmerle {
namespace {

// Whether an XMP property's path ("LocationShown[1]/Iptc4xmpExt:City") holds private data:
// a step of it does, by its name without prefix, index or qualifier mark.
bool xmp_path_is_private(std::string_view path) {
    for (std::size_t begin = 0; begin <= path.size();) {
        const std::size_t end = std::min(path.find('/', begin), path.size());
        std::string_view step = path.substr(begin, end - begin);
        if (step.starts_with('?')) step.remove_prefix(1);
        if (const std::size_t colon = step.find(':'); colon != std::string_view::npos)
            step.remove_prefix(colon + 1);
        step = step.substr(0, step.find('['));
        if (names_private_data(step)) return true;
        begin = end + 1;
    }
    return false;
}

// The start tags and attributes of `packet`, counted up to one past `limit`: a cheap bound
// on its properties, taken before any parse.
std::size_t xml_nodes_up_to(std::string_view packet, std::size_t limit) {
    std::size_t nodes = 0;
    bool in_tag = false;
    char quote = 0;
    for (std::size_t i = 0; i < packet.size() && nodes <= limit; ++i) {
        const char c = packet[i];
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (!in_tag) {
            in_tag = c == '<';
            if (in_tag && i + 1 < packet.size() && packet[i + 1] != '/') ++nodes;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '=') {
            ++nodes;
        } else if (c == '>') {
            in_tag = false;
        }
    }
    return nodes;
}

// Why `packet` is left out unread, or nullopt when it is within the bounds.
std::optional<std::string> xmp_beyond_bounds(std::string_view packet) {
    if (packet.size() > kMaxXmpBytes)
        return "XMP left out: larger than " + std::to_string(kMaxXmpBytes >> 20) + " MiB";
    if (xml_nodes_up_to(packet, kMaxXmpProperties) > kMaxXmpProperties)
        return "XMP left out: more than " + std::to_string(kMaxXmpProperties) +
               " properties (XML elements and attributes)";
    return std::nullopt;
}

template <class Data, class IsPrivate>
void erase_private(Data& data, IsPrivate is_private) {
    for (auto it = data.begin(); it != data.end();)
        it = is_private(*it) ? data.erase(it) : std::next(it);
}

// Sets the datum of `key` to `value` where the block has it.
template <class Data, class Key, class Value>
void update_present(Data& data, const char* key, const Value& value) {
    const auto it = data.findKey(Key(key));
    if (it != data.end()) it->setValue(value);
}

// nullopt when the block does not parse.
std::optional<std::vector<std::uint8_t>> edited_exif(const std::vector<std::uint8_t>& block,
                                                     bool without_location, int width, int height,
                                                     std::vector<std::string>& too_large) {
    Exiv2::ExifData data;
    const Exiv2::ByteOrder order =
        Exiv2::ExifParser::decode(data, block.data(), static_cast<std::uint32_t>(block.size()));
    if (order == Exiv2::invalidByteOrder) return std::nullopt;
    if (data.empty()) return std::vector<std::uint8_t>{};

    Exiv2::ExifThumb(data).erase();
    if (without_location) {
        erase_private(data, [](const Exiv2::Exifdatum& datum) {
            const std::string group = datum.groupName();
            return group == "GPSInfo" || Exiv2::ExifTags::isMakerGroup(group) ||
                   datum.key() == "Exif.Photo.MakerNote" || names_private_data(datum.tagName());
        });
    }
    const auto orientation = data.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    if (orientation != data.end()) *orientation = std::uint16_t{1};
    for (const auto& [key, side] :
         {std::pair{"Exif.Image.ImageWidth", width}, std::pair{"Exif.Image.ImageLength", height}}) {
        const auto it = data.findKey(Exiv2::ExifKey(key));
        if (it != data.end()) *it = static_cast<std::uint32_t>(side);
    }
    data["Exif.Photo.PixelXDimension"] = static_cast<std::uint32_t>(width);
    data["Exif.Photo.PixelYDimension"] = static_cast<std::uint32_t>(height);

    Exiv2::Blob encoded = encoded_exif(data, order, too_large);
    return std::vector<std::uint8_t>(encoded.begin(), encoded.end());
}

std::optional<std::string> edited_xmp(const std::string& packet, bool without_location, int width,
                                      int height) {
    // Exiv2's XMP side (its namespace registry, the toolkit between calls) is not safe for
    // two images at once: under several jobs a sound packet was now and then refused as
    // damaged. An edit is small beside the image's work, so one at a time.
    static std::mutex one_at_a_time;
    const std::lock_guard lock(one_at_a_time);
    Exiv2::XmpData data;
    if (Exiv2::XmpParser::decode(data, packet) != 0) return std::nullopt;
    if (data.empty()) return std::string();
    if (without_location) {
        erase_private(data, [](const Exiv2::Xmpdatum& datum) {
            return xmp_path_is_private(datum.tagName());
        });
    }
    using Key = Exiv2::XmpKey;
    update_present<Exiv2::XmpData, Key>(data, "Xmp.tiff.Orientation", std::string("1"));
    update_present<Exiv2::XmpData, Key>(data, "Xmp.tiff.ImageWidth", std::to_string(width));
    update_present<Exiv2::XmpData, Key>(data, "Xmp.tiff.ImageLength", std::to_string(height));
    update_present<Exiv2::XmpData, Key>(data, "Xmp.exif.PixelXDimension", std::to_string(width));
    update_present<Exiv2::XmpData, Key>(data, "Xmp.exif.PixelYDimension", std::to_string(height));

    std::string encoded;
    if (Exiv2::XmpParser::encode(encoded, data) != 0) return std::nullopt;
    return encoded;
}

std::optional<std::vector<std::uint8_t>> edited_iptc(const std::vector<std::uint8_t>& block,
                                                     bool without_location) {
    Exiv2::IptcData data;
    if (Exiv2::IptcParser::decode(data, block.data(), static_cast<std::uint32_t>(block.size())) !=
        0)
        return std::nullopt;
    if (data.empty()) return std::nullopt;  // records that name no dataset
    if (without_location) {
        erase_private(data, [](const Exiv2::Iptcdatum& datum) {
            return names_private_data(datum.tagName());
        });
    }
    const Exiv2::DataBuf encoded = Exiv2::IptcParser::encode(data);
    return std::vector<std::uint8_t>(encoded.pData_, encoded.pData_ + encoded.size_);
}

// Runs one block's edit: its result, or nullopt (and the block named in `damaged`) when
// the block does not parse, the library gives up on it, or it logs an error on the way
// (it then leaves damaged parts out).
template <class Edit>
auto edit_or_note(Edit edit, const char* name, std::vector<std::string>& damaged)
    -> decltype(edit()) {
    decltype(edit()) result;
    const Exiv2ErrorWatch watch;
    try {
        result = edit();
    } catch (const std::exception&) {
        result.reset();
    }
    if (watch.logged_error()) result.reset();
    if (!result) damaged.emplace_back(name);
    return result;
}

}  // namespace

EditedMetadata edit_for_output(const MetadataBlocks& source, MetadataChoice choice, int width,
                               int height) {
    EditedMetadata edited;
    if (choice == MetadataChoice::Remove) return edited;
    ready_exiv2();
    const bool without_location = choice == MetadataChoice::KeepWithoutLocation;
    MetadataBlocks& out = edited.blocks;
    if (!source.exif.empty()) {
        if (auto exif = edit_or_note(
                [&] {
                    return edited_exif(source.exif, without_location, width, height,
                                       edited.too_large_exif_tags);
                },
                "EXIF", edited.damaged))
            out.exif = std::move(*exif);
    }
    if (!source.xmp.empty()) {
        if (std::optional<std::string> too_large = xmp_beyond_bounds(source.xmp))
            edited.too_large.push_back(std::move(*too_large));
        else if (auto xmp = edit_or_note(
                     [&] { return edited_xmp(source.xmp, without_location, width, height); }, "XMP",
                     edited.damaged))
            out.xmp = std::move(*xmp);
    }
    if (!source.iptc.empty()) {
        if (auto iptc = edit_or_note([&] { return edited_iptc(source.iptc, without_location); },
                                     "IPTC", edited.damaged))
            out.iptc = std::move(*iptc);
    }
    out.comments = source.comments;
    out.texts = source.texts;
    if (without_location)
        std::erase_if(out.texts,
                      [](const TextEntry& text) { return names_private_data(text.keyword); });
    return edited;
}

}  // namespace pixmerle
