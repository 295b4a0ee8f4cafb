// seeds: *.exif
// The EXIF reader takes any bytes, as a PNG eXIf chunk and as a JPEG APP1 payload: it
// must answer one of the eight orientations and never read outside the block.
#include <cstddef>
#include <cstdint>
#include <span>

#include "imaging/colour/exif_orientation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    for (const pixmerle::Orientation orientation :
         {pixmerle::exif_orientation(bytes), pixmerle::exif_orientation_of_app1(bytes)}) {
        const int value = static_cast<int>(orientation);
        if (value < 1 || value > 8) __builtin_trap();
    }
    return 0;
}
