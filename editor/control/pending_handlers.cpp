// Empty handlers for keys whose feature is not built yet. A feature that
// defines its handler removes the stub from here.
#include "editor/control/key_handlers.h"

namespace qm {

// In progress

void KeySwitchLanguage(EditorState&) {}
void KeySwitchPush(EditorState&) {}
void KeyInsert(EditorState&) {}
void KeyBackspace(EditorState&) {}
void KeyDelete(EditorState&) {}
void KeyEnter(EditorState&) {}
void TypeCharacter(EditorState&) {}
void KeyOpenLine(EditorState&) {}
void KeyDeleteWordBefore(EditorState&) {}
void KeyDeleteWordAfter(EditorState&) {}
void KeyDeleteLine(EditorState&) {}
void KeyUndelete(EditorState&) {}
void KeySetRightMargin(EditorState&) {}
void KeyRestoreRightMargin(EditorState&) {}
void KeySetLeftMargin(EditorState&) {}
void KeyRestoreLeftMargin(EditorState&) {}
void KeyToggleTabStop(EditorState&) {}
void KeyNextTabStop(EditorState&) {}
void KeyStorePlace(EditorState&) {}
void KeyReturnToPlace(EditorState&) {}
void KeyToggleHorizontalRuler(EditorState&) {}
void KeyToggleVerticalRuler(EditorState&) {}
void KeyToggleEmphasisSpaces(EditorState&) {}
void KeyJustify(EditorState&) {}
void KeyRemoveSpaces(EditorState&) {}
void KeyToggleAutoAlign(EditorState&) {}
void KeyToggleQuoteLock(EditorState&) {}
void KeyJoinParagraph(EditorState&) {}
void KeySetIndent(EditorState&) {}
void KeySaveAndLeave(EditorState&) {}
void KeySave(EditorState&) {}
void KeyQuit(EditorState&) {}
void KeyEscape(EditorState&) {}
void KeySaveAs(EditorState&) {}
void KeyRecordMacro(EditorState&) {}
void KeyPlayMacro(EditorState&) {}
void KeyDosShell(EditorState&) {}
void KeyRunProgram(EditorState&) {}
void KeyRunConfig(EditorState&) {}

// Later features

void KeyHelp(EditorState&) {}
void KeyGoToLine(EditorState&) {}
void KeyAdoptTagline(EditorState&) {}
void KeyCarbonCopies(EditorState&) {}
void KeyCrossPost(EditorState&) {}
void KeyUUEncode(EditorState&) {}
void KeyRot13(EditorState&) {}
void KeyMarkBlock(EditorState&) {}
void KeyUnmarkBlock(EditorState&) {}
void KeyDeleteBlock(EditorState&) {}
void KeyCopyBlock(EditorState&) {}
void KeyMoveBlock(EditorState&) {}
void KeySearch(EditorState&) {}
void KeySearchReplace(EditorState&) {}
void KeyImportFile(EditorState&) {}
void KeyLoadFile(EditorState&) {}
void KeyNewDocument(EditorState&) {}
void KeyImportBlock(EditorState&) {}
void KeyLineDrawing(EditorState&) {}
void KeyChooseLineSet(EditorState&) {}
void KeyAlignLines(EditorState&) {}
void KeyDocumentInfo(EditorState&) {}
void KeyCharacterTable(EditorState&) {}
void KeyInsertTableChar(EditorState&) {}
void KeyPrint(EditorState&) {}
void KeyHandwritingFont(EditorState&) {}

}  // namespace qm
