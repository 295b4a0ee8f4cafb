// The texts with which a setting refuses a value, shared by the command line's usage errors,
// presets and their tests. Chinese in the code, English in po/en.po (base/user_text.h). A
// refusal reads "<option>: <what><why>, not '<value>'": the parts below go around the
// option's name, the value and the numbers it names.
#pragma once

#include "base/user_text.h"

namespace pixmerle::texts {

// What a value gives.
inline constexpr UserText kWhatWidth = N_("宽度");
inline constexpr UserText kWhatHeight = N_("高度");
inline constexpr UserText kWhatEdge = N_("边长");
inline constexpr UserText kWhatWidthPercent = N_("宽度百分比");
inline constexpr UserText kWhatHeightPercent = N_("高度百分比");
inline constexpr UserText kWhatQuality = N_("质量");
inline constexpr UserText kWhatLevel = N_("级别");
inline constexpr UserText kWhatJobs = N_("任务数");

// "<what> must be a positive whole number"
inline constexpr UserText kMustBePositive = N_("必须是正整数");
// "<what> must be a whole number from <low> to <high>"
inline constexpr UserText kMustBeFrom = N_("必须是整数，范围 ");
inline constexpr UserText kMustBeTo = N_(" 到 ");
// "<option> needs two values joined by '<separator>'"
inline constexpr UserText kNeedsPairHead = N_(" 需要用 '");
inline constexpr UserText kNeedsPairTail = N_("' 连接的两个值");
// Before the value refused: "..., not '<value>'".
inline constexpr UserText kNotValue = N_("，而不是 '");

inline constexpr UserText kChoiceOneOf = N_("取值必须是以下之一：");
inline constexpr UserText kSamplingRefusal = N_("采样必须是 420 或 444");
inline constexpr UserText kCompressionRefusal = N_("压缩方式必须是 lzw、deflate 或 none");
inline constexpr UserText kAnimationRefusal = N_("请选择 keep 或 first");
inline constexpr UserText kIfExistsRefusal = N_("请给出 skip 或 number");
inline constexpr UserText kMaxSizeRefusal = N_("大小必须形如 500K 或 2M");
inline constexpr UserText kMemoryRefusal = N_("内存必须是形如 512M 或 2G 的大小");
inline constexpr UserText kFolderNameEmpty = N_("文件夹名称不能为空");
inline constexpr UserText kFormatOneOf = N_("格式必须是以下之一：");

// After an option's name.
inline constexpr UserText kTakesNoValue = N_(" 不接受值（或 =no：关闭）");
inline constexpr UserText kNeedsAValue = N_(" 需要一个值");
// "<option> needs <other option>"
inline constexpr UserText kNeeds = N_(" 需要 ");
inline constexpr UserText kNameSizeWithLimit =
    N_("--name：{width} 和 {height} 不能与 --max-size 同用：它可能写出比名称所说更小的尺寸");

// The name pattern's problems.
inline constexpr UserText kPatternEmpty = N_("文件名格式不能为空");
inline constexpr UserText kPatternSeparator =
    N_("文件名格式不能含有 \"/\"：文件名留在它的文件夹中");
inline constexpr UserText kPatternParent = N_("文件名格式不能含有 \"..\"");
inline constexpr UserText kPatternControl = N_("文件名格式不能含有控制字符");
inline constexpr UserText kPatternTokens =
    N_("文件名格式的标记是 {name}、{ext}、{width}、{height}、{n} 或 {n:位数}、{rule}、{folder}、"
       "{date} 或 {date:格式}、{time} 或 {time:格式} 和 {camera}；格式可用 %Y %y %m %d %e %j %H "
       "%I %M %S %p %a %A %b %B");
inline constexpr UserText kPatternUnclosed = N_("文件名格式中每个 \"{\" 都需要对应的 \"}\"");

}  // namespace pixmerle::texts
