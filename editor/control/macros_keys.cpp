#include "editor/control/control_keys.h"

namespace qm {

// Not built yet.
void KeyRecordMacro(EditorState&) {}
void KeyPlayMacro(EditorState&) {}

}  // namespace qm
