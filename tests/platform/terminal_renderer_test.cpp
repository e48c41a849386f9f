// The renderer's bytes, read back through libvterm as cells, colours and
// cursor, and the mode sequences a terminal is left with.
#include <gtest/gtest.h>
#include <vterm.h>

#include <string>
#include <vector>

#include "platform/cp862.h"
#include "platform/terminal/screen_renderer.h"
#include "platform/terminal/terminal_modes.h"

namespace qm::term {
namespace {

// A terminal emulator in memory.
class Vt {
public:
    explicit Vt(int rows = 25, int cols = 80) {
        vt_ = vterm_new(rows, cols);
        vterm_set_utf8(vt_, 1);
        screen_ = vterm_obtain_screen(vt_);
        vterm_screen_enable_altscreen(screen_, 1);
        callbacks_.settermprop = [](VTermProp prop, VTermValue* val, void* user) {
            auto* self = static_cast<Vt*>(user);
            if (prop == VTERM_PROP_CURSORSHAPE) self->shape = val->number;
            if (prop == VTERM_PROP_CURSORVISIBLE) self->visible = val->boolean;
            if (prop == VTERM_PROP_ALTSCREEN) self->altscreen = val->boolean;
            if (prop == VTERM_PROP_MOUSE) self->mouse = val->number;
            return 1;
        };
        vterm_screen_set_callbacks(screen_, &callbacks_, this);
        vterm_screen_reset(screen_, 1);
    }
    ~Vt() { vterm_free(vt_); }

    void Write(std::string_view s) {
        vterm_input_write(vt_, s.data(), s.size());
        vterm_screen_flush_damage(screen_);
    }
    VTermScreenCell Cell(int col, int row) const {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
        return cell;
    }
    char32_t Char(int col, int row) const { return Cell(col, row).chars[0]; }
    int Fg(int col, int row) const { return Index(Cell(col, row).fg); }
    int Bg(int col, int row) const { return Index(Cell(col, row).bg); }
    std::pair<int, int> Cursor() const {
        VTermPos p;
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &p);
        return {p.col + 1, p.row + 1};
    }
    static int Index(const VTermColor& c) { return VTERM_COLOR_IS_INDEXED(&c) ? c.indexed.idx : -1; }

