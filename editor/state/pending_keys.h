// The pending-key stack: the editor's own key source in front of the
// keyboard. Macros replay through it, leaving queues F10 behind the end
// macro, word deletion queues Backspace or Del, a click queues its key.
// It sits beside the editor state so that every folder may queue keys.
#pragma once
#include <array>
#include <cstdint>

#include "platform/machine.h"

namespace qm {

struct EditorState;

inline constexpr int kQueueSize = 200;  // keys the stack holds

struct PendingKeyState {
    std::array<Key, kQueueSize + 1> keyQueue{};  // entries 1..queuedKeyCount; the top is served first
    int queuedKeyCount = 0;
};

// Puts a key on the pending-key stack; the key pushed last is served first.
// False (and nothing queued) when the stack already holds kQueueSize keys.
bool PushKey(EditorState& ed, uint8_t scan, uint8_t character);
inline bool PushKey(EditorState& ed, Key key) { return PushKey(ed, key.scan, key.ch); }
// Queues the same key count times, all of them or none (false) when the
// stack has no room for them all.
bool PushKeys(EditorState& ed, Key key, int count);
// Empties the stack and leaves exactly this one key on it.
void SetOnlyPendingKey(EditorState& ed, uint8_t scan, uint8_t character);

}  // namespace qm
