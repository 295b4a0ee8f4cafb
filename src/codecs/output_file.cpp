#include "codecs/output_file.h"

#include <system_error>
#include <utility>

#include "base/error.h"
#include "codecs/writer_texts.h"

namespace pixmerle {
namespace {

std::filesystem::path absolute_or_given(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
    return absolute.empty() ? path : absolute;
}

// Runs a file operation, turning the system's failure into the user's message.
template <class Operation, class Text>
decltype(auto) reporting(const std::filesystem::path& shown_path, Text text,
                         Operation&& operation) {
    try {
        return operation();
    } catch (const std::system_error& failure) {
        throw Error(text(shown_path, failure.code().message()));
    }
}

thread_local NextName current_next_name;

}  // namespace

NextNameScope::NextNameScope(NextName next_name)
    : previous_(std::exchange(current_next_name, std::move(next_name))) {}

NextNameScope::~NextNameScope() { current_next_name = std::move(previous_); }

WriteResult write_output(const Codec& writer, const Raster& raster,
                         const std::filesystem::path& output, const WriterOptions& options) {
    const NextNameScope scope(options.next_name);
    return writer.write(raster, output, options);
}

OutputFile::OutputFile(const std::filesystem::path& final_path)
    : shown_path_(absolute_or_given(final_path)),
      next_name_(current_next_name),
      file_(reporting(shown_path_, writer_texts::cannot_create_file,
                      [&] { return PublishingFile(final_path, PublishMode::NeverReplace); })) {}

void OutputFile::write(std::span<const std::uint8_t> bytes) {
    reporting(shown_path_, writer_texts::cannot_write_file,
              [&] { file_.write(bytes.data(), bytes.size()); });
}

WriteResult OutputFile::publish() {
    reporting(shown_path_, writer_texts::cannot_write_file, [&] { file_.finish(); });
    const PublishOutcome outcome = reporting(shown_path_, writer_texts::cannot_create_file,
                                             [&] { return file_.publish(next_name_); });
    return outcome == PublishOutcome::Published ? WriteResult::Written : WriteResult::AlreadyExists;
}

WriteResult write_whole_file(const std::filesystem::path& final_path,
                             std::span<const std::uint8_t> bytes) {
    OutputFile output(final_path);
    output.write(bytes);
    return output.publish();
}

}  // namespace pixmerle
