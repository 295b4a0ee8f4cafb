// The command line of pixmerle-batch:
//   pixmerle-batch (--percent W[:H] | --size WxH | --width N | --height N) --output DIR
//                  [--format EXT] [--jobs N] [--quiet] FILE...
// Values may also follow as --option=value; "--" ends the options. The rule's texts are
// taken as given, so the window's checks judge them afterwards.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "batch/resize_rule.h"
#include "imaging/decode.h"

namespace pixmerle::cli {

struct BatchArguments {
    ResizeRule rule;
    std::string output_dir_text;
    std::optional<ImageFormat> output_format;  // --format; nullopt keeps each source's
    int jobs = 0;  // 0: one per core
    bool quiet = false;
    bool help = false;  // --help: print the usage and do nothing else
    std::vector<std::filesystem::path> files;
};

// Arguments that do not form a command; what() says what is wrong.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// `arguments` excludes the program name. Throws UsageError.
BatchArguments parse_batch_arguments(std::span<const std::string_view> arguments);

// The usage text, several lines, ending in a line break.
std::string_view usage_text();

}  // namespace pixmerle::cli
