// The end of the program. The keys that lead here (F10, F11, F12, Esc) are
// in editor/control/control_keys.h.
#pragma once

namespace qm {

struct EditorState;

// Hands the screen back as the program found it: document lines released
// (when releaseLines), grey on black, blink, normal cursor, mouse pointer
// hidden, standard font; this run's autosave copy removed. The caller ends the process with ed.exitCode.
void FinalCleanUp(EditorState& ed, bool releaseLines);

}  // namespace qm
