// The window's settings as config.ini's [cfg] remembers them: each under its own name, as a
// preset holds it (stored_value: "yes" for a flag that is on, else the option's text), and
// absent at its default. Files written by earlier versions are read too: their keys
// (keepdate, name_pattern, if_exists, recursive, keepanimations, keepgoing, outputformat,
// rule with rulewidth and ruleheight, noenlarge) and their values ("1"/"0", "on"/"" and
// "off"); writing a setting removes the key it had before.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "batch/settings/setting_table.h"

namespace pixmerle {

// The value stored under a key of [cfg], nullopt when missing.
using SettingReader = std::function<std::optional<std::string>(std::string_view key)>;

// The remembered value of `row` in stored_value's form; nullopt at its default or when
// nothing is remembered.
std::optional<std::string> remembered_value(const SettingRow& row, const SettingReader& read);

// The keys earlier versions kept `row` under, besides its own name (removed when it is
// written).
std::span<const std::string_view> earlier_keys(const SettingRow& row);

}  // namespace pixmerle
