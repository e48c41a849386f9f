/*
 * Checks the figures about a document at three levels: WorkOutFigures on small documents,
 * PageCount on bare numbers, and the window that Ctrl+D opens. The window is read from the screen
 * cells in the machine's callback while it waits for a key, and that key then closes it.
 */
#include "editor/tools/document_info.h"

#include <gtest/gtest.h>

#include "editor/control/main_loop.h"
#include "tests/support/editor_fixture.h"
#include "tests/support/text_notation.h"

namespace qm::test {
namespace {

TEST(DocumentInfo, FiguresOfSmallDocuments) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        bool crlf;
        DocumentFigures expected;  // lines, quoted, percent, words, pages, size
    };
    // A line counts as quoted when its ">" stands in column 7 or before, so "   ab >" counts and "
    // abc>" does not. Percentages round to the nearest whole: 1 of 8 is 12.5 and gives 13. The
    // size leaves out blanks at the end of a line but keeps those in front, and has line ends only
    // between lines: five lines give 4 + 2 + 7 + 8 + 1 = 22.
    const Case cases[] = {
        {"one blank line", {""}, false, {1, 0, 0, 0, 1, 0}},
        {"quotes up to column 7", {">x", "   ab >", "    abc>", "", ">"}, false, {5, 3, 60, 5, 1, 4 + 2 + 7 + 8 + 1}},
        {"words between blanks", {"  abc   defgh   "}, false, {1, 0, 0, 2, 1, 13}},
        {"CR LF line ends count two", {"0123456789", "", "abcdefghij"}, true, {3, 0, 0, 2, 1, 2 * 2 + 20}},
        {"LF line ends count one", {"0123456789", "", "abcdefghij"}, false, {3, 0, 0, 2, 1, 2 + 20}},
        {"Hebrew at the right margin", {EndAt(64, "םולש הלימ"), EndAt(64, "> בג")}, false,
         {2, 0, 0, 4, 1, 1 + 64 + 64}},
        {"a half rounds up", {"> a", "b", "c", "d", "e", "f", "g", "h"}, false, {8, 1, 13, 9, 1, 7 + 3 + 7}},
        {"two of three", {"> a", ">b", "c"}, false, {3, 2, 67, 4, 1, 2 + 3 + 2 + 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestEditor t;
        SetDoc(t.ed, c.rows);
        t.ed.messageCrLf = c.crlf;
        const DocumentFigures f = WorkOutFigures(t.ed);
        EXPECT_EQ(f.lines, c.expected.lines);
        EXPECT_EQ(f.quotedLines, c.expected.quotedLines);
        EXPECT_EQ(f.quotedPercent, c.expected.quotedPercent);
        EXPECT_EQ(f.words, c.expected.words);
        EXPECT_EQ(f.pages, c.expected.pages);
        EXPECT_EQ(f.sizeAfterSaving, c.expected.sizeAfterSaving);
    }
}

TEST(DocumentInfo, PagesAtLinesPerPage) {
    struct Case {
        int lines, perPage, pages;
    };
    // A page begun counts as a whole one: 115 lines are two pages of 57 and one line more, so 3.
    // With 0 lines per page the document is a single page, whatever its length.
    const Case cases[] = {{57, 57, 1}, {58, 57, 2}, {115, 57, 3}, {1, 57, 1}, {6000, 0, 1}, {1, 0, 1}};
    for (const Case& c : cases) EXPECT_EQ(PageCount(c.lines, c.perPage), c.pages) << c.lines << "/" << c.perPage;
}

TEST(DocumentInfo, CtrlDShowsTheFiguresAndSwitchesUntilAKey) {
    TestEditor t;
    // Each full line is one word of 80 characters, which keeps the totals easy to work out: 19
    // such words and the two of "> quoted" make 21.
    std::vector<std::string> rows(20, std::string(kLineWidth, 'x'));
    rows[0] = "> quoted";
    SetDoc(t.ed, rows);
    t.ed.config.linesPerPage = 6;
    t.ed.quoteLockOn = true;
    t.ed.config.handwritingFont = 1;
    const std::string before = t.ed.lineTable[1];
    bool shown = false;
    t.machine.onDry = [&](HeadlessMachine& m) {
        // The window should need one key only; if it waits again, no further key is given.
        if (shown) return false;
        shown = true;
        // Screen columns count from 1 and string positions from 0. The widths include the leading
        // blanks, so the checks cover the right alignment too.
        const auto cells = [&](int column, int row, int width) { return m.RowBytes(row).substr(size_t(column - 1), size_t(width)); };
        EXPECT_EQ(cells(17, 7, 7), "     20");
        EXPECT_EQ(cells(17, 8, 7), "      1");
        EXPECT_EQ(cells(20, 9, 4), "  5%");
        EXPECT_EQ(cells(16, 10, 8), "      21");
        // 20 lines at 6 to a page fill three pages and begin a fourth.
        EXPECT_EQ(cells(17, 11, 7), "      4");
        EXPECT_EQ(cells(17, 12, 7), "  1,547");  // 19 line ends + 8 + 19 x 80
        std::string marks;
        // Five switches are listed in rows 16 to 20, and the two turned on above must be the only
        // ones with an x.
        for (int row = 16; row <= 20; ++row) marks += char(m.Char(63, row));
        EXPECT_EQ(marks, " x  x");
        EXPECT_EQ(m.Attr(37, 5), kCaptionAttribute);
        m.PushKey(NamedKey("a"));
        return true;
    };
    t.machine.PushKey(NamedKey("Ctrl+D"));
    MainLoopTurn(t.ed);
    // Without this the test would pass even if the window had never waited and none of the checks
    // above had run.
    EXPECT_TRUE(shown);
    EXPECT_TRUE(t.ed.redrawAll);
    EXPECT_EQ(t.ed.lineTable[1], before);  // the closing key is not typed
    EXPECT_EQ(t.ed.lineCount, 20);
}

}  // namespace
}  // namespace qm::test
