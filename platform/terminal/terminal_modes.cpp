#include "platform/terminal/terminal_modes.h"

#include <cstdint>
#include <cstdlib>
#include <strings.h>

namespace qm::term {

std::string ProbeSequence(bool linuxConsole) {
    if (linuxConsole) return "\x1b[c";
    return "\x1b[?u"        // kitty keyboard flags
           "\x1b[?4m"       // modifyOtherKeys level
           "\x1b[?2026$p"   // synchronized output
           "\x1b[>q"        // XTVERSION
           "\x1b[c";        // DA1
}

bool ReorderingOffByUser() {
    const char* v = std::getenv("QM_TERMINAL_BIDI");
    return v && strcasecmp(v, "off") == 0;
}

std::string StateQuerySequence(bool linuxConsole) {
    if (linuxConsole) return {};
    return "\x1b[8$p"          // reordering (BDSM)
           "\x1b[?1243$p"      // VTE's arrow swapping
           "\x1bP$q q\x1b\\"   // cursor style
           "\x1b]10;?\x1b\\";   // default text colour
}

int CursorStyleFromSetting(std::string_view setting) {
    if (setting.size() < 3 || setting.size() > 4 || !setting.ends_with(" q")) return -1;
    int v = 0;
    for (char c : setting.substr(0, setting.size() - 2)) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

std::string ColourFromReport(std::string_view text) {
    if (text.empty() || text.size() > 48) return {};
    for (char c : text) {
        bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == ':' ||
                  c == '/' || c == '#' || c == '.';
        if (!ok) return {};
    }
    return std::string(text);
}

std::string EnterSequence(const TerminalModes& m) {
    std::string s;
    if (!m.linuxConsole) s += "\x1b[?1049h";
    // Cells are already in visual order: no terminal may reorder them again.
    s += "\x1b[8l\x1b[?1243l";
    s += "\x1b=";                     // keypad application mode
    s += "\x1b[?1036s\x1b[?1036h";    // Alt sends Esc prefix (saved, restored on exit)
    s += "\x1b[?2004h";               // bracketed paste
    s += "\x1b[?7l";                  // no autowrap: column 80 never scrolls
    return s;
}

std::string BidiSequence(const TerminalModes& m) {
    std::string s;
    if (m.konsole) s += "\x1b]50;BidiRenderingEnabled=false\x07";
    if (m.mlterm) s += "\x1b]5379;use_ctl=false\x07";
    // Wrapped in tmux's passthrough: each escape of the inner sequence is doubled, and the last
    // escape with backslash ends the wrapper.
    if (m.tmux) s += "\x1bPtmux;\x1b\x1b[8l\x1b\\";
    return s;
}

std::string BidiRestoreSequence(const TerminalModes& m) {
    // Konsole and mlterm cannot be asked, nor the terminal outside tmux.
    const bool untold = !m.reorderingOff;
    auto wasSet = [untold](int reported) { return reported ? reported == 1 || reported == 3 : untold; };
    std::string s;
    if (wasSet(m.bidiMode)) s += "\x1b[8h";
    if (wasSet(m.arrowSwapMode)) s += "\x1b[?1243h";
    if (!untold) return s;
    if (m.konsole) s += "\x1b]50;BidiRenderingEnabled=true\x07";
    if (m.mlterm) s += "\x1b]5379;use_ctl=true\x07";
    if (m.tmux) s += "\x1bPtmux;\x1b\x1b[8h\x1b\\";
    return s;
}

std::string CursorColourSequence(const TerminalModes& m) {
    return m.mlterm && !m.foreground.empty() ? "\x1b]10;#ffffff\x07" : "";
}

TerminalModes ModesFromEnvironment() {
    TerminalModes m;
    m.konsole = std::getenv("KONSOLE_VERSION") != nullptr;
    m.mlterm = std::getenv("MLTERM") != nullptr;
    m.tmux = std::getenv("TMUX") != nullptr;
    const char* term = std::getenv("TERM");
    m.linuxConsole = term && std::string_view(term).starts_with("linux");
    m.reorderingOff = ReorderingOffByUser();
    return m;
}

std::string InVisualOrder(std::string_view text, const TerminalModes& m) {
    std::string s = "\x1b[8l\x1b[?1243l" + BidiSequence(m);
    s += text;
    s += BidiRestoreSequence(m);
    return s;
}

std::string KeyboardSequence(const TerminalModes& m) {
    // Nonzero kitty flags win over modifyOtherKeys; flags of 29 give CSI > 29 u.
    if (m.kittyFlags) return "\x1b[>" + std::to_string(m.kittyFlags) + "u";
    if (m.modifyOtherKeys) return "\x1b[>4;2m";
    return {};
}

std::string MouseOnSequence() { return "\x1b[?1000h\x1b[?1002h\x1b[?1006h\x1b[?1004h"; }

std::string LeaveSequence(const TerminalModes& m, std::string_view onNormalScreen) {
    std::string s;
    if (m.kittyFlags) s += "\x1b[<u";
    if (m.modifyOtherKeys) s += "\x1b[>4m";
    if (m.mouse) s += "\x1b[?1004l\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l";
    s += "\x1b[?2004l";
    s += "\x1b[?1036r";
    s += "\x1b>";
    s += "\x1b[r\x1b[0m\x1b[?7h";  // the whole screen scrolls again
    s += "\x1b[?25h";
    if (m.linuxConsole) s += "\x1b[?0c\x1b[H\x1b[2J";
    else s += "\x1b[?1049l";
    // The cursor style the terminal reported; where it did not, its own
    // default, except in mlterm, which takes that for a blinking block.
    // After the screen switch: some terminals keep the style with the
    // cursor saved on entering the alternate screen.
    if (m.cursorStyle >= 0 && !m.linuxConsole) s += "\x1b[" + std::to_string(m.cursorStyle) + " q";
    else if (!m.mlterm && !m.linuxConsole) s += "\x1b[0 q";
    if (!CursorColourSequence(m).empty()) s += "\x1b]10;" + m.foreground + "\x07";
    s += onNormalScreen;
    s += BidiRestoreSequence(m);
    return s;
}

std::string ClipboardSequence(std::string_view utf8) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string s = "\x1b]52;c;";
    s.reserve(s.size() + (utf8.size() + 2) / 3 * 4 + 2);
    for (size_t i = 0; i < utf8.size(); i += 3) {
        uint32_t v = uint32_t(uint8_t(utf8[i])) << 16;
        if (i + 1 < utf8.size()) v |= uint32_t(uint8_t(utf8[i + 1])) << 8;
        if (i + 2 < utf8.size()) v |= uint8_t(utf8[i + 2]);
        s += kDigits[(v >> 18) & 63];
        s += kDigits[(v >> 12) & 63];
        s += i + 1 < utf8.size() ? kDigits[(v >> 6) & 63] : '=';
        s += i + 2 < utf8.size() ? kDigits[v & 63] : '=';
    }
    s += "\x1b\\";
    return s;
}

}  // namespace qm::term
