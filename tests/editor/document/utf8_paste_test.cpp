// A paste into a UTF-8 paragraph the screen cannot show whole is refused as
// typing into it is, so that none of its characters is lost.
#include <gtest/gtest.h>

#include "editor/document/load.h"
#include "editor/document/utf8_file.h"
#include "editor/message/writer.h"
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

}  // namespace
}  // namespace qm::test
