// The scrolling list: its moves for n items in h rows under each list's
// rules, and the rows it draws.
#include "editor/view/scroll_list.h"

#include <gtest/gtest.h>

#include <string>

#include "common/screen.h"
#include "common/screen_state.h"
#include "platform/headless.h"
#include "platform/scan_codes.h"

namespace qm {
namespace {

// The rules of the lists that use it.
constexpr ScrollListRules kFollow{PageMove::Follow, JumpMove::ToTop, false, 1};  // file chooser
// The two values left out here fall to the defaults of ScrollListRules.
constexpr ScrollListRules kBottom{PageMove::Bottom, JumpMove::ToBottom};         // organisers
// The third value lets a jump target that already stands on the bottom row stay there; the fourth
// is how many blank rows a jump may leave under the last item. With true the viewer keeps top 0
// for item 21 in 22 rows, while the chooser, with false, brings item 15 in 16 rows to the top.
constexpr ScrollListRules kScroll{PageMove::Scroll, JumpMove::ToTop, true, 2};   // block viewer

// Items count from 0, so the last one is n - 1 and the bottom row shows item top + h - 1. The
// tables fill the fields by position, so a field added or moved here changes the meaning of their
// rows.
struct Case {
    const char* what;
    ScrollListRules rules;
    int n, h, selected, top;
    uint8_t scan;
    int wantSelected, wantTop;
};

TEST(ScrollList, KeysMoveTheSelectionAndTheTop) {
    // With a selection, a page is h - 1 items. PgDn from 5 in 16 rows gives 5 + 15 = 20 under
    // Follow, and the top goes to 20 - 15 = 5, just far enough to show it. Scroll adds the step to
    // both: selection 4 to 25, top 0 to 21. The last page starts at n - h, or at 0 when the items
    // are fewer than the rows.
    const Case cases[] = {
        // Up and Down are the same in every list: the top follows by one.
        {"down within the box", kFollow, 24, 16, 3, 0, kScanDown, 4, 0},
        {"down off the bottom row", kBottom, 24, 16, 15, 0, kScanDown, 16, 1},
        {"down at the last item", kScroll, 24, 16, 23, 8, kScanDown, 23, 8},
        {"up off the top row", kScroll, 24, 16, 5, 5, kScanUp, 4, 4},
        {"up at the first item", kFollow, 24, 16, 0, 0, kScanUp, 0, 0},
        {"no items: nothing moves", kBottom, 0, 18, 0, 0, kScanPageDown, 0, 0},
        {"fewer items than rows: End", kScroll, 5, 16, 0, 0, kScanEnd, 4, 0},

        // The chooser's top moves only as far as the selection needs.
        {"follow: PgDn from the top row lands on the bottom row", kFollow, 40, 16, 0, 0, kScanPageDown, 15, 0},
        {"follow: PgDn from inside", kFollow, 40, 16, 5, 0, kScanPageDown, 20, 5},
        {"follow: PgDn near the end", kFollow, 24, 16, 20, 8, kScanPageDown, 23, 8},
        {"follow: PgUp lands on the top row", kFollow, 40, 16, 30, 15, kScanPageUp, 15, 15},
        {"follow: PgUp near the start", kFollow, 40, 16, 10, 8, kScanPageUp, 0, 0},
        {"follow: End keeps a top that shows the last item", kFollow, 24, 16, 20, 9, kScanEnd, 23, 9},
        {"follow: End from the start", kFollow, 24, 16, 0, 0, kScanEnd, 23, 8},
        {"follow: Home", kFollow, 24, 16, 23, 8, kScanHome, 0, 0},

        // The organisers leave the selection on the bottom row.
        {"bottom: PgDn from the top row", kBottom, 30, 18, 0, 0, kScanPageDown, 17, 0},
        {"bottom: PgDn from inside", kBottom, 30, 18, 5, 0, kScanPageDown, 22, 5},
        {"bottom: PgUp", kBottom, 30, 18, 29, 12, kScanPageUp, 12, 0},
        {"bottom: PgUp far down", kBottom, 60, 18, 50, 40, kScanPageUp, 33, 16},
        {"bottom: End shows the last page", kBottom, 30, 18, 20, 12, kScanEnd, 29, 12},
        {"bottom: Home", kBottom, 30, 18, 29, 12, kScanHome, 0, 0},

        // The viewer moves the lines shown with the selection.
        {"scroll: PgDn keeps the selection's row", kScroll, 100, 22, 4, 0, kScanPageDown, 25, 21},
        {"scroll: PgDn stops at the last page", kScroll, 40, 22, 4, 0, kScanPageDown, 25, 18},
        {"scroll: PgDn near the end, blank rows shown", kScroll, 40, 22, 30, 21, kScanPageDown, 39, 18},
        {"scroll: PgUp", kScroll, 100, 22, 50, 40, kScanPageUp, 29, 19},
        {"scroll: PgUp near the start", kScroll, 100, 22, 10, 5, kScanPageUp, 0, 0},
        {"scroll: End", kScroll, 40, 22, 3, 0, kScanEnd, 39, 18},
        {"scroll: Home", kScroll, 40, 22, 39, 18, kScanHome, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScrollList list{c.n, c.h, c.selected, c.top};
        // True means the key is one of the list's, not that something moved: Down on the last item
        // and PgDn in an empty list return it too.
        EXPECT_TRUE(ScrollListKey(list, c.scan, c.rules));
        EXPECT_EQ(list.selected, c.wantSelected);
        EXPECT_EQ(list.top, c.wantTop);
        // A key may change the selection and the top, but not the size of the list or of its box.
        EXPECT_EQ(list.count, c.n);
        EXPECT_EQ(list.rows, c.h);
    }
    ScrollList list{24, 16, 3, 0};
    // A key that is no move of the list returns false and leaves the selection, so a caller can
    // tell it from a move that had nowhere to go.
    EXPECT_FALSE(ScrollListKey(list, kScanEnter, kFollow));
    EXPECT_FALSE(ScrollListKey(list, kScanLeft, kFollow));
    EXPECT_EQ(list.selected, 3);
}

// ToTop puts a target outside the box on the top row, unless that leaves too many blank rows; then
// the last page is shown. Item 81 of 100 in 22 rows would leave three, so the top becomes 100 - 22
// = 78. ToBottom takes the target less h - 1, but not below 0: 25 - 17 = 8, while item 3 gives 0.
TEST(ScrollList, AJumpShowsTheItemByEachListsRule) {
    // `scan` unused; the item jumped to stands in wantSelected.
    const Case cases[] = {
        {"chooser: shown above the bottom row, the top stays", kFollow, 31, 16, 0, 0, 0, 14, 0},
        {"chooser: on the bottom row it goes to the top", kFollow, 31, 16, 0, 0, 0, 15, 15},
        {"chooser: one blank row is allowed", kFollow, 31, 16, 0, 0, 0, 16, 16},
        {"chooser: two are not: the last page", kFollow, 31, 16, 0, 0, 0, 17, 15},
        {"chooser: above the top", kFollow, 31, 16, 10, 10, 0, 3, 3},
        {"viewer: the bottom row is kept", kScroll, 40, 22, 0, 0, 0, 21, 0},
        {"viewer: below the box, near the end: the last page", kScroll, 40, 22, 0, 0, 0, 22, 18},
        {"viewer: two blank rows are allowed", kScroll, 100, 22, 0, 0, 0, 80, 80},
        {"viewer: three are not", kScroll, 100, 22, 0, 0, 0, 81, 78},
        {"viewer: above the top", kScroll, 40, 22, 18, 18, 0, 5, 5},
        {"organiser: to the bottom row", kBottom, 30, 18, 0, 0, 0, 25, 8},
        {"organiser: near the start, as low as it can", kBottom, 30, 18, 20, 12, 0, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScrollList list{c.n, c.h, c.selected, c.top};
        // The wanted selection goes in as the target, so the check after it says that the jump
        // selects exactly the item asked for.
        ScrollListJump(list, c.wantSelected, c.rules);
        EXPECT_EQ(list.selected, c.wantSelected);
        EXPECT_EQ(list.top, c.wantTop);
    }
}

// PgDn from 30 would reach 48 and is held at 46. PgUp from 19 lands on 1; a step of h - 1, as with
// a selection, would give 2.
TEST(ScrollList, WithoutASelectionTheKeysMoveTheTop) {
    // 64 lines in 18 rows: the last top is 46; a page is all 18 rows.
    const struct {
        uint8_t scan;
        int top, want;
    } cases[] = {
        {kScanDown, 0, 1},      {kScanDown, 46, 46},  {kScanUp, 0, 0},    {kScanUp, 20, 19},
        {kScanPageDown, 0, 18}, {kScanPageDown, 30, 46}, {kScanPageUp, 19, 1}, {kScanPageUp, 18, 0},
        {kScanEnd, 3, 46},      {kScanHome, 30, 0},
    };
    for (const auto& c : cases) {
        // Without the cast the scan code, a uint8_t, would be printed as a character.
        SCOPED_TRACE(testing::Message() << "scan " << int(c.scan) << " from " << c.top);
        ScrollList list{64, 18, 0, c.top};
        EXPECT_TRUE(ScrollListTopKey(list, c.scan));
        EXPECT_EQ(list.top, c.want);
    }
    ScrollList list{64, 18, 0, 5};
    EXPECT_FALSE(ScrollListTopKey(list, kScanEnter));
    EXPECT_EQ(list.top, 5);
}

TEST(ScrollList, DrawsTheRowsShownCutAndPaddedWithBlanksPastTheEnd) {
    HeadlessMachine m;
    ScreenState s(m);
    // The field starts in column 3 of row 2 and is 6 cells wide; 0x1F is the attribute of plain
    // rows, 0x70 that of lit ones.
    const ScrollListLook look{3, 2, 6, 0x1F, 0x70};
    const std::string items[] = {"i0", "long item", "i2", "i3"};
    // The index is not checked, so drawing must not ask for the text of a row past the last item.
    auto text = [&items](int i) { return items[i]; };
    // The marks cover columns 1 to 12, wider than the field on both sides, so a cell written
    // outside it shows.
    for (int r = 2; r <= 6; ++r) PutText(s, std::string(12, '#'), 1, r);
    // Items 1 to 3 of four, item 2 selected, in five rows.
    DrawScrollList(s, {4, 5, 2, 1}, look, text);
    const std::string rows[] = {"long i", "i2    ", "i3    ", "      ", "      "};
    // Row r shows item 1 + r, so r == 1 is the selected item 2, and rows 3 and 4 lie past the end.
    for (int r = 0; r < 5; ++r) {
        SCOPED_TRACE(r);
        // RowBytes offsets count from 0 and Attr columns from 1: offset 2 is column 3, the field's
        // first cell, and column 8 is its last.
        EXPECT_EQ(m.RowBytes(2 + r).substr(2, 6), rows[r]);
        EXPECT_EQ(m.Attr(3, 2 + r), r == 1 ? 0x70 : 0x1F);
        EXPECT_EQ(m.Attr(8, 2 + r), r == 1 ? 0x70 : 0x1F);
        EXPECT_EQ(m.RowBytes(2 + r).substr(0, 2) + m.RowBytes(2 + r).substr(8, 4), "######") << "nothing outside";
    }
    // A caller's own test of what is lit replaces the selection.
    DrawScrollList(s, {4, 5, 2, 1}, look, text, [](int i) { return i != 2; });
    // The test is true for items 1 and 3, and would be for 4 as well, but row 5 has no item and
    // keeps the plain attribute.
    EXPECT_EQ(m.Attr(3, 2), 0x70);
    EXPECT_EQ(m.Attr(3, 3), 0x1F);
    EXPECT_EQ(m.Attr(3, 4), 0x70);
    EXPECT_EQ(m.Attr(3, 5), 0x1F) << "a blank row is never lit";
}

}  // namespace
}  // namespace qm
