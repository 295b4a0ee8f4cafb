// A 256-entry colour table in output byte order, shared by the palette decoders.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

namespace pixmerle {

using Bgra = std::array<std::uint8_t, 4>;

// Indices a file does not define come out opaque black.
struct ColourTable {
    std::array<Bgra, 256> colours;

    ColourTable() { colours.fill(Bgra{0, 0, 0, 255}); }

    void write(std::uint8_t* out, std::uint8_t index) const {
        std::memcpy(out, colours[index].data(), 4);
    }
};

}  // namespace pixmerle
