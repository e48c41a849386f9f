// The document view. Every write goes through PutText in the colours of the
// record; RefreshView repaints only the rows a key can have changed, so most
// keys touch the counters, the rulers and the cursor row alone.
#include "editor/view/view.h"

#include <algorithm>
#include <string>

#include "common/mouse.h"
#include "common/rounding.h"
#include "common/screen.h"
#include "common/version.h"
#include "editor/state/editor_state.h"
#include "editor/text/emphasis.h"
#include "editor/text/line_store.h"
#include "editor/text/spelling.h"
#include "platform/cp862.h"
#include "platform/scan_codes.h"

namespace qm {

namespace {

constexpr auto kBanner = "■ Quillmaster " QM_VERSION " ■ by "_cp862;
constexpr std::string_view kCredit = "the QM team";
// Written from column 56, so each caption stands to the right of its number: the total in columns
// 51 to 54, the column in 61 to 63, the line in 70 to 73.
constexpr auto kCaptions = ":ה\"ס     :רוט      :הרוש"_cp862;  // line: column: total:
constexpr auto kHebrewIndicator = "[רבע]"_cp862;  // [Heb]
// The blanks are fields filled in separately: the file name by RefreshView, memory and clock by
// DrawClockAndMemory. The recording text has to keep the same layout, because those fields are
// written at fixed columns.
constexpr auto kStatusText =
    // file: | [F1-help] [TAB-language] [SHIFT+TAB-push] | k | clock
    "             :ץבוק │ [F1-הרזע]  [TAB-הפש]  [SHIFT+TAB-הפיחד] │    k │   :  :"_cp862;
constexpr auto kRecordingText =
    // file: | press Alt+= to stop recording the macro | k | clock
    "             :ץבוק │ ■ ורקמה תטלקה תא קיספהל ידכ Alt+= ץחל ■ │    k │   :  :"_cp862;

int StatusRow(const EditorState& ed) { return ed.textBottomRow + 1; }

bool RowOnScreen(EditorState& ed, int row) { return row >= 1 && row <= ed.machine.Rows(); }

// Writes text at (column, row), cut to the row and to the screen.
void PutClipped(EditorState& ed, std::string_view text, int column, int row) {
    // Text starting left of the screen loses its hidden part: "ABCDE" at column -1 drops two
    // characters and shows "CDE" from column 1.
    if (!RowOnScreen(ed, row) || column > kColumns || text.empty()) return;
    if (column < 1) {
        const size_t skip = size_t(1 - column);
        if (skip >= text.size()) return;
        text.remove_prefix(skip);
        column = 1;
    }
    text = text.substr(0, size_t(kColumns - column + 1));
    PutText(ed, text, column, row);
}

// The number right-aligned in `width` characters. A number too wide for its
// field shows as the widest value that fits, so it never runs into its
// neighbours.
std::string RightAligned(long value, int width) {
    // For width 3 the limits are 999 and -99, the minus sign taking one place, so 12345 shows as
    // 999 and -500 as -99.
    long most = 9;
    for (int i = 1; i < width; ++i) most = most * 10 + 9;
    const long least = -(most / 10);
    value = std::clamp(value, least, most);
    std::string digits = std::to_string(value);
    if (int(digits.size()) < width) digits.insert(0, size_t(width) - digits.size(), ' ');
    return digits;
}

std::string TwoDigits(int value) {
    std::string s = std::to_string(value);
    return s.size() < 2 ? "0" + s : s;
}

// With the vertical ruler on, the last screen column belongs to it, and text must stop one column
// short.
int VisibleWidth(const EditorState& ed) { return ed.verticalRulerOn ? kColumns - 1 : kColumns; }

// The first match wins, so the order matters: a block line hides every other colour, and "...
// text" is taken as a tagline before the tearline test, which it would also pass. The line at
// blockStart is lit even while blockMarked is still off.
uint8_t LineColour(const EditorState& ed, int n, std::string_view line) {
    if (n == ed.blockStart || (ed.blockMarked && ed.blockStart <= n && n <= ed.blockEnd))
        return kBlockAttribute;
    if (line.starts_with("...")) return ed.config.colorTagline;
    const size_t firstBlank = line.find(' ');
    // Three equal characters and then a blank, as in "--- name"; a bare "---" is too short. The
    // length test comes first and keeps the indexing within the line.
    if (line.size() >= 4 && line[1] == line[0] && line[2] == line[0] && firstBlank == 3)
        return ed.config.colorTearline;
    if (line.starts_with(" * Origin:")) return ed.config.colorOrigin;
    const size_t quote = line.find('>');
    // Only a ">" among the first seven characters makes a quote; one further along is ordinary
    // text.
    if (quote != std::string_view::npos && quote < 7) return ed.config.colorQuote;
    return ed.config.colorText;
}

// The thumb of the vertical ruler over a track of `track` rows.
void ThumbOf(int track, int currentLine, int lineCount, int& start, int& size) {
    const int count = std::max(lineCount, 1);
    size = int(RoundToLong(track * (1.0 / count)));
    if (size <= 0) size = 1;
    start = int(RoundToLong(track * (double(currentLine) / count))) - size + 1;
    if (start <= 0) start = 1;
}

}  // namespace

void DrawClockAndMemory(EditorState& ed, int32_t seconds) {
    const int row = StatusRow(ed);
    if (!RowOnScreen(ed, row)) return;
    // Brings any count into one day: 90000 becomes 3600, shown as 01:00:00. The remainder of a
    // negative number is negative in C++, hence the added day: -1 becomes 23:59:59.
    seconds %= 86400;
    if (seconds < 0) seconds += 86400;
    ed.textAttribute = ed.config.colorStatusLines;
    PutText(ed, TwoDigits(seconds / 3600), 72, row);
    PutText(ed, TwoDigits(seconds / 60 % 60), 75, row);
    PutText(ed, TwoDigits(seconds % 60), 78, row);
    // Three columns are reserved, so RightAligned shows 999 for anything larger.
    PutText(ed, RightAligned(std::max(FreeMemoryKilobytes(ed), 0), 3), 65, row);
}

// Lays out the fixed parts of the screen and leaves the text rows blank; the document lines come
// from RefreshView or RedrawTextRows. It also sets textTopRow from the ruler switch, which the
// later drawing of lines and cursor depends on, so it has to run after the horizontal ruler is
// switched on or off.
void DrawScreenFrame(EditorState& ed) {
    HideMouse(ed);
    ed.mouseShown = false;
    EnableBrightBackground(ed);
    ed.textTopRow = ed.horizontalRulerOn ? 3 : 2;

    const std::string blankRow(kColumns, ' ');
    ed.textAttribute = ed.config.colorStatusLines;
    for (int row = 1; row <= StatusRow(ed); ++row) PutClipped(ed, blankRow, 1, row);

    PutText(ed, kBanner, 2, 1);
    PutText(ed, kCredit, 26, 1);
    PutText(ed, "■"_cp862, 38, 1);
    PutText(ed, kCaptions, 56, 1);

    DrawStatusLine(ed);

    ed.textAttribute = ed.config.colorText;
    for (int row = ed.textTopRow; row <= ed.textBottomRow; ++row) PutClipped(ed, blankRow, 1, row);

    // A negative clockSeconds means no time is held yet, and the machine is asked instead.
    DrawClockAndMemory(ed, ed.clockSeconds >= 0 ? ed.clockSeconds : ed.machine.SecondsSinceMidnight());

    if (ed.mousePresent) ShowMouse(ed);
}

void DrawStatusLine(EditorState& ed) {
    ed.textAttribute = ed.config.colorStatusLines;
    PutClipped(ed, ed.macroRecording ? std::string_view(kRecordingText) : std::string_view(kStatusText), 2, StatusRow(ed));
    if (ed.drawingMode) DrawDrawingHint(ed);
    // The fixed text blanks the clock and memory fields: they come back at once.
    DrawClockAndMemory(ed, ed.clockSeconds >= 0 ? ed.clockSeconds : ed.machine.SecondsSinceMidnight());
}

// Starts at column 7, inside the file name field, which is why RefreshView leaves the name out
// while drawingMode is on.
void DrawDrawingHint(EditorState& ed) {
    // "stop line-drawing mode: Esc; stretch a line to the current place: F5"
    ed.textAttribute = ed.config.colorStatusLines;
    // line drawing mode: stop [ESC]   a line to the current place: [F5]
    PutClipped(ed, "[F5] :יחכונה םוקמל וק תחיתמ   [ESC] :וק טוטרש בצמ תקספה"_cp862, 7, StatusRow(ed));
}

void DrawRulers(EditorState& ed) {
    if (ed.horizontalRulerOn) {
        std::string ruler(kLineWidth, '-');  // a mark for each column of a line
        // Margins and indents outside the line are dropped here, which keeps the index within the
        // ruler string.
        auto mark = [&ruler](int column, char c) {
            if (column >= 1 && column <= kLineWidth) ruler[size_t(column - 1)] = c;
        };
        const std::string* stops;
        if (ed.hebrewMode) {
            mark(ed.leftMarginHe, '[');
            mark(ed.rightMarginHe, ']');
            // A Hebrew paragraph starts at the right, so its indent counts leftwards from the
            // right margin: margin 70 and indent 5 put the mark at column 65. The English one
            // counts rightwards from the left margin.
            if (ed.indentHe != 0) mark(ed.rightMarginHe - ed.indentHe, '|');
            stops = &ed.config.hebrewTabStops;
        } else {
            mark(ed.leftMarginEn, '[');
            mark(ed.rightMarginEn, ']');
            if (ed.indentEn != 0) mark(ed.leftMarginEn + ed.indentEn, '|');
            stops = &ed.config.englishTabStops;
        }
        // Tab stops go in last, so a "+" replaces a bracket or indent mark in the same column.
        for (size_t c = 0; c < stops->size() && c < ruler.size(); ++c)
            if ((*stops)[c] == '+') ruler[c] = '+';
        ed.textAttribute = ed.config.colorHorizontalRuler;
        PutClipped(ed, ruler, 1, 2);
        // Shows the cursor's column by changing the cell's colour alone; it must follow the
        // ruler's own drawing, which would paint over it.
        if (ed.cursorColumn >= 1 && ed.cursorColumn <= kLineWidth)
            ed.machine.CellAttr(ed.cursorColumn, 2) = ed.config.colorStatusLines;
    }
    if (ed.verticalRulerOn && ed.textBottomRow > ed.textTopRow) {
        ed.textAttribute = ed.config.colorVerticalRuler;
        PutClipped(ed, "\x18", kColumns, ed.textTopRow);
        PutClipped(ed, "\x19", kColumns, ed.textBottomRow);
        // The track is what remains between the two arrows: text rows 3 to 24 leave 20. Below, k
        // counts those rows from 1, as ThumbOf does.
        const int track = ed.textBottomRow - ed.textTopRow - 1;
        ThumbOf(track, ed.currentLine, ed.lineCount, ed.thumbStart, ed.thumbSize);
        static const std::string thumb = "█"_cp862, trackCell = "░"_cp862;
        for (int row = ed.textTopRow + 1; row <= ed.textBottomRow - 1; ++row) {
            const int k = row - ed.textTopRow;
            const bool onThumb = ed.thumbStart <= k && k <= ed.thumbStart + ed.thumbSize - 1;
            PutClipped(ed, onThumb ? thumb : trackCell, kColumns, row);
        }
    }
}

// Draws each emphasised stretch again over the line's base colour, so the line itself has to be on
// screen first. Stretches are cut at the last visible column to spare the vertical ruler; one
// starting beyond it becomes empty, and PutClipped ignores it.
void HighlightEmphases(EditorState& ed, std::string_view line, int row) {
    line = line.substr(0, kColumns);
    const int firstColumn = kColumns - int(line.size()) + 1;  // the column of line[0]
    const int visibleEnd = VisibleWidth(ed);  // last column a stretch may be drawn in
    for (const EmphasisStretch& s :
         FindEmphases(line, ed.config.emphasis, ed.config.emphasisStopChars, ed.emphasisSpacesOn)) {
        const int c0 = firstColumn + int(s.open);
        ed.textAttribute = s.attribute;
        std::string_view stretch = line.substr(s.open, s.after - s.open);
        if (c0 + int(stretch.size()) - 1 > visibleEnd)
            stretch = stretch.substr(0, size_t(std::max(visibleEnd - c0 + 1, 0)));
        PutClipped(ed, stretch, c0, row);
    }
}

// Keeps the background of the text colour and replaces only the foreground: 0x1F gives 0x1C, while
// 0x4F, on red, gives 0x4E.
uint8_t SpellMarkAttribute(const EditorState& ed) {
    const uint8_t back = ed.config.colorText & 0xF0;
    // Light red, or yellow where the text stands on red.
    return back == 0x40 || back == 0xC0 ? uint8_t(back | 0x0E) : uint8_t(back | 0x0C);
}

bool SpellMarkingReady(const EditorState& ed) {
    // The pointer is tested before Ready is called, so an editor without a speller simply gets no
    // marks.
    return ed.settings.spellMarking && ed.speller && ed.speller->Ready();
}

void MarkMisspelledWords(EditorState& ed, std::string_view line, int n, int row) {
    if (!SpellMarkingReady(ed)) return;
    const int visibleEnd = VisibleWidth(ed);
    // Word positions are columns counted from 1. For a word in columns 5 to 9, a cursor anywhere
    // from 4 to 10 leaves it unmarked.
    for (const SpellWord& w : LineWords(line, SpellRulesOf(ed.config))) {
        // The word being typed is judged once the cursor has left it.
        if (n == ed.currentLine && ed.cursorColumn >= w.first - 1 && ed.cursorColumn <= w.last + 1) continue;
        // Words starting past the visible part are skipped before the speller is asked. A word
        // crossing the edge is judged whole but coloured only up to the edge.
        if (w.first > visibleEnd || ed.speller->Known(w)) continue;
        ed.textAttribute = SpellMarkAttribute(ed);
        const int last = std::min(w.last, visibleEnd);
        PutClipped(ed, line.substr(size_t(w.first - 1), size_t(last - w.first + 1)), w.first, row);
    }
}

// Paints one document line in layers, each over the one before: base colour, emphases, spelling
// marks, then the line-drawing anchor. Returns true only when a real document line was drawn, not
// for a row off the text area or a blank one past the end. It clears redrawAll in every case, so a
// caller must read that flag before its first call.
bool DrawDocumentLine(EditorState& ed, int n) {
    const Document& doc = ed;  // drawing never changes the text
    ed.redrawAll = false;
    const int row = ed.textTopRow + n - ed.topLine;
    if (row < ed.textTopRow || row > ed.textBottomRow) return false;
    const size_t width = size_t(VisibleWidth(ed));
    // Lines are numbered from 1. Rows past the end are still blanked, since a deleted line may
    // have stood there.
    if (n < 1 || n > doc.lineCount || size_t(n) >= doc.lineTable.size()) {
        ed.textAttribute = ed.config.colorText;
        PutClipped(ed, std::string(width, ' '), 1, row);
        return false;
    }
    const std::string_view line = std::string_view(doc.lineTable[size_t(n)]).substr(0, kColumns);
    ed.textAttribute = LineColour(ed, n, line);
    PutClipped(ed, line.substr(0, width), 1, row);
    HighlightEmphases(ed, line, row);
    MarkMisspelledWords(ed, line, n, row);
    if (n == ed.drawAnchorLine && ed.drawAnchorColumn >= 1 &&
        size_t(ed.drawAnchorColumn) <= std::min(width, line.size())) {
        ed.textAttribute = kBlockAttribute;
        PutClipped(ed, line.substr(size_t(ed.drawAnchorColumn - 1), 1), ed.drawAnchorColumn, row);
    }
    return true;
}

std::vector<int> RefreshView(EditorState& ed) {
    HideCursor(ed);
    ed.textAttribute = ed.config.colorStatusLines;
    PutText(ed, RightAligned(ed.currentLine, 4), 70, 1);
    // The column is counted from the margin where writing starts: with a right margin of 70, a
    // Hebrew cursor at 68 shows 3; with a left margin of 5, an English one at 7 also shows 3.
    const int column = ed.hebrewMode ? ed.rightMarginHe - ed.cursorColumn + 1
                                     : ed.cursorColumn - ed.leftMarginEn + 1;
    PutText(ed, RightAligned(column, 3), 61, 1);
    PutText(ed, RightAligned(ed.lineCount, 4), 51, 1);
    if (!ed.drawingMode) {
        std::string name = ShortName(ed.messageFileName).substr(0, 12);
        name.resize(12, ' ');
        // A UTF-8 file says so at the end of its name field.
        if (ed.utf8File) name = name.substr(0, 6) + " UTF-8";
        PutClipped(ed, name, 2, StatusRow(ed));
    }
    PutText(ed, ed.hebrewMode ? std::string_view(kHebrewIndicator) : std::string_view("[Eng]"), 40, 1);
    PutText(ed, ed.pushMode ? " [P]" : "    ", 45, 1);

    DrawRulers(ed);

    // Decided before anything is drawn, because DrawDocumentLine clears redrawAll. A full repaint
    // is needed when scrolling or a new line count shifts the rows, after Del, and after a
    // Backspace that moved to another line; the current line alone would then leave old text on
    // other rows.
    const bool all = ed.redrawAll || ed.topLine != ed.previousTopLine ||
                     ed.lineCount != ed.previousLineCount || ed.key.scan == kScanDel ||
                     (ed.key.scan == kScanBackspace && ed.currentLine != ed.previousLine);
    std::vector<int> drawn;
    auto draw = [&](int n) {
        if (DrawDocumentLine(ed, n)) drawn.push_back(n);
    };
    if (all) {
        for (int n = ed.topLine; n <= ed.topLine + ed.textBottomRow - ed.textTopRow; ++n) draw(n);
    } else {
        draw(ed.currentLine);
        // The word the cursor left on the line before is judged now.
        if (SpellMarkingReady(ed) && ed.previousLine != ed.currentLine) draw(ed.previousLine);
    }
    if (SpellMarkingReady(ed)) ed.spellMarksDrawn = true;

    // Placed last and from the same row formula as DrawDocumentLine, so the cursor stands on the
    // line just drawn.
    ed.machine.SetCursorPosition(ed.cursorColumn, ed.textTopRow + ed.currentLine - ed.topLine);
    return drawn;
}

// Repaints every text row unconditionally, leaving the counters, status line and rulers alone.
// Like RefreshView, it returns the numbers of the document lines drawn, without the blank rows.
std::vector<int> RedrawTextRows(EditorState& ed) {
    std::vector<int> drawn;
    for (int n = ed.topLine; n <= ed.topLine + ed.textBottomRow - ed.textTopRow; ++n)
        if (DrawDocumentLine(ed, n)) drawn.push_back(n);
    ed.machine.SetCursorPosition(ed.cursorColumn, ed.textTopRow + ed.currentLine - ed.topLine);
    if (SpellMarkingReady(ed)) ed.spellMarksDrawn = true;
    return drawn;
}

}  // namespace qm
