#include "editor/document/document_keys.h"

namespace qm {

// Not built yet.
void KeySearch(EditorState&) {}
void KeySearchReplace(EditorState&) {}
void KeyGoToLine(EditorState&) {}

}  // namespace qm
