// Line and word keys, margins, tab stops, the stored place and the switches
// saved to the record, driven through the main loop.
#include "editor/text/line_ops.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "common/config_record.h"
#include "editor/text/text_keys.h"
#include "editor/control/main_loop.h"
#include "editor/state/editor_state.h"
#include "editor/text/line_store.h"
#include "tests/support/as_nobody.h"
#include "tests/support/editor_fixture.h"
#include "tests/support/text_notation.h"

namespace qm {
namespace {

using test::At;
using test::Doc;
using test::EndAt;
using test::SetDoc;
using test::ShowDoc;
using test::TestEditor;

// An editor with the record's default margins (Hebrew 64..7, English 1..75)
// as the last record read left them.
struct Editor : TestEditor {
    explicit Editor(bool hebrew = false) {
        ed.hebrewMode = hebrew;
        DefaultMargins();
        // The order here is Hebrew right, Hebrew left, English right, English left. The margins in
        // the Margins test list the English pair the other way round, so values can't be copied
        // from one to the other.
        ed.loadedMargins = {64, 7, 75, 1};
        // The switches start on, which makes 0 the value the first press has to write in the tests
        // of saved switches.
        ed.horizontalRulerOn = ed.verticalRulerOn = ed.emphasisSpacesOn = true;
    }
    void PressTimes(std::string_view key, int n) {
        for (int i = 0; i < n; ++i) Press(key);
    }
};

// Each row has its own text, so a line that is lost, doubled or out of order shows in the
// comparison.
std::vector<std::string> Numbered(int n) {
    std::vector<std::string> rows;
    for (int i = 1; i <= n; ++i) rows.push_back("L" + std::to_string(i));
    return rows;
}

TEST(LineOps, WordDeletionPushesItsKeys) {
    // `count` is the number of single deletions the key stands for, blanks included: "ab cde|"
    // needs three for the word and one for the blank before it. In Hebrew the word before the
    // cursor lies to its right, so the same key works on the other side.
    struct Case {
        const char* name;
        bool hebrew;
        std::string keys;  // {Ctrl+Backspace} or {Ctrl+Del}
        std::string before;
        int count;
        std::string after;
    };
    const std::vector<Case> cases = {
        {"the word before and the space before it", false, "{Ctrl+Backspace}", "ab cde|", 4, "ab|"},
        {"a run of spaces goes with the word", false, "{Ctrl+Backspace}", "ab  cde|", 5, "ab|"},
        {"the first word of the line", false, "{Ctrl+Backspace}", "abc|", 3, "|"},
        {"an indent stays", false, "{Ctrl+Backspace}", "   abc|", 3, "   |"},
        {"inside a word only its part before the cursor", false, "{Ctrl+Backspace}", "ab c|de", 2, "ab|de"},
        {"Hebrew: the word right of the cursor", true, "{Ctrl+Backspace}", EndAt(64, "| de abc"), 3, EndAt(64, "| abc")},
        {"Hebrew: a word ending in column 80 goes whole", true, "{Ctrl+Backspace}", EndAt(kLineWidth, "| xyz"), 3, At(kLineWidth, "|")},
        {"the word after and the space after it", false, "{Ctrl+Del}", "|ab cd", 3, "|cd"},
        {"the last word leaves no spaces behind to eat", false, "{Ctrl+Del}", "ab |cd", 2, "ab |"},
        {"a word ending in column 80 goes whole", false, "{Ctrl+Del}", At(78, "|xyz"), 3, At(78, "|")},
        {"Hebrew: the word left of the cursor", true, "{Ctrl+Del}", EndAt(64, "de ab|c"), 4, EndAt(64, "d|e")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Editor t(c.hebrew);
        SetDoc(t.ed, {c.before});
        // Asked before the key is pressed, while the cursor still stands where the case put it.
        // The count must agree with the text that is gone afterwards.
        EXPECT_EQ(c.keys == "{Ctrl+Backspace}" ? WordBeforeKeyCount(t.ed) : WordAfterKeyCount(t.ed), c.count);
        // Set by hand so that the false checked below can come only from the deletion.
        t.ed.documentSaved = true;
        t.Press(c.keys);
        EXPECT_EQ(ShowDoc(t.ed), Doc({c.after}));
        EXPECT_FALSE(t.ed.documentSaved);
    }
}

TEST(LineOps, WordDeletionNeedsRoomForAllItsKeys) {
    Editor t;
    SetDoc(t.ed, {"ab cde|"});
    // The word and its blank need four keys and two places are left. Queueing just the two that
    // fit would delete half a word, so the handler must queue none.
    t.ed.queuedKeyCount = kQueueSize - 2;  // a macro still playing
    // Called directly, because the main loop would start to use up the queue that is being
    // measured.
    KeyDeleteWordBefore(t.ed, {});
    EXPECT_EQ(t.ed.queuedKeyCount, kQueueSize - 2);
}

TEST(LineOps, DeleteAndUndeleteLines) {
    // Three lines out, three back: their order again, above the cursor line.
    Editor t;
    SetDoc(t.ed, {"|A", "B", "C", "D"});
    t.Press("{Ctrl+Y}{Ctrl+Y}{Ctrl+Y}");
    EXPECT_EQ(ShowDoc(t.ed), Doc({"|D"}));
    EXPECT_FALSE(t.ed.documentSaved);
    // The last line deleted comes back first: C goes above D, B above C and A above B, each time
    // with the cursor on the line that returned. Ctrl+U and Alt+Y draw on the same ring, so they
    // can be mixed.
    t.Press("{Ctrl+U}{Alt+Y}{Ctrl+U}");
    EXPECT_EQ(ShowDoc(t.ed), Doc({"|A", "B", "C", "D"}));
    t.Press("{Ctrl+U}");  // the ring is empty now
    EXPECT_EQ(ShowDoc(t.ed), Doc({"|A", "B", "C", "D"}));

    // A blank last line stays and leaves the ring alone.
    Editor u;
    SetDoc(u.ed, {"A", "|"});
    u.Press("{Ctrl+Y}");
    EXPECT_EQ(ShowDoc(u.ed), Doc({"A", "|"}));
    // Keeping the blank line is half of the rule. If it went into the ring all the same, the next
    // undelete would bring back a line that was never removed.
    EXPECT_EQ(u.ed.undeleteCount, 0);

    // Ctrl+Y puts the cursor at the start column of a line.
    Editor h(true);
    SetDoc(h.ed, {"ab|c", "d"});
    h.Press("{Ctrl+Y}");
    // The start of a Hebrew line is its right margin, 64 here, wherever the cursor stood in the
    // deleted line.
    EXPECT_EQ(h.ed.cursorColumn, 64);
}

TEST(LineOps, RingKeepsTheNewest300) {
    Editor t;
    SetDoc(t.ed, Numbered(302));
    // L1 to L301 are deleted, one more than the ring holds, so the last one takes the place of L1
    // and the count stays at the size of the ring.
    t.PressTimes("{Ctrl+Y}", 301);
    EXPECT_EQ(ShowDoc(t.ed), Doc({"|L302"}));
    EXPECT_EQ(t.ed.undeleteCount, kRingSize);
    // The first 300 presses bring back L301 down to L2. The last finds the ring empty and must
    // change nothing; in particular it must not go round to a slot already used.
    t.PressTimes("{Ctrl+U}", 301);
    std::vector<std::string> expected = Numbered(302);
    expected.erase(expected.begin());  // L1 was overwritten
    expected[0] = "|" + expected[0];
    EXPECT_EQ(ShowDoc(t.ed), Doc(expected));
}

TEST(LineOps, AddingLinesStopsAtTheLimit) {
    for (std::string key : {"{Ctrl+Enter}", "{Ctrl+U}"}) {
        SCOPED_TRACE(key);
        Editor t;
        std::vector<std::string> rows = Numbered(kMaxLines);
        rows[0] = "|" + rows[0];
        SetDoc(t.ed, rows);
        // Gives Ctrl+U a line to bring back, so that it is the line limit that refuses and not an
        // empty ring.
        PushToRing(t.ed, "deleted");
        t.Press(key + "{Enter}");  // Enter closes the error box
        EXPECT_EQ(t.ed.lineCount, kMaxLines);
        EXPECT_EQ(test::ShowRow(t.ed, 1), "|L1");
        // A refused undelete has to leave its line in the ring; taking it out before checking the
        // limit would lose it.
        EXPECT_EQ(t.ed.undeleteCount, 1);
    }
}

TEST(LineOps, OpenLine) {
    // The new line opens above the cursor's line, which stays whole instead of being split at the
    // cursor. The indent counts from the start margin of the language: an indent of 4 gives column
    // 5 in English and 64 - 4 = 60 in Hebrew.
    struct Case {
        bool hebrew;
        int indent;
        std::vector<std::string> before, after;
    };
    const std::vector<Case> cases = {
        {false, 0, {"x", "ab|cd"}, {"x", "|", "abcd"}},
        {false, 4, {"ab|cd"}, {"    |", "abcd"}},
        {true, 4, {"ab|cd"}, {At(60, "|"), "abcd"}},
    };
    for (const Case& c : cases) {
        Editor t(c.hebrew);
        t.ed.indentEn = t.ed.indentHe = c.indent;
        SetDoc(t.ed, c.before);
        t.Press("{Ctrl+Enter}");
        EXPECT_EQ(ShowDoc(t.ed), Doc(c.after));
        EXPECT_EQ(t.ed.lineFlags[size_t(t.ed.currentLine)], 1);
    }
}

TEST(LineOps, Margins) {
    // Ctrl+] sets the right margin and Ctrl+[ the left one at the cursor, for the language in use;
    // the other language's pair must stay as it was. A position that would cross the opposite
    // margin leaves things alone, as does column 1 or 80 for the right margin. Column 1 is refused
    // as the Hebrew left margin but accepted as the English one.
    struct Case {
        const char* name;
        bool hebrew;
        int column;
        std::string keys;
        std::array<int, 4> margins;  // Hebrew right, Hebrew left, English left, English right
        // The English left margin is already 1 by default, so setting it to 1 would prove nothing.
        // That case starts from 5 to make the change visible.
        int startLeftEn = 1;
    };
    const std::vector<Case> cases = {
        {"Ctrl+] English", false, 60, "{Ctrl+]}", {64, 7, 1, 60}},
        {"Ctrl+] Hebrew", true, 70, "{Ctrl+]}", {70, 7, 1, 75}},
        {"Ctrl+] at column 1", false, 1, "{Ctrl+]}", {64, 7, 1, 75}},
        {"Ctrl+] at column 80", true, kLineWidth, "{Ctrl+]}", {64, 7, 1, 75}},
        {"Ctrl+] left of the left margin", true, 5, "{Ctrl+]}", {64, 7, 1, 75}},
        {"Ctrl+[ Hebrew", true, 10, "{Ctrl+[}", {64, 10, 1, 75}},
        {"Ctrl+[ Hebrew at column 1", true, 1, "{Ctrl+[}", {64, 7, 1, 75}},
        {"Ctrl+[ English at column 1", false, 1, "{Ctrl+[}", {64, 7, 1, 75}, 5},
        {"Ctrl+[ English", false, 5, "{Ctrl+[}", {64, 7, 5, 75}},
        {"Ctrl+[ right of the right margin", false, 77, "{Ctrl+[}", {64, 7, 1, 75}},
        {"set then restore, English", false, 30, "{Ctrl+]}{Ctrl+[}{Alt+]}{Alt+[}", {64, 7, 1, 75}},
        {"set then restore, Hebrew", true, 30, "{Ctrl+]}{Alt+]}", {64, 7, 1, 75}},
        {"a restore that would cross the other margin is refused", false, 76,
         "{Ctrl+[}{Alt+]}", {64, 7, 1, 75}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Editor t(c.hebrew);
        SetDoc(t.ed, {"x"});
        t.ed.cursorColumn = c.column;
        t.ed.leftMarginEn = c.startLeftEn;
        // This case is found by the start of its name. Renaming it would send it through the
        // ordinary path below, where its right margin is not moved out of the way first.
        if (std::string(c.name).rfind("a restore", 0) == 0) {
            // Right margin moved out of the way first, then the left one to 76.
            t.ed.rightMarginEn = 79;
            // With the right margin at 79, column 76 is a valid left margin. Alt+] would then
            // bring the right margin back to 75, to the left of 76, so it is refused and 79 stays.
            t.Press(c.keys);
            EXPECT_EQ(t.ed.leftMarginEn, 76);
            EXPECT_EQ(t.ed.rightMarginEn, 79);
            continue;
        }
        t.Press(c.keys);
        EXPECT_EQ((std::array<int, 4>{t.ed.rightMarginHe, t.ed.leftMarginHe, t.ed.leftMarginEn, t.ed.rightMarginEn}),
                  c.margins);
        EXPECT_FALSE(t.dir.Exists("QMaster.Cfg"));  // margins are never saved
    }
}

TEST(LineOps, NextTabStop) {
    // The margins act as stops beside those in the map, and the search runs in reading direction:
    // rightwards in English, leftwards in Hebrew. From 30 with a stop at 20, English goes to
    // margin 75. From 77 nothing lies ahead, so it starts over at the left and takes the stop at 3
    // before the margin at 5. With margins of 0 and an empty map there is nothing to find, and the
    // search must still end, at column 80 or, in Hebrew, at column 1.
    struct Case {
        const char* name;
        bool hebrew;
        int left, right;  // margins of that language
        std::vector<int> stops;
        int from, to;
    };
    const std::vector<Case> cases = {
        {"English: the next stop", false, 5, 75, {20}, 5, 20},
        {"English: the margin comes first", false, 5, 75, {20}, 30, 75},
        {"English: the left margin on the way", false, 5, 75, {10}, 3, 5},
        {"English: past the last stop wraps to the first", false, 5, 75, {3}, 77, 3},
        {"English: a stop in column 80 is taken", false, 5, 75, {kLineWidth}, 77, kLineWidth},
        {"English: no stop at all ends at a margin", false, 5, 75, {}, 77, 5},
        {"English: margins off the grid cannot loop", false, 0, 0, {}, 10, kLineWidth},
        {"Hebrew: the next stop leftwards", true, 7, 64, {50}, 60, 50},
        {"Hebrew: no stop ends at the left margin", true, 7, 64, {}, 60, 7},
        {"Hebrew: past the left end wraps to the right", true, 7, 64, {70}, 5, 70},
        {"Hebrew: wrapping with no stop ends at the right margin", true, 7, 64, {}, 5, 64},
        {"Hebrew: margins off the grid cannot loop", true, 0, 0, {}, 10, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Editor t(c.hebrew);
        (c.hebrew ? t.ed.leftMarginHe : t.ed.leftMarginEn) = c.left;
        (c.hebrew ? t.ed.rightMarginHe : t.ed.rightMarginEn) = c.right;
        std::string map(kLineWidth, '-');
        // Columns count from 1 and the map from 0, so a stop in column 80 is the last character of
        // the map.
        for (int s : c.stops) map[size_t(s - 1)] = '+';
        (c.hebrew ? t.ed.config.hebrewTabStops : t.ed.config.englishTabStops) = map;
        SetDoc(t.ed, {"x"});
        // Set after SetDoc, since the document has no cursor mark to place it.
        t.ed.cursorColumn = c.from;
        t.Press("{Ctrl+Tab}");
        EXPECT_EQ(t.ed.cursorColumn, c.to);
        EXPECT_FALSE(t.ed.columnLock);
    }
}

TEST(LineOps, StoredPlace) {
    Editor t;
    SetDoc(t.ed, Numbered(400));
    GoToLine(t.ed, 300);
    t.ed.cursorColumn = 7;
    const int top = t.ed.topLine;
    t.Press("{Ctrl+S}");  // Ctrl+S
    GoToLine(t.ed, 1);
    t.ed.cursorColumn = 1;
    t.Press("{Ctrl+R}");  // Ctrl+R
    EXPECT_EQ(t.ed.currentLine, 300);
    EXPECT_EQ(t.ed.cursorColumn, 7);
    EXPECT_EQ(t.ed.topLine, top);

    // A place beyond the end of a shorter document is not returned to.
    Editor u;
    SetDoc(u.ed, Numbered(10));
    // Nothing has been stored in this editor yet, so the key must leave the cursor where it is.
    u.Press("{Ctrl+R}");
    EXPECT_EQ(u.ed.currentLine, 1);
    GoToLine(u.ed, 10);
    u.Press("{Ctrl+S}");
    SetDoc(u.ed, Numbered(5));
    u.Press("{Ctrl+R}");
    EXPECT_EQ(u.ed.currentLine, 1);
}

TEST(LineOps, HorizontalRulerKeepsTheCursorInView) {
    Editor t;
    SetDoc(t.ed, Numbered(100));
    t.ed.horizontalRulerOn = false;
    t.ed.textTopRow = 2;
    t.ed.currentLine = 1 + t.ed.textBottomRow - t.ed.textTopRow;  // the last row shown
    t.Press("{Ctrl+H}");
    EXPECT_TRUE(t.ed.horizontalRulerOn);
    EXPECT_EQ(t.ed.textTopRow, 3);
    // The ruler takes one row from the view and the cursor was in the last, so the view has to
    // move down by one line to keep it visible.
    EXPECT_EQ(t.ed.topLine, 2);
    EXPECT_LE(t.ed.currentLine, t.ed.topLine + ViewRows(t.ed) - 1);
    t.Press("{Ctrl+H}");
    EXPECT_EQ(t.ed.textTopRow, 2);
    // Switching the ruler off gives the row back but does not scroll back: the cursor is in view
    // either way, so the top stays at 2.
    EXPECT_EQ(t.ed.topLine, 2);
    EXPECT_EQ(ReadConfigRecord(t.ed.configPath).showHorizontalRuler, 0);
}

TEST(LineOps, SavedSwitchesWriteTheRecord) {
    struct Case {
        const char* name;
        bool hebrew;
        std::string keys;
        // Picks the one value the case is about out of the record read back from disk, so one loop
        // can serve numbers and tab maps alike.
        std::function<std::string(const ConfigRecord&)> field;
        std::string expected;
    };
    auto num = [](int v) { return std::to_string(v); };
    const std::vector<Case> cases = {
        {"Ctrl+H", false, "{Ctrl+H}", [&](const ConfigRecord& r) { return num(r.showHorizontalRuler); }, "0"},
        {"Ctrl+V", false, "{Ctrl+V}", [&](const ConfigRecord& r) { return num(r.showVerticalRuler); }, "0"},
        {"Alt+S", false, "{Alt+S}{Enter}", [&](const ConfigRecord& r) { return num(r.emphasisSpaceReplace); }, "0"},
        {"Ctrl+- English", false, "{Ctrl+-}",
         [](const ConfigRecord& r) { return r.englishTabStops.substr(7, 3); }, "-+-"},
        {"Ctrl+- Hebrew", true, "{Ctrl+-}", [](const ConfigRecord& r) { return r.hebrewTabStops.substr(7, 3); },
         "-+-"},
        {"Ctrl+- twice clears the stop", false, "{Ctrl+-}{Ctrl+-}",
         [](const ConfigRecord& r) { return r.englishTabStops.substr(7, 3); }, "---"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Editor t(c.hebrew);
        // Eight letters stand before the cursor, so it is in column 9, which is index 8 of the tab
        // map. The three characters from index 7 thus show the new stop with its neighbours,
        // "-+-", and would reveal one set a column off.
        SetDoc(t.ed, {"abcdefgh|ijk"});
        t.Press(c.keys);
        ConfigRecord onDisk = ReadConfigRecord(t.ed.configPath);
        EXPECT_EQ(c.field(onDisk), c.expected);
        // Compares the whole record, so a key that saves its own field but spoils or drops another
        // fails too.
        EXPECT_EQ(onDisk, t.ed.config);
    }

    // No stop on a margin column, and nothing written.
    for (bool hebrew : {false, true}) {
        Editor t(hebrew);
        SetDoc(t.ed, {"x"});
        // The right margin of each language: 64 in Hebrew and 75 in English.
        t.ed.cursorColumn = hebrew ? 64 : 75;
        t.Press("{Ctrl+-}");
        EXPECT_FALSE(t.dir.Exists("QMaster.Cfg"));
        EXPECT_EQ(t.ed.config.englishTabStops, std::string(kLineWidth, '-'));
        EXPECT_EQ(t.ed.config.hebrewTabStops, std::string(kLineWidth, '-'));
    }
}

// A record the user may not write: the error box, and the switch holds for
// the run. A program directory the user may not write: the user's own copy.
TEST(LineOps, RecordWritesThatFailKeepTheEditorGoing) {
    {
        Editor t;
        SetDoc(t.ed, {"x"});
        // The file has to exist before its mode is changed, and it holds the ruler as switched on,
        // which the last check of this block relies on.
        WriteConfigRecord(t.ed.configPath, t.ed.config);
        chmod(t.ed.configPath.c_str(), 0444);
        // File modes do not hold back root, so the write fails reliably only under an ordinary
        // user. Declared after the editor, this guard is destroyed before it, ahead of any
        // clearing up the editor does.
        test::AsNobody nobody({t.dir.path(), t.ed.configPath});
        ASSERT_TRUE(nobody.ok());
        std::string box;
        // Runs when the loop has no input left, which is while the box waits. It keeps what the
        // screen shows, then supplies the Enter that closes the box. It stays in place for the
        // second Ctrl+V as well.
        t.machine.onDry = [&box](HeadlessMachine& m) {
            box = m.ScreenText();
            m.PushKey(test::NamedKey("Enter"));
            return true;
        };
        t.Press("{Ctrl+V}");  // Ctrl+V: the error box waits for Enter
        // The switch must not be taken back when saving fails; the next press turns it on again
        // from this state.
        EXPECT_FALSE(t.ed.verticalRulerOn);
        EXPECT_NE(box.find("QMaster.Cfg"), std::string::npos);
        t.Press("{Ctrl+V}");
        EXPECT_TRUE(t.ed.verticalRulerOn);
        EXPECT_EQ(ReadConfigRecord(t.ed.configPath).showVerticalRuler, 1) << "the record is untouched";
    }
    {
        Editor t;
        SetDoc(t.ed, {"x"});
        const std::string shared = t.ed.configPath, own = t.dir / "xdg/quillmaster/QMaster.Cfg";
        WriteConfigRecord(shared, t.ed.config);
        std::filesystem::create_directories(t.dir / "bin");
        t.ed.programDirectory = t.dir / "bin/";
        // The record is moved and not copied, so no writable one remains at the old path. This has
        // to happen before the directory loses its write permission, which a rename into it needs.
        std::filesystem::rename(shared, t.ed.programDirectory + "QMaster.Cfg");
        t.ed.configPath = t.ed.programDirectory + "QMaster.Cfg";
        chmod((t.dir / "bin").c_str(), 0555);
        // Set before the key is pressed, so the user's own copy lands inside the test's directory
        // and not in the real settings of whoever runs the test.
        setenv("XDG_CONFIG_HOME", (t.dir / "xdg").c_str(), 1);
        test::AsNobody nobody({t.dir.path(), t.dir / "bin", t.ed.configPath});
        ASSERT_TRUE(nobody.ok());
        t.Press("{Ctrl+V}");
        // The editor must go over to the new path as well as write there, so that later saves
        // reach the same copy.
        EXPECT_EQ(t.ed.configPath, own);
        EXPECT_EQ(ReadConfigRecord(own).showVerticalRuler, 0);
        EXPECT_EQ(ReadConfigRecord(t.dir / "bin/QMaster.Cfg").showVerticalRuler, 1) << "the shared default stays";
    }
}

}  // namespace
}  // namespace qm
