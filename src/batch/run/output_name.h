// An output's file name from the user's pattern. Tokens: {name} (the source's file name
// without its extension), {ext} (the output's extension), {width} and {height} (the output's
// size), {n} (the row's number in the list, padded with zeros to the list's length; {n:4} to
// at least 4 digits), {rule} (rule_label.h), {folder} (the name of the source's own folder),
// and from the photo: {date} and {time} (when it was taken, by EXIF DateTimeOriginal, else
// the file's modification time in local time; "2026-12-18" and "14-30-05", or
// {date:FORMAT} / {time:FORMAT} with strftime's conversions kDateConversions) and {camera}
// (EXIF Make and Model, cleaned for file names). A pattern without {ext} gets ".{ext}"
// appended (nothing when the extension is empty), so the default pattern "{name}" gives the
// source's own file name. A token's data missing gives its fallback, never an empty part:
// kUnknownCamera, kRootFolder.
//
// When the name is taken, the run either skips the image or numbers the name:
// "IMG_0001 (2).jpg", the number before the name's last ".". Nothing is ever replaced.
#pragma once

#include <cstddef>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "imaging/pixels/pixel_size.h"

namespace pixmerle {

inline constexpr std::string_view kDefaultNamePattern = "{name}";

// The strftime conversions a {date:FORMAT} or {time:FORMAT} may use (after a "%"); each
// gives digits or letters only.
inline constexpr std::string_view kDateConversions = "YymdejHIMSpaAbB%";
// {camera} when the photo names none, {folder} for a source in the root folder.
inline constexpr std::string_view kUnknownCamera = "unknown-camera";
inline constexpr std::string_view kRootFolder = "root";
// The widest {n:WIDTH}.
inline constexpr int kMaxCounterWidth = 12;

enum class IfExists {
    Skip,    // the image is skipped (the plain behaviour)
    Number,  // the first free "name (N).ext", N from 2, taken atomically
};

struct OutputNaming {
    std::string pattern{kDefaultNamePattern};
    IfExists if_exists = IfExists::Skip;
};

enum class PatternProblem {
    Empty,          // nothing at all
    Separator,      // a "/": the name would leave its folder
    ParentFolder,   // ".."
    Control,        // a control character
    UnknownToken,   // "{...}" that is none of the tokens, or a token's ":..." it does not take
    UnclosedBrace,  // a "{" without its "}", or a "}" without its "{"
};

// Why `pattern` cannot name files, or nullopt when it can.
std::optional<PatternProblem> pattern_problem(std::string_view pattern);

// The first "{...}" of `pattern` that is none of the tokens, braces included ("{nmae}");
// nullopt when there is none.
std::optional<std::string> unknown_token(std::string_view pattern);

// The problem in the command line's words: "the pattern must not contain \"/\"", ...
std::string_view pattern_problem_text(PatternProblem problem);

// True when the pattern needs the output's size, so the name is known only once the
// source's header is read.
bool pattern_uses_size(std::string_view pattern);

// True when the pattern needs the photo's own data ({date}, {time}, {camera}), so the name
// is known only once the source's header is read.
bool pattern_uses_photo(std::string_view pattern);

// True when the pattern names each output as its source ("{name}", "{name}.{ext}"), so an
// output beside its source would take the source's own name.
bool pattern_names_source(std::string_view pattern);

// What the photo says for its name (photo_facts.h gathers it).
struct PhotoFacts {
    std::tm taken{};  // DateTimeOriginal, else the file's modification time (local time)
    std::string make;
    std::string model;
};

// Make and Model as one file-name part: the Model alone when it starts with the Make
// ("Canon EOS R5"), every run of characters other than letters, digits, "-" and non-ASCII
// UTF-8 made one "_", none at either end; kUnknownCamera when nothing is left.
std::string camera_name(std::string_view make, std::string_view model);

// What the tokens stand for, for one output.
struct NameFields {
    std::string_view name;          // the source's file name up to its last "."
    std::string_view extension;     // the output's extension without the dot; may be empty
    std::optional<PixelSize> size;  // nullopt: {width} and {height} stay as written
    std::size_t row = 1;            // 1-based
    std::size_t rows = 1;           // the list's length, for {n}'s padding
    std::string_view rule;
    std::string_view folder;             // the source's folder's name (output_file_name)
    const PhotoFacts* photo = nullptr;   // null: {date}, {time}, {camera} stay as written
};

// The name `pattern` (free of problems) gives. Throws Error when the result is not a plain
// file name (empty, "." or "..").
std::string expand_name_pattern(std::string_view pattern, const NameFields& fields);

// `file_name` with " (number)" before its last "." (a leading dot is not an extension's).
std::string numbered_name(std::string_view file_name, unsigned number);

// `file_name` split at its last ".": {"a.b", "jpg"} for "a.b.jpg", {"photo", ""} for "photo".
struct NameParts {
    std::string_view name;
    std::string_view extension;
};
NameParts split_extension(std::string_view file_name);

}  // namespace pixmerle
