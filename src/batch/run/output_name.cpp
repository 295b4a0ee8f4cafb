#include "batch/run/output_name.h"

#include <array>
#include <string>

#include "base/error.h"
#include "batch/settings/setting_texts.h"

namespace pixmerle {
namespace {

enum class Token { Name, Ext, Width, Height, Row, Rule };

struct TokenName {
    std::string_view text;
    Token token;
};

constexpr std::array kTokens = {
    TokenName{"name", Token::Name},   TokenName{"ext", Token::Ext},
    TokenName{"width", Token::Width}, TokenName{"height", Token::Height},
    TokenName{"n", Token::Row},       TokenName{"rule", Token::Rule},
};

std::optional<Token> token_named(std::string_view text) {
    for (const TokenName& entry : kTokens)
        if (entry.text == text) return entry.token;
    return std::nullopt;
}

// Calls `literal(text)` and `token(Token)` for the pattern's pieces in order; returns the
// first problem met, if any.
template <class Literal, class OnToken>
std::optional<PatternProblem> walk(std::string_view pattern, Literal&& literal, OnToken&& token) {
    while (!pattern.empty()) {
        const std::size_t open = pattern.find('{');
        const std::size_t close = pattern.find('}');
        if (close < open) return PatternProblem::UnclosedBrace;
        literal(pattern.substr(0, open));
        if (open == std::string_view::npos) break;
        if (close == std::string_view::npos) return PatternProblem::UnclosedBrace;
        const std::optional<Token> named = token_named(pattern.substr(open + 1, close - open - 1));
        if (!named) return PatternProblem::UnknownToken;
        token(*named);
        pattern.remove_prefix(close + 1);
    }
    return std::nullopt;
}

std::string padded(std::size_t value, std::size_t of) {
    std::string text = std::to_string(value);
    const std::size_t width = std::to_string(of).size();
    if (text.size() < width) text.insert(0, width - text.size(), '0');
    return text;
}

}  // namespace

std::optional<PatternProblem> pattern_problem(std::string_view pattern) {
    if (pattern.empty()) return PatternProblem::Empty;
    if (pattern.find('/') != std::string_view::npos) return PatternProblem::Separator;
    if (pattern.find("..") != std::string_view::npos) return PatternProblem::ParentFolder;
    for (const char c : pattern)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return PatternProblem::Control;
    return walk(
        pattern, [](std::string_view) {}, [](Token) {});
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
    return {};
}

bool pattern_uses_size(std::string_view pattern) {
    bool uses = false;
    walk(
        pattern, [](std::string_view) {},
        [&](Token token) { uses = uses || token == Token::Width || token == Token::Height; });
    return uses;
}

std::string expand_name_pattern(std::string_view pattern, const NameFields& fields) {
    std::string name;
    bool has_extension = false;
    walk(
        pattern, [&](std::string_view text) { name += text; },
        [&](Token token) {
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
                    name += padded(fields.row, fields.rows);
                    break;
                case Token::Rule:
                    name += fields.rule;
                    break;
            }
        });
    if (!has_extension && !fields.extension.empty()) name += "." + std::string(fields.extension);
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        throw Error("The name pattern gives no usable file name: \"" + name + "\"");
    return name;
}

NameParts split_extension(std::string_view file_name) {
    const std::size_t dot = file_name.rfind('.');
    if (dot == std::string_view::npos) return {file_name, {}};
    return {file_name.substr(0, dot), file_name.substr(dot + 1)};
}

std::string numbered_name(std::string_view file_name, unsigned number) {
    const std::size_t dot = file_name.rfind('.');
    const std::size_t at = dot == std::string_view::npos || dot == 0 ? file_name.size() : dot;
    return std::string(file_name.substr(0, at)) + " (" + std::to_string(number) + ")" +
           std::string(file_name.substr(at));
}

}  // namespace pixmerle
