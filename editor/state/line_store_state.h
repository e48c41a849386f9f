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
// history must look at. Everyone reads them by their names; only the line
// store (line_store.h) writes them, through DocumentStorage, so that its
// functions keep all of them in step.
class Document {
public:
    // The writer's own line changes since the undo history last looked: the
    // line (in its present number) and its text before and after.
    struct SavedLine {
        int line;
        Line before, after;
    };

private:
    struct Storage {
        std::vector<Line> lineTable = std::vector<Line>(2, Line(kLineWidth, ' '));
        std::vector<uint8_t> lineFlags = std::vector<uint8_t>(2, 1);
        int lineCount = 1;
        int touchedFirst = kMaxLines + 1;
        int touchedLast = 0;
        bool linesMoved = true;
        std::vector<SavedLine> savedLines;
        // The lines as the undo history last saw them, kept only where they
        // may differ: seenFirst..seenEnd of the document stand where the
        // history saw the lines of seenLines (80 bytes each) from seenFirst
        // on; the lines above and below are the ones it saw, in the same
        // order. seenFirst 0: the document is as it saw it. Kept once the
        // history has first looked.
        bool seenKept = false;
        int seenFirst = 0;
        int seenEnd = 0;
        std::string seenLines;
        int blockStart = 0;
        int blockEnd = 0;
        bool blockMarked = false;
    };
    // Declared before the views, so that it stands when they are bound to it.
    Storage storage_;
    friend struct DocumentStorage;

public:
    Document() = default;
    // Never copied: the views of a copy would be bound to the first one's storage.
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // The views: every field read by its name, as a const reference, so a
    // write outside the line store does not compile.
    //
    // Index 0 is unused so that line n is lineTable[n], as the rest of the
    // editor counts lines from 1. An entry above lineCount is a spare buffer
    // (AddLineBuffer) until the next insertion or deletion.
    const std::vector<Line>& lineTable = storage_.lineTable;
    const std::vector<uint8_t>& lineFlags = storage_.lineFlags;  // 1 = ends its paragraph
    const int& lineCount = storage_.lineCount;

    // What the undo history has to look at: the lines handed out for
    // writing, inserted or moved into place since it last looked (kept in
    // the lines' present numbers), whether the whole document was replaced
    // (then it looks at all of it), and the writer's own line changes.
    const int& touchedFirst = storage_.touchedFirst;
    const int& touchedLast = storage_.touchedLast;
    const bool& linesMoved = storage_.linesMoved;
    const std::vector<SavedLine>& savedLines = storage_.savedLines;
    const int& seenFirst = storage_.seenFirst;
    const int& seenEnd = storage_.seenEnd;
    const std::string& seenLines = storage_.seenLines;

    const int& blockStart = storage_.blockStart;
    const int& blockEnd = storage_.blockEnd;
    const bool& blockMarked = storage_.blockMarked;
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
