// The editor as the mail reader starts it: the real qmaster and qmconfig in
// tmux, in a private program directory, on a message in a private work
// directory.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/version.h"
#include "tests/support/reader_session.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;

const std::string kFixture = GoldedFixturePath("reply-hardlines-no.msg");

// bin/ holds copies of the programs (so QMaster.Cfg is created there, by
// qmconfig UPD on the first start), work/ the message, started by its bare
// name from work/.
struct Session : ReaderSession {
    explicit Session(const std::string& message) : ReaderSession(message) {
        Tmux::Options o;
        o.directory = work;
        Run(Tmux::Quote(bin + "/qmaster") + " golded.msg", o);
    }
};

const std::string kMessage =
    "Hello!\n"
    "\n"
    " AD> a quoted line\n"
    "\n"
    "--- GoldED+/LNX 1.1.5\n"
    " * Origin: lab (2:403/1)\n";

TEST(EditorSession, ShowsTheMessageAndEscLeavesItUnchanged) {
    Session s(kMessage);
    ASSERT_TRUE(s.tmux->Started());
    ASSERT_TRUE(s.tmux->WaitForText("AD> a quoted line")) << s.tmux->Capture();
    const std::vector<std::string> rows = s.tmux->Lines();
    ASSERT_GE(rows.size(), 25u);
    EXPECT_NE(rows[0].find("Quillmaster " QM_VERSION), std::string::npos);
    EXPECT_NE(rows[0].find("[רבע]"), std::string::npos);  // Hebrew mode
    EXPECT_NE(rows[6].find("--- GoldED+/LNX 1.1.5"), std::string::npos);
    EXPECT_NE(rows[7].find(" * Origin: lab (2:403/1)"), std::string::npos);
    EXPECT_NE(rows[24].find("GOLDED.MSG"), std::string::npos);
    EXPECT_TRUE(fs::exists(s.bin + "/QMaster.Cfg"));  // made by qmconfig UPD

    s.tmux->SendKeys({"Tab"});
    EXPECT_TRUE(s.tmux->WaitForText("[Eng]"));
    s.tmux->SendKeys({"Escape"});
    EXPECT_EQ(s.ExitCode(), 1);
    EXPECT_EQ(s.Message(), kMessage);
}

TEST(EditorSession, HebrewLineAboveTheTearlineIsSavedByF10) {
    const std::string original = ReadWholeFile(kFixture);
    ASSERT_FALSE(original.empty());
    Session s(original);
    ASSERT_TRUE(s.tmux->WaitForText("Hello Avi!")) << s.tmux->Capture();
    // Line 20 is the empty line above the tearline (line 21).
    for (int i = 0; i < 19; ++i) s.tmux->SendKeys({"Down"});
    ASSERT_TRUE(s.tmux->WaitForText("20 :הרוש"));
    s.tmux->SendLiteral("tcd");  // the keys of אבג in Hebrew mode
    ASSERT_TRUE(s.tmux->WaitForText("גבא"));
    s.tmux->SendKeys({"F10"});
    EXPECT_EQ(s.ExitCode(), 0);

    // What the writer gives back: the identification line, the Hebrew line
    // typed from the right margin (column 64) with the margin filler in
    // column 1, our tearline, LF line ends as the mail reader wrote them,
    // the last one too.
    std::vector<std::string> lines = Tmux::SplitLf(original);
    ASSERT_EQ(lines.size(), 22u);
    ASSERT_EQ(lines[19], "");
    ASSERT_EQ(lines[20].rfind("--- ", 0), 0u);
    lines[19] = "\xFF" + std::string(60, ' ') + "\x82\x81\x80";
    lines[20] = "--- Quillmaster v" QM_VERSION;
    std::string want = "\x01XID: Quillmaster v" QM_VERSION "\n";
    for (size_t i = 0; i < lines.size(); ++i) want += lines[i] + "\n";
    EXPECT_EQ(s.Message(), want);
}

TEST(EditorSession, F12OnAChangedTextAsksAndKKeepsTheEditorOpen) {
    Session s(kMessage);
    ASSERT_TRUE(s.tmux->WaitForText("AD> a quoted line"));
    s.tmux->SendLiteral("tcd");
    ASSERT_TRUE(s.tmux->WaitForText("גבא"));
    s.tmux->SendKeys({"F12"});
    ASSERT_TRUE(s.tmux->WaitForText("?הרימש אלל תאצל")) << s.tmux->Capture();
    s.tmux->SendLiteral("k");
    ASSERT_TRUE(s.tmux->WaitFor([](const std::string& screen) {
        return screen.find("?הרימש אלל תאצל") == std::string::npos;
    }));
    EXPECT_TRUE(s.Running());
    EXPECT_EQ(s.Message(), kMessage);

    s.tmux->SendKeys({"F12"});
    ASSERT_TRUE(s.tmux->WaitForText("?הרימש אלל תאצל"));
    s.tmux->SendLiteral("f");  // yes: leave without saving
    EXPECT_EQ(s.ExitCode(), 1);
    EXPECT_EQ(s.Message(), kMessage);
}

TEST(EditorSession, QuickClicksOnTheScrollArrowAreAllHandled) {
    // Four clicks that reach the editor together: each one moves a line,
    // none is taken by the repaint that follows the first.
    Session s(kMessage);
    ASSERT_TRUE(s.tmux->WaitForText("AD> a quoted line"));
    std::string clicks;
    for (int i = 0; i < 4; ++i) clicks += "\x1b[<0;80;24M\x1b[<0;80;24m";
    s.tmux->SendBytes(clicks);
    EXPECT_TRUE(s.tmux->WaitFor([](const std::string& screen) {
        return screen.find("    5 :הרוש") != std::string::npos;
    })) << s.tmux->Capture();
}

TEST(EditorSession, HangupLeavesTheRescueCopyWithTheText) {
    Session s(kMessage);
    ASSERT_TRUE(s.tmux->WaitForText("AD> a quoted line"));
    s.tmux->SendLiteral("tcd");
    ASSERT_TRUE(s.tmux->WaitForText("גבא"));
    const int pid = s.ProgramPid();
    ASSERT_GT(pid, 1);
    ASSERT_EQ(kill(pid, SIGHUP), 0);
    EXPECT_EQ(s.ExitCode(), 1) << "the message file was not written";
    // The message file lives in the current directory: the rescue goes to
    // QMaster.Err and the message itself stays as the mail reader wrote it.
    const std::string rescue = ReadWholeFile(s.work + "/QMaster.Err");
    EXPECT_NE(rescue.find("\x82\x81\x80"), std::string::npos);
    EXPECT_NE(rescue.find(" AD> a quoted line"), std::string::npos);
    EXPECT_EQ(s.Message(), kMessage);
}

}  // namespace
}  // namespace qm::test
