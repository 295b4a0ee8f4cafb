/*
 * Parses and expands output name patterns: literal text with braced tokens, some of which take a
 * ":argument". walk is the one parser: pattern_problem runs it only to check a pattern, the
 * pattern_uses_* functions run it to see which tokens appear, and expand_name_pattern runs it to
 * fill each token from NameFields. A token whose field is missing is written back as its own
 * braced text. The file also has helpers for camera names, for splitting off an extension and for
 * numbering a name that is taken.
 */
#include "batch/run/output_name.h"

#include <array>
#include <charconv>
#include <string>

#include "base/error.h"
#include "batch/settings/setting_texts.h"

namespace pixmerle {
namespace {

// Row is the token spelled "n" in patterns: the running counter.
enum class Token { Name, Ext, Width, Height, Row, Rule, Folder, Date, Time, Camera };

struct TokenName {
    std::string_view text;
    Token token;
};

constexpr std::array kTokens = {
    TokenName{"name", Token::Name},   TokenName{"ext", Token::Ext},
    TokenName{"width", Token::Width}, TokenName{"height", Token::Height},
    TokenName{"n", Token::Row},       TokenName{"rule", Token::Rule},
    TokenName{"folder", Token::Folder}, TokenName{"date", Token::Date},
    TokenName{"time", Token::Time},   TokenName{"camera", Token::Camera},
};

// strftime formats for {date} and {time} written without an argument.
constexpr std::string_view kDefaultDate = "%Y-%m-%d";
constexpr std::string_view kDefaultTime = "%H-%M-%S";

// Exact, case-sensitive match of the text before any colon against kTokens; nullopt for anything
// else.
std::optional<Token> token_named(std::string_view text) {
    for (const TokenName& entry : kTokens)
        if (entry.text == text) return entry.token;
    return std::nullopt;
}

// {n:WIDTH}'s width, 1 to kMaxCounterWidth; nullopt for anything else.
std::optional<int> counter_width(std::string_view text) {
    int width = 0;
    // from_chars must consume the whole argument, so "3x", " 3" and "+3" are all refused; "03"
    // parses as 3.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), width);
    if (error != std::errc() || end != text.data() + text.size() || width < 1 ||
        width > kMaxCounterWidth)
        return std::nullopt;
    return width;
}

// A date's FORMAT: not empty, each "%" followed by one of kDateConversions.
bool date_format_usable(std::string_view format) {
    if (format.empty()) return false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        // A "%" at the very end has no conversion after it and makes the format unusable.
        if (++i == format.size() || kDateConversions.find(format[i]) == std::string_view::npos)
            return false;
    }
    return true;
}

// Only {n}, {date} and {time} accept an argument; a colon after any other token makes walk report
// UnknownToken.
bool takes_argument(Token token, std::string_view argument) {
    switch (token) {
        case Token::Row:
            return counter_width(argument).has_value();
        case Token::Date:
        case Token::Time:
            return date_format_usable(argument);
        default:
            return false;
    }
}

// Calls `literal(text)` and `token(Token, argument)` for the pattern's pieces in order (the
// argument: the text after a token's ":", empty without one); returns the first problem
// met, if any.
template <class Literal, class OnToken>
std::optional<PatternProblem> walk(std::string_view pattern, Literal&& literal, OnToken&& token) {
    while (!pattern.empty()) {
        // Both searches start at the front, so a "}" before the first "{", or a "}" with no "{" at
        // all (open is npos), counts as an unclosed brace.
        const std::size_t open = pattern.find('{');
        const std::size_t close = pattern.find('}');
        if (close < open) return PatternProblem::UnclosedBrace;
        // Called for every piece, even an empty one; with no "{" left it receives the rest of the
        // pattern.
        literal(pattern.substr(0, open));
        if (open == std::string_view::npos) break;
        if (close == std::string_view::npos) return PatternProblem::UnclosedBrace;
        const std::string_view inside = pattern.substr(open + 1, close - open - 1);
        // Only the first colon splits, so "{date:%H:%M}" has the argument "%H:%M".
        const std::size_t colon = inside.find(':');
        const std::optional<Token> named = token_named(inside.substr(0, colon));
        if (!named) return PatternProblem::UnknownToken;
        const std::string_view argument =
            colon == std::string_view::npos ? std::string_view() : inside.substr(colon + 1);
        if (colon != std::string_view::npos && !takes_argument(*named, argument))
            return PatternProblem::UnknownToken;
        token(*named, argument);
        pattern.remove_prefix(close + 1);
    }
    return std::nullopt;
}

// Pads with zeros up to `width` and never cuts: 7 at width 3 is "007", 1234 at width 3 stays
// "1234".
std::string padded(std::size_t value, std::size_t width) {
    std::string text = std::to_string(value);
    if (text.size() < width) text.insert(0, width - text.size(), '0');
    return text;
}

std::string formatted(const std::tm& time, std::string_view argument, std::string_view fallback) {
    const std::string format(argument.empty() ? fallback : argument);
    // Each conversion gives at most a month's or a weekday's full name.
    std::string text(format.size() * 16 + 1, '\0');
    // The string is cut to the count strftime returns, which is 0, giving an empty text, when the
    // result does not fit the buffer.
    text.resize(std::strftime(text.data(), text.size(), format.c_str(), &time));
    return text;
}

// Bytes of 0x80 and above are kept, so each byte of a UTF-8 character in a camera name survives.
bool camera_character(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           c == '-' || c >= 0x80;
}

}  // namespace

