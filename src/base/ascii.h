// ASCII case folding for names the program matches without regard to case (file
// extensions, INI sections and keys). Independent of the C locale: only A-Z fold.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace pixmerle {

constexpr char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return ascii_lower(x) == ascii_lower(y);
           });
}

// `text` with A-Z lowered: the key under which names equal ignoring ASCII case meet.
inline std::string ascii_folded(std::string_view text) {
    std::string folded(text);
    std::ranges::transform(folded, folded.begin(), ascii_lower);
    return folded;
}

}  // namespace pixmerle
