/*
 * Moves the cursor through the document by changing currentLine, cursorColumn and topLine in the
 * shared EditorState; the text itself is only read. Lines and columns count from 1, and a step to
 * another line must adjust topLine too, so that the cursor's line stays in the window. The word
 * searches join one-line steps to a scan of the 80-column line, with Hebrew read leftwards and
 * English rightwards.
 */
#include "editor/text/cursor.h"

#include <algorithm>

#include "common/run_error.h"
#include "editor/state/editor_state.h"
#include "editor/text/line_store.h"

namespace qm {

int LineStartColumnFor(const EditorState& ed) { return ed.hebrewMode ? ed.rightMarginHe : ed.leftMarginEn; }

namespace {

// Character at column c (1..80) of the current line.
char At(const EditorState& ed, int c) { return CurrentLine(ed)[size_t(c - 1)]; }

// The column can lie off the grid: KeyNextTabStop leaves it at 0 while its second search is
// queued. Clamping keeps At from indexing before the line.
int CursorOnGrid(const EditorState& ed) { return std::clamp(ed.cursorColumn, 1, kLineWidth); }

// The caller checks that a next line exists. FollowCursorDown moves topLine by one row at most, so
// this suits single steps only.
void LineDownFollowing(EditorState& ed) {
    ++ed.currentLine;
    FollowCursorDown(ed);
}

void LineUpScrolling(EditorState& ed) {
    --ed.currentLine;
    if (ed.currentLine < ed.topLine) ed.topLine = ed.currentLine;
}

// No word to the left: the space nearest the cursor on its left (the cursor's
// own column counts) has only blanks left of it, or there is no such space.
bool NoWordToLeft(const EditorState& ed) {
    int p = CursorOnGrid(ed);
    while (p >= 1 && At(ed, p) != ' ') --p;
    // With "ab cd" and the cursor at 4, p stops at 3 and "ab" is found; from 2, p runs down to 0.
    // A blank at column 1 gives the empty range 1..0, which counts as blank.
    return p == 0 || IsBlank(CurrentLine(ed), 1, p - 1);
}

bool NoWordToRight(const EditorState& ed) {
    int p = CursorOnGrid(ed);
    while (p <= kLineWidth && At(ed, p) != ' ') ++p;
    return p == kLineWidth + 1 || IsBlank(CurrentLine(ed), p + 1, kLineWidth);
}

}  // namespace

void KeyLineUp(EditorState& ed, const KeyPress&) {
    if (ed.currentLine > 1) LineUpScrolling(ed);
}

void KeyLineDown(EditorState& ed, const KeyPress&) {
    if (ed.currentLine < ed.lineCount) LineDownFollowing(ed);
}

void KeyColumnRight(EditorState& ed, const KeyPress&) {
    if (ed.cursorColumn < kLineWidth - 1) ++ed.cursorColumn;
}

void KeyColumnLeft(EditorState& ed, const KeyPress&) {
    if (ed.cursorColumn > 1) --ed.cursorColumn;
}

void KeyPageUp(EditorState& ed, const KeyPress&) {
    // One less than the visible rows, so a page keeps one line of overlap: rows 2..24 show 23
    // lines and d is 22.
    int d = ed.textBottomRow - ed.textTopRow;
    if (ed.currentLine <= d) {
        ed.currentLine = 1;
        ed.topLine = 1;
    } else {
        ed.currentLine -= d;
        ed.topLine = ed.topLine <= d ? 1 : ed.topLine - d;
    }
}

void KeyPageDown(EditorState& ed, const KeyPress&) {
    int d = ed.textBottomRow - ed.textTopRow;
    if (ed.currentLine + d > ed.lineCount) {
        ed.currentLine = ed.lineCount;
        ed.topLine = ed.lineCount <= d ? 1 : ed.lineCount - d;
    } else {
        ed.currentLine += d;
        ed.topLine = std::min(ed.topLine + d, ed.lineCount - d);
    }
}

void KeyFirstLine(EditorState& ed, const KeyPress&) {
    ed.cursorColumn = LineStartColumnFor(ed);
    ed.currentLine = 1;
    ed.topLine = 1;
}

void KeyLastLine(EditorState& ed, const KeyPress&) {
    ed.cursorColumn = LineStartColumnFor(ed);
    GoToLine(ed, ed.lineCount);
    ed.redrawAll = true;
}

void KeyHome(EditorState& ed, const KeyPress&) {
    const Line& line = CurrentLine(ed);
    bool blank = IsBlank(line, 1, kLineWidth);
    int& c = ed.cursorColumn;
    if (ed.hebrewMode) {
        int s = blank ? c : kLineWidth - TrailingSpaces(line);
        if (c != s && (c != ed.rightMarginHe || ed.rightMarginHe == kLineWidth - 1)) c = s;
        else c = c == ed.rightMarginHe ? kLineWidth - 1 : ed.rightMarginHe;
    } else {
        int s = blank ? c : LeadingSpaces(line) + 1;
        // With text from column 9 and margin 5, repeated presses give 9, 5, 1, 9. The test for a
        // margin at 1 is needed because the cursor would otherwise stay at 1 for good.
        if (c != s && (c != ed.leftMarginEn || ed.leftMarginEn == 1)) c = s;
        else c = c == ed.leftMarginEn ? 1 : ed.leftMarginEn;
    }
}

void KeyEnd(EditorState& ed, const KeyPress&) {
    ed.pushMode = false;
    const Line& line = CurrentLine(ed);
    bool blank = IsBlank(line, 1, kLineWidth);
    int& c = ed.cursorColumn;
    // A text that reaches the screen edge ends at column 1 (80), not beyond,
    // so that the cycle goes on from there.
    if (ed.hebrewMode) {
        int l = LeadingSpaces(line);
        if (blank && c != ed.leftMarginHe && c != 1) l = c;
        if (c == std::max(l, 1)) c = c == ed.leftMarginHe ? 1 : ed.leftMarginHe;
        else if (c == ed.leftMarginHe) c = 1;
        else c = l == 0 ? 1 : l == kLineWidth ? ed.rightMarginHe : l;
    } else {
        int t = TrailingSpaces(line);
        // On a blank line the present column stands in for the text's end, so the next stop is the
        // right margin, then 79, then the left margin.
        if (blank && c != ed.rightMarginEn && c != kLineWidth - 1) t = kLineWidth + 1 - c;
        if (c == std::min(kLineWidth + 1 - t, kLineWidth)) c = c == ed.rightMarginEn ? kLineWidth - 1 : ed.rightMarginEn;
        else if (c == ed.rightMarginEn) c = kLineWidth - 1;
        else c = t == 0 ? kLineWidth : t == kLineWidth ? ed.leftMarginEn : kLineWidth + 1 - t;
    }
}

// Ctrl+Left: a word on in Hebrew reading order, a word back in English.
void KeyPreviousWord(EditorState& ed, const KeyPress&) {
    for (;;) {
        bool edgeLine = ed.hebrewMode ? ed.currentLine == ed.lineCount : ed.currentLine == 1;
        if (edgeLine && NoWordToLeft(ed)) return;
        int c = CursorOnGrid(ed);
        while (c >= 1 && At(ed, c) != ' ') --c;
        while (c >= 1 && At(ed, c) == ' ') --c;
        if (c >= 1) {
            ed.cursorColumn = c;
            break;
        }
        // Past column 1: on to the line that follows in reading order.
        if (ed.hebrewMode) {
            if (ed.currentLine >= ed.lineCount) return;
            LineDownFollowing(ed);
            ed.cursorColumn = ed.rightMarginHe;
        } else {
            if (ed.currentLine <= 1) return;
            LineUpScrolling(ed);
            ed.cursorColumn = ed.rightMarginEn;
        }
        if (At(ed, CursorOnGrid(ed)) != ' ') break;
    }
    // The search lands on the word's rightmost letter. That is where a Hebrew word begins, but an
    // English one still needs the walk to its left end.
    if (!ed.hebrewMode) {
        int c = CursorOnGrid(ed);
        while (c > 1 && At(ed, c - 1) != ' ') --c;
        ed.cursorColumn = c;
    }
}

// Ctrl+Right: a word back in Hebrew reading order, a word on in English.
void KeyNextWord(EditorState& ed, const KeyPress&) {
    const auto changeLine = [&ed]() {
        if (ed.hebrewMode) {
            if (ed.currentLine <= 1) return false;
            LineUpScrolling(ed);
            ed.cursorColumn = ed.leftMarginHe;
        } else {
            if (ed.currentLine >= ed.lineCount) return false;
            LineDownFollowing(ed);
            ed.cursorColumn = ed.leftMarginEn;
        }
        return true;
    };
    for (;;) {
        bool edgeLine = ed.hebrewMode ? ed.currentLine == 1 : ed.currentLine == ed.lineCount;
        if (edgeLine && NoWordToRight(ed)) return;
        int c = CursorOnGrid(ed);
        while (c < kLineWidth && At(ed, c) != ' ') ++c;
        // The scan also stops at column 80 when that holds a letter; then no blank was found and
        // the search must change lines.
        if (c < kLineWidth || At(ed, c) == ' ') {
            while (c <= kLineWidth && At(ed, c) == ' ') ++c;
            if (c <= kLineWidth) {
                ed.cursorColumn = c;
                break;
            }
        }
        // Past column 80: on to the line that follows in the reading direction.
        if (!changeLine()) return;
        // A letter at the margin ends the search there; a blank starts another turn on the new
        // line.
        if (At(ed, CursorOnGrid(ed)) != ' ') break;
    }
    if (ed.hebrewMode) {
        int c = CursorOnGrid(ed);
        while (c < kLineWidth && At(ed, c + 1) != ' ') ++c;
        ed.cursorColumn = c;
    }
}

}  // namespace qm
