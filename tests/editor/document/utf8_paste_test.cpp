// A paste into a UTF-8 paragraph the screen cannot show whole is refused as
// typing into it is, so that none of its characters is lost; copied out, it
// is the text the file gave, not its markers.
#include <gtest/gtest.h>

#include "editor/document/load.h"
#include "editor/document/utf8_file.h"
#include "editor/message/writer.h"
#include "editor/text/line_store.h"
#include "tests/editor/document/document_helpers.h"
#include "tests/support/read_file.h"

namespace qm::test {
namespace {

TEST(Utf8Paste, AKeptParagraphTakesNoPaste) {
    const std::string text = "שָׁלוֹם עולם 👍\nשורה\n";
    DocEditor t(true);
    t.ed.messageFileName = t.dir.path() + "/msg.txt";
    t.dir.Write("msg.txt", text);
    LoadMessageFile(t.ed);
    t.ed.messageFinalLineEnd = true;
    ASSERT_TRUE(InKeptParagraph(t.ed, 1));
    std::string box;
    t.EnterOnFirstBox(box);
    t.ed.currentLine = 1;
    t.ed.cursorColumn = 60;
    t.machine.PushPaste("x");
    t.Press("");
    EXPECT_NE(box.find(Cp862ToUtf8(std::string_view("ןאכ וכורעל ןתינ אלו"_cp862))), std::string::npos) << box;
    ASSERT_TRUE(WriteMessageFile(t.ed, t.ed.messageFileName, false));
    EXPECT_EQ(ReadWholeFile(t.ed.messageFileName), text);
}

// Ctrl+F7 on a paragraph as loaded gives the file's text; two that show
// alike give each its own, in the order they stand. A block that takes a
// kept paragraph only in part has nothing better than what it shows.
TEST(Utf8Paste, AKeptParagraphIsCopiedOutAsTheFileHadIt) {
    const std::string wrapped = "שָׁלוֹם " + Rep("מילה ", 13) + "👍";  // "shalom" with niqqud, "word" 13 times
    DocEditor t(true);
    t.ed.messageFileName = t.dir.path() + "/msg.txt";
    t.dir.Write("msg.txt", wrapped + "\nשורה\n👍\n😀\n");  // "line"
    LoadMessageFile(t.ed);
    ASSERT_EQ(t.ed.lineCount, 5);  // the first paragraph on two lines
    struct Case {
        int line;
        int blockFrom, blockTo;  // 0: no block
        std::string copied;
    };
    const Case cases[] = {
        {1, 0, 0, wrapped},
        {2, 0, 0, wrapped},
        {4, 0, 0, "👍"},
        {5, 0, 0, "😀"},
        {1, 1, 3, wrapped + "\nשורה"},  // "line"
        {1, 4, 5, "👍\n😀"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        t.ed.currentLine = c.line;
        SetBlockBounds(t.ed, c.blockFrom, c.blockTo);
        t.Press("{Ctrl+F7}");
        ASSERT_FALSE(t.machine.copied.empty());
        EXPECT_EQ(t.machine.copied.back(), c.copied);
    }
    // The second line of the wrapped paragraph alone reads as it shows.
    SetBlockBounds(t.ed, 2, 2);
    t.Press("{Ctrl+F7}");
    EXPECT_NE(t.machine.copied.back().find("▒"), std::string::npos);
}

// The blanks an emphasis fixes as the line is drawn (FFh) are no change: a
// kept paragraph with an emphasis takes a key without the box that keeps it,
// and is still copied as the file had it.
TEST(Utf8Paste, AKeptParagraphWithAnEmphasisIsCopiedOutAsTheFileHadIt) {
    const struct {
        bool hebrew;
        std::string text;
    } cases[] = {
        {false, "hello *two words* 👍"},
        {true, "שלום *שתי מילים* 👍"},  // "hello *two words*"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        DocEditor t(c.hebrew);
        t.ed.messageFileName = t.dir.path() + "/msg.txt";
        t.dir.Write("msg.txt", c.text + "\n");
        t.ed.emphasisSpacesOn = true;
        LoadMessageFile(t.ed);
        t.Press("{Home}");
        ASSERT_NE(t.ed.lineTable[1].find('\xFF'), std::string::npos) << "the emphasis is drawn";
        t.Press("{Ctrl+F7}");
        ASSERT_FALSE(t.machine.copied.empty());
        EXPECT_EQ(t.machine.copied.back(), c.text);
    }
}

}  // namespace
}  // namespace qm::test
