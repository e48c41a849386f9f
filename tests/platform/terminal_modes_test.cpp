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

TEST(TerminalModes, ParticularTerminalsAreSwitchedAndRestored) {
    struct Case {
        const char* name;
        TerminalModes modes;
        std::vector<std::string_view> switched, restored;  // sent on entering, on leaving
    };
    TerminalModes mlterm, konsole, tmux, plain;
    mlterm.mlterm = true;
    konsole.konsole = true;
    tmux.tmux = true;
    // The first is a prefix only, so the test does not depend on which colour is chosen; the reset
    // is the complete sequence.
    const std::string_view kCursorColour = "\x1b]12;", kCursorColourReset = "\x1b]112\x07";
    // tmux hands on to the outer terminal what is wrapped in its own DCS string, in which an ESC
    // has to be doubled. That is why its entries hold two ESC bytes before the bracket.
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
        // The leading ESC is left out of the message, so a failure does not switch the terminal
        // that shows the test's output.
        for (std::string_view s : c.switched) EXPECT_TRUE(Has(enter, s)) << s.substr(1);
        for (std::string_view s : c.restored) EXPECT_TRUE(Has(leave, s)) << s.substr(1);
        // The cursor colour is the one thing set for mlterm alone.
        EXPECT_EQ(Has(enter, kCursorColour), c.modes.mlterm);
        EXPECT_EQ(Has(leave, kCursorColourReset), c.modes.mlterm);
    }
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
