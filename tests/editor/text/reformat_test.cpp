// Word wrap, reflow, justification and space normalising: start rows with the
// cursor, one operation or a row of keys, and the rows after it.
#include "editor/text/reformat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "common/config_record.h"
#include "editor/control/main_loop.h"
#include "editor/state/editor_state.h"
#include "editor/text/line_store.h"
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

std::string Sp(int n) { return std::string(size_t(n), ' '); }
const std::string kMore = "↩";  // the row continues its paragraph

// An editor with the record's default margins: Hebrew 64..7, English 1..75,
// and the working switches as the default record has them.
struct Editor : TestEditor {
    Editor() {
        DefaultMargins();
        ed.horizontalRulerOn = ed.verticalRulerOn = ed.emphasisSpacesOn = true;
    }
};

// In the rows | marks the cursor and a trailing ↩ says that the paragraph goes on in the next row.
// op runs once, on a document built from before.
struct Case {
    const char* name;
    bool hebrew;
    std::vector<std::string> before;
    std::function<void(EditorState&)> op;
    std::vector<std::string> after;
};

// Each case gets its own Editor, so margins or switches that one operation sets cannot reach the
// next case. The mode is set before the operation because the operations lay text out by it.
void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Editor t;
        t.ed.hebrewMode = c.hebrew;
        SetDoc(t.ed, c.before);
        c.op(t.ed);
        // Both sides go through the same notation, so the cursor, the paragraph marks and the
        // spacing are compared together with the text.
        EXPECT_EQ(ShowDoc(t.ed), Doc(c.after));
        // lineTable is indexed from 1, and each line must keep its full 80 cells whatever the
        // operation did. A failed ASSERT returns from RunCases, so the remaining cases are then
        // not run.
        for (int n = 1; n <= t.ed.lineCount; ++n) ASSERT_EQ(t.ed.lineTable[size_t(n)].size(), 80u);
    }
}

auto Justify1 = [](EditorState& ed) { Justify(ed, 1); };
// Builds an operation with its own English right margin; m is captured by value because the
// returned lambda outlives this call.
auto Right = [](int m) { return [m](EditorState& ed) { ed.rightMarginEn = m; Justify(ed, 1); }; };

// The extra columns are the margin width less the line's width with single spaces. They are dealt
// out over the gaps, and those that do not divide evenly go one each to the leftmost gaps. "ab cd
// ef" is 8 wide and the margin is 75, so 67 extra columns split into 34 and 33, and the gaps
// become 35 and 34.
TEST(Reformat, JustifyGapShares) {
    // The Hebrew margins 64..7 give 58 columns: 8 of text leave 50, or 25 more for each of two
    // gaps. The cursor cases fix three rules. On a letter it moves with that letter, directly
    // beside the text it stays beside it, and farther out it keeps its column, as at column 30 (8
    // of text, 21 blanks), even when the spread text then runs past it.
    RunCases({
        {"three two-letter words end at the right margin, 34 then 33 extra", false,
         {"|ab cd ef" + kMore, "gh"}, Justify1,
         {"|ab" + Sp(35) + "cd" + Sp(34) + "ef" + kMore, "gh"}},
        {"5 extra over 3 gaps: 2, 2, 1 from the left", false, {"|a b c d" + kMore, "x"}, Right(12),
         {"|a   b   c  d" + kMore, "x"}},
        {"Hebrew keeps its right end and reaches the left margin", true,
         {EndAt(64, "אב גד ה|ו") + kMore, "x"}, Justify1,
         {At(7, "אב" + Sp(26) + "גד" + Sp(26) + "ה|ו") + kMore, "x"}},
        {"inner runs collapse first; the cursor stays on its letter", false,
         {"a    |b c d" + kMore, "x"}, Right(20), {"a      |b     c     d" + kMore, "x"}},
        {"a cursor just after the text follows it", false, {"ab cd ef|" + kMore, "gh"}, Justify1,
         {"ab" + Sp(35) + "cd" + Sp(34) + "ef|" + kMore, "gh"}},
        {"a cursor well right of the text keeps its column", false, {"ab cd ef" + Sp(21) + "|" + kMore, "gh"},
         Justify1, {"ab" + Sp(27) + "|" + Sp(8) + "cd" + Sp(34) + "ef" + kMore, "gh"}},
        {"Hebrew: a cursor in column 0 (after typing in column 1) stays there", true,
         {EndAt(64, "אב גד הו") + kMore, "x"}, [](EditorState& ed) { ed.cursorColumn = 0; Justify(ed, 1); },
         {At(7, "אב" + Sp(26) + "גד" + Sp(26) + "הו") + " @col=0" + kMore, "x"}},
        {"Hebrew: a cursor just left of the text follows its left end", true,
         {EndAt(64, "| אב גד הו") + kMore, "x"}, Justify1,
         {At(6, "| אב" + Sp(26) + "גד" + Sp(26) + "הו") + kMore, "x"}},
    });
}

