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

}  // namespace
}  // namespace pixmerle
