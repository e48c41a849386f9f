// Typing in the real qmaster in tmux: a Hebrew sentence with a number, then
// an English paragraph that wraps at the right margin; both on the screen
// and, after F10, in the message file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/reader_session.h"

namespace qm::test {
namespace {

TEST(TypingSession, HebrewWithANumberThenAWrappingEnglishParagraph) {
    ReaderSession s("\n--- GoldED+/LNX 1.1.5\n * Origin: lab (2:403/1)\n", "typing.msg");
    // The message by its bare name, from its own directory.
    Tmux::Options o;
    o.directory = s.work;
    s.Run(Tmux::Quote(s.bin + "/qmaster") + " typing.msg", o);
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
    const std::string saved = s.Message();
    // ש ד ח, the number, ר פ ס in their screen order (CP862).
    EXPECT_NE(saved.find("\x99\x83\x87 2024 \x98\x94\x91\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\nThe quick brown fox jumps over the lazy dog and keeps running through the\n"
                         "field until night falls.\n"),
              std::string::npos)
        << saved;
}

// A Hebrew letter typed before an English line keeps its words whole, and a
// Hebrew line wider than the screen is saved with its start first.
TEST(TypingSession, HebrewBeforeEnglishAndALongHebrewLine) {
    // "שלום לכולם ..." in visual order (each word's letters reversed, the
    // first word at the right end): 20 words, wider than the screen.
    std::string hebrew;
    for (int i = 0; i < 20; ++i) hebrew += (i ? " " : "") + std::string("\x8C\x8B\x85\x8C");  // לכול
    hebrew += " \x8D\x85\x8C\x99";  // םולש, the first word
    ReaderSession s("Dear Avi,\nline two\n" + hebrew + "\n");
    s.Start();
    ASSERT_TRUE(s.tmux->Started());
    ASSERT_TRUE(s.tmux->WaitForText("line two")) << s.tmux->Capture();
    s.tmux->SendLiteral("t");  // א at the Hebrew start of the first line
    ASSERT_TRUE(s.tmux->WaitForText("א")) << s.tmux->Capture();
    s.tmux->SendKeys({"F10"});
    ASSERT_EQ(s.ExitCode(), 0) << s.tmux->Capture();
    const std::string saved = s.Message();
    EXPECT_NE(saved.find("Dear Avi,\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("line two\n"), std::string::npos) << saved;
    // The line after "line two" ends with the first word; every word is kept.
    const size_t at = saved.find("line two\n") + 9;
    const size_t end = saved.find('\n', at);
    ASSERT_NE(end, std::string::npos) << saved;
    EXPECT_EQ(saved.substr(end - 5, 5), " \x8D\x85\x8C\x99") << saved;
    size_t words = 0;
    for (size_t i = saved.find("\x8C\x8B\x85\x8C"); i != std::string::npos; i = saved.find("\x8C\x8B\x85\x8C", i + 1))
        ++words;
    EXPECT_EQ(words, 20u) << saved;
}

}  // namespace
}  // namespace qm::test
