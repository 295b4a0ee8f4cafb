// Test helpers for the decoder fixtures: file paths, raw bytes, and the expected pixels
// read with libpng's simplified API (independently of the decoder under test).
#pragma once

#include <png.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace pixmerle::testing {

inline std::filesystem::path decoder_fixture(const std::string& name) {
    return std::filesystem::path(PIXMERLE_FIXTURES_DIR) / "decoders" / name;
}

inline std::vector<std::uint8_t> fixture_bytes(const std::string& name) {
    std::ifstream file(decoder_fixture(name), std::ios::binary);
    if (!file) throw std::runtime_error("missing fixture " + name);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

struct RgbaPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// Any PNG file's pixels as RGBA 8-bit, read by libpng's simplified API.
inline RgbaPixels read_png_rgba(const std::filesystem::path& file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    const std::string path = file.string();
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        throw std::runtime_error("cannot read " + path);
    image.format = PNG_FORMAT_RGBA;
    RgbaPixels pixels{static_cast<int>(image.width), static_cast<int>(image.height), {}};
    pixels.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        throw std::runtime_error("cannot decode " + path);
    }
    return pixels;
}

inline RgbaPixels read_expected_rgba(const std::string& name) {
    return read_png_rgba(decoder_fixture(name + ".expected.png"));
}

// A straight-alpha channel value composited over white, as the raster will show it.
inline int over_white(int value, int alpha) {
    return (value * alpha + 255 * (255 - alpha) + 127) / 255;
}

}  // namespace pixmerle::testing
