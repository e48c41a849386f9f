// Spelling as a user meets it: the real editor in tmux with Debian's Hebrew
// and English dictionaries corrects one word of each language, and the file
// holds the corrections.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/support/reader_session.h"

namespace qm::test {
namespace {

TEST(SpellingSession, CorrectsAHebrewAndAnEnglishWordWithTheRealDictionaries) {
    for (const char* d : {"/usr/share/hunspell/he_IL.dic", "/usr/share/hunspell/en_US.dic"})
        if (access(d, R_OK) != 0) GTEST_SKIP() << d << " is missing (Debian: hunspell-he, hunspell-en-us)";
    // "Hello wrold" and, in visual order, "רבה שלוםם" (final mem as 8Dh).
    ReaderSession s("Hello wrold\n\x8D\x8D\x85\x8C\x99 \x84\x81\x98\n");
    s.Start("/E");
    ASSERT_TRUE(s.tmux->WaitForText("Hello wrold")) << s.tmux->Capture();
    s.tmux->SendKeys({"S-F7"});
    ASSERT_TRUE(s.tmux->WaitForText("world  1")) << s.tmux->Capture();
    s.tmux->SendLiteral("1");
    // Hunspell's suggestions for the Hebrew word start with "שלומם, שלום".
    ASSERT_TRUE(s.tmux->WaitForText("Oולש  2")) << s.tmux->Capture();
    s.tmux->SendLiteral("2");
    ASSERT_TRUE(s.tmux->WaitForText("המייתסה הקידבה")) << s.tmux->Capture();  // the check is finished
    s.tmux->SendKeys({"Enter"});
    s.tmux->SendKeys({"F10"});
    EXPECT_EQ(s.ExitCode(), 0);
    const std::vector<std::string> lines = Tmux::SplitLf(s.Message());
    ASSERT_GE(lines.size(), 2u) << s.Message();
    EXPECT_EQ(lines[0], "Hello world");
    EXPECT_EQ(lines[1], "O\x85\x8C\x99 \x84\x81\x98");
}

}  // namespace
}  // namespace qm::test
