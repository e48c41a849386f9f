#include "platform/terminal/screen_renderer.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/cp862.h"
#include "platform/machine.h"

namespace qm::term {
namespace {

constexpr uint32_t kUnknown = kUnknownCell;
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // DOS colour order -> ANSI order
// Unchanged cells between two changes are rewritten when that is shorter
// than moving the cursor; beyond this many a move always is.
constexpr int kMaxGap = 8;
// About the bytes a run of changed cells costs besides its glyphs: a cursor
// move and a colour.
constexpr int kRunCost = 9;
// Rows that cost more than this to paint are worth moving.
constexpr int kMuchPainting = 2 * kRunCost;
// Frames with more runs of changed cells than this are painted row by row
// rather than in the order that is cheapest from run to run.
constexpr size_t kMaxOrderedRuns = 40;
// Frames with at most this many runs are painted in the order cheapest in all.
constexpr size_t kMaxSearchedRuns = 5;
// Frames of at most this many changed rows, on a screen of at most
// kMaxSmallFrameScreen rows, are painted both with their shifts first and
// with the shifted rows last.
constexpr int kMaxShiftedLastRows = 4;
constexpr int kMaxSmallFrameScreen = 64;
// A run of changed blanks at least this long is erased (ECH) rather than written.
constexpr int kEraseMin = 9;
// What moving rows or cells costs in bytes, about: a cursor move and the
// insert or delete; setting a scrolling region costs as much again.
constexpr int kMoveCost = 8;
// Frames larger than this may reach the terminal in more than one read: they
// go in synchronized-update brackets, or with the cursor hidden while drawing.
constexpr size_t kLargeFrame = 1024;

struct GlyphTable {
    std::array<std::array<char, 4>, 256> bytes{};
    std::array<uint8_t, 256> len{};
    // Glyphs some terminals may draw two cells wide (box drawing, symbols):
    // after one, the cursor's column is set absolutely.
    std::array<bool, 256> ambiguous{};
};

const GlyphTable& Glyphs() {
    static const GlyphTable table = [] {
        GlyphTable t;
        for (int b = 0; b < 256; ++b) {
            std::string s;
            AppendUtf8(s, kCp862ToUnicode[size_t(b)]);
            t.len[size_t(b)] = uint8_t(s.size());
            std::copy(s.begin(), s.end(), t.bytes[size_t(b)].begin());
            t.ambiguous[size_t(b)] = !((b >= 0x20 && b < 0x7F) || (b >= 0x80 && b <= 0x9A));
        }
        return t;
    }();
    return table;
}

bool IsBlank(uint8_t c) { return c == 0x20 || c == 0x00 || c == 0xFF; }

// Whether two visual cells are written with the same colours: a blank shows
// only its background.
bool SameColours(uint32_t a, uint32_t b) {
    if ((a ^ b) & 0xF000u) return false;
    bool blankA = (a & 0xFF) == 0x20 || (a & 0xFF) == 0xFF, blankB = (b & 0xFF) == 0x20 || (b & 0xFF) == 0xFF;
    return blankA || blankB || ((a ^ b) & 0x10F00u) == 0;
}

// The first column from `c` on where the rows differ, 80 when none.
int FirstDifference(const uint32_t* a, const uint32_t* b, int c) {
    if (c & 1) {
        if (a[c] != b[c]) return c;
        ++c;
    }
    for (; c < kColumns; c += 2) {
        uint64_t x, y;  // two cells at a time: most are alike
        std::memcpy(&x, a + c, 8);
        std::memcpy(&y, b + c, 8);
        if (x != y) return a[c] != b[c] ? c : c + 1;
    }
    return kColumns;
}

// What a cell looks like: glyph, colours, blinking. Blanks show only their
// background, so their foreground is left out of the comparison.
uint32_t Visual(uint8_t ch, uint8_t attr, bool blink) {
    // Bits: glyph 0-7, foreground 8-11, background 12-15, blinking 16.
    uint32_t a = blink ? uint32_t(attr & 0x7F) | uint32_t(attr >> 7) << 8 : attr;
    if (IsBlank(ch)) return (ch ? ch : 0x20u) | (a & 0x70u) << 8 | (blink ? 0u : (a & 0x80u) << 8);
    return ch | a << 8;
}

uint32_t* RowOf(std::vector<uint32_t>& cells, int r) { return cells.data() + size_t(r) * kColumns; }

void AppendNumber(std::string& out, int n) {
    char buf[12];
    int len = 0;
    do {
        buf[len++] = char('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (len > 0) out += buf[--len];
}

void AppendCup(std::string& out, int row, int col) {
    out += "\x1b[";
    if (row != 1 || col != 1) AppendNumber(out, row);
    if (col != 1) {
        out += ';';
        AppendNumber(out, col);
    }
    out += 'H';
}

// CSI n f, n left out when it is 1.
void AppendCsi(std::string& out, int n, char final) {
    out += "\x1b[";
    if (n != 1) AppendNumber(out, n);
    out += final;
}

}  // namespace

const std::array<uint32_t, 16> kVgaColours = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

const std::array<uint8_t, 16> kVgaColours256 = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};

bool DrawsPaletteColours(std::string_view term, std::string_view version, bool namedByEnvironment) {
    if (namedByEnvironment || !version.empty()) return true;
    return term.find("256col") != std::string_view::npos || term.find("direct") != std::string_view::npos;
}

CursorShape ShapeFromScanLines(int first, int last) {
    (void)last;
    if (first & 0x20) return CursorShape::Hidden;
    return (first & 0x1F) <= 3 ? CursorShape::Block : CursorShape::Underline;
}

void ScreenRenderer::SetCaps(const TerminalCaps& caps) {
    caps_ = caps;
    Invalidate();
}

void ScreenRenderer::Invalidate() {
    std::fill(shadow_.begin(), shadow_.end(), kUnknown);
    std::fill(haveInfoOk_.begin(), haveInfoOk_.end(), 0);
    lastValid_ = false;
    clear_ = true;
    fg_ = bg_ = blinking_ = -1;
    atRow_ = atCol_ = -1;
    colExact_ = false;
    marginsKnown_ = false;
    shapeKnown_ = false;
    visible_ = -1;
}

void ScreenRenderer::AppendAttribute(std::string& out, int fg, int bg, bool blinking) {
    if (eraseColours_.out == &out && fg != fg_ && bg == bg_ && int(blinking) == blinking_) {
        // The foreground joins the erase colours set before the row move.
        EraseColours e = eraseColours_;
        eraseColours_.out = nullptr;
        const int eraseBg = bg_, eraseBlinking = blinking_;
        fg_ = e.fg;
        bg_ = e.bg;
        blinking_ = e.blinking;
        std::string joined;
        AppendAttribute(joined, fg, eraseBg, eraseBlinking == 1);
        out.replace(e.at, e.length, joined);
        return;
    }
    // Written straight into `out`: a frame sets colours often, and the
    // 256-colour form is too long for a short string's own buffer.
    const size_t mark = out.size();
    out += "\x1b[";
    const size_t params = out.size();
    auto separate = [&] {
        if (out.size() > params) out += ';';
    };
    auto colour = [&](bool back, int c) {
        separate();
        if (caps_.truecolor) {
            uint32_t rgb = kVgaColours[size_t(c)];
            out += back ? "48;2;" : "38;2;";
            AppendNumber(out, int(rgb >> 16));
            out += ';';
            AppendNumber(out, int(rgb >> 8 & 0xFF));
            out += ';';
            AppendNumber(out, int(rgb & 0xFF));
        } else if (caps_.palette256) {
            out += back ? "48;5;" : "38;5;";
            AppendNumber(out, kVgaColours256[size_t(c)]);
        } else {
            AppendNumber(out, (back ? (c < 8 ? 40 : 100) : (c < 8 ? 30 : 90)) + kAnsi[c & 7]);
        }
    };
    if (blinking_ < 0) {
        separate();
        out += '0';
        fg_ = bg_ = -1;
        blinking_ = 0;
    }
    if (blinking && blinking_ != 1) {
        separate();
        out += '5';
    }
    if (!blinking && blinking_ == 1) {
        separate();
        out += "25";
    }
    if (fg != fg_) colour(false, fg);
    if (bg != bg_) colour(true, bg);
    fg_ = fg;
    bg_ = bg;
    blinking_ = blinking ? 1 : 0;
    if (out.size() == params) {
        out.resize(mark);
        return;
    }
    out += 'm';
}

void ScreenRenderer::AppendCursorShape(std::string& out, CursorShape shape) {
    if (caps_.linuxConsole) out += shape == CursorShape::Block ? "\x1b[?6c" : "\x1b[?2c";
    else out += shape == CursorShape::Block ? "\x1b[1 q" : "\x1b[3 q";
    shapeShown_ = shape;
    shapeKnown_ = true;
}

uint32_t ScreenRenderer::BlankOf(int bg) const { return 0x20u | uint32_t(bg) << 12; }

void ScreenRenderer::AppendCell(std::string& out, uint32_t v) {
    auto ch = uint8_t(v & 0xFF);
    int fg = int(v >> 8 & 15), bg = int(v >> 12 & 15);
    bool blinking = (v >> 16) & 1;
    if (ch == 0x20 || ch == 0xFF) {
        // A blank needs only its background.
        AppendEraseColour(out, bg);
    } else if (fg != fg_ || bg != bg_ || int(blinking) != blinking_) {
        AppendAttribute(out, fg, bg, blinking);
    }
    const GlyphTable& glyphs = Glyphs();
    out.append(glyphs.bytes[ch].data(), glyphs.len[ch]);
    if (eraseColours_.out == &out) eraseColours_.out = nullptr;
}

void ScreenRenderer::AppendEraseColour(std::string& out, int bg) {
    if (bg != bg_ || blinking_ < 0) AppendAttribute(out, fg_ >= 0 ? fg_ : 7, bg, blinking_ == 1);
}

void ScreenRenderer::AppendMove(std::string& out, int row, int col) const { Move(&out, row, col); }

int ScreenRenderer::MoveLength(int row, int col) const { return Move(nullptr, row, col); }

int ScreenRenderer::Move(std::string* out, int row, int col) const {
    // A part of a move: a CSI sequence (final, parameter), or a control
    // character sent `n` times (CR, LF, BS), or nothing.
    struct Part {
        char final = 0, control = 0;
        int n = 1;
        int Length() const { return final ? 3 + (n != 1 ? Digits(n) : 0) : control ? n : 0; }
        void Append(std::string& s) const {
            if (final) AppendCsi(s, n, final);
            else if (control) s.append(size_t(n), control);
        }
        static int Digits(int v) { return v < 10 ? 1 : v < 100 ? 2 : 3; }
    };
    int cupLength = 3 + (row != 0 || col != 0 ? Part::Digits(row + 1) : 0) + (col != 0 ? 1 + Part::Digits(col + 1) : 0);
    Part bestV, bestH;
    int best = cupLength;
    bool cup = true;
    if (atRow_ >= 0) {
        Part vertical[4], horizontal[4];
        int nv = 0, nh = 0;
        bool lineFeeds = false;
        if (atRow_ == row) {
            nv = 1;
        } else {
            int d = row - atRow_;
            bool relative = SameBand(atRow_, row);  // the region's margins stop relative moves
            if (col == 0 && relative) vertical[nv++] = {d > 0 ? 'E' : 'F', 0, d > 0 ? d : -d};  // next/previous line, column 1
            if (relative) vertical[nv++] = {d > 0 ? 'B' : 'A', 0, d > 0 ? d : -d};
            // Line feeds stay clear of the bottom margin within a band, so
            // they scroll nothing.
            if (relative && d > 0 && d <= 3) {
                vertical[nv++] = {0, '\n', d};
                lineFeeds = true;
            }
            vertical[nv++] = {'d', 0, row + 1};
        }
        if (atCol_ == col) nh++;
        horizontal[nh++] = col == 0 ? Part{0, '\r', 1} : Part{'G', 0, col + 1};
        if (atCol_ >= 0 && colExact_ && atCol_ != col) {
            int d = col - atCol_;
            horizontal[nh++] = {d > 0 ? 'C' : 'D', 0, d > 0 ? d : -d};
            if (d < 0 && d >= -3) horizontal[nh++] = {0, '\b', -d};
        }
        // After the last column a wrap may be pending, which a line feed
        // would not cancel: a carriage return first does.
        const bool pendingWrap = atCol_ < 0 || (!colExact_ && atCol_ >= kColumns - 1);
        int hl[4];
        for (int h = 0; h < nh; ++h) hl[h] = horizontal[h].Length();
        for (int v = 0; v < nv; ++v) {
            const int vl = vertical[v].Length();
            if (vertical[v].final == 'E' || vertical[v].final == 'F') {  // column 1 with it
                if (vl < best) {
                    best = vl;
                    bestV = vertical[v];
                    bestH = {};
                    cup = false;
                }
                continue;
            }
            const bool mustReturn = lineFeeds && vertical[v].control && pendingWrap;
            for (int h = 0; h < nh; ++h) {
                if (vl + hl[h] >= best || (mustReturn && horizontal[h].control != '\r')) continue;
                best = vl + hl[h];
                bestV = vertical[v];
                bestH = horizontal[h];
                cup = false;
            }
        }
    }
    if (!out) return best;
    if (cup) {
        AppendCup(*out, row + 1, col + 1);
        return best;
    }
    // A carriage return goes first: it cancels a pending wrap.
    if (bestH.control == '\r') bestH.Append(*out);
    bestV.Append(*out);
    if (bestH.control != '\r') bestH.Append(*out);
    return best;
}

void ScreenRenderer::MoveTo(std::string& out, int row, int col) {
    if (atRow_ == row && atCol_ == col) return;
    AppendMove(out, row, col);
    atRow_ = row;
    atCol_ = col;
    colExact_ = true;
}

bool ScreenRenderer::SameBand(int a, int b) const {
    if (!marginsKnown_) return false;
    if (marginTop_ < 0) return true;
    auto band = [&](int r) { return r < marginTop_ ? 0 : r <= marginBottom_ ? 1 : 2; };
    return band(a) == band(b);
}

// Finds rows of the frame that the terminal shows elsewhere, whole or for the
// most part (a scroll bar beside them stays put), and has the terminal move
// them: each move scrolls one region up or down by deleting or inserting
// lines at its top, chosen while it saves bytes. The region stays set for
// the next move.
void ScreenRenderer::MoveRows(std::string& out, int rows) {
    const auto n = size_t(rows);
    std::vector<int>& cost = rowCost_;
    cost.assign(n, 0);
    // A move pays only when at least two rows need much painting.
    auto enoughToMove = [&] {
        return std::count_if(cost.begin(), cost.end(), [](int d) { return d > kMuchPainting; }) >= 2;
    };
    for (int r = 0; r < rows; ++r)
        if (dirty_[size_t(r)]) cost[size_t(r)] = RepaintCost(RowOf(want_, r), RowOf(shadow_, r));
    if (!enoughToMove()) return;
    std::vector<RowPrint>& want = wantInfo_;
    want.resize(n);
    wantInfoOk_.assign(n, 0);
    for (int r = 0; r < rows; ++r) {
        if (dirty_[size_t(r)]) {
            want[size_t(r)] = PrintOf(RowOf(want_, r));
            wantInfoOk_[size_t(r)] = 1;
        } else {  // the terminal shows it already
            std::memcpy(RowOf(want_, r), RowOf(shadow_, r), kColumns * sizeof(uint32_t));
            want[size_t(r)] = HavePrint(r);
        }
    }
    std::vector<int> blank(n), moved(n);
    for (int r = 0; r < rows; ++r)
        blank[size_t(r)] = BlankCost(RowOf(want_, r), caps_.backgroundErase ? BlankOf(want[size_t(r)].bg) : kUnknown);

    for (int round = 0; round < 4; ++round) {
        for (int r = 0; r < rows; ++r) HavePrint(r);
        VoteShifts(want, haveInfo_, cost, votes_);
        int bestGain = 0, bestTop = 0, bestBottom = 0, bestShift = 0;
        int firstVotes = 0;
        for (int pick = 0; pick < 3; ++pick) {
            auto most = std::max_element(votes_.begin(), votes_.end());
            if (*most < 2) break;  // one half of one row moves no region
            if (pick == 0) firstVotes = *most;
            if (*most * 3 < firstVotes) break;  // far behind the first: not worth a look
            *most = 0;
            int d = int(most - votes_.begin()) - rows;
            for (int r = std::max(0, -d); r < std::min(rows, rows - d); ++r) {
                // Rows alike by both fingerprints are taken as alike.
                const RowPrint &w = want[size_t(r)], &h = haveInfo_[size_t(r + d)];
                bool alike = w.half[0] == h.half[0] && w.half[1] == h.half[1] && w.half[0] != kNoHalf &&
                             w.half[1] != kNoHalf;
                moved[size_t(r)] = alike ? 0 : RepaintCost(RowOf(want_, r), RowOf(shadow_, r + d));
            }
            RegionMove region = BestRegion(d, cost, moved, blank);
            if (region.bottom < region.top) continue;
            bool sameMargins = marginsKnown_ && marginTop_ == region.top && marginBottom_ == region.bottom;
            int gain = region.gain - (sameMargins ? kMoveCost : 2 * kMoveCost);
            if (gain > bestGain) {
                bestGain = gain;
                bestTop = region.top;
                bestBottom = region.bottom;
                bestShift = d;
            }
        }
        if (bestGain <= 0) break;
        ScrollRegion(out, bestTop, bestBottom, bestShift, want);
        for (int r = bestTop; r <= bestBottom; ++r) {
            haveInfoOk_[size_t(r)] = 0;
            dirty_[size_t(r)] = 1;
            cost[size_t(r)] = RepaintCost(RowOf(want_, r), RowOf(shadow_, r));
        }
        if (!enoughToMove()) break;
    }
}

void ScreenRenderer::ScrollRegion(std::string& out, int top, int bottom, int shift, std::span<const RowPrint> want) {
    const bool erase = caps_.backgroundErase;
    int k = shift > 0 ? shift : -shift;
    int vacated = shift > 0 ? bottom - k + 1 : top;
    int bg = want[size_t(vacated)].bg;
    if (erase && (bg != bg_ || blinking_ < 0)) PaintInPen(out, top, bottom);
    if (erase) {
        const EraseColours before{&out, out.size(), 0, fg_, bg_, blinking_};
        AppendEraseColour(out, bg);
        if (out.size() > before.at) {
            eraseColours_ = before;
            eraseColours_.length = out.size() - before.at;
        }
    }
    if (!marginsKnown_ || marginTop_ != top || marginBottom_ != bottom) {
        out += "\x1b[";
        AppendNumber(out, top + 1);
        out += ';';
        AppendNumber(out, bottom + 1);
        out += 'r';
        marginsKnown_ = true;
        marginTop_ = top;
        marginBottom_ = bottom;
        // Setting the region puts the cursor home: line feeds down to its
        // top stay above its bottom margin and scroll nothing.
        if (top <= 3) out.append(size_t(top), '\n');
        else AppendCup(out, top + 1, 1);
    } else {
        AppendCup(out, top + 1, 1);
    }
    AppendCsi(out, k, shift > 0 ? 'M' : 'L');
    atRow_ = top;
    atCol_ = 0;
    colExact_ = true;
    ScrollRows(shadow_, top, bottom, shift, erase ? BlankOf(bg) : kUnknown);
}

// Before the colours change for erasing, the changed cells outside the rows
// that move that are written in the colours the terminal has now.
void ScreenRenderer::PaintInPen(std::string& out, int top, int bottom) {
    if (fg_ < 0 || blinking_ < 0) return;
    const uint32_t pen = uint32_t(fg_) << 8 | uint32_t(bg_) << 12 | uint32_t(blinking_) << 16;
    for (int r = 0; r < shadowRows_; ++r) {
        if ((r >= top && r <= bottom) || !dirty_[size_t(r)]) continue;
        const uint32_t* want = want_.data() + size_t(r) * kColumns;
        const uint32_t* have = shadow_.data() + size_t(r) * kColumns;
        for (int c = FirstDifference(want, have, 0); c < kColumns;) {
            int e = c + 1;
            while (e < kColumns && want[e] != have[e] && SameColours(want[e - 1], want[e])) ++e;
            if (SameColours(want[c], pen | 'x')) {
                PaintRun(out, r, c, e);
                haveInfoOk_[size_t(r)] = 0;
            }
            c = FirstDifference(want, have, e);
        }
    }
}

const RowPrint& ScreenRenderer::HavePrint(int r) {
    if (!haveInfoOk_[size_t(r)]) {
        haveInfo_[size_t(r)] = PrintOf(RowOf(shadow_, r));
        haveInfoOk_[size_t(r)] = 1;
    }
    return haveInfo_[size_t(r)];
}

// When the row's cells reappear shifted left or right (a character typed or
// deleted), has the terminal shift them: insert or delete characters; and
// when the row ends in cells that stay (a scroll bar), a second shift the
// other way just before them keeps them in place.
void ScreenRenderer::ShiftCells(std::string& out, int row) {
    const uint32_t* want = want_.data() + size_t(row) * kColumns;
    uint32_t* have = shadow_.data() + size_t(row) * kColumns;
    int from = FirstDifference(want, have, 0);
    if (from >= 72) return;
    int tail = kColumns;  // cells tail..79 are right already
    while (tail > from && have[tail - 1] == want[tail - 1]) --tail;
    const uint32_t blank = caps_.backgroundErase && bg_ >= 0 ? BlankOf(bg_) : kUnknown;
    auto insertAt = [&](uint32_t* cells, int at, int n) {
        std::move_backward(cells + at, cells + kColumns - n, cells + kColumns);
        std::fill(cells + at, cells + at + n, blank);
    };
    auto deleteAt = [&](uint32_t* cells, int at, int n) {
        std::move(cells + at + n, cells + kColumns, cells + at);
        std::fill(cells + kColumns - n, cells + kColumns, blank);
    };
    // About the bytes that paint the row from `from` on over `cells`: a
    // Hebrew glyph is two bytes of UTF-8, so a run of them is worth shifting
    // sooner than one of English.
    const GlyphTable& glyphs = Glyphs();
    auto cost = [&](const uint32_t* cells) {
        int d = 0, lastDiff = -100;
        for (int c = from; c < kColumns; ++c)
            if (want[c] != cells[c]) {
                d += (c - lastDiff > 4 ? kRunCost : 0) + glyphs.len[want[c] & 0xFF];
                lastDiff = c;
            }
        return d;
    };
    // A shift: `shift` cells inserted (> 0) or deleted (< 0) at `from`, and
    // the other way at `tail` - |shift| when `keepTail`.
    auto apply = [&](uint32_t* cells, int shift, bool keepTail) {
        int n = shift > 0 ? shift : -shift;
        if (shift > 0) {
            if (keepTail) deleteAt(cells, tail - n, n);
            insertAt(cells, from, n);
        } else {
            deleteAt(cells, from, n);
            if (keepTail) insertAt(cells, tail - n, n);
        }
    };
    int best = cost(have), bestShift = 0;
    bool bestKeep = false;
    if (best < 20) return;
    std::array<uint32_t, kColumns> trial;
    for (int n = 1; n <= 8 && from + n < kColumns; ++n)
        for (int shift : {n, -n}) {
            // Worth a look only when the first cell that moves lands right.
            if (shift > 0 ? want[from + n] != have[from] : want[from] != have[from + n]) continue;
            for (bool keep : {false, true}) {
                if (keep && (tail == kColumns || tail - n <= from)) continue;
                std::copy(have, have + kColumns, trial.begin());
                apply(trial.data(), shift, keep);
                int c = cost(trial.data()) + (keep ? 2 * kMoveCost : kMoveCost);
                if (c < best) {
                    best = c;
                    bestShift = shift;
                    bestKeep = keep;
                }
            }
        }
    if (bestShift == 0) return;
    if (!marginsKnown_ || (marginTop_ >= 0 && (row < marginTop_ || row > marginBottom_))) {
        // Some terminals shift no cells outside the scrolling region.
        out += "\x1b[r";
        marginsKnown_ = true;
        marginTop_ = marginBottom_ = -1;
        atRow_ = atCol_ = -1;
    }
    int n = bestShift > 0 ? bestShift : -bestShift;
    // In the order apply() takes.
    if (bestShift > 0 && bestKeep) {
        MoveTo(out, row, tail - n);
        AppendCsi(out, n, 'P');
    }
    MoveTo(out, row, from);
    AppendCsi(out, n, bestShift > 0 ? '@' : 'P');
    if (bestShift < 0 && bestKeep) {
        MoveTo(out, row, tail - n);
        AppendCsi(out, n, '@');
    }
    apply(have, bestShift, bestKeep);
}

void ScreenRenderer::PaintRun(std::string& out, int row, int from, int to) {
    const uint32_t* want = want_.data() + size_t(row) * kColumns;
    uint32_t* have = shadow_.data() + size_t(row) * kColumns;
    const GlyphTable& glyphs = Glyphs();
    int c = from;
    for (;;) {
        c = FirstDifference(want, have, c);
        if (c >= to) return;
        if (atRow_ == row && atCol_ >= 0 && atCol_ < c && c - atCol_ <= kMaxGap) {
            // Rewrite the unchanged cells in between when that is shorter than a move.
            int fg = fg_, bg = bg_, blinking = blinking_;
            scratch_.clear();
            bool ambiguous = false;
            for (int j = atCol_; j < c; ++j) {
                AppendCell(scratch_, want[j]);
                ambiguous |= glyphs.ambiguous[want[j] & 0xFF];
            }
            if (scratch_.size() <= size_t(MoveLength(row, c))) {
                out += scratch_;
                if (ambiguous) colExact_ = false;
                atCol_ = c;
            } else {
                fg_ = fg;
                bg_ = bg;
                blinking_ = blinking;
                MoveTo(out, row, c);
            }
        } else {
            MoveTo(out, row, c);
        }
        uint32_t v = want[c];
        if ((v & 0xFF) == 0x20 && caps_.backgroundErase) {
            int last = c, e = c;
            for (; e < kColumns && want[e] == v; ++e)
                if (have[e] != v) last = e;
            int n = last - c + 1;
            if (n >= kEraseMin) {
                AppendEraseColour(out, int(v >> 12 & 15));
                AppendCsi(out, n, 'X');  // erases without moving the cursor
                if (eraseColours_.out == &out) eraseColours_.out = nullptr;
                std::fill(have + c, have + c + n, v);
                c += n;
                continue;
            }
        }
        AppendCell(out, v);
        have[c] = v;
        if (glyphs.ambiguous[v & 0xFF]) colExact_ = false;
        if (c + 1 < kColumns) {
            atCol_ = c + 1;
        } else if (columns_ == kColumns) {
            // It stays in the last column, perhaps with a wrap pending: only
            // moves that set the column or keep it are sure.
            atCol_ = c;
            colExact_ = false;
        } else {
            atCol_ = -1;
        }
        ++c;
    }
}

int ScreenRenderer::ApproachCost(int row, int col) {
    const uint32_t* want = want_.data() + size_t(row) * kColumns;
    const int fg = fg_, bg = bg_, blinking = blinking_;
    auto restorePen = [&] {
        fg_ = fg;
        bg_ = bg;
        blinking_ = blinking;
    };
    const size_t move = atRow_ != row || atCol_ != col ? size_t(MoveLength(row, col)) : 0;
    scratch_.clear();
    AppendCell(scratch_, want[col]);
    restorePen();
    size_t best = move + scratch_.size();
    if (atRow_ == row && atCol_ >= 0 && atCol_ < col && col - atCol_ <= kMaxGap) {
        scratch_.clear();
        for (int j = atCol_; j <= col; ++j) AppendCell(scratch_, want[j]);
        restorePen();
        best = std::min(best, scratch_.size());
    }
    return int(best);
}

void ScreenRenderer::CollectRuns(int rows, const uint8_t* only) {
    runs_.clear();
    for (int r = 0; r < rows; ++r) {
        if (!dirty_[size_t(r)] || (only && !only[r])) continue;
        const uint32_t* want = want_.data() + size_t(r) * kColumns;
        const uint32_t* have = shadow_.data() + size_t(r) * kColumns;
        // Runs of changed cells in one colour: a neighbour in another colour
        // may come better after cells elsewhere that share its colour.
        for (int c = FirstDifference(want, have, 0); c < kColumns;) {
            int e = c + 1;
            while (e < kColumns && want[e] != have[e] && SameColours(want[e - 1], want[e])) ++e;
            runs_.push_back({r, c, e});
            c = FirstDifference(want, have, e);
        }
    }
}

int ScreenRenderer::CursorMoveLength(int cursorRow, int cursorCol) {
    if (cursorRow < 0) return 0;
    const int col = atCol_;
    if (!colExact_) atCol_ = -1;
    const int length = atRow_ != cursorRow || atCol_ != cursorCol ? MoveLength(cursorRow, cursorCol) : 0;
    atCol_ = col;
    return length;
}

void ScreenRenderer::PaintRows(std::string& out, int rows, int cursorRow, int cursorCol) {
    const bool shifting = columns_ == kColumns && caps_.scrollRows;
    int dirtyRows = 0;
    for (int r = 0; r < rows; ++r)
        if (dirty_[size_t(r)]) {
            haveInfoOk_[size_t(r)] = 0;
            ++dirtyRows;
        }
    if (shifting && dirtyRows <= kMaxShiftedLastRows && rows <= kMaxSmallFrameScreen) {
        PaintSmallFrame(out, rows, cursorRow, cursorCol);
        return;
    }
    for (int r = 0; r < rows; ++r)
        if (dirty_[size_t(r)] && shifting) ShiftCells(out, r);
    CollectRuns(rows, nullptr);
    PaintCollectedRuns(out, cursorRow, cursorCol);
}

// A small frame with cells shifted along a row (a key typed or deleted in
// mid-line) is painted both ways, and the shorter is sent: the shifts
// first, then every run in the cheapest order; or the other rows first and
// then the shifted rows, where the shifts come after the colours the other
// rows set (the blanks they bring in take the colours the terminal has) and
// right before the cells beside them.
void ScreenRenderer::PaintSmallFrame(std::string& out, int rows, int cursorRow, int cursorCol) {
    struct State {
        PenState pen;
        bool marginsKnown;
        int marginTop, marginBottom;
    };
    auto state = [&] { return State{Pen(), marginsKnown_, marginTop_, marginBottom_}; };
    auto restore = [&](const State& s) {
        SetPen(s.pen);
        marginsKnown_ = s.marginsKnown;
        marginTop_ = s.marginTop;
        marginBottom_ = s.marginBottom;
    };
    // Only the dirty rows' cells change while painting: those are kept.
    auto keepRows = [&](std::vector<uint32_t>& to) {
        to.clear();
        for (int r = 0; r < rows; ++r)
            if (dirty_[size_t(r)]) to.insert(to.end(), RowOf(shadow_, r), RowOf(shadow_, r) + kColumns);
    };
    auto putRows = [&](const std::vector<uint32_t>& from) {
        const uint32_t* p = from.data();
        for (int r = 0; r < rows; ++r)
            if (dirty_[size_t(r)]) {
                std::copy(p, p + kColumns, RowOf(shadow_, r));
                p += kColumns;
            }
    };
    const State before = state();
    keepRows(savedShadow_);
    std::string first;
    std::array<uint8_t, kMaxSmallFrameScreen> shifted{};
    bool any = false;
    for (int r = 0; r < rows; ++r) {
        if (!dirty_[size_t(r)]) continue;
        const size_t size = first.size();
        ShiftCells(first, r);
        if (first.size() != size) shifted[size_t(r)] = 1;
        any |= first.size() != size;
    }
    CollectRuns(rows, nullptr);
    PaintCollectedRuns(first, cursorRow, cursorCol);
    if (!any) {
        out += first;
        return;
    }
    std::array<uint8_t, kMaxSmallFrameScreen> others{};
    for (int r = 0; r < rows; ++r) others[size_t(r)] = !shifted[size_t(r)];
    const int firstLength = int(first.size()) + CursorMoveLength(cursorRow, cursorCol);
    const State afterFirst = state();
    keepRows(firstShadow_);
    putRows(savedShadow_);
    restore(before);

    std::string second;
    CollectRuns(rows, others.data());
    if (runs_.empty()) {  // the shifted rows alone: the same frame again
        putRows(firstShadow_);
        restore(afterFirst);
        out += first;
        return;
    }
    PaintCollectedRuns(second, -1, 0);
    for (int r = 0; r < rows; ++r)
        if (dirty_[size_t(r)] && shifted[size_t(r)]) ShiftCells(second, r);
    CollectRuns(rows, shifted.data());
    PaintCollectedRuns(second, cursorRow, cursorCol);
    if (int(second.size()) + CursorMoveLength(cursorRow, cursorCol) < firstLength) {
        out += second;
        return;
    }
    putRows(firstShadow_);
    restore(afterFirst);
    out += first;
}

void ScreenRenderer::PaintCollectedRuns(std::string& out, int cursorRow, int cursorCol) {
    if (runs_.size() > kMaxOrderedRuns) {  // a repaint: row by row
        for (const Run& run : runs_) PaintRun(out, run.row, run.from, run.to);
        runs_.clear();
        return;
    }
    if (runs_.size() <= kMaxSearchedRuns) {
        if (!runs_.empty()) PaintRunsInBestOrder(out, cursorRow, cursorCol);
        return;
    }
    // Each time the run that is cheapest to reach from where the cursor and
    // the colours are: runs of one colour far apart come one after the other.
    while (!runs_.empty()) {
        size_t best = 0;
        int bestCost = INT_MAX;
        for (size_t i = 0; i < runs_.size();) {
            const Run& run = runs_[i];
            int c = FirstDifference(want_.data() + size_t(run.row) * kColumns, shadow_.data() + size_t(run.row) * kColumns, run.from);
            if (c >= run.to) {  // painted along with another
                runs_.erase(runs_.begin() + long(i));
                continue;
            }
            int cost = ApproachCost(run.row, c);
            if (cost < bestCost) {
                bestCost = cost;
                best = i;
            }
            ++i;
        }
        if (runs_.empty()) break;
        const Run run = runs_[best];
        runs_.erase(runs_.begin() + long(best));
        PaintRun(out, run.row, run.from, run.to);
    }
}

ScreenRenderer::PenState ScreenRenderer::Pen() const { return {atRow_, atCol_, colExact_, fg_, bg_, blinking_}; }

void ScreenRenderer::SetPen(const PenState& p) {
    atRow_ = p.row;
    atCol_ = p.col;
    colExact_ = p.colExact;
    fg_ = p.fg;
    bg_ = p.bg;
    blinking_ = p.blinking;
}

// The few runs of a small change (a typed key: its cell, the column on the
// top line, the ruler's marks) in the order that costs least in all, the
// way to the cursor included: the cost of reaching each run from the end of
// each other, then the cheapest path through all of them. The next key most
// likely changes the same cells again, from the cursor and in the colours
// this frame ends with: the path counts that next frame's cheapest path too,
// so that it does not save a byte by leaving the next frame two to pay.
void ScreenRenderer::PaintRunsInBestOrder(std::string& out, int cursorRow, int cursorCol) {
    const size_t n = runs_.size();
    const PenState start = Pen();
    std::array<PenState, kMaxSearchedRuns> end;
    std::array<int, kMaxSearchedRuns> first;
    std::string sink;
    std::array<uint32_t, kColumns> saved;
    for (size_t i = 0; i < n; ++i) {
        const Run& run = runs_[i];
        uint32_t* have = shadow_.data() + size_t(run.row) * kColumns;
        first[i] = FirstDifference(want_.data() + size_t(run.row) * kColumns, have, run.from);
        std::copy(have, have + kColumns, saved.begin());
        SetPen(start);
        sink.clear();
        PaintRun(sink, run.row, run.from, run.to);
        end[i] = Pen();
        std::copy(saved.begin(), saved.end(), have);
    }
    // cost[i][j]: from the end of run i (n: the start) to run j, and to the
    // cursor (j = n); in sixteenths of a byte: of two orders alike in bytes,
    // the one nearer the rows' own order.
    using Costs = std::array<std::array<int, kMaxSearchedRuns + 1>, kMaxSearchedRuns + 1>;
    Costs cost{};
    for (size_t i = 0; i <= n; ++i) {
        for (size_t j = 0; j < n; ++j) {
            if (i == j) continue;
            SetPen(i == n ? start : end[i]);
            cost[i][j] = ApproachCost(runs_[j].row, first[j]) * 16 + (i < n && j < i ? 1 : 0);
        }
        if (i < n) {
            SetPen(end[i]);
            cost[i][n] = CursorMoveLength(cursorRow, cursorCol) * 16;
        }
    }
    // Cheapest path by subsets: best[mask][last]; `tail[j]` is added after run j.
    const size_t full = (size_t(1) << n) - 1;
    std::vector<int>& best = orderCost_;
    std::vector<uint8_t>& from = orderFrom_;
    auto cheapest = [&](const Costs& c, const std::array<int, kMaxSearchedRuns>& tail, size_t& last) {
        best.assign((full + 1) * n, INT_MAX);
        from.assign((full + 1) * n, 0);
        for (size_t j = 0; j < n; ++j) best[(size_t(1) << j) * n + j] = c[n][j];
        for (size_t mask = 1; mask <= full; ++mask)
            for (size_t l = 0; l < n; ++l) {
                int b = best[mask * n + l];
                if (b == INT_MAX || !(mask >> l & 1)) continue;
                for (size_t j = 0; j < n; ++j) {
                    if (mask >> j & 1) continue;
                    size_t to = (mask | size_t(1) << j) * n + j;
                    if (b + c[l][j] < best[to]) {
                        best[to] = b + c[l][j];
                        from[to] = uint8_t(l);
                    }
                }
            }
        int total = INT_MAX;
        for (size_t j = 0; j < n; ++j)
            if (best[full * n + j] != INT_MAX && best[full * n + j] + tail[j] < total) {
                total = best[full * n + j] + tail[j];
                last = j;
            }
        return total;
    };
    std::array<int, kMaxSearchedRuns> tail{};
    for (size_t j = 0; j < n; ++j) tail[j] = cost[j][n];
    // Only where the runs end in more than one colours can the next frame's start differ.
    bool colours = false;
    for (size_t i = 1; i < n; ++i)
        colours |= end[i].fg != end[0].fg || end[i].bg != end[0].bg || end[i].blinking != end[0].blinking;
    if (cursorRow >= 0 && colours) {
        // The next frame from the cursor in each colours a run ends with.
        Costs next = cost;
        std::array<int, kMaxSearchedRuns> future{};
        for (size_t i = 0; i < n; ++i) {
            size_t same = i;
            for (size_t k = 0; k < i; ++k)
                if (end[k].fg == end[i].fg && end[k].bg == end[i].bg && end[k].blinking == end[i].blinking) same = k;
            if (same != i) {
                future[i] = future[same];
                continue;
            }
            for (size_t j = 0; j < n; ++j) {
                SetPen({cursorRow, cursorCol, true, end[i].fg, end[i].bg, end[i].blinking});
                next[n][j] = ApproachCost(runs_[j].row, first[j]) * 16;
            }
            size_t unused;
            future[i] = cheapest(next, tail, unused);
        }
        for (size_t j = 0; j < n; ++j) tail[j] += future[j];
    }
    SetPen(start);
    size_t last = 0;
    cheapest(cost, tail, last);
    std::array<size_t, kMaxSearchedRuns> order;
    for (size_t mask = full, k = n; k-- > 0;) {
        order[k] = last;
        size_t prev = from[mask * n + last];
        mask &= ~(size_t(1) << last);
        last = prev;
    }
    for (size_t k = 0; k < n; ++k) {
        const Run& run = runs_[order[k]];
        PaintRun(out, run.row, run.from, run.to);
    }
    runs_.clear();
}

std::string ScreenRenderer::Frame(std::span<const uint8_t> cells, int rows, bool blink, const CursorState& cursor) {
    rows = std::clamp(rows, 0, int(cells.size() / kRowBytes));
    size_t count = size_t(rows) * kColumns;
    if (shadowRows_ != rows || shadow_.size() != count) {
        shadow_.assign(count, kUnknown);
        haveInfo_.assign(size_t(rows), RowPrint{});
        haveInfoOk_.assign(size_t(rows), 0);
        shadowRows_ = rows;
        clear_ = true;
        lastValid_ = false;
    }
    if (blink != lastBlink_ || clear_) lastValid_ = false;  // every row is looked at
    want_.resize(count);
    dirty_.assign(size_t(rows), 0);
    int dirtyRows = 0;
    const bool same = lastValid_ && std::memcmp(cells.data(), last_.data(), count * 2) == 0;
    for (int r = 0; r < rows; ++r) {
        size_t start = size_t(r) * kColumns;
        // A row as last time shows on the terminal already (MoveRows copies it when it looks).
        if (same || (lastValid_ && std::memcmp(cells.data() + start * 2, last_.data() + start * 2, kRowBytes) == 0))
            continue;
        dirty_[size_t(r)] = 1;
        ++dirtyRows;
        for (size_t i = start; i < start + kColumns; ++i) want_[i] = Visual(cells[i * 2], cells[i * 2 + 1], blink);
    }
    std::string body;
    eraseColours_.out = nullptr;
    bool large = false;
    if (clear_) {
        // Default colours: a terminal larger than the screen keeps its own
        // colour around it. Blank runs are then erased in their colour.
        if (!marginsKnown_ || marginTop_ >= 0) body += "\x1b[r";
        marginsKnown_ = true;
        marginTop_ = marginBottom_ = -1;
        body += "\x1b[0m\x1b[H\x1b[2J";
        fg_ = bg_ = -1;
        blinking_ = 0;
        std::fill(shadow_.begin(), shadow_.end(), kUnknown);
        std::fill(haveInfoOk_.begin(), haveInfoOk_.end(), 0);
        atRow_ = atCol_ = 0;
        colExact_ = true;
        std::fill(dirty_.begin(), dirty_.end(), 1);
        clear_ = false;
        large = true;
    } else if (caps_.scrollRows && dirtyRows >= 2) {
        MoveRows(body, rows);
    }
    const bool visible = cursor.shape != CursorShape::Hidden;
    const int cursorRow = visible ? std::clamp(cursor.row, 1, std::max(rows, 1)) - 1 : -1;
    const int cursorCol = std::clamp(cursor.column, 1, kColumns) - 1;
    PaintRows(body, rows, cursorRow, cursorCol);
    eraseColours_.out = nullptr;
    for (int r = 0; r < int(wantInfoOk_.size()) && r < rows; ++r)
        if (wantInfoOk_[size_t(r)]) {  // the row shows the frame's row now
            haveInfo_[size_t(r)] = wantInfo_[size_t(r)];
            haveInfoOk_[size_t(r)] = 1;
        }
    wantInfoOk_.clear();
    large = large || body.size() > kLargeFrame;

    if (!same) {
        last_.resize(count * 2);
        std::memcpy(last_.data(), cells.data(), count * 2);
    }
    lastValid_ = true;
    lastBlink_ = blink;
    bool wrote = !body.empty();
    std::string tail;
    if (visible) {
        if (!colExact_) atCol_ = -1;  // after a glyph of ambiguous width, only an absolute column is sure
        MoveTo(tail, cursorRow, cursorCol);
        cursor_ = cursor;
        if (!shapeKnown_ || shapeShown_ != cursor.shape) AppendCursorShape(tail, cursor.shape);
    }
    std::string out;
    if (!wrote && tail.empty() && visible_ == (visible ? 1 : 0)) return out;
    bool sync = caps_.synchronizedOutput && large;
    if (sync) out += "\x1b[?2026h";
    // Without synchronized output the cursor would be seen running along.
    if (wrote && large && visible_ != 0 && !sync) {
        out += "\x1b[?25l";
        visible_ = 0;
    }
    out += body;
    out += tail;
    if (visible && visible_ != 1) out += "\x1b[?25h";
    if (!visible && visible_ != 0) out += "\x1b[?25l";
    visible_ = visible ? 1 : 0;
    if (sync) out += "\x1b[?2026l";
    return out;
}

std::string ScreenRenderer::EnlargeRequest(int cols, int rows, int needCols, int needRows) {
    std::string text = "Quillmaster needs a terminal of at least ";
    AppendNumber(text, needCols);
    text += " x ";
    AppendNumber(text, needRows);
    text += " characters; this one is ";
    AppendNumber(text, std::max(cols, 0));
    text += " x ";
    AppendNumber(text, std::max(rows, 0));
    text += ". Please enlarge the window.";
    std::string out = "\x1b[?25l\x1b[0m\x1b[H\x1b[2J";
    int width = std::max(cols, 1);
    int line = 1;
    size_t pos = 0;
    while (pos < text.size() && line <= std::max(rows, 1)) {
        size_t len = std::min(text.size() - pos, size_t(width));
        if (pos + len < text.size()) {
            size_t space = text.rfind(' ', pos + len);
            if (space != std::string::npos && space > pos) len = space - pos;
        }
        AppendCup(out, line++, 1);
        out.append(text, pos, len);
        pos += len;
        while (pos < text.size() && text[pos] == ' ') ++pos;
    }
    Invalidate();
    visible_ = 0;
    return out;
}

void ScreenRenderer::GraphicsToCells(std::span<const uint8_t> pixels,
                                     const std::array<std::array<uint8_t, 3>, 256>& palette, int rows,
                                     std::vector<uint8_t>& cells) {
    // Nearest text colour and brightness of every palette entry.
    std::array<uint8_t, 256> nearest{};
    std::array<int, 256> light{};
    for (size_t p = 0; p < 256; ++p) {
        int r = palette[p][0] * 255 / 63, g = palette[p][1] * 255 / 63, b = palette[p][2] * 255 / 63;
        light[p] = r * 3 + g * 6 + b;
        int best = 0, bestDist = 1 << 30;
        for (int c = 0; c < 16; ++c) {
            int dr = r - int(kVgaColours[size_t(c)] >> 16), dg = g - int(kVgaColours[size_t(c)] >> 8 & 0xFF),
                db = b - int(kVgaColours[size_t(c)] & 0xFF);
            int d = dr * dr + dg * dg + db * db;
            if (d < bestDist) {
                bestDist = d;
                best = c;
            }
        }
        nearest[p] = uint8_t(best);
    }
    cells.assign(size_t(rows) * kRowBytes, 0);
    int halves = rows * 2;
    for (int hr = 0; hr < halves; ++hr) {
        int y0 = hr * 200 / halves, y1 = std::max(y0 + 1, (hr + 1) * 200 / halves);
        for (int col = 0; col < kColumns; ++col) {
            // The brightest pixel of the block, so that single-pixel stars stay.
            int best = 0, bestLight = -1;
            for (int y = y0; y < y1 && y < 200; ++y)
                for (int x = col * 4; x < col * 4 + 4; ++x) {
                    size_t idx = size_t(y) * 320 + size_t(x);
                    int p = idx < pixels.size() ? pixels[idx] : 0;
                    if (light[size_t(p)] > bestLight) {
                        bestLight = light[size_t(p)];
                        best = p;
                    }
                }
            size_t cell = (size_t(hr / 2) * kColumns + size_t(col)) * 2;
            cells[cell] = 0xDF;  // upper half block: foreground above, background below
            if (hr % 2 == 0) cells[cell + 1] = uint8_t((cells[cell + 1] & 0xF0) | nearest[size_t(best)]);
            else cells[cell + 1] = uint8_t((cells[cell + 1] & 0x0F) | nearest[size_t(best)] << 4);
        }
    }
}

}  // namespace qm::term
