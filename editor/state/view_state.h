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

    // Line drawing's anchor point, shown in 70h; line 0 = none.
    int drawAnchorLine = 0;
    int drawAnchorColumn = 0;

    // The vertical ruler's thumb as DrawRulers last drew it, counted in rows
    // below the up arrow (1 = the row right under it); the mouse turns clicks
    // above it into PgUp and below it into PgDn.
    int thumbStart = 1;
    int thumbSize = 1;
};

}  // namespace qm
