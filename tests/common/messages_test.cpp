/*
 * Tests the message routines against a RecordingSink, which records each message's kind, caption
 * and text and answers questions from a queued script. A further test removes the sink and checks
 * what reaches standard error.
 */
#include "common/messages.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/recording_sink.h"

namespace pixmerle {
namespace {

// The caption depends on the kind alone. An error whose text already starts with 错误： still gets
// the caption 错误, and a question shares the 提示 caption with information.
TEST(Messages, EachRoutineShowsItsKindWithItsFixedCaption) {
    RecordingSink sink;
    ShowInfo("信息");
    ShowWarning("警告文本");
    ShowError("错误：a\nb");
    EXPECT_FALSE(AskYesNo("继续？"));
    EXPECT_EQ(sink.messages, (std::vector<RecordedMessage>{
                                 {MessageKind::Info, "提示", "信息"},
                                 {MessageKind::Warning, "警告", "警告文本"},
                                 {MessageKind::Error, "错误", "错误：a\nb"},
                                 {MessageKind::Question, "提示", "继续？"},
                             }));
}

// Queued answers are consumed only by AskYesNo, in queue order, and ShowInfo takes none. After the
// third answer the queue is empty, so the fourth question gets no.
TEST(Messages, AskYesNoReturnsTheScriptedAnswersInOrderThenNo) {
    RecordingSink sink;
    sink.answer_yes_next();
    sink.answer_no_next();
    sink.answer_yes_next();
    ShowInfo("an information box takes no answer");
    EXPECT_TRUE(AskYesNo("1"));
    EXPECT_FALSE(AskYesNo("2"));
    EXPECT_TRUE(AskYesNo("3"));
    EXPECT_FALSE(AskYesNo("4"));
    EXPECT_EQ(sink.texts(),
              (std::vector<std::string>{"an information box takes no answer", "1", "2", "3", "4"}));
}

// Sinks nest. While inner lives it takes every message, and once it is destroyed outer receives
// messages again, so "outer" reaches outer alone.
TEST(Messages, ASinkIsInstalledForItsLifetimeOnly) {
    RecordingSink outer;
    {
        RecordingSink inner;
        ShowInfo("inner");
        EXPECT_EQ(inner.texts(), std::vector<std::string>{"inner"});
    }
    ShowInfo("outer");
    EXPECT_EQ(outer.texts(), std::vector<std::string>{"outer"});
}

TEST(Messages, WithoutASinkTheyGoToStandardErrorAndQuestionsAreAnsweredNo) {
    // set_message_sink returns the sink it replaced. The test puts that sink back right after
    // capturing, before any check, so later tests get their sink again.
    MessageSink* previous = set_message_sink(nullptr);
    ::testing::internal::CaptureStderr();
    ShowWarning("宽度不能为空");
    const bool answer = AskYesNo("继续？");
    const std::string written = ::testing::internal::GetCapturedStderr();
    set_message_sink(previous);
    EXPECT_FALSE(answer);
    // Each message becomes one line of caption, colon, space and text. The question is written
    // with the 提示 caption and answered no.
    EXPECT_EQ(written, "警告: 宽度不能为空\n提示: 继续？\n");
}

}  // namespace
}  // namespace pixmerle
