// The renderer's bytes, read back through libvterm as cells, colours and
// cursor, and the mode sequences a terminal is left with.
#include <gtest/gtest.h>
#include <vterm.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/cp862.h"
#include "platform/machine.h"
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
            if (prop == VTERM_PROP_CURSORBLINK) self->blink = val->boolean;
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
        // Callers count columns and rows from 1, as escape sequences do; libvterm counts from 0.
        vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
        return cell;
    }
    // A blank as a space: libvterm keeps an erased cell as no character.
    char32_t Char(int col, int row) const {
        char32_t c = Cell(col, row).chars[0];
        return c ? c : U' ';
    }
    int Fg(int col, int row) const { return Index(Cell(col, row).fg); }
    int Bg(int col, int row) const { return Index(Cell(col, row).bg); }
    std::pair<int, int> Cursor() const {
        VTermPos p;
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &p);
        return {p.col + 1, p.row + 1};
    }
    // A colour that is not a palette index, such as a true colour, gives -1.
    static int Index(const VTermColor& c) { return VTERM_COLOR_IS_INDEXED(&c) ? c.indexed.idx : -1; }

    int shape = 0;
    bool blink = true;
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
    // DOS has blue in bit 0 and red in bit 2, ANSI the other way round, so the table swaps these
    // two bits. Bit 3, bright, keeps its place: yellow, 14, becomes 8 + order[6] = 11.
    static const int order[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return (c & 8) + order[c & 7];
}

struct Screen {
    // 25 rows of 80 cells, each a character byte followed by its attribute byte, as in VGA text
    // memory.
    std::vector<uint8_t> cells = std::vector<uint8_t>(25 * 160);
    Screen() {
        for (size_t i = 0; i < cells.size(); i += 2) {
            cells[i] = ' ';
            cells[i + 1] = 0x07;
        }
    }
    void Put(int col, int row, uint8_t ch, uint8_t attr) {
        // Column 40 of row 12 is at 11 * 160 + 39 * 2 = 1838, and its attribute at 1839.
        cells[size_t((row - 1) * 160 + (col - 1) * 2)] = ch;
        cells[size_t((row - 1) * 160 + (col - 1) * 2 + 1)] = attr;
    }
};

// A hidden cursor does not have to be put back after drawing, so tests that compare exact bytes
// see just the drawing.
const CursorState kHidden{1, 1, CursorShape::Hidden};

TEST(TerminalRenderer, EveryCp862ByteShowsItsGlyphAndControlBytesOnlyMoveTheCursor) {
    Screen s;
    for (int b = 0; b < 256; ++b) s.Put(b % 64 + 1, b / 64 + 1, uint8_t(b), 0x1F);
    ScreenRenderer r;
    std::string frame = r.Frame(s.cells, 25, false, kHidden);
    // Control bytes only as escapes and cursor moves (CR, LF, BS): the
    // glyphs of CP862's control range go as their Unicode characters.
    for (unsigned char c : frame) EXPECT_TRUE(c >= 0x20 || c == 0x1B || c == '\r' || c == '\n' || c == '\b') << int(c);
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
    // The low half of an attribute is the foreground. With blinking off, the high half is one of
    // 16 backgrounds: 0xF1 is 1 on 15. With it on, bit 7 blinks and three bits are left: 0x9E is
    // 14 on 1, blinking.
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
            // An attribute with bit 7 set means different things in the two modes, so it is
            // checked in its own mode only; the others have to look the same in both.
            if (c.blink != blink && (c.attr & 0x80)) continue;
            int col = int(i) * 2 + 1;
            EXPECT_EQ(vt.Fg(col, 3), Ansi(c.fg)) << std::hex << int(c.attr);
            EXPECT_EQ(vt.Bg(col, 3), Ansi(c.bg)) << std::hex << int(c.attr);
            EXPECT_EQ(bool(vt.Cell(col, 3).attrs.blink), c.blinking) << std::hex << int(c.attr);
            // Brightness has to come from the palette index, 8 to 15, and not from the bold
            // attribute.
            EXPECT_FALSE(vt.Cell(col, 3).attrs.bold);
        }
    }
}

