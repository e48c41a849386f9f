// The pure parts of the renderer's row moves: costs, fingerprints, votes,
// the region chosen and the rows after a scroll.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "platform/machine.h"
#include "platform/terminal/row_moves.h"

namespace qm::term {
namespace {

// Visual cells: glyph in bits 0-7, foreground 8-11, background 12-15.
uint32_t Cell(char ch, int fg = 7, int bg = 1) { return uint32_t(uint8_t(ch)) | uint32_t(fg) << 8 | uint32_t(bg) << 12; }

// Cuts text at kColumns and pads shorter text with spaces in the same background, so a row always
// has the full width that the cost and print functions read through a bare pointer.
std::vector<uint32_t> Row(const std::string& text, int bg = 1) {
    std::vector<uint32_t> row(kColumns, Cell(' ', 7, bg));
    for (size_t i = 0; i < text.size() && i < size_t(kColumns); ++i) row[i] = Cell(text[i], 7, bg);
    return row;
}

// The expected costs are 8 for a run plus the bytes of the changed glyphs. Cells 10 and 14 share a
// run and the three unchanged cells between them add nothing: 8 + 1 + 1 = 10. Cells 10 and 15 need
// two runs: 9 + 9 = 18.
TEST(RowMoves, RepaintCostCountsGlyphBytesAndRuns) {
    struct Case {
        const char* name;
        std::vector<size_t> changed;
        char glyph;
        int cost;
    };
    const Case cases[] = {
        {"nothing", {}, '#', 0},
        {"one cell", {10}, '#', 9},
        {"two neighbours", {10, 11}, '#', 10},
        {"four cells apart stay one run", {10, 14}, '#', 10},
        {"five cells apart are two runs", {10, 15}, '#', 18},
        {"first and last cell", {0, 79}, '#', 18},
        {"Hebrew letters are two bytes each", {10, 11, 12}, char(0x80), 14},
        {"a box line is three", {10}, char(0xCD), 11},
    };
    const std::vector<uint32_t> have = Row("some text on a row");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> want = have;
        // The glyph must differ from what the text has at that column, or the cell would not count
        // as changed.
        for (size_t at : c.changed) want[at] = Cell(c.glyph);
        EXPECT_EQ(RepaintCost(want.data(), have.data()), c.cost);
    }
}

// The second argument is the cell the row was erased to. Blanks that match it are free, so "Hello"
// costs 8 + 5; a different background or an unknown cell makes every column count, blanks
// included.
TEST(RowMoves, ARowLeftBlankCostsItsGlyphs) {
    const std::vector<uint32_t> text = Row("Hello"), hebrew = Row("\x80\x81\x82"), blank = Row("");
    EXPECT_EQ(BlankCost(blank.data(), Cell(' ')), 0);
    EXPECT_EQ(BlankCost(text.data(), Cell(' ')), 8 + 5);
    EXPECT_EQ(BlankCost(hebrew.data(), Cell(' ')), 8 + 6);
    EXPECT_EQ(BlankCost(text.data(), Cell(' ', 7, 4)), 8 + kColumns);  // erased in another background
    EXPECT_EQ(BlankCost(blank.data(), kUnknownCell), 8 + kColumns);
}

TEST(RowMoves, PrintsProposeOnlyKnownRowsWithText) {
    const std::vector<uint32_t> text = Row("Left half text"), same = Row("Left half text"), blank = Row("", 4);
    std::vector<uint32_t> unknown = text;
    // Column 50 lies in the right half, so the left half must still give the same print as the
    // fully known row.
    unknown[50] = kUnknownCell;
    const RowPrint p = PrintOf(text.data()), q = PrintOf(same.data()), b = PrintOf(blank.data()),
                   u = PrintOf(unknown.data());
    EXPECT_NE(p.half[0], kNoHalf);
    EXPECT_EQ(p.half[0], q.half[0]);
    EXPECT_EQ(p.half[1], kNoHalf);  // blank right half
    EXPECT_EQ(b.half[0], kNoHalf);
    EXPECT_EQ(b.bg, 4);
    EXPECT_EQ(b.blanks, kColumns);
    EXPECT_EQ(u.half[0], p.half[0]);
    EXPECT_EQ(u.half[1], kNoHalf);
}

// A screen of distinct rows, and the same scrolled up by one: the vote goes
// to the shift, and the region is every row that moved.
TEST(RowMoves, AScrolledScreenVotesForItsShiftAndMovesItsRows) {
    const int rows = 10;
    std::vector<std::vector<uint32_t>> have, want;
    for (int r = 0; r < rows; ++r) {
        // The text is 12 + 40 + 4 = 56 characters long, so it reaches past column 40 and both
        // halves have something to print.
        std::string t = "row number " + std::to_string(r) + std::string(40, char('a' + r)) + "tail";
        have.push_back(Row(t));
    }
    want = have;
    // The end of the range is exclusive, so row 9 stays put like rows 0 and 1. Rows 2..7 get the
    // old rows 3..8, and old row 2 lands in row 8, where the next line replaces it.
    std::rotate(want.begin() + 2, want.begin() + 3, want.end() - 1);  // rows 2..8 scroll up
    want[8] = Row("a new row, typed in now, with a different text from the others over here");
    std::vector<RowPrint> wp, hp;
    std::vector<int> cost, moved(rows), blank;
    for (int r = 0; r < rows; ++r) {
        wp.push_back(PrintOf(want[size_t(r)].data()));
        hp.push_back(PrintOf(have[size_t(r)].data()));
        cost.push_back(RepaintCost(want[size_t(r)].data(), have[size_t(r)].data()));
        // Blank costs assume the erased cell has Row's default colours, 7 on 1.
        blank.push_back(BlankCost(want[size_t(r)].data(), Cell(' ')));
    }
    std::vector<int> votes;
    VoteShifts(wp, hp, cost, votes);
    ASSERT_EQ(votes.size(), size_t(2 * rows));
    // Votes are indexed by rows + shift, which leaves room for negative shifts: a shift up by one
    // is at 10 + 1 = 11.
    EXPECT_EQ(std::max_element(votes.begin(), votes.end()) - votes.begin(), rows + 1);
    // The cost of each row if it were painted over the row that a shift of 1 brings there. Rows
    // 2..7 drop from 49 (one run of 41 cells: the digit and 40 letters) to 0. Row 9 has no row
    // below it and keeps its initial 0.
    for (int r = 0; r + 1 < rows; ++r) moved[size_t(r)] = RepaintCost(want[size_t(r)].data(), have[size_t(r + 1)].data());
    const RegionMove m = BestRegion(1, cost, moved, blank);
    EXPECT_EQ(m.top, 2);
    // Row 8 belongs to the region though its text is new: its old content is the source for row 7.
    EXPECT_EQ(m.bottom, 8);
    EXPECT_GT(m.gain, 0);
    // Scrolled down instead, nothing fits as well.
    for (int r = 1; r < rows; ++r) moved[size_t(r)] = RepaintCost(want[size_t(r)].data(), have[size_t(r - 1)].data());
    EXPECT_LT(BestRegion(-1, cost, moved, blank).gain, m.gain);
}

// Both bounds are inclusive and a positive shift moves rows up. With 1..4 by 2, rows 1 and 2 take
// 3 and 4, rows 3 and 4 are filled, and rows 0 and 5 stay.
TEST(RowMoves, ScrollRowsMovesTheRegionAndFillsWhatItLeaves) {
    struct Case {
        int top, bottom, shift;
        std::vector<uint32_t> after;  // the first cell of each of 6 rows
    };
    // Must differ from the row numbers 0..5 stored in the cells, so that a filled row cannot pass
    // for a moved one.
    const uint32_t F = 99;
    const Case cases[] = {
        {0, 5, 1, {1, 2, 3, 4, 5, F}},
        {1, 4, 2, {0, 3, 4, F, F, 5}},
        {0, 5, -1, {F, 0, 1, 2, 3, 4}},
        {2, 5, -3, {0, 1, F, F, F, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.top << ".." << c.bottom << " by " << c.shift);
        const size_t row = kColumns;
        std::vector<uint32_t> cells(6 * row);
        for (size_t i = 0; i < cells.size(); ++i) cells[i] = uint32_t(i / row);
        ScrollRows(cells, c.top, c.bottom, c.shift, F);
        for (size_t r = 0; r < 6; ++r) {
            EXPECT_EQ(cells[r * row], c.after[r]) << "row " << r;
            // The last cell is checked too, so that a move or fill that stops short of the full
            // row width shows up.
            EXPECT_EQ(cells[r * row + row - 1], c.after[r]) << "row " << r;
        }
    }
}

}  // namespace
}  // namespace qm::term
