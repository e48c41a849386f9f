/*
 * Moves a selection, or the top row alone, through a list and draws the rows in view. The key
 * functions change only the caller's ScrollList and report whether the key was theirs; painting is
 * a separate call to DrawScrollList afterwards.
 */
#include "editor/view/scroll_list.h"

#include <algorithm>

#include "common/screen.h"
#include "common/screen_state.h"
#include "platform/scan_codes.h"

namespace qm {

namespace {

// The highest top that still fills the box, or 0 when all items fit: 64 items in 18 rows give 46.
int LastTop(const ScrollList& l) { return std::max(0, l.count - l.rows); }

// Moves the top only when the selection has left the box: with 10 rows and top 0, selecting item
// 10 makes the top 1.
void Follow(ScrollList& l) {
    if (l.selected < l.top) l.top = l.selected;
    else if (l.selected > l.top + l.rows - 1) l.top = l.selected - l.rows + 1;
}

// The selection `by` items on, held to the list; the top as `how` says.
void MoveBy(ScrollList& l, int by, PageMove how) {
    const int from = l.selected;
    l.selected = std::clamp(from + by, 0, l.count - 1);
    switch (how) {
        case PageMove::Follow:
            Follow(l);
            break;
        case PageMove::Bottom:
            l.top = std::max(0, l.selected - l.rows + 1);
            break;
        case PageMove::Scroll:
            l.top = std::clamp(l.top + (l.selected - from), 0, LastTop(l));
            break;
    }
}

}  // namespace

bool ScrollListKey(ScrollList& list, uint8_t scan, const ScrollListRules& rules) {
    const int page = std::max(1, list.rows - 1);
    int by = 0;
    PageMove how = rules.page;
    switch (scan) {
        case kScanUp: by = -1, how = PageMove::Follow; break;
        case kScanDown: by = 1, how = PageMove::Follow; break;
        case kScanPageUp: by = -page; break;
        case kScanPageDown: by = page; break;
        // A step of the whole count overshoots from anywhere, and the clamp in MoveBy turns it
        // into the first or last item.
        case kScanHome: by = -list.count; break;
        case kScanEnd: by = list.count; break;
        default: return false;
    }
    if (list.count > 0) MoveBy(list, by, how);
    return true;
}

void ScrollListJump(ScrollList& list, int item, const ScrollListRules& rules) {
    list.selected = item;
    if (rules.jump == JumpMove::ToBottom) {
        list.top = std::max(0, item - list.rows + 1);
        return;
    }
    const int kept = rules.keepOnBottomRow ? list.rows : list.rows - 1;
    if (item >= list.top && item < list.top + kept) return;
    list.top = item;
    // Jumping to item 15 of 20 in 10 rows would leave 5 rows empty; with blankRows 0 the top goes
    // back to 10.
    if (list.top + list.rows - list.count > rules.blankRows) list.top = LastTop(list);
}

bool ScrollListTopKey(ScrollList& list, uint8_t scan) {
    int top = list.top;
    switch (scan) {
        case kScanUp: --top; break;
        case kScanDown: ++top; break;
        case kScanPageUp: top -= list.rows; break;
        case kScanPageDown: top += list.rows; break;
        case kScanHome: top = 0; break;
        case kScanEnd: top = LastTop(list); break;
        default: return false;
    }
    list.top = std::clamp(top, 0, LastTop(list));
    return true;
}

void DrawScrollList(ScreenState& s, const ScrollList& list, const ScrollListLook& look,
                    const std::function<std::string(int item)>& text, const std::function<bool(int item)>& isLit) {
    for (int r = 0; r < list.rows; ++r) {
        const int i = list.top + r;
        std::string row;
        s.textAttribute = look.normal;
        if (i < list.count) {
            row = text(i);
            if (isLit ? isLit(i) : i == list.selected) s.textAttribute = look.lit;
        }
        // Cuts or pads to the full width, so that each row covers what was drawn there before.
        row.resize(size_t(look.width), ' ');
        PutText(s, row, look.column, look.row + r);
    }
}

}  // namespace qm
