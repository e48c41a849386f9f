#include "editor/text/line_store.h"

#include <algorithm>
#include <utility>

#include "common/dialogs.h"
#include "common/run_error.h"
#include "editor/state/editor_state.h"
#include "platform/cp862.h"

namespace qm {

// The line store's way to the document's storage: nobody else names it.
struct DocumentStorage {
    using Storage = Document::Storage;
    static Storage& Of(Document& ed) { return ed.storage_; }
};

namespace {

using Storage = DocumentStorage::Storage;
Storage& Writable(Document& ed) { return DocumentStorage::Of(ed); }

// Makes sure table entries 0..n exist (n <= kMaxLines).
void EnsureEntries(Document& ed, int n) {
    Storage& d = Writable(ed);
    if (n > kMaxLines) throw RunError(201, "line table full");
    // Grown by an eighth, not doubled: a long document's table would
    // otherwise be held twice over while it moves.
    if (d.lineTable.capacity() < size_t(n) + 1)
        d.lineTable.reserve(std::min(size_t(kMaxLines) + 1, size_t(n) + 1 + size_t(n) / 8 + 16));
    if (d.lineTable.size() < size_t(n) + 1) d.lineTable.resize(size_t(n) + 1, BlankLine());
    if (d.lineFlags.size() < size_t(n) + 1) d.lineFlags.resize(size_t(n) + 1, 0);
}

// Frees the buffers above the document.
void FreeSpare(Document& ed) {
    Storage& d = Writable(ed);
    d.lineTable.resize(size_t(d.lineCount) + 1);
    d.lineFlags.resize(size_t(d.lineCount) + 1);
}

// Lines at..at+count-1 go behind the last line, the lines after them move
// up in their place (by their handles, not their bytes).
void MoveToEnd(Document& ed, int at, int count) {
    Storage& d = Writable(ed);
    auto n = [](int k) { return long(k); };
    std::rotate(d.lineTable.begin() + n(at), d.lineTable.begin() + n(at + count),
                d.lineTable.begin() + n(d.lineCount + 1));
    std::rotate(d.lineFlags.begin() + n(at), d.lineFlags.begin() + n(at + count),
                d.lineFlags.begin() + n(d.lineCount + 1));
}

// The undo history's view of the lines (seenLines): the range kept as it
// saw it widens to document lines a..b (b = a - 1: the place before line a)
// before any of them changes. Lines outside the range are still as it saw
// them, so they are copied as they stand.
void KeepSeen(Document& ed, int a, int b) {
    Storage& d = Writable(ed);
    if (!d.seenKept) return;
    if (d.seenFirst == 0) {
        d.seenFirst = a;
        d.seenEnd = a - 1;
    }
    if (a < d.seenFirst) {
        std::string above;
        above.reserve(size_t(d.seenFirst - a) * kLineWidth + d.seenLines.size());
        for (int n = a; n < d.seenFirst; ++n) above += d.lineTable[size_t(n)];
        above += d.seenLines;
        d.seenLines = std::move(above);
        d.seenFirst = a;
    }
    for (int n = d.seenEnd + 1; n <= b; ++n) d.seenLines += d.lineTable[size_t(n)];
    d.seenEnd = std::max(d.seenEnd, b);
}

// Line n is about to be written.
void KeepSeenLine(Document& ed, int n) {
    const Storage& d = Writable(ed);
    if (d.seenKept && (d.seenFirst == 0 || n < d.seenFirst || n > d.seenEnd)) KeepSeen(ed, n, n);
}

// count lines come in before line at (1..lineCount + 1).
void SeenInserted(Document& ed, int at, int count) {
    Storage& d = Writable(ed);
    if (!d.seenKept) return;
    KeepSeen(ed, at, at - 1);
    d.seenEnd += count;
}

// Lines at..at+count-1 are about to go.
void SeenRemoved(Document& ed, int at, int count) {
    Storage& d = Writable(ed);
    if (!d.seenKept) return;
    KeepSeen(ed, at, at + count - 1);
    d.seenEnd -= count;
}

void Touch(Document& ed, int n) {
    Storage& d = Writable(ed);
    d.touchedFirst = std::min(d.touchedFirst, n);
    d.touchedLast = std::max(d.touchedLast, n);
}

// The undo history's bounds in the lines' new places: lines above the first
// noted one and below the last one are the lines it last saw.
void NoteInserted(Document& ed, int at, int count) {
    Storage& d = Writable(ed);
    if (d.touchedLast >= at) d.touchedLast += count;
    for (auto& s : d.savedLines)
        if (s.line >= at) s.line += count;
    SeenInserted(ed, at, count);
    Touch(ed, at);
    Touch(ed, at + count - 1);
}

void NoteRemoved(Document& ed, int at, int count) {
    Storage& d = Writable(ed);
    if (d.touchedLast >= at + count) d.touchedLast -= count;
    std::erase_if(d.savedLines, [&](const auto& s) { return s.line >= at && s.line < at + count; });
    for (auto& s : d.savedLines)
        if (s.line >= at + count) s.line -= count;
    SeenRemoved(ed, at, count);
    Touch(ed, at);  // also the line left blank where the removed ones reached the end
}

// The block keeps to its lines: lines at..at+count-1 came in, and every
// bound at or below them moved down with its line.
void BlockLinesInserted(Document& ed, int at, int count) {
    Storage& d = Writable(ed);
    if (d.blockStart >= at) d.blockStart += count;
    if (d.blockEnd >= at) d.blockEnd += count;
}

// Lines at..at+count-1 went. A bound on a line below them moves up with it;
// a bound on a removed line goes to the nearest line of the block that is
// left, and a block with no line left (or a lone start on a removed line)
// is unmarked.
void BlockLinesRemoved(Document& ed, int at, int count) {
    Storage& d = Writable(ed);
    if (!d.blockMarked || count <= 0) return;
    const int last = at + count - 1;
    const bool startGone = d.blockStart >= at && d.blockStart <= last;
    if (d.blockEnd == 0) {
        if (startGone) ClearBlockBounds(ed);
        else if (d.blockStart > last) d.blockStart -= count;
        return;
    }
    if (d.blockStart > last) d.blockStart -= count;
    else if (startGone) d.blockStart = at;
    if (d.blockEnd > last) d.blockEnd -= count;
    else if (d.blockEnd >= at) d.blockEnd = at - 1;
    if (d.blockStart > d.blockEnd) ClearBlockBounds(ed);
}

// Lines first..first+count-1 became `added` other lines. Bounds below them
// move with their lines; a bound inside keeps its number within the new
// lines, and one on the old last line goes to the new last line, so that a
// block around the range stays around it.
void ReplacedBlockLines(Document& ed, int first, int count, int added) {
    Storage& d = Writable(ed);
    if (!d.blockMarked || (count == 0 && added == 0)) return;
    if (added == 0) {
        BlockLinesRemoved(ed, first, count);
        return;
    }
    if (count == 0) {
        BlockLinesInserted(ed, first, added);
        return;
    }
    const int last = first + count - 1, newLast = first + added - 1;
    auto move = [&](int& b) {
        if (b > last) b += added - count;
        else if (b == last) b = newLast;
        else if (b >= first) b = std::min(b, newLast);
    };
    move(d.blockStart);
    if (d.blockEnd > 0) move(d.blockEnd);
}

void CheckLine(const Document& ed, int n) {
    if (n < 1 || n > ed.lineCount) throw RunError(201, "line number out of range");
}

}  // namespace

int LeadingSpaces(std::string_view text) {
    size_t p = text.find_first_not_of(' ');
    return p == std::string_view::npos ? int(text.size()) : int(p);
}

int TrailingSpaces(std::string_view text) {
    size_t p = text.find_last_not_of(' ');
    return p == std::string_view::npos ? int(text.size()) : int(text.size() - 1 - p);
}

int ViewRows(const EditorState& ed) { return ed.textBottomRow - ed.textTopRow + 1; }

Line PadLine(std::string_view s) {
    // One allocation of the final size: a loaded document pads every line.
    Line l(kLineWidth, ' ');
    const size_t n = std::min<size_t>(s.size(), kLineWidth);
    if (n) l.replace(0, n, s.data(), n);
    return l;
}

void AddLineBuffer(Document& ed) {
    Storage& d = Writable(ed);
    EnsureEntries(ed, d.lineCount + 1);
    d.lineTable[size_t(d.lineCount) + 1] = BlankLine();
}

void InsertBlankLines(Document& ed, int at, int count) {
    Storage& d = Writable(ed);
    if (count <= 0) return;
    if (at < 1 || at > d.lineCount + 1) throw RunError(201, "line number out of range");
    EnsureEntries(ed, d.lineCount + count);
    NoteInserted(ed, at, count);
    BlockLinesInserted(ed, at, count);
    // The buffers above the document take the place of the new lines: the
    // lines move by their handles, not their bytes.
    auto n = [](int k) { return long(k); };
    std::rotate(d.lineTable.begin() + n(at), d.lineTable.begin() + n(d.lineCount + 1),
                d.lineTable.begin() + n(d.lineCount + count + 1));
    std::rotate(d.lineFlags.begin() + n(at), d.lineFlags.begin() + n(d.lineCount + 1),
                d.lineFlags.begin() + n(d.lineCount + count + 1));
    for (int k = at; k < at + count; ++k) {
        d.lineTable[size_t(k)].assign(kLineWidth, ' ');
        d.lineFlags[size_t(k)] = 0;
    }
    d.lineCount += count;
}

void DeleteLines(Document& ed, int at, int count) {
    Storage& d = Writable(ed);
    if (count <= 0) return;
    CheckLine(ed, at);
    count = std::min(count, d.lineCount - at + 1);
    NoteRemoved(ed, at, count);
    // Lines that reach the end leave line `at` in its place, blank.
    if (at + count == d.lineCount + 1) SeenInserted(ed, at, 1);
    if (at + count == d.lineCount + 1) BlockLinesRemoved(ed, at + 1, count - 1);
    else BlockLinesRemoved(ed, at, count);
    MoveToEnd(ed, at, count);
    if (at + count == d.lineCount + 1) {
        // Lines reaching the end leave line `at` behind as a blank line.
        d.lineTable[size_t(at)] = BlankLine();
        --count;
    }
    d.lineCount -= count;
    FreeSpare(ed);
}

void RemoveLine(Document& ed, int n) {
    Storage& d = Writable(ed);
    CheckLine(ed, n);
    if (n == d.lineCount && n > 1) {
        NoteRemoved(ed, n, 1);
        BlockLinesRemoved(ed, n, 1);
        --d.lineCount;
        FreeSpare(ed);
    } else {
        DeleteLines(ed, n, 1);
    }
}

void ReplaceDocument(Document& ed, std::vector<Line> lines, Flags flags) {
    Storage& d = Writable(ed);
    d.linesMoved = true;
    if (lines.size() > size_t(kMaxLines)) throw RunError(201, "line table full");
    SeenRemoved(ed, 1, d.lineCount);
    if (lines.empty()) lines.push_back(BlankLine());
    for (Line& l : lines)
        if (l.size() != kLineWidth) l = PadLine(l);
    const int oldCount = d.lineCount;
    d.lineCount = int(lines.size());
    // The lines' own vector becomes the table (entry 0 unused): the old
    // document goes before a second table could be made.
    d.lineTable.clear();
    d.lineTable.shrink_to_fit();
    lines.insert(lines.begin(), BlankLine());
    d.lineTable = std::move(lines);
    SeenInserted(ed, 1, d.lineCount);
    if (flags == Flags::Stay) {
        d.lineFlags.resize(size_t(std::max(oldCount, 0)) + 1);  // a spare buffer's flag is no line's
        d.lineFlags.resize(size_t(d.lineCount) + 1, 1);
    } else {
        d.lineFlags.assign(size_t(d.lineCount) + 1, 1);
    }
    // A reload keeps the lines' numbers: the writer's lines that it brought
    // back as written are still the writer's.
    std::erase_if(d.savedLines, [&](const auto& s) {
        return flags != Flags::Stay || s.line > d.lineCount || d.lineTable[size_t(s.line)] != s.after;
    });
    // The bounds keep their numbers as far as the new text reaches.
    if (d.blockStart > d.lineCount) ClearBlockBounds(ed);
    else if (d.blockEnd > d.lineCount) d.blockEnd = d.lineCount;
}

void DeleteLineToRing(LineStoreState& ed, int n) {
    CheckLine(ed, n);
    if (n != ed.lineCount || !IsBlank(ed.lineTable[size_t(n)], 1, kLineWidth)) PushToRing(ed, ed.lineTable[size_t(n)]);
    DeleteLines(ed, n, 1);
}

void DeleteLinesToRing(LineStoreState& ed, int first, int count) {
    Storage& d = Writable(ed);
    if (count <= 0) return;
    CheckLine(ed, first);
    count = std::min(count, d.lineCount - first + 1);
    NoteRemoved(ed, first, count);
    // The whole document leaves line 1 in its place, blank.
    if (count == d.lineCount) SeenInserted(ed, 1, 1);
    if (count == d.lineCount) BlockLinesRemoved(ed, 2, count - 1);
    else BlockLinesRemoved(ed, first, count);
    for (int k = first; k < first + count; ++k)
        if (k != d.lineCount || !IsBlank(d.lineTable[size_t(k)], 1, kLineWidth)) PushToRing(ed, d.lineTable[size_t(k)]);
    MoveToEnd(ed, first, count);
    if (count == d.lineCount) {
        d.lineTable[1] = BlankLine();
        --count;
    }
    d.lineCount -= count;
    FreeSpare(ed);
}

void PushToRing(LineStoreState& ed, std::string_view text) {
    ed.undeleteTop = ed.undeleteTop >= kRingSize ? 1 : ed.undeleteTop + 1;
    if (ed.undeleteCount < kRingSize) ++ed.undeleteCount;
    if (ed.undeleteRing.size() < size_t(kRingSize) + 1) ed.undeleteRing.resize(size_t(kRingSize) + 1);
    ed.undeleteRing[size_t(ed.undeleteTop)] = PadLine(text);
}

bool IsBlank(std::string_view text, int from, int to) {
    from = std::max(from, 1);
    to = std::min(to, int(text.size()));
    for (int c = from; c <= to; ++c)
        if (text[size_t(c - 1)] != ' ') return false;
    return true;
}

void GoToLine(EditorState& ed, int n) {
    int rows = ViewRows(ed);
    if (n >= 1 && n <= ed.lineCount) {
        ed.currentLine = n;
        if (n < ed.topLine || n > ed.topLine + rows - 1) ed.topLine = n;
        if (ed.lineCount > rows && ed.topLine > ed.lineCount - rows + 3) ed.topLine = ed.lineCount - rows + 1;
    }
    ed.redrawAll = true;
}

void FollowCursorDown(EditorState& ed) {
    if (ed.currentLine > ed.topLine + ViewRows(ed) - 1) ++ed.topLine;
}

bool CanAddLines(const Document& ed, int n) { return n <= 0 || ed.lineCount + n <= kMaxLines; }

bool CheckCanAddLines(EditorState& ed, int n) {
    if (CanAddLines(ed, n)) return true;
    // "Cannot add a line:" / "the document already holds 6000 lines."
    ErrorBox(ed, ":הרוש ףיסוהל ןתינ אל"_cp862, ".תורוש 6000 רבכ ליכמ ךמסמה"_cp862);
    return false;
}

bool InsertLines(EditorState& ed, int at, int count) {
    if (count <= 0) return true;
    if (!CheckCanAddLines(ed, count)) return false;
    InsertBlankLines(ed, at, count);
    return true;
}

void ReplaceLineRange(Document& ed, int first, int count, const std::vector<Line>& lines,
                      const std::vector<uint8_t>& flags) {
    Storage& d = Writable(ed);
    const long total = long(d.lineCount) - count + long(lines.size());
    if (first < 1 || count < 0 || first + count > d.lineCount + 1 || lines.size() != flags.size() || total < 1 ||
        total > kMaxLines)
        throw RunError(201, "line range out of range");
    if (count > 0) NoteRemoved(ed, first, count);
    if (!lines.empty()) NoteInserted(ed, first, int(lines.size()));
    ReplacedBlockLines(ed, first, count, int(lines.size()));
    FreeSpare(ed);
    auto at = d.lineTable.begin() + first;
    at = d.lineTable.erase(at, at + count);
    d.lineTable.insert(at, lines.begin(), lines.end());
    auto fat = d.lineFlags.begin() + first;
    fat = d.lineFlags.erase(fat, fat + count);
    d.lineFlags.insert(fat, flags.begin(), flags.end());
    d.lineCount = int(total);
}

void ClearBlockBounds(Document& ed) {
    Storage& d = Writable(ed);
    d.blockMarked = false;
    d.blockStart = 0;
    d.blockEnd = 0;
}

void SetBlockBounds(Document& ed, int start, int end) {
    Storage& d = Writable(ed);
    if (start == 0) {
        ClearBlockBounds(ed);
        return;
    }
    if (start < 1 || start > d.lineCount || (end != 0 && (end < start || end > d.lineCount)))
        throw RunError(201, "block bounds out of range");
    d.blockMarked = true;
    d.blockStart = start;
    d.blockEnd = end;
}

std::vector<Document::SavedLine> TakeSavedLines(Document& ed) {
    Storage& d = Writable(ed);
    std::vector<LineStoreState::SavedLine> saved;
    saved.swap(d.savedLines);
    return saved;
}

void DocumentLooked(Document& ed) {
    Storage& d = Writable(ed);
    d.touchedFirst = kMaxLines + 1;
    d.touchedLast = 0;
    d.linesMoved = false;
    d.seenKept = true;
    d.seenFirst = 0;
    d.seenEnd = 0;
    // A key's few lines keep their room; a whole document's copy goes.
    d.seenLines.clear();
    if (d.seenLines.capacity() > 64 * kLineWidth) d.seenLines.shrink_to_fit();
}

int SeenLineCount(const Document& ed) {
    if (ed.seenFirst == 0) return ed.lineCount;
    return ed.lineCount - (ed.seenEnd - ed.seenFirst + 1) + int(ed.seenLines.size() / kLineWidth);
}

std::string_view SeenLine(const Document& ed, int k) {
    if (k < 1 || k > SeenLineCount(ed)) throw RunError(201, "line out of range");
    if (ed.seenFirst == 0 || k < ed.seenFirst) return ed.lineTable[size_t(k)];
    const int kept = int(ed.seenLines.size() / kLineWidth);
    if (k < ed.seenFirst + kept) return std::string_view(ed.seenLines).substr(size_t(k - ed.seenFirst) * kLineWidth, kLineWidth);
    return ed.lineTable[size_t(k + (ed.seenEnd - ed.seenFirst + 1 - kept))];
}

void ReplaceSeenLines(Document& ed, int first, int count, std::string_view lines) {
    Storage& d = Writable(ed);
    if (!d.seenKept) return;  // nothing seen yet
    if (first < 1 || count < 0 || first + count > SeenLineCount(ed) + 1 || lines.size() % kLineWidth != 0)
        throw RunError(201, "line range out of range");
    const int last = first + count - 1;
    if (d.seenFirst == 0) {
        KeepSeen(ed, first, last);  // the history's lines are the document's
    } else {
        if (first < d.seenFirst) KeepSeen(ed, first, d.seenFirst - 1);
        const int lastKept = d.seenFirst + int(d.seenLines.size() / kLineWidth) - 1;
        if (last > lastKept) KeepSeen(ed, d.seenEnd + 1, d.seenEnd + (last - lastKept));
    }
    d.seenLines.replace(size_t(first - d.seenFirst) * kLineWidth, size_t(count) * kLineWidth, lines);
}

void WriteSavedLine(Document& ed, int n, std::string_view text) {
    Storage& d = Writable(ed);
    Line after = PadLine(text);
    CheckLine(ed, n);
    Touch(ed, n);
    Line& line = d.lineTable[size_t(n)];
    if (line == after) return;
    KeepSeenLine(ed, n);
    d.savedLines.push_back({n, line, after});
    line = std::move(after);
}

std::string CheckDocument(const Document& ed) {
    auto number = [](size_t n) { return std::to_string(n); };
    if (ed.lineCount < 1 || ed.lineCount > kMaxLines) return "lineCount " + number(size_t(std::max(ed.lineCount, 0)));
    if (ed.lineTable.size() != ed.lineFlags.size())
        return "table of " + number(ed.lineTable.size()) + " lines, flags of " + number(ed.lineFlags.size());
    if (ed.lineTable.size() < size_t(ed.lineCount) + 1) return "line table smaller than the document";
    if (ed.lineTable.size() > size_t(kMaxLines) + 1) return "line table past the line limit";
    if (ed.lineTable[0] != BlankLine()) return "entry 0 holds text";
    for (size_t n = 1; n < ed.lineTable.size(); ++n) {
        if (ed.lineTable[n].size() != kLineWidth) return "line " + number(n) + " has " + number(ed.lineTable[n].size()) + " bytes";
        if (ed.lineFlags[n] > 1) return "line " + number(n) + " has flag " + number(ed.lineFlags[n]);
    }
    if (ed.seenFirst != 0 && (ed.seenFirst < 1 || ed.seenEnd < ed.seenFirst - 1 || ed.seenEnd > ed.lineCount ||
                              ed.seenLines.size() % kLineWidth != 0))
        return "undo's lines " + std::to_string(ed.seenFirst) + ".." + std::to_string(ed.seenEnd) + " of " +
               number(ed.seenLines.size()) + " bytes";
    const std::string bounds = " (block " + std::to_string(ed.blockStart) + ".." + std::to_string(ed.blockEnd) +
                               (ed.blockMarked ? " marked)" : " unmarked)");
    if (!ed.blockMarked) {
        if (ed.blockStart != 0 || ed.blockEnd != 0) return "bounds without a block" + bounds;
    } else if (ed.blockStart < 1 || ed.blockStart > ed.lineCount ||
               (ed.blockEnd != 0 && (ed.blockEnd < ed.blockStart || ed.blockEnd > ed.lineCount))) {
        return "block bounds off the document" + bounds;
    }
    return std::string();
}

int FreeMemoryKilobytes(const Document& ed) {
    constexpr long kHeap = 600L * 1024;
    constexpr long kLineBuffer = kLineWidth + 1;
    constexpr long kFixed = kMaxLines * 4L + kMaxLines + kRingSize * kLineBuffer;  // table, flags, ring
    long used = kFixed + std::max(ed.lineCount, 1) * kLineBuffer;
    return int(std::clamp((kHeap - used) / 1024, 0L, 999L));
}

const Line& LineAt(const Document& ed, int n) {
    if (n < 1 || n > ed.lineCount || size_t(n) >= ed.lineTable.size()) throw RunError(201, "line out of range");
    return ed.lineTable[size_t(n)];
}

Line& LineAt(Document& ed, int n) {
    LineAt(std::as_const(ed), n);
    Touch(ed, n);
    KeepSeenLine(ed, n);
    return Writable(ed).lineTable[size_t(n)];
}

const Line& CurrentLine(const EditorState& ed) { return LineAt(ed, ed.currentLine); }
Line& CurrentLine(EditorState& ed) { return LineAt(ed, ed.currentLine); }

uint8_t& FlagAt(Document& ed, int n) {
    Storage& d = Writable(ed);
    if (n < 1 || n > d.lineCount || size_t(n) >= d.lineFlags.size()) throw RunError(201, "line out of range");
    Touch(ed, n);
    return d.lineFlags[size_t(n)];
}

std::pair<int, int> ParagraphAround(const Document& ed, int n) {
    int first = n, last = n;
    while (first > 1 && ed.lineFlags[size_t(first - 1)] == 0) --first;
    while (last < ed.lineCount && ed.lineFlags[size_t(last)] == 0) ++last;
    return {first, last};
}

}  // namespace qm
