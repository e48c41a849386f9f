#include "editor/control/control_keys.h"

namespace qm {

// Not built yet.
void KeyDosShell(EditorState&) {}
void KeyRunProgram(EditorState&) {}

}  // namespace qm
