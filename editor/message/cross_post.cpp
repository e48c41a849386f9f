#include "editor/message/message_keys.h"

namespace qm {

// Not built yet.
void KeyCrossPost(EditorState&) {}

}  // namespace qm
