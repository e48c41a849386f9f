// The line store: insertion and deletion at the document's edges, the
// undelete ring, the view rules of GoToLine and the line limit.
#include "editor/text/line_store.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "editor/state/editor_state.h"
#include "tests/support/editor_fixture.h"
#include "tests/support/text_notation.h"

namespace qm {
namespace {

using test::Doc;
using test::TestEditor;

// The document in the notation, without the cursor mark.
std::string Lines(EditorState& ed) {
    // Lines are numbered from 1, so with currentLine at 0 no line can carry the cursor mark. The
    // old number is put back before returning, so the caller finds the editor as it was.
    int current = ed.currentLine;
    ed.currentLine = 0;
    std::string s = test::ShowDoc(ed);
    ed.currentLine = current;
    return s;
}

// One row of the table below: before is loaded with SetDoc, op runs on it, and the result is
// compared with after in the same notation. Each row gets an editor of its own, so ringCount holds
// just what op itself pushed.
struct StoreCase {
    const char* name;
    std::vector<std::string> before;
    std::function<void(EditorState&)> op;
    std::vector<std::string> after;  // "↩" marks a cleared paragraph flag
    int ringCount;                   // lines pushed into the ring
};

TEST(LineStore, OperationsAtTheEdges) {
    const std::vector<std::string> five = {"a", "b", "c", "d", "e"};
    const std::vector<StoreCase> cases = {
        {"delete the only line", {"x"}, [](EditorState& e) { DeleteLines(e, 1, 1); }, {""}, 0},
        {"delete the last line blanks it", five, [](EditorState& e) { DeleteLines(e, 5, 1); },
         {"a", "b", "c", "d", ""}, 0},
        {"delete in the middle", five, [](EditorState& e) { DeleteLines(e, 2, 2); }, {"a", "d", "e"}, 0},
        {"delete to the end leaves one blank", five, [](EditorState& e) { DeleteLines(e, 3, 3); },
         {"a", "b", ""}, 0},
        {"ring delete to the end leaves none", five, [](EditorState& e) { DeleteLinesToRing(e, 3, 3); },
         {"a", "b"}, 3},
        {"ring delete of everything", five, [](EditorState& e) { DeleteLinesToRing(e, 1, 5); }, {""}, 5},
        {"ring delete skips a blank last line", {"a", "b", ""},
         [](EditorState& e) { DeleteLinesToRing(e, 2, 2); }, {"a"}, 1},
        {"Ctrl+Y on a blank last line", {"a", ""}, [](EditorState& e) { DeleteLineToRing(e, 2); }, {"a", ""}, 0},
        {"Ctrl+Y on a blank inner line", {"", "a"}, [](EditorState& e) { DeleteLineToRing(e, 1); }, {"a"}, 1},
        {"Ctrl+Y on the last line", {"a", "b"}, [](EditorState& e) { DeleteLineToRing(e, 2); }, {"a", ""}, 1},
        {"blank lines in the middle", {"a", "b"},
         [](EditorState& e) {
             InsertBlankLines(e, 2, 2);
         },
         {"a", "↩", "↩", "b"}, 0},
        {"blank line before the first", {"a"},
         [](EditorState& e) {
             // The spare buffer is a table entry beyond lineCount. The insertion must use it up or
             // free it: the result has two lines, so the table may hold 3 entries, counting entry
             // 0.
             AddLineBuffer(e);
             InsertBlankLines(e, 1, 1);
         },
         {"↩", "a"}, 0},
        {"checked insertion at the end", {"a"}, [](EditorState& e) { EXPECT_TRUE(InsertLines(e, 2, 2)); },
         {"a", "↩", "↩"}, 0},
        {"remove the last line whole", five, [](EditorState& e) { RemoveLine(e, 5); }, {"a", "b", "c", "d"}, 0},
        {"remove an inner line", five, [](EditorState& e) { RemoveLine(e, 2); }, {"a", "c", "d", "e"}, 0},
        {"remove the only line blanks it", {"x"}, [](EditorState& e) { RemoveLine(e, 1); }, {""}, 0},
        {"replace the document: each line ends its paragraph", {"a↩", "b"},
         [](EditorState& e) { ReplaceDocument(e, {"x", std::string(90, 'y')}); }, {"x", std::string(kLineWidth, 'y')}, 0},
        {"replace with nothing leaves one blank line", five, [](EditorState& e) { ReplaceDocument(e, {}); },
         {""}, 0},
        {"replace keeping the flags by line number, not a spare buffer's", {"a↩", "b"},
         [](EditorState& e) {
             AddLineBuffer(e);
             ReplaceDocument(e, {"x", "y", "z"}, Flags::Stay);
         },
         {"x↩", "y", "z"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestEditor t;
        test::SetDoc(t.ed, c.before);
        c.op(t.ed);
        EXPECT_EQ(Lines(t.ed), Doc(c.after));
        EXPECT_EQ(t.ed.undeleteCount, c.ringCount);
        // Entry 0 stands beside the lines, so n lines need n + 1 entries. The loop after this
        // starts at 1 for the same reason and holds each line to 80 bytes, even where an operation
        // was handed 90 characters.
        EXPECT_EQ(t.ed.lineTable.size(), size_t(t.ed.lineCount) + 1) << "spare buffers freed";
        for (int n = 1; n <= t.ed.lineCount; ++n) EXPECT_EQ(t.ed.lineTable[size_t(n)].size(), 80u);
    }
}

TEST(LineStore, FlagsMoveWithTheirLines) {
    TestEditor t;
    test::SetDoc(t.ed, {"a↩", "b", "c↩", "d"});
    DeleteLines(t.ed, 2, 1);
    EXPECT_EQ(Lines(t.ed), Doc({"a↩", "c↩", "d"}));
    InsertLines(t.ed, 1, 1);
    EXPECT_EQ(Lines(t.ed), Doc({"↩", "a↩", "c↩", "d"}));
}

// The block bounds keep to the lines they were set on, whatever the line
// store inserts, removes or replaces around or inside them; a block with no
// line left goes.
TEST(LineStore, BlockBoundsStayOnTheirLines) {
    // A row gives the bounds before and after one operation. An end of 0 beside a start above 0
    // means that only the start is set, and such a lone start has to move and vanish like a full
    // block.
    struct Case {
        const char* name;
        int start, end;  // before, on a document of lines "1".."10"
        std::function<void(EditorState&)> op;
        int newStart, newEnd;  // 0, 0: unmarked
    };
    const std::vector<Case> cases = {
        {"two lines removed above", 5, 8, [](EditorState& e) { DeleteLines(e, 2, 2); }, 3, 6},
        {"a line removed inside", 5, 8, [](EditorState& e) { RemoveLine(e, 6); }, 5, 7},
        {"its first lines removed", 5, 8, [](EditorState& e) { DeleteLines(e, 4, 3); }, 4, 5},
        {"its last lines removed", 5, 8, [](EditorState& e) { DeleteLinesToRing(e, 7, 3); }, 5, 6},
        {"a line removed below", 5, 8, [](EditorState& e) { RemoveLine(e, 9); }, 5, 8},
        {"all its lines removed", 5, 8, [](EditorState& e) { DeleteLines(e, 4, 6); }, 0, 0},
        {"its only line removed", 5, 5, [](EditorState& e) { DeleteLineToRing(e, 5); }, 0, 0},
        {"lines removed to the end leave the first of them blank", 5, 10,
         [](EditorState& e) { DeleteLines(e, 7, 4); }, 5, 7},
        {"the last line deleted stays, blank", 10, 10, [](EditorState& e) { DeleteLines(e, 10, 1); }, 10, 10},
        {"the last line removed whole", 9, 10, [](EditorState& e) { RemoveLine(e, 10); }, 9, 9},
        {"a lone start's line removed", 5, 0, [](EditorState& e) { RemoveLine(e, 5); }, 0, 0},
        {"a lone start below removed lines", 5, 0, [](EditorState& e) { DeleteLines(e, 1, 2); }, 3, 0},
        {"three lines inserted above", 5, 8, [](EditorState& e) { InsertLines(e, 2, 3); }, 8, 11},
        {"lines inserted at its first line", 5, 8, [](EditorState& e) { InsertLines(e, 5, 2); }, 7, 10},
        {"a line inserted inside", 5, 8, [](EditorState& e) { InsertLines(e, 8, 1); }, 5, 9},
        {"a line inserted below", 5, 8, [](EditorState& e) { InsertLines(e, 9, 1); }, 5, 8},
        {"a lone start moved down", 5, 0, [](EditorState& e) { InsertLines(e, 1, 1); }, 6, 0},
        {"a range above replaced by more lines", 5, 8,
         [](EditorState& e) { ReplaceLineRange(e, 1, 2, {Line(kLineWidth, 'x'), Line(kLineWidth, 'y'), Line(kLineWidth, 'z')}, {1, 1, 1}); },
         6, 9},
        {"the block's own lines replaced by fewer", 5, 8,
         [](EditorState& e) { ReplaceLineRange(e, 5, 4, {Line(kLineWidth, 'x'), Line(kLineWidth, 'y')}, {1, 1}); }, 5, 6},
        {"a reload shorter than the block", 5, 8,
         [](EditorState& e) { ReplaceDocument(e, {"a", "b", "c", "d", "e", "f"}, Flags::Stay); }, 5, 6},
        {"a reload that ends above the block", 5, 8,
         [](EditorState& e) { ReplaceDocument(e, {"a", "b"}, Flags::Stay); }, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestEditor t;
        std::vector<std::string> ten;
        for (int n = 1; n <= 10; ++n) ten.push_back(std::to_string(n));
        t.SetLines(ten);
        SetBlockBounds(t.ed, c.start, c.end);
        c.op(t.ed);
        EXPECT_EQ(t.ed.blockStart, c.newStart);
        EXPECT_EQ(t.ed.blockEnd, c.newEnd);
        // Only the start decides whether a block counts as marked, so a lone start with end 0 is
        // marked too.
        EXPECT_EQ(t.ed.blockMarked, c.newStart != 0);
        EXPECT_EQ(CheckDocument(t.ed), "");
    }
}

// The line store never breaks its rules, so these cases break them past it:
// a write through the read-only view of a field, which the compiler allows
// only by a cast.
template <class T>
T& Spoil(const T& field) {
    // T is deduced without the const, so the result refers to the field itself and not to a copy.
    // Writing through it is defined only because the object behind the read-only view is not
    // itself declared const.
    return const_cast<T&>(field);
}

// Each row breaks one rule in a sound document of three lines, whose table has 4 entries: entry 0
// and one for each line. That is where the numbers in the answers come from, and why a lineCount
// of 4 already asks for more than the table holds.
TEST(LineStore, CheckDocumentNamesTheBrokenRule) {
    struct Case {
        const char* name;
        std::function<void(EditorState&)> spoil;
        const char* why;  // the start of the answer; "" = sound
    };
    const std::vector<Case> cases = {
        {"sound, with a spare buffer", [](EditorState& e) { AddLineBuffer(e); }, ""},
        {"a short line", [](EditorState& e) { Spoil(e.lineTable)[2].resize(79); }, "line 2 has 79 bytes"},
        {"a short spare buffer",
         [](EditorState& e) {
             AddLineBuffer(e);
             Spoil(e.lineTable)[4].clear();
         },
         "line 4 has 0 bytes"},
        {"a flag of 2", [](EditorState& e) { Spoil(e.lineFlags)[3] = 2; }, "line 3 has flag 2"},
        {"flags for fewer lines", [](EditorState& e) { Spoil(e.lineFlags).pop_back(); }, "table of 4 lines, flags of 3"},
        {"text in entry 0", [](EditorState& e) { Spoil(e.lineTable)[0][0] = 'x'; }, "entry 0 holds text"},
        {"more lines than the table", [](EditorState& e) { Spoil(e.lineCount) = 4; }, "line table smaller"},
        {"no line", [](EditorState& e) { Spoil(e.lineCount) = 0; }, "lineCount 0"},
        {"a block end past the last line",
         [](EditorState& e) {
             Spoil(e.blockMarked) = true;
             Spoil(e.blockStart) = 2;
             Spoil(e.blockEnd) = 4;
         },
         "block bounds off the document"},
        {"an end above the start",
         [](EditorState& e) {
             Spoil(e.blockMarked) = true;
             Spoil(e.blockStart) = 3;
             Spoil(e.blockEnd) = 2;
         },
         "block bounds off the document"},
        {"bounds left behind by an unmarked block", [](EditorState& e) { Spoil(e.blockStart) = 2; },
         "bounds without a block"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestEditor t;
        t.SetLines({"a", "b", "c"});
        c.spoil(t.ed);
        const std::string why = CheckDocument(t.ed);
        // A sound document needs an exact comparison. The prefix test below would cut the answer
        // to 0 characters here and so accept any answer at all.
        if (*c.why == 0) EXPECT_EQ(why, "");
        else EXPECT_EQ(why.substr(0, std::string(c.why).size()), c.why) << why;
    }
}

TEST(LineStore, RingKeepsTheNewest300) {
    TestEditor t;
    for (int i = 1; i <= 301; ++i) PushToRing(t.ed, "line " + std::to_string(i));
    EXPECT_EQ(t.ed.undeleteTop, 1);
    EXPECT_EQ(t.ed.undeleteCount, 300);
    EXPECT_EQ(t.ed.undeleteRing[1], PadLine("line 301"));
    EXPECT_EQ(t.ed.undeleteRing[2], PadLine("line 2"));
    EXPECT_EQ(t.ed.undeleteRing[300], PadLine("line 300"));
}

TEST(LineStore, IsBlank) {
    // The x stands in column 3. Both bounds are 1-based and inclusive, so 1..2 is blank and 1..3
    // is not. A range that starts after its end, such as 81..80, holds no column and counts as
    // blank.
    const Line l = PadLine("  x ");
    EXPECT_TRUE(IsBlank(l, kLineWidth + 1, kLineWidth));
    EXPECT_TRUE(IsBlank(l, 1, 2));
    EXPECT_FALSE(IsBlank(l, 1, 3));
    EXPECT_TRUE(IsBlank(l, 4, kLineWidth));
    EXPECT_TRUE(IsBlank(l, 5, 200)) << "columns past the line are blank";
}

TEST(LineStore, GoToLineViewRules) {
    struct Case {
        int lineCount, rows, topBefore, target, current, top;
    };
    // rows: 22 with the ruler on a 25-row screen, 23 without it.
    const Case cases[] = {
        {100, 22, 50, 1, 1, 1},      // above the view: it starts there
        {100, 22, 1, 100, 100, 79},  // near the end: the last 22 lines fill the view
        {100, 22, 1, 80, 80, 80},    // within three lines of the end the view stays put
        {100, 22, 1, 82, 82, 79},
        {100, 22, 40, 50, 50, 40},   // inside the view: nothing scrolls
        {100, 23, 1, 100, 100, 78},
        {10, 22, 1, 10, 10, 1},      // a short document never scrolls
        {100, 22, 30, 101, 1, 30},   // no such line: nothing moves
        {100, 22, 30, 0, 1, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lineCount << " lines, GoToLine " << c.target);
        TestEditor t;
        t.SetLines(std::vector<std::string>(size_t(c.lineCount), "x"));
        // The row count follows from the first text row as 25 - textTopRow: 3 gives 22 rows and 2
        // gives 23.
        t.ed.textTopRow = c.rows == 22 ? 3 : 2;
        t.ed.topLine = c.topBefore;
        t.ed.cursorColumn = 17;
        // Cleared first, so that the check below proves GoToLine set it. It is expected even for
        // targets 0 and 101, where neither the line nor the view moves.
        t.ed.redrawAll = false;
        GoToLine(t.ed, c.target);
        EXPECT_EQ(t.ed.currentLine, c.current);
        EXPECT_EQ(t.ed.topLine, c.top);
        EXPECT_EQ(t.ed.cursorColumn, 17);
        EXPECT_TRUE(t.ed.redrawAll);
    }
}

TEST(LineStore, FollowCursorDownScrollsOneLine) {
    TestEditor t;
    t.SetLines(std::vector<std::string>(30, "x"));
    t.ed.currentLine = 22;
    FollowCursorDown(t.ed);
    EXPECT_EQ(t.ed.topLine, 1);
    t.ed.currentLine = 23;
    FollowCursorDown(t.ed);
    EXPECT_EQ(t.ed.topLine, 2);
}

TEST(LineStore, LineLimitRefusesWithAMessage) {
    TestEditor t;
    t.SetLines(std::vector<std::string>(size_t(kMaxLines) - 1, "x"));
    LineAt(t.ed, kMaxLines - 1) = PadLine("last");
    EXPECT_TRUE(CanAddLines(t.ed, 1));
    EXPECT_FALSE(CanAddLines(t.ed, 2));
    // The position lineCount + 1 is valid and appends, so the marked line keeps its number while
    // the document reaches the limit.
    EXPECT_TRUE(InsertLines(t.ed, kMaxLines, 1));
    EXPECT_EQ(t.ed.lineCount, kMaxLines);

    std::string shown;
    // The key has to be queued before the call, because the error box waits for it inside
    // InsertLines.
    t.machine.PushKey(test::NamedKey("Enter"));  // confirms the error box
    t.machine.onDry = [](HeadlessMachine&) { return false; };
    EXPECT_FALSE(InsertLines(t.ed, 1, 1));
    for (int row = 1; row <= 25; ++row) shown += t.machine.RowText(row) + "\n";
    EXPECT_NE(shown.find("6000"), std::string::npos) << shown;
    EXPECT_EQ(t.ed.lineCount, kMaxLines);
    EXPECT_EQ(t.ed.lineTable[kMaxLines - 1], PadLine("last")) << "no line lost";
    EXPECT_EQ(t.ed.lineTable.size(), size_t(kMaxLines) + 1);
}

// What the undo history last saw, line by line.
std::vector<std::string> Seen(const Document& d) {
    std::vector<std::string> lines;
    // emplace_back builds a string of its own for each line, so the result stays comparable after
    // the document changes.
    for (int k = 1; k <= SeenLineCount(d); ++k) lines.emplace_back(SeenLine(d, k));
    return lines;
}

std::vector<std::string> Present(const Document& d) {
    // Entry 0 is left out, and so are spare buffers, which lie beyond lineCount.
    return std::vector<std::string>(d.lineTable.begin() + 1, d.lineTable.begin() + d.lineCount + 1);
}

// Every way the lines change, at random: the history's view stays the
// document as it was at its last look (or as it took a change since),
// and the document keeps its rules.
TEST(LineStore, TheUndoHistorysViewKeepsTheLinesItSaw) {
    // The fixed seed repeats the same run, though the standard leaves the mapping in
    // uniform_int_distribution to the library, so another library may take other steps.
    std::mt19937 random(7);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    int made = 0;
    // The running number makes each text different, so a line that ends up in the wrong place
    // can't pass for its neighbour.
    auto text = [&] { return PadLine("line " + std::to_string(++made)); };
    auto texts = [&](int n) {
        std::vector<Line> lines;
        for (int i = 0; i < n; ++i) lines.push_back(text());
        return lines;
    };
    for (int round = 0; round < 200; ++round) {
        TestEditor t;
        EditorState& ed = t.ed;
        ReplaceDocument(ed, texts(pick(1, 12)));
        EXPECT_EQ(Seen(ed), Present(ed)) << "nothing kept before the first look";
        DocumentLooked(ed);
        // This is a plain copy that serves as the model. From here on it changes in two cases
        // only, when the history takes a change and when it looks again, whatever else happens to
        // the document.
        std::vector<std::string> seen = Present(ed);
        for (int step = 0; step < 30; ++step) {
            const int lines = ed.lineCount;
            // The count may run past the end, for instance 3 lines from the last one, so
            // DeleteLines has to cope with a range longer than what is left. The cases that
            // compute lines - n + 1 stay within the document.
            const int n = pick(1, lines), count = pick(1, 3);
            std::string op;
            switch (pick(0, 12)) {
                case 0: op = "write"; LineAt(ed, n) = text(); break;
                case 1: op = "insert"; InsertBlankLines(ed, pick(1, lines + 1), count); break;
                case 2: op = "delete"; DeleteLines(ed, n, count); break;
                case 3: op = "delete to the end"; DeleteLines(ed, n, lines - n + 1); break;
                case 4: op = "remove"; RemoveLine(ed, n); break;
                case 5: op = "ring"; DeleteLinesToRing(ed, n, pick(1, lines - n + 1)); break;
                case 6: op = "Ctrl+Y"; DeleteLineToRing(ed, n); break;
                case 7: {
                    op = "replace range";
                    // At most the lines from n to the end can go. If that is the whole document,
                    // at least one line must come in, because a document without lines breaks the
                    // rules.
                    const int gone = pick(0, std::min(3, lines - n + 1)), come = pick(gone == lines ? 1 : 0, 3);
                    ReplaceLineRange(ed, n, gone, texts(come), std::vector<uint8_t>(size_t(come), 1));
                    break;
                }
                case 8: op = "replace document"; ReplaceDocument(ed, texts(pick(0, 12)), Flags::Stay); break;
                case 9: op = "saved line"; WriteSavedLine(ed, n, "tearline " + std::to_string(step)); break;
                case 10: op = "buffer"; AddLineBuffer(ed); break;
                case 11: {
                    op = "history takes a change";
                    // This case edits the history's view alone, and the document keeps its lines.
                    // The range is therefore drawn from the size of seen, which may differ from
                    // lineCount by now.
                    const int first = pick(1, int(seen.size())), gone = pick(0, int(seen.size()) - first + 1);
                    const int come = pick(gone == int(seen.size()) ? 1 : 0, 2);
                    std::string packed;
                    std::vector<std::string> added;
                    // ReplaceSeenLines takes the new lines packed end to end in one string, 80
                    // bytes each, while the model needs them singly. The comma joins both steps
                    // into the one statement of the loop.
                    for (const Line& l : texts(come)) packed += l, added.push_back(l);
                    ReplaceSeenLines(ed, first, gone, packed);
                    // first counts from 1 and the vector from 0, hence the - 1. Erasing before
                    // inserting lets both use the same position.
                    seen.erase(seen.begin() + first - 1, seen.begin() + first - 1 + gone);
                    seen.insert(seen.begin() + first - 1, added.begin(), added.end());
                    break;
                }
                default:
                    op = "look";
                    DocumentLooked(ed);
                    seen = Present(ed);
                    break;
            }
            // Both checks stop the test at once, since later steps would build on a broken state
            // and hide the operation that caused it.
            ASSERT_EQ(CheckDocument(ed), "") << op;
            ASSERT_EQ(Seen(ed), seen) << "round " << round << ", step " << step << ": " << op;
        }
    }
}

TEST(LineStore, TheUndoHistoryKeepsOnlyTheLinesThatChange) {
    TestEditor t;
    t.SetLines(std::vector<std::string>(size_t(kMaxLines - 1), "text"));
    DocumentLooked(t.ed);
    EXPECT_TRUE(t.ed.seenLines.empty());
    LineAt(t.ed, 3000) = PadLine("changed");
    LineAt(t.ed, 3000) = PadLine("again");
    // The first write saves the old text and the second saves nothing more: the history needs the
    // line as it was at the look, "text", not the "changed" in between.
    EXPECT_EQ(t.ed.seenLines, PadLine("text")) << "one line, as it was";
    InsertBlankLines(t.ed, 3001, 1);
    EXPECT_EQ(t.ed.seenLines.size(), size_t(kLineWidth));
    EXPECT_EQ(SeenLineCount(t.ed), kMaxLines - 1);
    EXPECT_EQ(SeenLine(t.ed, kMaxLines - 1), PadLine("text"));
    DocumentLooked(t.ed);
    EXPECT_TRUE(t.ed.seenLines.empty());
    EXPECT_EQ(SeenLine(t.ed, 3000), PadLine("again"));
}

TEST(LineStore, FreeMemoryFallsAndFitsThreeCharacters) {
    TestEditor t;
    int one = FreeMemoryKilobytes(t.ed);
    t.SetLines(std::vector<std::string>(size_t(kMaxLines), "x"));
    int full = FreeMemoryKilobytes(t.ed);
    EXPECT_LE(one, 999);
    EXPECT_LT(full, one);
    EXPECT_GT(full, 0);
    // 5999 lines of 81 bytes are 485919 bytes, 474 after the whole-number division. The tolerance
    // of 1 takes up the rounding of the two measured values.
    EXPECT_NEAR(one - full, (kMaxLines - 1) * 81 / 1024, 1) << "81 bytes a line";
}

}  // namespace
}  // namespace qm
