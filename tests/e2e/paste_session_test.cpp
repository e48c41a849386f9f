// Pasting through the terminal (tmux sends the buffer as a bracketed paste)
// and copying out to the clipboard (OSC 52, taken by tmux with set-clipboard
// on), in the real editor started as a mail reader starts it.
#include <gtest/gtest.h>

#include "tests/support/reader_session.h"

namespace qm::test {
namespace {

TEST(PasteSession, APasteIsTextInHebrewModeAndCtrlF7CopiesItOut) {
    ReaderSession s("Hello!\n\n--- GoldED+/LNX 1.1.5\n * Origin: lab (2:403/1)\n");
    Tmux::Options o;
    o.config = {"set -g set-clipboard on"};
    s.Start("", o);  // Hebrew mode
    ASSERT_TRUE(s.tmux->WaitForText("Origin: lab")) << s.tmux->Capture();
    s.tmux->SendKeys({"Down"});
    ASSERT_EQ(s.tmux->Run({"set-buffer", "-b", "in", "Hello 2027 world\nשלום עולם"}), 0);
    ASSERT_EQ(s.tmux->Run({"paste-buffer", "-p", "-b", "in", "-t", "0"}), 0);
    ASSERT_TRUE(s.tmux->WaitForText("Hello 2027 world")) << s.tmux->Capture();
    ASSERT_TRUE(s.tmux->WaitForText("Oלוע Oולש")) << s.tmux->Capture();

    s.tmux->SendKeys({"C-F7"});  // the cursor's paragraph: the Hebrew one
    std::string copied;
    ASSERT_TRUE(s.tmux->WaitFor([&](const std::string&) {
        copied.clear();
        return s.tmux->Run({"show-buffer"}, &copied) == 0 && copied == "שלום עולם";
    })) << copied;

    s.tmux->SendKeys({"F10"});
    EXPECT_EQ(s.ExitCode(), 0);
    // The Hebrew line right-aligned at the margin (its leading blank kept
    // with the filler), final mem as the record's character.
    const std::string message = s.Message();
    EXPECT_NE(message.find("\nHello 2027 world\n"), std::string::npos) << message;
    EXPECT_NE(message.find("O\x8c\x85\x92 O\x85\x8c\x99\n"), std::string::npos) << message;
}

}  // namespace
}  // namespace qm::test
