/*
 * Routes every message through one file-wide sink pointer: the four public routines hand their
 * kind and text to show_message, which looks up the caption and passes both to the installed sink,
 * or prints "caption: text" to standard error when there is none. set_message_sink swaps the
 * pointer and returns the old one, so a caller can put it back afterwards.
 */
#include "common/messages.h"

#include <cstdio>

#include "base/user_text.h"

namespace pixmerle {
namespace {

// Never deleted here; whoever installs a sink keeps it alive while it is installed.
MessageSink* installed_sink = nullptr;

constexpr UserText kInfoCaption = N_("提示");
constexpr UserText kWarningCaption = N_("警告");
constexpr UserText kErrorCaption = N_("错误");

bool show_message(MessageKind kind, const std::string& text) {
    const std::string caption(message_caption(kind));
    if (installed_sink != nullptr) {
        return installed_sink->show(kind, caption, text);
    }
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return false;
}

}  // namespace

std::string_view message_caption(MessageKind kind) {
    switch (kind) {
        case MessageKind::Info:
        case MessageKind::Question:
            return kInfoCaption;
        case MessageKind::Warning:
            return kWarningCaption;
        case MessageKind::Error:
            return kErrorCaption;
    }
    // Reached only for a value outside the four enumerators, which falls back to the Info caption.
    return kInfoCaption;
}

MessageSink* set_message_sink(MessageSink* sink) {
    MessageSink* previous = installed_sink;
    installed_sink = sink;
    return previous;
}

void ShowInfo(const std::string& text) { show_message(MessageKind::Info, text); }
void ShowWarning(const std::string& text) { show_message(MessageKind::Warning, text); }
void ShowError(const std::string& text) { show_message(MessageKind::Error, text); }
bool AskYesNo(const std::string& text) { return show_message(MessageKind::Question, text); }

}  // namespace pixmerle
