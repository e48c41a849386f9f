// Marking, deleting, copying and moving blocks, and the block import viewer.
#include "editor/document/blocks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/document/import.h"
#include "editor/text/line_store.h"
#include "platform/cp862.h"
#include "tests/editor/document/document_helpers.h"
#include "tests/support/key_names.h"

namespace qm {
namespace {

using test::DocEditor;

// The editor's three block fields gathered into one value, so a single EXPECT_EQ compares them
// together. An end of 0 with marked true stands for a block that has its start but no end yet, as
// in {5, 0, true} after one F6.
struct Bounds {
    int start, end;
    bool marked;
    friend bool operator==(const Bounds&, const Bounds&) = default;
};
// Found by gtest through argument-dependent lookup, so it has to stay in the same namespace as
// Bounds; without it a failed comparison would print the raw bytes of the struct.
std::ostream& operator<<(std::ostream& o, const Bounds& b) {
    return o << b.start << ".." << b.end << (b.marked ? " marked" : " unmarked");
}
Bounds Of(const EditorState& ed) { return {ed.blockStart, ed.blockEnd, ed.blockMarked}; }

// Keys at lines: each step puts the cursor on its line and presses its keys.
struct Step {
    // Counted from 1, in the document as the earlier steps of the same case left it.
    int line;
    const char* keys;
};

TEST(Blocks, MarkingAndTheBoundsAfterEachOperation) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        Bounds bounds;
        const char* blockText;  // the block's lines afterwards, "" when none
    };
    const std::vector<Case> cases = {
        {"start only", {{5, "{F6}"}}, {5, 0, true}, "L5"},
        {"end below the start", {{4, "{F6}"}, {10, "{F6}"}}, {4, 10, true}, "L4 L5 L6 L7 L8 L9 L10"},
        {"end above the start", {{10, "{F6}"}, {4, "{F6}"}}, {4, 10, true}, "L4 L5 L6 L7 L8 L9 L10"},
        {"one line", {{5, "{F6}"}, {5, "{F6}"}}, {5, 5, true}, "L5"},
        {"a third F6 starts anew", {{10, "{F6}"}, {4, "{F6}"}, {7, "{F6}"}}, {7, 0, true}, "L7"},
        {"Shift+F6", {{4, "{F6}"}, {6, "{F6}"}, {1, "{Shift+F6}"}}, {0, 0, false}, ""},
        {"Ctrl+Y above shifts up", {{4, "{F6}"}, {6, "{F6}"}, {2, "{Ctrl+Y}"}}, {3, 5, true}, "L4 L5 L6"},
        {"copy above shifts down", {{4, "{F6}"}, {6, "{F6}"}, {2, "{F7}"}}, {7, 9, true}, "L4 L5 L6"},
        {"copy below leaves it", {{4, "{F6}"}, {6, "{F6}"}, {9, "{F7}"}}, {4, 6, true}, "L4 L5 L6"},
        {"move clears it", {{4, "{F6}"}, {6, "{F6}"}, {9, "{F8}"}}, {0, 0, false}, ""},
        {"Ctrl+F6 clears it", {{4, "{F6}"}, {6, "{F6}"}, {9, "{Ctrl+F6}"}}, {0, 0, false}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DocEditor t;
        t.Numbered(12);
        for (const Step& s : c.steps) {
            // Set directly rather than by arrow keys, so that the keys under test are the only
            // ones the editor sees.
            t.ed.currentLine = s.line;
            t.Press(s.keys);
        }
        EXPECT_EQ(Of(t.ed), c.bounds);
        if (c.bounds.start) {
            EXPECT_EQ(t.Range(c.bounds.start, c.bounds.end ? c.bounds.end : c.bounds.start), c.blockText);
        }
    }
}

// F7 and F8 with the block 5..7 of a 30-line document and the cursor at `cursor`.
TEST(Blocks, CopyAndMoveAboveBelowAndInside) {
    struct Case {
        const char* keys;
        int cursor;
        // The cursor's line number after the key. A number that stays the same can still mean
        // other text: after F7 on 20 the cursor is on the copied L5, after F8 on 20 it is on L20.
        int cursorAfter;
        std::vector<std::pair<int, const char*>> expect;  // line -> text
        int count;
        // Lines in the undelete ring afterwards: a move leaves the three lines it took out there,
        // a copy puts in none.
        int ring;
    };
    // F8 at 20, traced: taking out 5..7 pulls L19 up to 16 and L20 to 17, then the three lines go
    // in front of L20 at 17..19, which puts L20 back on 20. The total stays 30, while a copy makes
    // it 33.
    const std::vector<Case> cases = {
        // The copy goes in front of the cursor's line; the cursor on its first line.
        {"{F7}", 2, 2, {{1, "L1"}, {2, "L5"}, {3, "L6"}, {4, "L7"}, {5, "L2"}, {8, "L5"}, {10, "L7"}}, 33, 0},
        {"{F7}", 20, 20, {{19, "L19"}, {20, "L5"}, {22, "L7"}, {23, "L20"}, {5, "L5"}}, 33, 0},
        // Upwards: the cursor on the first moved line; downwards: on the line it stood on.
        {"{F8}", 2, 2, {{2, "L5"}, {4, "L7"}, {5, "L2"}, {7, "L4"}, {8, "L8"}}, 30, 3},
        {"{F8}", 20, 20, {{5, "L8"}, {16, "L19"}, {17, "L5"}, {19, "L7"}, {20, "L20"}}, 30, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.keys) + " at " + std::to_string(c.cursor));
        DocEditor t;
        t.Numbered(30);
        SetBlockBounds(t.ed, 5, 7);
        t.ed.currentLine = c.cursor;
        // Set beforehand, so that a false after the key can only come from the key.
        t.ed.documentSaved = true;
        t.Press(c.keys);
        EXPECT_EQ(t.ed.currentLine, c.cursorAfter);
        EXPECT_EQ(t.ed.lineCount, c.count);
        for (auto [n, text] : c.expect) EXPECT_EQ(t.TextUtf8(n), text) << "line " << n;
        EXPECT_EQ(t.ed.undeleteCount, c.ring);
        // L7 on top of the ring means that the block's last line went in last, so undeleting gives
        // the lines back from the bottom up. Only two characters are compared because a stored
        // line may be padded.
        if (c.ring) {
            EXPECT_EQ(t.ed.undeleteRing[size_t(t.ed.undeleteTop)].substr(0, 2), "L7");
            EXPECT_FALSE(t.ed.blockMarked);
        }
        // Each case either brings the count to 33 or leaves three lines in the ring, so the value
        // expected here is false for copies and moves alike.
        EXPECT_EQ(t.ed.documentSaved, c.count == 30 && c.ring == 0);
        for (int n = 1; n <= t.ed.lineCount; ++n) ASSERT_EQ(t.ed.lineFlags[size_t(n)], 1) << n;
    }
}

