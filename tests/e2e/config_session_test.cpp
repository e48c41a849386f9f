// The configuration program as a user runs it, and from the editor's Alt+C:
// the real qmconfig and qmaster in tmux, copied into a private program
// directory, started by absolute path from another directory.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/version.h"
#include "tests/support/reader_session.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;

// bin/ holds the programs and their record, work/ the message (the current
// directory of every program started here unless told).
struct Install : ReaderSession {
    Install() : ReaderSession("Hello\n\n AD> a quoted line\n") {}
    // Runs `program arguments` in a new tmux (in work/ unless told).
    void Start(const std::string& program, const std::string& arguments, const std::string& directory = {}) {
        Tmux::Options o;
        o.directory = directory.empty() ? work : directory;
        Run(Tmux::Quote(bin + "/" + program) + " " + arguments, o);
    }
    std::string RecordBytes() const { return ReadWholeFile(bin + "/QMaster.Cfg"); }
    bool WaitFor(const std::string& text) const { return tmux->WaitForText(text); }
    bool WaitGone(const std::string& text) const {
        return tmux->WaitFor([&](const std::string& s) { return s.find(text) == std::string::npos; });
    }
    // Column (1-based) of `mark` on screen row `row`, 0 when it is not there.
    int ColumnOf(int row, char mark) const {
        const std::vector<std::string> rows = tmux->Lines();
        if (int(rows.size()) < row) return 0;
        const size_t at = rows[size_t(row - 1)].find(mark);
        return at == std::string::npos ? 0 : int(at) + 1;
    }

    // The SGR foreground code of a cell (31 red, 36 cyan, ...).
    int Foreground(int column, int row) const {
        const auto rows = Tmux::ParseCapture(tmux->Capture(true));
        if (int(rows.size()) < row || int(rows[size_t(row - 1)].size()) < column) return 0;
        return rows[size_t(row - 1)][size_t(column - 1)].fg;
    }
};

const char* const kMenu = "─ הרוצת ─";
const char* const kSaveQuestion = "?תעבקש היצרוגיפנוקה תא רומשל";

TEST(ConfigSession, TheHebrewRightMarginSetInQmconfigIsOnTheEditorsRuler) {
    Install in;
    in.Start("qmconfig", "");
    ASSERT_TRUE(in.WaitFor(kMenu)) << in.tmux->Capture();
    EXPECT_EQ(in.RecordBytes().size(), 839u) << "made on the first start";
    in.tmux->SendKeys({"Enter"});
    ASSERT_TRUE(in.WaitFor("(8-79)"));
    in.tmux->SendKeys({"BSpace", "BSpace"});
    in.tmux->SendLiteral("80");
    in.tmux->SendKeys({"Enter", "Escape"});  // refused: the field is edited again
    // Esc at once followed by a key would be Alt with that key.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    in.tmux->SendKeys({"BSpace", "BSpace"});
    in.tmux->SendLiteral("50");
    in.tmux->SendKeys({"Escape"});
    ASSERT_TRUE(in.WaitGone("(8-79)")) << in.tmux->Capture();
    in.tmux->SendKeys({"Escape"});
    ASSERT_TRUE(in.WaitFor(kSaveQuestion)) << in.tmux->Capture();
    EXPECT_EQ(in.RecordBytes()[0], 64) << "nothing written before the answer";
    in.tmux->SendLiteral("y");
    EXPECT_EQ(in.ExitCode(), 0);
    EXPECT_EQ(in.RecordBytes()[0], 50);
    EXPECT_FALSE(fs::exists(in.bin + "/TempCfg.$$$"));
    EXPECT_EQ(std::distance(fs::directory_iterator(in.work), {}), 1) << "nothing but the message in the current directory";

    // The editor as the mail reader starts it: by full path, on the full
    // path of the message, from a directory of its own.
    in.Start("qmaster", Tmux::Quote(in.work + "/golded.msg"), in.root.path());
    ASSERT_TRUE(in.WaitFor("Quillmaster " QM_VERSION)) << in.tmux->Capture();
    ASSERT_TRUE(in.tmux->WaitFor([&](const std::string&) { return in.ColumnOf(2, ']') == 50; }))
        << in.tmux->Capture();
    EXPECT_EQ(in.ColumnOf(2, '['), 7);
    in.tmux->SendKeys({"Escape"});
    EXPECT_EQ(in.ExitCode(), 1);
}

