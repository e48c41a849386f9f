// Key handlers of the tools: line drawing, alignment, document information,
// the character table, printing and the handwriting font.
#pragma once

namespace qm {

struct EditorState;
struct KeyPress;

void KeyLineDrawing(EditorState&, const KeyPress&);     // F5
void KeyChooseLineSet(EditorState&, const KeyPress&);   // Alt+F5
void KeyAlignLines(EditorState&, const KeyPress&);      // Alt+X
void KeyDocumentInfo(EditorState&, const KeyPress&);    // Ctrl+D
void KeyCharacterTable(EditorState&, const KeyPress&);  // Alt+T
void KeyInsertTableChar(EditorState&, const KeyPress&); // Ctrl+T
void KeyPrint(EditorState&, const KeyPress&);           // Ctrl+P
void KeyHandwritingFont(EditorState&, const KeyPress&); // Alt+H
void KeySpellCheck(EditorState&, const KeyPress&);      // Shift+F7
void KeyToggleSpellMarking(EditorState&, const KeyPress&);  // Shift+F8

}  // namespace qm
