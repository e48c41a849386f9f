// Key handlers of the view: the help screen.
#pragma once

namespace qm {

struct EditorState;

void KeyHelp(EditorState&);            // F1

}  // namespace qm
