// The file a writer produces: it appears at its final name complete or not at all, and
// never in place of a file that is already there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

#include "codecs/write_result.h"
#include "imaging/pixels/image_work.h"
#include "platform/file_publish.h"

namespace pixmerle {

class OutputFile {
  public:
    // Starts the output for `final_path` (a temporary file in its folder that nothing can
    // leave behind, platform/file_publish.h). Throws
    // Error "Cannot create file "<absolute final path>". <system message>" when it cannot.
    // `work` is looked at before publishing: a stop requested by then throws WorkStopped.
    explicit OutputFile(const std::filesystem::path& final_path,
                        const ImageWork& work = ImageWork::unwatched());

    // Appends the bytes. Throws Error "Cannot write file ..." on failure.
    void write(std::span<const std::uint8_t> bytes);

    // Puts the finished file at its final name: Written, or AlreadyExists when a file of
    // that name appeared meanwhile (it is left alone). Throws Error on failure. If this is
    // never reached (an error on the way), the destructor removes what was written.
    WriteResult publish();

  private:
    std::filesystem::path shown_path_;  // absolute, as messages name it
    const ImageWork* work_;
    PublishingFile file_;
};

// An output encoded in memory whole: creates the file, writes `bytes` and publishes it
// (OutputFile's errors and results).
WriteResult write_whole_file(const std::filesystem::path& final_path,
                             std::span<const std::uint8_t> bytes,
                             const ImageWork& work = ImageWork::unwatched());

}  // namespace pixmerle
