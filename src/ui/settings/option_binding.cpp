/*
 * Converts a binding's current value to and from config.ini's text, where "on" stands for a given
 * option without a value.
 */
#include "ui/settings/option_binding.h"

namespace pixmerle::ui {

namespace {
constexpr char kGiven[] = "on";
}

std::string remembered_text(const OptionBinding& binding) {
    const std::optional<std::string> value = binding.current();
    if (!value) return {};
    return value->empty() ? kGiven : *value;
}

void apply_remembered(const OptionBinding& binding, const std::string& text) {
    // Resetting first means an empty text leaves the default.
    binding.reset();
    if (text.empty()) return;
    if (!binding.apply(text == kGiven ? std::string() : text)) binding.reset();
}

}  // namespace pixmerle::ui