// Justify needs at least two words, the ↩ mark and a line with text after it, and it passes over
// quoted lines. The mark alone is not enough, as the cases with a blank or absent next line show.
TEST(Reformat, JustifyLeavesAlone) {
    RunCases({
        {"last line of its paragraph", false, {"|ab cd", "x"}, Justify1, {"|ab cd", "x"}},
        {"one word", false, {"|abcd" + kMore, "x"}, Justify1, {"|abcd" + kMore, "x"}},
        {"quoted line", false, {"| AB> ab cd" + kMore, "x"}, Justify1, {"| AB> ab cd" + kMore, "x"}},
        {"next line blank", false, {"|ab cd" + kMore, ""}, Justify1, {"|ab cd" + kMore, ""}},
        {"last line of the document", false, {"|ab cd" + kMore}, Justify1, {"|ab cd" + kMore}},
        {"blank line", false, {"|" + kMore, "x"}, Justify1, {"|" + kMore, "x"}},
    });
}

TEST(Reformat, NormalizeSpaces) {
    auto norm = [](EditorState& ed) { NormalizeSpaces(ed, 1); };
    // Runs of blanks between words shrink to one. In English the left end is fixed, so the cursor
    // goes from column 14 to 11 with the three blanks removed before it. In Hebrew the right end
    // is fixed: the one blank removed right of the cursor moves it from column 59 to 60, and the
    // two removed left of it do not count.
    RunCases({
        {"English keeps its indent; the cursor moves with the text", false, {"  ab   cd  ef|"}, norm,
         {"  ab cd ef|"}},
        {"Hebrew keeps its right end; only spaces right of the cursor move it", true,
         {EndAt(64, "אב   |גד  הו")}, norm, {EndAt(64, "אב |גד הו")}},
        {"quoted lines are never touched", false, {"| > ab   cd"}, norm, {"| > ab   cd"}},
    });
}

TEST(Reformat, JoinLines) {
    auto join = [](int leftHe, int leftEn) {
        return [=](EditorState& ed) {
            ed.rightMarginHe = 20;
            ed.leftMarginHe = leftHe;
            ed.leftMarginEn = leftEn;
            ed.rightMarginEn = leftEn > 1 ? 75 : 12;
            JoinLines(ed, 1, 2);
        };
    };
    // From the left margin 10 these characters would run to column 87, so the line starts at
    // column 3 and ends exactly at 80. Its first word cannot go up either, since 70 + 1 + 6 = 77
    // passes the margin 75.
    const std::string longLower = "abcdef " + std::string(71, 'z');  // 78 characters
    // Whole words move up while they fit: "aa bb cc dd" is 11 wide under the margin 12, and "ee"
    // would make it 14. The Hebrew margins 20..12 give 9 columns, so "cc" makes 8 and "dd" would
    // make 11. A 70-wide Hebrew word cannot end at column 20 without losing its left part, so it
    // stands in columns 1..70.
    RunCases({
        {"English takes whole words while they fit", false, {"aa bb" + kMore, "cc dd ee", "|z"}, join(7, 1),
         {"aa bb cc dd" + kMore, "ee", "|z"}},
        {"Hebrew takes the rightmost words; the rest ends at the right margin", true,
         {EndAt(20, "bb aa") + kMore, At(1, "ee dd cc"), "|z"}, join(12, 1),
         {EndAt(20, "cc bb aa") + kMore, EndAt(20, "ee dd"), "|z"}},
        {"a lower line too long for the left margin keeps every character", false,
         {std::string(70, 'x') + kMore, longLower, "|z"}, join(7, 10),
         {std::string(70, 'x') + kMore, At(3, longLower), "|z"}},
        {"a Hebrew lower line too long for the right margin keeps every character", true,
         {EndAt(20, "xx") + kMore, At(1, std::string(70, 'y')), "|z"}, join(7, 1),
         {EndAt(20, "xx") + kMore, EndAt(70, std::string(70, 'y')), "|z"}},
    });
}

