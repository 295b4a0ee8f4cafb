// The window's own remembered settings: one cfg key each in config.ini (TDM::setting).
#pragma once

namespace pixmerle::ui {

// The window's place and size on the desktop: "x,y,width,height".
inline constexpr char kWindowRectKey[] = "windowrect";
// The preview panel's width beside the list, in pixels.
inline constexpr char kPreviewWidthKey[] = "previewwidth";

}  // namespace pixmerle::ui
