// The switches particular terminals get and lose again, and text written in
// visual order on the normal screen, read back through libvterm.
#include "platform/terminal/terminal_modes.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <string>
#include <vector>

namespace qm::term {
namespace {

bool Has(const std::string& s, std::string_view part) { return s.find(part) != std::string::npos; }

TEST(TerminalModes, ClipboardTextGoesOutAsBase64InOsc52) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"a", "YQ=="}, {"ab", "YWI="}, {"abc", "YWJj"},
        {"\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d\n>", "16nXnNeV150KPg=="},  // Hebrew, a line end, a byte past 3Fh
    };
    for (const auto& [text, base64] : cases)
        EXPECT_EQ(ClipboardSequence(text), "\x1b]52;c;" + base64 + "\x1b\\") << text;
}

TEST(TerminalModes, ParticularTerminalsAreSwitchedAndRestored) {
    struct Case {
        const char* name;
        TerminalModes modes;
        std::vector<std::string_view> switched, restored;  // sent on entering, on leaving
    };
    TerminalModes mlterm, konsole, tmux, plain;
    mlterm.mlterm = true;
    mlterm.foreground = "rgb:d3d3/d7d7/cfcf";
    konsole.konsole = true;
    tmux.tmux = true;
    // mlterm takes no cursor colour: its default text colour white, put back as it reported it.
    const std::string_view kCursorColour = "\x1b]10;#ffffff\x07", kCursorColourReset = "\x1b]10;rgb:d3d3/d7d7/cfcf\x07";
    const Case cases[] = {
        {"mlterm", mlterm, {"\x1b]5379;use_ctl=false\x07", kCursorColour}, {"\x1b]5379;use_ctl=true\x07", kCursorColourReset}},
        {"Konsole", konsole, {"\x1b]50;BidiRenderingEnabled=false\x07"}, {"\x1b]50;BidiRenderingEnabled=true\x07"}},
        {"tmux", tmux, {"\x1bPtmux;\x1b\x1b[8l\x1b\\"}, {"\x1bPtmux;\x1b\x1b[8h\x1b\\"}},
        {"any other", plain, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string enter = EnterSequence(c.modes) + BidiSequence(c.modes) + CursorColourSequence(c.modes);
        const std::string leave = LeaveSequence(c.modes);
        EXPECT_TRUE(Has(enter, "\x1b[8l"));
        EXPECT_TRUE(Has(leave, "\x1b[8h"));
        for (std::string_view s : c.switched) EXPECT_TRUE(Has(enter, s)) << s.substr(1);
        for (std::string_view s : c.restored) EXPECT_TRUE(Has(leave, s)) << s.substr(1);
        // The cursor colour is the one thing set for mlterm alone.
        EXPECT_EQ(Has(enter, kCursorColour), c.modes.mlterm);
        EXPECT_EQ(Has(leave, kCursorColourReset), c.modes.mlterm);
        EXPECT_FALSE(Has(enter + leave, "\x1b]12;")) << "no cursor colour mlterm ignores";
    }
    // An mlterm that did not report its colour keeps it: nothing it could not get back.
    mlterm.foreground.clear();
    EXPECT_EQ(CursorColourSequence(mlterm), "");
    EXPECT_FALSE(Has(LeaveSequence(mlterm), "\x1b]10;"));
}

// On leaving, the terminal gets back what it reported at the start; what it
// could not report is put back as usual, or left as the user said.
TEST(TerminalModes, LeavingPutsBackWhatTheTerminalHad) {
    struct Case {
        const char* name;
        int bidiMode, arrowSwapMode, cursorStyle;
        bool konsole, mlterm, reorderingOff;
        std::vector<std::string_view> sent, notSent;
    };
    const std::string_view on = "\x1b[8h", arrows = "\x1b[?1243h", konsoleOn = "BidiRenderingEnabled=true",
                           mltermOn = "use_ctl=true", blinkingBlock = "\x1b[0 q";
    const Case cases[] = {
        {"silent terminal", 0, 0, -1, false, false, false, {on, arrows, blinkingBlock}, {}},
        {"VTE with reordering on", 1, 1, 2, false, false, false, {on, arrows, "\x1b[2 q"}, {blinkingBlock}},
        {"VTE with reordering off", 2, 2, 6, false, false, false, {"\x1b[6 q"}, {on, arrows}},
        {"VTE off, user setting too", 2, 2, -1, false, false, true, {blinkingBlock}, {on, arrows}},
        {"VTE on, user setting wrong", 1, 0, -1, false, false, true, {on}, {arrows}},
        {"Konsole", 0, 0, -1, true, false, false, {on, konsoleOn, blinkingBlock}, {}},
        {"Konsole, reordering off", 0, 0, -1, true, false, true, {}, {on, konsoleOn}},
        {"mlterm", 0, 0, 2, false, true, false, {mltermOn, "\x1b[2 q"}, {blinkingBlock}},
        {"mlterm, no style told", 0, 0, -1, false, true, false, {mltermOn}, {" q"}},
        {"mlterm, reordering off", 0, 0, 4, false, true, true, {"\x1b[4 q"}, {mltermOn, on}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalModes m;
        m.bidiMode = c.bidiMode;
        m.arrowSwapMode = c.arrowSwapMode;
        m.cursorStyle = c.cursorStyle;
        m.konsole = c.konsole;
        m.mlterm = c.mlterm;
        m.reorderingOff = c.reorderingOff;
        const std::string leave = LeaveSequence(m);
        for (std::string_view s : c.sent) EXPECT_TRUE(Has(leave, s)) << s.substr(1);
        for (std::string_view s : c.notSent) EXPECT_FALSE(Has(leave, s)) << s.substr(1);
        // Whatever is put back, the editor's own screen is always visual.
        EXPECT_TRUE(Has(EnterSequence(m), "\x1b[8l"));
    }
}

TEST(TerminalModes, StartUpAnswersAreTakenOnlyWhenSafeToSendBack) {
    const struct {
        std::string_view setting;
        int style;
    } kStyles[] = {{"2 q", 2}, {"0 q", 0}, {"12 q", 12}, {"", -1}, {"2 q\x1b", -1}, {"m", -1}, {"x q", -1}};
    for (const auto& c : kStyles) EXPECT_EQ(CursorStyleFromSetting(c.setting), c.style) << c.setting;
    EXPECT_EQ(ColourFromReport("rgb:ffff/ffff/ffff"), "rgb:ffff/ffff/ffff");
    EXPECT_EQ(ColourFromReport("#d3d7cf"), "#d3d7cf");
    for (std::string_view bad : {std::string_view(), std::string_view("rgb:0/0/0\x07\x1b]5379;exec"),
                                 std::string_view("a;b"), std::string_view("x\0y", 3)})
        EXPECT_EQ(ColourFromReport(bad), "") << bad;
}

// The usage screen: reordering off before the text, back on after it, and
// the text itself unchanged.
TEST(TerminalModes, VisualOrderTextIsFramedBySwitchesOffAndOn) {
    const std::string text = "\n  QMaster םולש - /E\n";  // a line in visual order
    TerminalModes mlterm, konsole, tmux, plain;
    mlterm.mlterm = true;
    konsole.konsole = true;
    tmux.tmux = true;
    for (const TerminalModes& m : {plain, mlterm, konsole, tmux}) {
        const std::string out = InVisualOrder(text, m);
        const size_t at = out.find(text);
        ASSERT_NE(at, std::string::npos);
        // Compared as a whole, so nothing may stand before the text except these switches, and
        // below nothing after it except their undoing.
        EXPECT_EQ(out.substr(0, at), "\x1b[8l\x1b[?1243l" + BidiSequence(m));
        EXPECT_EQ(out.substr(at + text.size()), BidiRestoreSequence(m));
        EXPECT_FALSE(Has(out, "\x1b]12;")) << "no cursor colour for a text";

        VTerm* vt = vterm_new(5, 80);
        vterm_set_utf8(vt, 1);
        VTermScreen* screen = vterm_obtain_screen(vt);
        vterm_screen_reset(screen, 1);
        vterm_input_write(vt, "\r", 1);
        // A tty normally turns a newline into CR LF on output. libvterm gets the bytes directly,
        // where a bare LF would move down without going back to the first column.
        const std::string crlf = [&] {
            std::string s;
            for (char ch : out) s += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
            return s;
        }();
        vterm_input_write(vt, crlf.data(), crlf.size());
        std::u32string row;
        // The text begins with a newline, so its line is on row 1, counted from 0. It is 19 cells
        // wide: 2 blanks, 7 for the name, a blank, 4 Hebrew letters and 5 for the rest. Hebrew
        // reordered on the way would show up here.
        for (int col = 0; col < 19; ++col) {
            VTermScreenCell cell{};
            vterm_screen_get_cell(screen, VTermPos{1, col}, &cell);
            row += cell.chars[0] ? char32_t(cell.chars[0]) : U' ';
        }
        EXPECT_EQ(row, U"  QMaster םולש - /E");
        vterm_free(vt);
    }
}

}  // namespace
}  // namespace qm::term
