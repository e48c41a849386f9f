// Key handlers of the tools: line drawing, alignment, document information,
// the character table, printing and the handwriting font.
#pragma once

namespace qm {

struct EditorState;

void KeyLineDrawing(EditorState&);     // F5
void KeyChooseLineSet(EditorState&);   // Alt+F5
void KeyAlignLines(EditorState&);      // Alt+X
void KeyDocumentInfo(EditorState&);    // Ctrl+D
void KeyCharacterTable(EditorState&);  // Alt+T
void KeyInsertTableChar(EditorState&); // Ctrl+T
void KeyPrint(EditorState&);           // Ctrl+P
void KeyHandwritingFont(EditorState&); // Alt+H
void KeySpellCheck(EditorState&);      // Shift+F7
void KeyToggleSpellMarking(EditorState&);  // Shift+F8

}  // namespace qm
