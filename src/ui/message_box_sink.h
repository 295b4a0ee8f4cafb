// Message boxes of the window: every ShowInfo/ShowWarning/ShowError/AskYesNo becomes a
// modal QMessageBox with the kind's fixed caption and icon (Question offers Yes and No).
// Texts may carry Windows-style "\n\r" or "\r\n" pairs; each pair is shown as one break.
#pragma once

#include <QString>
#include <filesystem>
#include <optional>
#include <string>

#include "common/messages.h"

namespace pixmerle::ui {

// The text as the box shows it: CR/LF pairs (either order) and lone CRs become "\n".
QString message_display_text(const std::string& text);

class QMessageBoxSink : public MessageSink {
  public:
    QMessageBoxSink() = default;
    // For black-box tests of the program: every box is still built and opened, then a line
    // "<caption>\t<text>" (text with "\n" escaped as "\\n") is appended to `log` and the
    // box is closed at once with its default answer (No for questions).
    explicit QMessageBoxSink(std::filesystem::path auto_accept_log);

    bool show(MessageKind kind, const std::string& caption, const std::string& text) override;

  private:
    std::optional<std::filesystem::path> auto_accept_log_;
};

}  // namespace pixmerle::ui
