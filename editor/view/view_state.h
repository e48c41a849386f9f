// Screen geometry and the switches of the document view.
#pragma once
#include <cstdint>

namespace qm {

struct ViewState {
    int textTopRow = 3;      // 2 without the horizontal ruler
    int textBottomRow = 24;  // 49 on a 50-row screen
    bool horizontalRulerOn = true;
    bool verticalRulerOn = true;
    bool emphasisSpacesOn = false;
    int previousLine = 1;
    int previousTopLine = 1;
    int previousLineCount = 1;
    bool blockAdjusted = false;
};

}  // namespace qm
