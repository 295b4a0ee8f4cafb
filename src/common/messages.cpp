#include "common/messages.h"

#include <cstdio>

namespace pixmerle {
namespace {

MessageSink* installed_sink = nullptr;

bool show_message(MessageKind kind, const std::string& text) {
    const char* caption = message_caption(kind);
    if (installed_sink != nullptr) {
        return installed_sink->show(kind, caption, text);
    }
    std::fprintf(stderr, "%s: %s\n", caption, text.c_str());
    return false;
}

}  // namespace

const char* message_caption(MessageKind kind) {
    switch (kind) {
        case MessageKind::Info:
        case MessageKind::Question:
            return "提示";
        case MessageKind::Warning:
            return "警告";
        case MessageKind::Error:
            return "错误";
    }
    return "提示";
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
