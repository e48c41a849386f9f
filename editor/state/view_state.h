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

    // The view has drawn the spelling marks since the dictionaries became ready.
    bool spellMarksDrawn = false;

    // The vertical ruler's thumb as DrawRulers last drew it, counted in rows
    // below the up arrow (1 = the row right under it); the mouse turns clicks
    // above it into PgUp and below it into PgDn.
    int thumbStart = 1;
    int thumbSize = 1;
};

// What the other areas change of the view's state, by name.
// The last text row: 24 on a 25-row screen, 49 on a 50-row one.
inline void SetTextBottomRow(ViewState& v, int row) { v.textBottomRow = row; }
// The place the view was drawn for, which the next refresh compares with.
inline void NoteShownPlace(ViewState& v, int topLine, int lineCount, int currentLine) {
    v.previousTopLine = topLine;
    v.previousLineCount = lineCount;
    v.previousLine = currentLine;
}
// The spelling marks are drawn again at the next refresh.
inline void RedrawSpellMarks(ViewState& v) { v.spellMarksDrawn = false; }

}  // namespace qm
