// Key handlers of leaving, macros and outside programs.
#pragma once

namespace qm {

struct EditorState;
struct KeyPress;

// Leaving and saving
void KeySaveAndLeave(EditorState&, const KeyPress&);  // F10
void KeySave(EditorState&, const KeyPress&);          // F11
void KeyQuit(EditorState&, const KeyPress&);          // F12
void KeyEscape(EditorState&, const KeyPress&);        // Esc
void KeySaveAs(EditorState&, const KeyPress&);        // F2

// Macros, outside programs
void KeyRecordMacro(EditorState&, const KeyPress&);  // Alt+=
void KeyPlayMacro(EditorState&, const KeyPress&);    // Alt+1 .. Alt+0
void KeyDosShell(EditorState&, const KeyPress&);     // Alt+D
void KeyRunProgram(EditorState&, const KeyPress&);   // Alt+R
void KeyRunConfig(EditorState&, const KeyPress&);    // Alt+C

// Undo and redo
void KeyUndo(EditorState&, const KeyPress&);  // Ctrl+Z
void KeyRedo(EditorState&, const KeyPress&);  // Alt+Z

}  // namespace qm
