#include "editor/document/document_keys.h"

namespace qm {

// Not built yet.
void KeyMarkBlock(EditorState&) {}
void KeyUnmarkBlock(EditorState&) {}
void KeyDeleteBlock(EditorState&) {}
void KeyCopyBlock(EditorState&) {}
void KeyMoveBlock(EditorState&) {}
void KeyImportBlock(EditorState&) {}

}  // namespace qm
