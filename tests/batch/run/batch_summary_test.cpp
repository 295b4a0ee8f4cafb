/*
 * Checks the two texts shown when a batch ends. The summary's count, output folder and closing
 * note are separated by "\n\r\n\r" pairs. The outcome line adds a part, joined by a full-width
 * semicolon, only for each count above zero.
 */
#include "batch/run/batch_summary.h"

#include <gtest/gtest.h>

namespace pixmerle {
namespace {

TEST(BatchSummary, TextWithItsLineBreaks) {
    EXPECT_EQ(batch_summary_text(2, "D:\\out"),
              "已成功修改 2 "
              "张图片的大小\n\r\n\r修改后的图片所在路径：D:"
              "\\out\n\r\n\r注意：已存在同名文件会跳过，忽略修改出。");
    EXPECT_TRUE(batch_summary_text(0, "/o").starts_with(
        "已成功修改 0 张图片的大小\n\r\n\r修改后的图片所在路径：/o\n\r"));
}

TEST(BatchSummary, OutcomeLineCountsWhatWasNotWrittenAndWhy) {
    const auto outcome = [](int skipped, int same_name, int failed, int untried) {
        BatchRunOutcome o;
        o.written = 5;
        o.skipped = skipped;
        // skipped counts the same-name skips too, so outcome(3, 1, 0, 0) reports 3 - 1 = 2 for
        // existing files and 1 for the same name.
        o.same_name_skipped = same_name;
        o.failed = failed;
        o.untried = untried;
        return o;
    };
    const struct {
        BatchRunOutcome outcome;
        const char* line;
    } cases[] = {
        {outcome(0, 0, 0, 0), ""},
        {outcome(24, 0, 0, 0), "已跳过 24 张（输出文件夹中已有同名文件）"},
        {outcome(3, 1, 0, 0),
         "已跳过 2 张（输出文件夹中已有同名文件）；已跳过 1 张（与列表中前面的图片输出同名）"},
        {outcome(0, 0, 2, 0), "失败 2 张（原因见列表中该行的提示）"},
        {outcome(1, 0, 1, 3),
         "已跳过 1 张（输出文件夹中已有同名文件）；失败 1 张（原因见列表中该行的提示）；已停止，3 "
         "张未处理"},
    };
    for (const auto& c : cases) EXPECT_EQ(batch_outcome_line(c.outcome), c.line);
}

}  // namespace
}  // namespace pixmerle