TEST(TerminalRenderer, TrueColourUsesTheVgaPalette) {
    Screen s;
    // The background is colour 6, which the VGA palette shows as brown: its green is 0x55, half of
    // the 0xAA that a plain mix of red and green would have.
    s.Put(1, 1, 'x', 0x6E);
    ScreenRenderer r(TerminalCaps{true, false, false});
    Vt vt;
    vt.Write(r.Frame(s.cells, 25, false, kHidden));
    VTermScreenCell c = vt.Cell(1, 1);
    ASSERT_TRUE(VTERM_COLOR_IS_RGB(&c.fg));
    EXPECT_EQ((c.fg.rgb.red << 16) | (c.fg.rgb.green << 8) | c.fg.rgb.blue, 0xFFFF55);  // yellow
    EXPECT_EQ((c.bg.rgb.red << 16) | (c.bg.rgb.green << 8) | c.bg.rgb.blue, 0xAA5500);  // brown
}

// Colours 16-255 as xterm, VTE, Konsole and mlterm draw them (libvterm's
// own cube has other levels).
uint32_t XtermPalette(int index) {
    if (index >= 232) {
        uint32_t v = uint32_t(8 + 10 * (index - 232));
        return v << 16 | v << 8 | v;
    }
    static const uint32_t kLevel[6] = {0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF};
    int i = index - 16;
    return kLevel[i / 36] << 16 | kLevel[i / 6 % 6] << 8 | kLevel[i % 6];
}

// Where the terminal draws the 256-colour palette, each VGA colour is the
// palette's nearest (its 16 base colours are the terminal's own), at a few
// bytes more than the 16-colour codes.
TEST(TerminalRenderer, PaletteCodesAreTheNearestOfTheVgaColours) {
    Screen s;
    for (int c = 0; c < 16; ++c) s.Put(c + 1, 1, 'x', uint8_t(c | (15 - c) << 4));
    TerminalCaps caps;
    caps.palette256 = true;
    ScreenRenderer r(caps);
    Vt vt;
    const std::string frame = r.Frame(s.cells, 25, false, kHidden);
    vt.Write(frame);
    auto near = [](uint32_t got, uint32_t want) {
        for (int shift : {0, 8, 16}) {
            int d = int(got >> shift & 0xFF) - int(want >> shift & 0xFF);
            if (d < -10 || d > 10) return false;
        }
        return true;
    };
    for (int c = 0; c < 16; ++c) {
        VTermScreenCell cell = vt.Cell(c + 1, 1);
        const int fg = Vt::Index(cell.fg), bg = Vt::Index(cell.bg);
        ASSERT_GE(fg, 16) << "a base colour for " << c;
        ASSERT_GE(bg, 16) << "a base colour for " << 15 - c;
        EXPECT_TRUE(near(XtermPalette(fg), kVgaColours[size_t(c)])) << c << " as " << fg;
        EXPECT_TRUE(near(XtermPalette(bg), kVgaColours[size_t(15 - c)])) << 15 - c << " as " << bg;
    }
}

TEST(TerminalRenderer, SendsOnlyTheCellsThatChanged) {
    Screen s;
    for (int col = 1; col <= kColumns; ++col) s.Put(col, 5, "═"_cp862.data[0], 0x1F);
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
    EXPECT_EQ(three, "\x1b[5;10H\x1b[97;44ma═b\x1b[70Gc");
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
    EXPECT_EQ(moveOnly, "\x1b[C");
    vt.Write(moveOnly);
    vt.Write(r.Frame(s.cells, 25, false, {8, 3, ShapeFromScanLines(0, 16)}));
    EXPECT_EQ(vt.shape, VTERM_PROP_CURSORSHAPE_BLOCK);
    vt.Write(r.Frame(s.cells, 25, false, {8, 3, ShapeFromScanLines(0x20, 0)}));
    EXPECT_FALSE(vt.visible);
    EXPECT_EQ(ShapeFromScanLines(6, 7), CursorShape::Underline);
    EXPECT_EQ(ShapeFromScanLines(1, 16), CursorShape::Block);

    // While a large frame is drawn the cursor is hidden, then shown where it
    // belongs; a small one reaches the terminal at once and leaves it on.
    vt.Write(r.Frame(s.cells, 25, false, {8, 3, CursorShape::Block}));
    EXPECT_TRUE(vt.visible);
    s.Put(1, 1, 'z', 0x07);
    std::string small = r.Frame(s.cells, 25, false, {8, 3, CursorShape::Block});
    EXPECT_EQ(small.find("\x1b[?25l"), std::string::npos);
    vt.Write(small);
    for (int row = 1; row <= 25; ++row)
        for (int col = 1; col <= kColumns; ++col) s.Put(col, row, uint8_t('a' + (row + col) % 26), uint8_t(row));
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
    // The closing sequence is 8 bytes long and has to be the very end of the frame, since the
    // terminal may hold back the picture until it comes.
    EXPECT_EQ(first.substr(first.size() - 8), "\x1b[?2026l");
    // A synchronized frame appears at once, so the cursor does not have to be hidden while it is
    // drawn.
    EXPECT_EQ(first.find("\x1b[?25l"), std::string::npos);
    EXPECT_NE(first.find("\x1b[2J"), std::string::npos);
    // An unchanged frame is empty even here: the pair of synchronizing sequences is not sent
    // around nothing.
    EXPECT_EQ(r.Frame(s.cells, 25, false, {1, 1, CursorShape::Underline}), "");
    r.Invalidate();
    // After Invalidate() the renderer no longer relies on what it sent, so the same cells cost as
    // much as the first time.
    EXPECT_EQ(r.Frame(s.cells, 25, false, {1, 1, CursorShape::Underline}).size(), first.size());
}

