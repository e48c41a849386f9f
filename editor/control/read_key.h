// Macro recording and the clock of the key reader. EditorState::ReadKey
// itself is declared with the state object; the pending-key stack it serves
// first is in editor/pending_keys.h.
#pragma once
#include <cstdint>

#include "editor/state/control_state.h"  // kMacroSize
#include "editor/state/pending_keys.h"
#include "platform/scan_codes.h"  // kScanRecordMacro: Alt+= is never recorded

namespace qm {

struct EditorState;

// Once per second: the clock and the free memory on the status line.
void UpdateClock(EditorState& ed);

// Seconds from `since` to `now`, both seconds since midnight, counted
// forward across midnight.
int32_t SecondsElapsed(int32_t since, int32_t now);

}  // namespace qm
