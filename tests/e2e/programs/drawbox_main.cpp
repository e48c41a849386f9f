// qm_drawbox: draws a framed box with a drop shadow and Hebrew text through
// the terminal machine, the way the editor's windows look, and waits for a
// key. End-to-end tests read the result back from the terminal.
//   q ends; b/u/h set a block, underline or hidden cursor; k blinks attribute bit 7.
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/cp862.h"
#include "platform/terminal/terminal_machine.h"

using qm::operator""_cp862;

namespace {

void Put(qm::Machine& m, std::string_view text, int column, int row, uint8_t attr) {
    for (size_t i = 0; i < text.size() && column + int(i) <= qm::kColumns; ++i) {
        m.CellChar(column + int(i), row) = static_cast<uint8_t>(text[i]);
        m.CellAttr(column + int(i), row) = attr;
    }
}

void DrawBox(qm::Machine& m, int left, int top, int right, int bottom, uint8_t attr) {
    const std::string_view topRow[3] = {"┌"_cp862, "─"_cp862, "┐"_cp862};
    const std::string_view bottomRow[3] = {"└"_cp862, "─"_cp862, "┘"_cp862};
    const std::string_view side = "│"_cp862;
    for (int c = left; c <= right; ++c) {
        int k = c == left ? 0 : c == right ? 2 : 1;
        Put(m, topRow[k], c, top, attr);
        Put(m, bottomRow[k], c, bottom, attr);
        for (int r = top + 1; r < bottom; ++r) Put(m, k == 1 ? std::string_view(" ") : side, c, r, attr);
    }
    for (int r = top + 1; r <= bottom + 1; ++r)
        for (int c = right + 1; c <= right + 2; ++c) m.CellAttr(c, r) = 0x07;
    for (int c = left + 2; c <= right + 2; ++c) m.CellAttr(c, bottom + 1) = 0x07;
}

}  // namespace

int main() {
    std::string error;
    auto m = qm::OpenTerminalMachine(error);
    if (!m) {
        fprintf(stderr, "qm_drawbox: %s\n", error.c_str());
        return 1;
    }
    m->SetBlink(false);
    for (int r = 1; r <= m->Rows(); ++r)
        for (int c = 1; c <= qm::kColumns; ++c) Put(*m, ".", c, r, 0x1E);
    DrawBox(*m, 26, 6, 55, 8, 0x7F);
    Put(*m, "םולש"_cp862, 30, 7, 0x7F);       // Hebrew in stored order
    Put(*m, " Bright ", 40, 7, 0xF1);           // bright background (white), blue text
    Put(*m, "\x01\xFE\xB0", 50, 7, 0x74);       // DOS glyphs: smiley, square, shade
    Put(*m, "rows=" + std::to_string(m->Rows()), 1, m->Rows(), 0x07);
    m->SetCursorPosition(31, 7);
    m->SetCursorShape(0, 16);
    try {
        for (;;) {
            qm::Key k = m->ReadKey();
            switch (k.ch) {
                case 'q': return 0;
                case 'b': m->SetCursorShape(0, 16); break;
                case 'u': m->SetCursorShape(6, 7); break;
                case 'h': m->SetCursorShape(0x20, 0); break;
                case 'k': m->SetBlink(true); break;
            }
        }
    } catch (const qm::TerminalGone&) {
        return 2;
    }
}