// Keys that add or remove lines above or inside a block, several at a time
// too: the highlight stays on the lines that were marked, and Ctrl+F6 then
// deletes those lines and no other.
TEST(Blocks, TheBlockKeepsToItsLinesWhenKeysAddOrRemoveLines) {
    struct Case {
        const char* name;
        bool hebrew;
        std::vector<std::string> rows;  // the block: the rows "B1".."B2", or first..last
        const char* keys;
        const char* block;  // its lines after the keys; nullptr: as before them
        // Given only where no rows read B1 and B2, as in the Hebrew cases; 0 tells the loop below
        // to look the rows up.
        int first = 0, last = 0;
    };
    // The first two rows carry the ↩ that continues a paragraph and the third does not, so the
    // paragraph Del works on stops before L4 and the block's rows.
    const std::string he1 = test::EndAt(64, "גבא|↩"), he2 = test::EndAt(64, "הד↩"), he3 = test::EndAt(64, "וז");
    // A change inside the block resizes it, one outside only shifts it. Enter in "x|y" turns the
    // block 2..4 into 2..5, which reads B1 x y B2; Enter at the very start or end of the block
    // leaves the new blank line outside.
    const std::vector<Case> cases = {
        {"Del pulls two short lines up", false, {"one|↩", "two↩", "six", "L4", "B1", "B2", "L7"}, "{Del}",
         "B1 B2"},
        {"Del pulls two short Hebrew lines up", true, {he1, he2, he3, "L4", "B1", "B2", "L7"}, "{Del}", "B1 B2"},
        {"Del pulls two lines up in overwrite mode", false, {"one|↩", "two↩", "six", "B1", "B2"}, "{Ins}{Del}",
         "B1 B2"},
        {"Del pulls two short Hebrew lines up, overwriting", true, {he1, he2, he3, "L4", "B1", "B2", "L7"},
         "{Ins}{Del}", "B1 B2"},
        {"Del pulls two short lines up in push mode", false, {"one|↩", "two↩", "six", "B1", "B2"}, "{Shift+Tab}{Del}",
         "B1 B2"},
        {"Del pulls two short Hebrew lines up in push mode", true, {he1, he2, he3, "B1", "B2"}, "{Shift+Tab}{Del}",
         "B1 B2"},
        {"Del pulls part of the next line up to a long line", false,
         {std::string(60, 'a') + " b|↩", "cc dd ee ff gg hh↩", "ii", "B1", "B2"}, "{Del}", "B1 B2"},
        {"Backspace joins a line above", false, {"one", "|two", "L3", "B1", "B2"}, "{Backspace}", "B1 B2"},
        {"Enter splits a line above", false, {"on|e", "L2", "B1", "B2"}, "{Enter}", "B1 B2"},
        {"Enter inside the block", false, {"L1", "B1", "x|y", "B2"}, "{Enter}", "B1 x y B2"},
        {"Enter at the end of its last line", false, {"B1", "B2|", "L3"}, "{Enter}", "B1 B2"},
        {"Enter at the start of its first line", false, {"L1", "|B1", "B2"}, "{Enter}", "B1 B2"},
        {"Enter on a blank last line of it", false, {"B1", "B2", "|"}, "{Up}{Up}{F6}{Down}{Down}{F6}{Enter}",
         "B1 B2 "},
        {"Ctrl+Y above", false, {"|L1", "L2", "B1", "B2"}, "{Ctrl+Y}", "B1 B2"},
        {"Ctrl+Y inside", false, {"B1", "|in", "B2"}, "{Ctrl+Y}", "B1 B2"},
        {"Ctrl+U brings a line back above", false, {"|L1", "L2", "B1", "B2"}, "{Ctrl+Y}{Ctrl+U}", "B1 B2"},
        // Enter at the end of the block's last line and at the start of its
        // first, in both languages and typing modes.
        {"Hebrew Enter at the end of its last line", true, {"L1", test::EndAt(64, "גב"), test::EndAt(64, "| בא"), "L4"}, "{Enter}",
         nullptr, 2, 3},
        {"Hebrew Enter at the start of its first line", true, {"L1", test::EndAt(64, "ג|ב"), test::EndAt(64, "בא"), "L4"},
         "{Enter}", nullptr, 2, 3},
        {"English Enter at the end, overwriting", false, {"L1", "B1", "B2|", "L4"}, "{Ins}{Enter}", nullptr},
        {"English Enter at the start, overwriting", false, {"L1", "|B1", "B2", "L4"}, "{Ins}{Enter}", nullptr},
        {"Hebrew Enter at the end, overwriting", true, {"L1", test::EndAt(64, "גב"), test::EndAt(64, "| בא"), "L4"},
         "{Ins}{Enter}", nullptr, 2, 3},
        {"Hebrew Enter at the end in push mode", true, {"L1", test::EndAt(64, "גב"), test::EndAt(64, "| בא"), "L4"},
         "{Shift+Tab}{Enter}", nullptr, 2, 3},
        {"English Enter at the end in push mode", false, {"L1", "B1", "B2|", "L4"}, "{Shift+Tab}{Enter}", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocEditor t(c.hebrew);
        test::SetDoc(t.ed, c.rows);
        int first = c.first, last = c.last;
        // Does nothing when the case names its own bounds. Otherwise the rows must hold both B1
        // and B2, or a bound stays 0.
        for (int n = 1; n <= t.ed.lineCount && !c.first; ++n) {
            if (t.TextUtf8(n) == "B1") first = n;
            if (t.TextUtf8(n) == "B2") last = n;
        }
        SetBlockBounds(t.ed, first, last);
        // Read before the keys run, since a nullptr case compares the block with its own earlier
        // text.
        const std::string marked = t.Range(first, last);
        t.Press(c.keys);
        ASSERT_TRUE(t.ed.blockMarked);
        EXPECT_EQ(t.Range(t.ed.blockStart, t.ed.blockEnd), c.block ? c.block : marked);
        // Lines and bounds are copied now because Ctrl+F6 removes the block and clears its bounds,
        // leaving nothing to work out the expected result from.
        const std::vector<std::string> before = t.Lines();
        const int start = t.ed.blockStart, end = t.ed.blockEnd;
        t.ed.currentLine = 1;
        t.Press("{Ctrl+F6}");  // Ctrl+F6
        std::vector<std::string> left = before;
        // Turns bounds counted from 1, both included, into a half-open range of iterators: 2..5
        // erases the indices 1 to 4.
        left.erase(left.begin() + (start - 1), left.begin() + end);
        // Reached by "Ctrl+Y inside", where B1 and B2 are all that remains and the block covers
        // the whole document.
        if (left.empty()) left.push_back("");  // a document keeps one line
        EXPECT_EQ(t.Lines(), left);
    }
}

// F7 and F8 with the cursor on a line of the block change nothing and say
// why in a box; without a whole block they do nothing, without a box.
TEST(Blocks, ARefusedCopyOrMoveSaysWhy) {
    struct Case {
        const char* keys;
        int cursor;
        // False leaves the end at 0, a block with only its start. The two such cases put the
        // cursor on that start and below it, and neither may open a box.
        bool complete;
        const char* refused;  // the box's first line, "" = no box
    };
    // Hebrew in screen order, last letter first, which is why the closing colon comes at the
    // front. Both strings are matched as they stand, so retyping them in reading order would break
    // the test.
    const char* copy = ":עטקה תא קיתעהל ןתינ אל";
    const char* move = ":עטקה תא ריבעהל ןתינ אל";
    const std::vector<Case> cases = {
        {"{F7}", 5, true, copy}, {"{F7}", 6, true, copy}, {"{F7}", 7, true, copy},
        {"{F8}", 5, true, move}, {"{F8}", 6, true, move}, {"{F8}", 7, true, move},
        {"{F7}", 5, false, ""},  {"{F8}", 9, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keys) + " at " + std::to_string(c.cursor) + (c.complete ? "" : " start only"));
        DocEditor t;
        t.Numbered(10);
        SetBlockBounds(t.ed, 5, c.complete ? 7 : 0);
        t.ed.currentLine = c.cursor;
        const std::vector<std::string> before = t.Lines();
        std::string box;
        // Set up before the keys, because the box opens and has to be answered while Press is
        // still running.
        t.EnterOnFirstBox(box);
        t.Press(c.keys);
        if (*c.refused) {
            EXPECT_NE(box.find(c.refused), std::string::npos) << box;
            EXPECT_NE(box.find(".עטקה ךותב אצמנ ןמסה"), std::string::npos) << "the cursor is inside the block";
        } else {
            EXPECT_EQ(box, "");
        }
        EXPECT_EQ(t.Lines(), before);
        EXPECT_EQ(t.ed.undeleteCount, 0);
        // The block survives the refusal, so the user can move the cursor out of it and press the
        // key again.
        EXPECT_EQ(Of(t.ed), (Bounds{5, c.complete ? 7 : 0, true}));
    }
}

