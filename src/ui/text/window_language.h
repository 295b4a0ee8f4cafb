// The window in the language chosen for this run (common/interface_language.h): its own
// texts (ui/text/window_catalogue.h) and Qt's (file dialogs, the OK/Cancel/Yes/No buttons).
#pragma once

#include <optional>
#include <string>

#include "base/user_text.h"

class QCoreApplication;

namespace pixmerle::ui {

// Installs into `application` the translations of `language`, replacing those of an
// earlier call. Chinese: the window's texts as written, and Qt's zh_CN translations (from
// Qt's translations folder) whatever the system's locale; English: the window's English
// catalogue, and Qt's own English. False when a catalogue it needs is not there (Qt's
// Chinese is not installed on every system); the texts then stay as written.
bool install_window_language(QCoreApplication& application, Language language);

// The start of a run: the language `setting` (cfg/language, or nullopt) and the locale
// choose (common/interface_language.h) made the engine's (use_language) and installed for
// the window. Returns it.
Language use_window_language(QCoreApplication& application,
                             const std::optional<std::string>& setting);

}  // namespace pixmerle::ui
