// A compact notation for editing tests.
//
// A document is a list of rows, each written as UTF-8 in visual order (what
// the screen shows from column 1 on; Hebrew therefore in stored order) and
// padded to 80 columns:
//   - '|' marks the cursor: the cursor stands on the character after it
//     (a '|' after the 80th character is column 81). At most one row has it;
//     that row becomes currentLine.
//   - a row ending in "↩" continues its paragraph on the next row (flag 0);
//     every other row ends its paragraph (flag 1).
// At(col, text) and EndAt(col, text) build rows whose text starts or ends at
// a column, so right-aligned Hebrew needs no counted blanks:
//   SetDoc(ed, {EndAt(64, "גב|א")})  puts א at 64, ב at 63, ג at 62, cursor 63.
//
// Keys are written as text with named keys in braces:
//   Keys("tcd{Tab}ab{Enter}{BS}{Del}{STab}{Ins}{KP.}{22:00}")
// where {ss:cc} is any scan and character code in hex.
//
// ShowDoc(ed) prints the document back in the same notation (trailing blanks
// trimmed, one row per line), so EXPECT_EQ(ShowDoc(ed), Doc({...})) shows
// both documents on failure.
#pragma once
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "editor/control/main_loop.h"
#include "editor/state/editor_state.h"
#include "editor/text/line_store.h"
#include "platform/cp862.h"
#include "platform/headless.h"
#include "platform/machine.h"

