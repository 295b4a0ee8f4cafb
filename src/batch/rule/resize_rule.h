// The resize rule as the user entered it: the mode (the index of the resize page) and the
// raw texts of that page's fields. Texts stay raw so the checks can test emptiness on
// exactly what was typed.
#pragma once

#include <string>

namespace pixmerle {

enum class ResizeMode {
    Percent = 0,    // width and height as percentages of the source
    Pixels = 1,     // exact width and height
    ByOneSide = 2,  // one side in pixels, the other following the aspect ratio
};

enum class ChosenSide { Width, Height };  // ByOneSide only

struct ResizeRule {
    ResizeMode mode = ResizeMode::Percent;
    std::string width_text;   // edtWidth_1 / edtWidth_2 / edtWidth_3 of the mode in force
    std::string height_text;  // edtHeight_1 / edtHeight_2 / edtHeight_3
    ChosenSide side = ChosenSide::Width;
};

}  // namespace pixmerle