// Three lines leave the end and go in at 2..4, so L7 lands on 10 and the blank line is an
// eleventh. The exact list also catches a second blank or a missing one.
TEST(Blocks, MovingTheLastLinesUpLeavesOneBlankLineAtTheEnd) {
    DocEditor t;
    t.Numbered(10);
    SetBlockBounds(t.ed, 8, 10);
    t.ed.currentLine = 2;
    t.Press("{F8}");
    EXPECT_EQ(t.Lines(), (std::vector<std::string>{"L1", "L8", "L9", "L10", "L2", "L3", "L4", "L5", "L6", "L7", ""}));
}

TEST(Blocks, DeletingTheWholeDocumentLeavesOneBlankLine) {
    DocEditor t;
    t.Numbered(30, 30);
    // Scrolled down first, so that a top line of 1 afterwards shows that the delete brought the
    // view back to a line that exists.
    t.ed.topLine = 9;
    SetBlockBounds(t.ed, 1, 30);
    t.Press("{Ctrl+F6}");
    EXPECT_EQ(t.Lines(), std::vector<std::string>{""});
    EXPECT_EQ(t.ed.currentLine, 1);
    EXPECT_EQ(t.ed.topLine, 1);
    EXPECT_EQ(t.ed.undeleteCount, 30);
    EXPECT_FALSE(t.ed.documentSaved);
}

