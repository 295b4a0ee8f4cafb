// Texts of the window's own handlers (the list, the preview and the batch keep theirs in
// their modules), UTF-8.
#pragma once

namespace pixmerle::ui {

inline constexpr char kVersionLabelHead[] = "软件版本：V";
inline constexpr char kOutputFolderTitle[] = "输出到";
inline constexpr char kAddFolderTitle[] = "添加文件夹";
inline constexpr char kPreviewErrorPrefix[] = "图片显示错误: ";
// The list's context menu and its failure.
inline constexpr char kRemoveRows[] = "删除";
inline constexpr char kOpenImage[] = "打开图片";
inline constexpr char kOpenFolder[] = "打开所在文件夹";
inline constexpr char kOpenFailedPrefix[] = "打开失败：";
// The run's strip: the stop button, what it says once stopped, the counts after a run
// (written, skipped, failed).
inline constexpr char kStopRun[] = "停止";
inline constexpr char kStoppingRun[] = "正在停止…";
inline constexpr char kRunCounts[] = "完成 %1，跳过 %2，失败 %3";
// The left panel's box: a failed image does not end the run.
inline constexpr char kKeepGoing[] = "出错时继续";

// The check box that keeps animations, its config.ini key (cfg/keepanimations: "1" or
// "0"), and the tooltip of a row whose animated source was written as its first frame.
inline constexpr char kKeepAnimations[] = "保留动画（GIF、WebP）";
inline constexpr char kKeepAnimationsKey[] = "keepanimations";
inline constexpr char kFirstFrameOnlyTip[] = "动画只写入了第一帧";

}  // namespace pixmerle::ui
