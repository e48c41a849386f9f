// The mouse driver calls (show, hide, read, position) kept in ScreenState,
// and the multitasking host's time slices.
#pragma once
#include "common/screen_state.h"

namespace qm {

// Driver reset; true when a mouse answers. Sets nothing else.
bool ResetMouse(ScreenState& s);
// Reset, mickey ratio 30/60 and pointer shown when a driver answers:
// mousePresent and mouseShown follow the answer, buttons and hold cleared.
bool InitialiseMouse(ScreenState& s);
// Mouse support switched off (/M): the pointer hidden if it was shown,
// mousePresent cleared; no mouse call is made afterwards.
void DisableMouse(ScreenState& s);

// Pointer shown/hidden, mouseShown set/cleared (only with mousePresent).
void ShowMouse(ScreenState& s);
void HideMouse(ScreenState& s);
// Driver show/hide alone, mouseShown kept: the brief hide around a write.
void ShowMousePointer(ScreenState& s);
void HideMousePointer(ScreenState& s);
// Reads buttons and the pointer's cell into mouseButtons, mouseColumn,
// mouseRow (only with mousePresent).
void ReadMouseState(ScreenState& s);
// Moves the pointer to pixel (x, y): cell x div 8 + 1, y div 8 + 1.
void SetMousePosition(ScreenState& s, int x, int y);
// The terminal reports cells; the ratio has no effect.
void SetMickeyRatio(ScreenState& s, int horizontal, int vertical);

// multitasker := the host found (Linux answers as a multitasker).
void DetectMultitasker(ScreenState& s);
// Gives up the rest of the time slice when a host was found.
void ReleaseTimeSlice(ScreenState& s);

}  // namespace qm
