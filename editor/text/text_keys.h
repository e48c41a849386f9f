// Key handlers of cursor movement, typing, line operations and reformatting;
// the key table in editor/control dispatches to them.
#pragma once

namespace qm {

struct EditorState;

// Cursor movement
void KeyLineUp(EditorState&);
void KeyLineDown(EditorState&);
void KeyColumnRight(EditorState&);
void KeyColumnLeft(EditorState&);
void KeyPreviousWord(EditorState&);
void KeyNextWord(EditorState&);
void KeyHome(EditorState&);
void KeyEnd(EditorState&);
void KeyPageUp(EditorState&);
void KeyPageDown(EditorState&);
void KeyFirstLine(EditorState&);
void KeyLastLine(EditorState&);

// Typing
void KeySwitchLanguage(EditorState&);  // Tab
void KeySwitchPush(EditorState&);      // Shift+Tab
void KeyInsert(EditorState&);          // Ins
void KeyBackspace(EditorState&);
void KeyDelete(EditorState&);
void KeyEnter(EditorState&);
void TypeCharacter(EditorState&);      // any key without a table row
void KeyPaste(EditorState&);           // a paste from the terminal (kPasteKey)
void KeyCopyOut(EditorState&);         // Ctrl+F7: block or paragraph to the system clipboard

// Line and word operations
void KeyOpenLine(EditorState&);            // Ctrl+Enter
void KeyDeleteWordBefore(EditorState&);    // Ctrl+Backspace, Alt+Backspace
void KeyDeleteWordAfter(EditorState&);     // Ctrl+Del
void KeyDeleteLine(EditorState&);          // Ctrl+Y
void KeyUndelete(EditorState&);            // Alt+Y, Ctrl+U
void KeySetRightMargin(EditorState&);      // Ctrl+]
void KeyRestoreRightMargin(EditorState&);  // Alt+]
void KeySetLeftMargin(EditorState&);       // Ctrl+[
void KeyRestoreLeftMargin(EditorState&);   // Alt+[
void KeyToggleTabStop(EditorState&);       // Ctrl+-
void KeyNextTabStop(EditorState&);         // Ctrl+Tab
void KeyStorePlace(EditorState&);          // Ctrl+S
void KeyReturnToPlace(EditorState&);       // Ctrl+R

// Reformatting
void KeyJustify(EditorState&);          // F9
void KeyRemoveSpaces(EditorState&);     // Shift+F9
void KeyToggleAutoAlign(EditorState&);  // Ctrl+M
void KeyToggleQuoteLock(EditorState&);  // Ctrl+Q
void KeyJoinParagraph(EditorState&);    // Alt+P
void KeySetIndent(EditorState&);        // Ctrl+\ (backslash)

}  // namespace qm
