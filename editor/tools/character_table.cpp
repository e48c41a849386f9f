// Alt+T: the 256 characters of the code page in a 16 x 16 table; the one
// picked is typed through the pending-key stack and remembered (Ctrl+T).
#include <string>

#include "common/mouse.h"
#include "common/screen.h"
#include "editor/state/pending_keys.h"
#include "editor/state/editor_state.h"
#include "editor/text/line_ops.h"
#include "editor/tools/tool_keys.h"
#include "platform/cp862.h"
#include "platform/scan_codes.h"

namespace qm {

namespace {

constexpr int kLeft = 23, kTop = 5, kRight = 57, kBottom = 22;

int MarkerColumn(int n) { return 24 + 2 * (n % 16); }
int RowOf(int n) { return 6 + n / 16; }

void DrawMarkers(EditorState& ed, int n, bool shown) {
    ed.textAttribute = shown ? kMarkerAttribute : kWindowAttribute;
    PutText(ed, shown ? "\x10" : " ", MarkerColumn(n), RowOf(n));
    PutText(ed, shown ? "\x11" : " ", MarkerColumn(n) + 2, RowOf(n));
}

// "── 65 ─ 41h ──" centred over the bottom edge, which is drawn afresh
// first so that a shorter figure leaves no digits of a longer one behind.
void DrawFigure(EditorState& ed, int n) {
    ed.textAttribute = kWindowAttribute;
    std::string edge;
    for (int c = kLeft + 1; c < kRight; ++c) edge += "─"_cp862;
    PutText(ed, edge, kLeft + 1, kBottom);
    const std::string line = std::string("── "_cp862) + std::to_string(n) + std::string(" ─ "_cp862) +
                             ToRadix(n, 16) + std::string("h ──"_cp862);
    WriteCentred(ed, line, kBottom, 0);
}

// Character 0 stands for "nothing picked": a NUL byte in a message line
// would end the text for the programs that read it.
void TypeTableChar(EditorState& ed) {
    if (ed.tableChar != 0) PushKey(ed, 0, ed.tableChar);
}

bool IsArrow(uint8_t scan) {
    return scan == kScanUp || scan == kScanDown || scan == kScanLeft || scan == kScanRight;
}

}  // namespace

void KeyCharacterTable(EditorState& ed, const KeyPress&) {
    HideCursor(ed);
    int n = ed.tableChar;

    DrawCaptionedBox(ed, kLeft, kTop, kRight, kBottom, " ות תקבדה "_cp862, 35);  // pasting a character
    HideMouse(ed);  // after the box, which shows the pointer again
    for (int row = 0; row < 16; ++row) {
        std::string cells = " ";
        for (int c = row * 16; c < row * 16 + 16; ++c) {
            cells += char(c);
            cells += ' ';
        }
        PutText(ed, cells, 24, 6 + row);
    }

    uint8_t scan = 0;
    for (;;) {
        DrawMarkers(ed, n, true);
        DrawFigure(ed, n);
        const Key k = ed.ReadKey(false, false);
        scan = k.scan;
        // A grey key's E0h is no character (as in the main loop).
        const uint8_t ch = k.ch == 0xE0 && k.scan != 0 ? 0 : k.ch;
        if (IsArrow(scan) || ch != 0) DrawMarkers(ed, n, false);
        if (scan == kScanUp && n >= 16) n -= 16;
        else if (scan == kScanDown && n < 240) n += 16;
        else if (scan == kScanLeft && n % 16 != 0) n -= 1;
        else if (scan == kScanRight && n % 16 != 15) n += 1;
        else if (ch != 0 && scan != 0 && scan != kScanEsc && scan != kScanEnter && scan != kScanKeypadEnter &&
                 !IsArrow(scan))
            n = ch;
        if (scan == kScanEsc || scan == kScanEnter || scan == kScanKeypadEnter) break;
    }

    if (scan != kScanEsc) {
        ed.tableChar = uint8_t(n);
        ed.config.lastTableCharacter = uint8_t(n);
        SaveConfigNow(ed);
        TypeTableChar(ed);
    }
    NormalCursor(ed);
    ShowMouse(ed);
    ed.redrawAll = true;
}

void KeyInsertTableChar(EditorState& ed, const KeyPress&) { TypeTableChar(ed); }

}  // namespace qm
