// What the main window says of the settings it does not show itself (those of the
// more-settings dialog's pages) when they are not at their defaults, so that none that
// changes the outputs is in force unseen.
#pragma once

#include <QString>

#include "ui/settings/setting_binding.h"

namespace pixmerle::ui {

// "更多设置：每张图片不超过 500K、JPG、WebP、HEIC、AVIF 质量 80": each binding not at its
// default, by its label and value; empty when every one is at its default.
QString changed_settings_text(const SettingBindings& bindings);

}  // namespace pixmerle::ui