TEST(TerminalRenderer, EnlargeRequestThenFullRepaint) {
    Screen s;
    ScreenRenderer r;
    // The renderer now remembers this frame. The same cells are asked for again at the end, which
    // would give an empty string if the request did not make it forget them.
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
        // The mark between rows keeps a phrase from being found across a line break, so each one
        // has to fit on a single row of the small terminal.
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
    // Palette entries have 6 bits to a colour, so 63 is full intensity.
    palette[200] = {63, 63, 63};
    // 320 x 200 pixels on 80 x 25 cells make a cell 4 pixels wide and 8 high, and each half 4 x 4.
    // Pixel (1, 0) is in the top half of the first cell; pixel (318, 6) has 318 / 4 = 79 and lies
    // in the bottom half of the last.
    pixels[size_t(0) * 320 + 1] = 200;    // a star in the top half of cell (1,1)
    pixels[size_t(6) * 320 + 318] = 200;  // one in the bottom half of cell (80,1)
    std::vector<uint8_t> cells;
    ScreenRenderer::GraphicsToCells(pixels, palette, 25, cells);
    ASSERT_EQ(cells.size(), 25u * 160);
    // The upper half block shows the top half in the foreground and the bottom half in the
    // background. A star above is thus 0x0F and one below 0xF0. One lit pixel is enough to light
    // its half.
    EXPECT_EQ(cells[0], 0xDF);
    EXPECT_EQ(cells[1], 0x0F);
    EXPECT_EQ(cells[79 * 2 + 1], 0xF0);
    EXPECT_EQ(cells[2 * 160 + 1], 0x00);
}

// An editor-like frame: title and ruler rows, document lines from `top`
// (marked lines highlighted), a status row with the line number; with a
// scroll bar, column 80 of the text rows shows where `top` is.
struct Edit {
    Edit() = default;
    Edit(int l, int c, int e, std::string i, int c2 = -1, int e2 = 0, std::string i2 = {})
        : line(l), column(c), erase(e), insert(std::move(i)), column2(c2), erase2(e2), insert2(std::move(i2)) {}
    int line = -1, column = 0, erase = 0;  // on document line `line`: `erase` cells at `column` go,
    std::string insert;                    // then `insert` comes in
    // Done first: `erase2` cells at `column2` go and `insert2` comes in (Hebrew typing moves the
    // text left of the cursor: a blank goes at its left end, the letter comes in at the cursor).
    int column2 = -1, erase2 = 0;
    std::string insert2;
};

