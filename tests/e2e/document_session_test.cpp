// Blocks, file import and replace in the real qmaster in tmux, started as the
// mail reader starts it: an absolute path to the message, from another
// working directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/version.h"
#include "platform/cp862.h"
#include "tests/support/reader_session.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;

// The message and the files to import in work/; the editor runs in other/.
struct Session : ReaderSession {
    explicit Session(const std::string& message) : ReaderSession(message) { Start(); }
    // Nothing left behind in the working directory but what was there.
    std::vector<std::string> Scratch() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(other)) names.push_back(e.path().filename());
        return names;
    }
    void Keys(std::initializer_list<std::string> keys) const { tmux->SendKeys(keys); }
    bool Wait(const std::string& text) const { return tmux->WaitForText(text); }
};

const std::string kTail = "\n--- GoldED+/LNX 1.1.5\n * Origin: lab (2:403/1)";
const std::string kXid = "\x01XID: Quillmaster v" QM_VERSION "\n";
const std::string kTearline = "\n--- Quillmaster v" QM_VERSION "\n * Origin: lab (2:403/1)";

TEST(DocumentSession, MarkMoveAndCopyABlock) {
    Session s("one\ntwo\nthree\nfour\nfive\n" + kTail);
    ASSERT_TRUE(s.Wait("three")) << s.tmux->Capture();
    // Mark two..three, copy it in front of five, then move the block to the top.
    s.Keys({"Down", "F6", "Down", "F6", "Down", "Down"});
    ASSERT_TRUE(s.Wait("5 :הרוש"));
    s.Keys({"F7"});
    ASSERT_TRUE(s.Wait("10 :ה\"ס"));
    s.Keys({"C-Home"});
    ASSERT_TRUE(s.Wait("   1 :הרוש"));
    s.Keys({"F8"});
    ASSERT_TRUE(s.tmux->WaitFor([](const std::string& screen) { return Tmux::SplitLf(screen).at(2).starts_with("two"); }))
        << s.tmux->Capture();
    s.Keys({"F10"});
    EXPECT_EQ(s.ExitCode(), 0);
    EXPECT_EQ(s.Message(), kXid + "two\nthree\none\nfour\ntwo\nthree\nfive\n" + kTearline);
    EXPECT_TRUE(s.Scratch().empty());
}

// F7 and F8 with the cursor inside the block say why nothing happens, and
// the text stays as it was.
TEST(DocumentSession, ACopyOrMoveIntoTheBlockIsRefusedWithABox) {
    Session s("one\ntwo\nthree\n" + kTail);
    ASSERT_TRUE(s.Wait("three")) << s.tmux->Capture();
    s.Keys({"F6", "Down", "Down", "F6", "Up"});
    ASSERT_TRUE(s.Wait("2 :הרוש"));
    for (const char* key : {"F7", "F8"}) {
        s.Keys({key});
        ASSERT_TRUE(s.Wait(".עטקה ךותב אצמנ ןמסה")) << key << "\n" << s.tmux->Capture();
        s.Keys({"Enter"});
        ASSERT_TRUE(s.tmux->WaitFor([](const std::string& screen) { return screen.find("ןמסה") == std::string::npos; }))
            << s.tmux->Capture();
    }
    s.Keys({"F10"});
    EXPECT_EQ(s.ExitCode(), 0);
    EXPECT_EQ(s.Message(), kXid + "one\ntwo\nthree\n" + kTearline);
}

TEST(DocumentSession, ImportAFilePickedInTheChooser) {
    Session s("first\nlast\n" + kTail);
    std::ofstream(s.work + "/Note.txt", std::ios::binary) << "alpha\r\nbeta\r\n";
    ASSERT_TRUE(s.Wait("first")) << s.tmux->Capture();
    s.Keys({"Down", "F3"});
    ASSERT_TRUE(s.Wait(":אביל ךנוצרבש ץבוקה םש תא בותכ"));
    // The directory's name opens the chooser on it; n picks note.txt.
    s.tmux->SendLiteral(s.work);
    s.Keys({"Enter"});
    ASSERT_TRUE(s.Wait("note.txt")) << s.tmux->Capture();
    s.tmux->SendLiteral("n");
    s.Keys({"Enter"});
    ASSERT_TRUE(s.Wait("beta")) << s.tmux->Capture();
    s.Keys({"F10"});
    EXPECT_EQ(s.ExitCode(), 0);
    EXPECT_EQ(s.Message(), kXid + "first\n" + std::string("───╢ NOTE.TXT :ץבוק תלחתה ╟───"_cp862) + "\nalpha\nbeta\n" +
                               std::string("───╢  NOTE.TXT :ץבוק ףוס  ╟───"_cp862) + "\nlast\n" + kTearline);
    EXPECT_TRUE(s.Scratch().empty());
}

TEST(DocumentSession, ReplaceInHebrewMode) {
    // A Hebrew line as the writer leaves it: the filler in column 1, the
    // word אבג (stored גבא) ending at the right margin.
    const std::string hebrew = "\xFF" + std::string(60, ' ') + "\x82\x81\x80";
    Session s("Hello\n" + hebrew + "\n" + kTail);
    ASSERT_TRUE(s.Wait("גבא")) << s.tmux->Capture();
    s.Keys({"C-f"});
    ASSERT_TRUE(s.Wait("הפלחהו שופיח"));
    // The fields are right-to-left; the keys t, c, d type אבג, s and v דה.
    s.tmux->SendLiteral("tcd");
    ASSERT_TRUE(s.Wait("·גבא]"));
    s.Keys({"Enter"});
    s.tmux->SendLiteral("sv");
    ASSERT_TRUE(s.Wait("·הד]"));
    s.Keys({"Enter"});
    ASSERT_TRUE(s.Wait("  הד  ")) << s.tmux->Capture();
    s.Keys({"F10"});
    EXPECT_EQ(s.ExitCode(), 0);
    EXPECT_EQ(s.Message(), kXid + "Hello\n\xFF" + std::string(61, ' ') + "\x84\x83\n" + kTearline);
}

TEST(DocumentSession, ReplacementThatWrapsKeepsEveryLetterAndLineEnd) {
    const std::string words = std::string("word word word word word word word word word word word word word word ").substr(0, 69);
    Session s("Hello,\n" + words + " cat end\nnext line\n" + kTail);
    ASSERT_TRUE(s.Wait("next line")) << s.tmux->Capture();
    s.Keys({"Tab", "C-f"});
    ASSERT_TRUE(s.Wait("הפלחהו שופיח"));
    s.tmux->SendLiteral("cat");
    ASSERT_TRUE(s.Wait("[cat·"));
    s.Keys({"Enter"});
    s.tmux->SendLiteral("xx yy zz");
    ASSERT_TRUE(s.Wait("[xx yy zz·"));
    s.Keys({"Enter"});
    ASSERT_TRUE(s.Wait("yy zz end")) << s.tmux->Capture();
    s.Keys({"F10"});
    EXPECT_EQ(s.ExitCode(), 0);
    EXPECT_EQ(s.Message(), kXid + "Hello,\n" + words + " xx\nyy zz end\nnext line\n" + kTearline);
}

}  // namespace
}  // namespace qm::test
