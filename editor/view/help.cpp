#include "editor/view/view_keys.h"

namespace qm {

// Not built yet.
void KeyHelp(EditorState&) {}

}  // namespace qm
