/*
 * Gathers the date and camera for an output's name. They come from the EXIF the opened source
 * already carries, or else from what its codec reads on request, and the date falls back to the
 * file's modification time.
 */
#include "batch/run/photo_facts.h"

#include <sys/stat.h>

#include "base/error.h"
#include "codecs/metadata/exif_facts.h"
#include "codecs/open_source.h"
#include "codecs/registry.h"

namespace pixmerle {
namespace {

std::tm file_time(const std::filesystem::path& source) {
    struct stat status {};
    std::tm local{};
    // When stat fails, the zero-initialised tm is returned as it is.
    if (::stat(source.c_str(), &status) == 0) localtime_r(&status.st_mtime, &local);
    return local;
}

}  // namespace

std::vector<std::uint8_t> exif_on_request(const std::filesystem::path& source,
                                          std::vector<std::string>& notes) {
    try {
        const std::optional<ImageFormat> format = content_format(source);
        if (!format || codec_for(*format).read_exif == nullptr) return {};
        return codec_for(*format).read_exif(source);
    } catch (const Error& error) {
        notes.push_back(std::string("EXIF left out: ") + error.what());
        return {};
    }
}

PhotoFacts photo_facts(const PreparedImage& image) {
    std::vector<std::uint8_t> exif;
    if (image.source) exif = image.source->metadata().blocks.exif;
    // A name never fails for metadata it cannot read: the date falls back instead.
    std::vector<std::string> unread;
    // The notes go into a local and are dropped, so an unreadable EXIF only moves the date to the
    // file time.
    if (exif.empty()) exif = exif_on_request(image.source_path, unread);
    ExifFacts found = exif_facts(exif);
    return {found.taken ? *found.taken : file_time(image.source_path), std::move(found.make),
            std::move(found.model)};
}

}  // namespace pixmerle
