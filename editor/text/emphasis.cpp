#include "editor/text/emphasis.h"

#include <algorithm>

#include "common/screen.h"
#include "editor/state/editor_state.h"
#include "editor/text/line_store.h"

namespace qm {

std::vector<EmphasisStretch> FindEmphases(std::string_view line, const std::array<EmphasisEntry, kEmphasisCount>& table,
                                          const std::string& stopChars, bool spacesOn) {
    auto isStop = [&stopChars](char c) {
        return c == ' ' || stopChars.find(c) != std::string::npos;
    };
    std::vector<EmphasisStretch> found;
    // The bytes the line holds: a marker whose first byte is not among them
    // is not looked for (the view asks this of every line it draws).
    std::array<bool, 256> present{};
    for (const char c : line) present[uint8_t(c)] = true;
    for (const EmphasisEntry& entry : table) {
        const std::string_view marker = std::string_view(entry.marker).substr(0, 4);
        if (marker.empty() || !present[uint8_t(marker[0])]) continue;
        char reversed[4];
        std::reverse_copy(marker.begin(), marker.end(), reversed);
        const std::string_view closing(reversed, marker.size());
        const size_t m = marker.size();

        size_t from = 0;
        while (from < line.size()) {
            const size_t open = line.find(marker, from);
            if (open == std::string_view::npos) break;
            const size_t close = line.find(closing, open + 1);
            bool accepted = close != std::string_view::npos && close - open > m;
            if (accepted) {
                // Opening marker and content hold no stop character (blanks
                // allowed while spaces inside emphases are on).
                for (size_t i = open; i < close && accepted; ++i) {
                    const char c = line[i];
                    if (c == ' ' && spacesOn) continue;
                    if (stopChars.find(c) != std::string::npos) accepted = false;
                }
            }
            // A stop character (or the line's edge) on both sides, looked at
            // in the line itself, so a closing marker never opens the next
            // stretch.
            if (accepted && open > 0 && !isStop(line[open - 1])) accepted = false;
            const size_t after = close + m;
            if (accepted && after < line.size() && !isStop(line[after])) accepted = false;
            if (accepted && line.substr(open + m, close - open - m).find_first_not_of(' ') == std::string_view::npos)
                accepted = false;

            if (!accepted) {
                from = open + 1;
                continue;
            }
            found.push_back({open, close, after, entry.attribute});
            from = close;  // the search goes on at the closing marker
        }
    }
    return found;
}

void MarkEmphasisBlanks(EditorState& ed, const std::vector<int>& lines) {
    if (!ed.emphasisSpacesOn) return;
    for (const int n : lines) {
        if (n < 1 || n > ed.lineCount || size_t(n) >= ed.lineTable.size()) continue;
        // Found on the line as it was drawn; every stretch marks from its
        // opening marker up to the first byte of its closing one.
        const std::string line = ed.lineTable[size_t(n)].substr(0, kColumns);
        const auto stretches = FindEmphases(line, ed.config.emphasis, ed.config.emphasisStopChars, true);
        if (stretches.empty()) continue;
        Line& doc = LineAt(ed, n);
        for (const EmphasisStretch& s : stretches) {
            const size_t last = std::min(s.close + 1, doc.size());
            for (size_t i = s.open; i < last; ++i)
                if (doc[i] == ' ') doc[i] = char(0xFF);
        }
    }
}

}  // namespace qm
