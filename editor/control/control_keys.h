// Key handlers of leaving, macros and outside programs.
#pragma once

namespace qm {

struct EditorState;

// Leaving and saving
void KeySaveAndLeave(EditorState&);  // F10
void KeySave(EditorState&);          // F11
void KeyQuit(EditorState&);          // F12
void KeyEscape(EditorState&);        // Esc
void KeySaveAs(EditorState&);        // F2

// Macros, outside programs
void KeyRecordMacro(EditorState&);  // Alt+=
void KeyPlayMacro(EditorState&);    // Alt+1 .. Alt+0
void KeyDosShell(EditorState&);     // Alt+D
void KeyRunProgram(EditorState&);   // Alt+R
void KeyRunConfig(EditorState&);    // Alt+C

// Undo and redo
void KeyUndo(EditorState&);  // Ctrl+Z
void KeyRedo(EditorState&);  // Alt+Z

}  // namespace qm
