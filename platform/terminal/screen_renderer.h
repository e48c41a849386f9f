// Video memory -> terminal bytes. Keeps a shadow of what the terminal shows
// and sends only the cells that differ from it, as CP862 glyphs in UTF-8
// with SGR colours, then the cursor. Rows that reappear moved up or down are
// moved by the terminal (insert/delete line inside a scrolling region), and
// the cursor takes the shortest way. Pure: the caller writes the bytes.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/row_moves.h"

namespace qm::term {

struct TerminalCaps {
    bool truecolor = false;            // 24-bit SGR colours (the VGA palette)
    bool synchronizedOutput = false;   // mode 2026 confirmed: frames in brackets
    bool linuxConsole = false;         // cursor shapes through CSI ? n c
    // Erased cells take the current background (ED, ECH, IL, DL); without it
    // erased cells are repainted.
    bool backgroundErase = true;
    // Rows moved by the terminal; off repaints them instead.
    bool scrollRows = true;
    bool palette256 = false;  // 256-colour SGR codes nearest the VGA palette (truecolor goes first)
};

enum class CursorShape { Hidden, Underline, Block };

// INT 10h function 01h scan lines to the shape a terminal can show.
CursorShape ShapeFromScanLines(int first, int last);

struct CursorState {
    int column = 1;  // 1-based
    int row = 1;
    CursorShape shape = CursorShape::Underline;
    friend bool operator==(const CursorState&, const CursorState&) = default;
};

class ScreenRenderer {
public:
    explicit ScreenRenderer(TerminalCaps caps = {}) : caps_(caps) {}

    void SetCaps(const TerminalCaps& caps);
    // The terminal's width. Only on a terminal exactly 80 columns wide are
    // cells shifted along a row (insert/delete character), since what they
    // push past the right edge must vanish.
    void SetTerminalColumns(int columns) { columns_ = columns; }
    const TerminalCaps& Caps() const { return caps_; }

    // Forget what the terminal shows (new screen, resize, after a child
    // program): the next frame clears it and paints every cell.
    void Invalidate();
    // The next frame sends the cursor shape again (a terminal reset it).
    void ForgetCursorShape() { shapeKnown_ = false; }

    // The bytes that bring the terminal to `cells` (rows x 160 bytes, char
    // then attribute) and the cursor; empty when nothing changed. `blink`
    // is the INT 10h 1003h state: attribute bit 7 blinks instead of
    // brightening the background.
    std::string Frame(std::span<const uint8_t> cells, int rows, bool blink, const CursorState& cursor);

    // The request to enlarge a terminal of cols x rows, drawn in place of
    // the screen. The next Frame repaints everything.
    std::string EnlargeRequest(int cols, int rows, int needCols, int needRows);

    // Mode 13h pixels (320 x 200, palette of 6-bit DAC values) as text
    // cells of half blocks, two pixel rows of blocks per cell, for Frame
    // with blink off.
    static void GraphicsToCells(std::span<const uint8_t> pixels,
                                const std::array<std::array<uint8_t, 3>, 256>& palette, int rows,
                                std::vector<uint8_t>& cells);

private:
    void AppendAttribute(std::string& out, int fg, int bg, bool blinking);
    void AppendCursorShape(std::string& out, CursorShape shape);
    // A cell's colours (as needed) and glyph at the cursor.
    void AppendCell(std::string& out, uint32_t visual);
    // Colours for erasing to a blank of background `bg`.
    void AppendEraseColour(std::string& out, int bg);
    // The shortest way from the terminal's cursor to row, col (0-based).
    void AppendMove(std::string& out, int row, int col) const;
    int MoveLength(int row, int col) const;
    // The move's bytes, written to `out` unless it is null.
    int Move(std::string* out, int row, int col) const;
    void MoveTo(std::string& out, int row, int col);
    void MoveRows(std::string& out, int rows);
    // Scrolls rows top..bottom by `shift` (> 0 up) in a scrolling region;
    // rows left empty take the background `want` gives them.
    void ScrollRegion(std::string& out, int top, int bottom, int shift, std::span<const RowPrint> want);
    void PaintInPen(std::string& out, int top, int bottom);
    // The print of the terminal's row r, kept while the row stays.
    const RowPrint& HavePrint(int r);
    // Whether a relative move between the rows stays clear of the region's margins.
    bool SameBand(int a, int b) const;
    // Paints the dirty rows: shifts along them first, then their runs of
    // changed cells.
    // The cursor goes to cursorRow, cursorCol (0-based; row -1 hidden) after.
    void PaintRows(std::string& out, int rows, int cursorRow, int cursorCol);
    void PaintSmallFrame(std::string& out, int rows, int cursorRow, int cursorCol);
    // The runs of changed cells of the dirty rows (of those `only` marks, when given).
    void CollectRuns(int rows, const uint8_t* only);
    void PaintCollectedRuns(std::string& out, int cursorRow, int cursorCol);
    void PaintRunsInBestOrder(std::string& out, int cursorRow, int cursorCol);
    // The bytes of the move to the cursor at the end of the frame.
    int CursorMoveLength(int cursorRow, int cursorCol);
    // Where the terminal's cursor and colours are.
    struct PenState {
        int row, col;
        bool colExact;
        int fg, bg, blinking;
    };
    PenState Pen() const;
    void SetPen(const PenState& p);
    // The changed cells of row from..to-1, with the unchanged ones between
    // them rewritten where that is shorter than a move.
    void PaintRun(std::string& out, int row, int from, int to);
    // About the bytes that reach the changed cell and write it.
    int ApproachCost(int row, int col);
    void ShiftCells(std::string& out, int row);
    uint32_t BlankOf(int bg) const;

