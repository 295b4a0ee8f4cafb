// The file a writer produces: it appears at its final name complete or not at all, and
// never in place of a file that is already there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

#include "codecs/codec.h"
#include "codecs/write_result.h"
#include "platform/file_publish.h"

namespace pixmerle {

class OutputFile {
  public:
    // Starts the output for `final_path` (a temporary file in its folder that nothing can
    // leave behind, platform/file_publish.h); where it goes when that name is taken is the
    // calling thread's NextNameScope, if any. Throws
    // Error "Cannot create file "<absolute final path>". <system message>" when it cannot.
    explicit OutputFile(const std::filesystem::path& final_path);

    // Appends the bytes. Throws Error "Cannot write file ..." on failure.
    void write(std::span<const std::uint8_t> bytes);

    // Puts the finished file at its final name: Written, or AlreadyExists when a file of
    // that name appeared meanwhile (it is left alone) and no next name was free. Throws Error on
    // failure. If this is never reached (an error on the way), the destructor removes what was
    // written.
    WriteResult publish();

  private:
    std::filesystem::path shown_path_;  // absolute, as messages name it
    NextName next_name_;
    PublishingFile file_;
};

// The outputs that the calling thread starts, for the life of the scope, go on to the
// names `next_name` gives when theirs is taken. Writers know nothing of it: write_output
// sets it around a writer's call.
class NextNameScope {
  public:
    explicit NextNameScope(NextName next_name);
    ~NextNameScope();
    NextNameScope(const NextNameScope&) = delete;
    NextNameScope& operator=(const NextNameScope&) = delete;

  private:
    NextName previous_;
};

// `writer`'s write, with WriterOptions::next_name in force for its output.
WriteResult write_output(const Codec& writer, const Raster& raster,
                         const std::filesystem::path& output, const WriterOptions& options);

// An output encoded in memory whole: creates the file, writes `bytes` and publishes it
// (OutputFile's errors and results).
WriteResult write_whole_file(const std::filesystem::path& final_path,
                             std::span<const std::uint8_t> bytes);

}  // namespace pixmerle
