#include "common/dialogs.h"

#include <unistd.h>

#include <algorithm>
#include <vector>

#include "common/files.h"
#include "common/mouse.h"
#include "common/run_error.h"
#include "common/screen.h"
#include "platform/cp862.h"
#include "platform/scan_codes.h"

namespace qm {

namespace {

constexpr char kFieldDot = '\xFA';

// A key that types a character. Its scan code is then not an editing key:
// the keypad's digits and point with Num Lock carry the scan codes of the
// arrows, Home, End and Del, and must type, not move.
bool TypesCharacter(Key k) { return k.ch > 0x1F && k.ch != 0xE0 && k.ch != 0x7F; }

// A paste into a one-line field: its first line with text, in the code
// page, each character then taken as if typed (a tab as a blank; other
// control characters, as typing them, put nothing in).
std::vector<Key> PastedKeys(ScreenState& s) {
    const std::string text = Utf8ToCp862(s.machine.TakePaste());
    std::vector<Key> keys;
    for (char ch : text) {
        if (ch == '\r' || ch == '\n') {
            if (keys.empty()) continue;
            break;
        }
        keys.push_back(Key{0, ch == '\t' ? uint8_t(' ') : uint8_t(ch)});
    }
    return keys;
}

// A left click delivered by ReadKey as the key (0, 0). The press is marked
// as handled so the key source waits for its release.
bool LeftClick(ScreenState& s, Key k) {
    if (k.ch != 0 || k.scan != 0 || s.mouseButtons == 0) return false;
    s.mouseHeld = true;
    return s.mouseButtons == 1;
}

// The widest box, columns 1 to 79, and the longest line it shows.
constexpr int kMostHalfWidth = 39;
constexpr size_t kLongestLine = 76;

int HalfWidth(std::string_view a, std::string_view b) {
    int w = int(std::max(a.size(), b.size()));
    if (w % 2) ++w;
    return std::min((w + 8) / 2, kMostHalfWidth);
}

// A line too long for the widest box keeps its right end: the end of a file
// name, the start of a Hebrew sentence.
std::string_view FitLine(std::string_view line) {
    return line.size() > kLongestLine ? line.substr(line.size() - kLongestLine) : line;
}

void PutCentred(ScreenState& s, std::string_view text, int row) {
    PutText(s, text, 40 - int(text.size()) / 2, row);
}

// The red or grey message box of the error, notice and yes/no windows.
void MessageBox(ScreenState& s, uint8_t attribute, std::string_view line1, std::string_view line2) {
    HideCursor(s);
    const int half = HalfWidth(line1, line2);
    s.textAttribute = attribute;
    DrawBox(s, 40 - half, 12, 40 + half, 19);
    s.textAttribute = attribute;
    PutCentred(s, FitLine(line1), 14);
    PutCentred(s, FitLine(line2), 15);
}

void PutButton(ScreenState& s, std::string_view label, int column, uint8_t attribute, uint8_t shadow) {
    s.textAttribute = attribute;
    PutText(s, label, column, 17);
    s.textAttribute = shadow;
    const int width = int(label.size());
    PutText(s, "▄"_cp862, column + width, 17);
    std::string under;
    for (int i = 0; i < width; ++i) under += "▀"_cp862;
    PutText(s, under, column + 1, 18);
}

bool Ends(Key k, bool endOnVertical, bool endOnTab) {
    if (k.ch == 0x0D || k.ch == 0x1B) return true;
    if (TypesCharacter(k)) return false;
    if (endOnVertical && (k.scan == kScanTab || k.scan == kScanUp || k.scan == kScanDown)) return true;
    return endOnTab && k.scan == kScanTab;
}

Key ReadFieldKey(ScreenState& s) {
    Key k = s.ReadKey(false, false);
    if (k.scan == kScanKeypadEnter) k.scan = kScanEnter;
    return k;
}

void PutDots(ScreenState& s, int from, int to, int row) {
    if (to >= from) PutText(s, std::string(size_t(to - from + 1), kFieldDot), from, row);
}

}  // namespace

void ErrorBox(ScreenState& s, std::string_view line1, std::string_view line2) {
    MessageBox(s, kErrorWindowAttribute, line1, line2);
    s.textAttribute = kErrorCaptionAttribute;
    PutText(s, " הלקת "_cp862, 38, 12);  // error
    PutButton(s, " רושיא "_cp862, 37, kErrorButtonAttribute, kErrorShadowAttribute);  // OK
    for (;;) {
        Key k = s.ReadKey(false, false);
        if (k.ch == 0x0D || k.ch == 0x1B) break;
        if (LeftClick(s, k) && s.mouseRow == 17 && s.mouseColumn >= 37 && s.mouseColumn <= 43) break;
    }
    s.redrawAll = true;
}

void InfoBox(ScreenState& s, std::string_view caption, std::string_view line1, std::string_view line2) {
    MessageBox(s, kWindowAttribute, line1, line2);
    s.textAttribute = kCaptionAttribute;
    PutCentred(s, caption, 12);
    PutButton(s, " רושיא "_cp862, 37, kCaptionAttribute, kBarAttribute);  // OK
    // The first key typed closes it. Enter and Esc are taken; any other key
    // stays in the keyboard for the text, so a typist loses no word.
    const Key k = s.machine.PeekKey();
    if (k.ch == 0x0D || k.ch == 0x1B) s.machine.ReadKey();
    s.redrawAll = true;
}

void NotOwnFileNotice(ScreenState& s, std::string_view name) {
    // "the file is not yours, or others may change it too; it was not used:"
    InfoBox(s, " הרהזא "_cp862, ":שומיש וב השענ אל ;ותונשל םיאשר םירחא םגש וא ךלש וניא ץבוקה"_cp862, name);  // warning
}

bool TrustedHere(ScreenState& s, const std::string& path) {
    if (!InCurrentDirectory(path)) return true;
    bool refused = false;
    const int fd = OpenOwnFile(path, &refused);
    if (fd >= 0) close(fd);
    if (refused) NotOwnFileNotice(s, path);
    return !refused;
}

int ConfirmBox(ScreenState& s, std::string_view line1, std::string_view line2, std::string_view caption, bool yes) {
    HideCursor(s);
    s.machine.FlushKeyboard();
    MessageBox(s, kErrorWindowAttribute, line1, line2);
    s.textAttribute = kErrorCaptionAttribute;
    PutText(s, caption, 37, 12);
    int answer = 0;
    for (;;) {
        const uint8_t chosen = kErrorButtonAttribute, other = kErrorCaptionAttribute;
        PutButton(s, " ןכ "_cp862, 35, yes ? chosen : other, kErrorShadowAttribute);  // yes
        PutButton(s, " אל "_cp862, 42, yes ? other : chosen, kErrorShadowAttribute);  // no
        Key k = s.ReadKey(false, false);
        uint8_t c = k.ch >= 'a' && k.ch <= 'z' ? uint8_t(k.ch - 32) : k.ch;
        if (!TypesCharacter(k) && (k.scan == kScanLeft || k.scan == kScanRight)) yes = !yes;
        if (k.scan == kScanEnter || k.scan == kScanKeypadEnter) c = yes ? 'Y' : 'N';
        if (c == 0x1B) { answer = 2; break; }
        if (c == 'Y' || c == 'F') { answer = 1; break; }
        if (c == 'N' || c == 'K') { answer = 0; break; }
        if (LeftClick(s, k) && s.mouseRow == 17) {
            if (s.mouseColumn >= 35 && s.mouseColumn <= 38) { answer = 1; break; }
            if (s.mouseColumn >= 42 && s.mouseColumn <= 45) { answer = 0; break; }
        }
    }
    s.redrawAll = true;
    return answer;
}

FieldResult FileNameBox(ScreenState& s, std::string_view caption, int captionColumn, std::string_view prompt,
                        int promptColumn, std::string_view proposal) {
    DrawCaptionedBox(s, 5, 10, 75, 15, caption, captionColumn);
    PutText(s, prompt, promptColumn, 12);
    PutText(s, "[", 7, 13);
    PutText(s, "]", 73, 13);
    s.machine.SetCursorPosition(8, 13);
    s.textAttribute = kInputAttribute;
    return EditField(s, proposal, 65, false, false, false);
}

FieldResult EditField(ScreenState& s, std::string_view proposal, int width, bool endOnVertical, bool keepProposal,
                      bool endOnTab) {
    HideMouse(s);
    std::string text(proposal);
    size_t p = text.size();
    const int x = s.machine.CursorColumn();
    const int y = s.machine.CursorRow();
    bool first = true;
    // A proposal longer than the field (a long path) is shown through a
    // window of the field's width that follows the cursor.
    size_t shownFrom = 0;
    Key k;
    for (;;) {
        const size_t cells = size_t(std::max(width, 1));
        if (text.size() <= cells) shownFrom = 0;
        else if (p < shownFrom) shownFrom = p;
        else if (p >= shownFrom + cells) shownFrom = p - cells + 1;
        const std::string_view shown = std::string_view(text).substr(shownFrom, cells);
        PutText(s, shown, x, y);
        PutDots(s, x + int(shown.size()), x + width - 1, y);
        s.machine.SetCursorPosition(x + int(p - shownFrom), y);
        k = ReadFieldKey(s);
        if (k == kPasteKey) {
            // Typed as its characters are: the first replaces the proposal.
            const std::vector<Key> keys = PastedKeys(s);
            for (Key c : keys) {
                if (!TypesCharacter(c)) continue;
                if (first && !keepProposal) {
                    text.clear();
                    p = 0;
                }
                first = false;
                if (int(text.size()) < width) text.insert(p++, 1, char(c.ch));
            }
            continue;
        }
        const bool typed = TypesCharacter(k);
        const uint8_t scan = typed ? 0 : k.scan;
        // A key that ends the field (Tab switching the language of a search
        // line) hands the proposal back rather than replacing it.
        const bool ending = Ends(k, endOnVertical, endOnTab);
        if (first && !keepProposal && !ending) {
            switch (scan) {
                case kScanEsc: case kScanBackspace: case kScanEnter: case kScanHome:
                case kScanLeft: case kScanRight: case kScanEnd: case kScanDel:
                    break;
                default:
                    text.clear();
                    p = 0;
            }
        }
        first = false;
        if (scan == kScanRight && p < text.size()) ++p;
        else if (scan == kScanLeft && p > 0) --p;
        else if (scan == kScanHome) p = 0;
        else if (scan == kScanEnd) p = text.size();
        else if (scan == kScanDel && p < text.size()) text.erase(p, 1);
        if (k.ch == 0x08) {
            if (p > 0) text.erase(--p, 1);
        } else if (int(text.size()) < width && typed) {
            text.insert(p++, 1, char(k.ch));
        }
        if (ending) break;
    }
    ShowMouse(s);
    return {text, k.scan};
}

FieldResult EditHebrewField(ScreenState& s, std::string_view proposal, int width, bool endOnVertical, bool endOnTab,
                            const std::function<uint8_t(Key)>& mapKey, bool discardTypeAhead) {
    HideMouse(s);
    std::string text(proposal);
    size_t p = 1;  // insertion index, 1-based: the next character becomes character p
    const int x = s.machine.CursorColumn();
    const int y = s.machine.CursorRow();
    Key k;
    for (;;) {
        const int start = x + width - int(text.size());
        PutDots(s, x, start - 1, y);
        PutText(s, text, start, y);
        s.machine.SetCursorPosition(start + int(p) - 2, y);
        k = ReadFieldKey(s);
        if (k == kPasteKey) {
            // Its characters as they are, each typed at the cursor; the
            // keyboard table maps keys, not text.
            for (Key t : PastedKeys(s))
                if (int(text.size()) < width && TypesCharacter(t)) text.insert(p - 1, 1, char(t.ch));
            continue;
        }
        const bool typed = TypesCharacter(k);
        const uint8_t c = mapKey ? mapKey(k) : k.ch;
        const uint8_t scan = typed ? 0 : k.scan;
        if (scan == kScanLeft && p > 1) --p;
        else if (scan == kScanRight && p <= text.size()) ++p;
        else if (scan == kScanDel && p > 1) text.erase(--p - 1, 1);
        if (c == 0x08) {
            if (p <= text.size()) text.erase(p - 1, 1);
        } else if (int(text.size()) < width && typed && c > 0x1E && c != 0xE0) {
            text.insert(p - 1, 1, char(c));
        }
        if (Ends(k, endOnVertical, endOnTab)) break;
    }
    if (discardTypeAhead) s.machine.FlushKeyboard();
    ShowMouse(s);
    return {text, k.scan};
}

FieldResult EditNumberField(ScreenState& s, std::string_view proposal, int width, bool discardTypeAhead) {
    std::string text(proposal);
    const int x = s.machine.CursorColumn();
    const int y = s.machine.CursorRow();
    Key k;
    for (;;) {
        PutText(s, text, x, y);
        PutDots(s, x + int(text.size()), x + width - 1, y);
        s.machine.SetCursorPosition(x + int(text.size()), y);
        k = ReadFieldKey(s);
        if (k == kPasteKey) {
            for (Key t : PastedKeys(s))
                if (t.ch >= '0' && t.ch <= '9' && int(text.size()) < width) text += char(t.ch);
            continue;
        }
        if (k.ch == 0x08) {
            if (!text.empty()) text.pop_back();
        } else if (k.ch >= '0' && k.ch <= '9' && int(text.size()) < width) {
            text += char(k.ch);
        }
        if (Ends(k, true, true)) break;
    }
    if (discardTypeAhead) s.machine.FlushKeyboard();
    return {text, k.scan};
}

int PickList(ScreenState& s, const PickMenu& menu, const std::function<Key()>& readKey) {
    if (menu.count < 1 || menu.count > int(menu.entries.size())) throw RunError(201, "pick list size");
    PickMenu m = menu;
    for (std::string& e : m.entries)
        if (e.size() > 40) e.resize(40);
    HideMouse(s);
    int selected = std::clamp(m.start, 1, m.count);
    uint8_t scan = 0;
    for (;;) {
        for (int i = 1; i <= m.count; ++i) {
            std::string entry = m.entries[size_t(i - 1)];
            if (int(entry.size()) < m.width) entry.insert(0, size_t(m.width) - entry.size(), ' ');
            s.textAttribute = i == selected ? m.selectedAttribute : m.normalAttribute;
            PutText(s, entry, m.column, m.row + (i - 1) * m.rowStep);
        }
        scan = (readKey ? readKey() : s.machine.ReadKey()).scan;
        if (scan == kScanUp && selected > 1) --selected;
        else if (scan == kScanDown && selected < m.count) ++selected;
        else if (scan == kScanEsc || scan == kScanEnter) break;
    }
    ShowMouse(s);
    return scan == kScanEnter ? selected : 0;
}

}  // namespace qm
