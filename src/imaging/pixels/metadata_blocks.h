// The descriptive metadata a source carries beside its pixels, as the decoder found it:
// what a run copies into its outputs when the user asks to keep it (codecs/metadata/).
// Each block is held as its format stores it, unparsed; a decoder fills what its format
// has and leaves the rest empty.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pixmerle {

// One text entry of a PNG (tEXt, zTXt or iTXt), its text uncompressed.
struct TextEntry {
    std::string keyword;
    std::string text;  // Latin-1 for tEXt and zTXt, UTF-8 for iTXt
    bool compressed = false;
    bool international = false;  // iTXt: the text is UTF-8, with the two fields below
    std::string language;
    std::string translated_keyword;
};

struct MetadataBlocks {
    // EXIF as a TIFF structure, from its byte-order mark on (no "Exif\0\0" prefix).
    std::vector<std::uint8_t> exif;
    // The XMP packet.
    std::string xmp;
    // IPTC-IIM records (the dataset bytes, without a Photoshop resource around them).
    std::vector<std::uint8_t> iptc;
    // JPEG comments (COM), each as stored.
    std::vector<std::string> comments;
    // PNG text entries other than the XMP packet.
    std::vector<TextEntry> texts;

    bool empty() const {
        return exif.empty() && xmp.empty() && iptc.empty() && comments.empty() && texts.empty();
    }
};

}  // namespace pixmerle