    int shape = 0;
    bool visible = true;
    bool altscreen = false;
    int mouse = 0;

private:
    VTerm* vt_;
    VTermScreen* screen_;
    VTermScreenCallbacks callbacks_{};
};

// ANSI palette index of a DOS colour.
int Ansi(int c) {
    static const int order[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return (c & 8) + order[c & 7];
}

struct Screen {
    std::vector<uint8_t> cells = std::vector<uint8_t>(25 * 160);
    Screen() {
        for (size_t i = 0; i < cells.size(); i += 2) {
            cells[i] = ' ';
            cells[i + 1] = 0x07;
        }
    }
    void Put(int col, int row, uint8_t ch, uint8_t attr) {
        cells[size_t((row - 1) * 160 + (col - 1) * 2)] = ch;
        cells[size_t((row - 1) * 160 + (col - 1) * 2 + 1)] = attr;
    }
};

const CursorState kHidden{1, 1, CursorShape::Hidden};

TEST(TerminalRenderer, EveryCp862ByteShowsItsGlyphAndNoControlByteIsSent) {
    Screen s;
    for (int b = 0; b < 256; ++b) s.Put(b % 64 + 1, b / 64 + 1, uint8_t(b), 0x1F);
    ScreenRenderer r;
    std::string frame = r.Frame(s.cells, 25, false, kHidden);
    for (unsigned char c : frame) EXPECT_TRUE(c >= 0x20 || c == 0x1B) << int(c);
    Vt vt;
    vt.Write(frame);
    for (int b = 0; b < 256; ++b) {
        char32_t want = b == 0 ? U' ' : kCp862ToUnicode[size_t(b)];
        char32_t got = vt.Char(b % 64 + 1, b / 64 + 1);
        if (got == 0) got = U' ';  // libvterm keeps a blank as no character
        EXPECT_EQ(got, want) << "byte " << b;
    }
}

TEST(TerminalRenderer, AttributesBecomeAnsiColours) {
    struct Case { uint8_t attr; bool blink; int fg, bg; bool blinking; };
    const Case cases[] = {
        {0x07, false, 7, 0, false},  {0x1E, false, 14, 1, false}, {0x4F, false, 15, 4, false},
        {0xF1, false, 1, 15, false}, {0x7F, false, 15, 7, false}, {0x9E, true, 14, 1, true},
        {0x36, false, 6, 3, false},  {0x80, false, 0, 8, false},  {0xC5, true, 5, 4, true},
    };
    Screen s;
    for (size_t i = 0; i < std::size(cases); ++i) s.Put(int(i) * 2 + 1, 3, 'x', cases[i].attr);
    for (bool blink : {false, true}) {
        ScreenRenderer r;
        Vt vt;
        vt.Write(r.Frame(s.cells, 25, blink, kHidden));
        for (size_t i = 0; i < std::size(cases); ++i) {
            const Case& c = cases[i];
            if (c.blink != blink && (c.attr & 0x80)) continue;
            int col = int(i) * 2 + 1;
            EXPECT_EQ(vt.Fg(col, 3), Ansi(c.fg)) << std::hex << int(c.attr);
            EXPECT_EQ(vt.Bg(col, 3), Ansi(c.bg)) << std::hex << int(c.attr);
            EXPECT_EQ(bool(vt.Cell(col, 3).attrs.blink), c.blinking) << std::hex << int(c.attr);
            EXPECT_FALSE(vt.Cell(col, 3).attrs.bold);
        }
    }
}

TEST(TerminalRenderer, TrueColourUsesTheVgaPalette) {
    Screen s;
    s.Put(1, 1, 'x', 0x6E);
    ScreenRenderer r(TerminalCaps{true, false, false});
    Vt vt;
    vt.Write(r.Frame(s.cells, 25, false, kHidden));
    VTermScreenCell c = vt.Cell(1, 1);
    ASSERT_TRUE(VTERM_COLOR_IS_RGB(&c.fg));
    EXPECT_EQ((c.fg.rgb.red << 16) | (c.fg.rgb.green << 8) | c.fg.rgb.blue, 0xFFFF55);  // yellow
    EXPECT_EQ((c.bg.rgb.red << 16) | (c.bg.rgb.green << 8) | c.bg.rgb.blue, 0xAA5500);  // brown
}

TEST(TerminalRenderer, SendsOnlyTheCellsThatChanged) {
    Screen s;
    for (int col = 1; col <= 80; ++col) s.Put(col, 5, "═"_cp862.data[0], 0x1F);
    ScreenRenderer r;
    Vt vt;
    vt.Write(r.Frame(s.cells, 25, false, kHidden));
    EXPECT_EQ(r.Frame(s.cells, 25, false, kHidden), "");  // nothing changed, nothing sent

    s.Put(40, 12, 'X', 0x4E);
    std::string one = r.Frame(s.cells, 25, false, kHidden);
    EXPECT_EQ(one, "\x1b[12;40H\x1b[93;41mX");
    vt.Write(one);
    EXPECT_EQ(vt.Char(40, 12), U'X');
    EXPECT_EQ(vt.Fg(40, 12), Ansi(14));
    EXPECT_EQ(vt.Char(41, 12), U' ');
    EXPECT_EQ(vt.Char(10, 5), U'═');

    // Two changes close together go as one run; far apart, as two.
    s.Put(10, 5, 'a', 0x1F);
    s.Put(12, 5, 'b', 0x1F);
    s.Put(70, 5, 'c', 0x1F);
    std::string three = r.Frame(s.cells, 25, false, kHidden);
    EXPECT_EQ(three, "\x1b[5;10H\x1b[97;44ma═b\x1b[5;70Hc");
    vt.Write(three);
    EXPECT_EQ(vt.Char(11, 5), U'═');
    EXPECT_EQ(vt.Char(12, 5), U'b');

    // A blank whose foreground alone changed looks the same: not sent.
    s.Put(1, 20, ' ', 0x0E);
    EXPECT_EQ(r.Frame(s.cells, 25, false, kHidden), "");
}

TEST(TerminalRenderer, CursorPositionShapeAndVisibility) {
    Screen s;
    ScreenRenderer r;
    Vt vt;
    vt.Write(r.Frame(s.cells, 25, false, {7, 3, CursorShape::Underline}));
    EXPECT_EQ(vt.Cursor(), std::make_pair(7, 3));
    EXPECT_EQ(vt.shape, VTERM_PROP_CURSORSHAPE_UNDERLINE);
    EXPECT_TRUE(vt.visible);

    std::string moveOnly = r.Frame(s.cells, 25, false, {8, 3, CursorShape::Underline});
    EXPECT_EQ(moveOnly, "\x1b[3;8H");
    vt.Write(moveOnly);
    vt.Write(r.Frame(s.cells, 25, false, {8, 3, ShapeFromScanLines(0, 16)}));
    EXPECT_EQ(vt.shape, VTERM_PROP_CURSORSHAPE_BLOCK);
    vt.Write(r.Frame(s.cells, 25, false, {8, 3, ShapeFromScanLines(0x20, 0)}));
    EXPECT_FALSE(vt.visible);
    EXPECT_EQ(ShapeFromScanLines(6, 7), CursorShape::Underline);
    EXPECT_EQ(ShapeFromScanLines(1, 16), CursorShape::Block);

    // While cells are drawn the cursor is hidden, then shown where it belongs.
    vt.Write(r.Frame(s.cells, 25, false, {8, 3, CursorShape::Block}));
    EXPECT_TRUE(vt.visible);
    s.Put(1, 1, 'z', 0x07);
    std::string frame = r.Frame(s.cells, 25, false, {8, 3, CursorShape::Block});
    EXPECT_EQ(frame.rfind("\x1b[?25l", 0), 0u);
    vt.Write(frame);
    EXPECT_TRUE(vt.visible);
    EXPECT_EQ(vt.Cursor(), std::make_pair(8, 3));
}

TEST(TerminalRenderer, SynchronizedFramesAndRepaintAfterInvalidate) {
    Screen s;
    ScreenRenderer r(TerminalCaps{false, true, false});
    std::string first = r.Frame(s.cells, 25, false, {1, 1, CursorShape::Underline});
    EXPECT_EQ(first.rfind("\x1b[?2026h", 0), 0u);
    EXPECT_EQ(first.substr(first.size() - 8), "\x1b[?2026l");
    EXPECT_EQ(first.find("\x1b[?25l"), std::string::npos);
    EXPECT_NE(first.find("\x1b[2J"), std::string::npos);
    EXPECT_EQ(r.Frame(s.cells, 25, false, {1, 1, CursorShape::Underline}), "");
    r.Invalidate();
    EXPECT_EQ(r.Frame(s.cells, 25, false, {1, 1, CursorShape::Underline}).size(), first.size());
}

TEST(TerminalRenderer, EnlargeRequestThenFullRepaint) {
    Screen s;
    ScreenRenderer r;
    r.Frame(s.cells, 25, false, kHidden);
    Vt vt(20, 60);
    std::string request = r.EnlargeRequest(60, 20, 80, 25);
    vt.Write(request);
    std::string text;
    for (int row = 1; row <= 3; ++row) {
        for (int col = 1; col <= 60; ++col) {
            char32_t c = vt.Char(col, row);
            text += c ? char(c) : ' ';
        }
        text += '|';
    }
    EXPECT_NE(text.find("at least 80 x 25"), std::string::npos) << text;
    EXPECT_NE(text.find("this one is 60 x 20"), std::string::npos) << text;
    EXPECT_NE(text.find("enlarge"), std::string::npos) << text;
    EXPECT_NE(r.Frame(s.cells, 25, false, kHidden).find("\x1b[2J"), std::string::npos);
}

TEST(TerminalRenderer, GraphicsModeAsHalfBlocks) {
    std::vector<uint8_t> pixels(64000, 0);
    std::array<std::array<uint8_t, 3>, 256> palette{};
    palette[200] = {63, 63, 63};
    pixels[size_t(0) * 320 + 1] = 200;    // a star in the top half of cell (1,1)
    pixels[size_t(6) * 320 + 318] = 200;  // one in the bottom half of cell (80,1)
    std::vector<uint8_t> cells;
    ScreenRenderer::GraphicsToCells(pixels, palette, 25, cells);
    ASSERT_EQ(cells.size(), 25u * 160);
    EXPECT_EQ(cells[0], 0xDF);
    EXPECT_EQ(cells[1], 0x0F);
    EXPECT_EQ(cells[79 * 2 + 1], 0xF0);
    EXPECT_EQ(cells[2 * 160 + 1], 0x00);
}

TEST(TerminalModes, EverythingSwitchedOnIsUndoneOnLeaving) {
    TerminalModes m;
    m.kittyFlags = 29;
    m.mouse = true;
    m.tmux = true;
    Vt vt;
    vt.Write(EnterSequence(m) + BidiSequence(m) + KeyboardSequence(m) + MouseOnSequence());
    EXPECT_TRUE(vt.altscreen);
    EXPECT_NE(vt.mouse, 0);
    std::string leave = LeaveSequence(m);
    vt.Write(leave);
    EXPECT_FALSE(vt.altscreen);
    EXPECT_EQ(vt.mouse, 0);
    EXPECT_TRUE(vt.visible);

    // Kitty flags are popped on the alternate screen, before leaving it;
    // BiDi goes back on once the normal screen is back.
    size_t screen = leave.find("\x1b[?1049l");
    ASSERT_NE(screen, std::string::npos);
    EXPECT_LT(leave.find("\x1b[<u"), screen);
    EXPECT_GT(leave.find("\x1b[8h"), screen);
    for (const char* s : {"\x1b[?2004l", "\x1b>", "\x1b[?25h", "\x1b[0 q", "\x1b[?7h", "\x1b[?1036r",
                          "\x1bPtmux;\x1b\x1b[8h\x1b\\", "\x1b[?1000l", "\x1b[?1006l"})
        EXPECT_NE(leave.find(s), std::string::npos) << s + 1;
    EXPECT_EQ(leave.find("\x1b[>4m"), std::string::npos);

    TerminalModes xterm;
    xterm.modifyOtherKeys = true;
    std::string plain = LeaveSequence(xterm);
    EXPECT_NE(plain.find("\x1b[>4m"), std::string::npos);
    EXPECT_EQ(plain.find("\x1b[<u"), std::string::npos);
    EXPECT_EQ(plain.find("\x1b[?1000l"), std::string::npos);
    EXPECT_NE(EnterSequence(xterm).find("\x1b[8l"), std::string::npos);
}

}  // namespace
}  // namespace qm::term