TEST(Reformat, WrapAndPullUp) {
    // WrapLine is given no line number: it works on the current line, which the cursor in the
    // start rows picks.
    auto wrap = [](int leftHe, int rightEn, int leftEn = 1) {
        return [=](EditorState& ed) {
            ed.leftMarginHe = leftHe;
            ed.rightMarginEn = rightEn;
            ed.leftMarginEn = leftEn;
            WrapLine(ed);
        };
    };
    // A single word has no blank to break at, so it is cut at the margin: 75 characters stay and 3
    // go on. The 78 y's that follow "a " do have one, so they go down whole, from column 3 instead
    // of the left margin 10 so that they end at 80.
    const std::string x78(78, 'x');
    // The first row is 24 wide against a margin of 20; breaking before "eeee" leaves 19. The
    // Hebrew margins 64..58 leave 7 columns, so "bb aa" stays and "cc", which would make 8, goes
    // down with the words after it.
    RunCases({
        {"the last word goes to a new line with the cursor after it", false, {"aaaa bbbb cccc dddd eeee|"},
         wrap(7, 20), {"aaaa bbbb cccc dddd" + kMore, "eeee|"}},
        {"the rest of the paragraph is pulled up behind it", false,
         {"aaaa bbbb cccc dddd eeee|" + kMore, "ff gg hh", "next"}, wrap(7, 20),
         {"aaaa bbbb cccc dddd" + kMore, "eeee| ff gg hh", "next"}},
        {"Hebrew: the words past the left margin end at the right margin", true, {EndAt(64, "| dd cc bb aa")},
         wrap(58, 75), {EndAt(64, "bb aa") + kMore, EndAt(64, "| dd cc")}},
        {"a line within the margin is left alone", false, {"aaaa bbbb|"}, wrap(7, 20), {"aaaa bbbb|"}},
        {"one word across the margin is broken there, not carried off whole", false, {x78 + "|"}, wrap(7, 75),
         {std::string(75, 'x') + kMore, "xxx|"}},
        {"a long overflow keeps every character on the new line", false, {"a " + std::string(78, 'y') + "|"},
         wrap(7, 75, 10), {"a" + kMore, At(3, std::string(78, 'y') + "|")}},
    });
}

TEST(Reformat, WrapRefusedAtTheLineLimit) {
    Editor t;
    t.ed.hebrewMode = false;
    t.ed.rightMarginEn = 20;
    // The document is already at its limit, so there is no line to put "eeee" on.
    std::vector<std::string> rows(kMaxLines, "x");
    rows[0] = "aaaa bbbb cccc dddd eeee|";
    SetDoc(t.ed, rows);
    // Queued before the call, because the box waits for its key inside WrapLine.
    t.machine.PushKey(test::NamedKey("Enter"));  // closes the error box
    WrapLine(t.ed);
    EXPECT_EQ(t.ed.lineCount, kMaxLines);
    EXPECT_EQ(test::ShowRow(t.ed, 1), "aaaa bbbb cccc dddd eeee|");
    // An empty script proves that the box came up and took the Enter.
    EXPECT_TRUE(t.machine.ScriptEmpty());
}

