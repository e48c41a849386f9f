// The help screen: the editor's keys in a scrolling window.
#pragma once
#include <cstdint>

namespace qm {

struct EditorState;

inline constexpr int kHelpRows = 18;  // help lines shown at once

// Opens the window; returns on Esc with the normal cursor and redrawAll.
void ShowHelp(EditorState& ed);

// The key of the bottom-frame hint under a click at `column`, 0 for none.
uint8_t HintKeyAt(int top, int column);  // top: the first line shown, from 1

}  // namespace qm
