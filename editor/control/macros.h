// Keyboard macro files: key pairs (scan, character), newest key first.
#pragma once
#include <string>

namespace qm {

struct EditorState;

// Puts the keys of a macro file on the pending-key stack so that they come
// out in the order they were typed; nothing when the file does not exist.
// When the stack cannot take them all, the first typed keys are kept.
void LoadMacro(EditorState& ed, const std::string& fileName);

}  // namespace qm