TEST(Blocks, CopiedLinesTakeTheInsertRules) {
    DocEditor t;
    // Final mem in the text and the margin filler in column 1.
    test::SetDoc(t.ed, {"x", "y", "z"});
    // The literal is split because a hex escape takes in every hex digit after it: "\xFFa" and
    // "\x8Db" would each be read as one number. The copy must turn the filler into a blank and the
    // final mem into the letter O, giving " aOb".
    LineAt(t.ed, 1) = PadLine("\xFF" "a\x8D" "b");
    // Cleared on the source, so that the 1 found on the copy cannot have been carried over with
    // the line.
    FlagAt(t.ed, 1) = 0;
    SetBlockBounds(t.ed, 1, 1);
    t.ed.currentLine = 3;
    t.Press("{F7}");
    EXPECT_EQ(t.Text(3), " aOb");
    EXPECT_EQ(t.ed.lineFlags[3], 1) << "a copied line ends its paragraph";
    EXPECT_EQ(t.Text(1), "\xFF" "a\x8D" "b") << "the block itself is left";
}

// The bytes are a carriage return, a line feed and 0x1A, the DOS end-of-file mark. A move that
// passed its lines through a text file would split the first line or stop in the middle of it.
TEST(Blocks, LineHoldingLineEndBytesIsCopiedWhole) {
    DocEditor t;
    t.Numbered(3, 3);
    LineAt(t.ed, 1) = PadLine("a\rb\nc\x1A" "d");
    LineAt(t.ed, 2) = PadLine("after");
    SetBlockBounds(t.ed, 1, 2);
    t.Press("{F8}");
    EXPECT_EQ(t.ed.lineCount, 3);
    EXPECT_EQ(t.Text(1), "a\rb\nc\x1A" "d");
    EXPECT_EQ(t.Text(2), "after");
    EXPECT_EQ(t.Text(3), "L3");
}

