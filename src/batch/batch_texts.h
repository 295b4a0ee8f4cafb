// Every text the rule checks and the batch show, in one place so the window, the command
// line and the tests compare against the same constants. UTF-8.
#pragma once

#include <string_view>

namespace pixmerle::texts {

// The rule checks, in the order they are made.
inline constexpr std::string_view kNoOutputFolder = "请选择修改后的图片保存位置";
inline constexpr std::string_view kNoImages = "请点击【添加图片】按钮添加需要的图片进来";
inline constexpr std::string_view kPercentEmpty = "宽度与高度的百分比数值不能为空。";
inline constexpr std::string_view kPercentNotPositive = "宽高的百分比不能小于或等于0。";
inline constexpr std::string_view kPixelsEmpty = "宽度与高度不能为空。";
inline constexpr std::string_view kPixelsNotPositive = "宽高不能小于或等于0。";
inline constexpr std::string_view kSideWidthInvalid = "宽度不能为空。";
inline constexpr std::string_view kSideHeightInvalid = "高度不能为空。";
// The box rules check their fields with the pixel page's texts; the edge rules have one
// field each.
inline constexpr std::string_view kLongEdgeInvalid = "长边不能为空。";
inline constexpr std::string_view kShortEdgeInvalid = "短边不能为空。";

// The summary after a run: head, count, tail, folder, closing note. The breaks are LF CR
// twice, as the summary box has always shown them.
inline constexpr std::string_view kSummaryHead = "已成功修改 ";
inline constexpr std::string_view kSummaryCountTail = " 张图片的大小";
inline constexpr std::string_view kSummaryBreak = "\n\r\n\r";
inline constexpr std::string_view kSummaryFolder = "修改后的图片所在路径：";
inline constexpr std::string_view kSummaryNote = "注意：已存在同名文件会跳过，忽略修改出。";
// The line added after the summary when not every image was written: each count that is
// not 0, in this order, joined by kOutcomeJoin.
inline constexpr std::string_view kOutcomeSkippedHead = "已跳过 ";
inline constexpr std::string_view kOutcomeSkippedExisting = " 张（输出文件夹中已有同名文件）";
inline constexpr std::string_view kOutcomeSkippedSameName = " 张（与列表中前面的图片输出同名）";
inline constexpr std::string_view kOutcomeFailedHead = "失败 ";
inline constexpr std::string_view kOutcomeFailedTail = " 张（原因见列表中该行的提示）";
inline constexpr std::string_view kOutcomeStoppedHead = "已停止，";
inline constexpr std::string_view kOutcomeStoppedTail = " 张未处理";
inline constexpr std::string_view kOutcomeJoin = "；";

// Messages of the batch's own ordinary errors; the quoted text or name follows the head.
inline constexpr std::string_view kNotAnIntegerTail = "' is not a valid integer value";
inline constexpr std::string_view kSourceHasNoPixels = "The source image has no pixels";
inline constexpr std::string_view kTargetTooLarge = "The new image size is too large: ";
inline constexpr std::string_view kUnknownExtension = "No writer for the file type of ";
// "Cannot fit "<file>" within <limit>: <smallest size tried> ..."
inline constexpr std::string_view kCannotFitHead = "Cannot fit ";
inline constexpr std::string_view kCannotFitWithin = " within ";

}  // namespace pixmerle::texts
