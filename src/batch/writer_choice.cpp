#include "batch/writer_choice.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "batch/bmp_writer.h"
#include "batch/gif_writer.h"
#include "batch/jpeg_writer.h"
#include "batch/path_text.h"
#include "batch/png_writer.h"

namespace pixmerle {
namespace {

struct WriterEntry {
    std::string_view extension;  // lower case, dot included
    ImageWriter writer;
};

const WriterEntry kWriters[] = {
    {".png", [](const Raster& r, const std::filesystem::path& p) { return PNGSaveToFile(&r, p); }},
    {".gif", [](const Raster& r, const std::filesystem::path& p) { return GIFSaveToFile(&r, p); }},
    {".jpg", [](const Raster& r, const std::filesystem::path& p) { return JPGSaveToFile(&r, p); }},
    {".jpeg", [](const Raster& r, const std::filesystem::path& p) { return JPGSaveToFile(&r, p); }},
    {".bmp", [](const Raster& r, const std::filesystem::path& p) { return BMPSaveToFile(r, p); }},
};

std::string lower_ascii(std::string text) {
    std::ranges::transform(text, text.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return text;
}

}  // namespace

ImageWriter writer_for(const std::filesystem::path& source) {
    const std::string name = utf8_from_path(source.filename());
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return nullptr;
    const std::string extension = lower_ascii(name.substr(dot));
    const auto entry = std::ranges::find(kWriters, extension, &WriterEntry::extension);
    return entry == std::end(kWriters) ? nullptr : entry->writer;
}

}  // namespace pixmerle
