// The history of document changes that Ctrl+Z and Alt+Z walk.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace qm {

// Where the user was: restored with the text a step puts back.
struct UndoPlace {
    int currentLine = 1;
    int topLine = 1;
    int cursorColumn = 1;
    int blockStart = 0;
    int blockEnd = 0;
    bool blockMarked = false;
    // The message file: F4 and Ctrl+L let it go, and taking them back must
    // bring it back, or the mail reader's file would be lost.
    std::string messageFileName;
};

// One step: lines first.. of the document as they were before it and after
// it, 80 bytes a line, one after the other.
struct UndoStep {
    int first = 1;
    std::string linesBefore, linesAfter;
    std::vector<uint8_t> flagsBefore, flagsAfter;
    UndoPlace placeBefore, placeAfter;
    size_t Bytes() const;
};

struct UndoState {
    // The flags of the document as the newest step left it; a change is
    // found by comparing the document with it once the keys of a command are
    // done. Its lines are the line store's view of what the history saw
    // (SeenLine), which copies a line only before it changes.
    std::vector<uint8_t> undoShadowFlags;  // line n at n - 1

    std::deque<UndoStep> undoSteps;
    size_t undoDone = 0;        // steps 0..undoDone-1 are applied; the rest can be redone
    long undoSavedAt = 0;       // undoDone when the document was as last saved; -1 = never again
    size_t undoBytes = 0;       // memory held by undoSteps
    bool undoGroupOpen = false; // the newest step is a run of typed characters still growing
    bool undoSawSaved = true;   // documentSaved at the last checkpoint
    bool undoKeyTyped = false;  // the last key from the keyboard typed a character
    bool undoFileWritten = false;  // the command wrote the message file (UndoNoteFileWritten)
    UndoPlace undoPlace;        // the place when the current step began
    // Makes what the command changed so far a step of its own: a command of
    // a lower layer that makes several changes the user takes back one by
    // one (the spelling check's corrections) calls it after each. Set by the
    // main loop.
    std::function<void()> undoRecordNow;
};

// History kept within this many bytes; the oldest steps go first.
inline constexpr size_t kUndoMemory = 4u << 20;

}  // namespace qm
