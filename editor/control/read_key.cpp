#include "editor/editor_state.h"

namespace qm {

// Replaced by the main loop's key reader.
Key EditorState::ReadKey(bool, bool) { return machine.ReadKey(); }

}  // namespace qm
