/*
 * Checks where text lands on an 80-column line, first by calling the placing function directly and
 * then through the Alt+X menu. The first test hands padded lines to AlignedLine with explicit
 * margins. The second queues the menu keys, runs one turn of the main loop and reads back three
 * document lines, together with the saved mark, the cursor and the redraw request.
 */
#include "editor/tools/alignment.h"

#include <gtest/gtest.h>

#include "editor/control/main_loop.h"
#include "editor/text/line_store.h"
#include "tests/support/editor_fixture.h"
#include "tests/support/text_notation.h"

namespace qm::test {
namespace {

std::string Blanks(int n) { return std::string(size_t(n), ' '); }

TEST(Alignment, RulesPlaceTheTextAndKeepEveryCharacter) {
    const std::string ten = "abcdefghij";
    const std::string long75(75, 'x');
    struct Case {
        const char* what;
        std::string line;
        AlignRule rule;
        int left, right;
        std::string expected;  // before padding to 80
    };
    // The blanks follow from the free room. On the screen "abc" leaves 80 - 3 = 77 columns, and
    // half of that rounded up is 39, the same as for "ab" with 78. Between margins 7 and 64 there
    // are 58 columns, so ten letters leave 48: 24 in front, plus the 6 before the margin, make 30.
    const Case cases[] = {
        {"three letters on the screen", "  abc", AlignRule::CentreScreen, 1, 75, Blanks(39) + "abc"},
        {"two letters on the screen", "ab    ", AlignRule::CentreScreen, 1, 75, Blanks(39) + "ab"},
        {"right, English margins", ten, AlignRule::Right, 1, 75, Blanks(65) + ten},
        {"left, Hebrew margins", Blanks(30) + ten, AlignRule::Left, 7, 64, Blanks(6) + ten},
        {"centre between Hebrew margins", ten, AlignRule::CentreMargins, 7, 64, Blanks(30) + ten},
        {"odd room: the odd blank in front", "abc", AlignRule::CentreMargins, 1, 10, Blanks(4) + "abc"},
        {"inner blanks stay", "  a  b  ", AlignRule::Left, 5, 70, Blanks(4) + "a  b"},
        {"a blank line stays", "", AlignRule::CentreScreen, 1, 75, ""},
        {"a full line stays", std::string(kLineWidth, 'y'), AlignRule::CentreScreen, 1, 75, std::string(kLineWidth, 'y')},
        // Too long for its place: moved only until it ends in column 80.
        {"too long for the left margin", long75, AlignRule::Left, 10, 64, Blanks(5) + long75},
        {"too long between the margins", long75, AlignRule::CentreMargins, 7, 64, Blanks(5) + long75},
        {"longer than the right margin", long75, AlignRule::Right, 1, 60, long75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(AlignedLine(PadLine(c.line), c.rule, c.left, c.right), PadLine(c.expected));
    }
}

// Alt+X, then the menu answered: Down `downs` times and Enter (Esc when
// downs < 0).
struct AlignEditor : TestEditor {
    void AltX(int downs) {
        // The whole answer is queued before the turn starts, because the menu reads its keys
        // within that one turn.
        machine.PushKey(NamedKey("Alt+X"));
        for (int i = 0; i < downs; ++i) machine.PushKey(NamedKey("Down"));
        machine.PushKey(downs < 0 ? NamedKey("Esc") : NamedKey("Enter"));
        MainLoopTurn(ed);
    }
};

TEST(Alignment, AltXWorksOnTheLineOrTheMarkedBlock) {
    struct Case {
        const char* what;
        bool marked;
        int blockStart, blockEnd;
        int downs;
        std::vector<std::string> expected;
        bool changed;
    };
    // Entry 0 centres on the screen, and entry 3 moves the text to end at column 75. "three"
    // leaves 75 columns, so 38 blanks go in front and it starts in column 39. A block end of 0
    // means not set, and then even the marked line stays as it is.
    const Case cases[] = {
        {"the current line, right", false, 0, 0, 3, {"one", EndAt(75, "two"), "three"}, true},
        {"a block, centred", true, 2, 3, 0, {"one", At(40, "two"), At(39, "three")}, true},
        {"a block whose end is not set", true, 2, 0, 0, {"one", "two", "three"}, false},
        {"Esc", false, 0, 0, -1, {"one", "two", "three"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AlignEditor t;
        t.ed.hebrewMode = false;
        SetDoc(t.ed, {"one", "|two", "three"});
        FlagAt(t.ed, 2) = 0;
        // Set after SetDoc, so that a cleared mark can only come from the alignment.
        t.ed.documentSaved = true;
        if (c.marked) SetBlockBounds(t.ed, c.blockStart, c.blockEnd);
        t.AltX(c.downs);
        for (int n = 1; n <= 3; ++n) EXPECT_EQ(t.Text(n), c.expected[size_t(n - 1)]) << "line " << n;
        EXPECT_EQ(t.ed.lineFlags[2], 0);
        // The cursor does not follow the text: it stays in column 1 even when "two" has moved to
        // columns 73 to 75.
        EXPECT_EQ(t.ed.cursorColumn, 1);
        EXPECT_EQ(t.ed.documentSaved, !c.changed);
        EXPECT_TRUE(t.ed.redrawAll);
    }
}

}  // namespace
}  // namespace qm::test
