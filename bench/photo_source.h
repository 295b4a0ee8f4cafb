// Photo-like PNG sources for the window benchmarks: smooth gradients with noise, so they
// compress like real photos.
#pragma once

#include <QImage>
#include <QString>
#include <filesystem>
#include <random>

namespace pixmerle::bench {

inline void write_photo_png(const std::filesystem::path& file, int width, int height,
                            unsigned seed) {
    QImage image(width, height, QImage::Format_RGB32);
    std::mt19937 noise(seed);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int n = static_cast<int>(noise() % 16);
            row[x] = qRgb((x * 255 / width + n) & 255, (y * 255 / height + n) & 255,
                          ((x + y) * 127 / (width + height) + n) & 255);
        }
    }
    image.save(QString::fromStdString(file.string()), "PNG", 50);
}

}  // namespace pixmerle::bench
