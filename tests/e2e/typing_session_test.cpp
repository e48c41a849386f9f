// Typing in the real qmaster in tmux: a Hebrew sentence with a number, then
// an English paragraph that wraps at the right margin; both on the screen
// and, after F10, in the message file.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <string>

#include "tests/support/temp_dir.h"
#include "tests/support/tmux.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The programs copied into a private directory (qmconfig UPD makes the
// record there), the message in a work directory.
struct TypingSession {
    explicit TypingSession(const std::string& message) : root(false), bin(root.path() + "/bin"), work(root.path() + "/work") {
        fs::create_directories(bin);
        fs::create_directories(work);
        for (const char* p : {"qmaster", "qmconfig"})
            fs::copy_file(std::string(QM_BIN_DIR) + "/" + p, bin + "/" + p);
        std::ofstream(work + "/typing.msg", std::ios::binary) << message;
        Tmux::Options o;
        o.directory = work;
        o.env = {"LANG=C.UTF-8", "LC_ALL=C.UTF-8"};
        // The shell writes the exit code down: tmux's own pane status may
        // come too late to be read.
        const std::string run = Tmux::Quote(bin + "/qmaster") + " typing.msg; echo $? > " + Tmux::Quote(work + "/rc");
        tmux = std::make_unique<Tmux>("sh -c " + Tmux::Quote(run), o);
    }
    // The program's exit code once it ended, -1 if it did not end in time.
    int ExitCode() const {
        for (int i = 0; i < 750; ++i) {
            const std::string rc = ReadAll(work + "/rc");
            if (!rc.empty() && rc.back() == '\n') return std::stoi(rc);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
    TempDir root;
    std::string bin, work;
    std::unique_ptr<Tmux> tmux;
};

TEST(TypingSession, HebrewWithANumberThenAWrappingEnglishParagraph) {
    TypingSession s("\n--- GoldED+/LNX 1.1.5\n * Origin: lab (2:403/1)\n");
    ASSERT_TRUE(s.tmux->Started());
    ASSERT_TRUE(s.tmux->WaitForText("--- GoldED+/LNX 1.1.5")) << s.tmux->Capture();

    // "ספר 2024 חדש" (a new book, 2024): the keys of its letters, the digits
    // as they are; the number reads left to right inside the Hebrew.
    s.tmux->SendLiteral("xpr 2024 jsa");
    ASSERT_TRUE(s.tmux->WaitForText("שדח 2024 רפס")) << s.tmux->Capture();

    s.tmux->SendKeys({"Enter"});
    s.tmux->SendKeys({"Tab"});
    ASSERT_TRUE(s.tmux->WaitForText("[Eng]")) << s.tmux->Capture();
    s.tmux->SendLiteral("The quick brown fox jumps over the lazy dog and keeps running through the field until night falls.");
    ASSERT_TRUE(s.tmux->WaitForText("field until night falls.")) << s.tmux->Capture();

    const std::vector<std::string> rows = s.tmux->Lines();
    size_t hebrew = 0;
    while (hebrew < rows.size() && rows[hebrew].find("שדח 2024 רפס") == std::string::npos) ++hebrew;
    ASSERT_LT(hebrew + 2, rows.size());
    // The Hebrew ends at the right margin (column 64).
    EXPECT_EQ(rows[hebrew].find("שדח 2024 רפס"), 52u) << rows[hebrew];
    EXPECT_EQ(rows[hebrew + 1].rfind("The quick brown fox jumps over the lazy dog and keeps running through the", 0), 0u)
        << s.tmux->Capture();
    EXPECT_EQ(rows[hebrew + 2].rfind("field until night falls.", 0), 0u) << s.tmux->Capture();

    s.tmux->SendKeys({"F10"});
    ASSERT_EQ(s.ExitCode(), 0) << s.tmux->Capture();
    const std::string saved = ReadAll(s.work + "/typing.msg");
    // ש ד ח, the number, ר פ ס in their screen order (CP862).
    EXPECT_NE(saved.find("\x99\x83\x87 2024 \x98\x94\x91\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\nThe quick brown fox jumps over the lazy dog and keeps running through the\n"
                         "field until night falls.\n"),
              std::string::npos)
        << saved;
}

}  // namespace
}  // namespace qm::test
