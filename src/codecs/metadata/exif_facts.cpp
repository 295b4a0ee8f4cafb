#include "codecs/metadata/exif_facts.h"

#include <exiv2/exiv2.hpp>
#include <string_view>

#include "codecs/metadata/exiv2_session.h"

namespace pixmerle {
namespace {

std::string trimmed(std::string text) {
    const auto blank = [](char c) { return c == ' ' || c == '\0' || c == '\t'; };
    while (!text.empty() && blank(text.back())) text.pop_back();
    std::size_t first = 0;
    while (first < text.size() && blank(text[first])) ++first;
    return text.substr(first);
}

std::string text_of(const Exiv2::ExifData& data, const char* key) {
    const auto it = data.findKey(Exiv2::ExifKey(key));
    if (it == data.end() || it->typeId() != Exiv2::asciiString) return {};
    return trimmed(it->toString());
}

// "YYYY:MM:DD HH:MM:SS", each field in its range; the blank dates some cameras write
// ("0000:00:00 00:00:00", spaces) are no date.
std::optional<std::tm> date_time(std::string_view text) {
    if (text.size() < 19) return std::nullopt;
    const auto number = [&](std::size_t at, std::size_t digits, int low, int high,
                            int& out) {
        int value = 0;
        for (std::size_t i = at; i < at + digits; ++i) {
            if (text[i] < '0' || text[i] > '9') return false;
            value = value * 10 + (text[i] - '0');
        }
        out = value;
        return value >= low && value <= high;
    };
    for (const std::size_t at : {4u, 7u, 13u, 16u})
        if (text[at] != ':') return std::nullopt;
    if (text[10] != ' ') return std::nullopt;
    std::tm tm{};
    int year = 0;
    int month = 0;
    if (!number(0, 4, 1, 9999, year) || !number(5, 2, 1, 12, month) ||
        !number(8, 2, 1, 31, tm.tm_mday) || !number(11, 2, 0, 23, tm.tm_hour) ||
        !number(14, 2, 0, 59, tm.tm_min) || !number(17, 2, 0, 60, tm.tm_sec))
        return std::nullopt;
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    // The weekday and day of the year, for the formats that name them; a date that does
    // not exist (31 February) is no date.
    std::tm normalised = tm;
    normalised.tm_isdst = -1;
    if (timegm(&normalised) == -1 || normalised.tm_mday != tm.tm_mday) return std::nullopt;
    return normalised;
}

}  // namespace

ExifFacts exif_facts(std::span<const std::uint8_t> tiff) {
    if (tiff.empty()) return {};
    ready_exiv2();
    const Exiv2ErrorWatch watch;  // keeps a damaged block's complaints off stderr
    try {
        Exiv2::ExifData data;
        Exiv2::ExifParser::decode(data, tiff.data(), static_cast<std::uint32_t>(tiff.size()));
        return {date_time(text_of(data, "Exif.Photo.DateTimeOriginal")),
                text_of(data, "Exif.Image.Make"), text_of(data, "Exif.Image.Model")};
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace pixmerle