std::vector<uint8_t> EditorFrame(const std::vector<int>& lines, int top, int rows, const std::vector<int>& marked = {},
                                 bool scrollBar = false, const Edit& edit = {}) {
    std::vector<uint8_t> v(size_t(rows) * 160);
    auto put = [&](int row, const std::string& text, uint8_t attr) {
        for (int c = 0; c < 80; ++c) {
            v[size_t(row * 160 + c * 2)] = c < int(text.size()) ? uint8_t(text[size_t(c)]) : ' ';
            v[size_t(row * 160 + c * 2 + 1)] = attr;
        }
    };
    put(0, " Quillmaster   golded.msg   " + std::to_string(lines.size()) + " lines", 0x70);
    std::string ruler;
    for (int c = 1; c <= 80; ++c) ruler += c % 10 ? (c % 5 ? char(0xFA) : '+') : char('0' + c / 10 % 10);
    put(1, ruler, 0x13);
    for (int row = 2; row < rows - 1; ++row) {
        size_t i = size_t(top + row - 2);
        if (i >= lines.size()) {
            put(row, "", 0x17);
            continue;
        }
        int n = lines[i];
        std::string num = std::to_string(n), text;
        uint8_t attr = 0x1E;
        switch (n % 5) {
            case 0: text = " JD> quoted text of line " + num + " from the earlier message"; attr = 0x1B; break;
            case 1: text = std::string(30, ' ') + Utf8ToCp862("םולש הז והשמ בותכש ") + num; attr = 0x1F; break;
            case 2: attr = 0x17; break;  // blank lines, all alike
            case 3: text = "Reply " + num + " \xCD\xCD\xCD\xCD boxed \xBA " + num; break;
            default: text = std::string(80, char('a' + n % 26)); text.replace(0, num.size(), num); attr = 0x1A;
        }
        if (std::find(marked.begin(), marked.end(), int(i)) != marked.end()) attr = 0x70;
        if (int(i) == edit.line) {
            text.resize(std::max({text.size(), size_t(edit.column), size_t(edit.column2 + 1)}), ' ');
            if (edit.column2 >= 0) {
                text.erase(size_t(edit.column2), size_t(edit.erase2));
                text.insert(size_t(edit.column2), edit.insert2);
            }
            text.erase(size_t(edit.column), size_t(edit.erase));
            text.insert(size_t(edit.column), edit.insert);
        }
        put(row, text, attr);
    }
    put(rows - 1, " Line " + std::to_string(top + 1) + "  Col 1   12:34", 0x30);
    if (scrollBar) {
        int thumb = 3 + top * (rows - 6) / int(lines.size());
        for (int row = 2; row < rows - 1; ++row) {
            uint8_t ch = row == 2 ? 0x18 : row == rows - 2 ? 0x19 : row == thumb ? 0xDB : 0xB0;
            v[size_t(row * 160 + 79 * 2)] = ch;
            v[size_t(row * 160 + 79 * 2 + 1)] = 0x13;
        }
    }
    return v;
}

// libvterm's screen after `bytes`, compared with another one cell by cell as
// a user sees it: glyph, background, and foreground and blinking of glyphs.
std::string Difference(const Vt& a, const Vt& b, int rows) {
    for (int row = 1; row <= rows; ++row)
        for (int col = 1; col <= 80; ++col) {
            VTermScreenCell x = a.Cell(col, row), y = b.Cell(col, row);
            char32_t cx = a.Char(col, row), cy = b.Char(col, row);
            // The foreground of a blank cannot be seen, and the renderer may leave it out, so it
            // is compared for visible glyphs only. A no-break space counts as a blank here.
            bool glyph = cx != U' ' && cx != 0xA0;
            if (cx != cy || Vt::Index(x.bg) != Vt::Index(y.bg) ||
                (glyph && (Vt::Index(x.fg) != Vt::Index(y.fg) || x.attrs.blink != y.attrs.blink)))
                return "row " + std::to_string(row) + " col " + std::to_string(col);
        }
    if (a.Cursor() != b.Cursor()) return "cursor";
    return "";
}

std::vector<int> Numbers(int count) {
    std::vector<int> v(static_cast<size_t>(count));
    // Position i holds number i + 1, so a document line's position is one less than the number it
    // shows.
    for (int i = 0; i < count; ++i) v[size_t(i)] = i + 1;
    return v;
}

