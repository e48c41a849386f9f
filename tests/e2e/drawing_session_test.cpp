// Line drawing in the real editor, started as a mail reader starts it: a box
// and a line across it drawn with F5 and the arrows, another set chosen with
// Alt+F5, the saved bytes and the record checked.
#include <gtest/gtest.h>

#include "common/version.h"
#include "tests/support/reader_session.h"

namespace qm::test {
namespace {

void Press(const Tmux& t, const std::string& key, int times = 1) {
    for (int i = 0; i < times; ++i) t.SendKeys({key});
}

TEST(DrawingSession, ABoxWithACrossingLineIsSavedInBoxCharacters) {
    ReaderSession s("Hello!\n\n\n\n\n--- GoldED+/LNX 1.1.5\n * Origin: lab (2:403/1)\n");
    s.Start("/E");
    const Tmux& t = *s.tmux;
    ASSERT_TRUE(t.WaitForText("Origin: lab")) << t.Capture();
    // The box from line 2, column 3 to line 5, column 9.
    Press(t, "Down");
    Press(t, "Right", 2);
    Press(t, "F5");
    ASSERT_TRUE(t.WaitForText("[ESC] :וק טוטרש בצמ תקספה")) << t.Capture();
    Press(t, "Right", 6);
    Press(t, "F5");
    Press(t, "Down", 3);
    Press(t, "F5");
    Press(t, "Left", 6);
    Press(t, "F5");
    Press(t, "Up", 3);
    Press(t, "F5");
    Press(t, "Escape");  // leaves drawing mode, not the editor
    // A line across the box on line 4, columns 1 to 12.
    Press(t, "Down", 2);
    Press(t, "Home");
    Press(t, "F5");
    Press(t, "Right", 11);
    Press(t, "F5");
    ASSERT_TRUE(t.WaitForText("──┼─────┼───")) << t.Capture();
    Press(t, "Escape");
    // Set 2 (double lines) chosen, a stroke after the greeting.
    Press(t, "M-F5");
    ASSERT_TRUE(t.WaitForText("תריחב")) << t.Capture();
    Press(t, "Down");
    Press(t, "Enter");
    Press(t, "Up", 3);
    Press(t, "End");
    Press(t, "F5");
    Press(t, "Right", 3);
    Press(t, "F5");
    ASSERT_TRUE(t.WaitForText("Hello!═══")) << t.Capture();
    Press(t, "Escape");
    Press(t, "F10");
    EXPECT_EQ(s.ExitCode(), 0) << t.Capture();
    EXPECT_EQ(s.Message(), "\x01XID: Quillmaster v" QM_VERSION "\n"
                           "Hello!\xCD\xCD\xCD\xCD\n"
                           "  \xDA\xC4\xC4\xC4\xC4\xC4\xBF\n"
                           "  \xB3     \xB3\n"
                           "\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\n"
                           "  \xC0\xC4\xC4\xC4\xC4\xC4\xD9\n"
                           "--- Quillmaster v" QM_VERSION "\n"
                           " * Origin: lab (2:403/1)\n");
    EXPECT_EQ(ReadConfigRecord(s.bin + "/QMaster.Cfg").lineDrawingSet, 2);
}

}  // namespace
}  // namespace qm::test
