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
// The run's stop button in the status strip.
inline constexpr char kStopRun[] = "停止";

}  // namespace pixmerle::ui
