#include "cli/batch_arguments.h"

#include <charconv>
#include <optional>

#include "batch/writer_choice.h"

namespace pixmerle::cli {
namespace {

constexpr std::string_view kUsage =
    "usage: pixmerle-batch (--percent W[:H] | --size WxH | --width N | --height N)\n"
    "                      --output DIR [--format EXT] [--jobs N] [--quiet] FILE...\n"
    "  --percent W[:H]  new width and height in percent of the source (W:W when H is left out)\n"
    "  --size WxH       new width and height in pixels\n"
    "  --width N        new width in pixels, the height keeps the aspect ratio\n"
    "  --height N       new height in pixels, the width keeps the aspect ratio\n"
    "  --output DIR     folder for the resized files; existing names are skipped\n"
    "  --format EXT     write every image as jpg, png, bmp, gif, webp, heic, avif or tif;\n"
    "                   the output name takes that extension (default: the source's format)\n"
    "  --jobs N         images processed at the same time (default: one per core)\n"
    "  --quiet          no progress line\n";

// Splits "a<sep>b" into a and b; without the separator, b is `missing`.
std::pair<std::string, std::string> split_pair(std::string_view option, std::string_view value,
                                               char separator,
                                               std::optional<std::string_view> missing) {
    const std::size_t at = value.find(separator);
    if (at == std::string_view::npos) {
        if (!missing) {
            throw UsageError(std::string(option) + " needs two values joined by '" +
                             std::string(1, separator) + "', not '" + std::string(value) + "'");
        }
        return {std::string(value), std::string(*missing)};
    }
    return {std::string(value.substr(0, at)), std::string(value.substr(at + 1))};
}

int positive_count(std::string_view option, std::string_view value) {
    int count = 0;
    const auto [end, status] = std::from_chars(value.data(), value.data() + value.size(), count);
    if (status != std::errc{} || end != value.data() + value.size() || count <= 0) {
        throw UsageError(std::string(option) + " needs a whole number above 0, not '" +
                         std::string(value) + "'");
    }
    return count;
}

class Parser {
  public:
    explicit Parser(std::span<const std::string_view> arguments) : arguments_(arguments) {}

    BatchArguments parse() {
        bool options_ended = false;
        while (next_ < arguments_.size()) {
            const std::string_view argument = arguments_[next_++];
            if (options_ended || !argument.starts_with("-") || argument == "-") {
                result_.files.emplace_back(std::string(argument));
            } else if (argument == "--") {
                options_ended = true;
            } else {
                option(argument);
                if (result_.help) return result_;
            }
        }
        if (!mode_given_)
            throw UsageError("choose the new size with --percent, --size, --width or --height");
        if (!output_given_) throw UsageError("--output DIR is required");
        if (result_.files.empty()) throw UsageError("no image files given");
        return std::move(result_);
    }

  private:
    void option(std::string_view argument) {
        const std::size_t equals = argument.find('=');
        const std::string_view name = argument.substr(0, equals);
        inline_value_ = equals == std::string_view::npos
                            ? std::nullopt
                            : std::optional(argument.substr(equals + 1));
        if (name == "--help" || name == "-h") {
            result_.help = true;
        } else if (name == "--quiet") {
            if (inline_value_) throw UsageError("--quiet takes no value");
            result_.quiet = true;
        } else if (name == "--output") {
            output_given_ = true;
            result_.output_dir_text = std::string(value(name));
        } else if (name == "--format") {
            const std::string_view text = value(name);
            result_.output_format = format_for_extension_text(text);
            if (!result_.output_format)
                throw UsageError("--format needs one of jpg, png, bmp, gif, webp, heic, avif, tif, not '" +
                                 std::string(text) + "'");
        } else if (name == "--jobs") {
            result_.jobs = positive_count(name, value(name));
        } else if (name == "--percent") {
            const std::string_view percent = value(name);
            const auto [width, height] = split_pair(name, percent, ':', percent);  // W means W:W
            set_rule(ResizeMode::Percent, width, height, ChosenSide::Width);
        } else if (name == "--size") {
            const auto [width, height] = split_pair(name, value(name), 'x', std::nullopt);
            set_rule(ResizeMode::Pixels, width, height, ChosenSide::Width);
        } else if (name == "--width") {
            set_rule(ResizeMode::ByOneSide, std::string(value(name)), "", ChosenSide::Width);
        } else if (name == "--height") {
            set_rule(ResizeMode::ByOneSide, "", std::string(value(name)), ChosenSide::Height);
        } else {
            throw UsageError("unknown option " + std::string(name));
        }
    }

    // The option's value: after "=" or the next argument.
    std::string_view value(std::string_view name) {
        if (!inline_value_) {
            if (next_ >= arguments_.size()) throw UsageError(std::string(name) + " needs a value");
            inline_value_ = arguments_[next_++];
        }
        return *inline_value_;
    }

    void set_rule(ResizeMode mode, std::string width, std::string height, ChosenSide side) {
        if (mode_given_)
            throw UsageError("give only one of --percent, --size, --width and --height");
        mode_given_ = true;
        result_.rule = {mode, std::move(width), std::move(height), side};
    }

    std::span<const std::string_view> arguments_;
    std::size_t next_ = 0;
    std::optional<std::string_view> inline_value_;
    bool mode_given_ = false;
    bool output_given_ = false;
    BatchArguments result_;
};

}  // namespace

BatchArguments parse_batch_arguments(std::span<const std::string_view> arguments) {
    return Parser(arguments).parse();
}

std::string_view usage_text() { return kUsage; }

}  // namespace pixmerle::cli
