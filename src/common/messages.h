// The four message boxes through which every outcome reaches the user. Each has a fixed
// caption and icon; where they appear is up to the installed sink: the window installs
// modal QMessageBoxes, the command line standard error, tests a recorder with scripted
// answers.
#pragma once

#include <string>
#include <string_view>

namespace pixmerle {

enum class MessageKind { Info, Warning, Error, Question };

// Caption of each kind, in the chosen language (base/user_text.h): "提示", "警告", "错误", "提示".
std::string_view message_caption(MessageKind kind);

class MessageSink {
  public:
    virtual ~MessageSink() = default;
    // Shows `text` (which may hold line breaks) modally with `caption`. For Question the
    // result is true when the user chose Yes; for the other kinds it is ignored.
    virtual bool show(MessageKind kind, const std::string& caption, const std::string& text) = 0;
};

// Installs the sink used by the routines below; returns the previous one. Without a sink
// the routines write to standard error and AskYesNo answers No.
MessageSink* set_message_sink(MessageSink* sink);

void ShowInfo(const std::string& text);
void ShowWarning(const std::string& text);
void ShowError(const std::string& text);
bool AskYesNo(const std::string& text);

}  // namespace pixmerle
