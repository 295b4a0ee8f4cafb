// seeds: metadata/*.jpg metadata/*.png
// The read-edit-write path of kept metadata: a JPEG's metadata segments read from any
// bytes (each part of the input one segment), edited with Exiv2 for both keep choices, and
// laid out for a JPEG and a PNG output. Nothing may crash, and no JPEG segment may come
// out larger than a segment holds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "codecs/jpeg/jpeg_metadata.h"
#include "codecs/metadata/metadata_edit.h"
#include "codecs/png/png_metadata.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pixmerle;
    // The input as segments: a byte choosing APP1, APP13 or COM, two length bytes, the data.
    constexpr int kMarkers[] = {0xE1, 0xED, 0xFE};
    MetadataBlocks blocks;
    std::span<const std::uint8_t> rest(data, size);
    while (rest.size() >= 3) {
        const int marker = kMarkers[rest[0] % 3];
        const std::size_t length = std::min<std::size_t>((rest[1] << 8) | rest[2], rest.size() - 3);
        read_jpeg_segment(marker, rest.subspan(3, length), blocks);
        rest = rest.subspan(3 + length);
    }
    for (const MetadataChoice choice :
         {MetadataChoice::Keep, MetadataChoice::KeepWithoutLocation}) {
        OutputMetadata output{edit_for_output(blocks, choice, 40, 30).blocks, {}, {}};
        for (const JpegSegment& segment : jpeg_segments_for(output))
            if (segment.data.size() > kMaxSegmentData) __builtin_trap();
        png_metadata_chunks(output);
    }
    return 0;
}
