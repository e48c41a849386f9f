// The pending-key stack, macro recording and the clock of the key reader.
// EditorState::ReadKey itself is declared with the state object.
#pragma once
#include <cstdint>

#include "platform/scan_codes.h"  // kScanRecordMacro: Alt+= is never recorded

namespace qm {

struct EditorState;

inline constexpr int kMacroSize = 200;    // keys a recording holds

// Puts a key on the pending-key stack; the key pushed last is served first.
// False (and nothing queued) when the stack already holds kQueueSize keys.
bool PushKey(EditorState& ed, uint8_t scan, uint8_t character);
// Empties the stack and leaves exactly this one key on it.
void SetOnlyPendingKey(EditorState& ed, uint8_t scan, uint8_t character);

// Once per second: the clock and the free memory on the status line.
void UpdateClock(EditorState& ed);

// Seconds from `since` to `now`, both seconds since midnight, counted
// forward across midnight.
int32_t SecondsElapsed(int32_t since, int32_t now);

}  // namespace qm
