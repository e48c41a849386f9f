/*
 * Adds keys to the editor's pending-key stack, with each write going through the one bounds check.
 */
#include "editor/state/pending_keys.h"

#include "editor/state/editor_state.h"

namespace qm {

bool PushKey(EditorState& ed, uint8_t scan, uint8_t character) {
    if (ed.queuedKeyCount >= kQueueSize) return false;
    // With 199 keys queued this fills entry 200, the last.
    ed.keyQueue[size_t(++ed.queuedKeyCount)] = Key{scan, character};
    return true;
}

bool PushKeys(EditorState& ed, Key key, int count) {
    // Checked up front so the loop cannot stop halfway; a count of 0 also gives false.
    if (count <= 0 || ed.queuedKeyCount + count > kQueueSize) return false;
    for (int i = 0; i < count; ++i) PushKey(ed, key);
    return true;
}

void SetOnlyPendingKey(EditorState& ed, uint8_t scan, uint8_t character) {
    // Emptied first, so the push finds room.
    ed.queuedKeyCount = 0;
    PushKey(ed, scan, character);
}

}  // namespace qm
