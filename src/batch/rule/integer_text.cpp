#include "batch/rule/integer_text.h"

#include <charconv>
#include <string>

#include "base/error.h"
#include "batch/batch_texts.h"

namespace pixmerle {

std::int32_t parse_integer_text(std::string_view text) {
    // from_chars takes a leading '-' but not '+'; a '+' followed by a second sign must
    // still fail, which from_chars then does on its own.
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    std::int32_t value = 0;
    const char* end = digits.data() + digits.size();
    const auto [stop, status] = std::from_chars(digits.data(), end, value);
    if (digits.empty() || status != std::errc{} || stop != end ||
        (digits.data() != text.data() && digits.front() == '-')) {
        throw Error("'" + std::string(text) + std::string(texts::kNotAnIntegerTail));
    }
    return value;
}

}  // namespace pixmerle