namespace qm::test {

inline constexpr std::string_view kContinues = "↩";

// Number of code points in UTF-8 text, not counting cursor marks.
inline int VisibleWidth(std::string_view utf8) {
    int n = 0;
    for (unsigned char b : utf8)
        if ((b & 0xC0) != 0x80 && b != '|') ++n;
    return n;
}

// A row with text starting at column col.
inline std::string At(int col, std::string_view text) {
    return std::string(size_t(col > 1 ? col - 1 : 0), ' ') + std::string(text);
}
// A row with text whose last character stands at column col (a final "↩"
// is a mark, not a character).
inline std::string EndAt(int col, std::string_view text) {
    std::string_view body = text;
    if (body.size() >= 3 && body.substr(body.size() - 3) == "↩") body.remove_suffix(3);
    int w = VisibleWidth(body);
    return std::string(size_t(col - w > 0 ? col - w : 0), ' ') + std::string(text);
}

struct ParsedRow {
    Line text;          // 80 CP862 bytes
    int cursor = 0;     // 0: no cursor mark on this row
    uint8_t flag = 1;
};

inline ParsedRow ParseRow(std::string_view row) {
    ParsedRow r;
    if (row.size() >= kContinues.size() && row.substr(row.size() - kContinues.size()) == kContinues) {
        r.flag = 0;
        row.remove_suffix(kContinues.size());
    }
    std::string plain;
    size_t bar = row.find('|');
    if (bar != std::string_view::npos) {
        if (row.find('|', bar + 1) != std::string_view::npos)
            throw std::invalid_argument("two cursor marks in one row");
        r.cursor = VisibleWidth(row.substr(0, bar)) + 1;
        plain = std::string(row.substr(0, bar)) + std::string(row.substr(bar + 1));
    } else {
        plain = std::string(row);
    }
    std::string bytes = Utf8ToCp862(plain);
    if (bytes.size() > kLineWidth) throw std::invalid_argument("row longer than 80 columns: " + plain);
    bytes.resize(kLineWidth, ' ');
    r.text = bytes;
    return r;
}

// Replaces the document with rows. The row with the cursor mark becomes the
// current line with cursorColumn there; without a mark the cursor goes to
// line 1 and keeps its column. The view starts at line 1.
inline void SetDoc(EditorState& ed, const std::vector<std::string>& rows) {
    // Blank lines first, then each row copied into its line's own bytes: the
    // lines stand together in memory, for the benchmarks that scan them.
    ReplaceDocument(ed, std::vector<Line>(rows.empty() ? 1 : rows.size(), Line(kLineWidth, ' ')));
    ed.currentLine = 1;
    ed.topLine = 1;
    bool marked = false;
    for (int i = 0; i < int(rows.size()); ++i) {
        const ParsedRow r = ParseRow(rows[size_t(i)]);
        LineAt(ed, i + 1) = r.text;
        FlagAt(ed, i + 1) = r.flag;
        if (r.cursor) {
            if (marked) throw std::invalid_argument("cursor marks in two rows");
            marked = true;
            ed.currentLine = i + 1;
            ed.cursorColumn = r.cursor;
        }
    }
    ed.previousLine = ed.currentLine;
    ed.previousTopLine = ed.topLine;
    ed.previousLineCount = ed.lineCount;
}

// Row n of the document in the notation. The cursor mark is drawn on the
// current line; a cursor outside 1..81 is written as " @col=N" after the row.
inline std::string ShowRow(const EditorState& ed, int n) {
    std::string bytes = ed.lineTable.at(size_t(n));
    bool here = n == ed.currentLine;
    int c = ed.cursorColumn;
    bool marked = here && c >= 1 && c <= 81;
    size_t keep = bytes.find_last_not_of(' ');
    keep = keep == std::string::npos ? 0 : keep + 1;
    if (marked && size_t(c - 1) > keep) keep = size_t(c - 1);
    bytes.resize(keep);
    std::string out;
    if (marked) {
        out = Cp862ToUtf8(bytes.substr(0, size_t(c - 1))) + "|" + Cp862ToUtf8(bytes.substr(size_t(c - 1)));
    } else {
        out = Cp862ToUtf8(bytes);
    }
    if (here && !marked) out += " @col=" + std::to_string(c);
    if (ed.lineFlags.at(size_t(n)) == 0) out += kContinues;
    return out;
}

// The whole document, rows joined with '\n'.
inline std::string ShowDoc(const EditorState& ed) {
    std::string s;
    for (int n = 1; n <= ed.lineCount; ++n) {
        if (n > 1) s += '\n';
        s += ShowRow(ed, n);
    }
    return s;
}

// Rows in canonical form (as ShowDoc would print them), for comparisons.
inline std::string Doc(const std::vector<std::string>& rows) {
    std::string s;
    for (size_t i = 0; i < rows.size(); ++i) {
        ParsedRow r = ParseRow(rows[i]);
        std::string bytes = r.text;
        size_t keep = bytes.find_last_not_of(' ');
        keep = keep == std::string::npos ? 0 : keep + 1;
        if (r.cursor && size_t(r.cursor - 1) > keep) keep = size_t(r.cursor - 1);
        bytes.resize(keep);
        if (i) s += '\n';
        if (r.cursor)
            s += Cp862ToUtf8(bytes.substr(0, size_t(r.cursor - 1))) + "|" +
                 Cp862ToUtf8(bytes.substr(size_t(r.cursor - 1)));
        else
            s += Cp862ToUtf8(bytes);
        if (!r.flag) s += kContinues;
    }
    return s;
}

// BIOS enhanced-keyboard codes of the named keys.
inline const std::map<std::string, Key, std::less<>>& KeyNames() {
    static const std::map<std::string, Key, std::less<>> names = {
        {"Esc", {0x01, 0x1B}},     {"Tab", {0x0F, 0x09}},     {"STab", {0x0F, 0x00}},
        {"BS", {0x0E, 0x08}},      {"CBS", {0x0E, 0x7F}},     {"ABS", {0x0E, 0x00}},
        {"Enter", {0x1C, 0x0D}},   {"CEnter", {0x1C, 0x0A}},  {"KPEnter", {0xE0, 0x0D}},
        {"Ins", {0x52, 0xE0}},     {"Del", {0x53, 0xE0}},     {"CDel", {0x93, 0xE0}},
        {"KP.", {0x53, '.'}},      {"Space", {0x39, ' '}},
        {"Up", {0x48, 0xE0}},      {"Down", {0x50, 0xE0}},    {"Left", {0x4B, 0xE0}},
        {"Right", {0x4D, 0xE0}},   {"Home", {0x47, 0xE0}},    {"End", {0x4F, 0xE0}},
        {"PgUp", {0x49, 0xE0}},    {"PgDn", {0x51, 0xE0}},    {"CLeft", {0x73, 0xE0}},
        {"CRight", {0x74, 0xE0}},  {"CHome", {0x77, 0xE0}},   {"CEnd", {0x75, 0xE0}},
        {"CPgUp", {0x84, 0xE0}},   {"CPgDn", {0x76, 0xE0}},   {"CTab", {0x94, 0x00}},
        {"CY", {0x15, 0x19}},      {"AY", {0x15, 0x00}},      {"CU", {0x16, 0x15}},
        {"AP", {0x19, 0x00}},      {"CM", {0x32, 0x0D}},      {"CQ", {0x10, 0x11}},
        {"C\\", {0x2B, 0x1C}},     {"CT", {0x14, 0x14}},      {"AT", {0x14, 0x00}},
        {"F1", {0x3B, 0}},  {"F2", {0x3C, 0}},  {"F3", {0x3D, 0}},  {"F4", {0x3E, 0}},
        {"F5", {0x3F, 0}},  {"F6", {0x40, 0}},  {"F7", {0x41, 0}},  {"F8", {0x42, 0}},
        {"F9", {0x43, 0}},  {"F10", {0x44, 0}}, {"F11", {0x85, 0}}, {"F12", {0x86, 0}},
        {"SF7", {0x5A, 0}}, {"SF8", {0x5B, 0}}, {"SF9", {0x5C, 0}},
    };
    return names;
}

// Scan code of a printable ASCII key on a US keyboard (0 where none).
inline uint8_t ScanOf(uint8_t c) {
    static const char* rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
    static const char* shifted[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "|ZXCVBNM<>?"};
    static const uint8_t first[] = {0x02, 0x10, 0x1E, 0x2B};
    if (c == ' ') return 0x39;
    for (int r = 0; r < 4; ++r)
        for (int i = 0; rows[r][i]; ++i)
            if (rows[r][i] == char(c) || shifted[r][i] == char(c)) return uint8_t(first[r] + i);
    return 0;
}

inline int HexValue(std::string_view s) {
    int v = 0;
    for (char ch : s) {
        v *= 16;
        if (ch >= '0' && ch <= '9') v += ch - '0';
        else if (ch >= 'a' && ch <= 'f') v += ch - 'a' + 10;
        else if (ch >= 'A' && ch <= 'F') v += ch - 'A' + 10;
        else throw std::invalid_argument("bad hex in key");
    }
    return v;
}

// Keys written as text: characters (UTF-8, typed as their CP862 bytes) and
// named keys in braces; "{{" is a literal '{'.
inline std::vector<Key> Keys(std::string_view text) {
    std::vector<Key> keys;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '{' && i + 1 < text.size() && text[i + 1] == '{') {
            keys.push_back({ScanOf('{'), '{'});
            i += 2;
            continue;
        }
        if (text[i] == '{') {
            size_t end = text.find('}', i);
            if (end == std::string_view::npos) throw std::invalid_argument("unclosed key name");
            std::string_view name = text.substr(i + 1, end - i - 1);
            auto it = KeyNames().find(name);
            if (it != KeyNames().end()) {
                keys.push_back(it->second);
            } else if (name.size() == 5 && name[2] == ':') {
                keys.push_back({uint8_t(HexValue(name.substr(0, 2))), uint8_t(HexValue(name.substr(3, 2)))});
            } else {
                throw std::invalid_argument("unknown key name {" + std::string(name) + "}");
            }
            i = end + 1;
            continue;
        }
        size_t len = 1;
        auto b = static_cast<unsigned char>(text[i]);
        if (b >= 0xF0) len = 4;
        else if (b >= 0xE0) len = 3;
        else if (b >= 0xC0) len = 2;
        for (char c : Utf8ToCp862(text.substr(i, len))) {
            auto cb = static_cast<uint8_t>(c);
            keys.push_back({ScanOf(cb), cb});
        }
        i += len;
    }
    return keys;
}

// A text of n copies of a (UTF-8) character, for long rows.
inline std::string Rep(std::string_view ch, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += ch;
    return s;
}

// Types the keys through the editor's main loop: one turn per key, and one
// for every key a handler queues (Ctrl+Backspace queues Backspaces).
inline void PressKeys(EditorState& ed, HeadlessMachine& m, std::string_view keys) {
    for (Key k : Keys(keys)) {
        m.PushKey(k);
        MainLoopTurn(ed);
        while (ed.queuedKeyCount > 0) MainLoopTurn(ed);
    }
}

}  // namespace qm::test
