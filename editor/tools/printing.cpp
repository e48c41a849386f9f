#include "editor/tools/tool_keys.h"

namespace qm {

// Not built yet.
void KeyPrint(EditorState&) {}

}  // namespace qm
