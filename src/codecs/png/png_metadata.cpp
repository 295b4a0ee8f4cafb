/*
 * Converts between libpng's decoded text and eXIf data and MetadataBlocks, and builds PNG chunks
 * back from output metadata. On reading, each text entry is routed by keyword: the XMP keyword
 * becomes the XMP block; raw profiles become EXIF, XMP or IPTC blocks or are dropped; plain
 * Comment entries become comments; the rest are kept as text entries. On writing, the order is
 * iCCP, eXIf, XMP as iTXt, IPTC as a compressed raw profile, then the kept texts and comments, all
 * built through text_chunk.
 */
#include "codecs/png/png_metadata.h"

#include <zlib.h>

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/error.h"
#include "codecs/metadata/photoshop_resources.h"

namespace pixmerle {
namespace {

constexpr std::string_view kXmpKeyword = "XML:com.adobe.xmp";
constexpr std::string_view kCommentKeyword = "Comment";
constexpr std::size_t kMaxKeyword = 79;

// compressBound is the largest output compress2 can give for this input, so a failure here is
// reported as lack of resources; the vector is then trimmed to the real size.
std::vector<std::uint8_t> deflated(std::string_view bytes) {
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<std::uint8_t> out(size);
    if (compress2(out.data(), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                  static_cast<uLong>(bytes.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw Error(kOutOfResources);
    out.resize(size);
    return out;
}

void append(std::vector<std::uint8_t>& data, std::string_view text, bool terminated) {
    data.insert(data.end(), text.begin(), text.end());
    if (terminated) data.push_back(0);
}

void append(std::vector<std::uint8_t>& data, const std::vector<std::uint8_t>& bytes) {
    data.insert(data.end(), bytes.begin(), bytes.end());
}

// Layouts: iTXt is keyword, NUL, compression flag, method 0, language, NUL, translated keyword,
// NUL, then the text raw or deflated. zTXt is keyword, NUL, method 0, deflated text. tEXt is
// keyword, NUL, then the text with no terminator.
PngChunk text_chunk(const TextEntry& entry) {
    std::vector<std::uint8_t> data;
    append(data, entry.keyword, true);
    if (entry.international) {
        data.push_back(entry.compressed ? 1 : 0);
        data.push_back(0);  // deflate
        append(data, entry.language, true);
        append(data, entry.translated_keyword, true);
        if (entry.compressed)
            append(data, deflated(entry.text));
        else
            append(data, entry.text, false);
        return {{'i', 'T', 'X', 't'}, std::move(data)};
    }
    if (entry.compressed) {
        data.push_back(0);  // deflate
        append(data, deflated(entry.text));
        return {{'z', 'T', 'X', 't'}, std::move(data)};
    }
    append(data, entry.text, false);
    return {{'t', 'E', 'X', 't'}, std::move(data)};
}

// ImageMagick's and exiftool's way of keeping other formats' blocks in PNG text:
// "Raw profile type <name>", its text "\n<title>\n<length>\n" and the bytes in hex.
constexpr std::string_view kRawProfile = "Raw profile type ";

// The bytes of a raw profile's text; nullopt when it is not one.
std::optional<std::vector<std::uint8_t>> raw_profile_bytes(std::string_view text) {
    // The title line, then the length line.
    std::size_t at = text.find('\n', 1);
    // The text must begin with a newline and the title line must end with another; the length line
    // follows.
    if (text.empty() || text[0] != '\n' || at == std::string_view::npos) return std::nullopt;
    const std::size_t length_end = text.find('\n', at + 1);
    if (length_end == std::string_view::npos) return std::nullopt;
    std::size_t length = 0;
    // Spaces are skipped because the writer pads the length. Once length exceeds the text size it
    // can never pass the check below, so parsing stops before the value could overflow.
    for (const char c : text.substr(at + 1, length_end - at - 1)) {
        if (c == ' ') continue;
        if (c < '0' || c > '9' || length > text.size()) return std::nullopt;
        length = length * 10 + static_cast<std::size_t>(c - '0');
    }
    // Each byte needs two hex digits, so a declared length over half the text can never be met.
    if (length > text.size() / 2) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(length);
    int high = -1;
    // Example: "\nIPTC profile\n       4\n0a1b2c3d\n" yields the bytes 0x0a 0x1b 0x2c 0x3d.
    // Newlines and spaces are ignored, even between the two digits of a byte.
    for (const char c : text.substr(length_end + 1)) {
        if (c == '\n' || c == ' ') continue;
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0) return std::nullopt;
        if (high < 0) {
            high = digit;
            continue;
        }
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + digit));
        high = -1;
    }
    // A count other than the declared length, or a lone trailing digit, rejects the profile.
    if (bytes.size() != length) return std::nullopt;
    return bytes;
}

// Writes the form raw_profile_bytes reads: the title line, the length right-aligned in 8
// characters, then 36 bytes (72 hex digits) a line, ending with a newline. Four bytes give "\nIPTC
// profile\n       4\n0a1b2c3d\n".
std::string raw_profile_text(std::string_view title, std::span<const std::uint8_t> bytes) {
    constexpr char kHex[] = "0123456789abcdef";
    constexpr std::size_t kBytesPerLine = 36;
    std::string length = std::to_string(bytes.size());
    std::string text = "\n" + std::string(title) + "\n" +
                       std::string(length.size() < 8 ? 8 - length.size() : 0, ' ') + length;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i % kBytesPerLine == 0) text += '\n';
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 15];
    }
    return text + "\n";
}

