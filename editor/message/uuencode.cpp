#include "editor/message/message_keys.h"

namespace qm {

// Not built yet.
void KeyUUEncode(EditorState&) {}
void KeyRot13(EditorState&) {}

}  // namespace qm