TEST(Reformat, ReflowParagraph) {
    auto reflow = [](EditorState& ed) {
        ed.rightMarginEn = 12;
        ReflowParagraph(ed);
    };
    // With 12 columns "aa bb cc" takes "dd" for 11, and "ee" would make 14; what is left of that
    // line then pulls up "gg". Pulling stops at a line without ↩, so the next paragraph stays
    // where it is.
    RunCases({
        {"the first word of the next line comes up when it fits", false,
         {"aa bb cc|" + kMore, "dd ee ff" + kMore, "gg", "next"}, reflow,
         {"aa bb cc| dd" + kMore, "ee ff gg", "next"}},
        {"a line taken up whole lets the one after it come up too", false,
         {"aa|" + kMore, "bb" + kMore, "cc dd", "ee ff"}, reflow, {"aa| bb cc dd", "ee ff"}},
        {"the reflow ends with its paragraph", false, {"aa|" + kMore, "bb", "ee" + kMore, "ff"}, reflow,
         {"aa| bb", "ee" + kMore, "ff"}},
        {"a paragraph's last line is not pulled into", false, {"aa|", "bb"}, reflow, {"aa|", "bb"}},
        {"with automatic alignment a line that took a whole line is justified", false,
         {"aaaa bb|" + kMore, "cc dddddddd" + kMore, "ee" + kMore, "ffffffffff gg"},
         [&](EditorState& ed) {
             // The switch has to be on before the reflow starts. "aaaa bb cc" is 10 wide, so its
             // two gaps get one more column each to reach 12, and "dddddddd ee" gets its one. The
             // last line has no ↩ and keeps its spacing. Capturing reflow by reference works
             // because RunCases calls the operation while this test body is still running.
             ed.autoAlignOn = true;
             reflow(ed);
         },
         {"aaaa  bb|  cc" + kMore, "dddddddd  ee" + kMore, "ffffffffff gg"}},
    });
}

