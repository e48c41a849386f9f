#include "editor/document/search.h"

#include <array>

#include "common/dialogs.h"
#include "common/screen.h"
#include "editor/pending_keys.h"
#include "editor/document/document_keys.h"
#include "editor/editor_state.h"
#include "editor/text/line_store.h"
#include "editor/text/typing.h"
#include "editor/view/editor_dialogs.h"
#include "platform/cp862.h"
#include "platform/scan_codes.h"

namespace qm {

namespace {

constexpr size_t kTextCapacity = 75;
constexpr int kFieldWidth = 65;

constexpr std::array<uint8_t, 256> kFold = [] {
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) t[size_t(c)] = uint8_t(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return t;
}();

// One field of the dialogs at (8, row), in the given language, until it ends
// with another key than Tab; Tab switches the language.
uint8_t EditSearchField(EditorState& ed, std::string& text, int row, bool& hebrew) {
    for (;;) {
        ed.machine.SetCursorPosition(8, row);
        ed.textAttribute = 0x0F;
        FieldResult r = hebrew ? EditHebrewField(ed, text, kFieldWidth, false, true)
                               : EditField(ed, text, kFieldWidth, false, false, true);
        text = r.text.substr(0, kTextCapacity);
        if (r.scan != kScanTab) return r.scan == kScanKeypadEnter ? kScanEnter : r.scan;
        hebrew = !hebrew;
    }
}

// The cursor on the match in the found line: its last character in Hebrew
// mode, where Hebrew typing goes on leftwards; its first in English mode.
void PutCursorOnMatch(EditorState& ed) {
    const int p = FindInLine(LineAt(ed, ed.currentLine), ed.searchText);
    ed.cursorColumn = ed.hebrewMode ? p + int(ed.searchText.size()) - 1 : p;
}

// Looks below the cursor line; the not-found box when no line holds it.
bool FindInDocument(EditorState& ed) {
    const int n = FindNextLine(ed.lineTable, ed.currentLine, ed.lineCount, ed.searchText);
    if (n == 0) {
        TellSearchNotFound(ed);
        return false;
    }
    GoToLine(ed, n);
    PutCursorOnMatch(ed);
    return true;
}

// The key that types c: typing in Hebrew passes keys through the Hebrew key
// table, which would turn a "." of the replacement into a final tsadi; the
// key that the table turns into c is pushed instead.
uint8_t KeyTyping(EditorState& ed, uint8_t c) {
    if (MapKey(ed, c) == c) return c;
    for (size_t k = 0; k < kHebrewKeys.size(); ++k) {
        const auto key = uint8_t(kHebrewKeys[k]);
        if (ed.hebrewKeyTargets[k] == c && MapKey(ed, key) == c) return key;
    }
    return c;  // no key types it here (a small Latin letter in Hebrew)
}

}  // namespace

int FindInLine(std::string_view line, std::string_view text) {
    if (text.empty() || text.size() > line.size()) return 0;
    const uint8_t first = kFold[uint8_t(text[0])];
    const size_t last = line.size() - text.size();
    for (size_t i = 0; i <= last; ++i) {
        if (kFold[uint8_t(line[i])] != first) continue;
        size_t k = 1;
        while (k < text.size() && kFold[uint8_t(line[i + k])] == kFold[uint8_t(text[k])]) ++k;
        if (k == text.size()) return int(i) + 1;
    }
    return 0;
}

int FindNextLine(std::span<const Line> lines, int current, int count, std::string_view text) {
    const int end = std::min(count, int(lines.size()) - 1);
    for (int n = std::max(current + 1, 1); n <= end; ++n)
        if (FindInLine(lines[size_t(n)], text)) return n;
    return 0;
}

SearchInput AskSearchText(EditorState& ed, bool replace) {
    const int bottom = replace ? 17 : 15;
    NormalCursor(ed);
    ed.textAttribute = 0x7F;
    DrawBox(ed, 5, 10, 75, bottom);
    ed.textAttribute = 0xF7;
    if (replace) PutText(ed, " \x19 הפלחהו שופיח "_cp862, 33, 10);
    else PutText(ed, " \x19 שופיח "_cp862, 36, 10);
    PutText(ed, " הפש תפלחה - TAB "_cp862, 32, bottom);
    ed.textAttribute = 0x7F;
    if (replace) PutText(ed, " :תזורחמה תא ףילחהל"_cp862, 54, 12);
    else PutText(ed, " :שופיחל תזורחמה תא בותכ"_cp862, 49, 12);
    PutText(ed, "[", 7, 13);
    PutText(ed, "]", 73, 13);
    if (replace) {
        PutText(ed, " :תזורחמב"_cp862, 64, 14);
        PutText(ed, "[", 7, 15);
        PutText(ed, "]", 73, 15);
        ed.textAttribute = 0x0F;
        PutText(ed, std::string(65, '\xFA'), 8, 15);
        const std::string shown = ed.replaceText.substr(0, kFieldWidth);
        PutText(ed, shown, ed.hebrewMode ? 73 - int(shown.size()) : 8, 15);
    }
    SearchInput in;
    in.hebrew = ed.hebrewMode;
    in.scan = EditSearchField(ed, ed.searchText, 13, in.hebrew);
    if (ed.searchText.empty()) in.scan = kScanEsc;
    return in;
}

void TellSearchNotFound(EditorState& ed) {
    // "The search string was not found:"
    ErrorBox(ed, ":שופיחל תזורחמה האצמנ אל"_cp862, "\"" + ed.searchText + "\"");
}

void KeySearch(EditorState& ed) {
    const SearchInput in = AskSearchText(ed, false);
    ed.redrawAll = true;
    if (in.scan != kScanEnter) return;
    FindInDocument(ed);
    ed.redrawAll = true;
}

void KeySearchReplace(EditorState& ed) {
    SearchInput in = AskSearchText(ed, true);
    uint8_t last = in.scan;
    if (last == kScanEnter) last = EditSearchField(ed, ed.replaceText, 15, in.hebrew);
    ed.redrawAll = true;
    if (last != kScanEnter) return;
    if (!FindInDocument(ed)) return;

    // The replacement is typed through the pending keys, served last in,
    // first out: its characters first (in the order the mode types a visual
    // text), then one Del per character of the match. In overwrite mode the
    // typing would cover the match and the Dels eat what follows it, so the
    // replacement is typed in insert mode (Ins before and after).
    const std::string& r = ed.replaceText;
    const bool overwrite = !ed.insertMode;
    const int needed = int(ed.searchText.size() + r.size()) + (overwrite ? 2 : 0);
    if (ed.queuedKeyCount + needed > kQueueSize) return;
    if (overwrite) PushKey(ed, kScanIns, 0xE0);
    for (size_t i = 0; i < ed.searchText.size(); ++i) PushKey(ed, kScanDel, 0xE0);
    if (ed.hebrewMode)
        for (char c : r) PushKey(ed, 0, KeyTyping(ed, uint8_t(c)));
    else
        for (auto it = r.rbegin(); it != r.rend(); ++it) PushKey(ed, 0, KeyTyping(ed, uint8_t(*it)));
    if (overwrite) PushKey(ed, kScanIns, 0xE0);
    ed.redrawAll = true;
}

void KeyGoToLine(EditorState& ed) {
    ed.textAttribute = 0x7F;
    DrawBox(ed, 30, 10, 50, 15);
    ed.textAttribute = 0xF7;
    PutText(ed, " הרושל רבעמ "_cp862, 35, 10);
    ed.textAttribute = 0x7F;
    PutText(ed, ":הרושה רפסמ"_cp862, 35, 12);
    PutText(ed, "[", 38, 13);
    PutText(ed, "]", 43, 13);
    ed.machine.SetCursorPosition(39, 13);
    ed.textAttribute = 0x0F;
    FieldResult f = EditNumberField(ed, "", 4);
    ed.redrawAll = true;
    if (f.text.empty() || (f.scan != kScanEnter && f.scan != kScanKeypadEnter)) return;
    const int n = std::stoi(f.text);
    if (n >= 1 && n <= ed.lineCount) GoToLine(ed, n);
}

}  // namespace qm
