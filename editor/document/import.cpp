#include "editor/document/document_keys.h"

namespace qm {

// Not built yet.
void KeyImportFile(EditorState&) {}
void KeyLoadFile(EditorState&) {}
void KeyNewDocument(EditorState&) {}

}  // namespace qm
