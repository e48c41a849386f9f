// The document: lines in visual order, exactly 80 CP862 bytes each.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "common/line_width.h"

namespace qm {

using Line = std::string;  // always exactly 80 bytes inside the store

inline constexpr int kMaxLines = 6000;
inline constexpr int kRingSize = 300;

// The lines, their paragraph flags, the block bounds and what the undo
// history must look at: changed only through the line store's functions
// (line_store.h), which keep all of them in step.
struct Document {
    // Index 0 is unused so that line n is lineTable[n], as the rest of the
    // editor counts lines from 1. An entry above lineCount is a spare buffer
    // (AddLineBuffer) until the next insertion or deletion.
    std::vector<Line> lineTable = std::vector<Line>(2, Line(kLineWidth, ' '));
    std::vector<uint8_t> lineFlags = std::vector<uint8_t>(2, 1);  // 1 = ends its paragraph
    int lineCount = 1;

    // What the undo history has to look at: the lines handed out for
    // writing, inserted or moved into place since it last looked (kept in
    // the lines' present numbers), and whether the whole document was
    // replaced (then it looks at all of it).
    int touchedFirst = kMaxLines + 1;
    int touchedLast = 0;
    bool linesMoved = true;

    // The writer's own line changes since the undo history last looked: the
    // line (in its present number) and its text before and after.
    struct SavedLine {
        int line;
        Line before, after;
    };
    std::vector<SavedLine> savedLines;

    int blockStart = 0;
    int blockEnd = 0;
    bool blockMarked = false;
};

// The document with the cursor, the view's first line and the undelete ring.
struct LineStoreState : Document {
    int currentLine = 1;
    int topLine = 1;
    int cursorColumn = 1;

    std::vector<Line> undeleteRing = std::vector<Line>(kRingSize + 1);  // slots 1..300
    int undeleteTop = 0;
    int undeleteCount = 0;
};

}  // namespace qm
