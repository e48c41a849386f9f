// Macros and the help screen in the real editor, started as a mail reader
// starts it: from a directory of its own (where the macro files go), on the
// absolute path of the message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/version.h"
#include "tests/support/reader_session.h"

namespace qm::test {
namespace {

// The macro files go in the directory the editor runs in, other/.
const std::string kMessage =
    "Hello!\n"
    "\n"
    " AD> a quoted line\n"
    "\n"
    "--- GoldED+/LNX 1.1.5\n"
    " * Origin: lab (2:403/1)\n";

TEST(MacroSession, RecordedUnderAltOneAndReplayedOnAnotherLine) {
    ReaderSession s(kMessage);
    s.Start();
    ASSERT_TRUE(s.tmux->Started());
    ASSERT_TRUE(s.tmux->WaitForText("AD> a quoted line")) << s.tmux->Capture();
    s.tmux->SendKeys({"Tab"});
    ASSERT_TRUE(s.tmux->WaitForText("[Eng]"));
    s.tmux->SendKeys({"M-="});
    ASSERT_TRUE(s.tmux->WaitForText("Alt+="));  // the recording notice on the status line
    s.tmux->SendKeys({"a", "b"});
    ASSERT_TRUE(s.tmux->WaitForText("abHello!"));
    s.tmux->SendKeys({"M-="});
    ASSERT_TRUE(s.tmux->WaitForText("(Alt+1, Alt+2, Alt+3 ... Alt+0)")) << s.tmux->Capture();
    s.tmux->SendKeys({"M-1"});
    ASSERT_TRUE(s.WaitForFile(s.other + "/QMaster.Al1"));
    // The newest key first: b (scan 30h), then a (scan 1Eh).
    EXPECT_EQ(ReadWholeFile(s.other + "/QMaster.Al1"), std::string("\x30" "b" "\x1e" "a", 4));
    ASSERT_TRUE(s.tmux->WaitFor([](const std::string& screen) { return screen.find("Alt+1, Alt+2") == std::string::npos; }));

    s.tmux->SendKeys({"Down", "Down", "Down", "Home", "M-1"});
    ASSERT_TRUE(s.tmux->WaitFor([](const std::string& screen) {
        const std::vector<std::string> rows = Tmux::SplitLf(screen);
        return rows.size() > 5 && rows[5].rfind("ab ", 0) == 0;  // line 4 on row 6
    })) << s.tmux->Capture();
    s.tmux->SendKeys({"F10"});
    EXPECT_EQ(s.ExitCode(), 0);
    EXPECT_EQ(s.Message(),
              "\x01XID: Quillmaster v" QM_VERSION "\n"
              "abHello!\n"
              "\n"
              " AD> a quoted line\n"
              "ab\n"
              "--- Quillmaster v" QM_VERSION "\n"
              " * Origin: lab (2:403/1)\n");
}

TEST(HelpSession, F1ScrollsAndEscReturnsToTheUnchangedText) {
    ReaderSession s(kMessage);
    s.Start();
    ASSERT_TRUE(s.tmux->WaitForText("AD> a quoted line")) << s.tmux->Capture();
    // The screen without its status line, whose clock moves on.
    const auto text = [](const std::string& screen) {
        std::vector<std::string> rows = Tmux::SplitLf(screen);
        if (!rows.empty()) rows.pop_back();
        return rows;
    };
    const std::vector<std::string> before = text(s.tmux->Capture());
    s.tmux->SendKeys({"F1"});
    ASSERT_TRUE(s.tmux->WaitForText("הצונה יבגל הרזע - F1")) << s.tmux->Capture();
    EXPECT_NE(s.tmux->Capture().find("─ PgDn ─ End ─"), std::string::npos);
    s.tmux->SendKeys({"End"});
    ASSERT_TRUE(s.tmux->WaitForText("לטובש יונישה לש שדחמ עוציב - ALT+Z")) << s.tmux->Capture();
    EXPECT_NE(s.tmux->Capture().find("טסקטב ןורחאה יונישה לוטיב - CTRL+Z"), std::string::npos);
    EXPECT_NE(s.tmux->Capture().find("─ PgUp ─ Home ─"), std::string::npos);
    s.tmux->SendKeys({"Escape"});
    ASSERT_TRUE(s.tmux->WaitFor([&](const std::string& screen) { return text(screen) == before; }))
        << s.tmux->Capture();
    s.tmux->SendKeys({"Escape"});  // nothing changed: leaves at once
    EXPECT_EQ(s.ExitCode(), 1);
    EXPECT_EQ(s.Message(), kMessage);
}

}  // namespace
}  // namespace qm::test
