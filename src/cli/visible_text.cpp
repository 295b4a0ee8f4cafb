/*
 * Escapes text from outside the program for display: visible_text for the terminal and json_string
 * for a JSON string. Both walk the text one byte at a time and pass printable ASCII through
 * unchanged. For a high byte they ask utf8_length whether it starts a valid UTF-8 sequence, and
 * copy the whole sequence when it does. The two functions differ only in how they write control
 * characters and invalid bytes.
 */
#include "cli/visible_text.h"

#include <cstdio>

namespace pixmerle::cli {
namespace {

// The length of the valid UTF-8 sequence that starts `text`, or 0.
std::size_t utf8_length(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned min = 0;
    // The lead byte ranges exclude C0 and C1, which could only start overlong forms, and every
    // lead above F4.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as invalid.
    if (text.size() < length) return 0;
    // 0x7F >> length keeps the payload bits of the lead byte: for length 3 the mask is 0x0F, the
    // low four bits of an E-lead.
    unsigned code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        code = code << 6 | (byte(i) & 0x3F);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    // Overlong forms, values above U+10FFFF and surrogates are rejected. For example, E0 80 80
    // decodes to 0, which is below 0x800, so it gives 0.
    return code < min || code > 0x10FFFF || surrogate ? 0 : length;
}

std::string hex_escape(const char* format, unsigned value) {
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, format, value);
    return escaped;
}

}  // namespace

std::string visible_text(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    while (!text.empty()) {
        const auto byte = static_cast<unsigned char>(text.front());
        std::size_t used = 1;
        if (byte == '\\') {
            shown += "\\\\";
        } else if (byte == '\n') {
            shown += "\\n";
        } else if (byte == '\r') {
            shown += "\\r";
        } else if (byte == '\t') {
            shown += "\\t";
        } else if (byte == 0x1B) {
            shown += "\\e";
        } else if (byte < 0x20 || byte == 0x7F) {
            shown += hex_escape("\\x%02X", byte);
        } else if (byte < 0x80) {
            shown += static_cast<char>(byte);
        } else if ((used = utf8_length(text)) == 0) {
            // Only the lead byte is escaped here; the bytes after it are examined next, each on
            // its own.
            used = 1;
            shown += hex_escape("\\x%02X", byte);
        } else if (used == 2 && byte == 0xC2 && static_cast<unsigned char>(text[1]) < 0xA0) {
            shown += hex_escape("\\u%04X", static_cast<unsigned char>(text[1]));  // C1 control
        } else {
            shown.append(text.substr(0, used));
        }
        text.remove_prefix(used);
    }
    return shown;
}

std::string json_string(std::string_view text) {
    std::string json = "\"";
    json.reserve(text.size() + 2);
    while (!text.empty()) {
        const auto byte = static_cast<unsigned char>(text.front());
        std::size_t used = 1;
        if (byte == '"' || byte == '\\') {
            json += '\\';
            json += static_cast<char>(byte);
        } else if (byte < 0x20 || byte == 0x7F) {
            json += hex_escape("\\u%04X", byte);
        } else if (byte < 0x80) {
            json += static_cast<char>(byte);
        } else if ((used = utf8_length(text)) == 0) {
            used = 1;
            // Each invalid byte becomes its own replacement character.
            json += "\uFFFD";
        } else {
            json.append(text.substr(0, used));
        }
        text.remove_prefix(used);
    }
    return json + "\"";
}

}  // namespace pixmerle::cli
