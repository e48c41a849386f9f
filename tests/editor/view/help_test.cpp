/*
 * Opens the help screen with F1 through one turn of the main loop and checks what it shows on the
 * headless machine. The screen keeps control until Esc, so the tests work from the machine's onDry
 * hook, which is called when no input is left: it looks at the window and then supplies the next
 * key or click. Browse does this for a list of steps and returns what was seen before each of them
 * and after the last. The scroll position is judged by the key names in the first and last text
 * rows, and the hint row must fit that position. A second test writes into video memory to find
 * out when the text is repainted.
 */
#include "editor/view/help.h"

#include <gtest/gtest.h>

#include "editor/control/main_loop.h"
#include "tests/support/editor_fixture.h"
#include "platform/scan_codes.h"
#include "tests/support/key_names.h"

namespace qm::test {
namespace {

const Key kDown = NamedKey("Down"), kUp = NamedKey("Up"), kPgDn = NamedKey("PgDn"), kPgUp = NamedKey("PgUp"),
    kHome = NamedKey("Home"), kEnd = NamedKey("End"), kEsc = NamedKey("Esc");

// The help screen as the main loop opens it (F1). Each step is a key or a
// click on the hint row; after it the window is looked at.
struct Step {
    Key key{};
    int clickColumn = 0;  // a left click on row 23 instead of a key
};

struct Seen {
    std::string first, last;  // the key names that end rows 4 and 21
    std::string hints;        // columns 24..57 of row 23
};

// A help line ends in " - " and the name of its key, with the last character in column 70. The
// search runs from the right, so an earlier dash in the text does no harm. For "F1" in columns 69
// and 70 the dash is found at offset 65, and 70 - 68 = 2 characters are taken. A row without a
// dash gives an empty name.
std::string KeyNameOf(const HeadlessMachine& m, int row) {
    const std::string bytes = m.RowBytes(row);
    const size_t dash = bytes.rfind(" - ", 69);
    return dash == std::string::npos ? "" : bytes.substr(dash + 3, 70 - (dash + 3));
}

std::vector<Seen> Browse(TestEditor& t, const std::vector<Step>& steps) {
    std::vector<Seen> seen;
    size_t next = 0;
    // The window is recorded before each step and once more after the last, when Esc closes it.
    // The result thus has one entry more than there are steps, and its last entry shows the final
    // state.
    t.machine.onDry = [&](HeadlessMachine& m) {
        seen.push_back({KeyNameOf(m, 4), KeyNameOf(m, 21), ""});
        // Columns 24..57, the frame drawn as '-' and the arrows as '^' and 'v'.
        const std::string bytes = m.RowBytes(23).substr(23, 34);
        // The cast is needed where char is signed: there the byte 0xC4 is negative and would not
        // equal the plain number.
        for (char c : bytes) seen.back().hints += c == char(0xC4) ? '-' : c == 0x18 ? '^' : c == 0x19 ? 'v' : c;
        m.PushMouse(0, 1, 1);  // any button let go
        if (next == steps.size()) {
            m.PushKey(kEsc);
        } else {
            const Step& s = steps[next++];
            if (s.clickColumn) {
                m.PushMouse(1, s.clickColumn, 23);
            } else {
                m.PushKey(s.key);
            }
        }
        return true;
    };
    t.ed.mousePresent = true;
    t.machine.mouseInstalled = true;
    // F1 must wait in the queue before the turn starts. The help screen then finds the queue
    // empty, which calls the hook above for the first time.
    t.machine.PushKey(NamedKey("F1"));
    MainLoopTurn(t.ed);
    return seen;
}

TEST(Help, ScrollingAndHintsFollowTheKeysAndClicks) {
    // Each of the three strings has 34 characters, the width of columns 24 to 57. Hints that lead
    // nowhere are left out at either end, and the frame fills their place.
    const std::string atStart = "--------- v - PgDn - End ---------";
    const std::string between = " ^ - v - PgUp - PgDn - Home - End ";
    const std::string atEnd = "--------- ^ - PgUp - Home --------";
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::string first, last, hints;  // after the last step
    };
    const Case cases[] = {
        {"opened", {}, "F1", "ALT+C", atStart},
        {"one PgDn", {{kPgDn}}, "TAB", "CTRL+A", between},
        {"two PgDn", {{kPgDn}, {kPgDn}}, "ALT+X", "ALT+H", between},
        {"three PgDn stop at the last line", {{kPgDn}, {kPgDn}, {kPgDn}}, "CTRL+P", "SHIFT+F8", atEnd},
        {"Down past the end", {{kEnd}, {kDown}}, "CTRL+P", "SHIFT+F8", atEnd},
        {"Up at the start", {{kUp}}, "F1", "ALT+C", atStart},
        {"PgUp from top 20 to top 2", {{kPgDn}, {kDown}, {kPgUp}}, "F2", "TAB", between},
        {"PgUp from top 19 to top 1", {{kPgDn}, {kPgUp}}, "F1", "ALT+C", atStart},
        {"Home", {{kPgDn}, {kHome}}, "F1", "ALT+C", atStart},
        {"a letter changes nothing", {{kPgDn}, {NamedKey("a")}}, "TAB", "CTRL+A", between},
        {"click on Down at the start", {{{}, 34}}, "F2", "TAB", between},
        {"click on End at the start", {{{}, 46}}, "CTRL+P", "SHIFT+F8", atEnd},
        {"click beside the hints", {{{}, 36}}, "F1", "ALT+C", atStart},
        {"click on PgUp between", {{kPgDn}, {kPgDn}, {{}, 32}}, "TAB", "CTRL+A", between},
        {"click on Home at the end", {{kEnd}, {{}, 47}}, "F1", "ALT+C", atStart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestEditor t;
        const std::vector<Seen> seen = Browse(t, c.steps);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back().first, c.first);
        EXPECT_EQ(seen.back().last, c.last);
        EXPECT_EQ(seen.back().hints, c.hints);
        // Help has covered the whole text, so closing it must ask for a full redraw and leave the
        // cursor visible again.
        EXPECT_TRUE(t.ed.redrawAll);
        EXPECT_FALSE(t.machine.CursorHidden());
    }
}

TEST(Help, LinesAreRightAlignedToColumn70AndOnlyScrollingKeysRepaintThem) {
    TestEditor t;
    bool poked = false;
    t.machine.onDry = [&](HeadlessMachine& m) {
        if (!poked) {
            for (int row = 4; row <= 21; ++row) {
                EXPECT_NE(m.Char(70, row), ' ') << row;
                EXPECT_EQ(m.Attr(70, row), kHelpTextAttribute);
                EXPECT_EQ(m.Char(71, row), ' ');
            }
            EXPECT_EQ(m.Attr(38, 2), kHelpCaptionAttribute);
            // A row of video memory is 80 cells of two bytes, the character first and then its
            // colour. Row 4, column 70 is therefore at 3 * 160 + 69 * 2 = 618. The editor knows
            // nothing of the '#', so any repaint of the line would wipe it out.
            m.Video()[(4 - 1) * 160 + (70 - 1) * 2] = '#';
            m.PushKey(NamedKey("a"));
            poked = true;
            return true;
        }
        EXPECT_EQ(m.Char(70, 4), '#');  // a letter did not repaint
        m.PushKey(kEsc);
        m.onDry = nullptr;
        return true;
    };
    t.machine.PushKey(NamedKey("F1"));
    MainLoopTurn(t.ed);
    // Proves that the window was opened and waited for a key. Otherwise the checks inside the hook
    // would have been passed over without notice.
    EXPECT_TRUE(poked);
}

}  // namespace
}  // namespace qm::test
