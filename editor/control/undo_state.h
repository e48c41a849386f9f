// The history of document changes that Ctrl+Z and Alt+Z walk.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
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
};

// One step: lines first..first+before.size()-1 of the document before it
// became lines first..first+after.size()-1.
struct UndoStep {
    int first = 1;
    std::vector<std::string> linesBefore, linesAfter;
    std::vector<uint8_t> flagsBefore, flagsAfter;
    UndoPlace placeBefore, placeAfter;
    size_t Bytes() const;
};

struct UndoState {
    // The document as the newest step left it; a change is found by
    // comparing the document with it once the keys of a command are done.
    std::vector<std::string> undoShadow;  // index 0 unused, as in the line table
    std::vector<uint8_t> undoShadowFlags;
    bool undoShadowTaken = false;

    std::deque<UndoStep> undoSteps;
    size_t undoDone = 0;        // steps 0..undoDone-1 are applied; the rest can be redone
    long undoSavedAt = 0;       // undoDone when the document was as last saved; -1 = never again
    size_t undoBytes = 0;       // memory held by undoSteps
    bool undoGroupOpen = false; // the newest step is a run of typed characters still growing
    bool undoSawSaved = true;   // documentSaved at the last checkpoint
    bool undoKeyTyped = false;  // the last key from the keyboard typed a character
    UndoPlace undoPlace;        // the place when the current step began
};

// History kept within this many bytes; the oldest steps go first.
inline constexpr size_t kUndoMemory = 4u << 20;

}  // namespace qm
