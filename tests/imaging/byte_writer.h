// Test helper: little- and big-endian byte assembly for hand-built image files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace pixmerle::testing {

// Collects bytes in one growing vector; every writer appends and returns the same object so calls
// chain, as in text("Exif").u8({0, 0}).append(tiff).
class ByteWriter {
  public:
    ByteWriter& text(std::string_view s) {
        bytes_.insert(bytes_.end(), s.begin(), s.end());
        return *this;
    }
    ByteWriter& u8(std::initializer_list<int> values) {
        // Each int keeps only its low eight bits through the cast, so 300 is written as 44.
        for (int v : values) bytes_.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    ByteWriter& le16(std::uint32_t v) { return u8({int(v & 0xFF), int((v >> 8) & 0xFF)}); }
    // Low half first, each half low byte first: 0x12345678 becomes 78 56 34 12.
    ByteWriter& le32(std::uint32_t v) { return le16(v & 0xFFFF).le16(v >> 16); }
    ByteWriter& be32(std::uint32_t v) {
        // High byte first: 0x12345678 becomes 12 34 56 78.
        return u8({int(v >> 24), int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF)});
    }
    ByteWriter& append(const std::vector<std::uint8_t>& more) {
        bytes_.insert(bytes_.end(), more.begin(), more.end());
        return *this;
    }
    ByteWriter& zeros(std::size_t count) {
        bytes_.insert(bytes_.end(), count, 0);
        return *this;
    }

    std::size_t size() const { return bytes_.size(); }
    // The mutable reference lets a test patch or resize the assembled bytes in place.
    std::vector<std::uint8_t>& bytes() { return bytes_; }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

  private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace pixmerle::testing
