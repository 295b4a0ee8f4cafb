// The resize rule as the user entered it: the mode and the raw texts of its fields. Texts
// stay raw so the checks can test emptiness on exactly what was typed.
#pragma once

#include <string>

namespace pixmerle {

// The first three are the indexes of the first three resize pages; the others follow.
enum class ResizeMode {
    Percent = 0,    // width and height as percentages of the source
    Pixels = 1,     // exact width and height
    ByOneSide = 2,  // one side in pixels, the other following the aspect ratio
    FitBox = 3,     // the whole image as large as fits in width x height, aspect kept
    FillBox = 4,    // the image covers width x height, aspect kept, the overhang cut off
    LongEdge = 5,   // the longer side in pixels (width_text), the other following
    ShortEdge = 6,  // the shorter side in pixels (width_text), the other following
};

enum class ChosenSide { Width, Height };  // ByOneSide only

struct ResizeRule {
    ResizeMode mode = ResizeMode::Percent;
    std::string width_text;   // the width, percentage or edge field of the mode in force
    std::string height_text;  // the height or height percentage field; unused by an edge
    ChosenSide side = ChosenSide::Width;
    // An image the rule would make larger on either side keeps its own size (a fill cuts
    // to the box without scaling up: target_size.h).
    bool no_enlarge = false;
};

}  // namespace pixmerle
