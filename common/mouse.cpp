/*
 * Keeps the mouse fields of ScreenState in step with the driver calls made through its machine.
 * InitialiseMouse sets mousePresent, and the later show, hide, read and move calls do nothing
 * while it is false. Time slices are gated the same way by multitasker.
 */
#include "common/mouse.h"

namespace qm {

bool ResetMouse(ScreenState& s) { return s.machine.MouseReset(); }

bool InitialiseMouse(ScreenState& s) {
    s.mousePresent = ResetMouse(s);
    s.mouseButtons = 0;
    s.mouseHeld = false;
    s.mouseShown = false;
    if (s.mousePresent) {
        // mousePresent must already be set here, since ShowMouse returns early without it.
        SetMickeyRatio(s, 30, 60);
        ShowMouse(s);
    }
    return s.mousePresent;
}

void DisableMouse(ScreenState& s) {
    if (s.mousePresent && s.mouseShown) s.machine.MouseHide();
    s.mousePresent = false;
    s.mouseShown = false;
    s.mouseButtons = 0;
    s.mouseHeld = false;
}

void ShowMouse(ScreenState& s) {
    if (!s.mousePresent) return;
    s.machine.MouseShow();
    s.mouseShown = true;
}

void HideMouse(ScreenState& s) {
    if (!s.mousePresent) return;
    s.machine.MouseHide();
    s.mouseShown = false;
}

void ShowMousePointer(ScreenState& s) {
    if (s.mousePresent) s.machine.MouseShow();
}

void HideMousePointer(ScreenState& s) {
    if (s.mousePresent) s.machine.MouseHide();
}

void ReadMouseState(ScreenState& s) {
    if (!s.mousePresent) return;
    MouseState m = s.machine.ReadMouse();
    s.mouseButtons = m.buttons;
    s.mouseColumn = m.column;
    s.mouseRow = m.row;
}

void SetMousePosition(ScreenState& s, int x, int y) {
    if (!s.mousePresent) return;
    // Pixels become 1-based cells of 8: x = 20 gives 20 / 8 + 1 = 3. Negatives are tested first
    // because -20 / 8 + 1 would be -1, left of the screen.
    int column = x < 0 ? 1 : x / 8 + 1;
    int row = y < 0 ? 1 : y / 8 + 1;
    s.machine.MouseSetPosition(column > kColumns ? kColumns : column, row > s.machine.Rows() ? s.machine.Rows() : row);
}

void SetMickeyRatio(ScreenState&, int, int) {}

void DetectMultitasker(ScreenState& s) { s.multitasker = s.machine.DetectMultitasker(); }

void ReleaseTimeSlice(ScreenState& s) {
    if (s.multitasker != 0) s.machine.ReleaseTimeSlice();
}

}  // namespace qm
