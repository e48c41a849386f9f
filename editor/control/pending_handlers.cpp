// Empty handlers for keys whose feature is not built yet. A feature that
// defines its handler removes the stub from here.
#include "editor/control/key_handlers.h"

namespace qm {

// In progress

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
