// The editor as $EDITOR of other Linux programs, which keep text as UTF-8 in
// logical order: git commit, a Hebrew text file, a mail from mutt. The real
// programs in tmux.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/reader_session.h"

namespace qm::test {
namespace {

// Runs the command through the shell and returns its standard output. The exit status is dropped
// and a failed popen gives an empty string, so a failure shows only when the caller compares the
// text.
std::string Output(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        pclose(p);
    }
    return out;
}

TEST(Utf8Session, GitCommitWithAHebrewSubject) {
    ReaderSession s("");
    const std::string repo = s.work + "/repo";
    // Ends in a blank so that a subcommand can be appended. The -C needs the directory to exist,
    // so git init has to come first.
    const std::string git = "git -C " + Tmux::Quote(repo) + " -c user.name=Dani -c user.email=dani@example.org ";
    ASSERT_EQ(std::system(("git init -q " + Tmux::Quote(repo) + " && echo x > " + Tmux::Quote(repo + "/f") + " && " +
                           git + "add f")
                              .c_str()),
              0);
    Tmux::Options o;
    // Keeps the user's and the system's git settings out of the commit.
    o.env = {"HOME=" + s.root.path(), "GIT_CONFIG_NOSYSTEM=1"};
    // Quoted as one word for the outer shell; git splits off --utf8 when it runs the editor
    // command.
    s.Run(git + "-c core.editor=" + Tmux::Quote(s.bin + "/qmaster --utf8") + " commit -q", o);
    ASSERT_TRUE(s.tmux->WaitForText("UTF-8")) << s.tmux->Capture();
    s.tmux->SendLiteral("akuo guko");  // the keys of שלום עולם in Hebrew mode
    // The screen is in visual order with O in the place of final mem; the commit must hold ם
    // again.
    ASSERT_TRUE(s.tmux->WaitForText("Oלוע Oולש")) << s.tmux->Capture();
    s.tmux->SendKeys({"F10"});
    EXPECT_EQ(s.ExitCode(), 0) << s.tmux->Capture();
    // One newline ends the message, the other is added by git log.
    EXPECT_EQ(Output(git + "log -1 --format=%B"), "שלום עולם\n\n");
}

TEST(Utf8Session, HebrewTextFileWithOneWordChanged) {
    // Shared by the input and the expected file, so trimmed blanks, lost points or emoji, or a
    // saved line wrap would fail the last comparison.
    const std::string rest =
        "\nמחר בשעה 10:00 נפגשים ב-Zoom (לא בטלפון).\n"
        "A line in English, with trailing blanks   \n"
        "שָׁלוֹם with niqqud and an emoji 👍\n"
        "\n" +
        std::string(3, ' ') + "שורה ארוכה מאוד שממשיכה הרבה אחרי שמונים העמודות של המסך ולכן היא נשברת לכמה שורות בעורך אבל נשמרת כמו שהיא\n";
    ReaderSession s("שלום עולם" + rest, "notes.txt");
    s.Start();
    ASSERT_TRUE(s.tmux->WaitForText("UTF-8")) << s.tmux->Capture();
    // The cursor starts on the first letter of the first line: ש becomes ק.
    s.tmux->SendKeys({"Delete"});
    s.tmux->SendLiteral("e");
    ASSERT_TRUE(s.tmux->WaitForText("Oלוע Oולק")) << s.tmux->Capture();
    s.tmux->SendKeys({"F10"});
    EXPECT_EQ(s.ExitCode(), 0);
    EXPECT_EQ(s.Message(), "קלום עולם" + rest);
}

TEST(Utf8Session, MailReplyWithHeadersAndAQuote) {
    const std::string head =
        "From: Dani <dani@example.org>\n"
        "To: Michal <michal@example.org>\n"
        "Subject: Re: פגישה מחר\n"
        "\n";
    const std::string quote =
        "\n"
        "On Fri, Jan 01, 2027, Michal wrote:\n"
        "> שלום דני, האם הפגישה מחר ב-10:00 עדיין בתוקף?\n"
        "> Thanks, Michal\n";
    ReaderSession s(head + quote, "mutt-reply");
    s.Start();
    ASSERT_TRUE(s.tmux->WaitForText("UTF-8")) << s.tmux->Capture();
    for (int i = 0; i < 4; ++i) s.tmux->SendKeys({"Down"});
    ASSERT_TRUE(s.tmux->WaitForText("5 :הרוש"));
    // The comma key types ת in Hebrew mode.
    s.tmux->SendLiteral(",usv");  // תודה
    ASSERT_TRUE(s.tmux->WaitForText("הדות")) << s.tmux->Capture();
    s.tmux->SendKeys({"F10"});
    EXPECT_EQ(s.ExitCode(), 0);
    // The reply fills that empty line, so no newline is added between it and the quote.
    EXPECT_EQ(s.Message(), head + "תודה" + quote);
}

}  // namespace
}  // namespace qm::test
