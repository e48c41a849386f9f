// Undo and redo in the real editor, started as a mail reader starts it.
#include <gtest/gtest.h>

#include "common/version.h"
#include "tests/support/reader_session.h"

namespace qm::test {
namespace {

bool Gone(const Tmux& t, const std::string& text) {
    return t.WaitFor([&](const std::string& screen) { return screen.find(text) == std::string::npos; });
}

TEST(UndoSession, CtrlZTakesBackALineAndAltZPutsItBack) {
    ReaderSession s("Hello!\n\n--- GoldED+/LNX 1.1.5\n * Origin: lab (2:403/1)\n");
    s.Start("/E");
    ASSERT_TRUE(s.tmux->WaitForText("Origin: lab")) << s.tmux->Capture();
    s.tmux->SendKeys({"Down"});
    s.tmux->SendLiteral("first");
    s.tmux->SendKeys({"Enter"});
    s.tmux->SendLiteral("second");
    ASSERT_TRUE(s.tmux->WaitForText("second"));
    s.tmux->SendKeys({"C-z"});  // the typed run "second"
    ASSERT_TRUE(Gone(*s.tmux, "second")) << s.tmux->Capture();
    s.tmux->SendKeys({"C-z", "C-z"});  // Enter and "first"
    ASSERT_TRUE(Gone(*s.tmux, "first")) << s.tmux->Capture();
    s.tmux->SendKeys({"M-z"});  // "first" again
    ASSERT_TRUE(s.tmux->WaitForText("first")) << s.tmux->Capture();
    s.tmux->SendKeys({"F10"});
    EXPECT_EQ(s.ExitCode(), 0);
    EXPECT_EQ(s.Message(), "\x01XID: Quillmaster v" QM_VERSION "\nHello!\nfirst\n--- Quillmaster v" QM_VERSION "\n * Origin: lab (2:403/1)\n");
}

TEST(UndoSession, UndoingBackToTheSavedTextLeavesWithoutAsking) {
    const std::string message = "Hello!\n\n--- GoldED+/LNX 1.1.5\n * Origin: lab (2:403/1)\n";
    ReaderSession s(message);
    s.Start("/E");
    ASSERT_TRUE(s.tmux->WaitForText("Origin: lab")) << s.tmux->Capture();
    s.tmux->SendLiteral("xyz");
    ASSERT_TRUE(s.tmux->WaitForText("xyz"));
    s.tmux->SendKeys({"C-z"});
    ASSERT_TRUE(Gone(*s.tmux, "xyz")) << s.tmux->Capture();
    s.tmux->SendKeys({"F12"});  // no question: the text is as it was loaded
    EXPECT_EQ(s.ExitCode(), 1);
    EXPECT_EQ(s.Message(), message);
}

}  // namespace
}  // namespace qm::test
