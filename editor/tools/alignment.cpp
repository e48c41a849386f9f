/*
 * Moves the text of the current line, or of each line in a marked block, to the place picked from
 * a menu. The key handler turns the pick into a rule, takes the margins that go with the typing
 * language and hands the lines one by one to AlignLineAt. That stores what AlignedLine builds,
 * which works on strings alone and leaves the document to its caller.
 */
#include "editor/tools/alignment.h"

#include <algorithm>

#include "common/dialogs.h"
#include "common/screen.h"
#include "editor/state/editor_state.h"
#include "editor/text/line_store.h"
#include "editor/tools/tool_keys.h"
#include "platform/cp862.h"

namespace qm {

namespace {

// Column of the text's first character under each rule, before the fit to
// column 80. Centring pads front and back alike; the odd blank of the
// screen centring stands in front.
int StartColumn(AlignRule rule, int length, int left, int right) {
    // A text that fills the room or exceeds it gets no gap. For 11 characters on 80 columns, (80 -
    // 11 + 1) / 2 puts 35 blanks in front and leaves 34 behind.
    const auto halfGap = [&](int room) { return room > length ? (room - length + 1) / 2 : 0; };
    switch (rule) {
        case AlignRule::CentreScreen: return halfGap(kLineWidth) + 1;
        case AlignRule::CentreMargins: return halfGap(right - left + 1) + left;
        case AlignRule::Left: return left;
        case AlignRule::Right: return std::max(1, right - length + 1);
    }
    return 1;
}

void AlignLineAt(EditorState& ed, int n, AlignRule rule, int left, int right) {
    Line& line = LineAt(ed, n);
    // Returning here keeps a blank line from marking the document as changed.
    if (IsBlank(line, 1, kLineWidth)) return;
    line = AlignedLine(line, rule, left, right);
    MarkChanged(ed);
}

}  // namespace

std::string AlignedLine(std::string_view line, AlignRule rule, int left, int right) {
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string_view::npos) return PadLine(line);
    const std::string_view text = line.substr(first, line.find_last_not_of(' ') - first + 1);
    const int length = int(std::min<size_t>(text.size(), kLineWidth));
    // Length is at most 80, so the upper bound stays at 1 or more, as std::clamp needs. An
    // 80-character text with left margin 2 is pulled back to column 1.
    const int start = std::clamp(StartColumn(rule, length, left, right), 1, kLineWidth + 1 - length);
    return PadLine(std::string(size_t(start - 1), ' ') + std::string(text.substr(0, size_t(length))));
}

void KeyAlignLines(EditorState& ed, const KeyPress&) {
    HideCursor(ed);
    DrawCaptionedBox(ed, 30, 10, 49, 15, " הזזה "_cp862, 37);  // moving
    PickMenu menu;
    menu.count = 4;
    menu.column = 31;
    menu.row = 11;
    menu.normalAttribute = kWindowAttribute;
    menu.selectedAttribute = kSelectedAttribute;
    menu.start = 1;
    menu.entries = {
        std::string("       זכרמ       "_cp862),  // centre
        std::string(" םיילוש יפל זוכרמ "_cp862),  // centring by the margins
        std::string("       לאמש       "_cp862),  // left
        std::string("       ןימי       "_cp862),  // right
    };
    const int choice = PickList(ed, menu);
    ed.redrawAll = true;
    if (choice == 0) return;

    // The cast relies on the menu entries standing in the order of AlignRule's values, 1 to 4.
    const auto rule = static_cast<AlignRule>(choice);
    const int left = ed.hebrewMode ? ed.leftMarginHe : ed.leftMarginEn;
    const int right = ed.hebrewMode ? ed.rightMarginHe : ed.rightMarginEn;
    if (!ed.blockMarked) {
        AlignLineAt(ed, ed.currentLine, rule, left, right);
        return;
    }
    if (ed.blockEnd < ed.blockStart) return;  // the block's end is not set yet
    const int last = std::min(ed.blockEnd, ed.lineCount);
    for (int n = std::max(ed.blockStart, 1); n <= last; ++n) AlignLineAt(ed, n, rule, left, right);
}

}  // namespace qm
