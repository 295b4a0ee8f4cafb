// Test helpers for the decoder fixtures: file paths, raw bytes, the expected pixels read
// with libpng's simplified API (independently of the decoder under test), and what a
// codec's header stage must agree on with the whole decode.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/error.h"
#include "codecs/open_source.h"

namespace pixmerle::testing {

inline std::filesystem::path decoder_fixture(const std::string& name) {
    return std::filesystem::path(PIXMERLE_FIXTURES_DIR) / "decoders" / name;
}

inline std::vector<std::uint8_t> fixture_bytes(const std::string& name) {
    std::ifstream file(decoder_fixture(name), std::ios::binary);
    if (!file) throw std::runtime_error("missing fixture " + name);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

inline void write_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// The message of the ordinary Error `call` throws, or "(no error)".
inline std::string message_of(auto call) {
    try {
        call();
    } catch (const Error& error) {
        return error.what();
    }
    return "(no error)";
}

// Every fixture of the decoders' and the colour folders whose extension is one of these.
inline std::vector<std::filesystem::path> fixtures_with(
    std::initializer_list<const char*> extensions) {
    std::vector<std::filesystem::path> files;
    for (const char* folder : {"decoders", "colour"})
        for (const auto& entry : std::filesystem::directory_iterator(
                 std::filesystem::path(PIXMERLE_FIXTURES_DIR) / folder))
            for (const char* extension : extensions)
                if (entry.path().extension() == extension) files.push_back(entry.path());
    return files;
}

// `file` opened by content gives the size the whole decode gives and a need of at least
// the file and the decoded image (decoded whole) or one decoded row (read as decoded).
inline void expect_header_agrees_with_the_decode(const std::filesystem::path& file, bool whole) {
    const Image image = decode_file(file);
    const auto source = open_source(file);
    EXPECT_EQ(source->width(), image.width) << file;
    EXPECT_EQ(source->height(), image.height) << file;
    const std::uint64_t least = whole
                                    ? std::filesystem::file_size(file) + image.bgra.size()
                                    : image.bgra.size() / static_cast<std::uint64_t>(image.height);
    EXPECT_GE(source->decode_need(), least) << file;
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
