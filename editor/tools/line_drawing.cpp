/*
 * Draws box-character lines straight into the document's text. The first key press only drops an
 * anchor; each later press draws from the anchor to the cursor if they share a column or a line,
 * then moves the anchor to the cursor, so strokes chain. A stroke first writes plain straight
 * characters and then has its own cells turned into corners, tees and crossings by looking at
 * their neighbours. The set in use, the mode flag and the anchor live in EditorState.
 */
#include "editor/tools/line_drawing.h"

#include <algorithm>
#include <array>
#include <string>

#include "common/dialogs.h"
#include "common/screen.h"
#include "editor/state/editor_state.h"
#include "editor/text/line_ops.h"
#include "editor/text/line_store.h"
#include "editor/tools/tool_keys.h"
#include "editor/view/view.h"
#include "platform/cp862.h"

namespace qm {

namespace {

// In each set places 1 to 3 hold the same horizontal and 4, 8 and 12 the same vertical, so the
// member lists in JoinCell name just one of such twins.
constexpr auto kSet1 = "───│┘└┴│┐┌┬│┤├┼"_cp862;
constexpr auto kSet2 = "═══║╝╚╩║╗╔╦║╣╠╬"_cp862;
constexpr auto kSet3 = "───║╜╙╨║╖╓╥║╢╟╫"_cp862;
constexpr auto kSet4 = "═══│╛╘╧│╕╒╤│╡╞╪"_cp862;
constexpr auto kSet5 = "███████████████"_cp862;
constexpr std::string_view kSet6 = "***************";
constexpr std::string_view kSet7 = "---|+++|+++|+++";
constexpr std::string_view kSet8 = "               ";
const std::array<std::string_view, 8> kSets = {kSet1, kSet2, kSet3, kSet4, kSet5, kSet6, kSet7, kSet8};

// Character m (1..15) of a set.
char Glyph(std::string_view set, int m) { return set[size_t(m - 1)]; }

// Compares characters, not sets: the ─ of set 1 also counts as a member of set 3.
bool OneOf(std::string_view set, char c, std::initializer_list<int> members) {
    return std::any_of(members.begin(), members.end(), [&](int m) { return Glyph(set, m) == c; });
}

int ClampColumn(int c) { return std::clamp(c, 1, kLineWidth); }

// All cells are written before the first is joined, since a joint reads the cell below it too.
// Needs from <= to, or nothing is drawn.
void VerticalStroke(EditorState& ed, std::string_view set, int from, int to, int column) {
    for (int l = from; l <= to; ++l) LineAt(ed, l)[size_t(column - 1)] = Glyph(set, 4);
    for (int l = from; l <= to; ++l) JoinCell(ed, l, column);
}

void HorizontalStroke(EditorState& ed, std::string_view set, int line, int from, int to) {
    Line& text = LineAt(ed, line);
    for (int c = from; c <= to; ++c) text[size_t(c - 1)] = Glyph(set, 1);
    for (int c = from; c <= to; ++c) JoinCell(ed, line, c);
}

}  // namespace

std::string_view LineDrawingSet(int set) { return kSets[size_t(set >= 1 && set <= 8 ? set - 1 : 0)]; }

void JoinCell(EditorState& ed, int line, int column) {
    const std::string_view set = LineDrawingSet(ed.lineSet);
    const auto at = [&](int l, int c) { return LineAt(ed, l)[size_t(c - 1)]; };
    int mask = 0;
    // Each test asks whether that neighbour has an arm pointing at this cell. In set 1, ─ on the
    // left and │ above give 1 + 4 = 5, the corner ┘.
    if (column > 1 && OneOf(set, at(line, column - 1), {1, 6, 7, 10, 11, 14, 15})) mask += 1;
    if (column < kLineWidth && OneOf(set, at(line, column + 1), {1, 5, 7, 9, 11, 13, 15})) mask += 2;
    if (line > 1 && OneOf(set, at(line - 1, column), {8, 9, 10, 11, 12, 13, 14, 15})) mask += 4;
    if (line < ed.lineCount && OneOf(set, at(line + 1, column), {4, 5, 6, 7, 12, 13, 14, 15})) mask += 8;
    // A mask that yields a plain straight character leaves the cell as the stroke wrote it.
    if (mask != 0 && Glyph(set, mask) != Glyph(set, 1) && Glyph(set, mask) != Glyph(set, 4))
        LineAt(ed, line)[size_t(column - 1)] = Glyph(set, mask);
    // Runs even when no joint was written, because the strokes rely on it to report their straight
    // characters.
    MarkChanged(ed);
}

void KeyLineDrawing(EditorState& ed, const KeyPress&) {
    ed.redrawAll = true;
    const std::string_view set = LineDrawingSet(ed.lineSet);
    const int line = ed.currentLine;
    const int column = ClampColumn(ed.cursorColumn);
    if (!ed.drawingMode) {
        ed.drawAnchorLine = line;
        ed.drawAnchorColumn = column;
        ed.drawingMode = true;
        DrawDrawingHint(ed);
        return;
    }
    // The document may have lost lines since the anchor was set.
    const int anchorLine = std::clamp(ed.drawAnchorLine, 1, ed.lineCount);
    const int anchorColumn = ClampColumn(ed.drawAnchorColumn);
    if (column == anchorColumn) {
        // Twice, so that the joints see the finished stroke.
        for (int pass = 0; pass < 2; ++pass)
            VerticalStroke(ed, set, std::min(anchorLine, line), std::max(anchorLine, line), column);
    }
    if (line == anchorLine)
        HorizontalStroke(ed, set, line, std::min(anchorColumn, column), std::max(anchorColumn, column));
    // Moves even after a diagonal step, which draws nothing.
    ed.drawAnchorLine = line;
    ed.drawAnchorColumn = column;
}

void StopLineDrawing(EditorState& ed) {
    ed.drawingMode = false;
    ed.drawAnchorLine = 0;
    ed.drawAnchorColumn = 0;
}

void KeyChooseLineSet(EditorState& ed, const KeyPress&) {
    HideCursor(ed);
    DrawCaptionedBox(ed, 30, 7, 50, 16, " וק גוס תריחב "_cp862, 34);  // choose a line type
    PickMenu menu;
    menu.count = 8;
    menu.column = 31;
    menu.row = 8;
    menu.normalAttribute = kWindowAttribute;
    menu.selectedAttribute = kSelectedAttribute;
    menu.width = 19;
    menu.start = std::clamp(int(ed.lineSet), 1, 8);
    for (int k = 1; k <= 8; ++k) menu.entries[size_t(k - 1)] = std::string(LineDrawingSet(k)) + "  ";
    const int chosen = PickList(ed, menu);
    // Without a pick, the set and the saved configuration stay as they were.
    if (chosen >= 1) {
        ed.lineSet = uint8_t(chosen);
        ed.config.lineDrawingSet = uint8_t(chosen);
        SaveConfigNow(ed);
    }
    ed.redrawAll = true;
}

}  // namespace qm