// Takes a raw profile of EXIF, XMP or IPTC into `blocks` where it has none of that kind
// yet. True when `entry` is a raw profile, which is then not kept as text: its copy would
// escape the edit (orientation, privacy). Raw profiles of other kinds are dropped too.
bool take_raw_profile(const TextEntry& entry, MetadataBlocks& blocks) {
    if (!entry.keyword.starts_with(kRawProfile)) return false;
    const std::string_view kind = std::string_view(entry.keyword).substr(kRawProfile.size());
    std::optional<std::vector<std::uint8_t>> bytes = raw_profile_bytes(entry.text);
    // A raw profile that fails to parse is still claimed, so it is dropped rather than kept as
    // text.
    if (!bytes) return true;
    if ((kind == "exif" || kind == "APP1") && blocks.exif.empty()) {
        // A leading Exif identifier with its two NULs is stripped, so blocks.exif holds the same
        // form as the eXIf data read in png_metadata_blocks.
        constexpr std::string_view kExifId{"Exif\0\0", 6};
        const bool prefixed = bytes->size() >= kExifId.size() &&
                              std::equal(kExifId.begin(), kExifId.end(), bytes->begin());
        blocks.exif.assign(bytes->begin() + (prefixed ? 6 : 0), bytes->end());
    } else if (kind == "xmp" && blocks.xmp.empty()) {
        blocks.xmp.assign(bytes->begin(), bytes->end());
    } else if ((kind == "iptc" || kind == "8bim") && blocks.iptc.empty()) {
        // Bytes beginning with "8BIM" are passed through iptc_of_resources; any others are taken
        // as IPTC as they stand.
        const bool resources =
            bytes->size() >= 4 && std::equal(bytes->begin(), bytes->begin() + 4, "8BIM");
        blocks.iptc = resources ? iptc_of_resources(*bytes) : std::move(*bytes);
    }
    return true;
}

// A keyword must be 1 to 79 bytes with no NUL; text entries whose keyword fails this are skipped
// on writing.
bool keyword_fits(const std::string& keyword) {
    return !keyword.empty() && keyword.size() <= kMaxKeyword &&
           keyword.find('\0') == std::string::npos;
}

}  // namespace

