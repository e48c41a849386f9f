// F5 strokes and their joints, the anchor, and choosing the set.
#include "editor/tools/line_drawing.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/config_record.h"
#include "editor/control/control_keys.h"
#include "editor/tools/tool_keys.h"
#include "tests/support/editor_fixture.h"
#include "tests/support/screen_rows.h"
#include "tests/support/text_notation.h"

namespace qm {
namespace {

using test::At;
using test::SetDoc;

// Each row is ended with a newline, the last one too, just as Shown builds its text. An empty last
// row therefore still counts in the comparison, so a document that gained or lost a line does not
// compare equal.
std::string Doc(const std::vector<std::string>& rows) {
    std::string s;
    for (const std::string& r : rows) s += r + "\n";
    return s;
}

struct Drawing : test::TestEditor {
    // F5 with the cursor at (line, column).
    void F5(int line, int column) {
        // The key handler takes the place from the cursor, so both fields must be set before the
        // call. Lines and columns count from 1.
        ed.currentLine = line;
        ed.cursorColumn = column;
        KeyLineDrawing(ed, {});
    }
    // F5 on each place in turn, starting drawing mode on the first.
    void Path(const std::vector<std::pair<int, int>>& places) {
        // N places give N-1 strokes: the first F5 turns drawing mode on and sets the anchor, and
        // each later one draws from the anchor to the cursor and moves the anchor there.
        for (auto [l, c] : places) F5(l, c);
    }
    // The document's rows as UTF-8, trailing blanks cut.
    std::string Shown() const {
        std::string s;
        for (int n = 1; n <= ed.lineCount; ++n) s += TextUtf8(n) + "\n";
        return s;
    }
};

TEST(LineDrawing, BoxGetsItsFourCornersInEachSet) {
    // The first and last rows stay empty in each case, which shows that a corner grows no arm out
    // of the box. The sides run from column 3 to 7, so each is five cells wide with the corners
    // counted in.
    const std::vector<std::pair<int, std::vector<std::string>>> cases = {
        {1, {"", At(3, "┌───┐"), At(3, "│   │"), At(3, "└───┘"), ""}},
        {2, {"", At(3, "╔═══╗"), At(3, "║   ║"), At(3, "╚═══╝"), ""}},
        {3, {"", At(3, "╓───╖"), At(3, "║   ║"), At(3, "╙───╜"), ""}},
        {4, {"", At(3, "╒═══╕"), At(3, "│   │"), At(3, "╘═══╛"), ""}},
        {5, {"", At(3, "█████"), At(3, "█   █"), At(3, "█████"), ""}},
        {7, {"", At(3, "+---+"), At(3, "|   |"), At(3, "+---+"), ""}},
    };
    for (const auto& [set, rows] : cases) {
        Drawing d;
        SetDoc(d.ed, {"", "", "", "", ""});
        d.ed.lineSet = uint8_t(set);
        // Five places make four strokes. The path must come back to (2, 3), since the cell there
        // becomes a corner once the last stroke arrives from below.
        d.Path({{2, 3}, {2, 7}, {4, 7}, {4, 3}, {2, 3}});
        EXPECT_EQ(d.Shown(), Doc(rows)) << "set " << set;
        EXPECT_FALSE(d.ed.documentSaved);
        // The anchor is left on the last place of the path, ready for a further stroke.
        EXPECT_EQ(d.ed.drawAnchorLine, 2);
        EXPECT_EQ(d.ed.drawAnchorColumn, 3);
    }
}

TEST(LineDrawing, CrossingsJoinOnlyWithinTheirSet) {
    struct Case {
        const char* what;
        // The vertical stroke is drawn first and the horizontal one over it, so "single over
        // double" means vertical set 2 crossed by horizontal set 1. There the crossing cell ends
        // as a plain ─, because the arms above and below belong to another set.
        int verticalSet, horizontalSet;
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases = {
        {"single over single", 1, 1, {At(5, "│"), At(3, "──┼──"), At(5, "│")}},
        {"single over double", 2, 1, {At(5, "║"), At(3, "─────"), At(5, "║")}},
        {"double over double", 2, 2, {At(5, "║"), At(3, "══╬══"), At(5, "║")}},
    };
    for (const Case& c : cases) {
        Drawing d;
        SetDoc(d.ed, {"", "", ""});
        d.ed.lineSet = uint8_t(c.verticalSet);
        d.Path({{1, 5}, {3, 5}});
        // Drawing mode is ended here so that the F5 at (2, 3) begins a new path instead of going
        // on from the anchor at (3, 5).
        d.ed.drawingMode = false;
        d.ed.lineSet = uint8_t(c.horizontalSet);
        d.Path({{2, 3}, {2, 7}});
        EXPECT_EQ(d.Shown(), Doc(c.rows)) << c.what;
    }
}

TEST(LineDrawing, TeesAtTheEndsOfAStrokeAndNoArmPastTheLastLine) {
    Drawing d;
    // The horizontal lines are put in as text and not drawn, so the joints must come from the
    // characters found in the cells around the stroke.
    SetDoc(d.ed, {At(3, "─────"), "", At(3, "─────")});
    d.Path({{1, 5}, {3, 5}});
    // Line 3 is the last: its cell has no neighbour below.
    EXPECT_EQ(d.Shown(), Doc({At(3, "──┬──"), At(5, "│"), At(3, "──┴──")}));

    Drawing e;
    SetDoc(e.ed, {At(3, "─────"), "", At(3, "─────"), ""});
    e.Path({{1, 5}, {4, 5}});
    EXPECT_EQ(e.Shown(), Doc({At(3, "──┬──"), At(5, "│"), At(3, "──┼──"), At(5, "│")}));
}

TEST(LineDrawing, StrokesOverwriteTextAndBlanksErase) {
    Drawing d;
    SetDoc(d.ed, {"abcdefgh"});
    d.Path({{1, 2}, {1, 4}});
    EXPECT_EQ(d.Shown(), Doc({"a───efgh"}));
    // Set 8 draws blanks. Drawing mode is still on with the anchor at (1, 4), so the one F5 at
    // column 7 clears columns 4 to 7: the last ─ and the letters e, f and g.
    d.ed.lineSet = 8;
    d.F5(1, 7);
    EXPECT_EQ(d.Shown(), Doc({"a──    h"}));
}

TEST(LineDrawing, SameCellTwiceMakesAHorizontalStroke) {
    Drawing d;
    SetDoc(d.ed, {"", "x"});
    // With neither line nor column changed the stroke has no direction of its own. It is taken as
    // horizontal and one cell long.
    d.Path({{1, 4}, {1, 4}});
    EXPECT_EQ(d.Shown(), Doc({At(4, "─"), "x"}));
}

TEST(LineDrawing, FirstF5AndDiagonalMovesOnlySetTheAnchor) {
    Drawing d;
    SetDoc(d.ed, {"", "", ""});
    d.F5(1, 2);
    EXPECT_TRUE(d.ed.drawingMode);
    EXPECT_EQ(d.machine.RowText(d.ed.textBottomRow + 1).substr(6, 4), "[F5]");
    // From (1, 2) to (3, 9) both line and column change, so no stroke is possible. The text and
    // documentSaved stay as they were, but the anchor still moves to the new place.
    d.F5(3, 9);
    EXPECT_EQ(d.Shown(), Doc({"", "", ""}));
    EXPECT_TRUE(d.ed.documentSaved);
    EXPECT_EQ(d.ed.drawAnchorLine, 3);
    EXPECT_EQ(d.ed.drawAnchorColumn, 9);

    d.machine.PushKey(test::NamedKey("Esc"));
    // Cleared beforehand so that the check below tells what KeyEscape itself did.
    d.ed.leaving = false;
    KeyEscape(d.ed, {0x01, 0x1B});
    EXPECT_FALSE(d.ed.drawingMode);
    // Lines count from 1, so an anchor line of 0 stands for no anchor.
    EXPECT_EQ(d.ed.drawAnchorLine, 0);
    EXPECT_FALSE(d.ed.leaving);  // the Esc does not go on to leave the editor
    const std::string status = d.machine.RowText(d.ed.textBottomRow + 1);
    EXPECT_EQ(status.find("[F5]"), std::string::npos);
    EXPECT_NE(status.find("12:00:00"), std::string::npos);  // the clock stays on the redrawn line
}

TEST(LineDrawing, ChoosingASetIsSavedAtOnceAndEscKeepsIt) {
    Drawing d;
    d.ed.lineSet = 1;
    // The list opens on the current set, 1, so two Downs reach set 3.
    d.machine.PushKey(test::NamedKey("Down"));
    d.machine.PushKey(test::NamedKey("Down"));
    d.machine.PushKey(test::NamedKey("Enter"));
    KeyChooseLineSet(d.ed, {});
    EXPECT_EQ(d.ed.lineSet, 3);
    // Read back from the file on disk, which proves that the choice was written by the key itself
    // and does not wait for the editor to close.
    EXPECT_EQ(ReadConfigRecord(d.ed.configPath).lineDrawingSet, 3);
    // "Choice of line type": each set's 15 characters between two blanks.
    EXPECT_EQ(test::ScreenRows(d.machine, 7, 16), R"(
                             ┌─── וק גוס תריחב ──┐
                             │  ───│┘└┴│┐┌┬│┤├┼  │
                             │  ═══║╝╚╩║╗╔╦║╣╠╬  │
                             │  ───║╜╙╨║╖╓╥║╢╟╫  │
                             │  ═══│╛╘╧│╕╒╤│╡╞╪  │
                             │  ███████████████  │
                             │  ***************  │
                             │  ---|+++|+++|+++  │
                             │                   │
                             └───────────────────┘)");

    // Down moves to set 4 and Esc drops that move, so set 3 from the first visit stays. The screen
    // must still be redrawn, since the window covered part of the text.
    d.machine.PushKey(test::NamedKey("Down"));
    d.machine.PushKey(test::NamedKey("Esc"));
    KeyChooseLineSet(d.ed, {});
    EXPECT_EQ(d.ed.lineSet, 3);
    EXPECT_TRUE(d.ed.redrawAll);
}

}  // namespace
}  // namespace qm