TEST(TerminalRenderer, MovedRowsEndAsAFullRepaintWouldShowThem) {
    struct Step {
        Step(std::vector<int> l, int t, int r, std::vector<int> m, bool bar = false, Edit e = {})
            : lines(std::move(l)), top(t), rows(r), marked(std::move(m)), scrollBar(bar), edit(std::move(e)) {}
        std::vector<int> lines;
        int top, rows;
        std::vector<int> marked;
        bool scrollBar;
        Edit edit;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;  // the first is shown, then each follows
        size_t maxBytes;          // for the last step, all capabilities on
    };
    const std::vector<int> doc = Numbers(300);
    auto inserted = doc, deleted = doc, moved = doc;
    inserted.insert(inserted.begin() + 60, 1000);
    deleted.erase(deleted.begin() + 60);
    moved.erase(moved.begin() + 52, moved.begin() + 55);
    moved.insert(moved.begin() + 61, doc.begin() + 52, doc.begin() + 55);
    // A new row costs at most about 200 bytes (Hebrew is two bytes a glyph); a
    // repaint of the 22 text rows is some 1200.
    const Case cases[] = {
        {"scroll up by one", {{doc, 50, 25, {}}, {doc, 51, 25, {}}}, 200},
        {"scroll up by five", {{doc, 50, 25, {}}, {doc, 55, 25, {}}}, 600},
        {"scroll down by one", {{doc, 50, 25, {}}, {doc, 49, 25, {}}}, 200},
        {"scroll down by seven", {{doc, 50, 25, {}}, {doc, 43, 25, {}}}, 1000},
        {"insert in mid-screen", {{doc, 50, 25, {}}, {inserted, 50, 25, {}}}, 250},
        {"delete in mid-screen", {{doc, 50, 25, {}}, {deleted, 50, 25, {}}}, 250},
        {"a block moved down", {{doc, 50, 25, {}}, {moved, 50, 25, {}}}, 500},
        {"a block moved up", {{moved, 50, 25, {}}, {doc, 50, 25, {}}}, 500},
        {"colour only", {{doc, 50, 25, {}}, {doc, 50, 25, {54, 55, 56, 57}}}, 400},
        {"marked block scrolled", {{doc, 50, 25, {60, 61}}, {doc, 52, 25, {60, 61}}}, 600},
        {"page down", {{doc, 50, 25, {}}, {doc, 72, 25, {}}}, 2000},
        {"50 rows, scroll up by one", {{doc, 50, 50, {}}, {doc, 51, 50, {}}}, 200},
        {"50 rows, insert", {{doc, 50, 50, {}}, {inserted, 50, 50, {}}}, 250},
        {"50 rows, scroll down by twenty", {{doc, 50, 50, {}}, {doc, 30, 50, {}}}, 2000},
        {"resize in between", {{doc, 50, 25, {}}, {doc, 51, 50, {}}, {doc, 52, 50, {}}, {doc, 53, 25, {}},
                               {doc, 54, 25, {}}}, 300},
        {"top reached", {{doc, 3, 25, {}}, {doc, 0, 25, {}}}, 800},
        {"scroll bar beside the text", {{doc, 50, 25, {}, true}, {doc, 51, 25, {}, true}}, 200},
        {"scroll bar, down then up", {{doc, 50, 25, {}, true}, {doc, 51, 25, {}, true}, {doc, 52, 25, {}, true},
                                      {doc, 51, 25, {}, true}, {doc, 50, 25, {}, true}}, 200},
        {"scroll bar, one page", {{doc, 50, 25, {}, true}, {doc, 71, 25, {}, true}}, 2000},
        // The status line (outside the region) comes before the colours change for erasing:
        // 144 bytes when it came after.
        {"scroll bar, line by line", {{doc, 50, 25, {}, true}, {doc, 51, 25, {}, true}, {doc, 52, 25, {}, true},
                                      {doc, 53, 25, {}, true}}, 130},
        {"a character typed mid-row", {{doc, 50, 25, {}, true, {54, 9, 0, "x"}},
                                       {doc, 50, 25, {}, true, {54, 9, 0, "xy"}}}, 60},
        {"characters deleted mid-row", {{doc, 50, 25, {}, true, {56, 5, 0, ""}},
                                        {doc, 50, 25, {}, true, {56, 5, 3, ""}}}, 60},
        {"a Hebrew character typed", {{doc, 50, 25, {}, true, {55, 40, 0, ""}},
                                      {doc, 50, 25, {}, true, {55, 40, 0, "\x90"}}}, 40},
        // Line 56 holds Hebrew from column 31 to 51: a letter typed before its 15th cell moves
        // the 14 cells before it left, one deleted takes them back to the right.
        {"a Hebrew character typed mid-line", {{doc, 50, 25, {}, true, {}},
                                               {doc, 50, 25, {}, true, {55, 43, 0, "\x90", 29, 1, ""}}}, 40},
        {"a Hebrew character typed, no scroll bar", {{doc, 50, 25, {}, false, {55, 43, 0, "\x91", 29, 1, ""}},
                                                     {doc, 50, 25, {}, false, {55, 42, 0, "\x92\x91", 28, 2, ""}}}, 40},
        {"a Hebrew character deleted mid-line", {{doc, 50, 25, {}, true, {}},
                                                 {doc, 50, 25, {}, true, {55, 43, 1, "", 29, 0, " "}}}, 40},
        // The deletion's shifts come after the row that loses its mark: the blank they bring in
        // then takes that row's colours, the ones it needs.
        {"a Hebrew character deleted beside a row that loses its mark",
         {{doc, 50, 25, {57}, true, {}}, {doc, 50, 25, {}, true, {55, 43, 1, "", 29, 0, " "}}}, 200},
        {"Hebrew typed at the left end of a line", {{doc, 50, 25, {}, true, {}},
                                                    {doc, 50, 25, {}, true, {55, 29, 1, "\x93"}}}, 60},
        {"a word typed over the right edge", {{doc, 50, 25, {}, false, {53, 2, 0, ""}},
                                              {doc, 50, 25, {}, false, {53, 2, 0, "words "}}}, 120},
        {"end reached", {{doc, 280, 25, {}}, {doc, 285, 25, {}}}, 800},
        // Cells down the last column, each after a pending wrap: a line feed there would not
        // cancel it.
        {"the thumb moves up the scroll bar", {{doc, 50, 25, {}, true}, {Numbers(600), 50, 25, {}, true}}, 60},
        // Rows highlighted across the foot of the scrolling region the scroll left set: a line
        // feed at its bottom margin would scroll it.
        {"rows highlighted across the region's foot", {{doc, 50, 25, {}, true}, {doc, 51, 25, {}, true},
                                                      {doc, 51, 25, {70, 71, 72}, true}}, 400},
    };
    struct Variant { const char* name; TerminalCaps caps; bool blink; int columns; };
    const Variant variants[] = {
        {"all on, 80 columns", {}, false, 80},
        {"all on, width not known", {}, false, 0},
        {"no background erase, 80 columns", {false, false, false, false, true}, false, 80},
        {"no row moves", {false, false, false, true, false}, false, 80},
        {"synchronized, true colour, blinking", {true, true, false, true, true}, true, 80},
    };
    for (const Variant& variant : variants) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(variant.name) + ": " + c.name);
            ScreenRenderer r(variant.caps);
            r.SetTerminalColumns(variant.columns);
            Vt vt(50, 80);
            size_t bytes = 0;
            for (size_t i = 0; i < c.steps.size(); ++i) {
                const Step& s = c.steps[i];
                CursorState cursor{5 + int(i), 3 + int(i), CursorShape::Underline};
                std::vector<uint8_t> cells = EditorFrame(s.lines, s.top, s.rows, s.marked, s.scrollBar, s.edit);
                std::string frame = r.Frame(cells, s.rows, variant.blink, cursor);
                bytes = frame.size();
                vt.Write(frame);
                ScreenRenderer fresh(variant.caps);
                Vt full(50, 80);
                full.Write(fresh.Frame(cells, s.rows, variant.blink, cursor));
                EXPECT_EQ(Difference(vt, full, 50), "") << "step " << i;
            }
            if (variant.caps.scrollRows && variant.caps.backgroundErase && !variant.caps.truecolor && variant.columns) {
                EXPECT_LE(bytes, c.maxBytes);
            }
        }
    }
}

