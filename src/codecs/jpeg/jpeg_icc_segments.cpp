/*
 * Collects ICC_PROFILE APP2 segments as views into their data and joins them into one profile only
 * when the set is complete and consistent.
 */
#include "codecs/jpeg/jpeg_icc_segments.h"

#include <algorithm>

namespace pixmerle {
namespace {

constexpr std::uint8_t kSignature[] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
// The 12-byte signature is followed by a byte for the segment's number and one for the set's
// count, so profile data starts at byte 14.
constexpr std::size_t kHeaderSize = sizeof kSignature + 2;  // then number and count

}  // namespace

void JpegIccSegments::add(std::span<const std::uint8_t> app2_payload) {
    if (app2_payload.size() < kHeaderSize ||
        !std::equal(std::begin(kSignature), std::end(kSignature), app2_payload.begin()))
        return;
    // The segment keeps a span into the caller's buffer, not a copy.
    segments_.push_back({app2_payload[sizeof kSignature], app2_payload[sizeof kSignature + 1],
                         app2_payload.subspan(kHeaderSize)});
}

std::vector<std::uint8_t> JpegIccSegments::profile() const {
    if (segments_.empty()) return {};
    const int count = segments_.front().count;
    // The first segment's count must equal how many segments were collected; with fewer or more
    // the profile is dropped.
    if (count < 1 || static_cast<std::size_t>(count) != segments_.size()) return {};
    std::vector<const Segment*> in_order(segments_.size(), nullptr);
    for (const Segment& segment : segments_) {
        if (segment.count != count || segment.number < 1 || segment.number > count) return {};
        // With count 3, the segment numbered 2 goes to slot 1, and a second segment numbered 2
        // finds that slot taken and empties the result.
        const Segment*& place = in_order[static_cast<std::size_t>(segment.number - 1)];
        if (place != nullptr) return {};  // a number twice
        place = &segment;
    }
    std::vector<std::uint8_t> profile;
    for (const Segment* segment : in_order)
        profile.insert(profile.end(), segment->data.begin(), segment->data.end());
    return profile;
}

}  // namespace pixmerle
