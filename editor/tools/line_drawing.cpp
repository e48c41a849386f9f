#include "editor/tools/tool_keys.h"

namespace qm {

// Not built yet.
void KeyLineDrawing(EditorState&) {}
void KeyChooseLineSet(EditorState&) {}

}  // namespace qm
