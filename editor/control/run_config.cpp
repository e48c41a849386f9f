#include "editor/control/control_keys.h"

namespace qm {

// Not built yet.
void KeyRunConfig(EditorState&) {}

}  // namespace qm
