/*
 * Finds and applies vertical moves of screen rows that save output bytes over repainting. PrintOf
 * fingerprints each half of a row, and VoteShifts matches the fingerprints of wanted and present
 * rows to count likely shifts. BestRegion then weighs one shift over all rows, using costs of the
 * kind RepaintCost and BlankCost estimate, and returns the region that gains most. ScrollRows
 * performs such a move on an array of cells. A cell is 32 bits, with the glyph in the low byte and
 * the background in bits 12 to 15.
 */
#include "platform/terminal/row_moves.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "platform/cp862.h"
#include "platform/machine.h"

namespace qm::term {
namespace {

// About the bytes a run of changed cells costs with its first ASCII glyph:
// a cursor move and a colour.
constexpr int kRunCost = 9;

// Bytes of each glyph in UTF-8: a Hebrew letter is two, a box line three.
const std::array<uint8_t, 256>& GlyphBytes() {
    // Built once, on the first call, and shared by both cost functions.
    static const std::array<uint8_t, 256> table = [] {
        std::array<uint8_t, 256> t{};
        for (size_t b = 0; b < 256; ++b) {
            std::string s;
            AppendUtf8(s, kCp862ToUnicode[b]);
            t[b] = uint8_t(s.size());
        }
        return t;
    }();
    return table;
}

}  // namespace

RowPrint PrintOf(const uint32_t* cells) {
    RowPrint info;
    for (int half = 0; half < 2; ++half) {
        const uint32_t* p = cells + half * (kColumns / 2);
        // same stays true only if one cell value fills the whole half. Such a half is ignored when
        // its glyph is a space; one filled with another glyph still gets a fingerprint.
        bool unknown = false, same = true;
        uint64_t h = 1469598103934665603ull;
        for (int i = 0; i < kColumns / 2; i += 2) {
            h = (h ^ (p[i] | uint64_t(p[i + 1]) << 32)) * 1099511628211ull;
            unknown |= (p[i] == kUnknownCell) | (p[i + 1] == kUnknownCell);
            same &= (p[i] == p[0]) & (p[i + 1] == p[0]);
        }
        // A blank half or one not known proposes nothing.
        info.half[half] = unknown || (same && (p[0] & 0xFF) == 0x20) ? kNoHalf : h | 1;
    }
    // Every other cell is enough for an estimate.
    int count[16] = {};
    // Counts blanks by background colour. The sample is doubled below, so 30 sampled blanks count
    // as 60; on a tie the lowest colour number wins.
    for (int c = 0; c < kColumns; c += 2) count[cells[c] >> 12 & 15] += (cells[c] & 0xFF) == 0x20;
    info.bg = int(std::max_element(count, count + 16) - count);
    info.blanks = 2 * count[info.bg];
    return info;
}

// Estimated bytes to turn have into want; 0 exactly when the rows are equal. The start value of
// lastDiff makes the first difference open a run.
int RepaintCost(const uint32_t* want, const uint32_t* have) {
    const std::array<uint8_t, 256>& bytes = GlyphBytes();
    int d = 0, lastDiff = -100;
    static_assert(kColumns % 8 == 0);
    for (int c = 0; c < kColumns; c += 8) {
        uint64_t differ = 0;  // eight cells at a time: most are alike
        for (int j = 0; j < 8; j += 2) {
            uint64_t a, b;
            std::memcpy(&a, want + c + j, 8);
            std::memcpy(&b, have + c + j, 8);
            differ |= a ^ b;
        }
        if (!differ) continue;
        for (int k = c; k < c + 8; ++k)
            if (want[k] != have[k]) {
                // A change at most four columns after the last joins its run, and the gap is not
                // charged. ASCII changes at columns 10, 11 and 14 cost 9 + 1 + 1 = 11; one more at
                // 20 opens a new run and adds 9. Runs carry over the eight-cell blocks.
                d += (k - lastDiff > 4 ? kRunCost - 1 : 0) + bytes[want[k] & 0xFF];
                lastDiff = k;
            }
    }
    return d;
}

// The same estimate as RepaintCost, against a row filled with one blank cell value.
int BlankCost(const uint32_t* want, uint32_t blank) {
    const std::array<uint8_t, 256>& bytes = GlyphBytes();
    int d = 0, lastDiff = -100;
    for (int c = 0; c < kColumns; ++c)
        if (want[c] != blank) {
            d += (c - lastDiff > 4 ? kRunCost - 1 : 0) + bytes[want[c] & 0xFF];
            lastDiff = c;
        }
    return d;
}

void VoteShifts(std::span<const RowPrint> want, std::span<const RowPrint> have, std::span<const int> cost,
                std::vector<int>& votes) {
    const int rows = int(want.size());
    // Slot from - r + rows holds the votes for a shift, positive when content moves up. With 25
    // rows, wanted row 4 found at row 7 votes in slot 28, a shift of 3.
    votes.assign(size_t(rows) * 2, 0);
    // The terminal's row halves by fingerprint: chains in a small open table.
    constexpr size_t kSlots = 256;
    std::array<int16_t, kSlots> head;
    head.fill(-1);
    // Left unset: an entry is read only after being linked from head, which writes it first.
    std::array<int16_t, 2 * 64> next;
    // The shift by 56 leaves eight bits, matching the 256 slots; the two must change together.
    const auto slot = [](uint64_t h, size_t half) { return size_t((h ^ half) * 0x9E3779B97F4A7C15ull >> 56); };
    const int indexed = std::min(rows, 64);
    for (int from = 0; from < indexed; ++from)
        for (size_t half = 0; half < 2; ++half) {
            uint64_t h = have[size_t(from)].half[half];
            if (h == kNoHalf) continue;
            size_t at = slot(h, half);
            next[size_t(from) * 2 + half] = head[at];
            head[at] = int16_t(from * 2 + int(half));
        }
    for (int r = 0; r < rows; ++r) {
        if (cost[size_t(r)] == 0) continue;
        for (size_t half = 0; half < 2; ++half) {
            uint64_t h = want[size_t(r)].half[half];
            if (h == kNoHalf) continue;
            for (int e = head[slot(h, half)]; e >= 0; e = next[size_t(e)]) {
                int from = e / 2;
                // Different halves can share a slot, so the side and the full fingerprint are
                // compared again.
                if (size_t(e % 2) == half && from != r && have[size_t(from)].half[half] == h)
                    ++votes[size_t(from - r + rows)];
            }
        }
    }
}

// Each destination row gains cost - moved, each vacated row cost - blank. With four rows, shift 1,
// cost 20, moved 0 and blank 5 throughout, rows 0..2 gain 60 and the vacated row 15, so the result
// is 75 for region 0..3. The gain can be negative, so the caller must check it.
RegionMove BestRegion(int shift, std::span<const int> cost, std::span<const int> moved, std::span<const int> blank) {
    const int rows = int(cost.size()), d = shift, k = d > 0 ? d : -d;
    // Gains of rows left blank, as prefix sums: b+1..b+k scrolling up, a-k..a-1 scrolling down.
    std::vector<int> vacatedGain(size_t(rows) + 1);
    for (int r = 0; r < rows; ++r)
        vacatedGain[size_t(r) + 1] = vacatedGain[size_t(r)] + cost[size_t(r)] - blank[size_t(r)];
    auto vac = [&](int from, int to) { return vacatedGain[size_t(to)] - vacatedGain[size_t(from)]; };
    // The run of destination rows a..b that gains most.
    int first = d > 0 ? 0 : k, last = d > 0 ? rows - 1 - k : rows - 1;
    int sum = 0, best = INT_MIN, a = 0, b = -1, bestStart = INT_MIN, start = first;
    for (int r = first; r <= last; ++r) {
        // sum: gains of rows first..r-1; bestStart: the best a <= r so far.
        int atStart = -sum + (d > 0 ? 0 : vac(r - k, r));
        // Keeping the best start seen so far finds the best run in one pass, without trying every
        // pair of ends.
        if (atStart > bestStart) {
            bestStart = atStart;
            start = r;
        }
        sum += cost[size_t(r)] - moved[size_t(r)];
        int total = sum + bestStart + (d > 0 ? vac(r + 1, r + 1 + k) : 0);
        if (total > best) {
            best = total;
            a = start;
            b = r;
        }
    }
    // No destination row exists when the shift is as large as the screen.
    if (b < a) return {};
    // The region returned includes the vacated rows, below the run for an upward move and above it
    // for a downward one.
    return {best, d > 0 ? a : a - k, d > 0 ? b + k : b};
}

// top and bottom are 0-based and inclusive, and the shift must not exceed the region's height. For
// rows 2..10 and shift 3, rows 5..10 move to 2..7 and rows 8..10 are filled.
void ScrollRows(std::span<uint32_t> cells, int top, int bottom, int shift, uint32_t fill) {
    uint32_t* base = cells.data();
    int k = shift > 0 ? shift : -shift;
    int vacated = shift > 0 ? bottom - k + 1 : top;
    // Source and target overlap, so the copy direction follows the move; the other order would
    // overwrite rows not yet copied.
    if (shift > 0)
        std::move(base + size_t(top + k) * kColumns, base + size_t(bottom + 1) * kColumns, base + size_t(top) * kColumns);
    else
        std::move_backward(base + size_t(top) * kColumns, base + size_t(bottom + 1 - k) * kColumns, base + size_t(bottom + 1) * kColumns);
    std::fill(base + size_t(vacated) * kColumns, base + size_t(vacated + k) * kColumns, fill);
}

}  // namespace qm::term
