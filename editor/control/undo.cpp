#include "editor/control/undo.h"

#include <algorithm>
#include <utility>

#include "editor/control/control_keys.h"
#include "editor/control/key_table.h"
#include "editor/state/editor_state.h"
#include "editor/text/line_store.h"

namespace qm {

size_t UndoStep::Bytes() const {
    return sizeof(UndoStep) + linesBefore.capacity() + linesAfter.capacity() + flagsBefore.capacity() +
           flagsAfter.capacity();
}

namespace {

UndoPlace PlaceOf(const EditorState& ed) {
    return {ed.currentLine, ed.topLine, ed.cursorColumn, ed.blockStart, ed.blockEnd, ed.blockMarked, ed.messageFileName};
}

void RestorePlace(EditorState& ed, const UndoPlace& p) {
    ed.currentLine = std::clamp(p.currentLine, 1, ed.lineCount);
    ed.topLine = std::clamp(p.topLine, 1, ed.currentLine);
    if (ed.currentLine > ed.topLine + ViewRows(ed) - 1) ed.topLine = ed.currentLine - ViewRows(ed) + 1;
    ed.cursorColumn = std::clamp(p.cursorColumn, 1, kLineWidth);
    const int start = p.blockMarked ? std::clamp(p.blockStart, 0, ed.lineCount) : 0;
    SetBlockBounds(ed, start, start ? std::clamp(p.blockEnd, 0, ed.lineCount) : 0);
    ed.redrawAll = true;
}

// The history has seen the document as it stands.
void Looked(EditorState& ed) { DocumentLooked(ed); }

// The lines need no copy: the line store keeps those that change from now on.
void TakeShadow(EditorState& ed) {
    Looked(ed);
    ed.undoShadowFlags.assign(ed.lineFlags.begin() + 1, ed.lineFlags.begin() + ed.lineCount + 1);
}

int ShadowLines(const EditorState& ed) { return int(ed.undoShadowFlags.size()); }

// A document has a line at least, so a shadow once taken is never empty.
bool ShadowTaken(const EditorState& ed) { return !ed.undoShadowFlags.empty(); }

// Lines first.. of the shadow (count of them) become lines and flags.
void ReplaceInShadow(EditorState& ed, int first, size_t count, const std::string& lines,
                     const std::vector<uint8_t>& flags) {
    ReplaceSeenLines(ed, first, int(count), lines);
    auto at = ed.undoShadowFlags.begin() + (first - 1);
    at = ed.undoShadowFlags.erase(at, at + long(count));
    ed.undoShadowFlags.insert(at, flags.begin(), flags.end());
}

// The lines where the document differs from the shadow; false when none.
// Only the lines the line store noted can differ, so only they are
// compared, unless the whole document was replaced.
bool FindChange(const EditorState& ed, UndoStep& step) {
    const int before = ShadowLines(ed);
    const int after = ed.lineCount;
    auto same = [&](int a, int b) {
        return ed.undoShadowFlags[size_t(a - 1)] == ed.lineFlags[size_t(b)] && SeenLine(ed, a) == ed.lineTable[size_t(b)];
    };
    const int shorter = std::min(before, after);
    int head = 0, tail = 0;
    if (!ed.linesMoved) {
        if (ed.touchedFirst <= ed.touchedLast) {
            head = std::clamp(ed.touchedFirst - 1, 0, shorter);
            tail = std::clamp(after - ed.touchedLast, 0, shorter - head);
        } else if (before == after) {
            return false;
        }
    }
    while (head < shorter - tail && same(head + 1, head + 1)) ++head;
    while (tail < shorter - head && same(before - tail, after - tail)) ++tail;
    // Lines taken for writing and left as they were are no change.
    if (head + tail == before && head + tail == after) return false;
    step.first = head + 1;
    step.linesBefore.clear();
    step.linesBefore.reserve(size_t(before - tail - head) * kLineWidth);
    for (int n = head + 1; n <= before - tail; ++n) step.linesBefore += SeenLine(ed, n);
    step.flagsBefore.assign(ed.undoShadowFlags.begin() + head, ed.undoShadowFlags.begin() + (before - tail));
    step.linesAfter.clear();
    for (int n = head + 1; n <= after - tail; ++n) step.linesAfter += ed.lineTable[size_t(n)];
    step.flagsAfter.assign(ed.lineFlags.begin() + head + 1, ed.lineFlags.begin() + (after - tail) + 1);
    return true;
}

// The shadow takes the step's lines as they are after it.
void ShadowTakes(EditorState& ed, const UndoStep& s) {
    ReplaceInShadow(ed, s.first, s.flagsBefore.size(), s.linesAfter, s.flagsAfter);
}

// The writer's own line changes (the tearline it puts in) that still stand:
// they are a by-product of saving, not an edit of the user's. Put back
// while the user's change is found, then taken by the shadow as they are.
std::vector<LineStoreState::SavedLine> PutBackSavedLines(EditorState& ed) {
    std::vector<LineStoreState::SavedLine> saved;
    const std::vector<LineStoreState::SavedLine> all = TakeSavedLines(ed);
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (it->line <= ed.lineCount && LineAt(std::as_const(ed), it->line) == it->after) {
            LineAt(ed, it->line) = it->before;
            saved.push_back(*it);
        }
    std::reverse(saved.begin(), saved.end());
    return saved;
}

// The writer's lines back in the document and, as they are, in the shadow
// (which holds the document as it stands but for them).
void AbsorbSavedLines(EditorState& ed, const std::vector<LineStoreState::SavedLine>& saved) {
    for (const auto& s : saved) {
        LineAt(ed, s.line) = s.after;
        if (s.line <= ShadowLines(ed)) ReplaceSeenLines(ed, s.line, 1, s.after);
    }
}

// The growing run of typed characters becomes an ordinary step.
void CloseGroup(EditorState& ed) {
    if (!ed.undoGroupOpen) return;
    ed.undoGroupOpen = false;
    ShadowTakes(ed, ed.undoSteps.back());
}

void DropOldest(EditorState& ed) {
    while (ed.undoBytes > kUndoMemory && ed.undoSteps.size() > 1 && ed.undoDone > 0) {
        ed.undoBytes -= ed.undoSteps.front().Bytes();
        ed.undoSteps.pop_front();
        --ed.undoDone;
        if (ed.undoSavedAt >= 0) --ed.undoSavedAt;
    }
}

void Record(EditorState& ed, UndoStep&& step, bool typed) {
    step.placeAfter = PlaceOf(ed);
    if (ed.undoGroupOpen) {
        // The run so far and this character: one step from the run's start.
        UndoStep& newest = ed.undoSteps.back();
        step.placeBefore = newest.placeBefore;
        ed.undoBytes -= newest.Bytes();
        newest = std::move(step);
        ed.undoBytes += newest.Bytes();
    } else {
        // A new change drops the steps that could have been redone.
        while (ed.undoSteps.size() > ed.undoDone) {
            ed.undoBytes -= ed.undoSteps.back().Bytes();
            ed.undoSteps.pop_back();
        }
        if (ed.undoSavedAt > long(ed.undoDone)) ed.undoSavedAt = -1;
        step.placeBefore = ed.undoPlace;
        ed.undoBytes += step.Bytes();
        ed.undoSteps.push_back(std::move(step));
        ++ed.undoDone;
        ed.undoGroupOpen = typed;
        if (!typed) ShadowTakes(ed, ed.undoSteps.back());
    }
    DropOldest(ed);
}

// Puts step's lines of one side in place of the other side's in the
// document and the shadow.
void Apply(EditorState& ed, const UndoStep& s, bool backwards) {
    const size_t count = (backwards ? s.flagsAfter : s.flagsBefore).size();
    const std::string& to = backwards ? s.linesBefore : s.linesAfter;
    const auto& toFlags = backwards ? s.flagsBefore : s.flagsAfter;
    std::vector<Line> lines;
    lines.reserve(toFlags.size());
    for (size_t i = 0; i < toFlags.size(); ++i) lines.push_back(to.substr(i * kLineWidth, kLineWidth));
    ReplaceLineRange(ed, s.first, int(count), lines, toFlags);
    ReplaceInShadow(ed, s.first, count, to, toFlags);
    Looked(ed);
    RestorePlace(ed, backwards ? s.placeBefore : s.placeAfter);
    // The name only where the step itself changed it (a save-as since then
    // keeps its own).
    if (s.placeBefore.messageFileName != s.placeAfter.messageFileName)
        ed.messageFileName = (backwards ? s.placeBefore : s.placeAfter).messageFileName;
    ed.documentSaved = long(ed.undoDone) == ed.undoSavedAt;
    ed.undoSawSaved = ed.documentSaved;
    ed.undoPlace = PlaceOf(ed);
}

}  // namespace

void UndoReset(EditorState& ed) {
    TakeSavedLines(ed);
    TakeShadow(ed);
    ed.undoSteps.clear();
    ed.undoDone = 0;
    ed.undoBytes = 0;
    ed.undoSavedAt = ed.documentSaved ? 0 : -1;
    ed.undoGroupOpen = false;
    ed.undoSawSaved = ed.documentSaved;
    ed.undoPlace = PlaceOf(ed);
}

bool UndoBegun(const EditorState& ed) { return ShadowTaken(ed); }

void UndoAbsorb(EditorState& ed) {
    if (!ShadowTaken(ed) || ed.undoGroupOpen || ed.queuedKeyCount > 0) return;
    UndoStep step;
    if (FindChange(ed, step)) ShadowTakes(ed, step);
    Looked(ed);
}

void UndoNoteKey(EditorState& ed, const KeyPress& key, bool fromStack) {
    if (fromStack) return;  // the keys a command pushed belong to its step
    ed.undoKeyTyped = !(key.scan == 0 && key.ch == 0) && !ScanHasRows(key.scan);
}

void UndoCheckpoint(EditorState& ed) {
    if (!ShadowTaken(ed)) {
        UndoReset(ed);
        return;
    }
    const bool justSaved = ed.documentSaved && (!ed.undoSawSaved || ed.undoFileWritten);
    // Inside a command (a macro, keys a command pushed) the keys so far
    // belong to one step; a save among them ends it there, so that the
    // saved mark names the text as it was written.
    if (ed.queuedKeyCount > 0 && !justSaved && ed.savedLines.empty()) {
        ed.undoSawSaved = ed.documentSaved;
        return;
    }
    const std::vector<LineStoreState::SavedLine> saved = PutBackSavedLines(ed);
    const bool typed = ed.undoKeyTyped && saved.empty();
    if (!typed) CloseGroup(ed);
    UndoStep step;
    const bool changed = FindChange(ed, step);
    if (changed) Record(ed, std::move(step), typed);
    AbsorbSavedLines(ed, saved);
    ed.undoFileWritten = false;
    if (!ed.undoGroupOpen) Looked(ed);
    if (justSaved) ed.undoSavedAt = long(ed.undoDone);
    ed.undoSawSaved = ed.documentSaved;
    // A typed run starts where its first key was typed, also when that key
    // changed nothing (a blank typed after the text).
    if (changed || !typed) ed.undoPlace = PlaceOf(ed);
}

void UndoNoteFileWritten(EditorState& ed) { ed.undoFileWritten = true; }

void UndoRecordPending(EditorState& ed, bool nextStepStartsHere) {
    const std::vector<LineStoreState::SavedLine> saved = PutBackSavedLines(ed);
    CloseGroup(ed);
    UndoStep step;
    if (FindChange(ed, step)) Record(ed, std::move(step), false);
    AbsorbSavedLines(ed, saved);
    Looked(ed);
    if (nextStepStartsHere) ed.undoPlace = PlaceOf(ed);
}

void UndoTakeBackCommand(EditorState& ed) {
    const size_t steps = ed.undoSteps.size();
    UndoRecordPending(ed);
    if (ed.undoSteps.size() <= steps || ed.undoDone == 0) return;
    --ed.undoDone;
    Apply(ed, ed.undoSteps[ed.undoDone], true);
    ed.undoBytes -= ed.undoSteps.back().Bytes();
    ed.undoSteps.pop_back();
}

void KeyUndo(EditorState& ed, const KeyPress&) {
    UndoRecordPending(ed);
    if (ed.undoDone == 0) return;
    --ed.undoDone;
    Apply(ed, ed.undoSteps[ed.undoDone], true);
}

void KeyRedo(EditorState& ed, const KeyPress&) {
    UndoRecordPending(ed);
    if (ed.undoDone >= ed.undoSteps.size()) return;
    ++ed.undoDone;
    Apply(ed, ed.undoSteps[ed.undoDone - 1], false);
}

}  // namespace qm
