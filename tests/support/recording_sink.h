// A message sink for tests: records every message box and answers questions from a script.
//
//   RecordingSink sink;              // installed until it goes out of scope
//   sink.answer_yes_next();          // the next AskYesNo gets Yes; unscripted ones get No
//   ... code under test ...
//   EXPECT_EQ(sink.messages, (std::vector<RecordedMessage>{{MessageKind::Info, "提示", "..."}}));
#pragma once

#include <deque>
#include <ostream>
#include <string>
#include <vector>

#include "common/messages.h"

namespace pixmerle {

struct RecordedMessage {
    MessageKind kind;
    std::string caption;
    std::string text;
    bool operator==(const RecordedMessage&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const RecordedMessage& message) {
    static const char* const kind_names[] = {"Info", "Warning", "Error", "Question"};
    return out << kind_names[static_cast<int>(message.kind)] << " [" << message.caption << "] "
               << message.text;
}

class RecordingSink : public MessageSink {
  public:
    RecordingSink() : previous_(set_message_sink(this)) {}
    ~RecordingSink() override { set_message_sink(previous_); }
    RecordingSink(const RecordingSink&) = delete;
    RecordingSink& operator=(const RecordingSink&) = delete;

    // Scripts the answers of the next questions, in order.
    void answer_yes_next() { answers_.push_back(true); }
    void answer_no_next() { answers_.push_back(false); }

    // The texts of the recorded messages, in order (for checks that ignore kinds).
    std::vector<std::string> texts() const {
        std::vector<std::string> result;
        for (const RecordedMessage& message : messages) result.push_back(message.text);
        return result;
    }

    bool show(MessageKind kind, const std::string& caption, const std::string& text) override {
        messages.push_back({kind, caption, text});
        if (kind != MessageKind::Question || answers_.empty()) return false;
        const bool answer = answers_.front();
        answers_.pop_front();
        return answer;
    }

    std::vector<RecordedMessage> messages;  // every call, in order

  private:
    MessageSink* previous_;
    std::deque<bool> answers_;
};

}  // namespace pixmerle
