/*
 * Checks that the sink logs each box as caption, tab and text, with line feeds escaped, and that
 * it answers a question No.
 */
#include "app/logged_boxes_sink.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>

namespace pixmerle::app_test {
namespace {

TEST(LoggedBoxSink, LogsEachBoxAndAnswersNo) {
    QTemporaryDir dir;
    const std::filesystem::path log = dir.filePath("boxes.log").toStdString();
    LoggedBoxSink sink(log);
    // show returns false here because the sink clicks the No button.
    EXPECT_FALSE(sink.show(MessageKind::Question, "提示", "继续？"));
    sink.show(MessageKind::Info, "提示", "a\n\rb");
    std::ifstream in(log);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "提示\t继续？\n提示\ta\\nb\n");
}

}  // namespace
}  // namespace pixmerle::app_test
