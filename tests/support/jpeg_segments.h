// JPEG sources with chosen segments, for the tests of what a run makes of a source's
// metadata blocks (damaged ones among them).
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace pixmerle::testing {

// The JPEG file `plain` with `segments` (marker, the data after the length) put after its
// SOI.
inline std::string jpeg_with_segments(const std::filesystem::path& plain,
                                      const std::vector<std::pair<int, std::string>>& segments) {
    std::ifstream in(plain, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string file = bytes.substr(0, 2);
    for (const auto& [marker, data] : segments) {
        const std::size_t length = data.size() + 2;
        file += {'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8),
                 static_cast<char>(length & 0xFF)};
        file += data;
    }
    return file + bytes.substr(2);
}

}  // namespace pixmerle::testing
