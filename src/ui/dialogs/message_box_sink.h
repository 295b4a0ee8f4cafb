// Message boxes of the window: every ShowInfo/ShowWarning/ShowError/AskYesNo becomes a
// modal QMessageBox with the kind's fixed caption and icon (Question offers Yes and No,
// Yes being the default button, as the first button of a Yes/No box is).
// Texts may carry Windows-style "\n\r" or "\r\n" pairs; each pair is shown as one break.
#pragma once

#include <QString>
#include <string>

#include "common/messages.h"

class QMessageBox;

namespace pixmerle::ui {

// The text as the box shows it: CR/LF pairs (either order) and lone CRs become "\n".
QString message_display_text(const std::string& text);

class QMessageBoxSink : public MessageSink {
  public:
    bool show(MessageKind kind, const std::string& caption, const std::string& text) override;

  protected:
    // Runs the finished box modally and returns the button pressed; a test build may
    // answer it instead of a user.
    virtual int run(QMessageBox& box);
};

}  // namespace pixmerle::ui
