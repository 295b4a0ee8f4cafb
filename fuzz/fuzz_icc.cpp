// seeds: *.icc
// The profile reader takes any bytes as an embedded ICC profile: it must either decline
// or give a conversion that runs over pixels of each kind without a fault.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "imaging/colour/srgb_conversion.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using pixmerle::ColourModel;
    using pixmerle::SrgbConversion;
    const std::span<const std::uint8_t> profile(data, size);
    const SrgbConversion conversions[] = {
        SrgbConversion::for_bgra(profile, ColourModel::Rgb),
        SrgbConversion::for_bgra(profile, ColourModel::Grey),
        // One ink storage only: the other differs in a format flag, and building a CMYK
        // transform is the slowest step, which would halve the runs.
        SrgbConversion::for_cmyk(profile, false),
    };
    for (const SrgbConversion& conversion : conversions) {
        std::array<std::uint8_t, 64 * 4> pixels{};
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<std::uint8_t>(i * 37);
        conversion.convert(pixels.data(), 64);
    }
    return 0;
}