TEST(ConfigSession, AltCKeepsATemporaryMarginAndShowsTheNewColourAtOnce) {
    Install in;
    in.Start("qmaster", "golded.msg");
    ASSERT_TRUE(in.WaitFor("AD> a quoted line")) << in.tmux->Capture();
    EXPECT_EQ(in.Foreground(1, 3), 36) << "cyan, the default";
    // Ctrl+] four columns left of the right margin: a margin for the moment.
    in.tmux->SendKeys({"Left", "Left", "Left", "Left", "C-]"});
    ASSERT_TRUE(in.tmux->WaitFor([&](const std::string&) { return in.ColumnOf(2, ']') == 60; }))
        << in.tmux->Capture();

    in.tmux->SendKeys({"M-c"});
    ASSERT_TRUE(in.WaitFor(kMenu)) << in.tmux->Capture();
    EXPECT_NE(in.tmux->Capture().find("AD> a quoted line"), std::string::npos) << "drawn over the editor's screen";
    // The clock at the end of the bottom line goes on while the menu waits.
    auto clock = [&] {
        const std::vector<std::string> rows = in.tmux->Lines();
        std::string last = rows.size() >= 25 ? rows[24] : std::string();
        last.erase(last.find_last_not_of(' ') + 1);
        return last.size() >= 8 ? last.substr(last.size() - 8) : last;
    };
    const std::string shown = clock();
    EXPECT_EQ(shown.size(), 8u);
    EXPECT_TRUE(in.tmux->WaitFor([&](const std::string&) { return clock() != shown; }, 3000)) << shown;
    in.tmux->SendKeys({"Down", "Enter"});
    ASSERT_TRUE(in.WaitFor("םיעבצה ןוויכ"));
    in.tmux->SendKeys({"Right", "Escape"});  // ordinary text: red instead of cyan
    ASSERT_TRUE(in.WaitGone("םיעבצה ןוויכ"));
    in.tmux->SendKeys({"Escape"});
    ASSERT_TRUE(in.WaitFor(kSaveQuestion)) << in.tmux->Capture();
    in.tmux->SendLiteral("y");
    ASSERT_TRUE(in.WaitGone(kMenu)) << in.tmux->Capture();

    ASSERT_TRUE(in.tmux->WaitFor([&](const std::string&) { return in.Foreground(1, 3) == 31; }))
        << in.tmux->Capture(true);
    EXPECT_EQ(in.Foreground(5, 3), 31) << "the whole line";
    EXPECT_EQ(in.ColumnOf(2, ']'), 60) << "the margin set for the moment stays";
    EXPECT_EQ(in.RecordBytes()[71], 0x04);
    in.tmux->SendKeys({"Escape"});
    EXPECT_EQ(in.ExitCode(), 1);
}

TEST(ConfigSession, AStopSignalOrAClosedTerminalSavesNothingAndLeavesNoTemporaryFile) {
    for (const bool hangUp : {false, true}) {
        SCOPED_TRACE(hangUp ? "terminal closed" : "SIGTERM");
        Install in;
        in.Start("qmconfig", "");
        ASSERT_TRUE(in.WaitFor(kMenu)) << in.tmux->Capture();
        const std::string before = in.RecordBytes();
        in.tmux->SendKeys({"Down", "Enter", "Right"});
        ASSERT_TRUE(in.WaitFor("םיעבצה ןוויכ"));
        const int pid = in.ProgramPid();
        ASSERT_GT(pid, 0);
        if (hangUp) {
            in.tmux->Run({"kill-server"});
        } else {
            kill(pid, SIGTERM);
            EXPECT_EQ(in.ExitCode(), 128 + SIGTERM);
            EXPECT_TRUE(in.WaitGone("םיעבצה ןוויכ")) << "the terminal is handed back";
        }
        for (int i = 0; i < 250 && fs::exists("/proc/" + std::to_string(pid)); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(fs::exists("/proc/" + std::to_string(pid) + "/exe"));
        EXPECT_EQ(in.RecordBytes(), before);
        EXPECT_FALSE(fs::exists(in.bin + "/TempCfg.$$$"));
    }
}

}  // namespace
}  // namespace qm::test
