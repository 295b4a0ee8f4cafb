// Test helper: small JPEG streams made with libjpeg's encoder, for colour spaces, scan
// scripts and headers the fixtures do not cover. Encoding failures end the test program
// (libjpeg's default error handler), which is loud enough for a test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

// After <cstdio>: libjpeg's header uses FILE without including it.
#include <jpeglib.h>

namespace pixmerle::testing {

struct JpegRecipe {
    int width = 8;
    int height = 8;
    J_COLOR_SPACE input_space = JCS_RGB;  // samples given per pixel in this space
    int components = 3;
    J_COLOR_SPACE stored_space = JCS_YCbCr;
    bool adobe_marker = false;
    bool progressive = false;
    bool full_chroma = false;                 // 1x1 sampling for every component
    std::vector<jpeg_scan_info> scan_script;  // custom progression when not empty
    int quality = 100;
    J_DCT_METHOD dct_method = JDCT_DEFAULT;
};

// `pixel` gives the samples of one pixel (recipe.components bytes) for (x, y).
template <typename PixelAt>
std::vector<std::uint8_t> encode_jpeg(const JpegRecipe& recipe, PixelAt pixel) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(recipe.width);
    cinfo.image_height = static_cast<JDIMENSION>(recipe.height);
    cinfo.input_components = recipe.components;
    cinfo.in_color_space = recipe.input_space;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, recipe.quality, TRUE);
    jpeg_set_colorspace(&cinfo, recipe.stored_space);
    cinfo.dct_method = recipe.dct_method;
    cinfo.write_Adobe_marker = recipe.adobe_marker ? TRUE : FALSE;
    if (recipe.full_chroma)
        for (int c = 0; c < cinfo.num_components; ++c)
            cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    if (recipe.progressive) jpeg_simple_progression(&cinfo);
    if (!recipe.scan_script.empty()) {
        cinfo.scan_info = recipe.scan_script.data();
        cinfo.num_scans = static_cast<int>(recipe.scan_script.size());
    }
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(recipe.width * recipe.components));
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        for (int x = 0; x < recipe.width; ++x) pixel(x, y, row.data() + x * recipe.components);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<std::uint8_t> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

// Overwrites the height and width of the stream's first start-of-frame marker.
inline void patch_jpeg_size(std::vector<std::uint8_t>& bytes, int width, int height) {
    for (std::size_t i = 2; i + 8 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF &&
            (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC1 || bytes[i + 1] == 0xC2)) {
            bytes[i + 5] = static_cast<std::uint8_t>(height >> 8);
            bytes[i + 6] = static_cast<std::uint8_t>(height);
            bytes[i + 7] = static_cast<std::uint8_t>(width >> 8);
            bytes[i + 8] = static_cast<std::uint8_t>(width);
            return;
        }
    }
    std::abort();
}

}  // namespace pixmerle::testing
