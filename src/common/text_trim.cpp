/*
 * Cuts blank bytes off both ends of the view, then copies what is left into a new string.
 */
#include "common/text_trim.h"

namespace pixmerle {
namespace {

// The unsigned compare keeps UTF-8 bytes above 0x7F from counting as blank.
bool is_blank(char c) { return static_cast<unsigned char>(c) <= 0x20; }

}  // namespace

std::string trim_blanks(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return std::string(text);
}

}  // namespace pixmerle
