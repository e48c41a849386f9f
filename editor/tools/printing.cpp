// Ctrl+P: the document on LPT1 as it stands on the screen, with the final
// mem put back, the printer's control characters replaced, CR LF line ends,
// form feeds after each page and a progress bar.
#include <string>
#include <string_view>

#include "common/dialogs.h"
#include "common/screen.h"
#include "editor/state/editor_state.h"
#include "editor/text/line_store.h"
#include "editor/tools/tool_keys.h"
#include "platform/cp862.h"

namespace qm {

namespace {

constexpr uint8_t kFinalMem = 0x8D;
constexpr uint8_t kStatusTimeOut = 0x01, kStatusSelected = 0x10, kStatusNoPaper = 0x20, kStatusAck = 0x40;

bool IsHebrewLetter(int c) { return c >= 0x80 && c <= 0x9A; }

// One line as the printer gets it, without its line end.
std::string PrinterLine(std::string_view line, uint8_t finalMem) {
    const auto at = [&](size_t i) { return i < line.size() ? int(uint8_t(line[i])) : -1; };
    std::string out(line);
    for (size_t i = 0; i < line.size(); ++i) {
        if (uint8_t(line[i]) != finalMem) continue;
        const int next = at(i + 1);
        if (IsHebrewLetter(next) || ((next == '"' || next == '-') && IsHebrewLetter(at(i + 2))))
            out[i] = char(kFinalMem);
    }
    for (char& c : out) {
        switch (uint8_t(c)) {
            case 0x7F: c = '^'; break;
            case 0x10: c = '>'; break;
            case 0x11: c = '<'; break;
            case 0x18:
            case 0x19: c = ' '; break;
            default: break;
        }
    }
    return out;
}

// j / n as a percentage, halves rounded up.
int Percent(int j, int n) { return (200 * j + n) / (2 * n); }

struct PrintProgress {
    EditorState& ed;
    int shown = 0;

    explicit PrintProgress(EditorState& e) : ed(e) {
        DrawCaptionedBox(ed, 13, 5, 66, 7, " סיפדמ "_cp862, 38);  // printing
        ed.textAttribute = kBarAttribute;
        PutText(ed, std::string(50, '\xFE'), 15, 6);
        ed.textAttribute = kWindowAttribute;
        ed.machine.Present();
    }
    void Show(int j, int n) {
        const int cells = Percent(j, n) / 2;
        if (cells == shown) return;
        shown = cells;
        ed.textAttribute = kWindowAttribute;
        PutText(ed, std::string(size_t(cells), '\xFE'), 15, 6);
        ed.machine.Present();
    }
};

bool Send(Machine& m, std::string_view bytes) {
    return m.PrinterWrite({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

}  // namespace

void KeyPrint(EditorState& ed, const KeyPress&) {
    const int answer = ConfirmBox(ed, "?יחכונה ךמסמה תא סיפדהל"_cp862,  // print the current document?
                                  "(!הקולד תספדמהש אדוול שי)"_cp862,  // make sure the printer is on!
                                  " הספדה "_cp862, true);                // printing
    ed.redrawAll = true;
    if (answer != 1) return;

    Machine& m = ed.machine;
    const uint8_t status = m.PrinterStatus();
    if (status & kStatusNoPaper) {
        ErrorBox(ed, ".תספדמב םיפד ןיא"_cp862, ".בוש הסנו םיפד ףסוה"_cp862);  // no paper; add paper and retry
        return;
    }
    if (!(status & kStatusSelected) || (status & kStatusTimeOut) || (status & kStatusAck)) {
        ErrorBox(ed, "הקולד הניא תספדמה"_cp862, ".תואיכ תרבוחמ הניא וא"_cp862);  // not on, or not connected
        return;
    }

    PrintProgress progress(ed);
    const int n = ed.lineCount;
    const int perPage = ed.config.linesPerPage;
    bool ok = true;
    for (int j = 1; j <= n && ok; ++j) {
        ok = Send(m, PrinterLine(LineAt(ed, j), ed.config.finalMemCharacter) + "\r\n");
        if (ok && perPage != 0 && (j % perPage == 0 || j == n)) ok = Send(m, "\f");
        progress.Show(j, n);
    }
    // The job goes to the printer (or the spooler) whole, or is reported.
    if (!m.PrinterEndJob()) ok = false;
    ed.redrawAll = true;
    // "Printing failed." / "Check the printer and the print spooler."
    if (!ok) ErrorBox(ed, ".הלשכנ הספדהה"_cp862, ".תוספדהה תכרעמ תאו תספדמה תא קודב"_cp862);
}

}  // namespace qm
