/*
 * Decides whether a name marks private data by checking whole-name lists first and then splitting
 * the name into words at case changes, digits and punctuation, comparing each word to a fixed list
 * while ignoring ASCII case. The public exceptions win over every other rule.
 */
#include "codecs/metadata/private_names.h"

#include <algorithm>
#include <array>

#include "base/ascii.h"

namespace pixmerle {
namespace {

using namespace std::string_view_literals;

constexpr std::array kPrivateWords = {
    "Latitude"sv, "Longitude"sv, "Altitude"sv, "Location"sv,  "Sublocation"sv, "City"sv,
    "Province"sv, "Country"sv,   "Address"sv,  "Postal"sv,    "Geo"sv,         "Contact"sv,
    "Email"sv,    "Phone"sv,     "Telephone"sv, "Serial"sv,
};

// Names that are private as a whole, though their words are common ones.
constexpr std::array kPrivateNames = {"State"sv, "ImageUniqueID"sv, "OwnerName"sv,
                                      "CameraOwnerName"sv};

// Checked before every other rule, so it stays public even though "Location" is one of its words.
constexpr std::array kPublicNames = {"SubjectLocation"sv};

bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Where the word that starts at `begin` ends: a run of capitals is one word up to the
// capital that starts a capitalised word ("GPSLatitude": "GPS", "Latitude").
std::size_t word_end(std::string_view name, std::size_t begin) {
    std::size_t end = begin + 1;
    // The caller guarantees begin < size and that name[begin] is a letter or digit. Digits form
    // their own word, and a run of capitals is handled apart. Otherwise one leading letter takes
    // the lowercase letters after it: "Shot" out of "ShotLocation".
    if (is_digit(name[begin])) {
        while (end < name.size() && is_digit(name[end])) ++end;
    } else if (is_upper(name[begin]) && end < name.size() && is_upper(name[end])) {
        while (end < name.size() && is_upper(name[end])) ++end;
        // In "GPSLatitude" the capitals run through "GPSL" and stop at 'a'. Stepping back one
        // leaves "GPS" and lets "L" start "Latitude". An all-capital name such as "GPS" ends at
        // its size.
        if (end < name.size() && is_lower(name[end])) --end;
    } else {
        while (end < name.size() && is_lower(name[end])) ++end;
    }
    return end;
}

template <std::size_t N>
bool among(std::string_view word, const std::array<std::string_view, N>& words) {
    return std::ranges::any_of(
        words, [&](std::string_view listed) { return equal_ignoring_ascii_case(word, listed); });
}

}  // namespace

bool names_private_data(std::string_view name) {
    if (among(name, kPublicNames)) return false;
    // substr gives fewer than three characters for a short name, so "GP" does not match. The
    // prefix catches every GPS-named tag, whatever follows.
    if (equal_ignoring_ascii_case(name.substr(0, 3), "GPS") || among(name, kPrivateNames))
        return true;
    for (std::size_t begin = 0; begin < name.size();) {
        // Any character other than an ASCII letter or digit, such as '_' or ':', separates words
        // and is skipped.
        if (!is_upper(name[begin]) && !is_lower(name[begin]) && !is_digit(name[begin])) {
            ++begin;
            continue;
        }
        const std::size_t end = word_end(name, begin);
        // Each word is compared whole, so "Geometry" is one word and does not match "Geo".
        if (among(name.substr(begin, end - begin), kPrivateWords)) return true;
        begin = end;
    }
    return false;
}

}  // namespace pixmerle
