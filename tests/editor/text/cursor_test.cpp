// Cursor movement: start document and cursor, a row of keys, and where the
// cursor (and the view) stand after each key.
#include "editor/text/cursor.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "editor/control/key_table.h"
#include "editor/state/editor_state.h"
#include "tests/support/editor_fixture.h"
#include "tests/support/text_notation.h"

namespace qm {
namespace {

using test::At;
using test::EndAt;
using test::TestEditor;

// The handler the key table gives a key named as the table names it.
KeyHandler HandlerOf(const std::string& name) {
    // The name becomes a key, and its scan code and character together find the row in the key
    // table. The tests therefore check the binding as well as the handler. An unknown or unbound
    // key throws with its name, where calling a null handler would crash without saying which key
    // was meant.
    const Key k = test::EditorKey(name);
    const KeyRow* row = FindKeyRow(k.scan, k.ch);
    if (row == nullptr || row->handler == nullptr) throw std::invalid_argument("no handler for " + name);
    return row->handler;
}

// The keys that MovementNeverChangesTheText presses in each round. MovementTable spells out its
// own, so a movement key added to the editor has to be added here to be covered there.
const char* const kMovementKeys[] = {"Up",   "Down", "Left", "Right",     "Ctrl+Left", "Ctrl+Right",
                                     "Home", "End",  "PgUp", "PgDn",      "Ctrl+Home", "Ctrl+End"};

// Lines and columns count from 1; top is the document line shown in the first row of the view.
struct Pos {
    int line, column, top;
};

// The list `after` drives the test, with one entry for each key. Too few keys fail the case, but
// keys beyond the last entry are never pressed, so a longer key row needs more entries too.
struct CursorCase {
    const char* name;
    bool hebrew;
    std::vector<std::string> rows;  // '|' marks the starting cursor
    std::string keys;               // key names, blank separated
    std::vector<Pos> after;         // after each key; top 0: not checked
    int startTop = 1;
};

std::vector<std::string> Numbered(int n) {
    std::vector<std::string> rows;
    for (int i = 1; i <= n; ++i) rows.push_back("line " + std::to_string(i));
    return rows;
}

std::vector<std::string> WithCursor(std::vector<std::string> rows, int line, int column) {
    std::string& r = rows[size_t(line - 1)];
    if (int(r.size()) < column - 1) r.resize(size_t(column - 1), ' ');
    r.insert(size_t(column - 1), "|");
    return rows;
}

TEST(Cursor, MovementTable) {
    const auto hundred = Numbered(100);
    const std::vector<CursorCase> cases = {
        // Home: text start, line start (margin), screen edge (Hebrew: HomeCyclesInHebrew).
        {"English Home cycle", false, {At(10, "wo|rd")}, "Home Home Home Home",
         {{1, 10, 1}, {1, 3, 1}, {1, 1, 1}, {1, 10, 1}}},
        {"Hebrew Home on a blank line", true, {At(40, "|")}, "Home Home Home",
         {{1, 75, 1}, {1, 79, 1}, {1, 75, 1}}},
        // End: text end, far margin, screen edge.
        {"Hebrew End cycle", true, {At(20, "ab") + At(20, "|")}, "End End End End",
         {{1, 19, 1}, {1, 7, 1}, {1, 1, 1}, {1, 19, 1}}},
        {"English End cycle", false, {At(5, "a|bc")}, "End End End End",
         {{1, 8, 1}, {1, 70, 1}, {1, 79, 1}, {1, 8, 1}}},
        // Text reaching the screen edge: the cycle goes on from the edge.
        {"English End with text to column 80", false, {"|" + std::string(kLineWidth, 'x')}, "End End End End",
         {{1, kLineWidth, 1}, {1, 70, 1}, {1, kLineWidth - 1, 1}, {1, kLineWidth, 1}}},
        {"Hebrew End with text to column 1", true, {std::string(39, 'x') + "|x"}, "End End End",
         {{1, 1, 1}, {1, 7, 1}, {1, 1, 1}}},
        {"Hebrew End on a blank line", true, {At(40, "|")}, "End End End End",
         {{1, 7, 1}, {1, 1, 1}, {1, 75, 1}, {1, 7, 1}}},
        // Columns.
        {"Right stops at 79", false, {At(78, "|")}, "Right Right", {{1, 79, 1}, {1, 79, 1}}},
        {"Left stops at 1", true, {"x|y"}, "Left Left", {{1, 1, 1}, {1, 1, 1}}},
        // Lines and pages (21 = one less than the 22 rows of the view).
        {"Up scrolls at the top row", false, WithCursor(hundred, 10, 5), "Up Up", {{9, 5, 9}, {8, 5, 8}}, 10},
        {"Up on line 1", false, WithCursor(hundred, 1, 5), "Up", {{1, 5, 1}}},
        {"Down follows", false, WithCursor(hundred, 22, 5), "Down", {{23, 5, 2}}},
        {"Down on the last line", false, WithCursor(hundred, 100, 5), "Down", {{100, 5, 79}}, 79},
        {"PgDn", false, WithCursor(hundred, 1, 5), "PgDn PgDn", {{22, 5, 22}, {43, 5, 43}}},
        {"PgDn near the end", false, WithCursor(hundred, 90, 5), "PgDn", {{100, 5, kLineWidth - 1}}, kLineWidth},
        {"PgDn keeps the view full", false, WithCursor(hundred, 70, 5), "PgDn", {{91, 5, 79}}, 60},
        {"PgDn on a short document", false, WithCursor(Numbered(10), 3, 5), "PgDn", {{10, 5, 1}}},
        {"PgUp near the start", false, WithCursor(hundred, 15, 5), "PgUp", {{1, 5, 1}}, 10},
        {"PgUp", false, WithCursor(hundred, 50, 5), "PgUp", {{29, 5, 19}}, 40},
        {"PgUp with the view near the start", false, WithCursor(hundred, 30, 5), "PgUp", {{9, 5, 1}}, 15},
        {"Ctrl+Home", true, WithCursor(hundred, 50, 5), "Ctrl+Home", {{1, 75, 1}}, 40},
        {"Ctrl+End", false, WithCursor(hundred, 2, 50), "Ctrl+End", {{100, 3, 79}}},
        // Words, English: on forward, crossing to the next line.
        {"English Ctrl+Right across lines", false, {"|one two", At(3, "three")}, "Ctrl+Right Ctrl+Right Ctrl+Right",
         {{1, 5, 1}, {2, 3, 1}, {2, 3, 1}}},
        {"English Ctrl+Left across lines", false, {"one two", At(3, "|three")}, "Ctrl+Left Ctrl+Left Ctrl+Left",
         {{1, 5, 1}, {1, 1, 1}, {1, 1, 1}}},
        {"English Ctrl+Right skips blank lines", false, {"a|b", "", "", At(3, "c")}, "Ctrl+Right", {{4, 3, 1}}},
        {"English Ctrl+Right scrolls", false, WithCursor(hundred, 22, 1), "Ctrl+Right Ctrl+Right", {{22, 6, 1}, {23, 3, 2}}},
        // Words, Hebrew: Ctrl+Left on in reading order (down the document).
        {"Hebrew Ctrl+Left across lines", true, {EndAt(75, "ab c|d"), EndAt(75, "ef")}, "Ctrl+Left Ctrl+Left Ctrl+Left",
         {{1, 72, 1}, {2, 75, 1}, {2, 75, 1}}},
        {"Hebrew Ctrl+Right across lines", true, {EndAt(75, "ab cd"), EndAt(75, "e|f")}, "Ctrl+Right Ctrl+Right Ctrl+Right",
         {{1, 72, 1}, {1, 75, 1}, {1, 75, 1}}},
        {"Hebrew Ctrl+Left on a blank last line", true, {"abc", At(40, "|")}, "Ctrl+Left", {{2, 40, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestEditor t;
        EditorState& ed = t.ed;
        ed.hebrewMode = c.hebrew;
        // The margins differ from the screen edges and from the text ends of most cases, so each
        // step of a Home or End cycle shows in the column. For "abc" in columns 5 to 7, End goes
        // to 8 just behind the text, then to margin 70, then to 79, and back to 8.
        ed.rightMarginHe = 75;
        ed.leftMarginHe = 7;
        ed.leftMarginEn = 3;
        ed.rightMarginEn = 70;
        test::SetDoc(ed, c.rows);
        // Set after the document is in place, so the view starts where the case wants it whatever
        // SetDoc left there.
        ed.topLine = c.startTop;
        std::istringstream keys(c.keys);
        std::string key;
        // Position and view carry over from one key to the next. The cycles depend on this,
        // because the next stop follows from where the last press left the cursor.
        for (const Pos& want : c.after) {
            // Running out of key names ends the test here instead of pressing the previous key
            // again.
            ASSERT_TRUE(keys >> key);
            // Calls the handler directly, without the main loop, so what is checked afterwards is
            // the work of the handler alone.
            HandlerOf(key)(ed, {});
            SCOPED_TRACE("after " + key);
            EXPECT_EQ(ed.currentLine, want.line);
            EXPECT_EQ(ed.cursorColumn, want.column);
            if (want.top) {
                EXPECT_EQ(ed.topLine, want.top);
            }
        }
    }
}

TEST(Cursor, HomeCyclesInHebrew) {
    // Text whose first (rightmost) letter stands in column 70.
    struct Case {
        int margin;
        std::vector<int> columns;
    };
    // With the margin at 75 the cycle has three stops: text, margin and screen edge 79. With the
    // margin at 79 the last two are the same column, and the cycle must drop to two stops instead
    // of standing still for one press.
    for (const Case& c : {Case{75, {70, 75, 79, 70}}, Case{79, {70, 79, 70}}}) {
        TestEditor t;
        t.ed.hebrewMode = true;
        t.ed.rightMarginHe = c.margin;
        test::SetDoc(t.ed, {EndAt(70, "גבא")});
        // A column that is none of the stops, so the first Home has to find the text start by
        // itself.
        t.ed.cursorColumn = 40;
        for (int want : c.columns) {
            KeyHome(t.ed, {});
            EXPECT_EQ(t.ed.cursorColumn, want) << "margin " << c.margin;
        }
    }
}

TEST(Cursor, EndSwitchesPushModeOff) {
    // The letters stand in columns 20 and 21 and Hebrew runs leftwards, so the end of the text is
    // column 19, one beyond its last letter.
    TestEditor t;
    t.ed.hebrewMode = true;
    t.ed.leftMarginHe = 7;
    test::SetDoc(t.ed, {At(20, "ab|")});
    t.ed.pushMode = true;
    KeyEnd(t.ed, {});
    // One press does both: it switches push mode off and still moves the cursor to the end of the
    // text. The next press must not be spent on the switch again, and goes on to the margin at 7.
    EXPECT_FALSE(t.ed.pushMode);
    EXPECT_EQ(t.ed.cursorColumn, 19);
    KeyEnd(t.ed, {});
    EXPECT_EQ(t.ed.cursorColumn, 7) << "pressed again it goes on through its cycle";
}

TEST(Cursor, MovementNeverChangesTheText) {
    TestEditor t;
    test::SetDoc(t.ed, {"one two", "", At(60, "three four|")});
    // A copy and not a reference, or the final comparison would hold the table against itself.
    auto before = t.ed.lineTable;
    for (bool hebrew : {true, false}) {
        t.ed.hebrewMode = hebrew;
        // The cursor is not put back between rounds, so later rounds start from wherever the keys
        // led: the blank line, the indent before column 60 or the edges of the screen.
        for (int round = 0; round < 5; ++round)
            for (const char* key : kMovementKeys) HandlerOf(key)(t.ed, {});
    }
    EXPECT_EQ(t.ed.lineTable, before);
    // Column 80 is within range although the arrow keys stop at 79, because End may land on it
    // when the text reaches that far.
    EXPECT_GE(t.ed.cursorColumn, 1);
    EXPECT_LE(t.ed.cursorColumn, kLineWidth);
}

}  // namespace
}  // namespace qm
