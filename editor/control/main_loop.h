// The main loop: one key per turn, from RefreshView to the key's handler.
#pragma once

namespace qm {

struct EditorState;

// Runs turns until a handler leaves keyScan at Esc (01h) or F12 (86h).
void MainLoop(EditorState& ed);
// One turn; false when it ended the loop.
bool MainLoopTurn(EditorState& ed);

// A mouse click the key reader reported (mouseButtons, mouseColumn,
// mouseRow): the cursor follows a click on a text row, and clicks on the
// ruler, the status-line notices and the language notice push their keys.
void HandleMouseClick(EditorState& ed);
// The transformations between reading a key and dispatching it: ROT13
// typing, the quoted-line lock on Enter, the keypad point, grey keys and
// ordinary characters (keyScan 0).
void TransformKey(EditorState& ed);

}  // namespace qm
