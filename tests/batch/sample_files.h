// Small source images and file helpers for the batch and command-line tests. Sources
// are written as RGBA PNGs with libpng, whatever name they get: the batch decodes by
// content and picks the writer by the name.
#pragma once

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/scratch_folder.h"

namespace pixmerle::testing_files {

using Bytes = std::vector<std::uint8_t>;

struct Rgba {
    std::uint8_t r, g, b, a;
};

// Writes a width x height RGBA PNG; `pixel(x, y)` gives each pixel.
template <class PixelAt>
void write_png(const std::filesystem::path& file, int width, int height, PixelAt pixel) {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr) throw std::runtime_error("cannot create " + file.string());
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(out);
        throw std::runtime_error("libpng failed on " + file.string());
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<std::size_t>(width) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgba p = pixel(x, y);
            png_byte* at = &row[static_cast<std::size_t>(x) * 4];
            at[0] = p.r;
            at[1] = p.g;
            at[2] = p.b;
            at[3] = p.a;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(out);
}

// A smooth opaque gradient, so resized outputs hold real content.
inline void write_gradient_png(const std::filesystem::path& file, int width, int height) {
    write_png(file, width, height, [&](int x, int y) {
        return Rgba{static_cast<std::uint8_t>(x * 255 / width),
                    static_cast<std::uint8_t>(y * 255 / height), 128, 255};
    });
}

// Opaque noise from `seed` (xorshift), which keeps the PNG writer busy: a slow source.
inline void write_noise_png(const std::filesystem::path& file, int width, int height,
                            std::uint32_t seed) {
    std::uint32_t state = 2463534242u + seed;
    write_png(file, width, height, [&](int, int) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return Rgba{static_cast<std::uint8_t>(state), static_cast<std::uint8_t>(state >> 8),
                    static_cast<std::uint8_t>(state >> 16), 255};
    });
}

// A gradient source at `file`, its folders made first; returns `file`.
inline std::filesystem::path make_gradient_source(const std::filesystem::path& file, int width,
                                                  int height) {
    std::filesystem::create_directories(file.parent_path());
    write_gradient_png(file, width, height);
    return file;
}

inline void write_text_file(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

inline Bytes read_bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::uint32_t big_endian_at(const Bytes& bytes, std::size_t at) {
    return std::uint32_t{bytes.at(at)} << 24 | std::uint32_t{bytes.at(at + 1)} << 16 |
           std::uint32_t{bytes.at(at + 2)} << 8 | bytes.at(at + 3);
}

inline std::uint32_t little_endian_at(const Bytes& bytes, std::size_t at) {
    return std::uint32_t{bytes.at(at)} | std::uint32_t{bytes.at(at + 1)} << 8 |
           std::uint32_t{bytes.at(at + 2)} << 16 | std::uint32_t{bytes.at(at + 3)} << 24;
}

// Width and height from a PNG's IHDR.
inline std::pair<std::uint32_t, std::uint32_t> png_size(const std::filesystem::path& file) {
    const Bytes bytes = read_bytes(file);
    return {big_endian_at(bytes, 16), big_endian_at(bytes, 20)};
}

// Names in `folder`, sorted.
inline std::vector<std::string> names_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace pixmerle::testing_files
