// Undo and redo over the whole document. Changes are not reported by the
// code that makes them: after the keys of one command (the key from the
// keyboard and whatever it pushed on the pending-key stack) the document is
// compared with the copy the history last saw, and the lines that differ
// become one step. A run of typed characters grows one step until another
// key comes.
#pragma once

namespace qm {

struct EditorState;
struct KeyPress;

// Called by the main loop before it waits for a key; the first call takes
// the history's copy of the document.
void UndoCheckpoint(EditorState& ed);
// Whether the history holds its copy of the document yet.
bool UndoBegun(const EditorState& ed);
// Called by the main loop after the view was drawn and the emphasis blanks
// were marked: the blanks are taken as they stand, not as a step.
void UndoAbsorb(EditorState& ed);
// Called by the main loop with each key it dispatches; fromStack tells a
// key the pending-key stack served.
void UndoNoteKey(EditorState& ed, const KeyPress& key, bool fromStack);

// The message file now holds the document as the command leaves it, also
// when it counted as saved before (the outside program's text read back).
void UndoNoteFileWritten(EditorState& ed);

// What the keys of the command so far changed (a macro's typing before its
// Ctrl+Z, one of several corrections) becomes a step now; with
// nextStepStartsHere the next step's place is the cursor's now.
void UndoRecordPending(EditorState& ed, bool nextStepStartsHere = false);

// What the command changed so far is put back, and no step is left for
// redo to bring it again.
void UndoTakeBackCommand(EditorState& ed);

// Forgets the history (the document in memory is taken as it stands).
void UndoReset(EditorState& ed);

}  // namespace qm
