// The handlers the main loop's key table dispatches to. Each is defined with
// the feature it belongs to; features not built yet have an empty handler in
// pending_handlers.cpp (remove a stub there when its feature defines it).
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
void KeyToggleHorizontalRuler(EditorState&);  // Ctrl+H
void KeyToggleVerticalRuler(EditorState&);    // Ctrl+V
void KeyToggleEmphasisSpaces(EditorState&);   // Alt+S

// Reformatting
void KeyJustify(EditorState&);          // F9
void KeyRemoveSpaces(EditorState&);     // Shift+F9
void KeyToggleAutoAlign(EditorState&);  // Ctrl+M
void KeyToggleQuoteLock(EditorState&);  // Ctrl+Q
void KeyJoinParagraph(EditorState&);    // Alt+P
void KeySetIndent(EditorState&);        // Ctrl+\ (backslash)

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

// Later features
void KeyHelp(EditorState&);            // F1
void KeyGoToLine(EditorState&);        // Alt+G
void KeyAdoptTagline(EditorState&);    // Ctrl+A
void KeyCarbonCopies(EditorState&);    // Ctrl+N
void KeyCrossPost(EditorState&);       // Ctrl+X
void KeyUUEncode(EditorState&);        // Shift+F3
void KeyRot13(EditorState&);           // Ctrl+O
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
void KeyLineDrawing(EditorState&);     // F5
void KeyChooseLineSet(EditorState&);   // Alt+F5
void KeyAlignLines(EditorState&);      // Alt+X
void KeyDocumentInfo(EditorState&);    // Ctrl+D
void KeyCharacterTable(EditorState&);  // Alt+T
void KeyInsertTableChar(EditorState&); // Ctrl+T
void KeyPrint(EditorState&);           // Ctrl+P
void KeyHandwritingFont(EditorState&); // Alt+H

}  // namespace qm
