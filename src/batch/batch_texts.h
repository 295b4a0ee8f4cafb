// Every text the rule checks and the batch show, in one place so the window, the command
// line and the tests compare against the same constants. UTF-8; the Chinese ones read in
// the chosen language (base/user_text.h).
#pragma once

#include <string>
#include <string_view>

#include "base/user_text.h"

namespace pixmerle::texts {

// The rule checks, in the order they are made.
inline constexpr UserText kNoOutputFolder = N_("请选择修改后的图片保存位置");
inline constexpr UserText kNoImages = N_("请点击【添加图片】按钮添加需要的图片进来");
inline constexpr UserText kPercentEmpty = N_("宽度与高度的百分比数值不能为空。");
inline constexpr UserText kPercentNotPositive = N_("宽高的百分比不能小于或等于0。");
inline constexpr UserText kPixelsEmpty = N_("宽度与高度不能为空。");
inline constexpr UserText kPixelsNotPositive = N_("宽高不能小于或等于0。");
inline constexpr UserText kSideWidthInvalid = N_("宽度不能为空。");
inline constexpr UserText kSideHeightInvalid = N_("高度不能为空。");
// The box rules check their fields with the pixel page's texts; the edge rules have one
// field each.
inline constexpr UserText kLongEdgeInvalid = N_("长边不能为空。");
inline constexpr UserText kShortEdgeInvalid = N_("短边不能为空。");

// The summary after a run: head, count, tail, folder, closing note. The breaks are LF CR
// twice, as the summary box has always shown them.
inline constexpr UserText kSummaryHead = N_("已成功修改 ");
inline constexpr CountedText kSummaryCountTail = NP_(" 张图片的大小", " 张图片的大小");
inline constexpr std::string_view kSummaryBreak = "\n\r\n\r";
inline constexpr UserText kSummaryFolder = N_("修改后的图片所在路径：");
inline constexpr UserText kSummaryNote = N_("注意：已存在同名文件会跳过，忽略修改出。");
// The summary's folder when each output went beside its source.
inline constexpr UserText kSummaryBesideSources = N_("各原图片所在的文件夹");
// The line added after the summary when not every image was written: each count that is
// not 0, in this order, joined by kOutcomeJoin.
inline constexpr UserText kOutcomeSkippedHead = N_("已跳过 ");
inline constexpr UserText kOutcomeSkippedExisting = N_(" 张（输出文件夹中已有同名文件）");
inline constexpr UserText kOutcomeSkippedSameName = N_(" 张（与列表中前面的图片输出同名）");
inline constexpr UserText kOutcomeFailedHead = N_("失败 ");
inline constexpr UserText kOutcomeFailedTail = N_(" 张（原因见列表中该行的提示）");
// The command line's, which has no list: its error lines say why.
inline constexpr UserText kOutcomeFailedTailErrorLines = N_(" 张（原因见上面的错误行）");
inline constexpr UserText kOutcomeStoppedHead = N_("已停止，");
inline constexpr UserText kOutcomeStoppedTail = N_(" 张未处理");
inline constexpr UserText kOutcomeJoin = N_("；");

// The note on an output shrunk to fit its size limit: "<source><reduced to>W x H<pixels>
// [<at quality>Q]<to fit><limit><written open><size><written close>".
inline constexpr UserText kReducedTo = N_("：缩小到 ");
inline constexpr UserText kReducedPixels = N_(" 像素");
inline constexpr UserText kReducedAtQuality = N_("，质量 ");
inline constexpr UserText kReducedToFit = N_("，以符合 ");
inline constexpr UserText kReducedWrittenOpen = N_("（");
inline constexpr UserText kReducedWrittenClose = N_(" 已写入）");

// Messages of the batch's own ordinary errors; the quoted text or name follows the head.
inline constexpr std::string_view kNotAnIntegerTail = "' is not a valid integer value";
inline constexpr std::string_view kSourceHasNoPixels = "The source image has no pixels";
inline constexpr std::string_view kTargetTooLarge = "The new image size is too large: ";
inline constexpr std::string_view kUnknownExtension = "No writer for the file type of ";
// "Cannot fit "<file>" within <limit>: <smallest size tried> ..."
inline constexpr std::string_view kCannotFitHead = "Cannot fit ";
inline constexpr std::string_view kCannotFitWithin = " within ";

// An output folder, or a folder under it, that cannot take outputs:
// "Cannot use folder "<folder>". <reason>", the reason one of the k... below or the
// system's.
inline std::string cannot_use_folder(std::string_view folder, std::string_view reason) {
    return "Cannot use folder \"" + std::string(folder) + "\". " + std::string(reason);
}
inline constexpr std::string_view kNotAFolder = "It is not a folder.";
inline constexpr std::string_view kLinkOutOfOutputFolder =
    "It is a link that leads out of the output folder.";
inline constexpr std::string_view kLinkToItself = "It is a link that leads to itself.";
inline constexpr std::string_view kLinkToNothing =
    "It is a link to nothing: its target does not exist.";

// An output name the file system cannot hold, found before any work.
inline std::string name_too_long(std::string_view name, long longest) {
    return "The output name \"" + std::string(name) + "\" is longer than the file system allows (" +
           std::to_string(name.size()) + " bytes; at most " + std::to_string(longest) + ")";
}

}  // namespace pixmerle::texts
