// What decides which rows the terminal moves: pure functions over rows of
// visual cells (kColumns a row, as the renderer keeps them), so that each can be
// looked at alone.
#pragma once
#include <climits>
#include <cstdint>
#include <span>
#include <vector>

namespace qm::term {

constexpr uint32_t kUnknownCell = 0xFFFFFFFF;  // a cell the terminal may show anything in
constexpr uint64_t kNoHalf = 0;                // a row half that proposes no move

// What a move looks at in a row: fingerprints of its halves (kNoHalf for a
// blank half or one not known), and the background most of its blanks have.
struct RowPrint {
    uint64_t half[2] = {0, 0};
    int bg = 0, blanks = 0;
};
RowPrint PrintOf(const uint32_t* cells);

// About the bytes that bring the terminal's row `have` to `want`: each
// differing glyph in UTF-8, and a cursor move and colour for each run.
int RepaintCost(const uint32_t* want, const uint32_t* have);

// What the frame's row still costs once a move left the terminal's row
// filled with `blank` (a blank in its background, or kUnknownCell where
// the terminal erases in colours of its own).
int BlankCost(const uint32_t* want, uint32_t blank);

// Votes for shifts d (the frame's row r is the terminal's row r + d) by the
// matching halves of the rows whose cost is not 0; the vote for d is at
// votes[d + rows].
void VoteShifts(std::span<const RowPrint> want, std::span<const RowPrint> have, std::span<const int> cost,
                std::vector<int>& votes);

// The rows top..bottom that, scrolled by `shift` (deleting lines at top
// when > 0, inserting them when < 0), save the most: `cost` is each row's
// cost as it stands, `moved` its cost from the terminal's row r + shift
// (looked at only where that row exists), `blank` its cost once left blank.
// bottom < top when no region fits.
struct RegionMove {
    int gain = INT_MIN;
    int top = 0, bottom = -1;
};
RegionMove BestRegion(int shift, std::span<const int> cost, std::span<const int> moved, std::span<const int> blank);

// The rows as the terminal shows them after that scroll; rows it leaves
// empty hold `fill`.
void ScrollRows(std::span<uint32_t> cells, int top, int bottom, int shift, uint32_t fill);

}  // namespace qm::term
