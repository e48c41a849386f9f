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
// Keys are written as text with named keys in braces, named as the key
// table names them (platform/terminal/key_names.h):
//   Keys("tcd{Tab}ab{Enter}{Backspace}{Shift+Tab}{keypad .}{Alt+G}")
// A character is typed as its CP862 byte with the scan code of its US key,
// or scan 0 where it has none (Hebrew letters: "ם" is the key 00h/8Dh).
//
// ShowDoc(ed) prints the document back in the same notation (trailing blanks
// trimmed, one row per line), so EXPECT_EQ(ShowDoc(ed), Doc({...})) shows
// both documents on failure.
#pragma once
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "editor/control/key_table.h"
#include "editor/control/main_loop.h"
#include "editor/state/editor_state.h"
#include "editor/text/line_store.h"
#include "platform/cp862.h"
#include "platform/headless.h"
#include "platform/machine.h"
#include "tests/support/key_names.h"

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

// A named key of the editor tests: a name of the key table
// (editor/control/key_table.cpp) or any other key the keyboard names. A
// name the key table uses must reach that very row.
inline Key EditorKey(std::string_view name) {
    Key k = NamedKey(name);
    for (const KeyRow& row : KeyTable())
        if (name == row.name && FindKeyRow(k.scan, k.ch) != &row)
            throw std::invalid_argument("key {" + std::string(name) + "} does not reach its row of the key table");
    return k;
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
            keys.push_back(EditorKey(text.substr(i + 1, end - i - 1)));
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
