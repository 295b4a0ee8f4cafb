// Small source images for window tests, written with the program's own writers, the
// format chosen by the name's extension (any case).
#pragma once

#include <QColor>
#include <QString>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "codecs/registry.h"
#include "imaging/pixels/raster.h"

namespace pixmerle::ui {

// `pixel(x, y)` gives the colour of each pixel.
template <typename PixelAt>
void write_image_with(const std::filesystem::path& file, int width, int height, PixelAt pixel) {
    Raster raster;
    raster.set_size(width, height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* out = raster.row(y);
        for (int x = 0; x < width; ++x, out += 4) {
            const QColor colour = pixel(x, y);
            out[0] = static_cast<std::uint8_t>(colour.blue());
            out[1] = static_cast<std::uint8_t>(colour.green());
            out[2] = static_cast<std::uint8_t>(colour.red());
            out[3] = 255;
        }
    }
    const std::optional<ImageFormat> format = format_for_file_name(file);
    if (!format) throw std::runtime_error("no writer for sample " + file.string());
    const WriteResult result = codec_for(*format).write(raster, file, {});
    if (result != WriteResult::Written)
        throw std::runtime_error("sample not written: " + file.string());
}

inline void write_sample_image(const std::filesystem::path& file, int width, int height,
                               QColor colour = QColor(200, 30, 40)) {
    write_image_with(file, width, height, [colour](int, int) { return colour; });
}

inline QString qt_path(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

}  // namespace pixmerle::ui