    TerminalCaps caps_;
    int columns_ = 0;  // of the terminal, 0 not known
    std::vector<uint32_t> shadow_;  // per cell: what the terminal shows, kUnknown when not known
    // The dirty rows of the shadow, kept while a small frame is painted both ways.
    std::vector<uint32_t> savedShadow_, firstShadow_;
    int shadowRows_ = 0;
    std::vector<uint32_t> want_;    // per cell: what the frame shows
    std::vector<uint8_t> dirty_;    // per row: may differ from the shadow
    std::vector<RowPrint> haveInfo_;     // per row of the shadow, while haveInfoOk_
    std::vector<uint8_t> haveInfoOk_;
    std::vector<RowPrint> wantInfo_;     // per row of this frame, while wantInfoOk_
    std::vector<uint8_t> wantInfoOk_;
    // The cells of the last frame as given: unchanged rows are skipped
    // without looking at their cells.
    std::vector<uint8_t> last_;
    bool lastValid_ = false;
    bool lastBlink_ = false;
    bool clear_ = true;
    // SGR state of the terminal: -1 unknown.
    int fg_ = -1, bg_ = -1, blinking_ = -1;
    // The colours set for erasing before a row move, while no cell has been
    // written since: a foreground set next joins them (erasing ignores it).
    struct EraseColours {
        const std::string* out = nullptr;
        size_t at = 0, length = 0;
        int fg, bg, blinking;  // the terminal's before them
    };
    EraseColours eraseColours_;
    // The terminal's cursor while drawing (0-based, -1 unknown); its column
    // is exact unless a glyph of ambiguous width was written since it was
    // last set absolutely.
    int atRow_ = -1, atCol_ = -1;
    bool colExact_ = false;
    // The scrolling region the terminal has (0-based rows; -1 the whole screen).
    bool marginsKnown_ = false;
    int marginTop_ = -1, marginBottom_ = -1;
    std::string scratch_;
    std::vector<int> rowCost_, votes_;  // MoveRows' working space
    struct Run {
        int row, from, to;
    };
    std::vector<Run> runs_;  // PaintRows' working space
    std::vector<int> orderCost_;
    std::vector<uint8_t> orderFrom_;
    CursorState cursor_;
    bool shapeKnown_ = false;
    CursorShape shapeShown_ = CursorShape::Underline;
    int visible_ = -1;  // cursor visibility on the terminal, -1 unknown
};

// Standard VGA text colours as 24-bit RGB.
extern const std::array<uint32_t, 16> kVgaColours;
// The same colours as the nearest of the 256-colour palette's cube and greys.
extern const std::array<uint8_t, 16> kVgaColours256;

// Whether a terminal draws the 256-colour palette, wanted because its 16
// base colours are its own, often far from VGA's: one that names itself
// (XTVERSION `version`, or `namedByEnvironment`), or whose TERM says so.
// Not asked inside tmux or GNU screen, which draw on a terminal they alone
// know: they get the 16 base colours and map them to its own.
bool DrawsPaletteColours(std::string_view term, std::string_view version, bool namedByEnvironment);

}  // namespace qm::term
