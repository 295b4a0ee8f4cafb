// Text from outside (file names, messages that quote them) made safe for a terminal:
// nothing in it can move the cursor, change colours or end a line.
#pragma once

#include <string>
#include <string_view>

namespace pixmerle::cli {

// `text` with every control character written as a visible escape: \n, \r, \t, \e for
// the common ones, \xHH for the other C0 controls and DEL, \u0080..\u009F for the C1
// controls, \xHH for each byte that is not part of valid UTF-8, and \\ for a backslash, so
// the escapes cannot be mistaken for the name. Everything else passes unchanged.
std::string visible_text(std::string_view text);

// `text` as a JSON string, quotes included: \" and \\ escaped, control characters as
// \uXXXX, every byte that is not part of valid UTF-8 as U+FFFD (so the line stays valid
// JSON); everything else unchanged.
std::string json_string(std::string_view text);

}  // namespace pixmerle::cli