TEST(Reformat, JoinParagraphKey) {
    struct KeyCase {
        const char* name;
        std::vector<std::string> before;
        // First and last line of the block, counted from 1 and both included. 0, 0 means no block,
        // and the key then works on the current line.
        int blockStart, blockEnd;
        std::vector<std::string> after;
    };
    // A line gets the mark only when the line after it has text. In the block 1..4 this leaves out
    // "c", which stands before the blank line, but not the blank line itself, since "d" follows
    // it.
    const std::vector<KeyCase> cases = {
        {"the line joins the next one's paragraph", {"|ab", "cd"}, 0, 0, {"|ab" + kMore, "cd"}},
        {"not before a blank line", {"|ab", "", "cd"}, 0, 0, {"|ab", "", "cd"}},
        {"not on the last line", {"ab", "|cd"}, 0, 0, {"ab", "|cd"}},
        {"every line of the block but one before a blank", {"a", "b", "c", "", "|d"}, 1, 4,
         {"a" + kMore, "b" + kMore, "c", "" + kMore, "|d"}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        Editor t;
        SetDoc(t.ed, c.before);
        SetBlockBounds(t.ed, c.blockStart, c.blockEnd);
        t.Press("{Alt+P}");
        EXPECT_EQ(ShowDoc(t.ed), Doc(c.after));
        EXPECT_FALSE(t.ed.blockMarked);
        EXPECT_EQ(t.ed.blockStart, 0);
    }
}

TEST(Reformat, JustifyAndRemoveSpacesKeys) {
    // F9 on the block: every line; the block goes and the change counts as
    // an unsaved change.
    Editor t;
    t.ed.hebrewMode = false;
    t.ed.rightMarginEn = 12;
    // "e  f g" first shrinks to 5 columns, and the 7 more needed to reach 12 split into 4 and 3.
    // "hh" ends its paragraph and stays as it is, although it is in the block.
    SetDoc(t.ed, {"a b c d" + kMore, "e  f g" + kMore, "hh", "|x"});
    SetBlockBounds(t.ed, 1, 3);
    t.Press("{F9}");
    EXPECT_EQ(ShowDoc(t.ed), Doc({"a   b   c  d" + kMore, "e     f    g" + kMore, "hh", "|x"}));
    EXPECT_FALSE(t.ed.blockMarked);
    EXPECT_FALSE(t.ed.documentSaved);

    // Shift+F9 on the current line; nothing to change leaves the document saved.
    Editor u;
    u.ed.hebrewMode = false;
    SetDoc(u.ed, {"|ab   cd", "x"});
    // Set by hand, so that a false afterwards can come only from the key press.
    u.ed.documentSaved = true;
    u.Press("{Shift+F9}");
    EXPECT_EQ(ShowDoc(u.ed), Doc({"|ab cd", "x"}));
    EXPECT_FALSE(u.ed.documentSaved);
    u.ed.documentSaved = true;
    // The blanks are single by now and the line ends its paragraph, so neither key has anything to
    // change.
    u.Press("{Shift+F9}{F9}");
    EXPECT_TRUE(u.ed.documentSaved);
}

TEST(Reformat, SavedSwitchesWriteTheRecord) {
    struct SwitchCase {
        const char* name;
        bool hebrew;
        std::string keys;
        std::function<int(const ConfigRecord&)> field;
        int expected;
    };
    const std::vector<SwitchCase> cases = {
        {"Ctrl+M", false, "{Ctrl+M}{Enter}", [](const ConfigRecord& r) { return r.autoAlignment; }, 1},
        {"Ctrl+Q", false, "{Ctrl+Q}{Enter}", [](const ConfigRecord& r) { return r.lockQuotedLines; }, 1},
        {"Ctrl+\\ English", false, "{Ctrl+\\}", [](const ConfigRecord& r) { return r.englishIndent; }, 4},
        {"Ctrl+\\ Hebrew", true, "{Ctrl+\\}", [](const ConfigRecord& r) { return r.hebrewIndent; }, 59},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.name);
        Editor t;
        t.ed.hebrewMode = c.hebrew;
        SetDoc(t.ed, {"    |ab"});
        t.Press(c.keys);
        // Read back from the file, so the check fails if the key changed only the record in
        // memory.
        ConfigRecord onDisk = ReadConfigRecord(t.ed.configPath);
        EXPECT_EQ(c.field(onDisk), c.expected);
        EXPECT_EQ(onDisk, t.ed.config);
    }
}

