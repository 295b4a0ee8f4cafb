// The left panel's band between the type boxes and the red note: the window's controls
// beyond the classic ones, top to bottom in one fixed order, each in a slot of its own so
// that every control keeps its place whichever of the others exist.
#pragma once

#include <QRect>

namespace pixmerle::ui::left_band {

// A button across the panel: appends a folder to the list.
inline constexpr QRect kAddFolder{10, 152, 265, 29};
// Each choice: a caption on the left, its combo box on the right.
inline constexpr QRect kFormatCaption{12, 192, 70, 19};
inline constexpr QRect kFormatChoice{84, 188, 191, 27};
inline constexpr QRect kPresetCaption{12, 224, 70, 19};
inline constexpr QRect kPresetChoice{84, 220, 191, 27};
inline constexpr QRect kMetadataCaption{12, 256, 70, 19};
inline constexpr QRect kMetadataChoice{84, 252, 191, 27};
// The check boxes, one a line.
inline constexpr QRect kNoEnlarge{12, 288, 263, 17};
inline constexpr QRect kKeepAnimations{12, 311, 263, 17};
inline constexpr QRect kKeepTransparency{12, 334, 263, 17};
inline constexpr QRect kKeepGoing{12, 357, 263, 17};
// A button across the panel: the settings that need more room (more_settings_dialog.h).
inline constexpr QRect kMoreSettings{10, 384, 265, 29};
// Under it, the dialog's settings not at their defaults, in two lines at most.
inline constexpr QRect kChangedSettings{12, 415, 263, 38};

}  // namespace pixmerle::ui::left_band
