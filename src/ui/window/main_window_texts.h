// Texts of the window's own handlers (the list, the preview and the batch keep theirs in
// their modules), UTF-8.
#pragma once

#include <QCoreApplication>

namespace pixmerle::ui {

inline constexpr char kVersionLabelHead[] = QT_TRANSLATE_NOOP("Pixmerle", "软件版本：V");
inline constexpr char kOutputFolderTitle[] = QT_TRANSLATE_NOOP("Pixmerle", "输出到");
inline constexpr char kAddFolderTitle[] = QT_TRANSLATE_NOOP("Pixmerle", "添加文件夹");
inline constexpr char kPreviewErrorPrefix[] = QT_TRANSLATE_NOOP("Pixmerle", "图片显示错误: ");
// The list's context menu and its failure.
inline constexpr char kRemoveRows[] = QT_TRANSLATE_NOOP("Pixmerle", "删除");
inline constexpr char kOpenImage[] = QT_TRANSLATE_NOOP("Pixmerle", "打开图片");
inline constexpr char kOpenFolder[] = QT_TRANSLATE_NOOP("Pixmerle", "打开所在文件夹");
inline constexpr char kOpenFailedPrefix[] = QT_TRANSLATE_NOOP("Pixmerle", "打开失败：");
// The run's strip: the stop button, what it says once stopped, the counts after a run
// (written, skipped, failed).
inline constexpr char kStopRun[] = QT_TRANSLATE_NOOP("Pixmerle", "停止");
// Asked at a run's start: "%1" images are too large to make under the rule.
inline constexpr char kImpossibleSizesQuestion[] =
    QT_TRANSLATE_NOOP("Pixmerle", "有 %1 张图片的新尺寸超出像素上限，将会失败。仍然开始吗？");
// In the stop button's place once a run has ended: the output folder in the file manager.
inline constexpr char kOpenOutputFolder[] = QT_TRANSLATE_NOOP("Pixmerle", "打开文件夹");
inline constexpr char kStoppingRun[] = QT_TRANSLATE_NOOP("Pixmerle", "正在停止…");
inline constexpr char kRunCounts[] = QT_TRANSLATE_NOOP("Pixmerle", "完成 %1，跳过 %2，失败 %3");

// The check box that keeps animations (%1: the formats that hold them, "GIF、WebP"), and
// the tooltip of a row whose animated source was written as its first frame.
inline constexpr char kKeepAnimations[] = QT_TRANSLATE_NOOP("Pixmerle", "保留动画（%1）");
inline constexpr char kFirstFrameOnlyTip[] = QT_TRANSLATE_NOOP("Pixmerle", "动画只写入了第一帧");

}  // namespace pixmerle::ui