TEST(Reformat, AutoAlignSwitchConfirms) {
    Editor t;
    SetDoc(t.ed, {"|ab"});
    std::string shown;
    // Runs when no key is left, which here is while the box waits. The screen is read before Enter
    // is pushed, because the box goes away with it.
    t.machine.onDry = [&](HeadlessMachine& m) {
        shown = m.ScreenText();
        m.PushKey(test::NamedKey("Enter"));
        return true;
    };
    t.Press("{Ctrl+M}");
    EXPECT_TRUE(t.ed.autoAlignOn);
    EXPECT_NE(shown.find(Cp862ToUtf8("תעכ לעפומ יטמוטואה רושיה"_cp862)), std::string::npos);
    // The second box overwrites shown, so the search below cannot match the text of the first.
    t.Press("{Ctrl+M}");
    EXPECT_FALSE(t.ed.autoAlignOn);
    EXPECT_NE(shown.find(Cp862ToUtf8("לטוב יטמוטואה רושיה"_cp862)), std::string::npos);
    EXPECT_EQ(ReadConfigRecord(t.ed.configPath).autoAlignment, 0);
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

// The non-blank characters of the document in reading order: English lines
// left to right, Hebrew lines right to left, lines top to bottom.
std::string ReadingOrder(const EditorState& ed) {
    // Blanks are left out because the operations may add, drop and move them. Reversing a Hebrew
    // line puts its right end first, so a word carried from the left end of one line to the right
    // end of the next keeps its place in the result.
    std::string s;
    for (int n = 1; n <= ed.lineCount; ++n) {
        std::string l = ed.lineTable[size_t(n)];
        if (ed.hebrewMode) std::reverse(l.begin(), l.end());
        for (char c : l)
            if (c != ' ') s += c;
    }
    return s;
}

TEST(Reformat, NothingIsLost) {
    // The fixed seed repeats the same rounds on each run, so a failing round can be reproduced.
    std::mt19937 rng(12345);
    // uniform_int_distribution needs a low bound not above the high one, so hi is raised to lo
    // where the margins leave no room: with a left margin of 90, pick(91, 79) gives 91.
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, std::max(lo, hi))(rng); };
    Editor t;
    EditorState& ed = t.ed;
    for (int round = 0; round < 10000; ++round) {
        ed.hebrewMode = pick(0, 1) == 1;
        // Margins as a record may hold them, now and then off the grid.
        ed.leftMarginHe = pick(0, 9) == 0 ? pick(0, 90) : pick(2, 40);
        // Nine times in ten the right margin lies right of the left one; otherwise it is anything
        // in 0..90, so crossed margins and margins off the line come up too.
        ed.rightMarginHe = pick(0, 9) == 0 ? pick(0, 90) : pick(ed.leftMarginHe + 1, 79);
        ed.leftMarginEn = pick(0, 9) == 0 ? pick(0, 90) : pick(1, 40);
        ed.rightMarginEn = pick(0, 9) == 0 ? pick(0, 90) : pick(ed.leftMarginEn + 1, 79);
        ed.autoAlignOn = pick(0, 1) == 1;
        std::vector<std::string> rows;
        int lines = pick(1, 6);
        for (int i = 0; i < lines; ++i) {
            std::string row(kLineWidth, ' ');
            int from = pick(1, kLineWidth), to = pick(from, kLineWidth);
            // Plain ASCII letters, so that one byte is one cell; about a quarter of the cells are
            // blank, which gives words and gaps of many lengths.
            for (int c = from; c <= to; ++c) row[size_t(c - 1)] = pick(0, 3) == 0 ? ' ' : char('a' + pick(0, 25));
            // Two rows in three continue their paragraph, and the last row may do so too, with
            // nothing after it.
            if (pick(0, 2) != 0) row += kMore;
            rows.push_back(row);
        }
        SetDoc(ed, rows);
        ed.currentLine = pick(1, ed.lineCount);
        // 0 and 81 are the cells just beyond either end of the line; the cursor may stand there,
        // but the checks below allow it no farther. It is set after SetDoc because the rows carry
        // no cursor mark.
        ed.cursorColumn = pick(0, 81);
        const std::string before = ReadingOrder(ed);
        const std::string start = ShowDoc(ed);
        const int op = pick(0, 4);
        SCOPED_TRACE("operation " + std::to_string(op) + " hebrew " + std::to_string(ed.hebrewMode) + " on\n" +
                     start);
        switch (op) {
            case 0: WrapLine(ed); break;
            case 1: ReflowParagraph(ed); break;
            case 2: Justify(ed, ed.currentLine); break;
            case 3: NormalizeSpaces(ed, ed.currentLine); break;
            case 4:
                // The last line has none below it to join, so such a round leaves the document as
                // it is.
                if (ed.currentLine < ed.lineCount) JoinLines(ed, ed.currentLine, ed.currentLine + 1);
                break;
        }
        ASSERT_EQ(ReadingOrder(ed), before);
        ASSERT_GE(ed.lineCount, 1);
        ASSERT_LE(ed.lineCount, kMaxLines);
        ASSERT_GE(ed.currentLine, 1);
        ASSERT_LE(ed.currentLine, ed.lineCount);
        ASSERT_GE(ed.cursorColumn, 0);
        ASSERT_LE(ed.cursorColumn, 81);
        for (int n = 1; n <= ed.lineCount; ++n) ASSERT_EQ(ed.lineTable[size_t(n)].size(), 80u);
    }
}

}  // namespace
}  // namespace qm
