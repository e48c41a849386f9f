// Key handlers of blocks, search and replace, go to line and file import.
#pragma once

namespace qm {

struct EditorState;

void KeyGoToLine(EditorState&);        // Alt+G
void KeyMarkBlock(EditorState&);       // F6
void KeyUnmarkBlock(EditorState&);     // Shift+F6
void KeyDeleteBlock(EditorState&);     // Ctrl+F6
void KeyCopyBlock(EditorState&);       // F7
void KeyMoveBlock(EditorState&);       // F8
void KeySearch(EditorState&);          // Alt+F
void KeySearchReplace(EditorState&);   // Ctrl+F
void KeyImportFile(EditorState&);      // F3
void KeyLoadFile(EditorState&);        // Ctrl+L
void KeyNewDocument(EditorState&);     // F4
void KeyImportBlock(EditorState&);     // Alt+V

}  // namespace qm
