/*
 * Checks decoder image sizes, allocates zeroed BGRA images, and tests whether every alpha byte is
 * 255 or every one is 0.
 */
#include "imaging/pixels/decoder_image.h"

#include <string>

#include "base/error.h"
#include "base/pixel_limits.h"
#include "imaging/pixels/large_buffer.h"

namespace pixmerle {
namespace {

// Folds every alpha byte with `combine`; written without an early exit so it vectorises.
template <typename Combine>
std::uint8_t fold_alpha(const Image& image, std::uint8_t start, Combine combine) {
    std::uint8_t folded = start;
    const std::uint8_t* bytes = image.bgra.data();
    const std::size_t size = image.bgra.size();
    // Alpha is every fourth byte starting at index 3. ANDing from 255 stays 255 only if every
    // alpha is 255, and ORing from 0 stays 0 only if every alpha is 0. An empty buffer returns the
    // start value, so both tests are true.
    for (std::size_t i = 3; i < size; i += 4) folded = combine(folded, bytes[i]);
    return folded;
}

}  // namespace

void require_decodable_size(std::int64_t width, std::int64_t height) {
    // Zero and negative sides are rejected before the pixel limit is checked.
    if (width < 1 || height < 1) throw Error("Image has no pixels");
    if (!pixels_within_limit(width, height))
        throw Error("Image is too large (" + std::to_string(width) + " x " +
                    std::to_string(height) + " pixels)");
}

Image make_image(std::int64_t width, std::int64_t height) {
    require_decodable_size(width, height);
    Image image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    // The zeroed alpha is transparent, so opaque must be false.
    image.opaque = false;
    fill_new_buffer(image.bgra,
                    static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    return image;
}

bool every_alpha_opaque(const Image& image) {
    return fold_alpha(image, 255, [](std::uint8_t a, std::uint8_t b) {
               return static_cast<std::uint8_t>(a & b);
           }) == 255;
}

bool every_alpha_clear(const Image& image) {
    return fold_alpha(image, 0, [](std::uint8_t a, std::uint8_t b) {
               return static_cast<std::uint8_t>(a | b);
           }) == 0;
}

}  // namespace pixmerle
