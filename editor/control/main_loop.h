// The main loop: one key per turn, from RefreshView to the key's handler.
#pragma once

namespace qm {

struct EditorState;
struct KeyPress;

// Runs turns until a handler sets leaving (F10, F12, Esc).
void MainLoop(EditorState& ed);
// One turn; false when it ended the loop.
bool MainLoopTurn(EditorState& ed);

// A mouse click the key reader reported (mouseButtons, mouseColumn,
// mouseRow): the cursor follows a click on a text row, and clicks on the
// ruler, the status-line notices and the language notice push their keys.
void HandleMouseClick(EditorState& ed);
// The transformations between reading a key and dispatching it: ROT13
// typing, the quoted-line lock on Enter, the keypad point, grey keys and
// ordinary characters (scan 0).
void TransformKey(EditorState& ed, KeyPress& key);

}  // namespace qm