// 5998 lines and 3 more make 6001, past the 6000 named in the box. Not even the lines that would
// still fit go in: L1 stays first, and the block keeps 10..12 instead of shifting down to 13..15.
TEST(Blocks, CopyPastTheLineLimitIsRefusedWhole) {
    DocEditor t;
    t.Numbered(5998, 1);
    SetBlockBounds(t.ed, 10, 12);
    std::string box;
    t.EnterOnFirstBox(box);
    t.Press("{F7}");
    EXPECT_EQ(t.ed.lineCount, 5998);
    EXPECT_EQ(t.TextUtf8(1), "L1");
    EXPECT_EQ(Of(t.ed), (Bounds{10, 12, true}));
    EXPECT_NE(box.find("6000"), std::string::npos) << "the box says why";
}

// --- The viewer ---

struct ViewerEditor : DocEditor {
    // A document of three lines with the cursor on the second, and a file whose rows F1 to F40
    // name their own line numbers. The name stored as the last import is what the dialog proposes,
    // so a plain Enter accepts it.
    ViewerEditor() {
        Numbered(3, 2);
        std::string file;
        for (int i = 1; i <= 40; ++i) file += "F" + std::to_string(i) + "\r\n";
        dir.Write("part.txt", file);
        ed.lastImportName = "part.txt";
    }
};

