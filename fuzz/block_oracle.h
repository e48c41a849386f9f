// What a key may do to the block: a key that changes none of the block's
// lines leaves the bounds on the same lines' text, wherever lines came or
// went above it or below it.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "editor/state/editor_state.h"

namespace qm::fuzz {

// The document and the block as they were before a key.
struct BlockBefore {
    bool marked = false;
    int start = 0, end = 0;
    std::vector<Line> lines;  // lines 1..lineCount at 0..lineCount-1
};

inline BlockBefore BeforeKey(const EditorState& ed) {
    BlockBefore b;
    b.marked = ed.blockMarked;
    if (!b.marked) return b;
    b.start = ed.blockStart;
    b.end = ed.blockEnd;
    b.lines.assign(ed.lineTable.begin() + 1, ed.lineTable.begin() + 1 + ed.lineCount);
    return b;
}

// False when the key left the block on other lines' text. Keys that set the
// bounds themselves (F6, Shift+F6, Ctrl+F6, undo and redo, which restore
// theirs), a block the key unmarked and a key that changed a line of the
// block are not judged.
inline bool BlockKeptItsLines(const BlockBefore& b, const EditorState& ed) {
    if (!b.marked || !ed.blockMarked) return true;
    if (ed.key.scan == 0x40 || ed.key.scan == 0x59 || ed.key.scan == 0x63 || ed.key.scan == 0x2C) return true;
    // The lines the key changed lie between the lines both documents start
    // with and those both end with. Equal lines (blank ones) at the edge of
    // the change leave open which of them came or went: the block is judged
    // only when it lies clear of the change either way.
    const int before = int(b.lines.size()), after = ed.lineCount;
    const int shorter = std::min(before, after);
    auto line = [&ed](int n) -> const Line& { return ed.lineTable[size_t(n)]; };
    auto same = [&](int o, int n) { return b.lines[size_t(o - 1)] == line(n); };
    const int last = b.end > 0 ? b.end : b.start;
    for (bool headFirst : {true, false}) {
        int head = 0, tail = 0;
        auto grow = [&](bool atHead) {
            if (atHead)
                while (head < shorter - tail && same(head + 1, head + 1)) ++head;
            else
                while (tail < shorter - head && same(before - tail, after - tail)) ++tail;
        };
        grow(headFirst);
        grow(!headFirst);
        if (last > head && b.start <= before - tail) return true;  // the key may have changed the block's lines
    }
    if ((b.end > 0) != (ed.blockEnd > 0)) return false;
    const int newLast = ed.blockEnd > 0 ? ed.blockEnd : ed.blockStart;
    if (newLast - ed.blockStart != last - b.start || ed.blockStart < 1 || newLast > after) return false;
    for (int k = 0; k <= last - b.start; ++k)
        if (line(ed.blockStart + k) != b.lines[size_t(b.start - 1 + k)]) return false;
    return true;
}

}  // namespace qm::fuzz
