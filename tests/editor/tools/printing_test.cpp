// Ctrl+P through the headless printer: the bytes sent, page feeds, the final
// mem, the replaced control characters, the status checks and a failed job.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "editor/tools/tool_keys.h"
#include "platform/cp862.h"
#include "tests/support/editor_fixture.h"
#include "platform/scan_codes.h"
#include "tests/support/key_names.h"
#include "tests/support/screen_rows.h"

namespace qm {
namespace {

using test::NamedKey;
const Key kEnter = NamedKey("Enter");
const Key kN = NamedKey("n");

// The dialogs run inside KeyPrint, so a test cannot step in between them. The onDry hook does it
// instead: when the machine has run out of keys, it records the screen and hands over one answer,
// or returns false if there is none left. The hook holds this, so a Printing object must stay
// where it was made.
struct Printing : test::TestEditor {
    // Keys given one at a time when a dialog waits; the screen at each wait.
    std::deque<Key> answers;
    // One entry for each answered wait, in order: the question comes first, then whatever box
    // follows it.
    std::vector<std::string> screens;
    Printing() {
        machine.onDry = [this](HeadlessMachine& m) {
            if (answers.empty()) return false;
            screens.push_back(m.ScreenText());
            m.PushKey(answers.front());
            answers.pop_front();
            return true;
        };
    }
    void Print(std::initializer_list<Key> keys) {
        answers = keys;
        KeyPrint(ed, {});
        // A key left over would mean that fewer dialogs waited than the test expects.
        EXPECT_TRUE(answers.empty());
    }
    std::string Printed() const { return {machine.printed.begin(), machine.printed.end()}; }
};

// The printer gets each line at its full width with the trailing blanks, so the expected text must
// be filled up to kLineWidth as well.
std::string Padded(std::string_view s) {
    std::string l(s);
    l.resize(kLineWidth, ' ');
    return l;
}

TEST(Printing, PageFeedsFollowTheConfiguredPageLength) {
    struct Case {
        int linesPerPage, lines;
        std::vector<int> feedsAfter;
    };
    // A page length of 0 sends no feeds at all. Otherwise a feed follows each full page, and one
    // more follows a last page that is not full: 5 lines at 2 per page give feeds after 2, 4 and
    // 5. When the text ends just at a page's end, as with 57 lines of 57, that one feed does for
    // both.
    for (const Case& c : std::vector<Case>{{0, 3, {}}, {57, 57, {57}}, {57, 58, {57, 58}}, {2, 5, {2, 4, 5}}}) {
        Printing p;
        p.ed.config.linesPerPage = uint8_t(c.linesPerPage);
        std::vector<std::string> lines;
        for (int i = 1; i <= c.lines; ++i) lines.push_back("line " + std::to_string(i));
        p.SetLines(lines);
        p.Print({kEnter});
        std::string expected;
        size_t feed = 0;
        for (int i = 1; i <= c.lines; ++i) {
            expected += Padded("line " + std::to_string(i)) + "\r\n";
            // The list is in rising order, so feed points at the next line that should be followed
            // by a page feed.
            if (feed < c.feedsAfter.size() && c.feedsAfter[feed] == i) {
                expected += "\f";
                ++feed;
            }
        }
        EXPECT_EQ(p.Printed(), expected) << c.linesPerPage << " lines per page, " << c.lines << " lines";
        // All pages go out as one job, however many feeds it holds.
        EXPECT_EQ(p.machine.printJobs, 1);
        EXPECT_TRUE(p.ed.redrawAll);
    }
}

TEST(Printing, FinalMemAndControlCharactersAsThePrinterNeedsThem) {
    struct Case {
        const char* what;
        std::string line, printed;
    };
    // An O is printed as ם when a Hebrew letter follows it, directly or after one quote or hyphen.
    // In the first case the left O stands before ו and changes, while the right one has no letter
    // after it and stays. The control characters are written as separate string pieces because a
    // hex escape takes in every hex digit after it: "\x7fb" would be read as one character.
    const std::vector<Case> cases = {
        {"O at the left end of a Hebrew word", "Oולש לO"_cp862.str(), "םולש לO"_cp862.str()},
        {"O in English", "HELLO WORLD", "HELLO WORLD"},
        {"O, quote, Hebrew letter", "O\"ב"_cp862.str(), "ם\"ב"_cp862.str()},
        {"O, hyphen, Hebrew letter", "O-ב"_cp862.str(), "ם-ב"_cp862.str()},
        {"O, quote, Latin letter", "O\"b", "O\"b"},
        {"control characters", "a\x7f" "b\x10" "c\x11" "d\x18" "e\x19" "f", "a^b>c<d e f"},
    };
    for (const Case& c : cases) {
        Printing p;
        p.SetLines({c.line});
        p.Print({kEnter});
        // One short line is still followed by a feed, so the fixture's own page length is not 0.
        EXPECT_EQ(p.Printed(), Padded(c.printed) + "\r\n\f") << c.what;
    }
    // An O in column 80: the character after it lies beyond the line.
    Printing p;
    p.SetLines({std::string(79, ' ') + "O"});
    // Without page feeds the expected text is just the 80 columns and the line end.
    p.ed.config.linesPerPage = 0;
    p.Print({kEnter});
    EXPECT_EQ(p.Printed(), std::string(79, ' ') + "O\r\n");
}

TEST(Printing, StatusChecksAndTheQuestionPrintNothing) {
    struct Case {
        const char* what;
        uint8_t status;
        std::vector<Key> keys;
        const char* message;  // UTF-8 as on the screen, "" for none
    };
    // The status 0x90 lets the question through to the user's own "no". Each of the other values
    // differs from it by one bit: 0xB0 adds 0x20, 0x80 lacks 0x10, 0x91 adds 0x01 and 0xD0 adds
    // 0x40. Those cases take two keys, one for the question and one for the message box.
    const std::vector<Case> cases = {
        {"no paper", 0xB0, {kEnter, kEnter}, ".תספדמב םיפד ןיא"},
        {"not selected", 0x80, {kEnter, kEnter}, "הקולד הניא תספדמה"},
        {"time-out", 0x91, {kEnter, kEnter}, "הקולד הניא תספדמה"},
        {"acknowledge", 0xD0, {kEnter, kEnter}, "הקולד הניא תספדמה"},
        {"answered no", 0x90, {kN}, ""},
    };
    for (const Case& c : cases) {
        Printing p;
        p.SetLines({"text"});
        p.machine.printerStatus = c.status;
        p.answers.assign(c.keys.begin(), c.keys.end());
        KeyPrint(p.ed, {});
        EXPECT_TRUE(p.answers.empty()) << c.what;
        EXPECT_TRUE(p.machine.printed.empty()) << c.what;
        EXPECT_EQ(p.machine.printJobs, 0) << c.what;
        // The message box is the last thing to wait for a key, so the last screen recorded is the
        // one that shows it.
        const std::string last = p.screens.back();
        if (*c.message) EXPECT_NE(last.find(c.message), std::string::npos) << c.what;
        else EXPECT_EQ(p.screens.size(), 1u) << c.what;
    }
}

TEST(Printing, ProgressBarFillsAndAFailedJobIsReported) {
    Printing p;
    p.SetLines({"one", "two"});
    // The job fails after the user has agreed to print, so two Enters are needed: one for the
    // question and one for the box that reports the failure.
    p.machine.printJobFails = true;
    p.Print({kEnter, kEnter});
    // An ASSERT, because screens[1] is read below.
    ASSERT_EQ(p.screens.size(), 2u);
    // The box after the job: the bar is full and the failure is told.
    EXPECT_NE(p.screens[1].find(".הלשכנ הספדהה"), std::string::npos);
    // "Printing", the bar full.
    EXPECT_EQ(test::ScreenRows(p.machine, 5, 7), R"(
            ┌──────────────────────── סיפדמ ─────────────────────┐
            │ ■■■■■■■■■■■■■■■■■■■■■■■■■■■■■■■■■■■■■■■■■■■■■■■■■■ │
            └────────────────────────────────────────────────────┘)");
    EXPECT_EQ(p.Text(1), "one");  // the document is untouched
}

}  // namespace
}  // namespace qm