// The colours set for the blank row a move brings in name a foreground
// too, the one the text written next needs: after the status line (painted
// first, in the colours the terminal has) one colour change serves the
// erasing and the text.
TEST(TerminalRenderer, TheForegroundAfterARowMoveJoinsItsEraseColours) {
    auto screen = [](int first) {
        Screen s;
        std::string status = "Line " + std::to_string(first);
        for (int c = 1; c <= kColumns; ++c) {
            s.Put(c, 1, c <= int(status.size()) ? uint8_t(status[size_t(c - 1)]) : ' ', 0x4E);
            s.Put(c, 25, ' ', 0x4E);
        }
        for (int row = 2; row <= 24; ++row) {
            const int n = first + row;
            std::string text = "text of line " + std::to_string(n) + " " + std::string(size_t(30 + n % 7 * 5), char('a' + n % 26));
            for (int c = 1; c <= int(text.size()); ++c) s.Put(c, row, uint8_t(text[size_t(c - 1)]), 0x03);
        }
        return s;
    };
    const CursorState cursor{1, 24, CursorShape::Underline};
    for (TerminalCaps caps : {TerminalCaps{}, TerminalCaps{false, false, false, true, true, true}}) {
        ScreenRenderer r(caps);
        r.SetTerminalColumns(80);
        Vt vt(25, 80);
        vt.Write(r.Frame(screen(10).cells, 25, false, cursor));
        for (int first = 11; first <= 13; ++first) {
            SCOPED_TRACE("line " + std::to_string(first));
            const Screen next = screen(first);
            std::string frame = r.Frame(next.cells, 25, false, cursor);
            vt.Write(frame);
            ScreenRenderer fresh(caps);
            Vt full(25, 80);
            full.Write(fresh.Frame(next.cells, 25, false, cursor));
            EXPECT_EQ(Difference(vt, full, 25), "");
            ASSERT_NE(frame.find("\x1b[M"), std::string::npos);
            size_t colours = 0;
            for (size_t i = frame.find("\x1b["); i != std::string::npos; i = frame.find("\x1b[", i + 1))
                colours += frame[frame.find_first_not_of("0123456789;", i + 2)] == 'm';
            // The status line's colours are the terminal's at the start; the text's at the end.
            // Setting the region put the cursor home: a line feed reaches its top.
            if (first == 11) {
                EXPECT_NE(frame.find("r\n\x1b[M"), std::string::npos) << frame;
                EXPECT_EQ(colours, 1u) << frame;
            } else {
                EXPECT_LE(colours, 2u) << frame;
            }
        }
    }
}

