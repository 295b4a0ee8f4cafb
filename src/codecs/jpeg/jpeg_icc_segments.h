// Reassembling the ICC profile that a JPEG file splits over APP2 "ICC_PROFILE\0"
// segments, each numbered (1-based) with the count of the set.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace pixmerle {

class JpegIccSegments {
  public:
    // One APP2 segment's data (after the length). Other APP2 segments are passed over.
    // The span must outlive this object.
    void add(std::span<const std::uint8_t> app2_payload);

    // The profile, the segments' data in sequence order. Empty when there is none or the
    // set is not exactly the numbers 1 to its count, each once, all naming one count.
    std::vector<std::uint8_t> profile() const;

  private:
    struct Segment {
        int number;
        int count;
        std::span<const std::uint8_t> data;
    };
    std::vector<Segment> segments_;
};

}  // namespace pixmerle
