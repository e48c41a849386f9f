// Key handlers of cursor movement, typing, line operations and reformatting;
// the key table in editor/control dispatches to them.
#pragma once
#include <cstdint>

namespace qm {

struct EditorState;
struct KeyPress;

// Cursor movement
void KeyLineUp(EditorState&, const KeyPress&);
void KeyLineDown(EditorState&, const KeyPress&);
void KeyColumnRight(EditorState&, const KeyPress&);
void KeyColumnLeft(EditorState&, const KeyPress&);
void KeyPreviousWord(EditorState&, const KeyPress&);
void KeyNextWord(EditorState&, const KeyPress&);
void KeyHome(EditorState&, const KeyPress&);
void KeyEnd(EditorState&, const KeyPress&);
void KeyPageUp(EditorState&, const KeyPress&);
void KeyPageDown(EditorState&, const KeyPress&);
void KeyFirstLine(EditorState&, const KeyPress&);
void KeyLastLine(EditorState&, const KeyPress&);

// Typing
void KeySwitchLanguage(EditorState&, const KeyPress&);  // Tab
void KeySwitchPush(EditorState&, const KeyPress&);      // Shift+Tab
void KeyInsert(EditorState&, const KeyPress&);          // Ins
void KeyBackspace(EditorState&, const KeyPress&);
void KeyDelete(EditorState&, const KeyPress&);
void KeyEnter(EditorState&, const KeyPress&);
// Any key without a table row; gives the character it stored (a final mem
// as 8Dh), or the key's own when it typed nothing.
uint8_t TypeCharacter(EditorState&, const KeyPress&);
void KeyPaste(EditorState&, const KeyPress&);           // a paste from the terminal (kPasteKey)
void KeyCopyOut(EditorState&, const KeyPress&);         // Ctrl+F7: block or paragraph to the system clipboard

// Line and word operations
void KeyOpenLine(EditorState&, const KeyPress&);            // Ctrl+Enter
void KeyDeleteWordBefore(EditorState&, const KeyPress&);    // Ctrl+Backspace, Alt+Backspace
void KeyDeleteWordAfter(EditorState&, const KeyPress&);     // Ctrl+Del
void KeyDeleteLine(EditorState&, const KeyPress&);          // Ctrl+Y
void KeyUndelete(EditorState&, const KeyPress&);            // Alt+Y, Ctrl+U
void KeySetRightMargin(EditorState&, const KeyPress&);      // Ctrl+]
void KeyRestoreRightMargin(EditorState&, const KeyPress&);  // Alt+]
void KeySetLeftMargin(EditorState&, const KeyPress&);       // Ctrl+[
void KeyRestoreLeftMargin(EditorState&, const KeyPress&);   // Alt+[
void KeyToggleTabStop(EditorState&, const KeyPress&);       // Ctrl+-
void KeyNextTabStop(EditorState&, const KeyPress&);         // Ctrl+Tab
void KeyStorePlace(EditorState&, const KeyPress&);          // Ctrl+S
void KeyReturnToPlace(EditorState&, const KeyPress&);       // Ctrl+R

// Reformatting
void KeyJustify(EditorState&, const KeyPress&);          // F9
void KeyRemoveSpaces(EditorState&, const KeyPress&);     // Shift+F9
void KeyToggleAutoAlign(EditorState&, const KeyPress&);  // Ctrl+M
void KeyToggleQuoteLock(EditorState&, const KeyPress&);  // Ctrl+Q
void KeyJoinParagraph(EditorState&, const KeyPress&);    // Alt+P
void KeySetIndent(EditorState&, const KeyPress&);        // Ctrl+\ (backslash)

}  // namespace qm
