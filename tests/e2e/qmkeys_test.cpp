// qmkeys and the terminal front end in tmux: keys as the editor receives
// them, and a drawn box read back with its colours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/tmux.h"

namespace {

using qm::test::Tmux;

std::string Bin(const std::string& name) { return Tmux::Quote(std::string(QM_BIN_DIR) + "/" + name); }

// The log lines qmkeys has printed (rows 3 on).
std::vector<std::string> LogLines(const Tmux& t) {
    std::vector<std::string> lines = t.Lines();
    std::vector<std::string> log;
    for (size_t i = 2; i < lines.size(); ++i) {
        std::string l = lines[i];
        while (!l.empty() && l.back() == ' ') l.pop_back();
        if (!l.empty()) log.push_back(l);
    }
    return log;
}

// Sends one key and returns the line qmkeys printed for it.
template <typename Send>
std::string KeyLine(const Tmux& t, Send send) {
    size_t before = LogLines(t).size();
    send();
    std::string line;
    t.WaitFor([&](const std::string&) {
        auto log = LogLines(t);
        if (log.size() <= before) return false;
        line = log[before];
        return true;
    });
    return line;
}

struct KeyCase {
    std::string key;   // tmux key name
    std::string want;  // start of the line qmkeys prints
};

void CheckNamedKeys(const Tmux& t, const std::vector<KeyCase>& cases) {
    for (const KeyCase& c : cases) {
        std::string line = KeyLine(t, [&] { t.SendKeys({c.key}); });
        EXPECT_EQ(line.substr(0, c.want.size()), c.want) << c.key << ": " << line;
    }
}

Tmux::Options Tall(std::vector<std::string> config = {}) {
    Tmux::Options o;
    o.height = 60;  // 50 screen rows: 48 log lines
    o.config = std::move(config);
    return o;
}

TEST(QmKeys, LegacyKeysArriveAsBiosCodes) {
    Tmux t(Bin("qmkeys"), Tall());
    ASSERT_TRUE(t.Started());
    ASSERT_TRUE(t.WaitForText("Press Esc twice"));
    EXPECT_TRUE(t.WaitForText("keys: modifyOtherKeys 2"));
    CheckNamedKeys(t, {
        {"F1", "scan=3B char=00"}, {"F5", "scan=3F char=00"}, {"F10", "scan=44 char=00"},
        {"F11", "scan=85 char=00"}, {"F12", "scan=86 char=00"}, {"S-F3", "scan=56 char=00"},
        {"S-F6", "scan=59 char=00"}, {"S-F9", "scan=5C char=00"}, {"C-F6", "scan=63 char=00"},
        {"M-F5", "scan=6C char=00"}, {"Up", "scan=48 char=E0"}, {"Down", "scan=50 char=E0"},
        {"Left", "scan=4B char=E0"}, {"Right", "scan=4D char=E0"}, {"C-Left", "scan=73 char=E0"},
        {"C-Right", "scan=74 char=E0"}, {"Home", "scan=47 char=E0"}, {"End", "scan=4F char=E0"},
        {"PPage", "scan=49 char=E0"}, {"NPage", "scan=51 char=E0"}, {"C-Home", "scan=77 char=E0"},
        {"C-End", "scan=75 char=E0"}, {"C-PPage", "scan=84 char=E0"}, {"C-NPage", "scan=76 char=E0"},
        {"IC", "scan=52 char=E0"}, {"DC", "scan=53 char=E0"}, {"C-DC", "scan=93 char=E0"},
        {"Tab", "scan=0F char=09"}, {"BTab", "scan=0F char=00"}, {"Enter", "scan=1C char=0D"},
        {"KPEnter", "scan=E0 char=0D"}, {"KP.", "scan=53 char=2E"}, {".", "scan=34 char=2E"},
        {"BSpace", "scan=0E char=08"}, {"C-y", "scan=15 char=19"}, {"M-y", "scan=15 char=00"},
        {"C-]", "scan=1B char=1D"}, {"C-\\", "scan=2B char=1C"}, {"M-f", "scan=21 char=00"},
        {"M-=", "scan=83 char=00"}, {"M-1", "scan=78 char=00"}, {"a", "scan=1E char=61"},
    });
}

TEST(QmKeys, RawSequencesHebrewAndMouse) {
    Tmux t(Bin("qmkeys"), Tall());
    ASSERT_TRUE(t.WaitForText("Press Esc twice"));
    struct { std::string bytes, want; } raw[] = {
        {"\x1b[[A", "scan=3B char=00"},          // Linux console F1
        {"\x1b[25~", "scan=56 char=00"},         // Linux console Shift+F3
        {"\x1b[9;5u", "scan=94 char=00"},        // kitty Ctrl+Tab
        {"\x1b[27;5;13~", "scan=1C char=0A"},    // modifyOtherKeys Ctrl+Enter
        {"\x1b[57409;129;46u", "scan=53 char=2E"},
        {"\x1b[1499::102;5u", "scan=21 char=06"},  // Ctrl+F on a Hebrew layout
        {"\x1b\xd7\x9b", "scan=21 char=00"},       // Alt+F on a Hebrew layout
        {"\x1b\r", "scan=1C char=0A"},             // Alt+Enter stands in for Ctrl+Enter
        {"\x1b[200~\xd7\xa9x\x1b[201~", "paste of 3 bytes"},  // a paste is text, not keys
    };
    for (auto& r : raw) {
        std::string line = KeyLine(t, [&] { t.SendBytes(r.bytes); });
        EXPECT_EQ(line.substr(0, r.want.size()), r.want) << line;
    }
    std::string line = KeyLine(t, [&] { t.SendLiteral("ש"); });
    EXPECT_EQ(line.substr(0, 15), "scan=1E char=61") << line;  // the Latin key under it
    line = KeyLine(t, [&] { t.SendBytes("\x1b[<0;10;5M"); });
    EXPECT_EQ(line, "mouse buttons=1 col=10 row=5");
    line = KeyLine(t, [&] { t.SendBytes("\x1b[<0;10;5m"); });
    EXPECT_EQ(line, "mouse buttons=0 col=10 row=5");
}

TEST(QmKeys, ExtendedKeysThroughTmux) {
    Tmux t(Bin("qmkeys"), Tall({"set -g extended-keys on"}));
    ASSERT_TRUE(t.WaitForText("Press Esc twice"));
    CheckNamedKeys(t, {
        {"C-Enter", "scan=1C char=0A"}, {"C-Tab", "scan=94 char=00"}, {"C-BSpace", "scan=0E char=7F"},
        {"C--", "scan=0C char=1F"}, {"S-Enter", "scan=1C char=0D"},
        {"C-h", "scan=0E char=7F"},  // a plain 08h: Ctrl+Backspace unless the erase character is 08h
    });
}

// Runs the program, then reports its exit code and keeps the pane alive, so
// that the terminal modes it left behind can be read.
std::string ThenReport(const std::string& program) { return Bin(program) + "; echo EXITED $?; sleep 60"; }

TEST(QmKeys, EscTwiceEndsAndTheTerminalIsRestored) {
    Tmux t(ThenReport("qmkeys"));
    ASSERT_TRUE(t.WaitForText("Press Esc twice"));
    EXPECT_EQ(t.Display("#{alternate_on} #{keypad_flag} #{mouse_any_flag} #{wrap_flag}"), "1 1 1 0");
    EXPECT_EQ(KeyLine(t, [&] { t.SendKeys({"Escape"}); }).substr(0, 15), "scan=01 char=1B");
    EXPECT_EQ(KeyLine(t, [&] { t.SendKeys({"x"}); }).substr(0, 15), "scan=2D char=78");
    EXPECT_EQ(KeyLine(t, [&] { t.SendKeys({"Escape"}); }).substr(0, 15), "scan=01 char=1B");
    t.SendKeys({"Escape"});
    ASSERT_TRUE(t.WaitForText("EXITED 0"));
    EXPECT_EQ(t.Display("#{alternate_on} #{keypad_flag} #{mouse_any_flag} #{wrap_flag} #{cursor_flag}"),
              "0 0 0 1 1");
}

// --- The drawn box, read back with its attributes ---

TEST(DrawBox, FrameShadowHebrewAndColours) {
    Tmux t(ThenReport("qm_drawbox"));
    ASSERT_TRUE(t.WaitForText("rows=25"));
    auto rows = Tmux::ParseCapture(t.Capture(true));
    ASSERT_GE(rows.size(), 25u);
    auto at = [&](int col, int row) { return rows[size_t(row - 1)].at(size_t(col - 1)); };
    auto text = [&](int col, int row, int n) {
        std::u32string s;
        for (int c = col; c < col + n; ++c) s += at(c, row).ch;
        return s;
    };
    EXPECT_EQ(text(26, 6, 3), U"┌──");
    EXPECT_EQ(at(55, 6).ch, U'┐');
    EXPECT_EQ(at(26, 8).ch, U'└');
    EXPECT_EQ(at(55, 8).ch, U'┘');
    EXPECT_EQ(text(30, 7, 4), U"םולש");  // stored order, not reordered
    EXPECT_EQ(text(50, 7, 3), U"☺■░");
    for (int col : {26, 31, 55}) {
        EXPECT_EQ(at(col, 7).fg, 97) << col;  // white on light grey (7Fh)
        EXPECT_EQ(at(col, 7).bg, 47) << col;
    }
    EXPECT_EQ(at(41, 7).ch, U'B');
    EXPECT_EQ(at(41, 7).fg, 34);   // blue on bright white (F1h, blink off)
    EXPECT_EQ(at(41, 7).bg, 107);
    EXPECT_EQ(at(50, 7).fg, 31);   // red (DOS 4) on light grey
    // Shadow: two columns right from the row below the top, one row below
    // from two columns in; the characters under it stay.
    for (auto [col, row] : {std::pair{56, 7}, {57, 8}, {28, 9}, {57, 9}}) {
        EXPECT_EQ(at(col, row).ch, U'.') << col << "," << row;
        EXPECT_EQ(at(col, row).fg, 37) << col << "," << row;
        EXPECT_EQ(at(col, row).bg, 40) << col << "," << row;
    }
    for (auto [col, row] : {std::pair{56, 6}, {27, 9}, {58, 9}, {58, 7}}) {
        EXPECT_EQ(at(col, row).fg, 93) << col << "," << row;  // yellow on blue, untouched
        EXPECT_EQ(at(col, row).bg, 44) << col << "," << row;
    }
    EXPECT_EQ(t.Display("#{cursor_x},#{cursor_y},#{cursor_flag}"), "30,6,1");
    t.SendKeys({"h"});
    EXPECT_TRUE(t.WaitFor([&](const std::string&) { return t.Display("#{cursor_flag}") == "0"; }));
    t.SendKeys({"q"});
    ASSERT_TRUE(t.WaitForText("EXITED 0"));
    EXPECT_EQ(t.Display("#{alternate_on} #{cursor_flag} #{wrap_flag} #{keypad_flag}"), "0 1 1 0");
}

TEST(DrawBox, ScreenSizeDecidesRowsAndASmallOneIsAskedToGrow) {
    {
        Tmux::Options o;
        o.height = 50;
        Tmux t(Bin("qm_drawbox"), o);
        EXPECT_TRUE(t.WaitForText("rows=50"));
    }
    Tmux::Options small;
    small.width = 70;
    small.height = 20;
    Tmux t(Bin("qm_drawbox"), small);
    EXPECT_TRUE(t.WaitForText("Please enlarge the window"));
    EXPECT_TRUE(t.WaitForText("70 x 20"));
    t.Run({"resize-window", "-t", "0", "-x", "80", "-y", "25"});
    EXPECT_TRUE(t.WaitForText("rows=25"));
    EXPECT_EQ(t.Capture().find("enlarge"), std::string::npos);
}

}  // namespace
