// Carbon copies, cross-posts and UUEncode in the real editor, started as the
// mail reader starts it: an absolute path to the message, another working
// directory, the list files where the configuration names them.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/config_record.h"
#include "common/version.h"
#include "editor/message/uuencode.h"
#include "tests/support/reader_session.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;

// The unnamed stream closes at the end of the statement, so the bytes are in the file before the
// next step starts a program on it. Binary mode keeps CR LF ends and zero bytes as given.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Runs a shell command line; its exit status.
int Shell(const std::string& command) {
    const int status = std::system(command.c_str());
    // A shell ended by a signal has no exit status; it gives -1, so a caller's comparison with 0
    // fails.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const std::string kMessage = "Hello\n\n--- GoldED+/LNX 1.1.5\n * Origin: lab (2:403/1)\n";

// nodes/ and golded/ hold the lists the record names.
struct Session : ReaderSession {
    Session() : ReaderSession(kMessage) {
        for (const char* d : {"nodes", "golded"}) fs::create_directories(root / d);
        ConfigRecord r = DefaultConfigRecord();
        r.nodelistDirectory = root / "nodes";
        r.goldedDirectory = root / "golded";
        Record(r);
    }
    void Start() {
        ReaderSession::Start();
        // The origin is the last line of the message: once it shows, the text is drawn and keys
        // can be sent.
        ASSERT_TRUE(tmux->WaitForText("Origin: lab")) << tmux->Capture();
    }
};

TEST(MessageTools, TheTemplatePutsACookieBeforeTheTearline) {
    Session s;
    WriteFile(s.root / "bin/QMaster.Tpl", "; shapes every message\r\n@MESSAGE\r\n@COOKIE:cookies.txt\r\n");
    // With a single cookie the choice is certain, so the test can name the line. The template
    // gives a bare file name, and the file stands beside it.
    WriteFile(s.root / "bin/cookies.txt", "... The only cookie\r\n");
    s.Start();
    const std::vector<std::string> rows = s.tmux->Lines();
    ASSERT_GE(rows.size(), 8u);
    // The text starts on row 2 of the screen. The empty line keeps row 3, and the cookie pushes
    // the tearline from row 4 to row 5.
    EXPECT_EQ(rows[2].substr(0, 5), "Hello");
    EXPECT_EQ(rows[4].substr(0, 19), "... The only cookie");
    EXPECT_EQ(rows[5].substr(0, 21), "--- GoldED+/LNX 1.1.5");
    s.tmux->SendKeys({"F10"});
    EXPECT_EQ(s.ExitCode(), 0);
    EXPECT_EQ(s.Message(), "\x01XID: Quillmaster v" QM_VERSION "\nHello\n\n... The only cookie\n--- Quillmaster v" QM_VERSION "\n"
                                     " * Origin: lab (2:403/1)\n");
    EXPECT_FALSE(fs::exists(s.other + "/QMaster.Tmp"));
}

TEST(MessageTools, CarbonCopiesAndCrossPostsFromTheRealListsAreSaved) {
    Session s;
    // The address is built up over the lines: zone 2, host 403 and node 100 make 2:403/100. The
    // underscore in John_Doe comes out as a blank in the CC line.
    WriteFile(s.root / "nodes/fdnet.pvt",
              ";S Private nodelist\r\nZone,2,Europe,X,Zc,-,9600,CM\r\nHost,403,Net,Tel_Aviv,Hs,-,9600,CM\r\n"
              ",100,Node,Place,John_Doe,972-3-1,9600,CM\r\n,101,Node,Place,Anna_Bell,972-3-2,9600,CM\r\n");
    // Point 7 follows its boss line, which makes 2:403/100.7, the address waited for below.
    WriteFile(s.root / "nodes/FDPOINT.PVT", "Boss,2:403/100\n,7,Point,Place,Dana_Lev,-,9600,\n");
    WriteFile(s.root / "golded/goldarea.inc", ReadGoldedFixture("goldarea.inc"));
    s.Start();
    s.tmux->SendKeys({"Down"});
    s.tmux->SendKeys({"C-n"});
    ASSERT_TRUE(s.tmux->WaitForText("2:403/100.7")) << s.tmux->Capture();
    // Anna Bell, Dana Lev, John Doe: "jo" finds John, Ins marks him, Home and
    // Ins mark Anna.
    s.tmux->SendLiteral("jo");
    s.tmux->SendKeys({"IC", "Home", "IC", "Enter"});
    ASSERT_TRUE(s.tmux->WaitForText("CC: John Doe  2:403/100")) << s.tmux->Capture();
    s.tmux->SendKeys({"C-x"});
    ASSERT_TRUE(s.tmux->WaitForText("Lab other echo")) << s.tmux->Capture();
    s.tmux->SendLiteral("net");
    s.tmux->SendKeys({"Enter"});
    ASSERT_TRUE(s.tmux->WaitForText("XP:NETMAIL")) << s.tmux->Capture();
    s.tmux->SendKeys({"F10"});
    EXPECT_EQ(s.ExitCode(), 0);
    EXPECT_EQ(s.Message(),
              "\x01XID: Quillmaster v" QM_VERSION "\nHello\nXP:NETMAIL\nCC: Anna Bell  2:403/101\nCC: John Doe  2:403/100\n\n"
              "--- Quillmaster v" QM_VERSION "\n * Origin: lab (2:403/1)\n");
    EXPECT_FALSE(fs::exists(s.other + "/QMaster.Tmp"));
}

TEST(MessageTools, AnEncodedBinaryFileDecodesFromTheSavedMessage) {
    Session s;
    std::string bytes;
    for (int i = 0; i < 45 * 4; ++i) bytes += char((i * 131 + 7) % 256);  // every line full, zeros included
    // The formula gives 0 only at i = 211, past the 180 bytes made here, so the zero byte has to
    // be set by hand.
    bytes[10] = '\0';
    WriteFile(s.root / "my data.bin", bytes);
    s.Start();
    s.tmux->SendKeys({"Down", "S-F3"});
    ASSERT_TRUE(s.tmux->WaitForText("ץבוק דודיק")) << s.tmux->Capture();
    s.tmux->SendLiteral(s.root / "my data.bin");
    s.tmux->SendKeys({"Enter"});
    ASSERT_TRUE(s.tmux->WaitForText("begin 644 my data.bin")) << s.tmux->Capture();
    s.tmux->SendKeys({"F10"});
    ASSERT_EQ(s.ExitCode(), 0);
    fs::create_directories(s.root / "out");
    // uudecode skips the text before the begin line and writes to the name found there, relative
    // to the current directory; out/ keeps the result apart from the source file.
    ASSERT_EQ(Shell("cd " + Tmux::Quote(s.root / "out") + " && uudecode " + Tmux::Quote(s.messagePath)), 0);
    EXPECT_EQ(ReadWholeFile(s.root / "out/my data.bin"), bytes);
}

TEST(UUDecode, TheStandardDecoderGivesTheBytesBack) {
    TempDir dir;
    std::string binary;
    for (int i = 0; i < 1000; ++i) binary += char(i * 7 % 256);
    // Sizes around the 45 bytes a full line holds: none, 1 (a padded group), 3 (an exact group),
    // 45, 90, and 100 and 1000, which both end in a short line of 10.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},     {"one", "C"},           {"cat", "Cat"},
        {"b45", std::string(45, '\0')}, {"b90", binary.substr(0, 90)}, {"binary", binary},
        {"with blanks.bin", binary.substr(0, 100)},
    };
    for (const auto& c : cases) {
        std::string text = "Some text before\n";
        for (const std::string& l : UUEncodeLines(c.bytes, c.name)) text += l + "\n";
        WriteFile(dir / "msg", text + "--- after\n");
        fs::remove(dir / c.name);
        ASSERT_EQ(Shell("cd " + Tmux::Quote(dir.path()) + " && uudecode msg"), 0) << c.name;
        EXPECT_EQ(ReadWholeFile(dir / c.name), c.bytes) << c.name;
    }
}

}  // namespace
}  // namespace qm::test
