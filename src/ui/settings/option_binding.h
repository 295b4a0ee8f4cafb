// A setting of the window that is also a command-line option, bound to its control: the
// one mapping through which presets save and apply it and config.ini remembers it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pixmerle::ui {

struct OptionBinding {
    std::string option;  // the command-line option without "--": "quality"
    // The option as the control holds it now: nullopt at the default (as if not given),
    // "" for a given option that takes no value, else its value.
    std::function<std::optional<std::string>()> current;
    // Sets the control from the option's value; false when the value is refused.
    std::function<bool(const std::string& value)> apply;
    // Puts the control back to the default.
    std::function<void()> reset;
};

using OptionBindings = std::vector<OptionBinding>;

// How config.ini's cfg/<option> keys keep a binding: "" for the default, "on" for a given
// option without a value, else the value.
std::string remembered_text(const OptionBinding& binding);
// Applies a remembered text (remembered_text's form); the default for "" or one refused.
void apply_remembered(const OptionBinding& binding, const std::string& text);

}  // namespace pixmerle::ui
