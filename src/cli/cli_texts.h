// The command line's own texts, in one place so the program and its tests compare against
// the same constants in either language (base/user_text.h): Chinese in the code, English in
// po/en.po. A text that goes around a path or a count is split into the parts before and
// after it; the path follows a part that ends in a space or a colon.
#pragma once

#include "base/user_text.h"

namespace pixmerle::cli::texts {

// Notes on standard error, after "pixmerle-batch: ".
inline constexpr UserText kCreatedOutputFolder = N_("已创建输出文件夹 ");
inline constexpr UserText kNotFollowingFolderLink = N_("不跟随指向文件夹的链接 ");
inline constexpr UserText kNotFollowingFileLink = N_("不跟随指向文件的链接 ");
inline constexpr UserText kLeavingOutOutputFolder = N_("略过输出文件夹 ");
inline constexpr UserText kCannotReadFolder = N_("无法读取文件夹 ");
inline constexpr UserText kNoImagesInFolder = N_("文件夹中没有要修改的图片：");

// Lines about one image, after its path.
inline constexpr UserText kNoSuchFile = N_("没有这个文件或文件夹");
inline constexpr UserText kFirstFrameOnly = N_("：是动画，只写入了第一帧");
inline constexpr UserText kWrittenAs = N_("：已写为 ");
inline constexpr UserText kNameTakenMeanwhile = N_("：运行中其名称已被占用");
// "<skipped head><source><same name middle><earlier source><same name tail>"
inline constexpr UserText kSkippedHead = N_("跳过 ");
inline constexpr UserText kSameNameMiddle = N_("：列表中前面的 ");
inline constexpr UserText kSameNameTail = N_(" 与它输出同名");

// The dry run's plan: "<source> -> <output> (WxH): <fate>", then the count line.
inline constexpr UserText kPlanCopy = N_("复制（不放大）");
inline constexpr UserText kPlanWrite = N_("写入");
inline constexpr UserText kPlanSkipExists = N_("跳过：已存在");
inline constexpr UserText kPlanSkipSameName = N_("跳过：与前面的同名 ");
inline constexpr UserText kPlanFail = N_("失败：");
inline constexpr UserText kPlanAtMost = N_("至多 ");
inline constexpr UserText kPlanHead = N_("计划：写入 ");
inline constexpr UserText kPlanToWrite = N_(" 张，跳过 ");
inline constexpr UserText kPlanToSkip = N_(" 张，失败 ");
inline constexpr UserText kPlanFailing = N_(" 张；未写入任何文件");

// Usage errors, after "错误：". Those of a setting's value are the setting table's
// (batch/settings/setting_texts.h).
inline constexpr UserText kNeedsFileName = N_(" 需要一个文件名");
inline constexpr UserText kNoPresetHead = N_("--preset：没有名为 '");
inline constexpr UserText kNoPresetTail = N_("' 的预设（见 --list-presets）");
inline constexpr UserText kChooseSize = N_("请选择新尺寸，用 ");
inline constexpr UserText kOnlyOneOf = N_("只能给出其中之一：");
inline constexpr UserText kOr = N_(" 或 ");
inline constexpr UserText kAnd = N_(" 和 ");
inline constexpr UserText kOutputRequired = N_("必须给出 --output DIR（或 --beside）");
inline constexpr UserText kNoImageFiles = N_("没有给出图片文件");
// "preset '<name>': <problem>"
inline constexpr UserText kPresetHead = N_("预设 '");
inline constexpr UserText kPresetHeadTail = N_("'：");
inline constexpr UserText kPresetCannotHold = N_("预设不能包含 --");
inline constexpr UserText kUnknownOption = N_("未知选项 ");
// "unknown option --sise; did you mean --size?"
inline constexpr UserText kDidYouMean = N_("；是否想用 ");
inline constexpr UserText kDidYouMeanTail = N_("？");
// The line after a usage error.
inline constexpr UserText kSeeHelp = N_("pixmerle-batch --help 列出全部选项");
inline constexpr UserText kGivenTwice = N_(" 给出了不止一次");
// "<option> applies to <formats> outputs, and this run writes none"
inline constexpr UserText kAppliesTo = N_(" 只用于 ");
inline constexpr UserText kAppliesToTail = N_(" 输出，而本次运行不写出它们");

// --list-presets: after a built-in preset's name.
// "网页（内置，也作 web）"
inline constexpr UserText kBuiltInHead = N_("（内置，也作 ");
inline constexpr UserText kBuiltInTail = N_("）");

}  // namespace pixmerle::cli::texts
