// What the editor reads and writes around the message when the mail reader
// starts it: a message name that is no regular file, and a start macro
// another user left in the directory the editor runs in.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/reader_session.h"

namespace qm::test {
namespace {

TEST(FilesSession, AFifoAsTheMessageIsRefusedWithOneLine) {
    ReaderSession s("");
    std::filesystem::remove(s.messagePath);
    ASSERT_EQ(mkfifo(s.messagePath.c_str(), 0600), 0);
    const std::string err = s.root / "err";
    s.Run(Tmux::Quote(s.bin + "/qmaster") + " " + Tmux::Quote(s.messagePath) + " 2> " + Tmux::Quote(err));
    EXPECT_EQ(s.ExitCode(), 1);
    EXPECT_EQ(ReadWholeFile(err), "qmaster: " + s.messagePath + " is a FIFO, not a message file; nothing was changed.\n");
    struct stat st {};
    ASSERT_EQ(lstat(s.messagePath.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST(FilesSession, AStartMacroOfAnotherUserIsNotPlayed) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give the file to another user";
    ReaderSession s("Hello\n");
    // F2 would open the save-as box: the macro must not get that far.
    std::ofstream(s.other + "/QMaster.Bgn", std::ios::binary) << std::string("\x3c\x00\x1e" "a", 4);
    ASSERT_EQ(chown((s.other + "/QMaster.Bgn").c_str(), 65534, 65534), 0);
    s.Start("/E");
    ASSERT_TRUE(s.tmux->WaitForText("QMaster.Bgn")) << s.tmux->Capture();
    s.tmux->SendKeys({"Enter"});
    ASSERT_TRUE(s.tmux->WaitForText("Hello")) << s.tmux->Capture();
    s.tmux->SendKeys({"Escape"});
    EXPECT_EQ(s.ExitCode(), 1);
    EXPECT_EQ(s.Message(), "Hello\n");
}

}  // namespace
}  // namespace qm::test