// A typed letter changes cells of three colours far apart: the column on the
// top line, the two ruler marks and the letter. Cells of one colour follow
// each other whatever their rows, so each colour is set about once a key.
TEST(TerminalRenderer, TypingSetsEachColourAboutOnceAKey) {
    auto screen = [](int column, const std::string& typed) {
        Screen s;
        std::string top = "Col " + std::to_string(column);
        for (int c = 1; c <= kColumns; ++c) s.Put(c, 1, c >= 63 && c < 63 + int(top.size()) ? uint8_t(top[size_t(c - 63)]) : ' ', 0x4E);
        for (int c = 1; c <= kColumns; ++c) s.Put(c, 2, '-', c == column ? 0x04 : 0x4E);
        std::string line = "Some text already there, then " + typed;
        for (int c = 1; c <= int(line.size()); ++c) s.Put(c, 10, uint8_t(line[size_t(c - 1)]), 0x03);
        return s;
    };
    // Row by row, with colours set as the rows come, the ten keys took 471 and 751 bytes; in
    // the order cheapest for each frame alone, 396 and 571, since a frame that ends in the
    // ruler mark's colours saves a byte and leaves the next letter a colour change more.
    const std::pair<bool, size_t> cases[] = {{false, 385}, {true, 555}};
    for (auto [palette, maxBytes] : cases) {
        SCOPED_TRACE(palette ? "256 colours" : "16 colours");
        TerminalCaps caps;
        caps.palette256 = palette;
        ScreenRenderer r(caps);
        r.SetTerminalColumns(kColumns);
        Vt vt;
        std::string typed;
        vt.Write(r.Frame(screen(31, typed).cells, 25, false, {31, 10, CursorShape::Underline}));
        size_t bytes = 0;
        for (int key = 0; key < 10; ++key) {
            typed += char('a' + key);
            const int column = 31 + int(typed.size());
            const Screen s = screen(column, typed);
            const CursorState cursor{column, 10, CursorShape::Underline};
            const std::string frame = r.Frame(s.cells, 25, false, cursor);
            bytes += frame.size();
            vt.Write(frame);
            ScreenRenderer fresh(caps);
            Vt full;
            full.Write(fresh.Frame(s.cells, 25, false, cursor));
            ASSERT_EQ(Difference(vt, full, 25), "") << "key " << key;
        }
        EXPECT_LE(bytes, maxBytes);
    }
}

