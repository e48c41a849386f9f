#include "editor/tools/tool_keys.h"

namespace qm {

// Not built yet.
void KeyCharacterTable(EditorState&) {}
void KeyInsertTableChar(EditorState&) {}

}  // namespace qm
