// The document view checked as cells and attributes on the headless machine.
#include "editor/text/emphasis.h"
#include "editor/view/view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/version.h"
#include "editor/text/line_store.h"
#include "platform/cp862.h"
#include "tests/support/editor_fixture.h"
#include "platform/scan_codes.h"

namespace qm {
namespace {

using test::TestEditor;

// Distinct colours, so each line kind can be told by its attribute.
void DistinctColours(EditorState& ed) {
    ed.config.colorText = 0x03;
    ed.config.colorStatusLines = 0x4E;
    ed.config.colorHorizontalRuler = 0x04;
    ed.config.colorTagline = 0x0A;
    ed.config.colorTearline = 0x0B;
    ed.config.colorOrigin = 0x0D;
    ed.config.colorQuote = 0x0E;
    ed.config.colorVerticalRuler = 0x08;
}

// Bytes of a row between two columns (inclusive).
std::string Cells(TestEditor& t, int row, int from, int to) {
    return t.machine.RowBytes(row).substr(size_t(from - 1), size_t(to - from + 1));
}

// Attributes of a row as one character per cell: `mark` where the cell has
// attribute `a`, '.' elsewhere.
std::string AttrMap(TestEditor& t, int row, int from, int to, uint8_t a, char mark = 'X') {
    std::string s;
    for (int c = from; c <= to; ++c) s += t.machine.Attr(c, row) == a ? mark : '.';
    return s;
}

// Starts a key the way the main loop does.
void BeginKey(EditorState& ed, uint8_t scan) {
    ed.previousLine = ed.currentLine;
    ed.previousTopLine = ed.topLine;
    ed.previousLineCount = ed.lineCount;
    ed.key.scan = scan;
}

// Frame plus a full repaint, as start-up does.
void ShowAll(TestEditor& t) {
    BeginKey(t.ed, 0);
    DrawScreenFrame(t.ed);
    t.ed.redrawAll = true;
    MarkEmphasisBlanks(t.ed, RefreshView(t.ed));
}

TEST(ViewFrame, TopAndStatusLines) {
    TestEditor t;
    EditorState& ed = t.ed;
    DistinctColours(ed);
    t.machine.SetTime(13 * 3600 + 5 * 60 + 9);
    ed.messageFileName = "/home/u/mail/msg.txt";
    t.SetLines({"a", "b", "c"});
    ed.currentLine = 2;
    ed.hebrewMode = false;
    ed.leftMarginEn = 1;
    ed.cursorColumn = 12;
    ShowAll(t);

    const std::string top = t.machine.RowBytes(1);
    EXPECT_EQ(top.substr(0, 25), " " + std::string("■ Quillmaster " QM_VERSION " ■ by "_cp862));
    EXPECT_EQ(top.substr(37, 1), std::string("■"_cp862));
    EXPECT_EQ(Cells(t, 1, 40, 48), "[Eng]    ");
    EXPECT_EQ(Cells(t, 1, 51, 54), "   3");
    EXPECT_EQ(Cells(t, 1, 56, 79), std::string(":ה\"ס  12 :רוט    2 :הרוש"_cp862));
    EXPECT_EQ(AttrMap(t, 1, 1, kColumns, 0x4E), std::string(kColumns, 'X'));

    const std::string status = t.machine.RowBytes(25);
    EXPECT_EQ(status.substr(0, 14), " MSG.TXT      ");
    EXPECT_EQ(status.substr(14),
              std::string(":ץבוק │ [F1-הרזע]  [TAB-הפש]  [SHIFT+TAB-הפיחד] │    k │ 13:05:09 "_cp862)
                  .replace(50, 3, Cells(t, 25, 65, 67)));
    EXPECT_EQ(std::stoi(Cells(t, 25, 65, 67)), FreeMemoryKilobytes(ed));
    EXPECT_EQ(AttrMap(t, 25, 1, kColumns, 0x4E), std::string(kColumns, 'X'));

    // Hebrew mode and push mode change the indicator; the column counts from
    // the Hebrew right margin, signed.
    ed.hebrewMode = true;
    ed.pushMode = true;
    ed.rightMarginHe = 64;
    for (auto [column, shown] : {std::pair{64, "  1"}, {70, " -5"}, {1, " 64"}}) {
        ed.cursorColumn = column;
        RefreshView(ed);
        EXPECT_EQ(Cells(t, 1, 61, 63), shown) << column;
    }
    EXPECT_EQ(Cells(t, 1, 40, 48), std::string("[רבע] [P]"_cp862));
}

TEST(ViewFrame, RecordingNoticeAndBack) {
    TestEditor t;
    ShowAll(t);
    t.ed.macroRecording = true;
    DrawStatusLine(t.ed);
    EXPECT_EQ(Cells(t, 25, 2, 77),
              std::string("             :ץבוק │ ■ ורקמה תטלקה תא קיספהל ידכ Alt+= ץחל ■ │    k │   :  :"_cp862)
                  .replace(63, 3, Cells(t, 25, 65, 67))
                  .replace(70, 2, Cells(t, 25, 72, 73))
                  .replace(73, 2, Cells(t, 25, 75, 76)));
    t.ed.macroRecording = false;
    DrawStatusLine(t.ed);
    EXPECT_EQ(Cells(t, 25, 23, 61), std::string("[F1-הרזע]  [TAB-הפש]  [SHIFT+TAB-הפיחד]"_cp862));
}

TEST(ViewFrame, FileNameField) {
    TestEditor t;
    ShowAll(t);
    // A long extension is cut to the field; the caption beside it stays.
    t.ed.messageFileName = "/tmp/abcdefgh.markdown";
    RefreshView(t.ed);
    EXPECT_EQ(Cells(t, 25, 2, 19), std::string("ABCDEFGH.MAR :ץבוק"_cp862));
    // While line drawing is on its prompt owns the field.
    t.ed.drawingMode = true;
    t.ed.messageFileName = "other.txt";
    RefreshView(t.ed);
    EXPECT_EQ(Cells(t, 25, 2, 13), "ABCDEFGH.MAR");
}

// Both screen heights with the horizontal ruler on and off: where the text
// area, the ruler and the status line go.
TEST(ViewFrame, Layouts) {
    struct Case { int rows; bool ruler; int top; int bottom; };
    for (const Case c : {Case{25, true, 3, 24}, Case{25, false, 2, 24}, Case{50, true, 3, 49},
                         Case{50, false, 2, 49}}) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows, ruler " << c.ruler);
        TestEditor t(c.rows);
        DistinctColours(t.ed);
        t.ed.horizontalRulerOn = c.ruler;
        t.ed.leftMarginHe = 2;
        t.SetLines({"first", "second", "third"});
        ShowAll(t);
        EXPECT_EQ(t.ed.textTopRow, c.top);
        EXPECT_EQ(Cells(t, c.top, 1, 5), "first");
        EXPECT_EQ(Cells(t, c.top + 2, 1, 5), "third");
        EXPECT_EQ(Cells(t, c.rows, 15, 19), std::string(":ץבוק"_cp862));
        EXPECT_EQ(Cells(t, 2, 1, 5), c.ruler ? "-[---" : "first");
        // Rows past the last line are blank in the text colour up to the ruler.
        for (int row = c.top + 3; row <= c.bottom; ++row) {
            ASSERT_EQ(Cells(t, row, 1, 79), std::string(79, ' ')) << row;
            ASSERT_EQ(AttrMap(t, row, 1, 79, 0x03), std::string(79, 'X')) << row;
        }
        EXPECT_EQ(t.machine.Char(kColumns, c.top), 0x18);
        EXPECT_EQ(t.machine.Char(kColumns, c.bottom), 0x19);
        EXPECT_EQ(t.machine.CursorRow(), c.top);
    }
}

TEST(ViewLines, ColourByKind) {
    struct Case { std::string text; uint8_t attr; };
    const std::vector<Case> cases = {
        {"... a tagline", 0x0A},
        {"--- Quillmaster v" QM_VERSION, 0x0B},
        {"---- four hyphens", 0x03},
        {"-- two", 0x03},
        {" * Origin: somewhere (2:403/1)", 0x0D},
        {"Abc> quoted", 0x0E},       // '>' at position 4
        {"Abcdefg> quoted", 0x03},  // '>' at position 8
        {"plain text", 0x03},
    };
    TestEditor t;
    DistinctColours(t.ed);
    std::vector<std::string> lines;
    for (const Case& c : cases) lines.push_back(c.text);
    t.SetLines(lines);
    ShowAll(t);
    for (size_t i = 0; i < cases.size(); ++i) {
        const int row = 3 + int(i);
        EXPECT_EQ(AttrMap(t, row, 1, 79, cases[i].attr), std::string(79, 'X')) << cases[i].text;
        EXPECT_EQ(Cells(t, row, 1, int(cases[i].text.size())), cases[i].text);
    }
}

TEST(ViewLines, BlockWinsOverKind) {
    TestEditor t;
    DistinctColours(t.ed);
    t.SetLines({"Abc> quote", "text", "text", "text"});
    SetBlockBounds(t.ed, 1, 2);
    ShowAll(t);
    EXPECT_EQ(t.machine.Attr(1, 3), kBlockAttribute);
    EXPECT_EQ(t.machine.Attr(1, 4), kBlockAttribute);
    EXPECT_EQ(t.machine.Attr(1, 5), 0x03);
    // A start marked with F6 and no end yet shows on its own.
    SetBlockBounds(t.ed, 4, 0);
    BeginKey(t.ed, 0);
    t.ed.redrawAll = true;
    RefreshView(t.ed);
    EXPECT_EQ(t.machine.Attr(1, 3), 0x0E);
    EXPECT_EQ(t.machine.Attr(1, 6), kBlockAttribute);
}

TEST(ViewLines, DrawingAnchor) {
    TestEditor t;
    DistinctColours(t.ed);
    t.SetLines({"abcdef", "ghijkl"});
    t.ed.drawAnchorLine = 2;
    t.ed.drawAnchorColumn = 3;
    ShowAll(t);
    EXPECT_EQ(AttrMap(t, 4, 1, 6, kBlockAttribute), "..X...");
    EXPECT_EQ(t.machine.Char(3, 4), 'i');
    EXPECT_EQ(AttrMap(t, 3, 1, 6, kBlockAttribute), "......");
}

// One line at column 1 with the default emphasis table; the map shows which
// cells took the emphasis attribute.
TEST(ViewEmphases, Cases) {
    struct Case { std::string text; bool spaces; uint8_t attr; std::string map; };
    const std::vector<Case> cases = {
        {" *a* ", false, 0x0C, ".XXX."},
        {"x*a* ", false, 0x0C, "....."},   // letter before the opening marker
        {" *a*b", false, 0x0C, "....."},   // letter after the closing marker
        {" ** ", false, 0x0C, "...."},     // nothing between the markers
        {" * * ", true, 0x0C, "....."},    // only a blank between them
        {"*a*.", false, 0x0C, "XXX."},     // line start and a stop character
        {" _x_!", false, 0x0A, ".XXX."},
        {" *a b* ", false, 0x0C, "......."},  // a blank stops it ...
        {" *a b* ", true, 0x0C, ".XXXXX."},   // ... unless blanks are allowed
        {" /*x*/ ", false, 0x05, ".XXXXX."},  // the combined marker's colour stays
        {" *a,b* ", true, 0x0C, "......."},   // a stop character inside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TestEditor t;
        DistinctColours(t.ed);
        t.ed.emphasisSpacesOn = c.spaces;
        t.SetLines({c.text});
        ShowAll(t);
        EXPECT_EQ(AttrMap(t, 3, 1, int(c.text.size()), c.attr), c.map);
        EXPECT_EQ(Cells(t, 3, 1, int(c.text.size())), c.text);
    }
}

TEST(ViewEmphases, BlanksBecomeFFInTheDocument) {
    TestEditor t;
    t.ed.emphasisSpacesOn = true;
    t.SetLines({" *two words* rest"});
    t.ed.documentSaved = true;
    ShowAll(t);
    EXPECT_EQ(t.Text(1), " *two\xFFwords* rest");
    EXPECT_TRUE(t.ed.documentSaved);

    // Off: the stretch is refused and the document stays as it was.
    TestEditor u;
    u.SetLines({" *two words* rest"});
    ShowAll(u);
    EXPECT_EQ(u.Text(1), " *two words* rest");
    EXPECT_EQ(u.machine.Attr(2, 3), u.ed.config.colorText);

    // Once replaced the stretch is one word and shows with the switch off.
    t.ed.emphasisSpacesOn = false;
    t.ed.redrawAll = true;
    RefreshView(t.ed);
    EXPECT_EQ(AttrMap(t, 3, 1, 13, 0x0C), ".XXXXXXXXXXX.");
}

// Drawing only reads the text: the fixed blanks are the marking's, for the
// lines the view reports it drew.
TEST(ViewEmphases, DrawingLeavesTheTextAndReportsItsLines) {
    TestEditor t;
    t.ed.emphasisSpacesOn = true;
    t.SetLines({" *two words* rest", "x", " *on screen* too"});
    BeginKey(t.ed, 0);
    DrawScreenFrame(t.ed);
    t.ed.redrawAll = true;
    const std::vector<int> drawn = RefreshView(t.ed);
    EXPECT_EQ(t.Text(1), " *two words* rest");
    EXPECT_EQ(drawn, (std::vector<int>{1, 2, 3}));
    MarkEmphasisBlanks(t.ed, {3});
    EXPECT_EQ(t.Text(1), " *two words* rest");
    EXPECT_EQ(t.Text(3), " *on\xFFscreen* too");
}

// A closing marker never opens the next stretch: the blank after a finished
// emphasis is neither highlighted nor glued to the next word.
TEST(ViewEmphases, ClosingMarkerDoesNotReopen) {
    TestEditor t;
    t.ed.emphasisSpacesOn = true;
    t.SetLines({" *ab* cd* "});
    ShowAll(t);
    EXPECT_EQ(AttrMap(t, 3, 1, 10, 0x0C), ".XXXX.....");
    EXPECT_EQ(t.Text(1), " *ab* cd*");
    t.ed.redrawAll = true;
    RefreshView(t.ed);
    EXPECT_EQ(AttrMap(t, 3, 1, 10, 0x0C), ".XXXX.....");
}

// A stretch that ends in column 80 counts as closed by the line's end; with
// the vertical ruler on it is drawn up to column 79 and the ruler stays.
TEST(ViewEmphases, StretchAtTheLineEnd) {
    for (bool ruler : {true, false}) {
        SCOPED_TRACE(ruler);
        TestEditor t;
        t.ed.verticalRulerOn = ruler;
        t.SetLines({std::string(76, ' ') + "*ab*"});
        ShowAll(t);
        EXPECT_EQ(AttrMap(t, 3, 76, kColumns, 0x0C), ruler ? ".XXX." : ".XXXX");
        EXPECT_EQ(t.machine.Char(kColumns, 3), ruler ? 0x18 : '*');
    }
}

TEST(ViewRulers, HorizontalMarksAndCursorCell) {
    TestEditor t;
    EditorState& ed = t.ed;
    DistinctColours(ed);
    ed.hebrewMode = false;
    ed.leftMarginEn = 1;
    ed.rightMarginEn = 75;
    ed.indentEn = 5;
    ed.config.englishTabStops = std::string(kLineWidth, '-');
    ed.config.englishTabStops[19] = '+';
    ed.cursorColumn = 10;
    ShowAll(t);
    std::string expected(kLineWidth, '-');
    expected[0] = '[';
    expected[74] = ']';
    expected[5] = '|';
    expected[19] = '+';
    EXPECT_EQ(t.machine.RowBytes(2), expected);
    std::string attrs(kColumns, '.');
    attrs[9] = 'X';
    EXPECT_EQ(AttrMap(t, 2, 1, kColumns, 0x4E), attrs);
    EXPECT_EQ(AttrMap(t, 2, 1, kColumns, 0x04), std::string(9, 'X') + "." + std::string(70, 'X'));

    // Hebrew: the indent counts leftwards from the right margin; a stop on a
    // margin column wins over the margin mark.
    ed.hebrewMode = true;
    ed.leftMarginHe = 7;
    ed.rightMarginHe = 64;
    ed.indentHe = 3;
    ed.config.hebrewTabStops = std::string(kLineWidth, '-');
    ed.config.hebrewTabStops[29] = '+';
    ed.config.hebrewTabStops[63] = '+';
    ed.cursorColumn = kLineWidth;
    RefreshView(ed);
    expected = std::string(kLineWidth, '-');
    expected[6] = '[';
    expected[60] = '|';
    expected[29] = '+';
    expected[63] = '+';
    EXPECT_EQ(t.machine.RowBytes(2), expected);
    EXPECT_EQ(t.machine.Attr(kColumns, 2), 0x4E);
    EXPECT_EQ(t.machine.Attr(10, 2), 0x04);
}

TEST(ViewRulers, MarksOutsideTheRowAreDropped) {
    TestEditor t;
    t.ed.hebrewMode = false;
    t.ed.leftMarginEn = 1;
    t.ed.rightMarginEn = 200;  // a record value beyond the screen
    t.ed.indentEn = -5;
    t.ed.cursorColumn = 0;
    ShowAll(t);
    EXPECT_EQ(t.machine.RowBytes(2), "[" + std::string(79, '-'));
}

TEST(ViewRulers, VerticalThumb) {
    struct Case { int rows; bool hruler; int lineCount; int currentLine; int first; int last; };
    const std::vector<Case> cases = {
        {25, true, 3, 1, 4, 10},    // top: 20 / 3 rounds to 7 rows
        {25, true, 3, 2, 10, 16},   // middle
        {25, true, 3, 3, 17, 23},   // bottom
        {25, true, 1, 1, 4, 23},    // one line fills the track
        {25, true, 100, 50, 13, 13},  // a thumb is at least one row
        {25, false, 1, 1, 3, 23},   // without the horizontal ruler
        {50, true, 3, 3, 34, 48},   // 45 rows of track
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows, " << c.currentLine << "/" << c.lineCount);
        TestEditor t(c.rows);
        t.ed.horizontalRulerOn = c.hruler;
        t.SetLines(std::vector<std::string>(size_t(c.lineCount), "x"));
        t.ed.currentLine = c.currentLine;
        t.ed.topLine = c.currentLine;
        DrawScreenFrame(t.ed);
        DrawRulers(t.ed);
        const int top = t.ed.textTopRow, bottom = t.ed.textBottomRow;
        EXPECT_EQ(t.machine.Char(kColumns, top), 0x18);
        EXPECT_EQ(t.machine.Char(kColumns, bottom), 0x19);
        for (int row = top + 1; row < bottom; ++row) {
            const bool thumb = row >= c.first && row <= c.last;
            EXPECT_EQ(t.machine.Char(kColumns, row), uint8_t((thumb ? "█"_cp862 : "░"_cp862).data[0])) << row;
            EXPECT_EQ(t.machine.Attr(kColumns, row), t.ed.config.colorVerticalRuler);
        }
        // The mouse reads the same place back.
        EXPECT_EQ(top + t.ed.thumbStart, c.first);
        EXPECT_EQ(top + t.ed.thumbStart + t.ed.thumbSize - 1, c.last);
    }
}

TEST(ViewRulers, OffMeansUntouched) {
    TestEditor t;
    t.ed.horizontalRulerOn = false;
    t.ed.verticalRulerOn = false;
    t.SetLines({std::string(kLineWidth, 'q')});
    ShowAll(t);
    EXPECT_EQ(t.machine.RowBytes(2), std::string(kLineWidth, 'q'));
    EXPECT_EQ(Cells(t, 3, kColumns, kColumns), " ");
}

// Poisons the cells of a row so that a repaint shows.
void Poison(TestEditor& t, int row) {
    for (int c = 1; c <= 79; ++c) {
        t.machine.CellChar(c, row) = 'Z';
        t.machine.CellAttr(c, row) = 0x99;
    }
}

TEST(ViewRefresh, RepaintsOnlyWhatTheKeyChanged) {
    TestEditor t;
    std::vector<std::string> lines;
    for (int i = 1; i <= 40; ++i) lines.push_back("line " + std::to_string(i));
    t.SetLines(lines);
    ShowAll(t);
    EditorState& ed = t.ed;

    // Down within the page: the new cursor row is drawn, other rows stay.
    BeginKey(ed, 0x50);
    Poison(t, 4);   // line 2, where the cursor goes
    Poison(t, 10);
    ed.currentLine = 2;
    RefreshView(ed);
    EXPECT_EQ(Cells(t, 4, 1, 6), "line 2");
    EXPECT_EQ(Cells(t, 10, 1, 3), "ZZZ");
    EXPECT_EQ(t.machine.CursorRow(), 4);
    EXPECT_EQ(t.machine.CursorColumn(), 1);

    // Each of these repaints the whole text area.
    struct Case { const char* what; void (*change)(EditorState&); };
    const Case full[] = {
        {"redrawAll", [](EditorState& e) { e.redrawAll = true; }},
        {"scroll", [](EditorState& e) { e.topLine = 2; e.currentLine = 3; }},
        {"line count", [](EditorState& e) { RemoveLine(e, 40); }},
        {"Del", [](EditorState& e) { e.key.scan = kScanDel; }},
        {"Backspace joining lines", [](EditorState& e) { e.key.scan = kScanBackspace; --e.currentLine; }},
    };
    for (const Case& c : full) {
        SCOPED_TRACE(c.what);
        BeginKey(ed, 0x4D);
        Poison(t, 10);
        c.change(ed);
        RefreshView(ed);
        EXPECT_NE(Cells(t, 10, 1, 3), "ZZZ");
        EXPECT_FALSE(ed.redrawAll);
    }
    // Backspace within the line repaints the cursor row alone.
    BeginKey(ed, 0x0E);
    Poison(t, 10);
    RefreshView(ed);
    EXPECT_EQ(Cells(t, 10, 1, 3), "ZZZ");
}

// A geometry larger than the machine's screen writes nothing past its end.
TEST(ViewRefresh, StaysOnTheScreen) {
    TestEditor t(25);
    t.ed.textBottomRow = 49;
    t.SetLines(std::vector<std::string>(60, "x"));
    t.ed.currentLine = 45;
    EXPECT_NO_THROW(ShowAll(t));
    EXPECT_EQ(Cells(t, 25, 1, 1), "x");
}

}  // namespace
}  // namespace qm
