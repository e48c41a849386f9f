// A list scrolled in a box: the file chooser, the organisers, the block
// viewer and help all move through their items with the same keys. The
// moves are pure; drawing puts the rows shown into video memory.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace qm {

struct ScreenState;

// `count` items shown `rows` at a time: the selected item and the first one
// shown, both 0-based. Every move keeps the selection in view; with no items
// nothing moves.
struct ScrollList {
    int count = 0;
    int rows = 1;
    int selected = 0;
    int top = 0;
};

// How PgUp, PgDn, Home and End move the top. The lists differ here, and
// each keeps the way its users know.
enum class PageMove {
    Follow,  // only as far as the selection needs (the file chooser)
    Bottom,  // the selection lands on the bottom row, or as low as it can (the organisers)
    Scroll,  // as far as the selection moved, never past the last page (the block viewer)
};

// How a jump to an item (type-ahead, a search) shows it.
enum class JumpMove {
    ToTop,     // the item goes to the top row
    ToBottom,  // the item goes to the bottom row, or as low as it can
};

struct ScrollListRules {
    PageMove page = PageMove::Follow;
    JumpMove jump = JumpMove::ToTop;
    // ToTop only: whether an item already shown on the bottom row stays
    // there, and how many rows may stay empty under the last item before the
    // last page is shown instead.
    bool keepOnBottomRow = true;
    int blankRows = 0;
};

// Up and Down move one item, PgUp and PgDn a page (one row less than the
// box holds), Home and End to the ends. False for any other key.
bool ScrollListKey(ScrollList& list, uint8_t scan, const ScrollListRules& rules);

// Selects `item` (0 to count - 1) and brings it into view.
void ScrollListJump(ScrollList& list, int item, const ScrollListRules& rules);

// A list without a selection (help): the same keys move the top, a page as
// many rows as the box holds, never past the last page. False for any other
// key.
bool ScrollListTopKey(ScrollList& list, uint8_t scan);

// Where the rows go: the first row's first cell, the width each row's text
// is cut or padded to, and the attributes of an item and of a lit one.
struct ScrollListLook {
    int column = 1;
    int row = 1;
    int width = 1;
    uint8_t normal = 0x07;
    uint8_t lit = 0x70;
};

// Draws the rows shown: an item's text lit where `isLit` says (by default
// the selected item), rows past the last item blank.
void DrawScrollList(ScreenState& s, const ScrollList& list, const ScrollListLook& look,
                    const std::function<std::string(int item)>& text,
                    const std::function<bool(int item)>& isLit = nullptr);

}  // namespace qm