MetadataBlocks png_metadata_blocks(png_structp png, png_infop info) {
    MetadataBlocks blocks;
    png_uint_32 exif_size = 0;
    png_bytep exif = nullptr;
    // eXIf is read before any text, so its data wins over a raw EXIF profile, which
    // take_raw_profile only stores into an empty block.
    if (png_get_eXIf_1(png, info, &exif_size, &exif) != 0 && exif != nullptr)
        blocks.exif.assign(exif, exif + exif_size);

    png_textp texts = nullptr;
    int count = 0;
    png_get_text(png, info, &texts, &count);
    for (int i = 0; i < count; ++i) {
        const png_text& text = texts[i];
        // Values at or above PNG_ITXT_COMPRESSION_NONE mark iTXt, whose length libpng keeps in
        // itxt_length; lower values are tEXt and zTXt.
        const bool international = text.compression >= PNG_ITXT_COMPRESSION_NONE;
        const std::size_t length = international ? text.itxt_length : text.text_length;
        std::string body = text.text != nullptr ? std::string(text.text, length) : std::string();
        // Some writers put the packet in tEXt or zTXt: it is the XMP all the same, edited as
        // such, never copied past the edit as a text.
        if (text.key == kXmpKeyword) {
            // Only the first XMP packet is kept; any later one is dropped.
            if (blocks.xmp.empty()) blocks.xmp = std::move(body);
            continue;
        }
        TextEntry entry{
            .keyword = text.key,
            .text = std::move(body),
            .compressed = text.compression == PNG_TEXT_COMPRESSION_zTXt ||
                          text.compression == PNG_ITXT_COMPRESSION_zTXt,
            .international = international,
            .language = international && text.lang != nullptr ? text.lang : "",
            .translated_keyword = international && text.lang_key != nullptr ? text.lang_key : "",
        };
        if (take_raw_profile(entry, blocks)) continue;
        // Only a tEXt or zTXt entry named Comment becomes a comment; an international one stays a
        // text entry.
        if (!international && entry.keyword == kCommentKeyword)
            blocks.comments.push_back(std::move(entry.text));
        else
            blocks.texts.push_back(std::move(entry));
    }
    return blocks;
}

std::vector<PngChunk> png_metadata_chunks(const OutputMetadata& metadata) {
    std::vector<PngChunk> chunks;
    // iCCP data: the profile name, NUL, method 0, then the deflated profile.
    if (!metadata.icc_profile.empty()) {
        std::vector<std::uint8_t> data;
        append(data, "ICC profile", true);
        data.push_back(0);  // deflate
        append(data, deflated({reinterpret_cast<const char*>(metadata.icc_profile.data()),
                               metadata.icc_profile.size()}));
        chunks.push_back({{'i', 'C', 'C', 'P'}, std::move(data)});
    }
    const MetadataBlocks& blocks = metadata.blocks;
    if (!blocks.exif.empty()) chunks.push_back({{'e', 'X', 'I', 'f'}, blocks.exif});
    if (!blocks.xmp.empty()) {
        // XMP goes out as uncompressed iTXt with empty language and translated keyword.
        chunks.push_back(text_chunk(
            {.keyword = std::string(kXmpKeyword), .text = blocks.xmp, .international = true}));
    }
    if (!blocks.iptc.empty()) {
        // IPTC is written as a zTXt raw profile, the form take_raw_profile reads back in.
        chunks.push_back(
            text_chunk({.keyword = std::string(kRawProfile) + "iptc",
                        .text = raw_profile_text("IPTC profile", iptc_resource(blocks.iptc)),
                        .compressed = true}));
    }
    // Comments need no keyword check, since they always use the fixed Comment keyword.
    for (const TextEntry& entry : blocks.texts)
        if (keyword_fits(entry.keyword)) chunks.push_back(text_chunk(entry));
    for (const std::string& comment : blocks.comments)
        chunks.push_back(text_chunk({.keyword = std::string(kCommentKeyword), .text = comment}));
    return chunks;
}

}  // namespace pixmerle
