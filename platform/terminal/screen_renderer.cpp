#include "platform/terminal/screen_renderer.h"

#include <algorithm>

#include "platform/cp862.h"

namespace qm::term {
namespace {

constexpr uint32_t kUnknown = 0xFFFFFFFF;
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // DOS colour order -> ANSI order
// Rewriting up to this many unchanged cells is cheaper than a new cursor move.
constexpr int kGap = 3;

struct GlyphTable {
    std::array<std::array<char, 4>, 256> bytes{};
    std::array<uint8_t, 256> len{};
};

const GlyphTable& Glyphs() {
    static const GlyphTable table = [] {
        GlyphTable t;
        for (int b = 0; b < 256; ++b) {
            std::string s;
            AppendUtf8(s, kCp862ToUnicode[size_t(b)]);
            t.len[size_t(b)] = uint8_t(s.size());
            std::copy(s.begin(), s.end(), t.bytes[size_t(b)].begin());
        }
        return t;
    }();
    return table;
}

bool IsBlank(uint8_t c) { return c == 0x20 || c == 0x00 || c == 0xFF; }

// What a cell looks like: glyph, colours, blinking. Blanks show only their
// background, so their foreground is left out of the comparison.
uint32_t Visual(uint8_t ch, uint8_t attr, bool blink) {
    uint32_t fg = attr & 15, bg = attr >> 4, blinking = 0;
    if (blink) {
        blinking = bg >> 3;
        bg &= 7;
    }
    if (IsBlank(ch)) {
        ch = 0x20;
        fg = 0;
        blinking = 0;
    }
    return ch | fg << 8 | bg << 12 | blinking << 16;
}

void AppendNumber(std::string& out, int n) {
    char buf[12];
    int len = 0;
    do {
        buf[len++] = char('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (len > 0) out += buf[--len];
}

void AppendCup(std::string& out, int row, int col) {
    out += "\x1b[";
    if (row != 1 || col != 1) AppendNumber(out, row);
    if (col != 1) {
        out += ';';
        AppendNumber(out, col);
    }
    out += 'H';
}

}  // namespace

const std::array<uint32_t, 16> kVgaColours = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

CursorShape ShapeFromScanLines(int first, int last) {
    (void)last;
    if (first & 0x20) return CursorShape::Hidden;
    return (first & 0x1F) <= 3 ? CursorShape::Block : CursorShape::Underline;
}

void ScreenRenderer::SetCaps(const TerminalCaps& caps) {
    caps_ = caps;
    Invalidate();
}

void ScreenRenderer::Invalidate() {
    std::fill(shadow_.begin(), shadow_.end(), kUnknown);
    lastValid_ = false;
    clear_ = true;
    fg_ = bg_ = blinking_ = -1;
    cursorKnown_ = false;
    shapeKnown_ = false;
    visible_ = -1;
}

void ScreenRenderer::AppendAttribute(std::string& out, int fg, int bg, bool blinking) {
    std::string p;
    auto add = [&](std::string_view s) {
        if (!p.empty()) p += ';';
        p += s;
    };
    auto colour = [&](bool back, int c) {
        std::string s;
        if (caps_.truecolor) {
            uint32_t rgb = kVgaColours[size_t(c)];
            s = back ? "48;2;" : "38;2;";
            AppendNumber(s, int(rgb >> 16));
            s += ';';
            AppendNumber(s, int(rgb >> 8 & 0xFF));
            s += ';';
            AppendNumber(s, int(rgb & 0xFF));
        } else {
            AppendNumber(s, (back ? (c < 8 ? 40 : 100) : (c < 8 ? 30 : 90)) + kAnsi[c & 7]);
        }
        add(s);
    };
    if (blinking_ < 0) {
        add("0");
        fg_ = bg_ = -1;
        blinking_ = 0;
    }
    if (blinking && blinking_ != 1) add("5");
    if (!blinking && blinking_ == 1) add("25");
    if (fg != fg_) colour(false, fg);
    if (bg != bg_) colour(true, bg);
    fg_ = fg;
    bg_ = bg;
    blinking_ = blinking ? 1 : 0;
    if (p.empty()) return;
    out += "\x1b[";
    out += p;
    out += 'm';
}

void ScreenRenderer::AppendCursorShape(std::string& out, CursorShape shape) {
    if (caps_.linuxConsole) out += shape == CursorShape::Block ? "\x1b[?6c" : "\x1b[?2c";
    else out += shape == CursorShape::Block ? "\x1b[1 q" : "\x1b[3 q";
    shapeShown_ = shape;
    shapeKnown_ = true;
}

std::string ScreenRenderer::Frame(std::span<const uint8_t> cells, int rows, bool blink, const CursorState& cursor) {
    rows = std::clamp(rows, 0, int(cells.size() / 160));
    size_t count = size_t(rows) * 80;
    if (shadowRows_ != rows || shadow_.size() != count) {
        shadow_.assign(count, kUnknown);
        shadowRows_ = rows;
        clear_ = true;
        lastValid_ = false;
    }
    if (blink != lastBlink_) lastValid_ = false;
    const GlyphTable& glyphs = Glyphs();
    std::string body;
    if (clear_) {
        body += "\x1b[0m\x1b[H\x1b[2J";
        fg_ = bg_ = -1;
        blinking_ = 0;
        clear_ = false;
    }
    auto visualAt = [&](size_t i) { return Visual(cells[i * 2], cells[i * 2 + 1], blink); };
    for (int r = 0; r < rows; ++r) {
        size_t rowStart = size_t(r) * 80;
        if (lastValid_ && std::equal(cells.begin() + long(rowStart * 2), cells.begin() + long(rowStart * 2 + 160),
                                     last_.begin() + long(rowStart * 2)))
            continue;
        int c = 0;
        while (c < 80) {
            while (c < 80 && shadow_[rowStart + size_t(c)] == visualAt(rowStart + size_t(c))) ++c;
            if (c == 80) break;
            int last = c;
            for (int j = c + 1; j < 80 && j - last <= kGap + 1; ++j)
                if (shadow_[rowStart + size_t(j)] != visualAt(rowStart + size_t(j))) last = j;
            AppendCup(body, r + 1, c + 1);
            for (int k = c; k <= last; ++k) {
                size_t i = rowStart + size_t(k);
                uint32_t v = visualAt(i);
                auto ch = uint8_t(v & 0xFF);
                int fg = int(v >> 8 & 15), bg = int(v >> 12 & 15);
                bool blinking = (v >> 16) & 1;
                if (ch == 0x20) {
                    // A blank needs only its background.
                    if (bg != bg_) AppendAttribute(body, fg_ >= 0 ? fg_ : 7, bg, blinking_ == 1);
                } else if (fg != fg_ || bg != bg_ || int(blinking) != blinking_) {
                    AppendAttribute(body, fg, bg, blinking);
                }
                uint8_t src = cells[i * 2];
                body.append(glyphs.bytes[src].data(), glyphs.len[src]);
                shadow_[i] = v;
            }
            c = last + 1;
        }
    }

    last_.assign(cells.begin(), cells.begin() + long(count * 2));
    lastValid_ = true;
    lastBlink_ = blink;
    bool wrote = !body.empty();
    if (wrote) cursorKnown_ = false;  // drawing moved the terminal's cursor
    bool visible = cursor.shape != CursorShape::Hidden;
    std::string tail;
    if (visible) {
        if (!cursorKnown_ || cursor.column != cursor_.column || cursor.row != cursor_.row) {
            AppendCup(tail, std::clamp(cursor.row, 1, std::max(rows, 1)), std::clamp(cursor.column, 1, 80));
            cursor_ = cursor;
            cursorKnown_ = true;
        }
        if (!shapeKnown_ || shapeShown_ != cursor.shape) AppendCursorShape(tail, cursor.shape);
    }
    std::string out;
    if (!wrote && tail.empty() && visible_ == (visible ? 1 : 0)) return out;
    if (caps_.synchronizedOutput) out += "\x1b[?2026h";
    // Without synchronized output the cursor would be seen running along.
    if (wrote && visible_ != 0 && !caps_.synchronizedOutput) {
        out += "\x1b[?25l";
        visible_ = 0;
    }
    out += body;
    out += tail;
    if (visible && visible_ != 1) out += "\x1b[?25h";
    if (!visible && visible_ != 0) out += "\x1b[?25l";
    visible_ = visible ? 1 : 0;
    if (caps_.synchronizedOutput) out += "\x1b[?2026l";
    return out;
}

std::string ScreenRenderer::EnlargeRequest(int cols, int rows, int needCols, int needRows) {
    std::string text = "Quillmaster needs a terminal of at least ";
    AppendNumber(text, needCols);
    text += " x ";
    AppendNumber(text, needRows);
    text += " characters; this one is ";
    AppendNumber(text, std::max(cols, 0));
    text += " x ";
    AppendNumber(text, std::max(rows, 0));
    text += ". Please enlarge the window.";
    std::string out = "\x1b[?25l\x1b[0m\x1b[H\x1b[2J";
    int width = std::max(cols, 1);
    int line = 1;
    size_t pos = 0;
    while (pos < text.size() && line <= std::max(rows, 1)) {
        size_t len = std::min(text.size() - pos, size_t(width));
        if (pos + len < text.size()) {
            size_t space = text.rfind(' ', pos + len);
            if (space != std::string::npos && space > pos) len = space - pos;
        }
        AppendCup(out, line++, 1);
        out.append(text, pos, len);
        pos += len;
        while (pos < text.size() && text[pos] == ' ') ++pos;
    }
    Invalidate();
    visible_ = 0;
    return out;
}

void ScreenRenderer::GraphicsToCells(std::span<const uint8_t> pixels,
                                     const std::array<std::array<uint8_t, 3>, 256>& palette, int rows,
                                     std::vector<uint8_t>& cells) {
    // Nearest text colour and brightness of every palette entry.
    std::array<uint8_t, 256> nearest{};
    std::array<int, 256> light{};
    for (size_t p = 0; p < 256; ++p) {
        int r = palette[p][0] * 255 / 63, g = palette[p][1] * 255 / 63, b = palette[p][2] * 255 / 63;
        light[p] = r * 3 + g * 6 + b;
        int best = 0, bestDist = 1 << 30;
        for (int c = 0; c < 16; ++c) {
            int dr = r - int(kVgaColours[size_t(c)] >> 16), dg = g - int(kVgaColours[size_t(c)] >> 8 & 0xFF),
                db = b - int(kVgaColours[size_t(c)] & 0xFF);
            int d = dr * dr + dg * dg + db * db;
            if (d < bestDist) {
                bestDist = d;
                best = c;
            }
        }
        nearest[p] = uint8_t(best);
    }
    cells.assign(size_t(rows) * 160, 0);
    int halves = rows * 2;
    for (int hr = 0; hr < halves; ++hr) {
        int y0 = hr * 200 / halves, y1 = std::max(y0 + 1, (hr + 1) * 200 / halves);
        for (int col = 0; col < 80; ++col) {
            // The brightest pixel of the block, so that single-pixel stars stay.
            int best = 0, bestLight = -1;
            for (int y = y0; y < y1 && y < 200; ++y)
                for (int x = col * 4; x < col * 4 + 4; ++x) {
                    size_t idx = size_t(y) * 320 + size_t(x);
                    int p = idx < pixels.size() ? pixels[idx] : 0;
                    if (light[size_t(p)] > bestLight) {
                        bestLight = light[size_t(p)];
                        best = p;
                    }
                }
            size_t cell = (size_t(hr / 2) * 80 + size_t(col)) * 2;
            cells[cell] = 0xDF;  // upper half block: foreground above, background below
            if (hr % 2 == 0) cells[cell + 1] = uint8_t((cells[cell + 1] & 0xF0) | nearest[size_t(best)]);
            else cells[cell + 1] = uint8_t((cells[cell + 1] & 0x0F) | nearest[size_t(best)] << 4);
        }
    }
}

}  // namespace qm::term