// Reports the first braced piece, braces included, whose inner text is not a token name. The scan
// stops at a "{" with no later "}"; the next search starts one past the last "{", so "{{name}" is
// reported whole.
std::optional<std::string> unknown_token(std::string_view pattern) {
    for (std::size_t open = pattern.find('{'); open != std::string_view::npos;
         open = pattern.find('{', open + 1)) {
        const std::size_t close = pattern.find('}', open);
        if (close == std::string_view::npos) break;
        const std::string_view piece = pattern.substr(open, close - open + 1);
        if (!token_named(piece.substr(1, piece.size() - 2))) return std::string(piece);
    }
    return std::nullopt;
}

// The checks run in this order and the first failure wins; ".." is refused anywhere in the text,
// so "a..b" fails as well.
std::optional<PatternProblem> pattern_problem(std::string_view pattern) {
    if (pattern.empty()) return PatternProblem::Empty;
    if (pattern.find('/') != std::string_view::npos) return PatternProblem::Separator;
    if (pattern.find("..") != std::string_view::npos) return PatternProblem::ParentFolder;
    for (const char c : pattern)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return PatternProblem::Control;
    return walk(
        pattern, [](std::string_view) {}, [](Token, std::string_view) {});
}

std::string_view pattern_problem_text(PatternProblem problem) {
    switch (problem) {
        case PatternProblem::Empty:
            return texts::kPatternEmpty;
        case PatternProblem::Separator:
            return texts::kPatternSeparator;
        case PatternProblem::ParentFolder:
            return texts::kPatternParent;
        case PatternProblem::Control:
            return texts::kPatternControl;
        case PatternProblem::UnknownToken:
            return texts::kPatternTokens;
        case PatternProblem::UnclosedBrace:
            return texts::kPatternUnclosed;
    }
    // Reached only for a value outside the enum.
    return {};
}

bool pattern_uses_size(std::string_view pattern) {
    bool uses = false;
    // walk's problem is ignored: tokens met before a problem still count, so "{width}{bad}" uses
    // the size.
    walk(
        pattern, [](std::string_view) {},
        [&](Token token, std::string_view) {
            uses = uses || token == Token::Width || token == Token::Height;
        });
    return uses;
}

bool pattern_uses_photo(std::string_view pattern) {
    bool uses = false;
    walk(
        pattern, [](std::string_view) {},
        [&](Token token, std::string_view) {
            uses = uses || token == Token::Date || token == Token::Time || token == Token::Camera;
        });
    return uses;
}

