// Texts of the window's own handlers (the list, the preview and the batch keep theirs in
// their modules), UTF-8.
#pragma once

namespace pixmerle::ui {

inline constexpr char kVersionLabelHead[] = "软件版本：V";
inline constexpr char kOutputFolderTitle[] = "输出到";
inline constexpr char kPreviewErrorPrefix[] = "图片显示错误: ";
// The error a run ends with when the list it works through is replaced meanwhile.
inline constexpr char kListReplacedDuringRun[] = "图片列表已更改，批量修改已停止。";

}  // namespace pixmerle::ui