TEST(BlockViewer, MarksAndImportsBetweenTheMarkers) {
    struct Case {
        const char* name;
        const char* keys;  // after the dialog (Enter on the proposal)
        std::vector<std::string> lines;
    };
    // Built by the same MarkerLine call and default templates as the editor's, so a new wording of
    // the markers does not break the test; what is checked is where they stand.
    const std::string b = Cp862ToUtf8(MarkerLine(DefaultConfigRecord().importBlockBegin, "part.txt"));
    const std::string e = Cp862ToUtf8(MarkerLine(DefaultConfigRecord().importBlockEnd, "part.txt"));
    // For a string of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
    // string is erased.
    auto trim = [](std::string s) { return s.erase(s.find_last_not_of(' ') + 1); };
    // The viewer starts on F1: eight times Down reaches F9, six times Up goes back to F3. Marked
    // in that order the lines still come in as F3 to F9, both ends included.
    const std::vector<Case> cases = {
        {"Enter on 9 then on 3", "{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Enter}"
                                 "{Up}{Up}{Up}{Up}{Up}{Up}{Enter}{F3}",
         {"L1", trim(b), "F3", "F4", "F5", "F6", "F7", "F8", "F9", trim(e), "L2", "L3"}},
        {"only a start: the two markers", "{Enter}{F3}", {"L1", trim(b), trim(e), "L2", "L3"}},
        {"F3 before a start does nothing; Esc", "{F3}{Esc}", {"L1", "L2", "L3"}},
        {"End and Enter, Home and Enter", "{End}{Enter}{Home}{Enter}{F3}", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ViewerEditor t;
        // A value set in advance, so that the check below can tell whether the viewer touched it.
        t.ed.exitCode = 1;
        t.Press(std::string("{Alt+V}{Enter}") + c.keys);
        // An empty list stands for the whole file, where only the count is checked: 3 lines of the
        // document, 2 markers and 40 rows.
        if (!c.lines.empty()) EXPECT_EQ(t.Lines(), c.lines);
        else EXPECT_EQ(t.ed.lineCount, 3 + 2 + 40);
        EXPECT_EQ(t.ed.currentLine, 2);
        EXPECT_EQ(t.ed.exitCode, 1) << "the message was not written";
        EXPECT_FALSE(t.dir.Exists("QMaster.Tmp"));
        EXPECT_FALSE(t.dir.Exists("QMaster.Mrk"));
    }
}

TEST(BlockViewer, ScreenKeysAndSearch) {
    ViewerEditor t;
    // One less than the rows on the screen. With a value of 20 the screen shows 21 rows, so the
    // last one runs from F20 to F40 and a PgDn from F1 goes to F21.
    const int rows = t.ed.textBottomRow - t.ed.textTopRow;  // R'
    // The viewer waits for keys; the screen is read whenever the script runs dry.
    std::vector<std::string> seen;
    // The screen is read before each step is sent, so seen[0] is the opening view and seen[i + 1]
    // shows what steps[i] did.
    const std::vector<std::string> steps = {"{PgDn}", "{PgDn}", "{PgUp}", "{End}", "{Home}", "{Alt+F}F30{Enter}"};
    size_t next = 0;
    // Called when the queued keys run out; true means that it queued more, false that the script
    // is over. Esc follows the last step, so the final screen is recorded before the viewer
    // closes.
    t.machine.onDry = [&](HeadlessMachine& m) {
        seen.push_back(m.RowText(t.ed.textTopRow));
        // Adds each highlighted row to the entry as " @" and its first three characters, so one
        // string holds both the top line and the cursor. The third character is what tells "@F1 "
        // from "@F10".
        for (int r = t.ed.textTopRow; r <= t.ed.textBottomRow; ++r)
            if (m.Attr(1, r) == kBlockAttribute) seen.back() += " @" + m.RowText(r).substr(0, 3);
        if (next < steps.size()) {
            for (Key k : test::Keys(steps[next])) m.PushKey(k);
        } else if (next == steps.size()) {
            m.PushKey(test::NamedKey("Esc"));
        } else {
            return false;
        }
        ++next;
        return true;
    };
    t.Press("{Alt+V}{Enter}");
    // An ASSERT, since the checks below index up to seen[6] and would read past the end of a
    // shorter list.
    ASSERT_GE(seen.size(), 7u);
    // Cuts at the first blank so that whole names are compared; a search for "F1" would also
    // accept F10 to F19.
    auto first = [](const std::string& s) { return s.substr(0, s.find(' ')); };
    const std::string last = "F" + std::to_string(40 - rows);  // the top of the last screen
    const std::string cursorDown = "@F" + std::to_string(1 + rows);
    EXPECT_EQ(first(seen[0]), "F1");
    EXPECT_EQ(first(seen[1]), last) << "PgDn: the top never passes the last screen";
    EXPECT_NE(seen[1].find(cursorDown), std::string::npos) << "PgDn: the cursor a screen down";
    EXPECT_NE(seen[2].find("@F40"), std::string::npos) << "PgDn near the end: the last line";
    EXPECT_EQ(first(seen[3]), "F1") << "PgUp";
    EXPECT_EQ(first(seen[4]), last) << "End";
    EXPECT_NE(seen[4].find("@F40"), std::string::npos);
    EXPECT_EQ(first(seen[5]), "F1") << "Home";
    EXPECT_NE(seen[5].find("@F1 "), std::string::npos);
    EXPECT_NE(seen[6].find("@F30"), std::string::npos) << "the search moved the cursor";
    EXPECT_EQ(first(seen[6]), last);
    // Leaving with Esc imports nothing, not even the markers.
    EXPECT_EQ(t.ed.lineCount, 3);
}

TEST(BlockViewer, PgDnInAShortFileGoesToTheLastLine) {
    DocEditor t;
    t.Numbered(2, 1);
    t.dir.Write("s.txt", "a\nb\nc\n");
    t.ed.lastImportName = "s.txt";
    t.Press("{Alt+V}{Enter}{PgDn}{Enter}{Enter}{F3}");
    EXPECT_EQ(t.ed.lineCount, 2 + 3);
    EXPECT_EQ(t.TextUtf8(2), "c");
}

// Enter must not set a start here: with one, F3 would import the two markers with nothing between
// them. As F3 does nothing without a start, the viewer is still open and each script needs its
// Esc.
TEST(BlockViewer, AFileWithoutLinesHasNothingToMark) {
    for (const char* keys : {"{Enter}{Enter}{F3}{Esc}", "{End}{Enter}{F3}{Esc}", "{PgDn}{Enter}{Enter}{F3}{Esc}"}) {
        SCOPED_TRACE(keys);
        DocEditor t;
        t.Numbered(2, 1);
        t.dir.Write("empty.txt", "");
        t.ed.lastImportName = "empty.txt";
        t.Press(std::string("{Alt+V}{Enter}") + keys);
        EXPECT_EQ(t.Lines(), (std::vector<std::string>{"L1", "L2"}));
    }
}

}  // namespace
}  // namespace qm