// Only these two exact patterns keep the source's own name.
bool pattern_names_source(std::string_view pattern) {
    return pattern == "{name}" || pattern == "{name}.{ext}";
}

std::string camera_name(std::string_view make, std::string_view model) {
    // A model that already begins with the make is used alone: make "Canon", model "Canon EOS 5D"
    // gives "Canon_EOS_5D".
    const bool model_says_make = !make.empty() && model.substr(0, make.size()) == make;
    const std::string both =
        model_says_make || make.empty() ? std::string(model) : std::string(make) + " " + std::string(model);
    std::string name;
    bool gap = false;
    for (const char c : both) {
        if (!camera_character(static_cast<unsigned char>(c))) {
            // A run of other characters becomes one "_", and only between kept characters: " EOS
            // 5D." gives "EOS_5D".
            gap = !name.empty();
            continue;
        }
        if (gap) name += '_';
        gap = false;
        name += c;
    }
    return name.empty() ? std::string(kUnknownCamera) : name;
}

std::string expand_name_pattern(std::string_view pattern, const NameFields& fields) {
    std::string name;
    bool has_extension = false;
    // The pattern is taken as already passed by pattern_problem: walk's problem is not checked
    // here.
    walk(
        pattern, [&](std::string_view text) { name += text; },
        [&](Token token, std::string_view argument) {
            switch (token) {
                case Token::Name:
                    name += fields.name;
                    break;
                case Token::Ext:
                    name += fields.extension;
                    has_extension = true;
                    break;
                case Token::Width:
                    name += fields.size ? std::to_string(fields.size->width) : "{width}";
                    break;
                case Token::Height:
                    name += fields.size ? std::to_string(fields.size->height) : "{height}";
                    break;
                case Token::Row:
                    name += padded(fields.row, argument.empty()
                                                   ? std::to_string(fields.rows).size()
                                                   : static_cast<std::size_t>(*counter_width(argument)));
                    break;
                case Token::Rule:
                    name += fields.rule;
                    break;
                case Token::Folder:
                    name += fields.folder;
                    break;
                case Token::Date:
                case Token::Time:
                    if (fields.photo == nullptr)
                        name += "{" + std::string(token == Token::Date ? "date" : "time") +
                                (argument.empty() ? "" : ":") + std::string(argument) + "}";
                    else
                        name += formatted(fields.photo->taken, argument,
                                          token == Token::Date ? kDefaultDate : kDefaultTime);
                    break;
                case Token::Camera:
                    name += fields.photo ? camera_name(fields.photo->make, fields.photo->model)
                                         : "{camera}";
                    break;
            }
        });
    // An extension is always added when the pattern has no {ext}: "{name}_small" for cat.jpg gives
    // "cat_small.jpg".
    if (!has_extension && !fields.extension.empty()) name += "." + std::string(fields.extension);
    // The fields can bring in a "/" (a folder or a name), and "." or ".." would name a folder, so
    // each of these is refused after expansion.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        throw Error("The name pattern gives no usable file name: \"" + name + "\"");
    return name;
}

NameParts split_extension(std::string_view file_name) {
    // Splits at the last dot: "archive.tar.gz" gives "archive.tar" and "gz", ".profile" gives an
    // empty stem and "profile", and a name without a dot has an empty extension.
    const std::size_t dot = file_name.rfind('.');
    if (dot == std::string_view::npos) return {file_name, {}};
    return {file_name.substr(0, dot), file_name.substr(dot + 1)};
}

std::string numbered_name(std::string_view file_name, unsigned number) {
    const std::size_t dot = file_name.rfind('.');
    // A leading dot is not taken as an extension: "photo.jpg" with 2 gives "photo (2).jpg", and
    // ".hidden" gives ".hidden (2)".
    const std::size_t at = dot == std::string_view::npos || dot == 0 ? file_name.size() : dot;
    return std::string(file_name.substr(0, at)) + " (" + std::to_string(number) + ")" +
           std::string(file_name.substr(at));
}

}  // namespace pixmerle
