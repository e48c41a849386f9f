// Key handlers of blocks, search and replace, go to line and file import.
#pragma once

namespace qm {

struct EditorState;
struct KeyPress;

void KeyGoToLine(EditorState&, const KeyPress&);        // Alt+G
void KeyMarkBlock(EditorState&, const KeyPress&);       // F6
void KeyUnmarkBlock(EditorState&, const KeyPress&);     // Shift+F6
void KeyDeleteBlock(EditorState&, const KeyPress&);     // Ctrl+F6
void KeyCopyBlock(EditorState&, const KeyPress&);       // F7
void KeyMoveBlock(EditorState&, const KeyPress&);       // F8
void KeySearch(EditorState&, const KeyPress&);          // Alt+F
void KeySearchReplace(EditorState&, const KeyPress&);   // Ctrl+F
void KeyImportFile(EditorState&, const KeyPress&);      // F3
void KeyLoadFile(EditorState&, const KeyPress&);        // Ctrl+L
void KeyNewDocument(EditorState&, const KeyPress&);     // F4
void KeyImportBlock(EditorState&, const KeyPress&);     // Alt+V

}  // namespace qm