TEST(TerminalRenderer, RandomEditsEndAsAFullRepaintWouldShowThem) {
    // Rows shifted by random amounts within random regions, cells and colours
    // changed here and there: after each frame the terminal shows the frame.
    uint32_t seed = 15;
    auto next = [&](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    for (int rows : {25, 50}) {
        SCOPED_TRACE(rows);
        std::vector<uint8_t> cells = EditorFrame(Numbers(400), 100, rows);
        ScreenRenderer r;
        r.SetTerminalColumns(rows == 25 ? 80 : 0);
        Vt vt(50, 80);
        for (int step = 0; step < 300; ++step) {
            int top = int(next(uint32_t(rows - 1))), bottom = top + 1 + int(next(uint32_t(rows - top - 1)));
            int k = 1 + int(next(uint32_t(bottom - top)));
            auto row = [&](int i) { return cells.begin() + long(i) * 160; };
            if (next(2)) std::rotate(row(top), row(top + k), row(bottom + 1));
            else std::rotate(row(top), row(bottom + 1 - k), row(bottom + 1));
            for (int n = int(next(3)); n > 0; --n) {  // cells of a row shifted along it
                auto cell = [&](int i) { return cells.begin() + long(i) * 2; };
                int at = int(next(uint32_t(rows))) * 80, from = at + int(next(70)), to = from + 2 + int(next(uint32_t(at + 80 - from - 1)));
                int by = 1 + int(next(uint32_t(std::min(8, to - from - 1))));
                if (next(2)) std::rotate(cell(from), cell(from + by), cell(to));
                else std::rotate(cell(from), cell(to - by), cell(to));
            }
            for (int n = int(next(3)); n > 0; --n) {  // Hebrew typed or deleted in mid-line
                auto cell = [&](int i) { return cells.begin() + long(i) * 2; };
                int at = int(next(uint32_t(rows))) * 80, left = at + int(next(60)), cursor = left + 2 + int(next(18));
                if (next(2)) {  // the cells left of the cursor move left, a letter comes in at it
                    std::rotate(cell(left), cell(left + 1), cell(cursor + 1));
                    *cell(cursor) = uint8_t(0x80 + next(27));
                } else {  // the letter at the cursor goes, those left of it move right
                    std::rotate(cell(left), cell(cursor), cell(cursor + 1));
                    *cell(left) = ' ';
                }
            }
            for (int n = int(next(6)); n > 0; --n) {
                size_t cell = next(uint32_t(rows * 80)) * 2;
                cells[cell] = uint8_t(next(4) ? 'A' + next(26) : 0x80 + next(27));
                if (next(3) == 0) cells[cell + 1] = uint8_t(next(256));
            }
            if (next(8) == 0)
                for (int c = 0; c < 80; ++c) cells[size_t(next(uint32_t(rows))) * 160 + size_t(c) * 2 + 1] = 0x70;
            CursorState cursor{1 + int(next(80)), 1 + int(next(uint32_t(rows))), CursorShape::Block};
            bool blink = step % 50 > 40;
            vt.Write(r.Frame(cells, rows, blink, cursor));
            ScreenRenderer fresh;
            Vt full(50, 80);
            full.Write(fresh.Frame(cells, rows, blink, cursor));
            ASSERT_EQ(Difference(vt, full, 50), "") << "step " << step;
        }
    }
}

TEST(TerminalModes, EverythingSwitchedOnIsUndoneOnLeaving) {
    TerminalModes m;
    m.kittyFlags = 29;
    m.mouse = true;
    m.tmux = true;
    Vt vt;
    // Sent in the order of a start-up, so the emulator is really in the alternate screen with the
    // mouse on before the leaving sequence is tried.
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
    for (const char* s : {"\x1b[r", "\x1b[?2004l", "\x1b>", "\x1b[?25h", "\x1b[0 q", "\x1b[?7h", "\x1b[?1036r",
                          "\x1bPtmux;\x1b\x1b[8h\x1b\\", "\x1b[?1000l", "\x1b[?1006l"})
        EXPECT_NE(leave.find(s), std::string::npos) << s + 1;
    // Undoing follows the modes that were set: kitty flags are popped and modifyOtherKeys is not
    // touched. The second terminal below checks the reverse, and that an unused mouse is not
    // switched off.
    EXPECT_EQ(leave.find("\x1b[>4m"), std::string::npos);

    TerminalModes xterm;
    xterm.modifyOtherKeys = true;
    std::string plain = LeaveSequence(xterm);
    EXPECT_NE(plain.find("\x1b[>4m"), std::string::npos);
    EXPECT_EQ(plain.find("\x1b[<u"), std::string::npos);
    EXPECT_EQ(plain.find("\x1b[?1000l"), std::string::npos);
    EXPECT_NE(EnterSequence(xterm).find("\x1b[8l"), std::string::npos);
}

// The cursor the terminal reported at start-up is the cursor it is left with,
// whatever shape the editor gave it meanwhile.
TEST(TerminalModes, TheReportedCursorStyleComesBack) {
    const struct {
        int style, shape;
        bool blink;
    } kStyles[] = {{2, VTERM_PROP_CURSORSHAPE_BLOCK, false}, {3, VTERM_PROP_CURSORSHAPE_UNDERLINE, true},
                   {4, VTERM_PROP_CURSORSHAPE_UNDERLINE, false}, {6, VTERM_PROP_CURSORSHAPE_BAR_LEFT, false}};
    for (const auto& c : kStyles) {
        SCOPED_TRACE(c.style);
        TerminalModes m;
        m.cursorStyle = c.style;
        Vt vt;
        ScreenRenderer r;
        Screen s;
        vt.Write(EnterSequence(m) + r.Frame(s.cells, 25, false, {1, 1, CursorShape::Block}));
        vt.Write(LeaveSequence(m));
        EXPECT_EQ(vt.shape, c.shape);
        EXPECT_EQ(vt.blink, c.blink);
    }
}

}  // namespace
}  // namespace qm::term
