// The editor fuzz target's check of Ctrl+F: the search text is taken from a
// line below the cursor (so that it is found), the replacement from the
// input, both given to the dialog as its proposals. Afterwards the lines
// above the one replaced in and those past its paragraph are as they were,
// and the paragraph holds its old words in reading order with that one
// occurrence replaced; refused (no room) or not found, nothing changed.
//
// Input at data[i]: the line below the cursor (0..3 further), the column and
// the length (1..8) of the search text, the replacement's length (0..75) and
// its bytes.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/control/main_loop.h"
#include "editor/document/search.h"
#include "editor/state/editor_state.h"
#include "editor/text/line_store.h"
#include "editor/text/reformat.h"
#include "editor/view/view.h"
#include "platform/cp862.h"
#include "platform/headless.h"

namespace qm::fuzz {

namespace replace_check {

// The words of lines in reading order: left to right in English mode, right
// to left in Hebrew mode, line after line.
inline std::vector<std::string> Words(const std::vector<Line>& lines, bool hebrew) {
    std::vector<std::string> words;
    for (const Line& l : lines) {
        std::vector<std::string> line;
        size_t a = 0;
        while ((a = l.find_first_not_of(' ', a)) != std::string::npos) {
            const size_t b = std::min(l.find(' ', a), l.size());
            line.push_back(l.substr(a, b - a));
            a = b;
        }
        if (hebrew) std::reverse(line.begin(), line.end());
        words.insert(words.end(), line.begin(), line.end());
    }
    return words;
}

// Their non-blank bytes in reading order: what is left to compare when a
// word longer than the width between the margins had to be cut.
inline std::string Letters(const std::vector<Line>& lines, bool hebrew) {
    std::string out;
    for (const Line& l : lines) {
        std::string line;
        for (char c : l)
            if (c != ' ') line += c;
        if (hebrew) std::reverse(line.begin(), line.end());
        out += line;
    }
    return out;
}

}  // namespace replace_check

inline size_t CheckedReplace(EditorState& ed, HeadlessMachine& machine, const uint8_t* data, size_t i, size_t size) {
    using namespace replace_check;
    auto next = [&]() -> uint8_t { return i < size ? data[i++] : 0; };
    const int from = ed.currentLine + 1 + next() % 4;
    const int column = next() % kLineWidth;
    const int length = next() % 8 + 1;
    std::string replacement;
    for (int n = next() % 76; n > 0 && i < size; --n) replacement += char(data[i++]);
    if (from > ed.lineCount) return i;

    // What the start of the main loop's turn does to the text first.
    if ((ed.cursorColumn == 0 || ed.cursorColumn > kLineWidth) && !ed.columnLock) ed.cursorColumn = 1;
    FlagAt(ed, ed.lineCount) = 1;
    RefreshView(ed);

    ed.searchText = ed.lineTable[size_t(from)].substr(size_t(column), size_t(length));
    ed.replaceText = replacement;
    const int count = ed.lineCount;
    const std::vector<Line> lines(ed.lineTable.begin(), ed.lineTable.begin() + count + 1);
    const std::vector<uint8_t> flags(ed.lineFlags.begin(), ed.lineFlags.begin() + count + 1);
    const int current = ed.currentLine;
    const bool hebrew = ed.hebrewMode;

    // Enter for each field (the proposals) and for a box.
    bool refused = false;
    int answers = 0;
    // "Cannot add a line:"
    const std::string noRoom = Cp862ToUtf8(":הרוש ףיסוהל ןתינ אל"_cp862);
    auto saved = machine.onDry;
    struct Restore {
        HeadlessMachine& m;
        decltype(saved)& f;
        ~Restore() { m.onDry = f; }
    } restore{machine, saved};
    machine.onDry = [&](HeadlessMachine& m) {
        if (m.ScreenText().find(noRoom) != std::string::npos) refused = true;
        if (++answers > 3) return false;
        m.PushKey(Key{0x1C, 0x0D});
        return true;
    };
    machine.PushKey(Key{0x21, 0x06});
    while (!machine.ScriptEmpty() || ed.queuedKeyCount > 0)
        if (!MainLoopTurn(ed)) break;

    // The texts as the fields gave them back.
    const std::string& search = ed.searchText;
    const uint8_t finalMem = ed.config.finalMemCharacter;
    int n = search.empty() ? 0 : FindNextLine(lines, current, count, search, finalMem);
    while (n != 0 && ed.quoteLockOn && IsQuotedLine(lines[size_t(n)])) n = FindNextLine(lines, n, count, search, finalMem);
    auto sameLine = [&](int was, int is) {
        return ed.lineTable[size_t(is)] == lines[size_t(was)] && ed.lineFlags[size_t(is)] == flags[size_t(was)];
    };
    if (n == 0 || refused) {
        if (ed.lineCount != count) abort();
        for (int k = 1; k <= count; ++k)
            if (!sameLine(k, k)) abort();
        return i;
    }

    int last = n;  // the paragraph's last line
    while (last < count && flags[size_t(last)] == 0) ++last;
    const int shift = ed.lineCount - count;
    if (last + shift < n) abort();
    for (int k = 1; k < n; ++k)
        if (!sameLine(k, k)) abort();
    for (int k = last + 1; k <= count; ++k)
        if (!sameLine(k, k + shift)) abort();
    for (int k = n; k <= last + shift; ++k)
        if (ed.lineFlags[size_t(k)] != (k == last + shift ? flags[size_t(last)] : 0)) abort();

    std::vector<Line> before(lines.begin() + n, lines.begin() + last + 1);
    before[0].replace(size_t(FindInLine(before[0], search, finalMem) - 1), search.size(), ed.replaceText);
    const std::vector<Line> after(ed.lineTable.begin() + n, ed.lineTable.begin() + last + shift + 1);
    if (Letters(before, hebrew) != Letters(after, hebrew)) abort();
    const int width = hebrew ? std::clamp(ed.rightMarginHe, 1, kLineWidth) - std::clamp(ed.leftMarginHe, 2, kLineWidth) + 1
                             : std::clamp(ed.rightMarginEn, 1, kLineWidth - 1) - std::clamp(ed.leftMarginEn, 1, kLineWidth) + 1;
    const std::vector<std::string> words = Words(before, hebrew);
    const bool uncut = std::all_of(words.begin(), words.end(), [&](const std::string& w) { return int(w.size()) < width - 1; });
    if (uncut && words != Words(after, hebrew)) abort();
    return i;
}

}  // namespace qm::fuzz
